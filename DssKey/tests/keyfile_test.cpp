// The key files: full load with validation and repair, the atomic rewrite and
// INI export of a repaired file, refusals of damaged files, partial reloads
// from key lists, and the attributes and account base of each type. Key
// files, the INI mirror, the configuration and the directory's group file
// are real files in the test's root.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_file.h"
#include "key_bank_double.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/ini.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "qyx/xmlfile.h"
#include "testkit/temp_root.h"

namespace {

using dsskey_test::KeyBankDouble;

// One item: type text, then the itemdata attributes as written
// (nullptr: no itemdata element).
std::string Item(const std::string& type, const char* itemdata = "") {
  // The text is joined without escaping, so an entity such as &#10; in itemdata reaches the file
  // as written. An empty itemdata still gives an itemdata element without attributes, while
  // nullptr gives an item with no child at all. The repair of line keys treats these two cases
  // differently.
  std::string s = "<item type=\"" + type + "\">";
  if (itemdata) s += std::string("<itemdata ") + itemdata + "/>";
  return s + "</item>";
}

// The result is a plain string, so a test can keep it and later compare it byte for byte with the
// stored file to prove that nothing was rewritten.
std::string KeyFile(const std::vector<std::string>& items) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<dsskey>";
  for (const auto& i : items) s += i;
  return s + "</dsskey>\n";
}

// The default that Ini passes to the profile reader. It tells a key that was never written from
// one written with an empty text, which comes back as "".
const char kNone[] = "<none>";

// Sections are numbered from 1 across both banks: memory item 0 is memory1 and memory item 17 is
// memory18, then line item 0 is memory19. The line item at index 2 is therefore read with section
// 21.
std::string Ini(int section, const char* key) {
  return qyxGetProfileString(kDssKeyIniFile, ("memory" + std::to_string(section)).c_str(), key, kNone);
}

// The type and an itemdata attribute of item n of a key file as stored.
std::string Stored(const char* path, int n, const char* attribute) {
  // The file is parsed anew on each call, so the answer shows what is on disk and not what a bank
  // holds. Items count from 0, and each failure has its own marker text, so a failed comparison
  // tells whether the file, the item or its itemdata was absent.
  QYX_FileHelper::xmlFile doc;
  if (!doc.LoadFromFile(path)) return "<unparsed>";
  QYX_FileHelper::xmlElement* item = doc.GetFirstChildElement()->FindChildElement("item");
  for (int i = 0; i < n && item; ++i) item = item->GetNextSiblingElement();
  if (item == nullptr) return "<no item>";
  if (std::string(attribute) == "type") return item->GetAttributeValue("type").c_str();
  QYX_FileHelper::xmlElement* data = item->FindChildElement("itemdata");
  return data ? data->GetAttributeValue(attribute).c_str() : "<no itemdata>";
}

// Sets the two switches directly, so a test can choose them without touching the configuration.
// ReadFromConfig is the other way to get them.
DssKeyDisplaySwitches Switches(bool broadsoft, bool blacklist) {
  DssKeyDisplaySwitches s;
  s.broadsoftActive = broadsoft;
  s.blackListShow = blacklist;
  return s;
}

class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    // Tests count and search trace messages, so messages left by an earlier test must not be there
    // at the start.
    qyx::TraceClear();
  }
  void TearDown() override {
    // A failed ASSERT leaves a test at once, possibly with the interrupt still on. Turning it off
    // here keeps later tests able to write their files.
    qyx::SetAtomicWriteInterruptForTest(false);
    CContactGroupController::ReleaseInstance();
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
  }
  // The local groups All Contacts, Company, Family, then the Blacklist at
  // position 3.
  void WriteGroupFile() {
    // The selectedindex of a key is a position in the ordered group list, neither the id_name nor
    // the place in this file. The Blacklist has id 1 and stands second here, yet its index is 3.
    testkit::WriteFile("/config/data/contact_group_list.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root_group>"
                       "<group id_name=\"0\" display_name=\"All Contacts\" ring=\"\" read_only=\"1\"/>"
                       "<group id_name=\"1\" display_name=\"Blacklist\" ring=\"\" read_only=\"1\"/>"
                       "<group id_name=\"2\" display_name=\"Company\" ring=\"\" read_only=\"0\"/>"
                       "<group id_name=\"3\" display_name=\"Family\" ring=\"\" read_only=\"0\"/>"
                       "</root_group>\n");
  }
};

// ---- Repair -------------------------------------------------------------------------

