// The directory's function interface and its two message handlers:
// configuration classes, notifications, menu titles, timers.
#include "Directory/directory_api.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Directory/contact_general_model.h"
#include "Sorvel/mediafile.h"
#include "broadsoft_test_util.h"
#include "dialing_shortcut.h"
#include "directory_services.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/timer.h"
#include "qyx/trace.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

// Appends each call instead of keeping the latest title per action, so a test can compare the
// exact sequence and would notice a repeated or extra call.
struct Titles : NS_DIRECTORY::IDirectoryMenuTitles {
  std::vector<std::pair<std::string, std::string>> set;
  void SetTitle(const std::string& action, const std::string& title) override {
    set.emplace_back(action, title);
  }
};

struct Ldap : NS_DIRECTORY::IDirectoryLdap {
  bool on = false;
  // Counts the queries, which lets a test tell "LDAP said no" from "LDAP was never asked".
  int asked = 0;
  bool IsOn() override {
    ++asked;
    return on;
  }
};

// A background reload that never ends by itself.
struct HeldReloader : NS_DIRECTORY::ILocalReloader {
  int started = 0;
  bool StartReload(NS_DIRECTORY::CContactGeneralModel*, const std::string&, const std::string&) override {
    // Answering true without ever reporting an end leaves the controller in its reloading state,
    // which the import test depends on.
    ++started;
    return true;
  }
};

// The notifications of this interface (the remote model's own download-cycle
// notices 1822/1823 left out).
std::vector<unsigned> NotificationIds() {
  // Order and repeats are kept, so an expected {1821, 1721} fixes the sequence as well as the set.
  std::vector<unsigned> ids;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id != 0x71E && n.id != 0x71F) ids.push_back(n.id);
  return ids;
}

// Calls the handler directly on the test's thread, without the bus, so the handler's return value
// comes straight back. wParam is the configuration class and lParam its argument.
int Config(unsigned wParam, long lParam = 0) {
  QYX_MsgQueueHelper::msgObject msg;
  msg.message = DIRECTORY_MSG_CONFIG_CHANGED;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return NS_DIRECTORY::OnDirectoryMessage(msg);
}

// The message number can be replaced, to check that the handler looks at it and not just at the
// timer id.
int Timer(unsigned id, unsigned message = DIRECTORY_MSG_THREAD_TIMER) {
  QYX_MsgQueueHelper::msgObject msg;
  msg.message = message;
  msg.wParam = id;
  return NS_DIRECTORY::OnTimerOut(msg);
}

// The handler is registered as a plain function pointer and can carry no state, so what it
// receives goes into a global. SetUp empties it because it outlives each test.
std::vector<unsigned> g_foreignTimers;
int ForeignTimerHandler(QYX_MsgQueueHelper::msgObject& msg) {
  g_foreignTimers.push_back(static_cast<unsigned>(msg.wParam));
  return 0;
}

class DirectoryApiTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    velmora_test::Reset();
    drimmel_test::Reset();
    drimmel_test::SetNetworkState(0);  // no remote downloads
    kolbrin_TestReset();
    // The directory is handed pointers to fixture members, so TearDown has to take them back
    // before the fixture is destroyed.
    NS_DIRECTORY::SetMenuTitleService(&titles_);
    NS_DIRECTORY::SetLdapService(&ldap_);
    NS_DIRECTORY::SetLocalReloader(&reloader_);
    // Notifications recorded before this point must not count towards the test's own.
    qyxmsghandler::NotificationClear();
    g_foreignTimers.clear();
  }
  // Controllers and models go first, while the services they may call are still installed. The
  // service pointers are then cleared, before the members they point to disappear, and the bus is
  // taken down last.
  void TearDown() override {
    NS_DIRECTORY::CContactBroadSoftController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteController::ReleaseInstance();
    NS_DIRECTORY::CContactRemoteModel::ReleaseInstance();
    CDirectoryShortcut::ReleaseInstance();
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    NS_DIRECTORY::CContactGeneralModel::ReleaseInstance();
    NS_DIRECTORY::SetLocalReloader(nullptr);
    NS_DIRECTORY::SetMenuTitleService(nullptr);
    NS_DIRECTORY::SetLdapService(nullptr);
    testkit::BusTest::TearDown();
  }
  Titles titles_;
  Ldap ldap_;
  HeldReloader reloader_;
};

