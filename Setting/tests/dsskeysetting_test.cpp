// The programmable-key configuration page against the real key library: key
// files and the INI mirror are real files in the test's root, the key
// manager runs on the test's GUI thread and reloads the announced key, a
// peer thread sees the broadcast.
#include "Setting/dsskeysetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "DssKey/dsskey_api.h"
#include "DssKey/dsskey_file.h"
#include "DssKey/dsskey_manager.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "shared/msgids.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

using NS_SETTING::CDssKeyController;
using NS_SETTING::DssKeyData;

// What the GUI thread received of 0x10007.
struct Seen {
  // In the save test below the sender puts 2 here and 0 in lParam, and the key travels as text in
  // extra. The broadcast form of the same message carries its numbers in wParam and lParam and has
  // no extra.
  long wParam;
  long lParam;
  std::string extra;
};
// One list for the whole process, filled by RecordConfig and emptied in SetUp. A test that reloads
// the key manager itself has to clear it again before it counts messages.
std::vector<Seen>& Received() {
  static std::vector<Seen> seen;
  return seen;
}
int RecordConfig(QYX_MsgQueueHelper::msgObject& msg) {
  const char* data = static_cast<const char*>(msg.GetExtraData());
  // The extra data is copied by its size and not as a C string, so a terminating NUL stays in the
  // record: "21" arrives as three bytes. A message without extra data is recorded with an empty
  // string.
  Received().push_back(
      {static_cast<long>(msg.wParam), static_cast<long>(msg.lParam),
       data ? std::string(data, static_cast<std::size_t>(msg.GetExtraSize())) : std::string()});
  return 0;
}

// The position of an item is its key index, so the first string becomes key 0. Nothing is put
// between the items, which lets a test compare the file byte for byte with the text it wrote.
std::string Items(const std::vector<std::string>& items) {
  std::string out = "<dsskey>";
  for (const std::string& i : items) out += i;
  return out + "</dsskey>";
}
std::vector<std::string> NaItems(int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), "<item type=\"0\"><itemdata/></item>");
}

std::string Ini(const char* section, const char* key) {
  return qyxGetProfileString(kDssKeyIniFile, section, key, "<none>");
}

// Takes the page's numbers, not the codes of the key file: (2, 0) is a SpeedDial stored as 13, and
// (1, 22) is a key event with sub type LocalGroup stored as 45. The line is the page's line,
// counted from 0. A selected index of -1 leaves the stored one alone.
DssKeyData Record(int type, int sub, int line, const std::string& value, const std::string& label = "",
                  int selected = -1) {
  DssKeyData d;
  d.m_iType = type;
  d.m_iSubType = sub;
  d.m_iLine = line;
  d.m_strValue = value;
  d.m_strLabel = label;
  d.m_iSelectedIndex = selected;
  return d;
}

class DssKeySettingTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    velmora_test::Reset();
    ondrel_test::Reset();
    qyx::TraceClear();
    CAccountManager::GetInstance().LoadAllLineAccount();
    // Both banks must be on disk before the key library starts or reloads below. Their sizes fix
    // the numbers used in the tests: 18 memory keys take array indexes 0 to 17, 4 line keys take
    // 18 to 21, and the INI section is the array index plus one, memory1 to memory22.
    testkit::WriteFile(kDssKeyLineKeyFile, Items(NaItems(4)));
    testkit::WriteFile(kDssKeyMemKeyFile, Items(NaItems(18)));
    // Static, so it outlives the fixture object. The library start and the handler registration
    // happen once per process; later tests just have the manager initialised again over the files
    // written above.
    static bool started = false;
    if (!started) {
      started = true;
      dsskey_Init();
      QyxMsgHandler_RegisterMsgHandle(msgids::kConfigChanged, msgids::kConfigChanged, &RecordConfig);
    } else {
      GetDsskeyManagerInstance()->Init();
    }
    // Start-up may leave messages in the queue. They are delivered first and dropped afterwards;
    // clearing before the pump would let them show up in a test's own counts.
    testkit::Pump();
    Received().clear();
    qyx::TraceClear();
  }
  void TearDown() override {
    // Also switched off here because the switch lives outside the fixture and would make saves in
    // later tests fail if a test ended while it was on.
    qyx::SetAtomicWriteInterruptForTest(false);
    CDssKeyController::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
  static CDssKeyController& Controller() { return *CDssKeyController::GetInstance(); }
  // The result is ignored, so a missing file is fine. Tests call this to reach the export of the
  // whole bank, which a save does when the INI file does not exist.
  static void RemoveIni() { std::remove(testkit::Real(kDssKeyIniFile).c_str()); }
};

