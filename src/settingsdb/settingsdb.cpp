#include "settingsdb/settingsdb.hpp"

#include <algorithm>

#include "json/parser.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"

namespace varlo::settingsdb {
namespace {

// Shares the champions' name space: it becomes default.json, the file that a champion name such as
// "Default" would reach too.
constexpr char kDefaultName[] = "default";

// A Windows path as the system compares it: letters of any case, either slash.
std::string comparable(std::string_view path) {
  std::string folded = platform::toLowerSimple(path);
  std::replace(folded.begin(), folded.end(), '\\', '/');
  return folded;
}

// The folder under the user's name is kept wherever it already holds the data, and wherever it is
// the user's profile. A profile folder is named after the user only when it was made: an account
// renamed later, a profile made beside a folder of that name, or one on another drive lies
// elsewhere, and "C:/Users/<USERNAME>" is missing there or someone else's.
std::string windowsDataFolder() {
  const std::string named = fill("C:/Users/%s", platform::environmentValue("USERNAME"));
  const std::string folder = named + "/Documents/VarloData";
  const std::string profile = platform::environmentValue("USERPROFILE");
  if (profile.empty() || platform::pathStatus(folder) == platform::PathStatus::Exists ||
      comparable(named) == comparable(profile)) {
    return folder;
  }
  return profile + "/Documents/VarloData";
}

// The names that Windows keeps for its devices: a file named so, alone or before any extension,
// in any letter case, opens the device (the console, a serial port...) rather than a file.
bool isDeviceName(std::string_view name) {
  std::string base = platform::toLowerSimple(name.substr(0, name.find('.')));
  // Blanks before the extension are dropped as Windows drops them: "nul .json" is the device.
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (std::string_view device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (base == device) return true;
  }
  if (base.size() < 4 || (!base.starts_with("com") && !base.starts_with("lpt"))) return false;
  const std::string_view number = std::string_view(base).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";  // ¹ ² ³
}

// Whether a settings file for `name` could not be made on every kind: `name` holds a character
// that Windows forbids in a file name (a NUL would also cut the name short at the system's door,
// saving under another name than the one typed), it is a device name, or its file name is too long.
bool fileNameProblem(std::string_view name) {
  constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  const bool control = std::any_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20; });
  return control || name.find_first_of(kForbidden) != std::string_view::npos ||
         isDeviceName(name) || fileNameTooLong(name);
}

Status removeSettingsFile(const std::string& fileName) {
  if (auto removed = platform::removeFile(fileName); !removed) {
    return wrap("unable to remove champion settings data file: %s", removed.error());
  }
  return {};
}

}  // namespace

Result<std::string> DataFolderPath(const opsys::OpSys& opSys) {
  // A linux build keeps its data under the home folder, as a mac build does.
  if (opSys.IsMac() || opSys.IsLinux()) {
    auto home = platform::homeFolder();
    if (!home) return wrap("unable to find home directory: %s", home.error());
    auto absolute = platform::absolutePath(*home);
    if (!absolute) return wrap("unable to find home directory: %s", absolute.error());
    return fill("%s/Documents/VarloData", *absolute);
  }
  if (opSys.IsWindows()) {
    return windowsDataFolder();
  }
  return Error(fill("unrecognized OS: %s", opSys.name()));
}

Result<std::shared_ptr<SettingsDB>> NewSettingsDB(const opsys::OpSys& opSys) {
  return NewSettingsDB(opSys, DataFolderPath(opSys));
}

void MadeDefault::Made(std::string bytes) {
  std::lock_guard lock(mutex_);
  bytes_ = std::move(bytes);
}

bool MadeDefault::Holds(std::string_view bytes) const {
  std::lock_guard lock(mutex_);
  return bytes_ && *bytes_ == bytes;
}

