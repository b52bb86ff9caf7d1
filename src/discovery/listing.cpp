#include "discovery/listing.hpp"

#include <vector>

#include "platform/client_processes.hpp"
#include "platform/process.hpp"
#include "platform/text.hpp"

namespace varlo::discovery {
namespace {

Result<std::string> runListing(std::string_view failure, const std::string& program,
                               const std::vector<std::string>& args) {
  auto output = platform::runProgram(program, args);
  if (!output) return wrap(failure, output.error());
  return output;
}

}  // namespace

Result<std::string> listProcesses(const opsys::OpSys& opSys) {
  if (opSys.IsWindows()) return getProcessesWindows();
  if (opSys.IsMac()) return getProcessesMac();
  if (opSys.IsLinux()) return getProcessesLinux();
  return Error(fill("Unrecognized GOOS: %s", opSys.name()));
}

std::string listingAsUtf8(std::string_view output) {
  constexpr std::string_view kByteOrderMark = "\xFF\xFE";
  const bool marked = output.starts_with(kByteOrderMark);
  // Without a mark, UTF-16 shows itself by the NUL high bytes of the ASCII header that wmic
  // writes first; a NUL here and there in ANSI output is not enough.
  bool asciiPairs = output.size() >= 2;
  for (std::size_t i = 0; i + 1 < output.size() && i < 16; i += 2) {
    asciiPairs = asciiPairs && output[i] != '\0' && output[i + 1] == '\0';
  }
  if (!marked && !asciiPairs) return std::string(output);
  if (marked) output.remove_prefix(kByteOrderMark.size());
  std::u16string text;
  for (std::size_t i = 0; i + 1 < output.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(output[i]) |
                                  static_cast<unsigned char>(output[i + 1]) << 8);
  }
  if (output.size() % 2 != 0) text += u'\uFFFD';
  return platform::utf16ToUtf8(text);
}

Result<std::string> getProcessesWindows() {
  auto listing = platform::runProgram(
      "wmic", {"PROCESS", "WHERE", "name='LeagueClientUx.exe'", "GET", "commandline"});
  if (listing) return listingAsUtf8(*listing);
  // Newer Windows releases ship without wmic: read the client's command line directly.
  auto commandLines = platform::listCommandLines("LeagueClientUx.exe");
  if (commandLines) return commandLines;
  return Error(fill("Unable to get current windows processes: %s",
                    listing.error().text() + "; " + commandLines.error().text()));
}

Result<std::string> getProcessesMac() {
  return runListing("Unable to get current mac processes: %s", "bash",
                    {"-c", "ps -A | grep LeagueClientUx"});
}

Result<std::string> getProcessesLinux() {
  // Linux's ps shows no arguments with -A alone.
  return runListing("Unable to get current linux processes: %s", "bash",
                    {"-c", "ps -A -o args | grep LeagueClientUx"});
}

}  // namespace varlo::discovery
