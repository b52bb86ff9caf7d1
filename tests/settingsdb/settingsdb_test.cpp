/*
 * Tests the settings store against real files below a scratch folder: opening the data folder,
 * turning champion names into file names, and saving, reading, removing and restoring key
 * bindings. OpeningTest points HOME at the scratch folder and captures what opening prints;
 * StoreTest builds on it and opens a store before each test. Opening changes the working folder of
 * the whole process, so tests that open more than once must either go back to the scratch folder
 * or use a path that is already absolute. Results are compared as exact file bytes, exact error
 * texts and the list of names left in the folder.
 */
#include "settingsdb/settingsdb.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "records.hpp"
#include "support/files.hpp"
#include "support/scratch.hpp"

namespace varlo::settingsdb {
namespace {

namespace fs = std::filesystem;
using testing::modeOf;
using testing::namesIn;
using testing::ScopedEnv;
using testing::ScopedUmask;
using testing::ScopedWorkingFolder;
using testing::ScratchFolder;
using ::testing::StartsWith;

const opsys::OpSys kWindows{opsys::windows, "windows"};
const opsys::OpSys kMac{opsys::mac, "mac"};
const opsys::OpSys kLinux{opsys::linux, "linux"};
const opsys::OpSys kNone{opsys::none, "none"};

// Gives the JSON that a record is saved as, so that records can be compared as text. A record that
// cannot be written marks the test failed and gives "", which lets the caller go on. The error
// text is read only when the check fails.
std::string fileForm(const keybindings::KeyBindings& keyBindings) {
  auto bytes = keyBindings.MarshalJSON(true);
  EXPECT_TRUE(bytes) << bytes.error().text();
  return bytes ? *bytes : "";
}

// Opens a store in a scratch home folder, whose path and the working folder are restored after.
class OpeningTest : public ::testing::Test {
 protected:
  // The capture surrounds the opening alone, so `printed` holds just what NewSettingsDB wrote, and
  // it is set even when the opening fails.
  Result<std::shared_ptr<SettingsDB>> open(const opsys::OpSys& kind, std::string* printed) {
    ::testing::internal::CaptureStdout();
    auto db = NewSettingsDB(kind);
    *printed = ::testing::internal::GetCapturedStdout();
    return db;
  }

  // The order of these members matters: the later ones are built from `scratch`, and they are
  // destroyed in reverse, so the umask, HOME and the working folder are put back before the
  // scratch folder goes. `home` is only a path here; no folder is made for it.
  ScratchFolder scratch;
  ScopedWorkingFolder working{scratch.path()};
  fs::path home = scratch.path() / "home";
  fs::path dataFolder = home / "Documents" / "VarloData";
  ScopedEnv homeEnv{"HOME", home.string()};
  // With this mask a folder asked for with mode 0777 or 0755 comes out as 0755, whatever umask the
  // test run was started with.
  ScopedUmask umask{022};
};

TEST_F(OpeningTest, CreatesTheMissingFolderWithItsParentsPrintsItAndEntersIt) {
  for (const auto& kind : {kMac, kLinux}) {
    std::string printed;
    auto db = open(kind, &printed);
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ((*db)->path(), dataFolder.string());
    EXPECT_EQ((*db)->opSys().code(), kind.code());
    EXPECT_EQ(printed, dataFolder.string() + "\n");
    EXPECT_EQ(modeOf(home), 0755);
    EXPECT_EQ(modeOf(dataFolder), 0755);
    // The system reports the working folder with symbolic links resolved, so the expected path is
    // made canonical too; the scratch folder may lie behind a link.
    EXPECT_EQ(fs::current_path(), fs::canonical(dataFolder));
    // The second kind must also meet a missing folder. The process still stands in the folder
    // removed here, where asking for the current path would fail, so the next line moves it out.
    fs::remove_all(home);
    fs::current_path(scratch.path());
  }
}

TEST_F(OpeningTest, KeepsAnExistingFolderAndStillPrintsIt) {
  fs::create_directories(dataFolder);
  // 0700 differs from the 0755 of a newly made folder, so the mode check below tells a folder left
  // alone from one whose mode was set again.
  fs::permissions(dataFolder, fs::perms::owner_all);
  scratch.write("home/Documents/VarloData/ahri.json", kShortForm);

  std::string printed;
  auto db = open(kMac, &printed);
  ASSERT_TRUE(db) << db.error().text();
  EXPECT_EQ(printed, dataFolder.string() + "\n");
  EXPECT_EQ(modeOf(dataFolder), 0700);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
  EXPECT_EQ(fs::current_path(), fs::canonical(dataFolder));
}

TEST_F(OpeningTest, AFileAtTheFolderPathIsPrintedThenRefused) {
  // Only the parent becomes a folder, and a file takes the last name. The path is therefore
  // printed as usual and the failure comes from the step after it, the change of folder.
  fs::create_directories(dataFolder.parent_path());
  scratch.write("home/Documents/VarloData", "not a folder");

  std::string printed;
  auto db = open(kMac, &printed);
  ASSERT_FALSE(db);
  EXPECT_EQ(printed, dataFolder.string() + "\n");
  EXPECT_EQ(db.error().text(), "unable to change into settings directory: chdir " +
                                   dataFolder.string() + ": not a directory");
  EXPECT_EQ(testing::readFile(dataFolder), "not a folder");
  // A refused opening leaves the process where it was.
  EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path()));
}

