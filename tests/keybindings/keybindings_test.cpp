#include "keybindings/keybindings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace varlo::keybindings {
namespace {

using json::ReadMode;

// The 28 keys in declaration order.
const std::vector<std::string> kKeys = {
    "evtCastSpell1",
    "evtNormalCastSpell1",
    "evtSelfCastSpell1",
    "evtSmartCastSpell1",
    "evtSmartCastWithIndicatorSpell1",
    "evtSmartPlusSelfCastSpell1",
    "evtSmartPlusSelfCastWithIndicatorSpell1",
    "evtCastSpell2",
    "evtNormalCastSpell2",
    "evtSelfCastSpell2",
    "evtSmartCastSpell2",
    "evtSmartCastWithIndicatorSpell2",
    "evtSmartPlusSelfCastSpell2",
    "evtSmartPlusSelfCastWithIndicatorSpell2",
    "evtCastSpell3",
    "evtNormalCastSpell3",
    "evtSelfCastSpell3",
    "evtSmartCastSpell3",
    "evtSmartCastWithIndicatorSpell3",
    "evtSmartPlusSelfCastSpell3",
    "evtSmartPlusSelfCastWithIndicatorSpell3",
    "evtCastSpell4",
    "evtNormalCastSpell4",
    "evtSelfCastSpell4",
    "evtSmartCastSpell4",
    "evtSmartCastWithIndicatorSpell4",
    "evtSmartPlusSelfCastSpell4",
    "evtSmartPlusSelfCastWithIndicatorSpell4",
};

// A to Z, then a and b.
std::string name(std::size_t i) {
  // Covers the indexes of kKeys: 25 gives Z, 26 gives a and 27 gives b. The results stay distinct
  // letters up to index 51.
  return std::string(1, static_cast<char>(i < 26 ? 'A' + i : 'a' + (i - 26)));
}

// Each binding with its own one-letter name, so that their places can be told apart.
KeyBindings allDistinct() {
  std::string document = "{\"GameEvents\":{";
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (i) document += ",";
    document += "\"" + kKeys[i] + "\":\"[" + name(i) + "]\"";
  }
  Result<KeyBindings> read = ReadKeyBindings(document + "}}", ReadMode::Strict);
  EXPECT_TRUE(read.ok());
  return *read;
}

// Stream is the default, so text after the document passes unnoticed unless the caller asks for
// Strict. A failed read is recorded and gives an empty record, so the calling test runs on.
KeyBindings readOk(const std::string& document, ReadMode mode = ReadMode::Stream) {
  Result<KeyBindings> read = ReadKeyBindings(document, mode);
  EXPECT_TRUE(read.ok()) << document << ": " << (read ? "" : read.error().text());
  return read ? *read : KeyBindings{};
}

// This helper and fileForm take the result without looking at its status, so they suit only
// bindings whose names can be written. The test of unwritable names calls MarshalJSON itself for
// that reason.
std::string plainForm(const KeyBindings& k) {
  return *k.MarshalJSON(false);
}
std::string fileForm(const KeyBindings& k) {
  return *k.MarshalJSON(true);
}

