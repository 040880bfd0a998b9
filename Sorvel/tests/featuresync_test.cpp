// Hosted feature-key synchronisation: incoming CSTA events applied to DND,
// call forward and the agent state; outgoing SetDoNotDisturb and
// SetForwarding documents; subscription flags.
#include "Sorvel/featuresync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Sorvel/sorvel.h"
#include "callfeature_support.h"
#include "qyx/xmltree.h"

using NS_CU::CFeatureSyncManager;
using sorveltest::SentEvents;

namespace sorveltest {

// The feature-sync manager's own push; the recording sink takes those of DND
// and call forward.
inline bool LibrarySyncToServer(int syncType) { return Sorvel_SyncToServer(syncType); }

}  // namespace sorveltest

namespace {

const char kCsta[] = "http://www.ecma-international.org/standards/ecma-323/csta/ed3";
// Serves both ways: it heads the incoming test events and is the exact start expected of outgoing
// documents.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

// Name and body go in unchanged, so a caller can try wrong letter case or leave out elements. The
// device number is the same everywhere; the account is chosen by the message that carries the
// document.
std::string Event(const std::string& name, const std::string& body) {
  return std::string(kDecl) + "\n<" + name + " xmlns=\"" + kCsta + "\">\n  <device>1001</device>\n" + body +
         "</" + name + ">\n";
}

std::string DndEvent(const std::string& value) {
  return Event("DoNotDisturbEvent", "  <doNotDisturbOn>" + value + "</doNotDisturbOn>\n");
}

// A null argument leaves its element out altogether, which is not the same as an empty element.
// The rows without a target or ringCount rely on this.
std::string ForwardEvent(const char* status, const char* type, const char* target, const char* rings) {
  std::string body;
  if (status) body += std::string("<forwardStatus>") + status + "</forwardStatus>";
  if (type) body += std::string("<forwardingType>") + type + "</forwardingType>";
  if (target) body += std::string("<forwardTo>") + target + "</forwardTo>";
  if (rings) body += std::string("<ringCount>") + rings + "</ringCount>";
  return Event("ForwardingEvent", body);
}

// The element children of a parsed document's root: {name, text}.
struct Child {
  std::string name;
  std::string text;
  // Vectors of children are compared with this, so the order of the elements counts as well as
  // their names and texts.
  bool operator==(const Child& o) const { return name == o.name && text == o.text; }
};
// Found by GoogleTest through the argument type; a failed comparison then prints name=text instead
// of raw bytes.
void PrintTo(const Child& c, std::ostream* os) { *os << c.name << "=" << c.text; }

// Two directions are tested. Incoming, a document is posted from the SIP thread to the GUI thread,
// where the manager applies it to CDND, CForward or the agent state. Outgoing, a sync type is
// turned into a document and posted to the line's thread. In the first direction nothing may come
// back out to the service.
class FeatureSyncTest : public sorveltest::SorvelTest {
 protected:
  void SetUp() override {
    SorvelTest::SetUp();
    // A manager left over from earlier is dropped before the settings are written, so that Start
    // creates one which finds them in place.
    CFeatureSyncManager::ReleaseInstance();
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", "1");
    kolbrin_TestSetValue("DndOnCode", "*78");
    kolbrin_TestSetValue("DndOffCode", "*79");
  }
  void TearDown() override {
    // The manager goes before the base fixture's own clean-up.
    CFeatureSyncManager::ReleaseInstance();
    SorvelTest::TearDown();
  }

  // Account 0 ("pbx") registered and the default, subscribed; DND and call
  // forward and the manager created; records cleared.
  testkit::Peer& Start(bool subscribed = true) {
    testkit::Peer& line = UseAccount(0, "pbx");
    // Outgoing documents need this flag as well as the setting, so a test that sends depends on
    // the default of true.
    Account(0)->SetSyncSubscribeResult(subscribed);
    // Both features are created before the records are cleared. Otherwise the start-up effects of
    // a stored "1", such as the *78 call, would be counted as effects of the event under test.
    NS_CU::CDND::GetInstance();
    NS_CU::CForward::GetInstance();
    CFeatureSyncManager::GetInstance();
    Invites(line);
    line.Clear();
    sorveltest::ClearRecords();
    return line;
  }
  static CAccount* Account(int id) { return CAccountManager::GetInstance().GetAccountByAccountId(id); }