TEST(DssKeySettingTables, NamesAndTypeMapping) {
  const char* pages[] = {"N/A",     "",    "SpeedDial", "Intercom",  "Line", "BLF",
                         "BLFList", "URL", "ShareLine", "URLRecord", "ACD"};
  // The index is the page type. Type 1 has an empty name because it stands for the key events,
  // whose names come from the sub type table.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(pages[i], CDssKeyController::GetDssKeyNameByType(i, false)) << i;
  const char* subs[] = {"Conference",  "Forward",   "Transfer", "Hold",       "DND",         "Redial",
                        "CallReturn",  "SMS",       "PickUp",   "CallPark",   "DTMF",        "VoiceMail",
                        "GroupListen", "Olvane",    "Prefix",   "PublicHold", "PrivateHold", "XMLGroup",
                        "GroupPickUp", "Paging",    "Record",   "LDAP",       "LocalGroup",  "BroadSoftGroup",
                        "Favorites",   "XMLBrowser"};
  for (int i = 0; i < 26; ++i) EXPECT_EQ(subs[i], CDssKeyController::GetDssKeyNameByType(i, true)) << i;
  // 11 and 26 are the first indexes past the two tables. The first check asks the page table for
  // -1 and 11 and the sub type table for 26 and 100; 11 is not asked of the latter, where it is
  // VoiceMail.
  for (int outside : {-1, 11, 26, 100}) {
    EXPECT_EQ("", CDssKeyController::GetDssKeyNameByType(outside, outside >= 26));
    EXPECT_EQ("", CDssKeyController::GetDssKeyNameByType(outside, false));
  }

  // Code -> (key-event sub type?, page or sub type).
  const struct {
    int code;
    bool sub;
    int out;
  } codes[] = {{0, false, 0},  {13, false, 2}, {14, false, 3}, {15, false, 4},  {16, false, 5},
               {39, false, 6}, {17, false, 7}, {21, false, 8}, {35, false, 9},  {42, false, 10},
               {1, true, 0},   {2, true, 1},   {3, true, 2},   {4, true, 3},    {5, true, 4},
               {6, true, 5},   {7, true, 6},   {8, true, 7},   {9, true, 8},    {10, true, 9},
               {11, true, 10}, {12, true, 11}, {18, true, 12}, {41, true, 13},  {40, true, 14},
               {19, true, 15}, {20, true, 16}, {22, true, 17}, {23, true, 18},  {24, true, 19},
               {25, true, 20}, {38, true, 21}, {45, true, 22}, {46, true, 23},  {90, true, 24},
               {27, true, 25}, {34, true, -1}, {-1, true, -1}, {100, true, -1}, {26, true, -1}};
  for (const auto& c : codes) {
    // 77 is no valid result, so the check fails if the mapping leaves the output untouched. A code
    // without an entry, such as 34, still returns true and writes -1.
    int out = 77;
    EXPECT_EQ(c.sub, CDssKeyController::GetInstance()->MapDssKeyTypeToUI(c.code, out)) << c.code;
    EXPECT_EQ(c.out, out) << c.code;
  }
  // The lookup by name is case-sensitive, and an unknown name gives 0, the code of N/A.
  EXPECT_EQ(16, CDssKeyController::GetDssKeyType("BLF"));
  EXPECT_EQ(0, CDssKeyController::GetDssKeyType("blf"));
  for (int code : {16, 21, 39, 42}) EXPECT_FALSE(CDssKeyController::IsLineAdd(code)) << code;
  for (int code : {0, 13, 15, 38, 45}) EXPECT_TRUE(CDssKeyController::IsLineAdd(code)) << code;
  // This test runs without the fixture, so it has to release the instance that the mapping loop
  // created.
  CDssKeyController::ReleaseInstance();
}