TEST_F(DirectoryApiTest, ConfigurationClassesAnswerAndNotify) {
  // The empty display_name is what makes the default title "Remote DIR" appear in the expectations
  // below.
  testkit::WriteFile("/config/data/remote_phonebook_list.xml",
                     "<root_remote_phonebook display_name=\"\"><item name=\"R\" url=\"http://127.0.0.1:9/\"/>"
                     "</root_remote_phonebook>");
  // Class 99 stands for one the handler does not know: it answers 0 and sends nothing. Class 39
  // sends two notifications, in the order listed.
  struct Case {
    unsigned wParam;
    long lParam;
    int result;
    std::vector<unsigned> notes;
  } cases[] = {
      {35, 0, 0, {1721}}, {67, 0, 0, {1721}}, {66, 0, 0, {1720}},       {99, 0, 0, {}},
      {38, 9, 0, {1720}}, {41, 0, 1, {1921}}, {39, 0, 1, {1821, 1721}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wParam);
    // Without clearing per row, the second row would see 1721 twice.
    qyxmsghandler::NotificationClear();
    EXPECT_EQ(c.result, Config(c.wParam, c.lParam));
    EXPECT_EQ(c.notes, NotificationIds());
  }
  // The titles gathered over the whole loop are compared at once, so this also shows that the
  // other classes set none. BroadSoft comes first because class 41 stands before 39 in the table.
  // Neither phonebook has a display name, so both get their default title.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"OpenDirectoryPage(broadsoft_contact_list.xml)", "BroadSoft PhoneBook"},
      {"OpenDirectoryPage(remote_contact_list.xml)", "Remote DIR"}};
  EXPECT_EQ(expected, titles_.set);

  // With display names the titles are those names.
  broadsoft_test::WriteSourceList({{"A", "srv", "", "", ""}}, "Corp Book");
  // Drops the two titles from the loop so that the size check counts just the next call.
  titles_.set.clear();
  // Class 41 has to read the source list again, since the file was written after the controller
  // was first used.
  EXPECT_EQ(1, Config(41));
  ASSERT_EQ(1u, titles_.set.size());
  EXPECT_EQ("Corp Book", titles_.set[0].second);
  // "Corp Book" is the title of the whole phonebook; "A" is the name of its first source, index 0.
  EXPECT_EQ("A", Directory_GetBroadSoftGroupName(0));
}

TEST_F(DirectoryApiTest, ImportWhileBackgroundReloadRunsAnswers12AndSendsNothing) {
  // Class 8 starts the background reload through the installed reloader, which accepts it and
  // never finishes.
  EXPECT_EQ(1, Config(8));
  EXPECT_EQ(1, reloader_.started);
  // The answer 12 below means something only while the reload is still marked as running, so the
  // test stops here otherwise.
  ASSERT_TRUE(CContactGeneralController::GetInstance()->IsReloadGroupAndItemByHttp());
  // Removes whatever starting the reload may have sent, so the count below belongs to the import
  // alone.
  qyxmsghandler::NotificationClear();
  EXPECT_EQ(12, Config(38, 1));
  EXPECT_EQ(0u, qyxmsghandler::NotificationCount(DIRECTORY_MSG_LOCAL_CHANGED));
}

TEST_F(DirectoryApiTest, HandlersOnTheBusAndAForeignTimerReachesItsOwnHandler) {
  ASSERT_EQ(1, Directory_RegisterMessage());
  // This handler shares its message number with the directory's timer handler, so both are
  // candidates for every thread timer.
  ASSERT_EQ(1, QyxMsgHandler_RegisterMsgHandle(DIRECTORY_MSG_THREAD_TIMER, DIRECTORY_MSG_THREAD_TIMER,
                                               &ForeignTimerHandler));
  // A synchronous configuration change from another process's thread.
  testkit::Peer settings("app_Settings0");
  // The sender waits for the answer, and the answer is produced when this thread pumps its
  // messages; sending from here directly would block. The async policy matters too: a deferred
  // future never reports ready from wait_for, so the pump below would not end by success.
  auto reply = std::async(std::launch::async, [&] {
    return settings.SendFrom(testkit::AppThreadHandle(), DIRECTORY_MSG_CONFIG_CHANGED, 41, 0);
  });
  ASSERT_TRUE(testkit::PumpUntil(
      [&] { return reply.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }));
  // The handler's own result, 1 for class 41, travels back to the sender.
  EXPECT_EQ(1, static_cast<int>(reply.get()));
  EXPECT_EQ(1u, qyxmsghandler::NotificationCount(DIRECTORY_MSG_BROADSOFT_RELOADED));

  // A foreign thread timer: the directory declines it, its owner still gets it.
  testkit::ManualClock clock;
  // The period is 100 and the manual clock is moved by exactly 100, so the timer falls due without
  // real waiting.
  ASSERT_TRUE(timerSetThreadTimer(4242, 100));
  clock.Advance(100);
  ASSERT_TRUE(testkit::PumpUntil([] { return !g_foreignTimers.empty(); }));
  EXPECT_EQ(4242u, g_foreignTimers.front());
  timerKillThreadTimer(4242);
  // -1 means "not mine" and lets the message go on to other handlers.
  EXPECT_EQ(-1, Timer(4242));
  // The save timer's id under another message number is declined as well: both must match.
  EXPECT_EQ(-1, Timer(NS_DIRECTORY::kContactSaveTimerId, 0x8114));
  // The book's own save timer: both saves claim it.
  EXPECT_EQ(0, Timer(NS_DIRECTORY::kContactSaveTimerId));
  // TearDown does not unregister handlers, so all three are removed here: the foreign one and the
  // two that Directory_RegisterMessage installed.
  QyxMsgHandler_UnregisterMsgHandle(DIRECTORY_MSG_THREAD_TIMER, DIRECTORY_MSG_THREAD_TIMER,
                                    &ForeignTimerHandler);
  QyxMsgHandler_UnregisterMsgHandle(DIRECTORY_MSG_THREAD_TIMER, DIRECTORY_MSG_THREAD_TIMER,
                                    &NS_DIRECTORY::OnTimerOut);
  QyxMsgHandler_UnregisterMsgHandle(DIRECTORY_MSG_CONFIG_CHANGED, DIRECTORY_MSG_CONFIG_CHANGED,
                                    &NS_DIRECTORY::OnDirectoryMessage);
}