// A binding is kept as the game writes it and goes back byte for byte: the hotkey menu's two key
// slots, blanks around their comma, a trailing comma where the second slot was cleared (as a real
// client's settings hold "[Alt][q],"), and "null" for an action never bound.
TEST(BindingTest, KeepsTheTextAsTheGameWritesIt) {
  for (const std::string raw :
       {R"("[Shift][q]")", R"("[]")", R"("[][]")", R"("[\u003c]")", R"("[\"]")", R"("[a]b][c]")",
        R"("[[x]]")", R"("[Alt][q],")", R"("[Ctrl][q],[Alt][Button 2]")",
        R"("[Ctrl] [l], [Ctrl] [Return]")", R"("[ ]")", R"("[,")", R"("null")"}) {
    Binding b;
    ASSERT_TRUE(b.UnmarshalJSON(raw).ok()) << raw;
    EXPECT_EQ(b.text, raw.substr(1, raw.size() - 2));
    EXPECT_EQ(*b.MarshalJSON(), raw);
  }
}

TEST(BindingTest, EmptyStringAndNullSetNothing) {
  for (const std::string raw : {R"("")", "null"}) {
    Binding b{"[q]"};
    ASSERT_TRUE(b.UnmarshalJSON(raw).ok()) << raw;
    EXPECT_EQ(b.text, "[q]") << raw;
    EXPECT_TRUE(Binding{}.UnmarshalJSON(raw).ok()) << raw;
  }
  EXPECT_EQ(*Binding{}.MarshalJSON(), R"("")");
}

TEST(BindingTest, RefusesAnythingElse) {
  for (const std::string raw :
       {"5", "true", "[]", "{}", R"("q")", R"("[q")", R"("q]")", R"("[")", R"("]")", R"(",")",
        R"(["[q]"])", R"("Null")", R"("null,")", R"(" [q]")", R"("[q] ")", R"("q,")"}) {
    Binding b;
    Status status = b.UnmarshalJSON(raw);
    ASSERT_FALSE(status.ok()) << raw;
    EXPECT_EQ(status.error().text(), "Binding not in expected format: " + raw);
  }
}

TEST(KeyBindingsTest, PlainFormHoldsAll28InDeclarationOrder) {
  std::string expected = "{\"GameEvents\":{";
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (i) expected += ",";
    expected += "\"" + kKeys[i] + "\":\"\"";
  }
  expected += "}}";
  EXPECT_EQ(plainForm(KeyBindings{}), expected);

  KeyBindings k;
  k.GameEvents.SelfCast2.text = "[Shift][q]";
  EXPECT_NE(plainForm(k).find(R"("evtSelfCastSpell2":"[Shift][q]","evtSmartCastSpell2":"")"),
            std::string::npos);
}

TEST(KeyBindingsTest, FileFormLeavesEmptyBindingsOutAndOrdersKeysByBytes) {
  EXPECT_EQ(fileForm(KeyBindings{}), R"({"GameEvents":{}})");

  KeyBindings one;
  one.GameEvents.SmartCast3.text = "[Shift][q]";
  EXPECT_EQ(fileForm(one), R"({"GameEvents":{"evtSmartCastSpell3":"[Shift][q]"}})");

  // Places in the file form: each cast variant's four slots together, Cast first.
  const std::string file = fileForm(allDistinct());
  std::vector<std::string> order;
  for (const std::string& key : kKeys) order.push_back(key);
  std::sort(order.begin(), order.end());
  std::size_t last = 0;
  for (const std::string& key : order) {
    const std::size_t at = file.find("\"" + key + "\"");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, last) << key;
    last = at;
  }
  EXPECT_EQ(
      file.rfind(R"({"GameEvents":{"evtCastSpell1":"[A]","evtCastSpell2":"[H]",)"
                 R"("evtCastSpell3":"[O]","evtCastSpell4":"[V]","evtNormalCastSpell1":"[B]",)",
                 0),
      0u);
  EXPECT_TRUE(file.ends_with(R"("evtSmartPlusSelfCastWithIndicatorSpell4":"[b]"}})")) << file;
}

TEST(KeyBindingsTest, LessThanSignTravelsEscapedBetweenClientAndFile) {
  KeyBindings fromClient = readOk(R"({"GameEvents":{"evtCastSpell1":"[<]"}})");
  EXPECT_EQ(fromClient.GameEvents.Cast1.text, "[<]");
  EXPECT_TRUE(plainForm(fromClient).starts_with(R"({"GameEvents":{"evtCastSpell1":"[\u003c]",)"));
  const std::string file = fileForm(fromClient);
  EXPECT_EQ(file, R"({"GameEvents":{"evtCastSpell1":"[\u003c]"}})");

  KeyBindings fromFile = readOk(file, ReadMode::Strict);
  EXPECT_EQ(fromFile.GameEvents.Cast1.text, "[\\u003c]");
  EXPECT_TRUE(plainForm(fromFile).starts_with(R"({"GameEvents":{"evtCastSpell1":"[\u003c]",)"));
  EXPECT_EQ(fileForm(fromFile), file);
}

