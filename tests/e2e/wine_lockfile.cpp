// varlo.exe under Wine finding a client whose command line it cannot read, as with a client run as
// administrator: a stand-in LeagueClientUx.exe started without the port and token options, and
// the client's lockfile beside it, in the folder that the product settings name, or nowhere; and
// lockfiles left behind, whose pid runs no process or another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "harness.hpp"
#include "support/files.hpp"

namespace varlo::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;

const std::string kToken = "Wine-LockfileToken_8Zr3-neverShown";
const std::string kPleaseOpen = "Please open the League of Legends client\n";
const std::string kCannotRead =
    "The League of Legends client is running, but Varlo cannot read its port and token. If the "
    "client runs as administrator, start Varlo as administrator too.\n";
const std::string kAhriDefault = "Default key bindings applied to Ahri\n";
// No process has this id: Windows gives out multiples of four from small numbers up.
const std::string kStalePid = "4000000000";

class WineLockfileEndToEnd : public WineTest {
 protected:
  void SetUp() override {
    WineTest::SetUp();
    if (!ready()) return;
    for (const auto& folder : {bin, install, work, other}) fs::create_directories(folder);
    removePrefixFiles();
    root.write("authority.pem", staticData.authorityPem());
    ASSERT_EQ(trustInPrefix(wine, root.path() / "authority.pem"), "");
    fs::copy_file(wine.helpers / "varlo_test_child.exe", bin / "LeagueClientUx.exe");
    client.setPhase("ChampSelect");
    client.setChampion(103);
  }

  void TearDown() override {
    if (!wine.prefix.empty()) {
      expectTokenKept(runs, kToken);
      runs.clear();
      standIns.clear();
      removePrefixFiles();
    }
  }

  // What this test leaves in the prefix that the Wine tests share.
  void removePrefixFiles() const {
    fs::remove_all(wine.documents() / "VarloData");
    fs::remove_all(wine.prefix / "drive_c/ProgramData/Riot Games");
    fs::remove_all(wine.prefix / "drive_c/Riot Games");
  }
  fs::path productSettings() const {
    return wine.prefix / "drive_c/ProgramData/Riot Games/Metadata/league_of_legends.live" /
           "league_of_legends.live.product_settings.yaml";
  }
  fs::path defaultFolder() const { return wine.prefix / "drive_c/Riot Games/League of Legends"; }

  static void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    sim::writeFileAtomically(path.string(), content);
  }
  void writeLockfile(const fs::path& folder, const std::string& pid) const {
    writeFile(folder / "lockfile", "LeagueClient:" + pid + ":" + std::to_string(client.port()) +
                                       ":" + kToken + ":https");
  }

  // The stand-in, with some of the client's options but not those two; gives its process id.
  std::string startStandIn() {
    return startProgram(bin / "LeagueClientUx.exe", {"--no-rads", "--app-name=LeagueClient"});
  }

  // The stand-in `program` in a folder of its own, run with `args`; gives its process id.
  std::string startProgram(const fs::path& program, std::vector<std::string> args) {
    const auto running = program.parent_path() / "running";
    args.insert(args.begin(), windowsPath(program));
    auto& started = standIns.emplace_back(std::make_unique<ChildProcess>(
        ChildProcess::Options{wine.launcher, args, wine.environment(), {}}));
    EXPECT_TRUE(eventually([&] { return fs::exists(running); }, 60s)) << started->err();
    std::string pid = fs::exists(running) ? testing::readFile(running) : "";
    return pid.substr(0, pid.find_first_not_of("0123456789"));
  }

  // varlo.exe under Wine, whose own wmic fails: discovery reads the process snapshot.
  ChildProcess& startVarlo() {
    auto env = wine.environment();
    env["VARLO_DATA_DRAGON_URL"] = "https://localhost:" + std::to_string(staticData.port()) + "/";
    unsetProxies(env);
    runs.push_back(std::make_unique<ChildProcess>(
        ChildProcess::Options{wine.launcher, {windowsPath(wine.program)}, env, work}));
    return *runs.back();
  }

  testing::ScratchFolder root;
  sim::StaticDataSimulator staticData{championData(root)};
  GameClientInProcess client{kToken};
  const fs::path bin = root.path() / "bin";
  const fs::path install = root.path() / "install";
  const fs::path work = root.path() / "work";
  const fs::path other = root.path() / "other";
  std::vector<std::unique_ptr<ChildProcess>> standIns;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

