#pragma once

#include <string>
#include <utility>

#include "ui/console.hpp"

namespace varlo::testing {

// What the console loop prints first.
inline constexpr char kConsoleBanner[] =
    "Varlo is running. Enter a champion name to save current keybindings for that champion. "
    "Enter \"default\" to save settings for all other champions.\n";

// A console over fixed text that ends where the text does.
class TypedConsole {
 public:
  explicit TypedConsole(std::string text) : text_(std::move(text)) {}
  ui::Console console{[this](const platform::StopSignal&) -> Result<platform::InputByte> {
    using platform::InputByte;
    if (at_ < text_.size()) {
      return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(text_[at_++])};
    }
    return InputByte{InputByte::Kind::End, 0};
  }};

 private:
  std::string text_;
  std::size_t at_ = 0;
};

}  // namespace varlo::testing
