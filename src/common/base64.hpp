#pragma once

#include <string>
#include <string_view>

namespace varlo {

// Standard Base64 with padding.
std::string base64(std::string_view bytes);

}  // namespace varlo
