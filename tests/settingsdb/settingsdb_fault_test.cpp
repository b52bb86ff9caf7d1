// The settings store under faults and load: a save that cannot be written fails and keeps the old
// file whole, and two threads hammering one file never see it torn.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "records.hpp"
#include "settingsdb/settingsdb.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::settingsdb {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::ScopedEnv;
using testing::ScopedUmask;
using testing::ScopedWorkingFolder;
using testing::ScratchFolder;

// The error text of `save` run in a child process (so that limits and identities set there stay
// there), or "saved" when it succeeded.
std::string saveInChild(const std::function<void()>& prepare, const std::function<Status()>& save) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    prepare();
    auto saved = save();
    std::string text = saved ? "saved" : saved.error().text();
    ssize_t written = ::write(pipeFds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, got);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return text;
}

class StoreFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::internal::CaptureStdout();
    auto opened = NewSettingsDB(opsys::OpSys{opsys::mac, "mac"});
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(opened) << opened.error().text();
    db = *opened;
    ASSERT_TRUE(db->PutKeyBindings("Ahri", record(kShortForm)));
  }

  // Root passes every permission check: as root, the data folder and its file are handed to
  // nobody, as whom `asNobodyAsRoot` then runs the save.
  void handToNobodyAsRoot() {
    if (!root) return;
    fs::permissions(scratch.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    ASSERT_EQ(::chown(dataFolder.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown((dataFolder / "ahri.json").c_str(), kNobody, kNobody), 0);
  }
  std::function<void()> asNobodyAsRoot() const {
    return [root = root] {
      if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(2);
    };
  }

  // The old file is there, whole, and nothing else is.
  void expectOldFileKept() {
    EXPECT_EQ(testing::readFile(dataFolder / "ahri.json"), kShortForm);
    EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
  }

  ScratchFolder scratch;
  ScopedWorkingFolder working{scratch.path()};
  fs::path dataFolder = scratch.path() / "home" / "Documents" / "VarloData";
  ScopedEnv home{"HOME", (scratch.path() / "home").string()};
  ScopedUmask umask{022};
  std::shared_ptr<SettingsDB> db;
  static constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
};

// A file size limit makes writes fail as a full disk does, part way through the new content.
TEST_F(StoreFaultTest, FullDiskFailsTheSaveAndKeepsTheOldFile) {
  for (rlim_t room : {rlim_t{0}, rlim_t{20}, rlim_t{kLongForm.size() - 1}}) {
    auto failure = saveInChild(
        [room] {
          ::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{room, room};
          ::setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return db->PutKeyBindings("Ahri", record(kLongForm)); });
    EXPECT_NE(failure, "saved") << room;
    EXPECT_NE(failure.find("too large"), std::string::npos) << room << ": " << failure;
    expectOldFileKept();
  }
}

// A data folder that this user may not write: as root, the save runs as nobody.
TEST_F(StoreFaultTest, ReadOnlyDataFolderFailsTheSaveAndKeepsTheOldFile) {
  ASSERT_NO_FATAL_FAILURE(handToNobodyAsRoot());
  fs::permissions(dataFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

  auto failure =
      saveInChild(asNobodyAsRoot(), [&] { return db->PutKeyBindings("Ahri", record(kLongForm)); });
  EXPECT_NE(failure.find("permission denied"), std::string::npos) << failure;
  fs::permissions(dataFolder, fs::perms::owner_all);
  expectOldFileKept();
}

// A data folder that this user may write but not list: the new file can be put in place, but the
// folder cannot be opened to flush it afterwards. The file is saved, and the save says so.
TEST_F(StoreFaultTest, AFolderThatCannotBeFlushedAfterTheRenameStillSaves) {
  ASSERT_NO_FATAL_FAILURE(handToNobodyAsRoot());
  fs::permissions(dataFolder, fs::perms::owner_write | fs::perms::owner_exec);

  auto outcome =
      saveInChild(asNobodyAsRoot(), [&] { return db->PutKeyBindings("Ahri", record(kLongForm)); });
  fs::permissions(dataFolder, fs::perms::owner_all);
  EXPECT_EQ(outcome, "saved");
  EXPECT_EQ(testing::readFile(dataFolder / "ahri.json"), kLongForm);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
}

// Ten thousand operations on one file from two threads, each saving once in five and reading
// otherwise (every save is flushed to disk, which bounds how many a quick test can make): every
// read gives one of the two records whole.
TEST_F(StoreFaultTest, TenThousandInterleavedSavesAndReadsNeverSeeATornFile) {
  const auto shortRecord = record(kShortForm);
  const auto longRecord = record(kLongForm);
  std::atomic<int> torn{0}, failed{0};
  auto work = [&](int parity) {
    for (int i = 0; i < 5000; ++i) {
      if (i % 5 == parity) {
        if (!db->PutKeyBindings("Ahri", i % 2 == 0 ? longRecord : shortRecord)) ++failed;
        continue;
      }
      auto got = db->GetKeyBindings("AHRI");
      if (!got || !got->has_value()) {
        ++failed;
      } else if (**got != shortRecord && **got != longRecord) {
        ++torn;
      }
    }
  };
  std::thread other(work, 2);
  work(0);
  other.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
}

}  // namespace
}  // namespace varlo::settingsdb
