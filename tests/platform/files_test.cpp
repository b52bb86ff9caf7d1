/*
 * Checks the POSIX side of the file functions: permission modes, the umask, symbolic links, pipes,
 * and the exact error texts, which name the failed operation, the path and the reason. Each test
 * that needs files builds them in a ScratchFolder, calls one function, then examines the disk by
 * other means. The umask, working folder and environment are shared by the whole process, so they
 * are changed through scoped guards. Guards for the working folder are declared after the scratch
 * folder, so they are destroyed before it.
 */
#include "platform/files.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::modeOf;
using testing::namesIn;
using testing::ScopedEnv;
using testing::ScopedUmask;
using testing::ScopedWorkingFolder;
using testing::ScratchFolder;

TEST(PathStatusTest, TellsMissingPathsFromPresentOnesAndFailedQueries) {
  ScratchFolder scratch;
  auto file = scratch.write("file", "x");
  // The link points to its own name, so resolving it never ends and the system reports a loop.
  // That says neither that the path exists nor that it is missing, hence Unknown.
  fs::create_symlink("loop", scratch.path() / "loop");

  EXPECT_EQ(pathStatus(file.string()), PathStatus::Exists);
  EXPECT_EQ(pathStatus(scratch.path().string()), PathStatus::Exists);
  EXPECT_EQ(pathStatus((scratch.path() / "absent").string()), PathStatus::Missing);
  // A file used as a folder gives a different system error from an absent name, yet nothing can
  // exist there, so it counts as Missing.
  EXPECT_EQ(pathStatus((file / "below-a-file").string()), PathStatus::Missing);
  EXPECT_EQ(pathStatus((scratch.path() / "loop").string()), PathStatus::Unknown);
}

TEST(MakeFoldersTest, MakesEveryMissingParentWithTheMode) {
  ScratchFolder scratch;
  // Fixes the umask so that the modes can be compared exactly: 0755 without the bits of 022 is
  // still 0755, for the parents as well as the last folder.
  ScopedUmask umask(022);
  auto deep = scratch.path() / "a" / "b" / "c";

  ASSERT_TRUE(makeFolders(deep.string(), 0755));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_EQ(modeOf(scratch.path() / "a"), 0755);
  EXPECT_EQ(modeOf(deep), 0755);

  EXPECT_TRUE(makeFolders(deep.string() + "/", 0755)) << "an existing folder is fine";
  EXPECT_TRUE(makeFolders((scratch.path() / "x" / "" / "y").string(), 0700));
  EXPECT_TRUE(fs::is_directory(scratch.path() / "x" / "y"));

  // A relative path starts from the working folder, so that is moved into the scratch folder
  // first.
  ScopedWorkingFolder working(scratch.path());
  EXPECT_TRUE(makeFolders("rel/ative", 0755));
  EXPECT_TRUE(fs::is_directory(scratch.path() / "rel" / "ative"));
}

TEST(MakeFoldersTest, FailsOnAFileInTheWay) {
  ScratchFolder scratch;
  auto file = scratch.write("file", "x");

  auto below = makeFolders((file / "sub").string(), 0755);
  ASSERT_FALSE(below);
  // Holds whether the error names the file or the path below it, since the longer path contains
  // the shorter.
  EXPECT_THAT(below.error().text(), HasSubstr(file.string()));
  EXPECT_THAT(below.error().text(), HasSubstr("not a directory"));

  // The system's mkdir only says that the name exists, for a file and a folder alike. makeFolders
  // accepts the folder, so for a file it has to find out the type and give this reason instead.
  auto at = makeFolders(file.string(), 0755);
  ASSERT_FALSE(at);
  EXPECT_EQ(at.error().text(), "mkdir " + file.string() + ": not a directory");
  EXPECT_EQ(testing::readFile(file), "x");
}

TEST(ChangeFolderTest, EntersFoldersOnly) {
  ScratchFolder scratch;
  auto file = scratch.write("file", "x");
  // Enters the folder that is already current; its use is to bring the process back at the end of
  // the test.
  ScopedWorkingFolder restore(fs::current_path());

  ASSERT_TRUE(changeFolder(scratch.path().string()));
  // The system reports the working folder with links resolved, so the expected path is resolved
  // too.
  EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path()));

  auto failed = changeFolder(file.string());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "chdir " + file.string() + ": not a directory");
  // A failed change leaves the process where the earlier, successful one had put it.
  EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path()));
}

TEST(HomeFolderTest, TakesHomeElseTheUserDatabase) {
  {
    // The value is taken as it stands, without a check that the folder exists.
    ScopedEnv home("HOME", "/somewhere/else");
    auto found = homeFolder();
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "/somewhere/else");
  }
  // An empty HOME is treated like an unset one; both lead to the user database entry of the real
  // user id.
  for (const std::optional<std::string>& unset : {std::optional<std::string>(), {""}}) {
    ScopedEnv home("HOME", unset);
    auto found = homeFolder();
    ASSERT_TRUE(found) << found.error().text();
    EXPECT_EQ(*found, ::getpwuid(::getuid())->pw_dir);
  }
}

TEST(EnvironmentValueTest, GivesTheValueOrEmptyText) {
  ScopedEnv set("VARLO_TEST_VALUE", "a b/c");
  ScopedEnv unset("VARLO_TEST_UNSET", std::nullopt);
  EXPECT_EQ(environmentValue("VARLO_TEST_VALUE"), "a b/c");
  EXPECT_EQ(environmentValue("VARLO_TEST_UNSET"), "");
}