TEST(KeyBindingsTest, FileFormStoresOneEscapingWhateverTheClientUsed) {
  KeyBindings k = readOk(
      R"({"GameEvents":{"evtCastSpell1":"[\u0071]","evtCastSpell2":"[\/][\u00e9][\u2028]"}})");
  EXPECT_EQ(k.GameEvents.Cast1.text, "[\\u0071]");
  EXPECT_TRUE(plainForm(k).starts_with(R"({"GameEvents":{"evtCastSpell1":"[\u0071]",)"));
  EXPECT_EQ(
      fileForm(k),
      "{\"GameEvents\":{\"evtCastSpell1\":\"[q]\",\"evtCastSpell2\":\"[/][\xC3\xA9][\\u2028]\"}}");
}

// Found by fuzzing the input-settings reader: a byte that is not UTF-8 goes back to the client as
// it came, while the file form, which decodes its strings, stores U+FFFD in its place.
TEST(KeyBindingsTest, BytesThatAreNotUtf8GoBackAsTheyCameAndAreFiledAsReplacements) {
  KeyBindings k = readOk("{\"GameEvents\":{\"evtSmartCastSpell4\":\"[Ctrl][\x91]\"}}");
  EXPECT_EQ(k.GameEvents.SmartCast4.text, "[Ctrl][\x91]");
  EXPECT_NE(plainForm(k).find("\"evtSmartCastSpell4\":\"[Ctrl][\x91]\""), std::string::npos);
  EXPECT_EQ(readOk(plainForm(k), ReadMode::Strict), k);

  const std::string file = fileForm(k);
  EXPECT_EQ(file, "{\"GameEvents\":{\"evtSmartCastSpell4\":\"[Ctrl][\xEF\xBF\xBD]\"}}");
  EXPECT_EQ(fileForm(readOk(file, ReadMode::Strict)), file);
}

TEST(KeyBindingsTest, EscapedQuoteStaysTwoCharactersAndTheDocumentStaysValid) {
  KeyBindings k = readOk(R"({"GameEvents":{"evtCastSpell1":"[\"][Shift]"}})");
  EXPECT_EQ(k.GameEvents.Cast1.text, R"([\"][Shift])");
  const std::string plain = plainForm(k);
  EXPECT_TRUE(plain.starts_with(R"({"GameEvents":{"evtCastSpell1":"[\"][Shift]",)"));
  EXPECT_TRUE(json::validate(plain, ReadMode::Strict).ok());
  EXPECT_EQ(fileForm(k), R"({"GameEvents":{"evtCastSpell1":"[\"][Shift]"}})");
  EXPECT_EQ(readOk(fileForm(k), ReadMode::Strict), k);
}

TEST(KeyBindingsTest, KeyNamesThatAreNotJsonTextCannotBeWritten) {
  for (const std::string bad : {"\"", "\\", "\\q", "\x01"}) {
    KeyBindings k;
    k.GameEvents.Cast4.text = "[" + bad + "]";
    EXPECT_FALSE(k.MarshalJSON(false).ok()) << bad;
    EXPECT_FALSE(k.MarshalJSON(true).ok()) << bad;
  }
}

TEST(KeyBindingsTest, ReadsTheClientDocumentPastOtherMembers) {
  KeyBindings k = readOk(
      R"({"HUDEvents":{"evtCastSpell1":"[x]"},"gameevents":{"EVTCASTSPELL1":"[q]",)"
      R"("evtSomethingElse":[1,{"a":null}],"evtSelfCastSpell4":"[Alt][4]"},"ShopEvents":5})");
  EXPECT_EQ(k.GameEvents.Cast1.text, "[q]");
  EXPECT_EQ(k.GameEvents.SelfCast4.text, "[Alt][4]");
  const std::string file = fileForm(k);
  EXPECT_EQ(file, R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell4":"[Alt][4]"}})");
}

TEST(KeyBindingsTest, NullsAndMissingMembersLeaveBindingsEmpty) {
  EXPECT_EQ(readOk("null"), KeyBindings{});
  EXPECT_EQ(readOk(R"({"GameEvents":null})"), KeyBindings{});
  EXPECT_EQ(readOk(R"({})"), KeyBindings{});
  EXPECT_EQ(readOk(R"({"GameEvents":{}})"), KeyBindings{});
  EXPECT_EQ(readOk(R"({"GameEvents":{"evtCastSpell1":null},"WASD":null})", ReadMode::Strict),
            KeyBindings{});
}

