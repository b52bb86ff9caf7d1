#include "discovery/discovery.hpp"

#include <string_view>

#include "discovery/listing.hpp"
#include "discovery/options.hpp"
#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::discovery {

bool clientErrorDisplayed = false;
bool clientUnreadableDisplayed = false;

namespace {

constexpr std::string_view kPleaseOpen = "Please open the League of Legends client";
constexpr std::string_view kCannotRead =
    "The League of Legends client is running, but Varlo cannot read its port and token. If the "
    "client runs as administrator, start Varlo as administrator too.";

// Writes `message` unless it was the last one written about the client: once each time the
// client goes missing, or turns unreadable.
void tellOnce(std::string_view message, bool& displayed, bool& otherDisplayed) {
  if (!displayed) platform::printLine(message);
  displayed = true;
  otherDisplayed = false;
}

void clientFound() {
  clientErrorDisplayed = false;
  clientUnreadableDisplayed = false;
}

}  // namespace

Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys, const ClientSystem& system) {
  auto listing = listProcesses(opSys);
  if (!listing) return listing.error();

  auto search = searchListing(*listing);
  if (search.portFound) {
    clientFound();
    return search.info;
  }
  if (opSys.IsWindows()) {
    // A client run as administrator hides its command line; its lockfile names both values.
    auto lockfiles = searchLockfiles(system);
    if (lockfiles.lockfile) {
      clientFound();
      return ClientInfo{lockfiles.lockfile->port, lockfiles.lockfile->password};
    }
    if (lockfiles.clientRunning) {
      tellOnce(kCannotRead, clientUnreadableDisplayed, clientErrorDisplayed);
      return ClientInfo{};
    }
  }
  tellOnce(kPleaseOpen, clientErrorDisplayed, clientUnreadableDisplayed);
  return ClientInfo{};
}

bool clientListed(const opsys::OpSys& opSys, const ClientSystem& system) {
  auto listing = listProcesses(opSys);
  if (!listing || searchListing(*listing).portFound) return true;
  return opSys.IsWindows() && searchLockfiles(system).clientRunning;
}

std::string_view waitingMessage() {
  return clientUnreadableDisplayed ? kCannotRead : kPleaseOpen;
}

Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys, const platform::Sleeper& sleep,
                                       const ClientSystem& system) {
  for (;;) {
    auto info = getClientInfo(opSys, system);
    if (!info) return info.error();
    if (!info->port.empty() || !info->authToken.empty()) return info;
    status::Show(clientUnreadableDisplayed ? status::kCannotReadClient : status::kWaitingForClient);
    sleep(kInterval);
  }
}

}  // namespace varlo::discovery