TEST_F(KeyFileTest, InvalidMemoryItemLoadsAsNAAndTheFileAndMirrorAreRepaired) {
  testkit::WriteFile(kDssKeyMemKeyFile,
                     KeyFile({Item("13", "line=\"1\" value=\"100\" label=\"Ann\""), Item("1"),
                              Item("26", "value=\"x\""), Item("16", "line=\"0\" value=\"201\"")}));
  // The codes 1 and 26 sit next to each other on purpose: 1 is valid even with an empty itemdata
  // and must stay, while 26 is not a valid code and becomes 0 in a memory bank.
  KeyBankDouble bank(DMT_MEMKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(bank));
  // Codes lists each key as code@index, joined by bars, so one comparison checks the number of
  // keys, their order and their codes.
  EXPECT_EQ("13@0|1@1|0@2|16@3", bank.Codes());
  EXPECT_EQ(0, bank.invalidCodes);
  EXPECT_EQ(0, bank.outOfOrder);
  EXPECT_EQ("0", Stored(kDssKeyMemKeyFile, 2, "type"));
  EXPECT_EQ("x", Stored(kDssKeyMemKeyFile, 2, "value"));  // the rest of the item stays
  EXPECT_EQ("13", Stored(kDssKeyMemKeyFile, 0, "type"));
  // The whole file is mirrored.
  EXPECT_EQ("0", Ini(3, "DKtype"));
  // A repair exports every item, so the untouched item 0 appears in section 1 as well as the
  // repaired item 2 in section 3.
  EXPECT_EQ("13", Ini(1, "DKtype"));
  EXPECT_EQ("100", Ini(1, "Value"));
  EXPECT_EQ("1", Ini(1, "Line"));
  EXPECT_EQ("", Ini(2, "Value"));  // no itemdata: empty texts
  EXPECT_EQ("", Ini(2, "Line"));
  EXPECT_EQ("16", Ini(4, "DKtype"));
  // The file has four items, so the export stops at section 4 and opens no fifth.
  EXPECT_EQ(kNone, Ini(5, "DKtype"));
  // The speed dial's account is line - 1, the BLF's is line itself.
  EXPECT_EQ(0, bank.keys[0].data.account);
  EXPECT_EQ("Ann", bank.keys[0].data.label);
  // Line "0" gives account 0 for code 16, whereas the same text would give -1 for code 13.
  EXPECT_EQ(0, bank.keys[3].data.account);
}

TEST_F(KeyFileTest, InvalidLineItemWithItemDataBecomesALineKeyOnTheAccountOfItsIndex) {
  testkit::WriteFile(kDssKeyLineKeyFile,
                     KeyFile({Item("15", "line=\"1\""), Item("abc26x", "line=\"\""),
                              Item("99", "line=\"4\" value=\"v\""), Item("15", "line=\"4\"")}));
  KeyBankDouble bank(DMT_LINEKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(bank));
  // "abc26x" reads as 0 (N/A), which is a valid code: not repaired.
  EXPECT_EQ("15@0|0@1|15@2|15@3", bank.Codes());
  EXPECT_EQ("15", Stored(kDssKeyLineKeyFile, 2, "type"));
  // The line is written as index + 1, so index 2 gives "3" in place of the stored "4". Reading it
  // back as line - 1 gives account 2, the index again. The value attribute is left alone.
  EXPECT_EQ("3", Stored(kDssKeyLineKeyFile, 2, "line"));
  EXPECT_EQ("v", Stored(kDssKeyLineKeyFile, 2, "value"));
  EXPECT_EQ(2, bank.keys[2].data.account);
  // Only the number read from the type text is judged, so a text that reads as a valid code is
  // kept exactly as it was.
  EXPECT_EQ("abc26x", Stored(kDssKeyLineKeyFile, 1, "type"));
  EXPECT_EQ("15", Ini(21, "DKtype"));
  EXPECT_EQ("3", Ini(21, "Line"));
  EXPECT_EQ("1", Ini(19, "Line"));
  EXPECT_EQ("0", Ini(20, "DKtype"));
}

TEST_F(KeyFileTest, SecondLineItemRepairedToLine2AndMirroredInMemory20) {
  testkit::WriteFile(kDssKeyLineKeyFile,
                     KeyFile({Item("15", "line=\"1\""), Item("-3", "line=\"9\" value=\"7\"")}));
  KeyBankDouble bank(DMT_LINEKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(bank));
  EXPECT_EQ("15@0|15@1", bank.Codes());
  EXPECT_EQ("15", Stored(kDssKeyLineKeyFile, 1, "type"));
  EXPECT_EQ("2", Stored(kDssKeyLineKeyFile, 1, "line"));
  EXPECT_EQ("2", Ini(20, "Line"));
  EXPECT_EQ("15", Ini(20, "DKtype"));
  EXPECT_EQ("7", Ini(20, "Value"));
}