Result<std::shared_ptr<SettingsDB>> NewSettingsDB(const opsys::OpSys& opSys,
                                                  const Result<std::string>& dataFolder,
                                                  std::shared_ptr<MadeDefault> madeDefault) {
  if (!dataFolder) return dataFolder.error();
  std::string path = *dataFolder;
  // Only a path known to be missing is created; whatever else stands there is left alone.
  if (platform::pathStatus(path) == platform::PathStatus::Missing) {
    if (auto made = platform::makeFolders(path, directoryPerms); !made) {
      return wrap("unable to build settings db. Path not valid: %s", made.error());
    }
  }
  platform::printLine(path);
  if (auto entered = platform::changeFolder(path); !entered) {
    return wrap("unable to change into settings directory: %s", entered.error());
  }
  return std::make_shared<SettingsDB>(std::move(path), opSys, std::move(madeDefault));
}

bool fileNameTooLong(std::string_view champion) {
  // File systems hold 255 bytes (Linux) or 255 UTF-16 units (Windows, macOS) in a name, and no
  // text has more UTF-16 units than UTF-8 bytes.
  constexpr std::size_t kLongestFileName = 255;
  return platform::toLowerSimple(champion).size() + std::string_view(".json").size() >
         kLongestFileName;
}

Result<std::string> championToFileName(std::string_view champion) {
  // A settings file is always a single file directly in the data folder, and one that every
  // kind's file system can hold under the name it is given (see fileNameProblem).
  std::string fileName = platform::toLowerSimple(champion) + ".json";
  if (champion == "." || champion == ".." || fileNameProblem(champion)) {
    return Error(fill("invalid champion name, which cannot be a file name: %s", champion));
  }
  return fileName;
}

// The first use of a file name creates its mutex. A std::map does not move its elements when
// others are inserted and nothing is erased here, so the returned reference stays valid after
// locksGuard_ is released.
std::mutex& SettingsDB::lockFor(const std::string& fileName) {
  std::lock_guard guard(locksGuard_);
  return fileLocks_[fileName];
}

Result<std::optional<keybindings::KeyBindings>> SettingsDB::GetKeyBindings(
    std::string_view champion) {
  auto reading = ReadSettings(champion);
  if (!reading) return reading.error();
  if (reading->damaged) {
    return wrap("unable parse data file into champion key bindings: %s", *reading->damaged);
  }
  return std::move(reading->bindings);
}

Result<SettingsDB::Reading> SettingsDB::ReadSettings(std::string_view name) {
  auto content = ReadFile(name);
  if (!content) return content.error();
  if (!*content) return Reading{};
  if ((*content)->empty()) return Reading{std::nullopt, std::nullopt, true};
  auto read = keybindings::ReadKeyBindings(**content, json::ReadMode::Strict);
  if (!read) return Reading{std::nullopt, read.error()};
  return Reading{std::move(*read), std::nullopt};
}

Status SettingsDB::PutKeyBindings(std::string_view champion,
                                  const keybindings::KeyBindings& keyBindings) {
  auto fileName = championToFileName(champion);
  if (!fileName) return fileName.error();
  // Marshalling comes before the lock, so a failure leaves the saved file untouched and other
  // threads do not wait for the conversion.
  auto bytes = keyBindings.MarshalJSON(true);
  if (!bytes) return wrap("unable to marshal settings into json: %s", bytes.error());

  std::lock_guard fileLock(lockFor(*fileName));
  return platform::replaceFile(*fileName, *bytes, filePerms);
}

Result<std::optional<std::string>> SettingsDB::readBytes(const std::string& fileName) {
  if (platform::pathStatus(fileName) == platform::PathStatus::Missing) {
    return std::optional<std::string>();
  }
  auto content = platform::readWholeFile(fileName);
  if (!content) return wrap("unable to read champion settings data file: %s", content.error());
  return std::optional<std::string>(std::move(*content));
}

