/*
 * Decodes UTF-8 into code points and measures a weighted edit distance over them, so that a
 * character of several bytes costs one edit.
 */
#include "ui/spelling.hpp"

#include <algorithm>
#include <vector>

#include "common/utf8.hpp"

namespace varlo::ui {

std::u32string characters(std::string_view utf8) {
  std::u32string out;
  const char* p = utf8.data();
  const char* end = p + utf8.size();
  while (p < end) {
    const std::size_t length = utf8::validLength(p, end);
    out += length == 0 ? utf8::kReplacement : utf8::decodeValid(p, length);
    p += length == 0 ? 1 : length;
  }
  return out;
}

std::size_t editDistance(std::u32string_view a, std::u32string_view b, EditCosts costs) {
  // Three rows of the table of distances between prefixes: a swap looks two rows back.
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> beforeLast(width), last(width), row(width);
  for (std::size_t j = 0; j < width; ++j) last[j] = j * costs.change;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i * costs.change;
    for (std::size_t j = 1; j < width; ++j) {
      const std::size_t replace = a[i - 1] == b[j - 1] ? 0 : costs.change;
      row[j] = std::min({last[j] + costs.change, row[j - 1] + costs.change, last[j - 1] + replace});
      // With the default costs, "ab" to "ba" takes 0 from two rows back plus 1 for the swap, where
      // two replacements would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], beforeLast[j - 2] + costs.swap);
      }
    }
    // The finished row becomes `last` and the oldest buffer is overwritten next, so the result is
    // in `last`, even for an empty `a`.
    std::swap(beforeLast, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

}  // namespace varlo::ui
