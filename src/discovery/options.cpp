#include "discovery/options.hpp"

#include <string>

namespace varlo::discovery {
namespace {

constexpr std::string_view kPortOption = "--app-port=";
constexpr std::string_view kTokenOption = "--remoting-auth-token=";

}  // namespace

std::string_view findOptionValue(std::string_view listing, std::string_view option,
                                 bool (*allowed)(char), bool* found) {
  // Equivalent to the first match of "option[class]*": the literal's first occurrence always
  // matches, and the starred class takes as many characters as follow. A plain search keeps
  // hostile listings (huge lines, NUL bytes) from costing more than one pass.
  auto at = listing.find(option);
  *found = at != std::string_view::npos;
  if (!*found) return {};
  auto begin = at + option.size();
  auto end = begin;
  while (end < listing.size() && allowed(listing[end])) ++end;
  return listing.substr(begin, end - begin);
}

ListingSearch searchListing(std::string_view listing) {
  ListingSearch search;
  auto port = findOptionValue(listing, kPortOption, isDecimalDigit, &search.portFound);
  if (!search.portFound) return search;
  bool tokenFound = false;
  auto token = findOptionValue(listing, kTokenOption, isTokenChar, &tokenFound);
  if (tokenFound) search.info = ClientInfo{std::string(port), std::string(token)};
  return search;
}

}  // namespace varlo::discovery