TEST_F(OpeningTest, AFolderThatCannotBeMadeIsRefusedUnprinted) {
  scratch.write("home", "a file where the home folder should be");

  std::string printed;
  auto db = open(kMac, &printed);
  ASSERT_FALSE(db);
  EXPECT_EQ(printed, "");
  // The error names the home path, the part that is in the way, and not the whole data folder
  // below it.
  EXPECT_EQ(db.error().text(), "unable to build settings db. Path not valid: mkdir " +
                                   home.string() + ": not a directory");
}

TEST_F(OpeningTest, WindowsFolderTakesTheUserNameUnchanged) {
  struct Case {
    std::optional<std::string> userName;
    std::string path;
  };
  // A missing and an empty user name give the same path, with nothing between the two slashes:
  // "C:/Users/" + "" + "/Documents/VarloData".
  const std::vector<Case> cases = {
      {std::nullopt, "C:/Users//Documents/VarloData"},
      {"", "C:/Users//Documents/VarloData"},
      {"Ana Maria", "C:/Users/Ana Maria/Documents/VarloData"},
  };
  for (const auto& c : cases) {
    ScopedEnv userName("USERNAME", c.userName);
    std::string printed;
    auto db = open(kWindows, &printed);
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ((*db)->path(), c.path);
    EXPECT_EQ(printed, c.path + "\n");
    // On this system the path is relative, so it lands below the scratch folder.
    EXPECT_EQ(fs::current_path(), fs::canonical(scratch.path() / c.path));
    // The next path is relative as well. Without this step it would be made inside the folder just
    // entered, and the comparison with the scratch folder would fail.
    fs::current_path(scratch.path());
  }
}

// Opening enters the data folder, from which a relative home folder would name another one.
TEST_F(OpeningTest, ARelativeHomeIsTakenFromTheWorkingDirectoryOnceAndKept) {
  ScopedEnv relativeHome("HOME", "relhome");
  const std::string expected = (fs::current_path() / "relhome/Documents/VarloData").string();
  // Built once, before any opening moves the process, and then handed to each turn. Built anew
  // after the first turn, it would name a relhome inside the data folder itself.
  const auto built = DataFolderPath(kLinux);
  ASSERT_TRUE(built) << built.error().text();
  EXPECT_EQ(*built, expected);
  for (int turn = 1; turn <= 3; ++turn) {
    ::testing::internal::CaptureStdout();
    auto db = NewSettingsDB(kLinux, built);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(db) << db.error().text();
    EXPECT_EQ((*db)->path(), expected);
    EXPECT_EQ(printed, expected + "\n");
    // No canonical() is needed here, since `expected` was itself made from the current path.
    EXPECT_EQ(fs::current_path(), fs::path(expected));
  }
  // The three turns entered the same folder, so no second relhome was nested in it.
  EXPECT_EQ(namesIn(expected), std::vector<std::string>{});

  // A path that could not be built fails the opening, which prints nothing.
  std::string printed;
  ::testing::internal::CaptureStdout();
  // kMac is a known kind, so the error can only have come from the path that failed to build for
  // kNone; it is passed on with its text unchanged.
  auto failed = NewSettingsDB(kMac, DataFolderPath(kNone));
  printed = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "unrecognized OS: none");
  EXPECT_EQ(printed, "");
}

