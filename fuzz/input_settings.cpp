// The input-settings reader: a document that reads writes in both forms, and each form reads
// back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keybindings/keybindings.hpp"

namespace {

using varlo::json::ReadMode;
using varlo::keybindings::KeyBindings;
using varlo::keybindings::ReadKeyBindings;

void check(bool promise) {
  if (!promise) std::abort();
}

// The plain form reads back as the same record. The file form decodes the strings (bytes that are
// not valid UTF-8 become U+FFFD), so it reads back as a record whose file form is the same text.
void writesAndReadsBack(const KeyBindings& record) {
  auto plain = record.MarshalJSON(false);
  check(plain.ok());
  auto again = ReadKeyBindings(*plain, ReadMode::Strict);
  check(again.ok() && *again == record);

  auto file = record.MarshalJSON(true);
  check(file.ok());
  auto saved = ReadKeyBindings(*file, ReadMode::Strict);
  check(saved.ok());
  auto resaved = saved->MarshalJSON(true);
  check(resaved.ok() && *resaved == *file);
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