TEST_F(DssKeySettingTest, KeysReadInThePageTypesAndHotDeskingWritesNothingBack) {
  std::vector<std::string> mem = NaItems(18);
  mem[0] = "<item type=\"34\"><itemdata value=\"u\" label=\"HD\"/></item>";
  mem[1] = "<item type=\"16\"><itemdata line=\"0\" value=\"201\" extension=\"9\" label=\"B\"/></item>";
  mem[2] = "<item type=\"13\"><itemdata line=\"1\" value=\"55\"/></item>";
  mem[3] = "<item type=\"45\"><itemdata selectedindex=\"2\" label=\"G\"/></item>";
  const std::string text = Items(mem);
  testkit::WriteFile(kDssKeyMemKeyFile, text);
  // SetUp had the manager load the earlier bank, so it must be initialised again for the new text.
  // What the reload queues is pumped before the observer exists and then cleared.
  GetDsskeyManagerInstance()->Init();
  testkit::Pump();
  testkit::Peer observer("observer");
  Received().clear();

  DssKeyData d;
  ASSERT_TRUE(Controller().GetDssKeyDataById(&d, 0, false));
  // Code 34 has no entry in the sub type table, so it reads as a key event with sub type -1, while
  // the label still comes through.
  EXPECT_EQ(1, d.m_iType);
  EXPECT_EQ(-1, d.m_iSubType);
  EXPECT_EQ("HD", d.m_strLabel);
  // The number in a click action counts from 1: memory_key_item_2 is key index 1, the item of type
  // 16. Its line stays 0 because that type is stored without the added one.
  ASSERT_TRUE(Controller().GetDssKeyDataByClickAction(&d, "OpenPage(memory_key_item_2)"));
  EXPECT_EQ(5, d.m_iType);
  EXPECT_EQ(0, d.m_iSubType);
  EXPECT_EQ(0, d.m_iLine);
  EXPECT_EQ("201", d.m_strValue);
  EXPECT_EQ("9", d.m_strExtension);
  ASSERT_TRUE(Controller().GetDssKeyDataById(&d, 2, false));
  EXPECT_EQ(2, d.m_iType);
  EXPECT_EQ(0, d.m_iLine);  // stored 1-based
  ASSERT_TRUE(Controller().GetDssKeyDataById(&d, 3, false));
  EXPECT_EQ(1, d.m_iType);
  // Stored code 45 becomes key event 22, LocalGroup.
  EXPECT_EQ(22, d.m_iSubType);
  EXPECT_EQ(2, d.m_iSelectedIndex);
  EXPECT_FALSE(Controller().GetDssKeyDataByClickAction(&d, "OpenPage(account_1)"));
  EXPECT_FALSE(Controller().GetDssKeyDataById(nullptr, 0, false));
  // A key that does not exist reads as a key of no table.
  ASSERT_TRUE(Controller().GetDssKeyDataById(&d, 30, false));
  // Index 30 lies past the 18 memory keys, yet the read returns true with the same (1, -1) as code
  // 34. The return value alone does not tell a caller that the key exists.
  EXPECT_EQ(1, d.m_iType);
  EXPECT_EQ(-1, d.m_iSubType);

  // The HotDesking record written back: no name, nothing written or sent.
  DssKeyData hot;
  ASSERT_TRUE(Controller().GetDssKeyDataById(&hot, 0, false));
  // The pair (1, -1) leads to no name and so to no code to store. The call reports success but
  // leaves the file alone; writing here would lose the type 34, which the page cannot express.
  EXPECT_TRUE(Controller().SetDssKeyDataById(hot, 0, false));
  testkit::Pump();
  EXPECT_EQ(text, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(0u, observer.Count(msgids::kConfigChanged));
}

TEST_F(DssKeySettingTest, MemoryKeyFiveAppendsItemsAndTheWholeBankIsMirrored) {
  // The file holds two items although the key written is index 5, so the save has to create the
  // items in between.
  testkit::WriteFile(kDssKeyMemKeyFile, Items({"<item type=\"13\"><itemdata line=\"1\" value=\"7\"/></item>",
                                               "<item type=\"0\"><itemdata/></item>"}));
  // With the INI file gone the save exports the whole bank; with it present, memory6 alone would
  // be written.
  RemoveIni();
  ASSERT_TRUE(Controller().SetDssKeyDataById(Record(2, 0, 0, "55"), 5, false));
  QYX_FileHelper::xmlFile doc;
  ASSERT_TRUE(doc.LoadFromFile(kDssKeyMemKeyFile));
  QYX_FileHelper::xmlElement* item = doc.GetFirstChildElement()->FindChildElement("item");
  for (int i = 0; i < 6; ++i, item = item->GetNextSiblingElement()) {
    SCOPED_TRACE(i);
    ASSERT_NE(nullptr, item);
    QYX_FileHelper::xmlElement* itemdata = item->FindChildElement("itemdata");
    ASSERT_NE(nullptr, itemdata);
    // Items 2 to 4 are the padding between the old end of the file and key 5. They get an itemdata
    // element but no attributes, not even a type.
    if (i >= 2 && i <= 4) {
      EXPECT_FALSE(item->HasAttribute("type"));
      EXPECT_TRUE(itemdata->GetAttributes().empty());
    }
  }
  // The loop's last step went past the sixth item, so null here means that no seventh was added.
  EXPECT_EQ(nullptr, item);
  // Whole bank: memory1 .. memory6 (the two old items, three empty ones
  // with type 0, the written key).
  EXPECT_EQ("13", Ini("memory1", "DKtype"));
  EXPECT_EQ("0", Ini("memory2", "DKtype"));
  for (const char* s : {"memory3", "memory4", "memory5"}) {
    // An item without a type is mirrored as "0" and a missing value as an empty string, so the
    // section exists even for a padded key.
    EXPECT_EQ("0", Ini(s, "DKtype")) << s;
    EXPECT_EQ("", Ini(s, "Value")) << s;
  }
  EXPECT_EQ("13", Ini("memory6", "DKtype"));
  EXPECT_EQ("55", Ini("memory6", "Value"));
  EXPECT_EQ("1", Ini("memory6", "Line"));
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "---------------Copy XML Config to INI"));
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "-----------save dsskey successful"));
}