TEST_F(OpeningTest, AnUnknownKindIsRefusedUnprinted) {
  std::string printed;
  auto db = open(kNone, &printed);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().text(), "unrecognized OS: none");
  EXPECT_EQ(printed, "");
  // The kind is refused before anything is made on disk, the home folder included.
  EXPECT_FALSE(fs::exists(home));
}

TEST(ChampionToFileNameTest, LowerCasesAndAppendsTheExtension) {
  // Lower-casing reaches past ASCII, as É and Σ show. A byte that is not valid UTF-8 does not
  // refuse the name: \xFF becomes the three bytes of the replacement character. "..." is accepted,
  // though "." and ".." are refused in the next test.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Ahri", "ahri.json"},
      {"Kai'Sa", "kai'sa.json"},
      {"Dr. Mundo", "dr. mundo.json"},
      {"ÉLISE ΣΑ", "élise σα.json"},
      {"default", "default.json"},
      {"", ".json"},
      {"...", "....json"},
      {"bad\xFFutf8", "bad\xEF\xBF\xBDutf8.json"},
  };
  for (const auto& [champion, fileName] : cases) {
    auto made = championToFileName(champion);
    ASSERT_TRUE(made) << champion;
    EXPECT_EQ(*made, fileName);
  }
}

// Names that would leave the folder or name it, and names that cannot be a file's on Windows: its
// forbidden characters, its device names (a file named so opens the device: reading "con.json"
// waits for a line typed at the console), and names longer than a file system holds.
TEST(ChampionToFileNameTest, RefusesNamesThatCannotBeFileNames) {
  // Repeats a character of several bytes, which the count constructor of std::string cannot do.
  const auto repeated = [](const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  };
  // The length limit counts bytes with the extension: 251 letters and the 5 of ".json" make 256,
  // one more than the 255 allowed, and 84 characters of three bytes make 252 + 5 = 257. Device
  // names are refused in either case and also with an extension or a space after them, as in
  // "aux.txt" and "nul .x". The explicit length 6 keeps the zero byte inside "ahri\0x", which
  // would otherwise end the string.
  for (const std::string& champion : std::vector<std::string>{"a/b",
                                                              "/",
                                                              "a\\b",
                                                              "C:x",
                                                              ":",
                                                              ".",
                                                              "..",
                                                              "../ahri",
                                                              std::string("ahri\0x", 6),
                                                              "a<b",
                                                              "a>b",
                                                              "\"Lee Sin\"",
                                                              "a|b",
                                                              "a?",
                                                              "*",
                                                              "tab\there",
                                                              "\x1F",
                                                              "con",
                                                              "CON",
                                                              "Nul",
                                                              "aux.txt",
                                                              "prn.",
                                                              "nul .x",
                                                              "com1",
                                                              "COM9",
                                                              "lpt0",
                                                              "LPT5.json",
                                                              "com\xC2\xB9",
                                                              "conin$",
                                                              "CONOUT$",
                                                              std::string(251, 'a'),
                                                              repeated("\xEC\x95\x84", 84)}) {
    auto made = championToFileName(champion);
    ASSERT_FALSE(made) << champion;
    // The message repeats the name as it was given, not lower-cased: "CON" is reported as "CON".
    EXPECT_EQ(made.error().text(),
              "invalid champion name, which cannot be a file name: " + champion);
  }
  // Near misses that must stay usable: a device name that is only the start of a word, "com" and
  // "lpt" with no digit or with two, and a device name after the dot. The longest names that fit
  // are 250 + 5 = 255 bytes, and 83 * 3 + 5 = 254.
  for (const std::string& champion :
       std::vector<std::string>{"conan", "console", "com10", "lpt", "com", "a.con", "nul-x",
                                "Kog'Maw", std::string(250, 'a'), repeated("\xEC\x95\x84", 83)}) {
    EXPECT_TRUE(championToFileName(champion)) << champion;
  }
}