TEST_F(KeyFileTest, LineItemWithoutItemDataBecomesALineKeyWithoutRewritingTheFile) {
  // Without an itemdata element there is nowhere to store the line, so these repairs stay in
  // memory and do not by themselves cause a save. The load reports DONE, and the invalid types 26
  // and 100 remain in the file.
  const std::string text = KeyFile({Item("15", "line=\"1\""), Item("26", nullptr), Item("100", nullptr)});
  testkit::WriteFile(kDssKeyLineKeyFile, text);
  KeyBankDouble bank(DMT_LINEKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
  EXPECT_EQ("15@0|15@1|15@2", bank.Codes());
  EXPECT_FALSE(bank.keys[1].hasItemData);
  // The account comes from the line attribute, which is absent here, so it stays at -1 even though
  // the key is now a line key.
  EXPECT_EQ(-1, bank.keys[1].data.account);
  EXPECT_EQ(text, testkit::ReadFile(kDssKeyLineKeyFile));
  // A load exports the mirror only after a repair that was saved, so no INI file appears here.
  EXPECT_FALSE(testkit::Exists(kDssKeyIniFile));
}

TEST_F(KeyFileTest, InterruptedRewriteLeavesTheOldFileByteIdentical) {
  const std::string text = KeyFile({Item("13", "value=\"1\""), Item("26", "value=\"2\"")});
  testkit::WriteFile(kDssKeyMemKeyFile, text);
  KeyBankDouble bank(DMT_MEMKEY_MODULE);
  qyx::SetAtomicWriteInterruptForTest(true);
  // The interrupt makes the atomic write fail before it replaces the target. The load reports this
  // with its own result, so a caller can tell a repaired and stored file from one repaired in
  // memory only.
  EXPECT_EQ(DSSKEY_LOAD_REPAIR_UNSAVED, DssKey_LoadBank(bank));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(text, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_EQ("13@0|0@1", bank.Codes());  // the keys are repaired in memory all the same
  EXPECT_EQ(kNone, Ini(2, "DKtype"));
  // The next load repairs the same item and saves it.
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(bank));
  // The old file still holds the invalid type, so a later load finds the same item again and needs
  // no record of the failed save.
  EXPECT_EQ("0", Stored(kDssKeyMemKeyFile, 1, "type"));
  EXPECT_EQ("0", Ini(2, "DKtype"));
}

// ---- Directory display switches -------------------------------------------------

TEST_F(KeyFileTest, LocalGroupOnTheBlacklistFollowsTheBlacklistSwitch) {
  WriteGroupFile();
  // The expectations below rest on index 3 being the Blacklist and index 1 an ordinary group, so
  // the test stops here if the group list is read differently.
  ASSERT_TRUE(Directory_IsBlacklistIndex(3));
  ASSERT_FALSE(Directory_IsBlacklistIndex(1));
  const std::string text =
      KeyFile({Item("45", "selectedindex=\"3\" label=\"Black\""), Item("45", "selectedindex=\"1\""),
               Item("45", nullptr), Item("45", "selectedindex=\"\"")});
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    // The pass with the switch off rewrites the file, so each pass must start from the original
    // text.
    testkit::WriteFile(kDssKeyMemKeyFile, text);
    // The setting must be stored before the bank is built, because the bank is given the switch
    // values at construction.
    ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_SetConfigInt("HistoryBlackListShowSwitch", on ? 1 : 0)));
    KeyBankDouble bank(DMT_MEMKEY_MODULE, DssKeyDisplaySwitches::ReadFromConfig());
    EXPECT_EQ(on ? DSSKEY_LOAD_DONE : DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(bank));
    // With the switch off only the item that points at the Blacklist is changed. An item without
    // itemdata or with an empty index does not point there and keeps code 45.
    EXPECT_EQ(on ? "45@0|45@1|45@2|45@3" : "0@0|45@1|45@2|45@3", bank.Codes());
    EXPECT_EQ(on ? "45" : "0", Stored(kDssKeyMemKeyFile, 0, "type"));
    if (on) {
      EXPECT_EQ(text, testkit::ReadFile(kDssKeyMemKeyFile));
    }
    EXPECT_EQ(1, bank.keys[1].data.selectedIndex);
    EXPECT_EQ(0, bank.keys[3].data.selectedIndex);  // empty reads as 0
    if (on) {
      EXPECT_EQ("Black", bank.keys[0].data.label);
    }
  }
  // The line bank makes the hidden item a Line key on the account of its index.
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile({Item("15"), Item("45", "selectedindex=\"3\"")}));
  KeyBankDouble line(DMT_LINEKEY_MODULE, Switches(true, false));
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(line));
  EXPECT_EQ("15@0|15@1", line.Codes());
  EXPECT_EQ("2", Stored(kDssKeyLineKeyFile, 1, "line"));
}