// A player who moves with WASD casts with the section `WASD`, keyed without "evt", whose other
// members (movement, items, levelling) are read past, as a real client's 95 members are.
TEST(KeyBindingsTest, WasdBindingsAreReadFromTheirOwnSectionAndSentOnlyWhereSet) {
  const KeyBindings k = readOk(
      R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell1":"[Alt][q],"},)"
      R"("WASD":{"CastAvatarSpell1":"[f]","CastSpell1":"[1]","LevelSpell1":"[Ctrl][1]",)"
      R"("MoveUp":"[w],[Up]","NormalCastSpell2":"[ ]","SmartPlusSelfCastWithIndicatorSpell4":)"
      R"("[Ctrl][4],","UseItem1":"[5]","castspell3":"[3]","evtCastSpell4":"[x]"}})");
  EXPECT_EQ(k.WASD.Cast1.text, "[1]");
  EXPECT_EQ(k.WASD.Cast3.text, "[3]");
  EXPECT_TRUE(k.WASD.Cast4.empty());
  EXPECT_EQ(k.GameEvents.Cast1.text, "[q]");

  // After the 28 of `GameEvents`, only the WASD bindings that are set, in declaration order.
  const std::string plain = plainForm(k);
  KeyBindings gameEventsOnly = k;
  gameEventsOnly.WASD = {};
  const std::string plainWithoutWasd = plainForm(gameEventsOnly);
  EXPECT_EQ(plain,
            plainWithoutWasd.substr(0, plainWithoutWasd.size() - 1) +
                R"(,"WASD":{"CastSpell1":"[1]","NormalCastSpell2":"[ ]",)"
                R"("CastSpell3":"[3]","SmartPlusSelfCastWithIndicatorSpell4":"[Ctrl][4],"}})");
  EXPECT_EQ(plainWithoutWasd.find("WASD"), std::string::npos);
  EXPECT_EQ(readOk(plain, ReadMode::Strict), k);

  // The file form: `WASD` after `GameEvents`, its keys in byte order, and only when one is set.
  const std::string file = fileForm(k);
  EXPECT_EQ(file, R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell1":"[Alt][q],"},)"
                  R"("WASD":{"CastSpell1":"[1]","CastSpell3":"[3]","NormalCastSpell2":"[ ]",)"
                  R"("SmartPlusSelfCastWithIndicatorSpell4":"[Ctrl][4],"}})");
  EXPECT_EQ(readOk(file, ReadMode::Strict), k);
  EXPECT_EQ(fileForm(gameEventsOnly),
            R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell1":"[Alt][q],"}})");

  // A file saved before WASD keys were kept reads with none, and sends what it always did.
  const KeyBindings older =
      readOk(R"({"GameEvents":{"evtCastSpell1":"[q]","evtSelfCastSpell1":"[Alt][q],"}})",
             ReadMode::Strict);
  EXPECT_EQ(older, gameEventsOnly);
  EXPECT_EQ(plainForm(older), plainWithoutWasd);

  // A bad WASD binding fails the read as a bad one in `GameEvents` does.
  const auto bad =
      ReadKeyBindings(R"({"GameEvents":{},"WASD":{"SelfCastSpell2":"w"}})", ReadMode::Strict);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), R"(Binding not in expected format: "w")");
}

TEST(KeyBindingsTest, DuplicateBindingMembersAreReadInTurn) {
  KeyBindings k = readOk(R"({"GameEvents":{"evtCastSpell1":"[a]","evtCastSpell1":"[b]",)"
                         R"("evtCastSpell2":"[c]","evtCastSpell2":""}})");
  EXPECT_EQ(k.GameEvents.Cast1.text, "[b]");
  EXPECT_EQ(k.GameEvents.Cast2.text, "[c]");
}