TEST_F(DssKeySettingTest, LineIsStoredByTypeAndASelectedIndexOfMinusOneStays) {
  testkit::WriteFile(kDssKeyMemKeyFile,
                     Items({"<item type=\"45\"><itemdata selectedindex=\"3\"/></item>",
                            "<item type=\"0\"><itemdata/></item>", "<item type=\"0\"><itemdata/></item>"}));
  // The rows run in order on one file, and keys 1 and 2 are each written twice, so the later rows
  // also show a type being replaced. Row 1 stores line -1 + 1 = 0 and keeps the selected index 3
  // already in the file. The last row stores -2, because -1 is the one value that means "leave
  // it".
  const struct {
    int key;
    DssKeyData data;
    const char* type;
    const char* line;
    const char* selected;
  } cases[] = {
      {0, Record(1, 22, -1, "", "G", -1), "45", "0", "3"},  // LocalGroup, 1-based line of -1
      {1, Record(5, 0, 0, "201"), "16", "0", ""},           // BLF keeps the account
      {2, Record(2, 0, 0, "55"), "13", "1", ""},            // SpeedDial adds 1
      {1, Record(8, 0, 2, "x"), "21", "2", ""},             // ShareLine keeps it
      {2, Record(1, 23, 0, "", "", -2), "46", "1", "-2"},   // a selected index set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(Controller().SetDssKeyDataById(c.data, c.key, false));
    QYX_FileHelper::xmlFile doc;
    ASSERT_TRUE(doc.LoadFromFile(kDssKeyMemKeyFile));
    QYX_FileHelper::xmlElement* item = doc.GetFirstChildElement()->FindChildElement("item");
    // Items are found by position, so key n is reached by n sibling steps from the first item.
    for (int i = 0; i < c.key; ++i) item = item->GetNextSiblingElement();
    QYX_FileHelper::xmlElement* itemdata = item->FindChildElement("itemdata");
    EXPECT_EQ(c.type, std::string(item->GetAttributeValue("type").c_str()));
    EXPECT_EQ(c.line, std::string(itemdata->GetAttributeValue("line").c_str()));
    EXPECT_EQ(c.selected, std::string(itemdata->GetAttributeValue("selectedindex").c_str()));
    EXPECT_EQ(c.data.m_strValue, std::string(itemdata->GetAttributeValue("value").c_str()));
    EXPECT_EQ(c.data.m_strLabel, std::string(itemdata->GetAttributeValue("label").c_str()));
  }
}