// Code 46 depends on the first switch alone. Each bank runs once with only that switch on and once
// with only the other on, which shows that the Blacklist switch does not keep a code 46 item.
TEST_F(KeyFileTest, HostedDirectoryGroupIsRepairedByBankWhileItsSwitchIsOff) {
  const std::string mem = KeyFile({Item("46", "selectedindex=\"0\""), Item("38")});
  const std::string line =
      KeyFile({Item("46", "selectedindex=\"0\""), Item("46", nullptr), Item("46", "line=\"\"")});
  // The text member is a reference, so mem and line must outlive this array.
  const struct {
    int bank;
    const char* path;
    const std::string& text;
    const char* off;
  } cases[] = {{DMT_MEMKEY_MODULE, kDssKeyMemKeyFile, mem, "0@0|38@1"},
               {DMT_LINEKEY_MODULE, kDssKeyLineKeyFile, line, "15@0|15@1|15@2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    testkit::WriteFile(c.path, c.text);
    KeyBankDouble on(c.bank, Switches(true, false));
    EXPECT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(on));
    EXPECT_EQ(c.text, testkit::ReadFile(c.path));
    EXPECT_EQ(c.bank == DMT_MEMKEY_MODULE ? "46@0|38@1" : "46@0|46@1|46@2", on.Codes());

    // The load before this one changed nothing, so the same file can be used again without writing
    // it anew.
    KeyBankDouble off(c.bank, Switches(false, true));
    EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(off));
    EXPECT_EQ(c.off, off.Codes());
  }
  EXPECT_EQ("1", Stored(kDssKeyLineKeyFile, 0, "line"));
  // The second item has no itemdata and none is added for it. Its new type is still stored,
  // because the items around it had already made a save necessary.
  EXPECT_EQ("<no itemdata>", Stored(kDssKeyLineKeyFile, 1, "line"));
  EXPECT_EQ("15", Stored(kDssKeyLineKeyFile, 1, "type"));  // saved with the other repairs
  EXPECT_EQ("3", Stored(kDssKeyLineKeyFile, 2, "line"));
}

// ---- Sizes, end codes, damaged files -------------------------------------------------

TEST_F(KeyFileTest, SixLineItemsGiveFourKeysButAllSixAreMirrored) {
  std::vector<std::string> items;
  items.reserve(6);
  for (int i = 0; i < 6; ++i)
    items.push_back(Item("13", ("value=\"" + std::to_string(100 + i) + "\"").c_str()));
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile(items));
  // A bank takes no more keys than it has places, four for the line bank, and surplus items are
  // neither an error nor a repair.
  KeyBankDouble bank(DMT_LINEKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
  EXPECT_EQ("13@0|13@1|13@2|13@3", bank.Codes());
  // The load repaired nothing and so exported nothing, hence the direct call. The export follows
  // the items in the file and not the size of the bank: six items fill sections 19 to 24.
  EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyLineKeyFile, true));
  for (int n = 19; n <= 24; ++n) EXPECT_EQ(std::to_string(100 + n - 19), Ini(n, "Value")) << n;
  EXPECT_EQ(kNone, Ini(25, "DKtype"));
  EXPECT_EQ(kNone, Ini(18, "DKtype"));
}

// Renames of the key mirror into its folder while fn runs: each atomic write
// of the file ends in exactly one.
template <typename Fn>
int MirrorReplacements(Fn fn) {
  const std::string folder = qyx::RealPath("/config/user");
  // Writing a file creates the folder if needed, since a watch can only be placed on a folder that
  // exists. It happens before the watch starts, so it is not counted.
  testkit::WriteFile("/config/user/.keep", "");
  // Nonblocking mode lets the read loop below end once the queue is empty; otherwise the last read
  // would wait for an event that never comes.
  const int fd = inotify_init1(IN_NONBLOCK);
  EXPECT_GE(fd, 0);
  // Only renames into the folder are watched, so writes to a temporary file do not count, whatever
  // their number.
  EXPECT_GE(inotify_add_watch(fd, folder.c_str(), IN_MOVED_TO), 0);
  fn();
  int count = 0;
  // The events are read in place as structs, so the buffer needs the alignment of inotify_event.
  alignas(struct inotify_event) char buffer[16384];
  for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      auto* ev = reinterpret_cast<struct inotify_event*>(p);
      // An event without a name has len 0 and must not be compared. A name is padded with null
      // bytes, so strcmp works on it.
      if (ev->len > 0 && std::strcmp(ev->name, "Velmora.ini") == 0) ++count;
      // Records vary in size: the step is the fixed header plus the padded name length given in
      // len.
      p += sizeof(struct inotify_event) + ev->len;
    }
  }
  close(fd);
  return count;
}

TEST_F(KeyFileTest, EachExportIsOneAtomicWriteOfTheMirror) {
  std::vector<std::string> items;
  items.reserve(6);
  for (int i = 0; i < 6; ++i)
    items.push_back(Item("13", ("value=\"" + std::to_string(100 + i) + "\"").c_str()));
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile(items));
  // Six sections with several keys each must end in a single rename. One write per key would be
  // slower and could leave a half updated mirror if it were cut off.
  EXPECT_EQ(1, MirrorReplacements([] { EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyLineKeyFile, true)); }));
  for (int n = 19; n <= 24; ++n) EXPECT_EQ(std::to_string(100 + n - 19), Ini(n, "Value")) << n;
  // The same export again changes nothing and writes nothing.
  EXPECT_EQ(0, MirrorReplacements([] { EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyLineKeyFile, true)); }));
  // An export cut off before its rename leaves the old mirror whole.
  items[0] = Item("13", "value=\"changed\"");
  // The first and the last item both differ, so a partly written mirror would show at either end.
  items[5] = Item("13", "value=\"changed too\"");
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile(items));
  const std::string before = testkit::ReadFile("/config/user/Velmora.ini");
  qyx::SetAtomicWriteInterruptForTest(true);
  EXPECT_FALSE(DssKey_CopyXMLConfigToINI(kDssKeyLineKeyFile, true));
  qyx::SetAtomicWriteInterruptForTest(false);
  EXPECT_EQ(before, testkit::ReadFile("/config/user/Velmora.ini"));
}