// A store opened in a fresh data folder.
class StoreTest : public OpeningTest {
 protected:
  // Runs before each test, so each starts with an empty data folder as its working folder. If an
  // assertion fails here, the test body is not run.
  void SetUp() override {
    std::string printed;
    auto opened = open(kMac, &printed);
    ASSERT_TRUE(opened) << opened.error().text();
    db = *opened;
  }

  fs::path file(const std::string& name) const { return dataFolder / name; }

  // Reads through the store and gives the file form, or "no record" when the store finds none. A
  // failed read also gives "no record" but marks the test failed, so the two cannot be confused.
  std::string readForm(std::string_view champion) {
    auto got = db->GetKeyBindings(champion);
    EXPECT_TRUE(got) << got.error().text();
    if (!got || !got->has_value()) return "no record";
    return fileForm(**got);
  }

  std::shared_ptr<SettingsDB> db;
};

TEST_F(StoreTest, SavesTheFileFormExactlyAndReplacesItWhole) {
  auto full = record(R"({"GameEvents":{"evtSmartCastSpell4":"[Shift][r]","evtCastSpell1":"[q]",)"
                     R"("evtNormalCastSpell1":"","evtSelfCastSpell2":"[\u003c]"}})");
  ASSERT_TRUE(db->PutKeyBindings("Ahri", full));
  EXPECT_EQ(testing::readFile(file("ahri.json")),
            R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell2":"[\u003c]",)"
            R"("evtSmartCastSpell4":"[Shift][r]"}})");
  EXPECT_EQ(readForm("Ahri"), fileForm(full));

  // The second document is shorter than the first, so any bytes left over from the old file would
  // show after it.
  ASSERT_TRUE(db->PutKeyBindings("Ahri", record("null")));
  EXPECT_EQ(testing::readFile(file("ahri.json")), R"({"GameEvents":{}})");
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
}

TEST_F(StoreTest, NamesDifferingInCaseShareOneFile) {
  ASSERT_TRUE(db->PutKeyBindings("KAI'SA", record(kShortForm)));
  // This comparison works because kShortForm is already exactly what the store writes for that
  // record; the same goes for kLongForm.
  EXPECT_EQ(readForm("kai'sa"), kShortForm);
  ASSERT_TRUE(db->PutKeyBindings("Kai'Sa", record(kLongForm)));
  EXPECT_EQ(readForm("KAI'SA"), kLongForm);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"kai'sa.json"});
}

TEST_F(StoreTest, EmptyNameAndDefaultAddressTheirOwnFiles) {
  ASSERT_TRUE(db->PutKeyBindings("", record(kShortForm)));
  ASSERT_TRUE(db->PutDefaultKeyBindings(record(kLongForm)));
  // An empty champion name is not taken to mean the default: it has a file of its own, named by
  // the extension alone.
  EXPECT_EQ(testing::readFile(file(".json")), kShortForm);
  EXPECT_EQ(testing::readFile(file("default.json")), kLongForm);
  EXPECT_EQ(readForm(""), kShortForm);

  auto byDefault = db->GetDefaultKeyBindings();
  ASSERT_TRUE(byDefault && byDefault->has_value());
  EXPECT_EQ(fileForm(**byDefault), kLongForm);
  // The default bindings are simply the record named "default", so a champion name that
  // lower-cases to it reaches the same file.
  EXPECT_EQ(readForm("DEFAULT"), kLongForm);
}