TEST_F(DssKeySettingTest, LineKeyThreeIsAnnouncedAndTheManagerReloadsOnlyIt) {
  testkit::Peer observer("observer");
  // Array index 20 is line key 2, the neighbour of the key about to change. Its address is kept to
  // show later that the reload did not replace that object.
  CDssKey* before20 = GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(20);
  ASSERT_NE(nullptr, before20);
  ASSERT_TRUE(testkit::Exists(kDssKeyIniFile));  // the manager's start-up export
  ASSERT_TRUE(
      Controller().SetDssKeyDataByClickAction(Record(2, 0, 0, "88", "Boss"), "OpenPage(line_key_item_4)"));
  // Checked before the test pumps a message, so the mirror must already be written when the save
  // returns. Item 4 is line key 3, array index 18 + 3 = 21 and section memory22.
  EXPECT_EQ("13", Ini("memory22", "DKtype"));
  EXPECT_EQ("88", Ini("memory22", "Value"));
  // The two threads receive independently, so each is waited for by itself before anything is
  // compared.
  ASSERT_TRUE(testkit::PumpUntil([] { return !Received().empty(); }));
  ASSERT_TRUE(observer.WaitForCount(msgids::kConfigChanged, 1));
  testkit::Pump();
  // The GUI thread: (2, 0) with "21" and its NUL; then the broadcast.
  ASSERT_LE(1u, Received().size());
  EXPECT_EQ(2, Received()[0].wParam);
  EXPECT_EQ(0, Received()[0].lParam);
  // The explicit length 3 keeps the NUL in the expected string; without it the literal would end
  // after "21".
  EXPECT_EQ(std::string("21\0", 3), Received()[0].extra);
  const auto broadcast = observer.MessagesWithId(msgids::kConfigChanged);
  ASSERT_EQ(1u, broadcast.size());
  // The broadcast form differs from the direct one: wParam is 10 and the array index 21 is the
  // number in lParam, with no text.
  EXPECT_EQ(10, static_cast<int>(broadcast[0].wParam));
  EXPECT_EQ(21, static_cast<int>(broadcast[0].lParam));
  EXPECT_TRUE(broadcast[0].extra.empty());
  // The key manager reloaded line key 3 alone.
  ASSERT_TRUE(testkit::PumpUntil(
      [] { return GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(21)->GetDsskeyType() == DT_SPEEDDIAL; }));
  // The same address as before means the reload left the neighbour's object in place.
  EXPECT_EQ(before20, GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(20));
  EXPECT_EQ("Boss", dsskey_GetDsskeyDataByIndex(3, true).m_strLabel);
}

