// The console word rule over arbitrary input: every read ends exactly at the end of its line (or
// of the input), and a word read is non-empty, holds no blank and is valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/utf8.hpp"
#include "ui/console.hpp"

namespace {

using varlo::platform::InputByte;

void check(bool promise) {
  if (!promise) std::abort();
}

// A word that is valid UTF-8 and holds no blank character.
bool isWellFormedWord(const std::string& word) {
  const char* p = word.data();
  const char* end = p + word.size();
  while (p < end) {
    const std::size_t length = varlo::utf8::validLength(p, end);
    if (length == 0) return false;
    std::string one(p, length);
    char32_t c = static_cast<unsigned char>(one[0]) & (length == 1 ? 0x7F : 0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
      c = (c << 6) | (static_cast<unsigned char>(one[i]) & 0x3F);
    if (varlo::ui::isBlank(c)) return false;
    p += length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  varlo::ui::Console console([&](const varlo::platform::StopSignal&) -> varlo::Result<InputByte> {
    if (at == input.size()) return InputByte{InputByte::Kind::End, 0};
    return InputByte{InputByte::Kind::Byte, static_cast<unsigned char>(input[at++])};
  });
  const varlo::platform::StopSignal never;

  while (!console.Ended()) {
    const std::size_t lineEnd = input.find('\n', at);
    const std::size_t expectedStop = lineEnd == std::string_view::npos ? input.size() : lineEnd + 1;
    auto word = console.ReadWord(never);
    check(at == expectedStop);
    check(console.Ended() == (lineEnd == std::string_view::npos));
    if (!word.ok()) continue;
    check(word->word.has_value() && !word->word->empty());
    check(isWellFormedWord(*word->word));
  }
  return 0;
}