// Each road is met by the first attempt of a new varlo.exe, which is ended once it has shown it.
TEST_P(WineLockfileEndToEnd, AClientWhoseCommandLineCannotBeReadIsFoundThroughItsLockfile) {
  const std::string turnStart = "C:/Users/" + kWineUser + "/Documents/VarloData\n";

  // A lockfile that a crashed client left in the default folder, naming a live port: the client
  // is not running.
  writeLockfile(defaultFolder(), kStalePid);
  {
    auto& varlo = startVarlo();
    ASSERT_TRUE(varlo.waitForOut(kPleaseOpen, 60s)) << outputs(varlo);
    varlo.kill();
    EXPECT_EQ(varlo.out(), kPleaseOpen);
    EXPECT_EQ(varlo.err(), "");
  }

  // The same lockfile, its pid given out again to another program, as after a restart.
  fs::copy_file(wine.helpers / "varlo_test_child.exe", other / "notepad.exe");
  const std::string otherPid = startProgram(other / "notepad.exe", {"wait"});
  ASSERT_FALSE(otherPid.empty());
  writeLockfile(defaultFolder(), otherPid);
  {
    auto& varlo = startVarlo();
    ASSERT_TRUE(varlo.waitForOut(kPleaseOpen, 60s)) << outputs(varlo);
    varlo.kill();
    EXPECT_EQ(varlo.out(), kPleaseOpen);
    EXPECT_EQ(varlo.err(), "");
  }

  // The client runs, and neither its command line nor a lockfile gives its port.
  const std::string pid = startStandIn();
  ASSERT_FALSE(pid.empty());
  {
    auto& varlo = startVarlo();
    ASSERT_TRUE(varlo.waitForOut(kCannotRead, 60s)) << outputs(varlo);
    varlo.kill();
    EXPECT_EQ(varlo.out(), kCannotRead);
    EXPECT_EQ(varlo.err(), "");
  }
  EXPECT_TRUE(client.requests().empty());

  // Its lockfile beside its program: bindings are applied in champion select.
  writeLockfile(bin, pid);
  {
    auto& varlo = startVarlo();
    ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 60s)) << outputs(varlo);
    varlo.kill();
    EXPECT_TRUE(varlo.out().starts_with(turnStart)) << varlo.out();
    EXPECT_EQ(testing::countOf(varlo.out(), kBannerStart), 1u) << varlo.out();
    EXPECT_EQ(varlo.err(), "");
  }
  const auto patched = client.patches().size();
  EXPECT_GE(patched, 1u);

  // Its lockfile elsewhere, in the folder that the Riot client's product settings name.
  fs::remove(bin / "lockfile");
  writeFile(productSettings(),
            "\xEF\xBB\xBF"
            "auto_patching_enabled_by_player: false\r\n"
            "product_install_full_path: \"" +
                windowsPath(install) +
                "\"\r\n"
                "product_install_root: \"C:/\"\r\n");
  writeLockfile(install, pid);
  {
    auto& varlo = startVarlo();
    ASSERT_TRUE(varlo.waitForOut(kAhriDefault, 60s)) << outputs(varlo);
    varlo.kill();
    EXPECT_TRUE(varlo.out().starts_with(turnStart)) << varlo.out();
    EXPECT_EQ(varlo.err(), "");
  }
  EXPECT_GT(client.patches().size(), patched);
  EXPECT_EQ(testing::readFile(wine.documents() / "VarloData/default.json").find(kToken),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WineLockfileEndToEnd, ::testing::Values(Kind::WineSnapshot),
                         [](const auto& info) { return kindName(info.param); });

}  // namespace
}  // namespace varlo::e2e