TEST_F(DssKeySettingTest, TheMirrorIsTheWholeBankWithoutTheIniFileAndTheKeyWithIt) {
  // Without the INI file: every section of the bank.
  RemoveIni();
  ASSERT_TRUE(Controller().SetDssKeyDataById(Record(4, 0, 1, ""), 1, true));
  for (const char* s : {"memory19", "memory20", "memory21", "memory22"})
    EXPECT_NE("<none>", Ini(s, "DKtype")) << s;
  EXPECT_EQ("15", Ini("memory20", "DKtype"));
  EXPECT_EQ("2", Ini("memory20", "Line"));
  // With it: only the key's own section.
  RemoveIni();
  // An INI file without a single key section is enough to select the one-section path: it is the
  // file's existence that counts, not its content.
  testkit::WriteFile(kDssKeyIniFile, "[other]\nx=1\n");
  ASSERT_TRUE(Controller().SetDssKeyDataById(Record(2, 0, 0, "9"), 2, true));
  EXPECT_EQ("13", Ini("memory21", "DKtype"));
  for (const char* s : {"memory19", "memory20", "memory22", "memory1"})
    EXPECT_EQ("<none>", Ini(s, "DKtype")) << s;
  // A section that does not belong to the keys survives the update.
  EXPECT_EQ("1", Ini("other", "x"));
}

TEST_F(DssKeySettingTest, ThePageWritesOnlyAChangedRecordForAKeyItNames) {
  const std::string text = testkit::ReadFile(kDssKeyMemKeyFile);
  DssKeyData stored;
  ASSERT_TRUE(Controller().GetDssKeyDataByClickAction(&stored, "OpenPage(memory_key_item_3)"));
  // The record equals the stored one, so the call returns true without writing. False is kept for
  // a click that names no key or a save that fails.
  EXPECT_TRUE(Controller().SetDssKeyDataByClickAction(stored, "OpenPage(memory_key_item_3)"));
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "--------------dsskey data need not save"));
  EXPECT_FALSE(Controller().SetDssKeyDataByClickAction(Record(2, 0, 0, "1"), "OpenPage(account_1)"));
  // Items count from 1, so item 0 would be key index -1 and is refused.
  EXPECT_FALSE(Controller().SetDssKeyDataByClickAction(Record(2, 0, 0, "1"), "OpenPage(memory_key_item_0)"));
  testkit::Pump();
  EXPECT_EQ(text, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_TRUE(Received().empty());
  // Each field counts.
  DssKeyData changed = stored;
  // A single differing field is enough for the record to count as changed; type and value stay
  // those of the stored N/A key.
  changed.m_iLine = 4;
  EXPECT_FALSE(CDssKeyController::BeSameDsskeyData(stored, changed));
  EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace, "--------------dsskey data need save"));
  EXPECT_TRUE(Controller().SetDssKeyDataByClickAction(changed, "OpenPage(memory_key_item_3)"));
  EXPECT_NE(text, testkit::ReadFile(kDssKeyMemKeyFile));
}

