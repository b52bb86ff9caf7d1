#pragma once

// The characters of the numbers (port, process id) and of the access token that the client gives,
// wherever they are read from: its command line or its lockfile.

namespace varlo {

inline bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool isTokenChar(char c) {
  return isDecimalDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
         c == '-';
}

}  // namespace varlo