TEST_F(KeyFileTest, ExportIsBoundedAndMemoryItemsNeverReachTheLineKeySections) {
  // Items of type 100 write nothing; the items around each bound do.
  std::vector<std::string> line(32, Item("100")), mem(20, Item("100"));
  // Indexes 29, 30 and 31 lie around the limit of 30 line items. Index 29 lands in section 19 + 29
  // = 48, while 30 and 31 would land in 49 and 50.
  for (int i = 29; i < 32; ++i) line[i] = Item("13", ("value=\"l" + std::to_string(i) + "\"").c_str());
  // Memory items may fill sections 1 to 18 only. Index 17 is the last to fit; index 18 would
  // overwrite section 19, which belongs to line item 0.
  for (int i = 17; i < 20; ++i) mem[i] = Item("13", ("value=\"m" + std::to_string(i) + "\"").c_str());
  line[0] = Item("15", "line=\"1\"");
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile(line));
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile(mem));
  qyx::TraceClear();
  EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyLineKeyFile, true));
  // The memory file is exported second, so any memory item that spilled over would replace the
  // line key values already there.
  EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false));
  EXPECT_EQ("l29", Ini(48, "Value"));  // line item 29, the last one exported
  EXPECT_EQ(kNone, Ini(49, "Value"));
  EXPECT_EQ(kNone, Ini(50, "Value"));
  EXPECT_EQ("m17", Ini(18, "Value"));
  EXPECT_EQ("15", Ini(19, "DKtype"));  // still line key 0's
  EXPECT_EQ("1", Ini(19, "Line"));
  EXPECT_EQ(kNone, Ini(20, "Value"));
  // Four items lie beyond the limits, two in each file, but the message comes once for each
  // export.
  EXPECT_EQ(2u, qyx::TraceCount(qyx::TraceKind::Trace, "are not exported"));
}

TEST_F(KeyFileTest, TypeOf100OpensNoSectionAndLoadsByBank) {
  const std::string text =
      KeyFile({Item("13", "value=\"1\""), Item("100", "value=\"2\" line=\"1\""), Item("8")});
  testkit::WriteFile(kDssKeyMemKeyFile, text);
  // Called directly, the export sees the unrepaired type 100 and skips that item. The section
  // number still advances, so the next item goes to section 3 and not 2.
  EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false));
  EXPECT_EQ("13", Ini(1, "DKtype"));
  EXPECT_EQ(kNone, Ini(2, "DKtype"));
  EXPECT_EQ(kNone, Ini(2, "Value"));
  EXPECT_EQ("8", Ini(3, "DKtype"));  // the export went on after it

  KeyBankDouble mem(DMT_MEMKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(mem));
  EXPECT_EQ("13@0|0@1|8@2", mem.Codes());
  // The load turned 100 into 0 before it exported, and 0 is written like other codes, so section 2
  // now exists.
  EXPECT_EQ("0", Ini(2, "DKtype"));

  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile({Item("100", "line=\"\"")}));
  KeyBankDouble line(DMT_LINEKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_REPAIRED, DssKey_LoadBank(line));
  EXPECT_EQ("15@0", line.Codes());
  EXPECT_EQ(0, line.keys[0].data.account);
}

TEST_F(KeyFileTest, FileWithoutTheDsskeyRootEmptiesTheBankAndIsNotRewritten) {
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile({Item("13"), Item("1")}));
  KeyBankDouble bank(DMT_MEMKEY_MODULE);
  ASSERT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
  ASSERT_EQ(2u, bank.keys.size());
  const std::string other = "<keys><item type=\"26\"/></keys>";
  testkit::WriteFile(kDssKeyMemKeyFile, other);
  EXPECT_EQ(DSSKEY_LOAD_NO_ROOT, DssKey_LoadBank(bank));
  // A document that parses but has another root counts as a key file without keys, so the bank is
  // cleared. A document that does not parse leaves the bank as it was.
  EXPECT_TRUE(bank.keys.empty());
  EXPECT_EQ(other, testkit::ReadFile(kDssKeyMemKeyFile));
  EXPECT_FALSE(DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false));
  EXPECT_FALSE(testkit::Exists(kDssKeyIniFile));
}