  // The SIP side posts a message to the GUI thread, which handles it.
  void FromSip(unsigned id, int accountId, int lParam, const std::string& extra = std::string()) {
    ASSERT_TRUE(Line(0).PostFrom(testkit::AppThreadHandle(), id, accountId, lParam, extra));
    testkit::Pump();
  }

  // The documents posted to the line's SIP client thread (0x4001C).
  static std::vector<std::string> Posted(testkit::Peer& line) {
    // Documents arrive on another thread; the empty job makes sure those already posted are in the
    // list.
    line.RunOnPeer([] {});
    std::vector<std::string> out;
    for (const testkit::PeerMessage& m : line.MessagesWithId(SORVEL_MSG_SYNC_TO_SERVER)) {
      // The receiver gets the length in lParam, and it must equal the bytes of the text with no
      // terminator counted.
      EXPECT_EQ(static_cast<QYX_MsgQueueHelper::msgLParam>(m.extra.size()), m.lParam);
      out.push_back(m.extra);
    }
    return out;
  }

  // Root name, its xmlns and its element children of a document text
  // (after the declaration).
  static std::vector<Child> Parse(const std::string& text, std::string* root, std::string* xmlns) {
    // The document is local, so names and values are copied into strings before it goes out of
    // scope.
    QYX_FileHelper::xmlDocument doc;
    std::vector<Child> out;
    EXPECT_TRUE(doc.ParseDocument(text.c_str(), static_cast<int>(text.size())));
    QYX_FileHelper::xmlElement* r = doc.GetFirstChildElement();
    EXPECT_NE(nullptr, r);
    // An ASSERT cannot be used in a function that returns a value, so a missing root is reported
    // and then left here, with root and xmlns unchanged.
    if (!r) return out;
    *root = r->GetName();
    *xmlns = r->GetAttributeValue("xmlns").c_str() ? r->GetAttributeValue("xmlns").c_str() : "";
    for (QYX_FileHelper::xmlElement* c = r->GetFirstChildElement(); c; c = c->GetNextSiblingElement()) {
      // c_str() may be null for a value that is not there, and building a std::string from null is
      // undefined, hence the fallback to "". An empty forwardDN is compared as "" this way.
      QYX_FileHelper::xmlString v = c->GetValue();
      out.push_back({c->GetName(), v.c_str() ? v.c_str() : ""});
    }
    return out;
  }

  // Only the presence of a DND entry counts here; its text is not looked at.
  static bool DndShown() {
    for (const sorveltest::Shown& s : sorveltest::ShownStatuses())
      if (s.id == PS_STATE_DND) return true;
    return false;
  }
};

// "TRUE" and "false" show that the letter case of the value does not matter. The event runs
// through the normal switch, so the *78 code and the action URL still go out, but neither the
// recorded pushes nor the posted documents may show a reply to the service. The account's flag
// follows the state.
TEST_F(FeatureSyncTest, DndEventSwitchesDndWithoutPushingBack) {
  testkit::Peer& line = Start();
  FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, DndEvent("TRUE"));

  EXPECT_EQ(1, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_TRUE(DndShown());
  EXPECT_EQ(std::vector<int>{18}, SentEvents());
  EXPECT_EQ(std::vector<std::string>{"sip:*78@pbx"}, Invites(line));
  EXPECT_TRUE(Account(0)->GetDNDSyncAndOnStatus());
  EXPECT_TRUE(syncserver_double::Calls().empty()) << "an event from the service is not echoed";
  EXPECT_TRUE(Posted(line).empty());

  // The lists of events and pushes start afresh, so 19 must come from the second event alone.
  sorveltest::ClearRecords();
  FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, DndEvent("false"));
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_FALSE(DndShown());
  EXPECT_EQ(std::vector<int>{19}, SentEvents());
  EXPECT_FALSE(Account(0)->GetDNDSyncAndOnStatus());
  EXPECT_TRUE(syncserver_double::Calls().empty());
  EXPECT_TRUE(Posted(line).empty());
}

