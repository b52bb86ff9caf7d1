#include "discovery/lockfile.hpp"

#include <algorithm>
#include <charconv>

#include "discovery/credentials.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace varlo::discovery {
namespace {

constexpr std::string_view kClientProgram = "LeagueClientUx.exe";
// The programs whose process ids a lockfile names.
constexpr std::string_view kLockfilePrograms[] = {"LeagueClient.exe", kClientProgram};
constexpr std::string_view kProductSettings =
    "\\Riot Games\\Metadata\\league_of_legends.live\\league_of_legends.live.product_settings.yaml";
constexpr std::string_view kDefaultFolder = "C:\\Riot Games\\League of Legends";

bool allOf(std::string_view text, bool (*allowed)(char)) {
  return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (;;) {
    auto at = text.find(separator);
    fields.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return fields;
    text.remove_prefix(at + 1);
  }
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A double-quoted YAML scalar, from after its opening quote; only the escapes that a path may
// need are known.
std::optional<std::string> doubleQuoted(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') return value;
    if (text[i] != '\\') {
      value += text[i];
      continue;
    }
    if (++i == text.size() || std::string_view("\\\"/").find(text[i]) == std::string_view::npos) {
      return std::nullopt;
    }
    value += text[i];
  }
  return std::nullopt;  // no closing quote
}

// A single-quoted YAML scalar, from after its opening quote: '' stands for one quote.
std::optional<std::string> singleQuoted(std::string_view text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\'') {
      value += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '\'') {
      value += text[++i];
    } else {
      return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> scalar(std::string_view text) {
  text = trimBlanks(text);
  std::optional<std::string> value;
  if (text.starts_with('"')) {
    value = doubleQuoted(text.substr(1));
  } else if (text.starts_with('\'')) {
    value = singleQuoted(text.substr(1));
  } else {
    // A plain scalar ends where a comment begins: at a '#' after a blank.
    for (std::size_t at = 1; at < text.size(); ++at) {
      if (text[at] == '#' && (text[at - 1] == ' ' || text[at - 1] == '\t')) {
        text = text.substr(0, at);
        break;
      }
    }
    value = std::string(trimBlanks(text));
  }
  if (value && value->empty()) return std::nullopt;
  return value;
}

bool runsTheClient(const ClientSystem& system, std::uint32_t pid) {
  // Windows' file names, letter case aside.
  const auto name = platform::toLowerSimple(system.programName(pid));
  return std::any_of(
      std::begin(kLockfilePrograms), std::end(kLockfilePrograms),
      [&](std::string_view program) { return name == platform::toLowerSimple(program); });
}

std::string folderOf(std::string_view path) {
  auto at = path.find_last_of("\\/");
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string lockfileIn(std::string folder) {
  if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
  return folder + "lockfile";
}

// The installation folders to look in, in order.
std::vector<std::string> installFolders(const ClientSystem& system, bool* clientRunning) {
  std::vector<std::string> folders;
  if (auto processes = system.clientProcesses()) {
    *clientRunning = !processes->empty();
    for (const auto& process : *processes) {
      if (auto folder = folderOf(process.path); !folder.empty()) folders.push_back(folder);
    }
  }
  if (auto programData = system.environment("ProgramData"); !programData.empty()) {
    if (auto settings = system.readFile(programData + std::string(kProductSettings))) {
      if (auto folder = productInstallPath(*settings)) folders.push_back(*folder);
    }
  }
  folders.emplace_back(kDefaultFolder);
  return folders;
}

}  // namespace

std::optional<Lockfile> parseLockfile(std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);
  if (text.ends_with('\r')) text.remove_suffix(1);
  const auto fields = splitAt(text, ':');
  if (fields.size() != 5 || fields[4] != "https" || !allOf(fields[1], isDecimalDigit) ||
      !allOf(fields[2], isDecimalDigit) || !allOf(fields[3], isTokenChar)) {
    return std::nullopt;
  }
  Lockfile lockfile;
  const auto* end = fields[1].data() + fields[1].size();
  auto [stop, failure] = std::from_chars(fields[1].data(), end, lockfile.pid);
  if (failure != std::errc() || stop != end) return std::nullopt;
  lockfile.port = std::string(fields[2]);
  lockfile.password = std::string(fields[3]);
  return lockfile;
}

std::optional<std::string> productInstallPath(std::string_view yaml) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  constexpr std::string_view kKey = "product_install_full_path:";
  if (yaml.starts_with(kByteOrderMark)) yaml.remove_prefix(kByteOrderMark.size());
  for (auto line : splitAt(yaml, '\n')) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Top-level keys start their line; an indented one belongs to another mapping.
    if (line.starts_with(kKey)) return scalar(line.substr(kKey.size()));
  }
  return std::nullopt;
}

ClientSystem systemClientSystem() {
  return {[] { return platform::listProcessImages(kClientProgram); }, platform::readWholeFile,
          [](std::uint32_t pid) {
            auto name = platform::runningProgramName(pid);
            return name ? *name : std::string();
          },
          platform::environmentValue};
}

LockfileSearch searchLockfiles(const ClientSystem& system) {
  LockfileSearch search;
  for (const auto& folder : installFolders(system, &search.clientRunning)) {
    auto text = system.readFile(lockfileIn(folder));
    if (!text) continue;
    auto lockfile = parseLockfile(*text);
    if (lockfile && runsTheClient(system, lockfile->pid)) {
      search.lockfile = std::move(lockfile);
      return search;
    }
  }
  return search;
}

}  // namespace varlo::discovery