TEST_F(KeyFileTest, FileThatDoesNotParseLeavesTheBankAndIsNeverRewritten) {
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile({Item("13", "value=\"5\""), Item("16")}));
  KeyBankDouble bank(DMT_MEMKEY_MODULE);
  ASSERT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
  // The reader refuses documents nested deeper than its bound.
  std::string deep = "<dsskey><item type=\"26\">";
  for (int i = 0; i < 300; ++i) deep += "<a>";
  const struct {
    const char* what;
    std::string text;
  } damaged[] = {
      {"cut", "<dsskey><item type=\"26\"><itemdata"},
      {"trailing garbage", "<dsskey><item type=\"26\"/></dsskey><x"},
      {"deep", deep},
      {"binary", std::string("\x01\xff<dsskey>", 10)},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    testkit::WriteFile(kDssKeyMemKeyFile, d.text);
    // Every text here names type 26 or lacks any readable item, so a loader that went on after a
    // parse failure would alter the bank or the file.
    EXPECT_EQ(DSSKEY_LOAD_NOT_PARSED, DssKey_LoadBank(bank));
    EXPECT_EQ("13@0|16@1", bank.Codes());
    // The one clear comes from the first, good load. Parsing must succeed before the bank is
    // emptied, or a damaged file would cost the user the working keys.
    EXPECT_EQ(1, bank.clears);
    EXPECT_EQ(d.text, testkit::ReadFile(kDssKeyMemKeyFile));
    qyx::TraceClear();
    EXPECT_FALSE(DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false));
    EXPECT_TRUE(qyx::TraceContains("------------load dsskey file fail!"));
  }
  EXPECT_FALSE(testkit::Exists(kDssKeyIniFile));
  // A missing file leaves the bank too.
  ASSERT_EQ(0, std::remove(testkit::Real(kDssKeyMemKeyFile).c_str()));
  EXPECT_EQ(DSSKEY_LOAD_NO_FILE, DssKey_LoadBank(bank));
  EXPECT_EQ("13@0|16@1", bank.Codes());
  KeyBankDouble none(DMT_EXPKEY_MODULE);
  // This bank type has no load of its own here and is refused with a result distinct from a
  // missing file.
  EXPECT_EQ(DSSKEY_LOAD_BAD_BANK, DssKey_LoadBank(none));
}

TEST_F(KeyFileTest, TypeTextsReadAsNumbersWithNonNumericAsNA) {
  // Leading digits count and the rest is ignored, so "13.5" reads as 13 and "0x10" as 0. A number
  // too large for int also reads as 0, which is valid, so nothing is repaired. By contrast
  // 2147483647 fits, is no valid code, and is repaired.
  const struct {
    const char* type;
    int code;
    bool repaired;
  } cases[] = {{"13", 13, false},  {"", 0, false},          {"abc", 0, false},
               {" 13", 13, false}, {"+13", 13, false},      {"99999999999", 0, false},
               {"-1", 0, true},    {"2147483647", 0, true}, {"13.5", 13, false},
               {"0x10", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string text = KeyFile({Item(c.type, "value=\"1\"")});
    testkit::WriteFile(kDssKeyMemKeyFile, text);
    KeyBankDouble bank(DMT_MEMKEY_MODULE);
    EXPECT_EQ(c.repaired ? DSSKEY_LOAD_REPAIRED : DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
    ASSERT_EQ(1u, bank.keys.size());
    EXPECT_EQ(c.code, bank.keys[0].code);
    if (!c.repaired) {
      EXPECT_EQ(text, testkit::ReadFile(kDssKeyMemKeyFile));
    }
  }
  // A missing type attribute is 0 too.
  testkit::WriteFile(kDssKeyMemKeyFile, "<dsskey><item><itemdata value=\"1\"/></item></dsskey>");
  KeyBankDouble bank(DMT_MEMKEY_MODULE);
  EXPECT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(bank));
  EXPECT_EQ("0@0", bank.Codes());
}

TEST_F(KeyFileTest, ValueThatCannotBeMirroredDoesNotStopTheExport) {
  // The parser turns &#10; into a real line break. Written to the INI file as it is, the rest of
  // the value would begin a new line and open section memory9.
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile({Item("13", "value=\"1&#10;[memory9]\" line=\"1\""),
                                                 Item("13", "value=\"2\"")}));
  EXPECT_TRUE(DssKey_CopyXMLConfigToINI(kDssKeyMemKeyFile, false));
  EXPECT_EQ("13", Ini(1, "DKtype"));
  // Only the value that cannot be written is left out. The type and line of the same item and the
  // whole next item still reach the mirror.
  EXPECT_EQ(kNone, Ini(1, "Value"));
  EXPECT_EQ("1", Ini(1, "Line"));
  EXPECT_EQ(kNone, Ini(9, "DKtype"));
  EXPECT_EQ("2", Ini(2, "Value"));
  EXPECT_FALSE(DssKey_SaveConfigToINI(-1, false, nullptr));
}

// ---- Partial reload -------------------------------------------------------------------