// Values ignore letter case, but event and element names must match exactly. The document without
// its closing tag fails to parse. In the last row the padding alone has the maximum size, so the
// surrounding elements push the whole document over it.
TEST_F(FeatureSyncTest, DndEventsThatChangeNothing) {
  struct Case {
    const char* label;
    const char* sync;
    const char* allowance;
    std::string document;
    int accountId;
  } cases[] = {
      {"synchronisation off", "0", "1", DndEvent("true"), 0},
      {"DND forbidden", "1", "0", DndEvent("true"), 0},
      {"value not a boolean", "1", "1", DndEvent("yes"), 0},
      {"value missing", "1", "1", Event("DoNotDisturbEvent", ""), 0},
      {"event name in another case", "1", "1",
       Event("doNotDisturbEvent", "<doNotDisturbOn>true</doNotDisturbOn>"), 0},
      {"child name in another case", "1", "1",
       Event("DoNotDisturbEvent", "<DoNotDisturbOn>true</DoNotDisturbOn>"), 0},
      {"unknown account", "1", "1", DndEvent("true"), 9},
      {"not XML", "1", "1", "<DoNotDisturbEvent><doNotDisturbOn>true</doNotDisturbOn>", 0},
      {"over the size limit", "1", "1",
       Event("DoNotDisturbEvent", "<doNotDisturbOn>true</doNotDisturbOn><!--" +
                                      std::string(NS_CU::kMaxSyncDocumentSize, 'x') + "-->"),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Instances go before the row's settings are written, so that Start works with this row's
    // values and not with those of the row before.
    CFeatureSyncManager::ReleaseInstance();
    sorveltest::ReleaseStatusLibrary();
    kolbrin_TestSetValue("DndStauts", "0");
    kolbrin_TestSetValue("DndAllowance", c.allowance);
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", c.sync);
    testkit::Peer& line = Start();
    // For account 9 the message still arrives, and account 0 must stay untouched: an unknown
    // account does not fall back to the default.
    FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, c.accountId, 0, c.document);
    EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
    EXPECT_FALSE(DndShown());
    EXPECT_TRUE(SentEvents().empty());
    EXPECT_TRUE(Invites(line).empty());
    EXPECT_FALSE(Account(0)->GetDNDSyncAndOnStatus());
  }
}

