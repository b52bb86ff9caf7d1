/*
 * Checks the file, folder, path and environment functions against real entries on disk, with
 * expectations shared by Windows and POSIX systems except where the preprocessor splits them. The
 * tests that touch files each work in a ScratchFolder of their own, pass names as UTF-8 text, and
 * look up changes with std::filesystem or readFile, so the functions under test do not vouch for
 * themselves. The working directory belongs to the whole process, so the two tests that change it
 * save it first and put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

namespace fs = std::filesystem;
using testing::fromUtf8;
using testing::readFile;
using testing::ScratchFolder;
using testing::utf8;

// Directory iteration has no defined order, so a caller that expects several names sorts them
// first. Files and folders are both listed, so a leftover of either kind shows.
std::vector<std::string> entryNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(utf8(entry.path().filename()));
  }
  return names;
}

// Clears the three write bits and keeps the read bits, so the content can still be compared
// afterwards: 0644 becomes 0444.
void makeReadOnly(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST(FilesTest, ReplaceFileWritesNewFilesAndReplacesOldOnesWhole) {
  ScratchFolder folder;
  const auto file = folder.path() / "jöran's ahri.json";
  // The count of 16 carries the string past its null byte, where the constructor would otherwise
  // stop after 12 bytes. The line ending must come back untranslated.
  const std::string bytes = std::string("{\"a\":\"\xC3\xA9\"}\r\n\0end", 16);
  ASSERT_TRUE(replaceFile(utf8(file), bytes, 0644).ok());
  EXPECT_EQ(readFile(file), bytes);
  ASSERT_TRUE(replaceFile(utf8(file), "{}", 0644).ok());
  EXPECT_EQ(readFile(file), "{}");
  // A temporary file left beside the target would appear here as a second name.
  EXPECT_EQ(entryNames(folder.path()), std::vector<std::string>{utf8(file.filename())});
}

TEST(FilesTest, ReplaceFileKeepsTheOldFileAndLeavesNothingOnFailure) {
  ScratchFolder folder;
  const auto readOnly = folder.write("default.json", "old");
  makeReadOnly(readOnly);
  // On POSIX a rename needs write permission on the folder only, so the refusal has to come from a
  // look at the file itself.
  auto refused = replaceFile(utf8(readOnly), "new", 0644);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(readFile(readOnly), "old");

  fs::create_directory(folder.path() / "folder.json");
  // A folder at the name and a missing parent are both errors: replaceFile neither clears the way
  // nor makes folders.
  EXPECT_FALSE(replaceFile(utf8(folder.path() / "folder.json"), "new", 0644).ok());
  EXPECT_FALSE(replaceFile(utf8(folder.path() / "missing" / "x.json"), "new", 0644).ok());

  auto names = entryNames(folder.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"default.json", "folder.json"}));
}

TEST(FilesTest, ReadWholeFileGivesTheBytesOrAnError) {
  ScratchFolder folder;
  // A byte order mark, a line ending, a null byte and 0x1A, which Windows text mode takes for the
  // end of the file: none may be dropped or end the read early.
  const std::string bytes = std::string("\xEF\xBB\xBF{}\r\n\0\x1A tail", 12);
  const auto file = folder.write("ahri.json", bytes);
  auto read = readWholeFile(utf8(file));
  ASSERT_TRUE(read.ok()) << read.error().text();
  EXPECT_EQ(*read, bytes);
  // An empty file is a success with no bytes, unlike the missing file and the folder below, which
  // are errors.
  auto empty = readWholeFile(utf8(folder.write("empty.json", "")));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
  EXPECT_FALSE(readWholeFile(utf8(folder.path() / "missing.json")).ok());
  fs::create_directory(folder.path() / "folder.json");
  EXPECT_FALSE(readWholeFile(utf8(folder.path() / "folder.json")).ok());
}

// What stands at the name by the moment of writing is kept, whatever it is; nothing is left of
// a creation that did not happen.
TEST(FilesTest, CreateFileMakesANewFileOnlyAndNeverReplacesOne) {
  ScratchFolder folder;
  const auto file = folder.path() / "default.json";
  // Three outcomes are kept apart: true when this call made the file, false when the name was
  // taken, and an error when nothing could be made. A caller has to look at ok() before the value.
  auto made = createFile(utf8(file), "first", 0644);
  ASSERT_TRUE(made.ok()) << made.error().text();
  EXPECT_TRUE(*made);
  EXPECT_EQ(readFile(file), "first");
  auto again = createFile(utf8(file), "second", 0644);
  ASSERT_TRUE(again.ok()) << again.error().text();
  EXPECT_FALSE(*again);
  EXPECT_EQ(readFile(file), "first");
  folder.write("empty.json", "");
  fs::create_directory(folder.path() / "folder.json");
  // A taken name counts as taken even without content or when it is a folder, and this is a
  // result, not a failure.
  for (const char* name : {"empty.json", "folder.json"}) {
    auto kept = createFile(utf8(folder.path() / name), "new", 0644);
    ASSERT_TRUE(kept.ok()) << kept.error().text();
    EXPECT_FALSE(*kept) << name;
  }
  EXPECT_EQ(readFile(folder.path() / "empty.json"), "");
  EXPECT_FALSE(createFile(utf8(folder.path() / "missing" / "x.json"), "new", 0644).ok());
  auto names = entryNames(folder.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"default.json", "empty.json", "folder.json"}));
}

// A device is no settings file, though it opens: reading the console's would wait for a line.
TEST(FilesTest, ReadWholeFileRefusesADeviceAtOnce) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  // The null device gives zero bytes at once, so without a check of the file type this read would
  // succeed with empty text.
  auto read = readWholeFile(device);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().text(), "read " + device + ": not a regular file");
}

TEST(FilesTest, RegularFilesInNamesFilesOnlyAndRemoveFileDeletesOne) {
  ScratchFolder folder;
  folder.write("ahri.json", "{}");
  folder.write("Jöran ΣΑΣ 가나다.json", "{}");
  fs::create_directory(folder.path() / "cache.json");
  auto names = regularFilesIn(utf8(folder.path()));
  ASSERT_TRUE(names.ok()) << names.error().text();
  // The listing promises no order here. Sorting goes by bytes, which puts the capital J (0x4A)
  // before the small a (0x61).
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"Jöran ΣΑΣ 가나다.json", "ahri.json"}));

  ASSERT_TRUE(removeFile(utf8(folder.path() / fromUtf8("Jöran ΣΑΣ 가나다.json"))).ok());
  // Of the three entries, ahri.json and the folder cache.json remain.
  EXPECT_EQ(entryNames(folder.path()).size(), 2u);
  EXPECT_FALSE(removeFile(utf8(folder.path() / "missing.json")).ok());
  EXPECT_FALSE(removeFile(utf8(folder.path() / "cache.json")).ok());
  EXPECT_TRUE(fs::is_directory(folder.path() / "cache.json"));
  EXPECT_FALSE(regularFilesIn(utf8(folder.path() / "missing")).ok());
}

TEST(FilesTest, PathStatusTellsMissingPathsApart) {
  ScratchFolder folder;
  const auto file = folder.write("x.json", "");
  EXPECT_EQ(pathStatus(utf8(file)), PathStatus::Exists);
  EXPECT_EQ(pathStatus(utf8(folder.path())), PathStatus::Exists);
  EXPECT_EQ(pathStatus(utf8(folder.path() / "none")), PathStatus::Missing);
  // Windows reports a missing parent with another error code than a missing last part; both have
  // to come out as Missing.
  EXPECT_EQ(pathStatus(utf8(folder.path() / "none" / "deeper")), PathStatus::Missing);
}

TEST(FilesTest, MakeFoldersCreatesEveryMissingParentAndChangeFolderEntersIt) {
  ScratchFolder folder;
  // Forward slashes and a doubled one, as in a data folder path with an empty user name.
  const std::string path = utf8(folder.path()) + "/Users//Jöran/Documents/VarloData";
  // The empty part between the doubled slashes must be passed over, not treated as a folder name
  // that fails.
  ASSERT_TRUE(makeFolders(path, 0755).ok());
  EXPECT_TRUE(fs::is_directory(fromUtf8(path)));
  ASSERT_TRUE(makeFolders(path, 0755).ok());  // already there

  const auto saved = fs::current_path();
  ASSERT_TRUE(changeFolder(path).ok());
  EXPECT_TRUE(fs::equivalent(fs::current_path(), fromUtf8(path)));
  // Leaves the folder before ScratchFolder goes out of scope, since Windows does not delete a
  // process's working directory.
  fs::current_path(saved);

  const auto file = folder.write("file", "");
  EXPECT_FALSE(makeFolders(utf8(file) + "/below", 0755).ok());
  EXPECT_FALSE(changeFolder(utf8(file)).ok());
  EXPECT_FALSE(changeFolder(utf8(folder.path() / "none")).ok());
}

TEST(FilesTest, EnvironmentValuesAreUtf8AndUnsetIsEmpty) {
  testing::ScopedEnv set("VARLO_TEST_VALUE", "Jöran ΣΑΣ");
  EXPECT_EQ(environmentValue("VARLO_TEST_VALUE"), "Jöran ΣΑΣ");
  // Unset is no error: the function returns plain text, so there is no ok() to ask.
  testing::ScopedEnv unset("VARLO_TEST_VALUE", std::nullopt);
  EXPECT_EQ(environmentValue("VARLO_TEST_VALUE"), "");
}

TEST(FilesTest, AbsolutePathPutsTheWorkingDirectoryBeforeARelativePathOnly) {
  ScratchFolder folder;
  fs::create_directories(folder.path() / "rel" / "home");
  const auto saved = fs::current_path();
  fs::current_path(folder.path());
  auto absolute = absolutePath("rel/home");
  // Restored before the first assertion, because a failing ASSERT returns from the test and would
  // leave later tests in the scratch folder.
  fs::current_path(saved);
  ASSERT_TRUE(absolute.ok()) << absolute.error().text();
  EXPECT_TRUE(fromUtf8(*absolute).is_absolute()) << *absolute;
  // Compares the folders rather than their spelling, as the temporary path may run through a
  // symbolic link.
  EXPECT_TRUE(fs::equivalent(fromUtf8(*absolute), folder.path() / "rel" / "home")) << *absolute;

#ifdef _WIN32
  const std::vector<std::string> complete = {"C:/Users/Jöran/Documents/VarloData", "C:\\Users\\x",
                                             "//server/share/x"};
#else
  const std::vector<std::string> complete = {"/home/jöran", "/", "//x/../y"};
#endif
  // A complete path comes back byte for byte: neither the doubled slash nor the ".." is tidied,
  // and on Windows both slash styles stay as given.
  for (const auto& path : complete) EXPECT_EQ(*absolutePath(path), path);
}

#ifdef _WIN32
TEST(FilesTest, HomeFolderIsTheUserProfile) {
  testing::ScopedEnv profile("USERPROFILE", "C:\\Users\\Jöran");
  auto home = homeFolder();
  ASSERT_TRUE(home.ok()) << home.error().text();
  EXPECT_EQ(*home, "C:\\Users\\Jöran");
  testing::ScopedEnv none("USERPROFILE", std::nullopt);
  // With the variable gone the function fails rather than give an empty path, which a caller could
  // join into a wrong place.
  EXPECT_FALSE(homeFolder().ok());
}
#endif

}  // namespace
}  // namespace varlo::platform