class PartialReloadTest : public KeyFileTest {
 protected:
  void SetUp() override {
    KeyFileTest::SetUp();
    // Tests in this class call SetUp again for each case, so the banks are replaced to drop old
    // keys and counters.
    line_ = KeyBankDouble(DMT_LINEKEY_MODULE);
    mem_ = KeyBankDouble(DMT_MEMKEY_MODULE);
    WriteBanks("old");
    ASSERT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(line_));
    ASSERT_EQ(DSSKEY_LOAD_DONE, DssKey_LoadBank(mem_));
    // The files now hold new values while the banks still hold the old ones. A key whose value
    // starts with "new" can therefore only have come from a partial reload.
    WriteBanks("new");
  }
  void WriteBanks(const std::string& value) {
    for (int bank : {DMT_LINEKEY_MODULE, DMT_MEMKEY_MODULE}) {
      // Each file gets exactly as many items as its bank has places, all with the valid code 13,
      // so the loads in SetUp repair nothing and export nothing.
      const int count = DssKey_GetBankKeyNum(bank);
      std::vector<std::string> items;
      items.reserve(static_cast<size_t>(count));
      for (int i = 0; i < count; ++i)
        items.push_back(Item("13", ("value=\"" + value + std::to_string(i) + "\"").c_str()));
      testkit::WriteFile(DssKey_GetKeyFilePath(bank), KeyFile(items));
    }
  }
  // "l1,m3": the keys whose value is new, line keys first.
  std::string Renewed() const {
    // Indexes are those within each bank, not the numbers used in a list: list number 19 shows as
    // l1.
    std::string s;
    for (const KeyBankDouble* b : {&line_, &mem_})
      for (const auto& k : b->keys)
        if (k.data.value.rfind("new", 0) == 0)
          s += (s.empty() ? "" : ",") + std::string(b == &line_ ? "l" : "m") + std::to_string(k.index);
    return s;
  }
  KeyBankDouble line_{DMT_LINEKEY_MODULE};
  KeyBankDouble mem_{DMT_MEMKEY_MODULE};
};

TEST_F(PartialReloadTest, ListsReplaceTheNamedKeysOnly) {
  // Lists use one numbering for both banks: 0 to 17 are memory keys and 18 to 21 line keys. The
  // items are walked forward once, so numbers should ascend: in "3,1" the 1 comes too late and
  // only m3 is renewed. Numbers beyond the banks are accepted but match nothing, and a repeated
  // number renews its key once. A malformed list gives -1 and changes no key, and so does one with
  // more than 22 entries.
  const struct {
    std::string list;
    int result;
    const char* renewed;
  } cases[] = {
      {"3,1", 1, "m3"},
      {"19,20", 2, "l1,l2"},
      {"5", 1, "m5"},
      {"18", 1, "l0"},
      {"0,17", 2, "m0,m17"},
      {"3,", 1, "m3"},
      {"3,19", 2, "l1,m3"},
      {"25", 0, ""},
      {"22,29,30,270", 0, ""},
      {"2,2", 1, "m2"},
      {"", -1, ""},
      {"x", -1, ""},
      {"-1", -1, ""},
      {"99999999999", -1, ""},
      {"3,,5", -1, ""},
      {",3", -1, ""},
      {"3;5", -1, ""},
      {" 3", -1, ""},
      {"+3", -1, ""},
      {"3 ,5", -1, ""},
      {",", -1, ""},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 22, nullptr},
      {"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,21", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Renewed keys would carry over into the next case, so both banks and files start afresh.
    SetUp();
    EXPECT_EQ(c.result, DssKey_UpdateKeysInfo(c.list.c_str(), c.list.size() + 1, &line_, &mem_));
    if (c.renewed) {
      EXPECT_EQ(c.renewed, Renewed());
    }
    // The full load in SetUp accounts for the one clear.
    EXPECT_EQ(1, line_.clears);  // never a full load
  }
  // The size bounds the text: only "3" of "3,5" is read; a null list is refused.
  SetUp();
  EXPECT_EQ(1, DssKey_UpdateKeysInfo("3,5", 1, &line_, &mem_));
  EXPECT_EQ("m3", Renewed());
  EXPECT_EQ(-1, DssKey_UpdateKeysInfo(nullptr, 8, &line_, &mem_));
  // The vector starts with an entry to prove that a refused list leaves it empty rather than
  // untouched.
  std::vector<int> out{7};
  // This is 2^32 + 1, which would wrap to 1 in 32 bits and name a wrong key if the parser did not
  // check the range. The size of 10 covers the digits without the terminator.
  EXPECT_FALSE(DssKey_ParseKeyList("4294967297", 10, &out));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(DssKey_ParseKeyList("2147483647", 10, &out));
  EXPECT_EQ(std::vector<int>{2147483647}, out);
}