// Status values ignore letter case ("TRUE", "False"); types and event names do not. For no answer,
// a ringCount of 12 becomes the delay and a missing one sets it to 0. For the other types the
// delay stays at 30, even when busy brings a ringCount of 9. Switching on needs a target, while
// switching off without one empties the stored target.
TEST_F(FeatureSyncTest, ForwardingEventsFollowTheirTypeAndValues) {
  struct Case {
    const char* label;
    std::string document;
    bool applied;
    const char* switchKey;  // the type's switch afterwards
    int switchValue;
    const char* targetKey;
    const char* target;
    int delay;  // NoAnswerForwardDelayTime afterwards
    bool faFlag;
  } cases[] = {
      {"no answer on, no ringCount", ForwardEvent("true", "forwardNoAns", "1234", nullptr), true,
       "NoAnswerForwardSwitch", 1, "NoAnswerForwardTarget", "1234", 0, false},
      {"no answer on with ringCount", ForwardEvent("TRUE", "forwardNoAns", "1234", "12"), true,
       "NoAnswerForwardSwitch", 1, "NoAnswerForwardTarget", "1234", 12, false},
      {"busy on", ForwardEvent("true", "forwardBusy", "55", "9"), true, "BusyForwardSwitch", 1,
       "BusyForwardTarget", "55", 30, false},
      {"always on", ForwardEvent("true", "forwardImmediate", "777", nullptr), true, "AlwaysForwardSwitch", 1,
       "AlwaysForwardTarget", "777", 30, true},
      {"always off without target empties it", ForwardEvent("False", "forwardImmediate", nullptr, nullptr),
       true, "AlwaysForwardSwitch", 0, "AlwaysForwardTarget", "", 30, false},
      {"type in another case", ForwardEvent("true", "ForwardBusy", "55", nullptr), false, "BusyForwardSwitch",
       0, "BusyForwardTarget", "old-busy", 30, false},
      {"unknown type", ForwardEvent("true", "forwardAll", "55", nullptr), false, "BusyForwardSwitch", 0,
       "BusyForwardTarget", "old-busy", 30, false},
      {"on without a target", ForwardEvent("true", "forwardBusy", nullptr, nullptr), false,
       "BusyForwardSwitch", 0, "BusyForwardTarget", "old-busy", 30, false},
      {"status not a boolean", ForwardEvent("on", "forwardBusy", "55", nullptr), false, "BusyForwardSwitch",
       0, "BusyForwardTarget", "old-busy", 30, false},
      {"event name in another case",
       Event("forwardingEvent",
             "<forwardStatus>true</forwardStatus><forwardingType>forwardBusy"
             "</forwardingType><forwardTo>55</forwardTo>"),
       false, "BusyForwardSwitch", 0, "BusyForwardTarget", "old-busy", 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CFeatureSyncManager::ReleaseInstance();
    sorveltest::ReleaseStatusLibrary();
    // The starting values differ from what the rows expect to be applied. Always forward begins
    // switched on, so the "off" row has something to change, and "old-busy" shows when a refused
    // event left the target alone.
    kolbrin_TestSetValue("AlwaysForwardSwitch", "1");
    kolbrin_TestSetValue("AlwaysForwardTarget", "old-always");
    kolbrin_TestSetValue("BusyForwardSwitch", "0");
    kolbrin_TestSetValue("BusyForwardTarget", "old-busy");
    kolbrin_TestSetValue("NoAnswerForwardSwitch", "0");
    kolbrin_TestSetValue("NoAnswerForwardTarget", "");
    kolbrin_TestSetValue("NoAnswerForwardDelayTime", "30");
    testkit::Peer& line = Start();
    // The flag starts as the opposite of faFlag. "always on" expects true, so it starts false and
    // has to be set; the busy rows start true and must still be true afterwards.
    Account(0)->SetFASyncAndOnStatus(!c.faFlag);
    FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, c.document);

    EXPECT_EQ(c.switchValue, kolbrin_GetConfigInt(c.switchKey));
    EXPECT_EQ(c.target, kolbrin_GetConfigString(c.targetKey));
    EXPECT_EQ(c.delay, kolbrin_GetConfigInt("NoAnswerForwardDelayTime"));
    // The key tells which type the row is about. Rows for the other two types expect the starting
    // value back.
    if (std::string(c.switchKey) == "AlwaysForwardSwitch") {
      EXPECT_EQ(c.faFlag, Account(0)->GetFASyncAndOnStatus());
    } else {
      EXPECT_EQ(!c.faFlag, Account(0)->GetFASyncAndOnStatus()) << "only always forward sets the flag";
    }
    // Refused events must not raise an action URL. For applied rows the URLs are not checked here.
    if (!c.applied) {
      EXPECT_TRUE(SentEvents().empty());
    }
    EXPECT_TRUE(syncserver_double::Calls().empty()) << "an event from the service is not echoed";
    EXPECT_TRUE(Posted(line).empty());
  }
}

// The same event would be applied if forwarding were allowed. Switch and target were not written
// by the test, so 0 and empty mean that the event stored neither.
TEST_F(FeatureSyncTest, ForwardingEventIgnoredWhileForwardingIsForbidden) {
  kolbrin_TestSetValue("ForwardAllowance", "0");
  Start();
  FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, ForwardEvent("true", "forwardBusy", "55", nullptr));
  EXPECT_EQ(0, kolbrin_GetConfigInt("BusyForwardSwitch"));
  EXPECT_EQ("", kolbrin_GetConfigString("BusyForwardTarget"));
}

// Logged on and not ready both give 3: an agent who has just logged on is not ready yet. Ready
// gives 2 and logged off 1. A wrong first letter or an unknown agent event gives no notification.
TEST_F(FeatureSyncTest, AgentEventsNotifyTheGuiWithTheirState) {
  Start();
  struct Case {
    const char* name;
    int state;  // 0: no notification
  } cases[] = {
      {"AgentLoggedOnEvent", 3},  {"AgentReadyEvent", 2}, {"AgentNotReadyEvent", 3},
      {"AgentLoggedOffEvent", 1}, {"agentReadyEvent", 0}, {"AgentBusyEvent", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so that a count of one cannot come from the row before.
    qyxmsghandler::NotificationClear();
    FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, Event(c.name, "<agentID>42</agentID>"));
    std::vector<qyxmsghandler::Notification> notes;
    // Other notifications may be recorded as well, so they are filtered by id before counting.
    for (const auto& n : qyxmsghandler::NotificationSnapshot())
      if (n.id == SORVEL_MSG_AGENT_STATE) notes.push_back(n);
    if (c.state == 0) {
      EXPECT_TRUE(notes.empty());
      continue;
    }
    ASSERT_EQ(1u, notes.size());
    // The event came in for account 0, yet the notification carries -1 and so does not tell the
    // GUI which account it was.
    EXPECT_EQ(-1, notes[0].wParam);
    EXPECT_EQ(c.state, notes[0].lParam);
    EXPECT_FALSE(notes[0].sync);
  }
}

