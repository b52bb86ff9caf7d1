// Also windows.h, after Winsock 2: windows.h first would bring the old winsock.h.
#include <winsock2.h>

#include <stdexcept>

#include "relaunch.hpp"

namespace varlo::sim {

// Port 0, left by the zeroed address, makes the system pick one; getsockname reads the choice
// back. The port isn't reserved after return, so the caller should bind it soon.
int freePort() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("no Winsock");
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  bool found = socket != INVALID_SOCKET &&
               ::bind(socket, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
               ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  // The outcome is already in `found`, so the socket is closed and Winsock's start is matched by
  // its cleanup before a failure throws.
  if (socket != INVALID_SOCKET) ::closesocket(socket);
  ::WSACleanup();
  if (!found) throw std::runtime_error("unable to find a free port");
  return ntohs(address.sin_port);
}

// Always throws, so callers must have a port before they get here.
void relaunchWith(std::vector<std::string>) {
  throw std::invalid_argument(
      "on Windows --app-port must be given: a process keeps the command line it started with");
}

int currentProcessId() {
  return static_cast<int>(::GetCurrentProcessId());
}

}  // namespace varlo::sim
