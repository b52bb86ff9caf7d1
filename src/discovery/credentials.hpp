#pragma once

// What discovery finds: the client's port and access token, and the characters of the numbers
// (port, process id) and of the token that the client gives, wherever they are read from: its
// command line or its lockfile.

#include <string>

namespace varlo::discovery {

// The game client's local API port and access token.
struct ClientInfo {
  std::string port;
  std::string authToken;
};

inline bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool isTokenChar(char c) {
  return isDecimalDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-';
}

}  // namespace varlo::discovery
