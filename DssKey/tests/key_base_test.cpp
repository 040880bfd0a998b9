// The key base classes and the module core: the translation marker, the
// dialling routine over the talk-logic stand-in, redraws, the type-code
// factory, loading and replacing keys, hiding group keys, display lists and
// timers. Key classes are doubles put in the factory for each test (the
// hiding of group keys is tested on the real group keys, directory_keys_test).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Directory/directory_api.h"
#include "DssKey/dsskey_module.h"
#include "kolbrin/kolbrin_test.h"
#include "ondrel/ondrel_test.h"
#include "qyx/trace.h"
#include "testkit/temp_root.h"
#include "velmora/talklogic_test.h"
#include "velmora/velmora_test.h"

namespace {

std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Both key doubles raise this when constructed and lower it when destroyed. SetUp does not reset
// it, so a key leaked by one test would upset the counts of a later one in the same run.
int g_alive = 0;  // key doubles alive

// A key of any code that keeps what it read and shows a fixed status.
class DoubleKey : public CDssKey {
 public:
  explicit DoubleKey(int code) : CDssKey(code) { ++g_alive; }
  ~DoubleKey() override { --g_alive; }
  void LoadFromFile(QYX_FileHelper::xmlElement* itemdata) override {
    // Without itemdata the key keeps its initial state: loaded false, an empty label and selected
    // -1. Tests use loaded to tell a key that read attributes from one that was merely created.
    if (itemdata == nullptr) return;
    loaded = true;
    const DssKeyItemData d = DssKey_ReadItemData(m_iType, itemdata);
    m_strLabel = d.label;
    selected = d.selectedIndex;
  }
  bool OnKeyPress() override { return true; }
  void SetDataForUI(DssKeyLogicData* record, bool useDefaultLabel) override {
    if (record == nullptr) return;
    record->m_iType = m_iType;
    record->m_iIndex = m_iIndex;
    // A label from the file wins. With none, the flag decides between the marked default,
    // "?`03Key" for the three letters of Key, and an empty label.
    record->m_strLabel = m_strLabel.empty() && useDefaultLabel ? AddTranslateFlag("Key") : m_strLabel;
    // The status is fixed at 0 so that a different value seen by the module must have been put in
    // after this call.
    record->m_iStatus = 0;
    if (m_iType == DT_LOCALGROUP || m_iType == DT_BSGROUP) record->m_iSelectedIndex = selected;
  }
  bool OnTimer(unsigned id) override {
    // The id is noted before the answer, so declined timers are listed too. An ownTimer left at 0
    // matches no timer the tests send, but it would claim an id of 0.
    offered.push_back(id);
    return id == ownTimer;
  }
  bool loaded = false;
  int selected = -1;
  unsigned ownTimer = 0;
  std::vector<unsigned> offered;
};

// A session key dialling a fixed number.
class DoubleSessionKey : public CDssKeyBindSession {
 public:
  DoubleSessionKey() : CDssKeyBindSession(DT_SPEEDDIAL) { ++g_alive; }
  ~DoubleSessionKey() override { --g_alive; }
  void LoadFromFile(QYX_FileHelper::xmlElement*) override {}
  // A press goes straight to the base class's dialling routine, the one the tests also call
  // directly.
  bool OnKeyPress() override { return CallOutByDsskey(); }
  void SetDataForUI(DssKeyLogicData* record, bool) override {
    if (record) record->m_iType = m_iType;
  }
  std::string GetCallOutNumber() override { return "100"; }
};

// A creator takes no argument and so cannot be told which code to make. The template gives each
// code a function of its own, and the caller owns the new key.
template <int Code>
CDssKey* MakeDouble() {
  return new DoubleKey(Code);
}

// The doubles take the place of the conference and LDAP keys' creators
// for each test (N/A is the library's own); the library's come back after.
struct Swap {
  DssKey_Type code;
  DssKeyCreator creator;
};
const Swap kDoubles[] = {{DT_CONF, &MakeDouble<DT_CONF>}, {DT_LDAP, &MakeDouble<DT_LDAP>}};

// A memory bank that keeps copies of the records it shows.
class TestModule : public CBaseModule {
 public:
  TestModule() : CBaseModule(DMT_MEMKEY_MODULE) {}
  std::string GetFullPath() const override { return kDssKeyMemKeyFile; }
  int GetKeyNum() const override { return GetMemKeyNum(); }
  void ShowDsskey(DssKeyLogicData* record) override {
    if (record) shown.push_back(*record);
  }
  // Positions in this bank and key indexes are the same, so no offset is added.
  int GetOffsetKeyIndex(int index) const override { return index; }
  bool OnLineStateChange(QYX_MsgQueueHelper::msgObject&) override { return true; }
  // Gives null for a position out of range and also for a key that is not a DoubleKey, such as the
  // library's N/A key. Tests may follow the pointer only where the file holds a conference or LDAP
  // code.
  DoubleKey* Key(int i) const { return dynamic_cast<DoubleKey*>(GetDSSKey(i)); }
  std::vector<DssKeyLogicData> shown;
};

std::string KeyFile(const std::string& items) { return "<dsskey>" + items + "</dsskey>"; }

class KeyBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DssKey_SetCreator returns the creator it displaces. It is kept at the same position as its
    // entry in kDoubles, which is how TearDown finds the right one to put back; otherwise the
    // doubles would stay in the factory for later tests.
    for (std::size_t i = 0; i < std::size(kDoubles); ++i)
      saved_[i] = DssKey_SetCreator(kDoubles[i].code, kDoubles[i].creator);
    velmora_test::Reset();
    ondrel_test::Reset();
    kolbrin_TestReset();
    qyx::TraceClear();
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kDoubles); ++i) DssKey_SetCreator(kDoubles[i].code, saved_[i]);
    CContactGroupController::ReleaseInstance();
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
  }
  DssKeyCreator saved_[std::size(kDoubles)] = {};
};