TEST_F(StoreTest, RefusedNamesNeverTouchAFile) {
  // With ".json" added, "../outside" would lead from the data folder to exactly this file. Its
  // content shows that no save went there.
  scratch.write("home/Documents/outside.json", kShortForm);
  scratch.write("home/Documents/VarloData/a.json", kShortForm);
  for (const std::string champion : {"../outside", "..", ".", "a/", "a\\..", ":a"}) {
    auto got = db->GetKeyBindings(champion);
    ASSERT_FALSE(got) << champion;
    EXPECT_EQ(got.error().text(),
              "invalid champion name, which cannot be a file name: " + champion);
    // The name is checked on the way in as well as on the way out, and both give the same text.
    auto put = db->PutKeyBindings(champion, record(kLongForm));
    ASSERT_FALSE(put) << champion;
    EXPECT_EQ(put.error().text(),
              "invalid champion name, which cannot be a file name: " + champion);
  }
  EXPECT_EQ(testing::readFile(home / "Documents" / "outside.json"), kShortForm);
  EXPECT_EQ(testing::readFile(file("a.json")), kShortForm);
  // The inner parentheses keep the macro from splitting the list at its comma. Upper case comes
  // first in byte order, so "VarloData" precedes "outside.json".
  EXPECT_EQ(namesIn(home / "Documents"), (std::vector<std::string>{"VarloData", "outside.json"}));
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"a.json"});
}

// Champion select makes the default file only where none is saved at the moment of writing: a
// save from the console that lands while it asks the client for its keys is kept.
TEST_F(StoreTest, CreatingTheDefaultKeepsADefaultSavedSinceTheCheck) {
  // The order of calls plays the race in one thread: the check finds no default, another save
  // lands, and only then is the default created.
  auto checked = db->GetDefaultKeyBindings();
  ASSERT_TRUE(checked && !checked->has_value());
  ASSERT_TRUE(db->PutDefaultKeyBindings(record(kLongForm)));  // the console's save, meanwhile
  auto made = db->CreateDefaultKeyBindings(record(kShortForm));
  ASSERT_TRUE(made) << made.error().text();
  // Finding a default already there is a success that gives false, not an error.
  EXPECT_FALSE(*made);
  EXPECT_EQ(readForm("default"), kLongForm);

  // No file, or an empty one, holds no default bindings: the client's become them.
  for (const bool empty : {false, true}) {
    // The first pass removes the console's save and leaves no file; the second removes what the
    // first pass made and puts an empty file there instead.
    fs::remove(file("default.json"));
    if (empty) scratch.write("home/Documents/VarloData/default.json", "");
    made = db->CreateDefaultKeyBindings(record(kShortForm));
    ASSERT_TRUE(made) << made.error().text();
    EXPECT_TRUE(*made);
    EXPECT_EQ(testing::readFile(file("default.json")), kShortForm);
  }
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"default.json"});
}

// /undo of a removal of the default file replaces a default file that champion select made since,
// in whichever turn's store, only while it holds what champion select wrote.
TEST_F(StoreTest, RestoringARemovedDefaultReplacesOnlyTheDefaultThatChampionSelectMade) {
  // Both stores share this object, so what `later` creates is known as champion select's own work
  // to each store that holds it.
  const auto made = std::make_shared<MadeDefault>();
  SettingsDB earlier(db->path(), kMac, made), later(db->path(), kMac, made);
  ASSERT_TRUE(earlier.PutDefaultKeyBindings(record(kLongForm)));
  auto removed = earlier.RemoveFile("default");
  // The first test is for an error, the second for a file having been there: the result holds an
  // optional with the removed text.
  ASSERT_TRUE(removed && *removed);
  ASSERT_TRUE(later.CreateDefaultKeyBindings(record(kShortForm)).value());
  // The file now holds kShortForm, yet the restore goes through, because those are the bytes that
  // CreateDefaultKeyBindings wrote a line earlier.
  auto restored = later.RestoreFile("default", std::nullopt, *removed);
  ASSERT_TRUE(restored) << restored.error().text();
  EXPECT_TRUE(*restored);
  EXPECT_EQ(testing::readFile(file("default.json")), **removed);

  // The same bytes written by hand, with no default made by champion select in this session.
  ASSERT_TRUE(db->RemoveFile("default").value());
  ASSERT_TRUE(db->PutDefaultKeyBindings(record(kShortForm)));
  // The arguments and the bytes on disk are the same as before. Only the origin of the file
  // differs, and `db` was not given the shared MadeDefault, so the restore gives false and leaves
  // the file alone.
  restored = db->RestoreFile("default", std::nullopt, *removed);
  ASSERT_TRUE(restored) << restored.error().text();
  EXPECT_FALSE(*restored);
  EXPECT_EQ(testing::readFile(file("default.json")), kShortForm);
}