TEST_F(DirectoryApiTest, LookupsAndConfiguredQueries) {
  EXPECT_EQ("", Directory_GetContactNameByNumber(nullptr));
  EXPECT_EQ("", Directory_GetContactRingByNumber(nullptr, "x"));
  // An unknown number and a null one both give the default picture, where the name and ring
  // lookups above give an empty string.
  EXPECT_EQ(Sorvel_GetDefaultContactImage(), Directory_GetContactImageByNumber("555", nullptr));
  EXPECT_EQ(Sorvel_GetDefaultContactImage(), Directory_GetContactImageByNumber(nullptr, nullptr));
  EXPECT_EQ("/phone/resource/default/general_group.png", Directory_GetGroupGeneralImage());
  EXPECT_EQ("/phone/resource/default/general_contact.png", Directory_GetContactGeneralImage());
  EXPECT_FALSE(Directory_SearchWithMutlNumberAsync(nullptr, "All", "1", nullptr));
  EXPECT_EQ(1, Directory_PreLoadConfigureFile());
  EXPECT_EQ(1, Directory_UnInit());

  ContactGeneralItemData item;
  item.m_strDisplayName = "Ann";
  item.m_strOfficeNumber = "201";
  // Here 0 means the contact was added; the lookup by its office number follows.
  ASSERT_EQ(0, CContactGeneralController::GetInstance()->AddLocalContact(item));
  EXPECT_EQ("Ann", Directory_GetContactNameByNumber("201"));
  EXPECT_EQ(0, Directory_IsBlackContact("201"));

  // Nothing configured: every source is asked.
  EXPECT_EQ(0, Directory_IsOtherLocalContactConfigured());
  // LDAP was asked once, so the sources before it had nothing configured and the query went on to
  // it. Its answer was no, hence the 0 above.
  EXPECT_EQ(1, ldap_.asked);
  ldap_.on = true;
  EXPECT_EQ(1, Directory_IsLdapContactConfigured());

  // A configured remote phonebook answers alone.
  NS_DIRECTORY::CContactBroadSoftController::ReleaseInstance();
  // The middle item has neither name nor URL and has to be skipped, so the names below are R1 and
  // R3 with no empty entry between them.
  testkit::WriteFile(
      "/config/data/remote_phonebook_list.xml",
      "<root_remote_phonebook display_name=\"RB\"><item name=\"R1\" url=\"http://127.0.0.1:9/\"/>"
      "<item name=\"\" url=\"\"/><item name=\"R3\" url=\"http://127.0.0.1:9/3\"/></root_remote_phonebook>");
  NS_DIRECTORY::CContactRemoteController::GetInstance()->ReloadConfigure();
  // Restarts the count, so that 0 afterwards proves the query stopped at the remote phonebook.
  ldap_.asked = 0;
  EXPECT_EQ(1, Directory_IsOtherLocalContactConfigured());
  EXPECT_EQ(0, ldap_.asked);
  EXPECT_FALSE(NS_DIRECTORY::CContactBroadSoftController::HasInstance());
  // The old entry must be gone afterwards: the call replaces the list's contents and does not
  // append.
  std::list<std::string> names = {"stale"};
  ASSERT_TRUE(Directory_GetAllConfiguredItemName(&names));
  EXPECT_EQ((std::list<std::string>{"R1", "R3"}), names);
  EXPECT_FALSE(Directory_GetAllConfiguredItemName(nullptr));
  EXPECT_EQ("RB", Directory_GetRemoteDisplayName());
}

}  // namespace