// ---- Translation marker -----------------------------------------------------------

TEST(TranslateFlag, MarkerLengthAndText) {
  // The number after the marker is the length of the text: Conference has 10 characters and "Line
  // " has 5, its trailing space included. Two digits are the minimum width, so 100 characters give
  // three. Null is treated as empty text.
  EXPECT_EQ("?`10Conference", AddTranslateFlag("Conference"));
  EXPECT_EQ("?`00", AddTranslateFlag(""));
  EXPECT_EQ("?`00", AddTranslateFlag(nullptr));
  EXPECT_EQ("?`05Line ", AddTranslateFlag("Line "));
  const std::string hundred(100, 'x');
  EXPECT_EQ("?`100" + hundred, AddTranslateFlag(hundred.c_str()));
}

// ---- Dialling routine ---------------------------------------------------------------

TEST_F(KeyBaseTest, NoFocusedSessionCallsOutWithTheKey) {
  for (int placed : {1, 0}) {
    SCOPED_TRACE(placed);
    velmora_test::Reset();
    ondrel_test::Reset();
    // The scripted answer decides the rest. With 1 the routine returns true and redraws once; with
    // 0 it returns false and leaves the screen alone, though the call was tried in both rounds.
    velmora_test::SetResult("talkLogic_CallOut(key)", placed);
    DoubleSessionKey key;
    EXPECT_EQ(placed != 0, key.CallOutByDsskey());
    const auto calls = velmora_test::CallsOf("talkLogic_CallOut(key)");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(Ptr(static_cast<void*>(&key)), calls[0].args.at(0));
    EXPECT_EQ(placed ? 1u : 0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
    EXPECT_EQ(placed ? 1u : 0u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
  }
}

TEST_F(KeyBaseTest, SessionCasesOfTheDiallingRoutine) {
  // Each row sets up a way the key can relate to the focused session and names the one session
  // operation expected from it. For "bound elsewhere" the key is bound to the second session, so
  // SwitchToBoundDsskey must receive that session, after one ProcessBeforeSwitchSession call.
  struct Case {
    const char* what;
    bool bind;         // bind the key to a session
    bool bindFocused;  // ...the focused one, else a second one
    bool allowNew;
    const char* clears;  // operation that clears the redraw flag
    bool result;
    const char* operation;  // expected session operation, "" none
    bool redrawn;
  } cases[] = {
      {"unbound", false, false, true, "", true, "CBaseSession::ProcessUnboundDsskey", true},
      {"unbound, no new call", false, false, false, "", false, "", false},
      {"bound and focused", true, true, true, "", true, "CBaseSession::ProcessBoundDsskey", true},
      {"bound elsewhere", true, false, true, "", true, "CBaseSession::SwitchToBoundDsskey", true},
      {"redraw cleared", false, false, true, "CBaseSession::ProcessUnboundDsskey", true,
       "CBaseSession::ProcessUnboundDsskey", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    velmora_test::Reset();
    ondrel_test::Reset();
    CSingleSession* focused = talklogic_test::AddSingleSession(talklogic_test::kTalk);
    CSingleSession* other = talklogic_test::AddSingleSession(talklogic_test::kTalk);
    talklogic_test::SetFocusedSession(focused);
    velmora_test::SetResult("CSessionManager::IsAllowCreateNewCall", c.allowNew ? 1 : 0);
    // Makes the named operation clear the redraw flag. The call still succeeds, but neither
    // Ondrel_ReturnToIdle nor UpdateWnd may follow. The setting is taken back at the end of the
    // round so that it cannot affect a later case.
    if (*c.clears) talklogic_test::SetClearsRedraw(c.clears, true);
    // The key belongs to the round: it is destroyed before the next Reset, so no binding to it is
    // carried into the following row.
    DoubleSessionKey key;
    if (c.bind) talklogic_test::Bind(&key, c.bindFocused ? focused : other);
    EXPECT_EQ(c.result, key.CallOutByDsskey());
    // Once a session has the focus the plain call-out is not used, even when a new call is
    // refused.
    EXPECT_EQ(0u, velmora_test::CountOf("talkLogic_CallOut(key)"));
    if (*c.operation) {
      const auto calls = velmora_test::CallsOf(c.operation);
      ASSERT_EQ(1u, calls.size());
      // The operation must act on the session the key is bound to. For an unbound key that is the
      // focused one.
      EXPECT_EQ(Ptr(c.bind && !c.bindFocused ? other : focused), calls[0].args.at(0));
      EXPECT_EQ(Ptr(&key), calls[0].args.at(1));
    }
    EXPECT_EQ(c.bind && !c.bindFocused ? 1u : 0u,
              velmora_test::CountOf("CSessionManager::ProcessBeforeSwitchSession"));
    EXPECT_EQ(c.redrawn ? 1u : 0u, ondrel_test::CountOf("Ondrel_ReturnToIdle"));
    EXPECT_EQ(c.redrawn ? 1u : 0u, velmora_test::CountOf("CTalklogicManager::UpdateWnd"));
    if (*c.clears) talklogic_test::SetClearsRedraw(c.clears, false);
  }
}

TEST_F(KeyBaseTest, DestroyedSessionKeyLeavesNoBinding) {
  CSingleSession* session = talklogic_test::AddSingleSession(talklogic_test::kTalk);
  auto* key = new DoubleSessionKey();
  talklogic_test::Bind(key, session);
  ASSERT_EQ(1, talklogic_test::BindingCount());
  // Deleted by hand, not at the end of a scope, so that the binding count can be read afterwards.
  // It falls from 1 to 0 through a single DeleteBindByDsskey call.
  delete key;
  EXPECT_EQ(0, talklogic_test::BindingCount());
  EXPECT_EQ(1u, velmora_test::CountOf("CDsskeyBindManager::DeleteBindByDsskey"));
}

TEST_F(KeyBaseTest, UpdateStatusShowsTheGivenStatusThroughTheModule) {
  TestModule module;
  // Declared after the module, so the key is destroyed first and its module pointer stays valid
  // for its whole life.
  DoubleKey key(DT_CONF);
  key.InitDssKey(4, &module);
  key.UpdateStatus(2);
  ASSERT_EQ(1u, module.shown.size());
  EXPECT_EQ(2, module.shown[0].m_iStatus);  // the key computed 0
  EXPECT_EQ(4, module.shown[0].m_iIndex);
  EXPECT_EQ("?`03Key", module.shown[0].m_strLabel);  // default label asked for
  EXPECT_TRUE(key.IsStatusCtrlByRemote() == false);
}

// ---- Module core ----------------------------------------------------------------------

TEST_F(KeyBaseTest, FactoryMakesRegisteredCodesAndWarnsForOthers) {
  TestModule module;
  CDssKey* conf = module.CreateDsskey(DT_CONF);
  ASSERT_NE(nullptr, conf);
  EXPECT_EQ(DT_CONF, conf->GetDsskeyType());
  // CreateDsskey does not add the key to the module; whoever asked for it must delete it.
  delete conf;
  for (int code : {26, -1}) {
    qyx::TraceClear();
    EXPECT_EQ(nullptr, module.CreateDsskey(code));
    EXPECT_EQ(1u, qyx::TraceCount(qyx::TraceKind::Trace,
                                  "[DSSKEY][***Warning:CreateDsskey()***] Invalid Dsskey Type [" +
                                      std::to_string(code) + "]"));
  }
  // Refused because SetUp has already put a creator in place for this code. Replacing one takes
  // DssKey_SetCreator.
  EXPECT_FALSE(DssKey_RegisterCreator(DT_CONF, &MakeDouble<DT_CONF>));  // one creator a code
  // The seam: a code's creator swapped and put back; null leaves none.
  DssKeyCreator before = DssKey_SetCreator(DT_HOLD, &MakeDouble<DT_HOLD>);
  CDssKey* hold = module.CreateDsskey(DT_HOLD);
  ASSERT_NE(nullptr, dynamic_cast<DoubleKey*>(hold));
  delete hold;
  // Each call returns what was there before: first the double set above, then, after null has
  // emptied the place, null. The last call restores the creator saved at the start.
  EXPECT_EQ(&MakeDouble<DT_HOLD>, DssKey_SetCreator(DT_HOLD, nullptr));
  EXPECT_FALSE(DssKey_HasCreator(DT_HOLD));
  EXPECT_EQ(nullptr, DssKey_SetCreator(DT_HOLD, before));
  // For a code outside the table the call stores nothing and returns null, so the code still has
  // no creator.
  EXPECT_EQ(nullptr, DssKey_SetCreator(26, &MakeDouble<26>));
  EXPECT_FALSE(DssKey_HasCreator(26));
  EXPECT_TRUE(DssKey_HasCreator(DT_NA) && DssKey_HasCreator(DT_LINE) && DssKey_HasCreator(DT_SPEEDDIAL));
  EXPECT_FALSE(DssKey_RegisterCreator(26, &MakeDouble<26>));
  EXPECT_FALSE(DssKey_RegisterCreator(DT_HOLD, nullptr));
}

TEST_F(KeyBaseTest, LoadShowsEveryKeyAndAPartialReloadWithAnInvalidCodeLeavesTheDefaultKey) {
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile("<item type=\"1\"><itemdata label=\"Conf\"/></item>"
                                                "<item type=\"26\"/><item type=\"38\"/>"));
  {
    // The module lives in an inner block so that its destructor has run by the time the last
    // g_alive check is made.
    TestModule module;
    // The middle item has code 26, which makes no key. The load reports a repair and puts an N/A
    // key there, so the positions of the other keys do not shift.
    EXPECT_EQ(DSSKEY_LOAD_REPAIRED, module.LoadFromFile());
    ASSERT_EQ(3, module.KeyCount());
    EXPECT_EQ(DT_NA, module.GetDSSKey(1)->GetDsskeyType());
    EXPECT_TRUE(module.Key(0)->loaded);
    ASSERT_EQ(3u, module.shown.size());
    EXPECT_EQ("Conf", module.shown[0].m_strLabel);
    EXPECT_EQ("?`03Key", module.shown[2].m_strLabel);
    EXPECT_EQ(nullptr, module.GetDSSKey(3));
    EXPECT_EQ(nullptr, module.GetDSSKey(-1));

    // The file changes behind the module; key 2 gets an invalid code.
    testkit::WriteFile(kDssKeyMemKeyFile, KeyFile("<item type=\"1\"/><item type=\"0\"/><item type=\"43\"/>"));
    module.shown.clear();
    // Only key 2 is read again. The new file also drops the label of key 0, yet a single record is
    // shown. The LDAP double at position 2 is destroyed, and its N/A replacement is not counted in
    // g_alive, which falls from 2 to 1.
    EXPECT_EQ(1, DssKey_UpdateKeysInfo("2", 1, nullptr, &module));
    ASSERT_NE(nullptr, module.GetDSSKey(2));
    EXPECT_EQ(DT_NA, module.GetDSSKey(2)->GetDsskeyType());
    EXPECT_EQ(2, module.GetDSSKey(2)->GetDsskeyIndex());
    EXPECT_EQ(&module, module.GetDSSKey(2)->GetModule());
    ASSERT_EQ(1u, module.shown.size());
    EXPECT_EQ(1, g_alive);  // the old key went; the conference double is left

    // A valid code without itemdata: a new key that read nothing.
    testkit::WriteFile(kDssKeyMemKeyFile, KeyFile("<item type=\"38\"/>"));
    // The file now holds one item, but updating key 0 leaves the other two keys in the module, as
    // the list of three below shows.
    EXPECT_EQ(1, DssKey_UpdateKeysInfo("0", 1, nullptr, &module));
    EXPECT_EQ(DT_LDAP, module.GetDSSKey(0)->GetDsskeyType());
    EXPECT_FALSE(module.Key(0)->loaded);

    std::list<DssKeyLogicData> list;
    // An entry is put in beforehand to show that the list is replaced: appending would give four
    // records, not three.
    list.push_back(DssKeyLogicData());
    module.SetDataListToUI(list);
    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(DT_LDAP, list.front().m_iType);
    EXPECT_EQ(2, list.back().m_iIndex);
  }
  EXPECT_EQ(0, g_alive);  // the module destroyed its keys
}

TEST_F(KeyBaseTest, TimersAreOfferedKeyByKeyUntilOneTakesIt) {
  testkit::WriteFile(kDssKeyMemKeyFile, KeyFile("<item type=\"1\"/><item type=\"1\"/><item type=\"1\"/>"));
  TestModule module;
  ASSERT_EQ(DSSKEY_LOAD_DONE, module.LoadFromFile());
  module.Key(1)->ownTimer = 77;
  // No key owns 5, so all three are offered it and the module answers false. For 77, key 0
  // declines and key 1 accepts, which ends the round before key 2.
  EXPECT_FALSE(module.OnTimer(5));
  EXPECT_TRUE(module.OnTimer(77));
  EXPECT_EQ((std::vector<unsigned>{5, 77}), module.Key(0)->offered);
  EXPECT_EQ((std::vector<unsigned>{5, 77}), module.Key(1)->offered);
  EXPECT_EQ((std::vector<unsigned>{5}), module.Key(2)->offered);  // not offered after the owner
}

}  // namespace