TEST_F(StoreTest, MissingAndEmptyFilesGiveNoRecord) {
  EXPECT_EQ(readForm("Ahri"), "no record");
  // Reading a missing record must not create its file.
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{});
  scratch.write("home/Documents/VarloData/ahri.json", "");
  EXPECT_EQ(readForm("Ahri"), "no record");
  auto byDefault = db->GetDefaultKeyBindings();
  ASSERT_TRUE(byDefault);
  EXPECT_FALSE(byDefault->has_value());
}

TEST_F(StoreTest, DocumentsWithoutBindingsGiveAnAllEmptyRecord) {
  // Unlike an empty file, each of these is a complete JSON document, so a record exists and merely
  // has no bindings. Unknown keys and white space around the document are accepted.
  for (const std::string content : {"null", "{}", R"({"Other":[1,2]})",
                                    " \t{\"GameEvents\":null}\r\n", R"({"gameevents":{}})"}) {
    scratch.write("home/Documents/VarloData/ahri.json", content);
    EXPECT_EQ(readForm("Ahri"), R"({"GameEvents":{}})") << content;
  }
}

TEST_F(StoreTest, FilesThatAreNotOneDocumentFailToParse) {
  const std::string prefix = "unable parse data file into champion key bindings: ";
  // White space alone fails, although a file of no bytes counts as no record. The others are a
  // byte order mark, text or a second document after the first, a document cut short, and a value
  // of the wrong type.
  for (const std::string& content :
       {std::string("   "), "\xEF\xBB\xBF" + kShortForm, kShortForm + " x", kShortForm + kShortForm,
        std::string("{"), std::string(R"({"GameEvents":5})")}) {
    scratch.write("home/Documents/VarloData/ahri.json", content);
    auto got = db->GetKeyBindings("Ahri");
    ASSERT_FALSE(got) << content;
    EXPECT_THAT(got.error().text(), StartsWith(prefix)) << content;
    EXPECT_GT(got.error().text().size(), prefix.size()) << "the cause is carried";
  }

  // This is valid JSON, but the key lacks its brackets: "q" where "[q]" is expected. The cause
  // names the value, so a user can find it in the file.
  scratch.write("home/Documents/VarloData/ahri.json", R"({"GameEvents":{"evtCastSpell1":"q"}})");
  auto got = db->GetKeyBindings("Ahri");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(), prefix + "Binding not in expected format: \"q\"");
}

TEST_F(StoreTest, AFolderBearingTheFileNameCannotBeRead) {
  fs::create_directory(file("ahri.json"));
  auto got = db->GetKeyBindings("Ahri");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().text(),
            "unable to read champion settings data file: read ahri.json: is a directory");
  // Saving fails as well, and the folder that bears the name is neither replaced nor filled.
  EXPECT_FALSE(db->PutKeyBindings("Ahri", record(kShortForm)));
  EXPECT_TRUE(fs::is_empty(file("ahri.json")));
}

TEST_F(StoreTest, AReadOnlyFileFailsTheSaveAndStaysAsItWas) {
  auto path = scratch.write("home/Documents/VarloData/ahri.json", kShortForm);
  // Renaming a new file over an old one needs write permission on the folder only, so this mode
  // alone would not stop such a save. The expected error shows that the refusal comes from opening
  // the file itself.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  auto put = db->PutKeyBindings("Ahri", record(kLongForm));
  ASSERT_FALSE(put);
  EXPECT_EQ(put.error().text(), "open ahri.json: permission denied");
  EXPECT_EQ(testing::readFile(path), kShortForm);
  EXPECT_EQ(modeOf(path), 0444);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"ahri.json"});
}

