// The console word rule over arbitrary input: every read ends exactly at the end of its line (or
// of the input), and what it gives is valid UTF-8 that begins and ends with a non-blank: one word
// without a blank, or several words with blanks between them.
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

// Text that is valid UTF-8, does not begin or end with a blank, and holds a blank exactly when it
// is several words.
bool isWellFormedLine(const std::string& text, bool severalWords) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool blankSeen = false, lastBlank = false;
  for (bool first = true; p < end; first = false) {
    const std::size_t length = varlo::utf8::validLength(p, end);
    if (length == 0) return false;
    std::string one(p, length);
    char32_t c = static_cast<unsigned char>(one[0]) & (length == 1 ? 0x7F : 0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
      c = (c << 6) | (static_cast<unsigned char>(one[i]) & 0x3F);
    lastBlank = varlo::ui::isBlank(c);
    if (first && lastBlank) return false;
    blankSeen = blankSeen || lastBlank;
    p += length;
  }
  return !lastBlank && blankSeen == severalWords;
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
    // Only a read that fails tells that the input is over, and it does so exactly at its end.
    check(console.Ended() == (!word.ok() && lineEnd == std::string_view::npos));
    if (!word.ok()) continue;
    check(word->word.has_value() && !word->word->empty());
    check(isWellFormedLine(*word->word, word->severalWords));
  }
  return 0;
}