Result<std::vector<std::string>> SettingsDB::SavedNames() {
  constexpr std::string_view kExtension = ".json";
  auto files = platform::regularFilesIn(".");
  if (!files) return wrap("unable to list the settings files: %s", files.error());
  std::vector<std::string> names;
  for (const auto& file : *files) {
    const std::string folded = platform::toLowerSimple(file);
    if (!folded.ends_with(kExtension) || folded.size() == kExtension.size()) continue;
    std::string name = folded.substr(0, folded.size() - kExtension.size());
    auto addressed = championToFileName(name);
    if (!addressed) continue;
    // A file system that ignores letter case (Windows', a Mac's) opens "Ahri.json" for the name
    // that champion select reads; another one holds the file under that name beside it, or not.
    if (*addressed == file || platform::pathStatus(*addressed) == platform::PathStatus::Exists) {
      names.push_back(std::move(name));
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

Result<std::optional<std::string>> SettingsDB::ReadFile(std::string_view name) {
  auto fileName = championToFileName(name);
  if (!fileName) return fileName.error();
  std::lock_guard fileLock(lockFor(*fileName));
  return readBytes(*fileName);
}

Result<SettingsDB::Replaced> SettingsDB::ReplaceKeyBindings(
    std::string_view name, const keybindings::KeyBindings& keyBindings) {
  auto fileName = championToFileName(name);
  if (!fileName) return fileName.error();
  auto bytes = keyBindings.MarshalJSON(true);
  if (!bytes) return wrap("unable to marshal settings into json: %s", bytes.error());

  std::lock_guard fileLock(lockFor(*fileName));
  auto before = readBytes(*fileName);
  if (!before) return before.error();
  if (auto saved = platform::replaceFile(*fileName, *bytes, filePerms); !saved) {
    return saved.error();
  }
  return Replaced{std::move(*before), std::move(*bytes)};
}

Result<std::optional<std::string>> SettingsDB::RemoveFile(std::string_view name) {
  auto fileName = championToFileName(name);
  if (!fileName) return fileName.error();
  std::lock_guard fileLock(lockFor(*fileName));
  auto before = readBytes(*fileName);
  if (!before || !*before) return before;
  if (auto removed = removeSettingsFile(*fileName); !removed) return removed.error();
  return before;
}

Result<bool> SettingsDB::RestoreFile(std::string_view name, const std::optional<std::string>& left,
                                     const std::optional<std::string>& bytes) {
  auto fileName = championToFileName(name);
  if (!fileName) return fileName.error();
  std::lock_guard fileLock(lockFor(*fileName));
  auto now = readBytes(*fileName);
  if (!now) return now.error();
  const bool remadeDefault = name == kDefaultName && !left && *now && madeDefault_->Holds(**now);
  if (*now && *now != left && !remadeDefault) return false;
  if (bytes) {
    if (auto restored = platform::replaceFile(*fileName, *bytes, filePerms); !restored) {
      return restored.error();
    }
  } else if (*now) {
    if (auto removed = removeSettingsFile(*fileName); !removed) return removed.error();
  }
  return true;
}

Result<std::optional<keybindings::KeyBindings>> SettingsDB::GetDefaultKeyBindings() {
  return GetKeyBindings(kDefaultName);
}

Status SettingsDB::PutDefaultKeyBindings(const keybindings::KeyBindings& keyBindings) {
  return PutKeyBindings(kDefaultName, keyBindings);
}

Result<bool> SettingsDB::CreateDefaultKeyBindings(const keybindings::KeyBindings& keyBindings) {
  const std::string fileName = std::string(kDefaultName) + ".json";
  auto bytes = keyBindings.MarshalJSON(true);
  if (!bytes) return wrap("unable to marshal settings into json: %s", bytes.error());

  std::lock_guard fileLock(lockFor(fileName));
  auto now = readBytes(fileName);
  if (!now) return now.error();
  if (*now && !(*now)->empty()) return false;
  if (*now) {
    if (auto saved = platform::replaceFile(fileName, *bytes, filePerms); !saved) {
      return saved.error();
    }
  } else {
    // Created only where nothing stands by then: another program may save one meanwhile.
    auto created = platform::createFile(fileName, *bytes, filePerms);
    if (!created || !*created) return created;
  }
  madeDefault_->Made(std::move(*bytes));
  return true;
}

}  // namespace varlo::settingsdb