TEST_F(StoreTest, NewFilesGetTheirModeWhateverTheUmaskAndOldOnesKeepTheirs) {
  // Under this mask a file created in the usual way could get at most 0600, so 0644 appears only
  // if the mode is set explicitly.
  ScopedUmask strict(077);
  ASSERT_TRUE(db->PutKeyBindings("Ahri", record(kShortForm)));
  EXPECT_EQ(modeOf(file("ahri.json")), 0644);

  auto path = scratch.write("home/Documents/VarloData/zed.json", kShortForm);
  // 0600 differs from the 0644 of a new file, so a save that replaced the file without carrying
  // its mode over would be noticed.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(db->PutKeyBindings("Zed", record(kLongForm)));
  EXPECT_EQ(modeOf(path), 0600);
  EXPECT_EQ(testing::readFile(path), kLongForm);
}

// A process killed in the middle of saving leaves the old file or the new one, whole, and at most
// temporary files that no settings name can address.
TEST_F(StoreTest, ASaveKilledMidwayNeverTearsOrLosesTheFile) {
  // Both records are built before the fork, so the child does nothing but save.
  const auto shortRecord = record(kShortForm);
  const auto longRecord = record(kLongForm);
  ASSERT_TRUE(db->PutKeyBindings("Ahri", shortRecord));

  for (int round = 0; round < 30; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop; only the signal from the parent ends it. It alternates
      // the two records so that most saves change the content.
      for (int save = 0;; ++save) {
        (void)db->PutKeyBindings("Ahri", save % 2 == 0 ? longRecord : shortRecord);
      }
    }
    // The delay grows by 97 microseconds a round, from 200 to 200 + 97 * 29 = 3013, so that the
    // kill lands at different points of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + 97 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    // The child must be gone before the file is read, or it could still be changing it. The status
    // then shows that a signal ended it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string content = testing::readFile(file("ahri.json"));
    ASSERT_TRUE(content == kShortForm || content == kLongForm)
        << "round " << round << ": " << content;
    EXPECT_EQ(readForm("Ahri"), content);
    // Leftovers of earlier rounds may still be here, so the names are checked by their prefix and
    // not against a fixed list.
    for (const auto& name : namesIn(dataFolder)) {
      if (name != "ahri.json") {
        EXPECT_THAT(name, StartsWith(".varlo-tmp-"));
      }
    }
  }
}

TEST_F(StoreTest, ConcurrentSavesAndReadsOfOneFileNeverSeeItTorn) {
  ASSERT_TRUE(db->PutDefaultKeyBindings(record(kShortForm)));
  const auto shortRecord = record(kShortForm);
  const auto longRecord = record(kLongForm);
  // Both threads count here instead of asserting in the loops, and the total is checked once they
  // are done.
  std::atomic<int> failures{0};

  std::atomic<bool> saving{true};
  // A missing record is a failure too: while one save replaces another, a reader must find the old
  // file or the new one at every moment.
  auto check = [&](const Result<std::optional<keybindings::KeyBindings>>& got) {
    if (!got || !got->has_value()) return false;
    auto form = fileForm(**got);
    return form == kShortForm || form == kLongForm;
  };
  // Saves are slow (each is flushed to disk), so one thread saves a hundred and fifty times while
  // the other reads thousands of times and saves now and then.
  std::thread saver([&] {
    for (int i = 0; i < 150; ++i) {
      if (!db->PutDefaultKeyBindings(i % 2 == 0 ? longRecord : shortRecord)) ++failures;
    }
    saving = false;
  });
  int reads = 0;
  // Reading goes on until the saver has finished, and for at least 2000 reads even if it finishes
  // early, so the reads span its saves.
  while (saving || reads < 2000) {
    if (!check(db->GetKeyBindings("Default"))) ++failures;
    // The save runs only on each hundredth read, as && stops before it otherwise. At those moments
    // both threads may be saving the same file through the same store.
    if (++reads % 100 == 0 && !db->PutDefaultKeyBindings(shortRecord)) ++failures;
  }
  // The names can be listed only after this, since a save still under way may have a temporary
  // file in the folder.
  saver.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(namesIn(dataFolder), std::vector<std::string>{"default.json"});
}

}  // namespace
}  // namespace varlo::settingsdb