// Only an lParam of 1 counts as subscribed: 2 clears the flag just as 0 does. With synchronisation
// off the result is not stored, and a result for account 5 leaves account 0 as it was.
TEST_F(FeatureSyncTest, SubscriptionResultIsStoredWhileSynchronisationIsOn) {
  struct Case {
    const char* sync;
    int accountId;
    int lParam;
    bool before;
    bool after;
  } cases[] = {
      {"1", 0, 1, false, true},  {"1", 0, 0, true, false},  {"1", 0, 2, true, false},
      {"0", 0, 1, false, false}, {"1", 5, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sync) + "/" + std::to_string(c.accountId) + "/" + std::to_string(c.lParam));
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", "1");
    Start(c.before);
    // Written after Start and without a change message, so the flag still has its starting value
    // when the result arrives.
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", c.sync);
    FromSip(SORVEL_MSG_SYNC_SUBSCRIBE_RESULT, c.accountId, c.lParam);
    EXPECT_EQ(c.after, Account(0)->GetSyncSubscribeResult());
  }
}

TEST_F(FeatureSyncTest, BusyForwardingDocumentReadsTypeStateAndTarget) {
  kolbrin_TestSetValue("BusyForwardSwitch", "1");
  kolbrin_TestSetValue("BusyForwardTarget", "55");
  testkit::Peer& line = Start();
  ASSERT_TRUE(sorveltest::LibrarySyncToServer(SORVEL_SYNC_FORWARD_BUSY));
  // The document is posted to another thread, so the test waits for it before reading the list.
  ASSERT_TRUE(line.WaitForCount(SORVEL_MSG_SYNC_TO_SERVER, 1));
  std::vector<testkit::PeerMessage> msgs = line.MessagesWithId(SORVEL_MSG_SYNC_TO_SERVER);
  ASSERT_EQ(1u, msgs.size());
  EXPECT_EQ(0, msgs[0].wParam);
  const std::string& text = msgs[0].extra;
  EXPECT_EQ(static_cast<QYX_MsgQueueHelper::msgLParam>(text.size()), msgs[0].lParam);
  // rfind with position 0 can match only at the very start, which makes this a prefix check.
  EXPECT_EQ(0u, text.rfind(kDecl, 0)) << text;
  EXPECT_EQ(std::string::npos, text.find('\n'));
  // The length must not take in a terminating zero, which would otherwise become part of the text
  // sent.
  EXPECT_EQ(std::string::npos, text.find('\0'));
  EXPECT_EQ('<', text[std::string(kDecl).size()]) << "the document follows the declaration directly";

  std::string root, xmlns;
  std::vector<Child> children = Parse(text, &root, &xmlns);
  EXPECT_EQ("SetForwarding", root);
  EXPECT_EQ(kCsta, xmlns);
  // The order of the elements is part of the check. Busy forwarding carries no ringCount.
  EXPECT_EQ((std::vector<Child>{
                {"forwardingType", "forwardBusy"}, {"activateForward", "true"}, {"forwardDN", "55"}}),
            children);
}