TEST_F(DssKeySettingTest, RefusedIndexesUnreadableFilesAndAnInterruptedSaveChangeNothing) {
  testkit::Peer observer("observer");
  const std::string line = testkit::ReadFile(kDssKeyLineKeyFile);
  const std::string mem = testkit::ReadFile(kDssKeyMemKeyFile);
  const std::string ini = testkit::ReadFile(kDssKeyIniFile);
  // Without this, a missing INI file would read as empty and the comparisons below would pass
  // without proving anything.
  ASSERT_FALSE(ini.empty());
  const DssKeyData speed = Record(2, 0, 0, "55");

  // Outside the bank.
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 4, true));
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, -1, true));
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 18, false));
  EXPECT_EQ(line, testkit::ReadFile(kDssKeyLineKeyFile));
  EXPECT_EQ(mem, testkit::ReadFile(kDssKeyMemKeyFile));

  // The atomic writer cut before its rename.
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 1, true));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(line, testkit::ReadFile(kDssKeyLineKeyFile));
  // The mirror must stay in step with the key file, so a save that fails there must leave the INI
  // as it was.
  EXPECT_EQ(ini, testkit::ReadFile(kDssKeyIniFile));
  EXPECT_EQ(0u, qyx::TraceCount(qyx::TraceKind::Trace, "-----------save dsskey successful"));

  // Files that do not load: missing or not XML.
  std::remove(testkit::Real(kDssKeyLineKeyFile).c_str());
  qyx::TraceClear();
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 0, true));
  // A failed save must not create the file it could not load.
  EXPECT_FALSE(testkit::Exists(kDssKeyLineKeyFile));
  testkit::WriteFile(kDssKeyMemKeyFile, "not xml <");
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 0, false));
  EXPECT_EQ("not xml <", testkit::ReadFile(kDssKeyMemKeyFile));
  // One trace for the missing line key file and one for the broken memory key file, counted since
  // the clear above.
  EXPECT_EQ(2u, qyx::TraceCount(qyx::TraceKind::Trace, "------------load dsskey file fail!"));
  EXPECT_EQ(ini, testkit::ReadFile(kDssKeyIniFile));

  // A file whose edited text would not read back as written (a byte-order
  // mark in a name reads as a blank under the UTF-8 declaration).
  const std::string odd = "<dsskey><item type=\"0\"/><\xEF\xBB\xBFitem type=\"14\"/></dsskey>";
  testkit::WriteFile(kDssKeyMemKeyFile, odd);
  qyx::TraceClear();
  // Key 1 is the element with the odd name. The edited text is checked before it replaces the
  // file, so the old bytes stay on disk.
  EXPECT_FALSE(Controller().SetDssKeyDataById(speed, 1, false));
  EXPECT_EQ(odd, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_EQ(1u,
            qyx::TraceCount(qyx::TraceKind::Trace,
                            "-----------save dsskey refused: /config/data/memkey.xml would not read back, "
                            "left as it was"));

  // One pump at the end covers the whole test: none of the refused saves may have queued an
  // announcement.
  testkit::Pump();
  EXPECT_TRUE(Received().empty());
  EXPECT_EQ(0u, observer.Count(msgids::kConfigChanged));
}

TEST_F(DssKeySettingTest, AForeignFirstElementIsReplacedByTheKeyRootTheKeyLibraryReads) {
  // The key library reads the first element as the bank.
  for (const char* text :
       {"<other><item type=\"13\"/></other>", "<other/><dsskey><item type=\"40\"/></dsskey>"}) {
    SCOPED_TRACE(text);
    testkit::WriteFile(kDssKeyMemKeyFile, text);
    // In the second text a proper key root follows the foreign element. It is not searched for,
    // because a save into it would be invisible to a reader that takes the first element.
    ASSERT_TRUE(Controller().SetDssKeyDataById(Record(2, 0, 0, "55"), 0, false));
    QYX_FileHelper::xmlFile doc;
    ASSERT_TRUE(doc.LoadFromFile(kDssKeyMemKeyFile));
    QYX_FileHelper::xmlElement* root = doc.GetFirstChildElement();
    ASSERT_NE(nullptr, root);
    EXPECT_STREQ("dsskey", root->GetName());
    ASSERT_NE(nullptr, root->FindChildElement("item"));
    EXPECT_EQ("13", std::string(root->FindChildElement("item")->GetAttributeValue("type").c_str()));
    // No second item, so neither the old item of the foreign root nor the type 40 item was carried
    // over.
    EXPECT_EQ(nullptr, root->FindChildElement("item")->GetNextSiblingElement());
    // Loading through the key library shows that the repaired file is readable by its real
    // consumer and not just by the XML class.
    EXPECT_EQ(DSSKEY_LOAD_DONE, GetDsskeyManagerInstance()->GetMemKeyModule()->LoadFromFile());
    EXPECT_EQ(DT_SPEEDDIAL, GetDsskeyManagerInstance()->GetDsskeyByArrayIndex(0)->GetDsskeyType());
  }
}

TEST_F(DssKeySettingTest, AccountsOfThePage) {
  EXPECT_EQ(CAccountManager::GetInstance().GetAccountNum(true), Controller().GetAccountNum());
  // -1 is the answer when no account is usable, so a caller must not take it for an index.
  EXPECT_EQ(-1, Controller().GetUsableAccountId());  // no account registered here
}

}  // namespace