TEST_F(PartialReloadTest, NoValidationNoMirrorAndDamagedFilesChangeNothing) {
  // Item 1 has an invalid code. A full load would change it to 0, store it and export the mirror;
  // a partial reload does none of these.
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile({Item("13"), Item("26", "value=\"new\"")}));
  EXPECT_EQ(1, DssKey_UpdateKeysInfo("1", 2, &line_, &mem_));
  EXPECT_EQ(26, mem_.keys[1].code);  // handed over unrepaired: the module decides
  EXPECT_EQ("26", Stored(kDssKeyMemKeyFile, 1, "type"));
  EXPECT_FALSE(testkit::Exists(kDssKeyIniFile));

  const std::string broken = "<dsskey><item type=\"13\">";
  testkit::WriteFile(kDssKeyMemKeyFile, broken);
  qyx::TraceClear();
  // The list itself is well formed, so an unreadable file gives 0 keys replaced, not the -1 of a
  // refused list.
  EXPECT_EQ(0, DssKey_UpdateKeysInfo("4", 2, &line_, &mem_));
  EXPECT_TRUE(qyx::TraceContains("---------load file /config/data/memkey.xml fail"));
  EXPECT_EQ(broken, testkit::ReadFile(kDssKeyMemKeyFile));
  ASSERT_EQ(0, std::remove(testkit::Real(kDssKeyMemKeyFile).c_str()));
  EXPECT_EQ(0, DssKey_UpdateKeysInfo("4", 2, &line_, &mem_));
  // A file with fewer items than the list: the walk ends with the items.
  testkit::WriteFile(kDssKeyLineKeyFile, KeyFile({Item("15", "value=\"new\"")}));
  // List numbers 18 and 21 mean line keys 0 and 3, but the file holds one item, so only key 0 is
  // replaced and the count is 1.
  EXPECT_EQ(1, DssKey_UpdateKeysInfo("18,21", 6, &line_, &mem_));
  EXPECT_EQ((std::vector<int>{0}), line_.replaced);
}

// ---- Attributes per type and the base of `line` --------------------------------------------

TEST_F(KeyFileTest, LineBaseAndAttributesPerType) {
  // For codes such as 13 and 15 the account is line - 1, so line "3" gives 2. For codes such as 16
  // and 39 it is line itself. An empty line reads as 0, which gives -1 in the first group and 0 in
  // the second. Results below -1 are raised to -1: "-4" with code 13 would otherwise give -5.
  const struct {
    int code;
    const char* line;
    int account;
  } lines[] = {{13, "", -1},  {16, "", 0},  {13, "1", 0},   {13, "0", -1},          {13, "-4", -1},
               {13, "x", -1}, {15, "3", 2}, {12, "2", 1},   {16, "2", 2},           {39, "", 0},
               {21, "1", 1},  {42, "0", 0}, {16, "-2", -1}, {24, "99999999999", -1}};
  for (const auto& c : lines) {
    SCOPED_TRACE(std::to_string(c.code) + " line=" + c.line);
    EXPECT_EQ(c.account, DssKey_LineToAccount(c.code, c.line));
  }

  // Each type reads only its own attributes from a full itemdata.
  testkit::WriteFile("/tmp/item.xml",
                     "<itemdata line=\"2\" value=\"V\" label=\"L\" extension=\"E\" selectedindex=\"4\"/>");
  // The element used below belongs to this document, so the document must stay alive through all
  // the reads.
  QYX_FileHelper::xmlFile doc;
  ASSERT_TRUE(doc.LoadFromFile("/tmp/item.xml"));
  const QYX_FileHelper::xmlElement* data = doc.GetFirstChildElement();
  // Every attribute is present in the element, so an empty text or -1 means that the type does not
  // read it. Line "2" gives account 1 for code 15 and 2 for code 16.
  const struct {
    int code;
    int account;
    const char *value, *label, *extension;
    int selected;
  } reads[] = {
      {0, -1, "", "", "", -1},    {15, 1, "", "", "", -1},   {13, 1, "V", "L", "", -1},
      {16, 2, "V", "L", "E", -1}, {39, 2, "", "", "E", -1},  {14, 1, "V", "L", "", -1},
      {11, -1, "V", "L", "", -1}, {45, -1, "", "L", "", 4},  {46, -1, "", "L", "", 4},
      {1, -1, "", "L", "", -1},   {42, 2, "V", "L", "", -1}, {26, -1, "", "", "", -1},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.code);
    const DssKeyItemData d = DssKey_ReadItemData(r.code, data);
    EXPECT_EQ(r.account, d.account);
    EXPECT_EQ(r.value, d.value);
    EXPECT_EQ(r.label, d.label);
    EXPECT_EQ(r.extension, d.extension);
    EXPECT_EQ(r.selected, d.selectedIndex);
  }
  // The intercom key reads its extension while "IntercomLedEnable" is 1.
  ASSERT_EQ(KOLBRIN_SET_CHANGED, kolbrin_SetConfigInt("IntercomLedEnable", 1));
  // The table above expects an empty extension for code 14, so the setting must be changed only
  // after that loop.
  EXPECT_EQ("E", DssKey_ReadItemData(14, data).extension);
  // A null element is accepted and gives the defaults, with no account.
  EXPECT_EQ(-1, DssKey_ReadItemData(13, nullptr).account);
  // Every valid code reads a known set; every type except N/A reads something.
  for (int i = 0; i < DssKey_TypeCount(); ++i) {
    const int code = DssKey_TypeTable()[i].code;
    // Comparing the two conditions checks both directions at once: code 0 must have an empty
    // attribute set, and no other code in the table may have one.
    EXPECT_EQ(code == 0, DssKey_ItemAttributes(code, true) == 0) << code;
  }
}

}  // namespace