TEST(KeyBindingsTest, ReadFailures) {
  struct Case {
    std::string document;
    ReadMode mode;
    std::string error;  // empty: any reader error
  };
  const std::vector<Case> cases = {
      {R"({"GameEvents":{"evtCastSpell1":5}})", ReadMode::Stream,
       "Binding not in expected format: 5"},
      {R"({"GameEvents":{"evtCastSpell1":"q"}})", ReadMode::Strict,
       R"(Binding not in expected format: "q")"},
      {R"({"GameEvents":{"evtCastSpell1":["[q]"]}})", ReadMode::Strict,
       R"(Binding not in expected format: ["[q]"])"},
      {R"({"GameEvents":5})", ReadMode::Strict, ""},
      {R"({"GameEvents":"x"})", ReadMode::Strict, ""},
      {R"({"GameEvents":[]})", ReadMode::Strict, ""},
      {"[]", ReadMode::Strict, ""},
      {"true", ReadMode::Strict, ""},
      {"", ReadMode::Strict, ""},
      {R"({"GameEvents":{}} x)", ReadMode::Strict, ""},
      {R"({"GameEvents":{"evtCastSpell1":"q"}} x)", ReadMode::Strict, ""},
  };
  for (const Case& c : cases) {
    Result<KeyBindings> read = ReadKeyBindings(c.document, c.mode);
    ASSERT_FALSE(read.ok()) << c.document;
    if (!c.error.empty()) {
      EXPECT_EQ(read.error().text(), c.error);
    } else {
      EXPECT_FALSE(read.error().text().starts_with("Binding")) << c.document;
    }
  }
  EXPECT_TRUE(ReadKeyBindings(R"({"GameEvents":{}} x)", ReadMode::Stream).ok());
}

// The client's document must hold its bindings: a reply without them (an error reply) must not
// read as bindings that are all empty.
TEST(KeyBindingsTest, InputSettingsMustHoldAGameEventsObject) {
  struct Case {
    std::string document;
    std::optional<std::string> cast1;  // nullopt: the read fails
  };
  const std::vector<Case> cases = {
      {R"({"GameEvents":{"evtCastSpell1":"[q]"}} trailing)", "[q]"},
      {R"({"HUDEvents":{},"gameevents":{"evtCastSpell1":"[a]"},"GameEvents":null})", "[a]"},
      {R"({"GameEvents":{}})", ""},
      {R"({"errorCode":"RPC_ERROR","httpStatus":404,"message":"Not found"})", std::nullopt},
      {R"({"errorCode":"RPC_ERROR","httpStatus":500})", std::nullopt},
      {"{}", std::nullopt},
      {"null", std::nullopt},
      {R"({"GameEvents":null})", std::nullopt},
      {R"({"HUDEvents":{"GameEvents":{}}})", std::nullopt},
      {R"({"GameEvents":[]})", std::nullopt},
      {R"([{"GameEvents":{}}])", std::nullopt},
  };
  for (const Case& c : cases) {
    Result<KeyBindings> read = ReadInputSettings(c.document);
    ASSERT_EQ(read.ok(), c.cast1.has_value()) << c.document;
    if (read) {
      EXPECT_EQ(read->GameEvents.Cast1.text, *c.cast1) << c.document;
    }
  }
  EXPECT_EQ(ReadInputSettings("{}").error().text(), "the input settings hold no GameEvents object");
  // A settings file without bindings still reads as an empty record.
  EXPECT_EQ(readOk("{}", ReadMode::Strict), KeyBindings{});
}

TEST(KeyBindingsTest, ConvertToMapHoldsOnlyNonEmptyBindingsDecoded) {
  // The record holds the escape for q as it came, while the map gives the decoded letter. The
  // second name is empty but still a name, so the binding counts as filled and keeps both pairs of
  // brackets. The other 27 bindings have no names, hence the size of 1.
  KeyBindings k = readOk(R"({"GameEvents":{"evtCastSpell3":"[\u0071][]"}})");
  Result<json::Object> map = k.GameEvents.ConvertToMap();
  ASSERT_TRUE(map.ok());
  ASSERT_EQ(map->size(), 1u);
  EXPECT_EQ(map->members()[0].key, "evtCastSpell3");
  EXPECT_EQ(map->members()[0].value, json::Value("[q][]"));
}

}  // namespace
}  // namespace varlo::keybindings
