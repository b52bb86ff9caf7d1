#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "keybindings/keybindings.hpp"
#include "opsys/opsys.hpp"

namespace varlo::settingsdb {

// Mode of every folder that opening creates.
constexpr int directoryPerms = 0755;
// Mode of a settings file that a save creates.
constexpr int filePerms = 0644;

// What champion select wrote when it made the default file, because none was saved. The session
// cycle keeps it across its turns' stores, so that /undo of a removal of the default file, in
// any turn, can tell that file from one that was made since by something else.
class MadeDefault {
 public:
  void Made(std::string bytes);
  // Whether `bytes` are those that champion select wrote when it last made the default file.
  bool Holds(std::string_view bytes) const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> bytes_;
};

// The saved key bindings: one settings file per name in the data folder, which opening makes the
// working directory. The name "default" holds the default bindings. Both workers share one store;
// reads and saves of one file never overlap.
class SettingsDB {
 public:
  SettingsDB(std::string path, opsys::OpSys opSys,
             std::shared_ptr<MadeDefault> madeDefault = std::make_shared<MadeDefault>())
      : path_(std::move(path)), opSys_(opSys), madeDefault_(std::move(madeDefault)) {}

  // The data folder as built at opening.
  const std::string& path() const { return path_; }
  const opsys::OpSys& opSys() const { return opSys_; }

  // The bindings saved under `champion`; no record when its file is missing or empty.
  Result<std::optional<keybindings::KeyBindings>> GetKeyBindings(std::string_view champion);
  Status PutKeyBindings(std::string_view champion, const keybindings::KeyBindings& keyBindings);
  Result<std::optional<keybindings::KeyBindings>> GetDefaultKeyBindings();
  Status PutDefaultKeyBindings(const keybindings::KeyBindings& keyBindings);
  // Saves `keyBindings` as the default bindings only while none are saved at the moment of
  // writing: a default file saved meanwhile (from the console, by an /undo, by hand) is kept.
  // Gives false when it was; an empty default file holds none, and is replaced.
  Result<bool> CreateDefaultKeyBindings(const keybindings::KeyBindings& keyBindings);

  // What the player manages from the console, file by file. A name is a champion's name, a word,
  // or "default", as PutKeyBindings takes it; the bytes are the file's exactly.

  // The names that settings files are saved under, in byte order: every file of the data folder
  // that the file name championToFileName makes of a name opens.
  Result<std::vector<std::string>> SavedNames();
  // The bytes of `name`'s file; nullopt when there is none.
  Result<std::optional<std::string>> ReadFile(std::string_view name);
  // `name`'s file as read by GetKeyBindings, with a file whose bytes are no settings document told
  // apart from one that cannot be read: `damaged` says why, and is not an error of the read.
  struct Reading {
    std::optional<keybindings::KeyBindings> bindings;  // none: no file, or an empty one
    std::optional<Error> damaged;
    bool empty = false;  // the file is there, and empty
  };
  Result<Reading> ReadSettings(std::string_view name);
  // Saves as PutKeyBindings does, and gives the bytes that the file held before (nullopt: there
  // was none) and those it holds now.
  struct Replaced {
    std::optional<std::string> before;
    std::string after;
  };
  Result<Replaced> ReplaceKeyBindings(std::string_view name,
                                      const keybindings::KeyBindings& keyBindings);
  // Deletes `name`'s file and gives the bytes it held; nullopt, and nothing done, when there is
  // none. A file whose bytes cannot be read is left in place, since they could not be put back.
  Result<std::optional<std::string>> RemoveFile(std::string_view name);
  // Gives `name`'s file back `bytes` through the atomic replace, or deletes it for nullopt (a file
  // that is already gone is left so), while it holds `left`, what a change made here left in it
  // (nullopt: no file), or nothing. False, and nothing done, when it holds other bytes: they were
  // put there since, and are not Varlo's to discard. A default file made since its removal counts
  // as left by Varlo while it holds what champion select wrote when it made it from the client's
  // keys (none being saved). On failure the file stays as it was.
  Result<bool> RestoreFile(std::string_view name, const std::optional<std::string>& left,
                           const std::optional<std::string>& bytes);

 private:
  // The lock that keeps the file operations on `fileName` apart.
  std::mutex& lockFor(const std::string& fileName);
  // The bytes of `fileName`, or nullopt when it is missing; the caller holds its lock.
  static Result<std::optional<std::string>> readBytes(const std::string& fileName);

  const std::string path_;
  const opsys::OpSys opSys_;
  const std::shared_ptr<MadeDefault> madeDefault_;
  std::mutex locksGuard_;
  std::map<std::string, std::mutex> fileLocks_;
};

// The data folder of the OS kind as a complete path: in the home folder, or for the windows kind
// under C:/Users/<USERNAME> where that holds the data, is the profile folder (USERPROFILE) or no
// profile is named, and otherwise in the profile folder. A relative home folder is read from the
// current working directory, which opening changes: build the path once, before the first opening,
// and open every store with it.
Result<std::string> DataFolderPath(const opsys::OpSys& opSys);

// Opens the store: makes sure the data folder exists, writes its path to standard output and makes
// it the working directory. The folder is `dataFolder` (a failed build fails the opening), or else
// the OS kind's, built now.
// `madeDefault` is what the stores of the session keep of the default file that champion select
// made; none: a record of this store's own.
Result<std::shared_ptr<SettingsDB>> NewSettingsDB(
    const opsys::OpSys& opSys, const Result<std::string>& dataFolder,
    std::shared_ptr<MadeDefault> madeDefault = std::make_shared<MadeDefault>());
Result<std::shared_ptr<SettingsDB>> NewSettingsDB(const opsys::OpSys& opSys);

// The settings file name for a champion name: lower-cased, with ".json". Names that would leave
// the data folder, or name it, are refused.
Result<std::string> championToFileName(std::string_view champion);
// Whether the file name of `champion` is longer than file systems hold, which championToFileName
// refuses.
bool fileNameTooLong(std::string_view champion);

}  // namespace varlo::settingsdb