// Values are read from the config when the document is built. Only no answer adds a ringCount,
// taken from its delay of 15. Always forward is off without a target, and its forwardDN is still
// sent, empty.
TEST_F(FeatureSyncTest, OutgoingDocumentsByType) {
  struct Case {
    int syncType;
    const char* root;
    std::vector<Child> children;
  } cases[] = {
      {SORVEL_SYNC_DND, "SetDoNotDisturb", {{"doNotDisturbOn", "true"}}},
      {SORVEL_SYNC_FORWARD_ALWAYS,
       "SetForwarding",
       {{"forwardingType", "forwardImmediate"}, {"activateForward", "false"}, {"forwardDN", ""}}},
      {SORVEL_SYNC_FORWARD_NO_ANSWER,
       "SetForwarding",
       {{"forwardingType", "forwardNoAns"},
        {"activateForward", "true"},
        {"forwardDN", "8000"},
        {"ringCount", "15"}}},
  };
  kolbrin_TestSetValue("DndStauts", "1");
  kolbrin_TestSetValue("AlwaysForwardSwitch", "0");
  kolbrin_TestSetValue("AlwaysForwardTarget", "");
  kolbrin_TestSetValue("NoAnswerForwardSwitch", "1");
  kolbrin_TestSetValue("NoAnswerForwardTarget", "8000");
  kolbrin_TestSetValue("NoAnswerForwardDelayTime", "15");
  testkit::Peer& line = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.syncType);
    // Documents from earlier rows would otherwise be counted, and posted[0] would be the wrong
    // one.
    line.Clear();
    ASSERT_TRUE(sorveltest::LibrarySyncToServer(c.syncType));
    std::vector<std::string> posted = Posted(line);
    ASSERT_EQ(1u, posted.size());
    std::string root, xmlns;
    EXPECT_EQ(c.children, Parse(posted[0], &root, &xmlns));
    EXPECT_EQ(c.root, root);
    EXPECT_EQ(kCsta, xmlns);
  }
}

TEST_F(FeatureSyncTest, ForbiddenFeaturesAreSentAsOff) {
  kolbrin_TestSetValue("DndStauts", "1");
  kolbrin_TestSetValue("BusyForwardSwitch", "1");
  kolbrin_TestSetValue("BusyForwardTarget", "55");
  testkit::Peer& line = Start();
  // Withdrawn after Start and without a change message. The allowance is looked up when sending,
  // so the documents say false although the switches were stored as 1. The forward target 55 is
  // still sent along.
  kolbrin_TestSetValue("DndAllowance", "0");
  kolbrin_TestSetValue("ForwardAllowance", "0");
  ASSERT_TRUE(sorveltest::LibrarySyncToServer(SORVEL_SYNC_DND));
  ASSERT_TRUE(sorveltest::LibrarySyncToServer(SORVEL_SYNC_FORWARD_BUSY));
  std::vector<std::string> posted = Posted(line);
  ASSERT_EQ(2u, posted.size());
  std::string root, xmlns;
  // Documents arrive in the order of the two calls, so index 0 is DND and index 1 is busy
  // forwarding.
  EXPECT_EQ((std::vector<Child>{{"doNotDisturbOn", "false"}}), Parse(posted[0], &root, &xmlns));
  EXPECT_EQ((std::vector<Child>{
                {"forwardingType", "forwardBusy"}, {"activateForward", "false"}, {"forwardDN", "55"}}),
            Parse(posted[1], &root, &xmlns));
}

