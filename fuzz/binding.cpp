// A binding's reader and writer: a JSON string that reads as a binding writes back as the same
// text, apart from the writer's escaping of <, >, &, U+2028 and U+2029.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "keybindings/binding.hpp"

namespace {

void check(bool promise) {
  if (!promise) std::abort();
}

std::string withWriterEscapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9") {
      out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  varlo::keybindings::Binding binding;
  if (!binding.UnmarshalJSON(raw).ok()) return 0;

  auto marshaled = binding.MarshalJSON();
  check(marshaled.ok());
  // The reader sees only member values that the JSON reader has already accepted.
  auto value = varlo::json::parse(raw, varlo::json::ReadMode::Strict);
  if (!value.ok() || value->kind() != varlo::json::Value::Kind::String) return 0;

  varlo::json::Writer writer;
  writer.custom(*marshaled);
  auto written = writer.finish();
  check(written.ok() && *written == withWriterEscapes(raw));
  return 0;
}
