// The search of a process listing for the client's port and token: whatever the listing holds
// (huge lines, NUL bytes, options cut short), the port is digits and the token token characters,
// each taken whole right after the first occurrence of its option.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "discovery/options.hpp"

namespace {

void check(bool promise) {
  if (!promise) std::abort();
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isTokenChar(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// The value is the longest run of allowed characters right after the option's first occurrence.
void checkValue(std::string_view listing, std::string_view option, const std::string& value,
                bool (*allowed)(char)) {
  const auto at = listing.find(option);
  check(at != std::string_view::npos);
  const auto begin = at + option.size();
  check(listing.substr(begin, value.size()) == value);
  for (char c : value) check(allowed(c));
  const auto after = begin + value.size();
  check(after == listing.size() || !allowed(listing[after]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view listing(reinterpret_cast<const char*>(data), size);
  const auto search = varlo::discovery::searchListing(listing);
  const bool hasPort = listing.find("--app-port=") != std::string_view::npos;
  const bool hasToken = listing.find("--remoting-auth-token=") != std::string_view::npos;
  check(search.portFound == hasPort);
  if (hasPort && hasToken) {
    checkValue(listing, "--app-port=", search.info.port, isDigit);
    checkValue(listing, "--remoting-auth-token=", search.info.authToken, isTokenChar);
  } else {
    check(search.info.port.empty() && search.info.authToken.empty());
  }
  return 0;
}