// Setting, subscription and a known sync type are all needed. In each row one is missing, the call
// returns false and nothing reaches the line.
TEST_F(FeatureSyncTest, NothingIsSentWithoutSynchronisationSubscriptionOrType) {
  struct Case {
    const char* label;
    const char* sync;
    bool subscribed;
    int syncType;
  } cases[] = {
      {"synchronisation off", "0", true, SORVEL_SYNC_DND},
      {"not subscribed", "1", false, SORVEL_SYNC_DND},
      {"unknown sync type 5", "1", true, 5},
      {"unknown sync type 0", "1", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kolbrin_TestSetValue("BroadsoftFeatureKeySync", c.sync);
    testkit::Peer& line = Start(c.subscribed);
    EXPECT_FALSE(sorveltest::LibrarySyncToServer(c.syncType));
    EXPECT_TRUE(Posted(line).empty());
  }
}

// With this setting all accounts are tried, and the result is true only if each of them was sent
// to. False therefore does not mean that nothing went out: account 0 gets its document although
// account 1 is not subscribed.
TEST_F(FeatureSyncTest, SyncToAllAccountsNeedsEverySubscription) {
  kolbrin_TestSetValue("BroadsoftSyncToAllAccout", "1");
  UseAccounts({{0, "pbx"}, {1, "pbx2"}});
  CFeatureSyncManager::GetInstance();
  Account(0)->SetSyncSubscribeResult(true);
  Account(1)->SetSyncSubscribeResult(false);
  EXPECT_FALSE(sorveltest::LibrarySyncToServer(SORVEL_SYNC_DND));
  EXPECT_EQ(1u, Posted(Line(0)).size());
  EXPECT_TRUE(Posted(Line(1)).empty()) << "the other accounts are still tried";

  // Emptied so that the next count of 1 is the second call's document and not the first one's.
  Line(0).Clear();
  Account(1)->SetSyncSubscribeResult(true);
  EXPECT_TRUE(sorveltest::LibrarySyncToServer(SORVEL_SYNC_DND));
  EXPECT_EQ(1u, Posted(Line(0)).size());
  ASSERT_TRUE(Line(1).WaitForCount(SORVEL_MSG_SYNC_TO_SERVER, 1));
  std::vector<testkit::PeerMessage> msgs = Line(1).MessagesWithId(SORVEL_MSG_SYNC_TO_SERVER);
  ASSERT_EQ(1u, msgs.size());
  // wParam names the account, so it is 1 on the second line.
  EXPECT_EQ(1, msgs[0].wParam);
}

// The flags are cleared when two things hold together: the setting is off and the change message
// has the class 0x25. The first two calls each lack one of them, and the third has both.
TEST_F(FeatureSyncTest, SwitchingSynchronisationOffClearsEveryAccountsFlags) {
  UseAccounts({{0, "pbx"}, {1, "pbx2"}});
  // All three flags are set on both accounts first, as otherwise the final checks for false would
  // pass without any clearing.
  for (int id : {0, 1}) {
    Account(id)->SetSyncSubscribeResult(true);
    Account(id)->SetDNDSyncAndOnStatus(true);
    Account(id)->SetFASyncAndOnStatus(true);
  }
  QYX_MsgQueueHelper::msgObject change(0x10007, 0x25, 0);
  CFeatureSyncManager::GetInstance()->OnConfigChange(change);  // still on: kept
  EXPECT_TRUE(Account(1)->GetSyncSubscribeResult());

  kolbrin_TestSetValue("BroadsoftFeatureKeySync", "0");
  // Sent while the setting is already off, so the flag can survive only because of the class of
  // the message.
  QYX_MsgQueueHelper::msgObject other(0x10007, 0x3F, 0);
  CFeatureSyncManager::GetInstance()->OnConfigChange(other);  // another class: kept
  EXPECT_TRUE(Account(1)->GetSyncSubscribeResult());

  CFeatureSyncManager::GetInstance()->OnConfigChange(change);
  for (int id : {0, 1}) {
    EXPECT_FALSE(Account(id)->GetSyncSubscribeResult());
    EXPECT_FALSE(Account(id)->GetDNDSyncAndOnStatus());
    EXPECT_FALSE(Account(id)->GetFASyncAndOnStatus());
  }
}

TEST_F(FeatureSyncTest, EventsAfterReleaseReachNothing) {
  Start();
  // Counted while the manager is alive. Releasing it must take away exactly two handlers, matching
  // the two messages posted below.
  std::size_t handlers = qyxmsghandler::HandlerCount();
  CFeatureSyncManager::ReleaseInstance();
  EXPECT_EQ(handlers - 2, qyxmsghandler::HandlerCount());
  FromSip(SORVEL_MSG_SYNC_FEATURE_EVENT, 0, 0, DndEvent("true"));
  // A result of 0 would clear the flag if anyone still handled it, so the flag being true at the
  // end shows that nobody did.
  FromSip(SORVEL_MSG_SYNC_SUBSCRIBE_RESULT, 0, 0);
  // PeekInstance returns the pointer without creating an object; GetInstance here would make a new
  // manager and spoil the check.
  EXPECT_EQ(nullptr, CFeatureSyncManager::PeekInstance()) << "a late message recreates nothing";
  EXPECT_EQ(0, kolbrin_GetConfigInt("DndStauts"));
  EXPECT_TRUE(Account(0)->GetSyncSubscribeResult());
}

}  // namespace
