#pragma once

#include <string>
#include <string_view>

namespace varlo::platform {

// Lower-cases UTF-8 text by the Unicode simple case mapping, one character for one and without
// regard to language. Bytes that are not valid UTF-8 become U+FFFD.
std::string toLowerSimple(std::string_view utf8);

}  // namespace varlo::platform
