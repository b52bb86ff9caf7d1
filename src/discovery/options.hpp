#pragma once

// The search of a process listing for the client's two options, --app-port= and
// --remoting-auth-token=.

#include <string_view>

#include "discovery/credentials.hpp"

namespace varlo::discovery {

// The text that follows the first `option` in `listing` while characters satisfy `allowed`; empty
// when the option is absent or followed at once by another character. `found` tells them apart.
std::string_view findOptionValue(std::string_view listing, std::string_view option,
                                 bool (*allowed)(char), bool* found);

// What a listing says: whether the port option is there at all, and the port and token, both
// empty unless both options are there.
struct ListingSearch {
  bool portFound = false;
  ClientInfo info;
};
ListingSearch searchListing(std::string_view listing);

}  // namespace varlo::discovery
