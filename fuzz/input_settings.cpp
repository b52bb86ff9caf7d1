// The input-settings reader: a document that reads writes in both forms, and each form reads
// back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keybindings/keybindings.hpp"

namespace {

using varlo::json::ReadMode;
using varlo::keybindings::KeyBindings;
using varlo::keybindings::ReadKeyBindings;

void check(bool promise) {
  if (!promise) std::abort();
}

// The writer escapes <, >, &, U+2028 and U+2029 in the plain form too, and a binding keeps the
// escape as its text; the same goes for the file form, which also turns bytes that are not valid
// UTF-8 into U+FFFD. So each form reads back as a record that writes the same text again, and the
// plain form gives back the very record when the writer replaced nothing.
bool writerReplacedSomething(const std::string& text) {
  for (const char* escape : {"\\u003c", "\\u003e", "\\u0026", "\\u2028", "\\u2029"}) {
    if (text.find(escape) != std::string::npos) return true;
  }
  return false;
}

void writesAndReadsBack(const KeyBindings& record) {
  for (bool fileForm : {false, true}) {
    auto text = record.MarshalJSON(fileForm);
    check(text.ok());
    auto again = ReadKeyBindings(*text, ReadMode::Strict);
    check(again.ok());
    auto rewritten = again->MarshalJSON(fileForm);
    check(rewritten.ok() && *rewritten == *text);
    if (!fileForm && !writerReplacedSomething(*text)) check(*again == record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  auto stream = ReadKeyBindings(document, ReadMode::Stream);
  auto strict = ReadKeyBindings(document, ReadMode::Strict);
  if (strict.ok()) check(stream.ok() && *stream == *strict);
  if (stream.ok()) writesAndReadsBack(*stream);
  return 0;
}
