#include "discovery/discovery.hpp"

#include <string_view>

#include "discovery/listing.hpp"
#include "discovery/options.hpp"
#include "platform/console.hpp"
#include "status/title.hpp"

namespace varlo::discovery {
namespace {

constexpr std::string_view kPleaseOpen = "Please open the League of Legends client";
constexpr std::string_view kCannotRead =
    "The League of Legends client is running, but Varlo cannot read its port and token. If the "
    "client runs as administrator, start Varlo as administrator too.";

}  // namespace

std::string_view ClientNotice::Text() const {
  return said_ == Said::cannotRead ? kCannotRead : kPleaseOpen;
}

void ClientNotice::Say(Said message) {
  if (message == said_ || message == Said::nothing) return;
  platform::printLine(message == Said::pleaseOpen ? kPleaseOpen : kCannotRead);
  said_ = message;
}

Result<ClientInfo> getClientInfo(const opsys::OpSys& opSys, ClientNotice& notice,
                                 const ClientSystem& system) {
  auto listing = listProcesses(opSys);
  if (!listing) return listing.error();

  auto search = searchListing(*listing);
  if (search.portFound) {
    notice.Found();
    return search.info;
  }
  if (opSys.IsWindows()) {
    // A client run as administrator hides its command line; its lockfile names both values.
    auto lockfiles = searchLockfiles(system);
    if (lockfiles.lockfile) {
      notice.Found();
      return ClientInfo{lockfiles.lockfile->port, lockfiles.lockfile->password};
    }
    if (lockfiles.clientRunning) {
      notice.Say(ClientNotice::Said::cannotRead);
      return ClientInfo{};
    }
  }
  notice.Say(ClientNotice::Said::pleaseOpen);
  return ClientInfo{};
}

bool clientListed(const opsys::OpSys& opSys, const ClientSystem& system) {
  auto listing = listProcesses(opSys);
  if (!listing || searchListing(*listing).portFound) return true;
  return opSys.IsWindows() && searchLockfiles(system).clientRunning;
}

Result<ClientInfo> waitForPortAndToken(const opsys::OpSys& opSys, ClientNotice& notice,
                                       const platform::Sleeper& sleep, const ClientSystem& system) {
  for (;;) {
    auto info = getClientInfo(opSys, notice, system);
    if (!info) return info.error();
    if (!info->port.empty() || !info->authToken.empty()) return info;
    status::Show(notice.said() == ClientNotice::Said::cannotRead ? status::kCannotReadClient
                                                                 : status::kWaitingForClient);
    sleep(kInterval);
  }
}

}  // namespace varlo::discovery