TEST(ReadWholeFileTest, ReadsEveryByteAndRefusesFolders) {
  ScratchFolder scratch;
  // The count of 7 keeps the null byte inside the string. With the 100000 letters added, the file
  // holds 100007 bytes, so a reader that fills a small fixed buffer has to loop.
  std::string bytes("\xEF\xBB\xBF{\0}\r\n", 7);
  bytes += std::string(100000, 'z');
  auto file = scratch.write("file", bytes);

  auto read = readWholeFile(file.string());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, bytes);

  auto empty = readWholeFile(scratch.write("empty", "").string());
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, "");

  // POSIX lets a folder be opened for reading and fails only at the read, so this text starts with
  // "read" and the one for a missing file with "open".
  auto folder = readWholeFile(scratch.path().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text(), "read " + scratch.path().string() + ": is a directory");

  auto missing = (scratch.path() / "missing").string();
  auto absent = readWholeFile(missing);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().text(), "open " + missing + ": no such file or directory");
}

// A pipe in a settings file's place: its open would wait for a writer for ever.
TEST(ReadWholeFileTest, RefusesAPipeWithoutWaitingForAWriter) {
  ScratchFolder scratch;
  const std::string pipe = (scratch.path() / "ahri.json").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  // The async policy starts the read on its own thread at once; a deferred one would not run until
  // get() and could not be timed.
  auto reading = std::async(std::launch::async, [&] { return readWholeFile(pipe); });
  // A future from std::async waits for its thread when destroyed. If the read is stuck, the pipe's
  // other end must therefore be opened before FAIL returns, or the test itself would hang.
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));  // lets the read end
    FAIL() << "the read waited for a writer";
  }
  auto read = reading.get();
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().text(), "read " + pipe + ": not a regular file");
}

TEST(ReplaceFileTest, NewFileGetsItsModeWhateverTheUmask) {
  ScratchFolder scratch;
  // Under this umask a plain creation with 0644 would give 0600, so the requested mode has to be
  // set separately.
  ScopedUmask umask(077);
  auto file = scratch.path() / "new.json";

  ASSERT_TRUE(replaceFile(file.string(), "{\"a\":1}", 0644));
  EXPECT_EQ(testing::readFile(file), "{\"a\":1}");
  EXPECT_EQ(modeOf(file), 0644);
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"new.json"});
}

TEST(ReplaceFileTest, ExistingFileKeepsItsModeAndLosesItsOldContentWhole) {
  ScratchFolder scratch;
  // The old content is far longer than the new: 5000 bytes against 5. Overwriting without
  // truncation would leave 4995 letters behind.
  auto file = scratch.write("old.json", std::string(5000, 'o'));
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);

  ASSERT_TRUE(replaceFile(file.string(), "short", 0644));
  EXPECT_EQ(testing::readFile(file), "short");
  // The file's own 0600 wins over the 0644 passed in, which applies to new files only. Otherwise a
  // private file would become readable to others on its first save.
  EXPECT_EQ(modeOf(file), 0600);
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"old.json"});
}

// A bare name has no folder part, so anything that derives a folder from it must fall back to the
// working one. The second call covers the case where the file already exists.
TEST(ReplaceFileTest, WorksOnABareNameInTheWorkingFolder) {
  ScratchFolder scratch;
  ScopedWorkingFolder working(scratch.path());

  ASSERT_TRUE(replaceFile("bare.json", "1", 0644));
  ASSERT_TRUE(replaceFile("bare.json", "2", 0644));
  EXPECT_EQ(testing::readFile(scratch.path() / "bare.json"), "2");
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"bare.json"});
}

TEST(ReplaceFileTest, FailuresLeaveTheOldStateAndNoTemporaryFile) {
  ScratchFolder scratch;
  auto readOnly = scratch.write("read-only.json", "kept");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  auto folder = scratch.path() / "folder.json";
  fs::create_directory(folder);
  auto noFolder = scratch.path() / "missing" / "x.json";

  auto refused = replaceFile(readOnly.string(), "new", 0644);
  ASSERT_FALSE(refused);
  // The error names the target that the caller asked for, not a temporary name.
  EXPECT_EQ(refused.error().text(), "open " + readOnly.string() + ": permission denied");
  EXPECT_EQ(testing::readFile(readOnly), "kept");
  EXPECT_EQ(modeOf(readOnly), 0440);

  auto onFolder = replaceFile(folder.string(), "new", 0644);
  ASSERT_FALSE(onFolder);
  EXPECT_THAT(onFolder.error().text(), HasSubstr(folder.string()));
  // Nothing may have been written into the folder that stands at the target name.
  EXPECT_TRUE(fs::is_empty(folder));

  auto inMissing = replaceFile(noFolder.string(), "new", 0644);
  ASSERT_FALSE(inMissing);
  EXPECT_THAT(inMissing.error().text(), HasSubstr("no such file or directory"));

  // One listing after all three failures: a temporary file from any of them, or a newly made
  // "missing" folder, would appear as an extra name.
  EXPECT_EQ(namesIn(scratch.path()), (std::vector<std::string>{"folder.json", "read-only.json"}));
}

}  // namespace
}  // namespace varlo::platform
