// The book as a host runs it: nothing installed by the test (no reloader, no
// platform, no call log), the directory's handler registered for the
// configuration message. Class 8 reloads both files in the background; two
// requests give one start and one end notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/contact_controller.h"
#include "Directory/contact_general_model.h"
#include "Directory/directory_api.h"
#include "qyx/msgqueue.h"
#include "qyxmsghandler/qyxmsghandler.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"

namespace {

using Model = NS_DIRECTORY::CContactGeneralModel;

const char* kGroupFile = "/config/data/contact_group_list.xml";
const char* kContactFile = "/config/data/contact_list.xml";

std::string Groups() {
  return "<?xml version='1.0' encoding='utf-8'?><root_group>"
         "<group id_name='0' display_name='All Contacts' read_only='1'/>"
         "<group id_name='2' display_name='Family'/>"
         "<group id_name='1' display_name='Blacklist' read_only='1'/></root_group>";
}
std::string Contacts(const std::vector<std::string>& names) {
  std::string xml = "<?xml version='1.0' encoding='utf-8'?><root_contact>";
  for (const std::string& n : names) xml += "<contact display_name='" + n + "' group_id_name='2'/>";
  return xml + "</root_contact>";
}
std::string Names(const Model& m) {
  std::string s;
  for (const auto& c : m.ContactListForRead()) s += (s.empty() ? "" : "|") + c->m_strDisplayName;
  return s;
}
// The book's notices 1720/1722 as "id/lParam" in order.
std::string BookNotices() {
  std::string s;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == 1720 || n.id == 1722)
      s += (s.empty() ? "" : " ") + std::to_string(n.id) + "/" + std::to_string(static_cast<long>(n.lParam));
  return s;
}

class HostReload : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    testkit::WriteFile(kGroupFile, Groups());
    testkit::WriteFile(kContactFile, Contacts({"Alice", "Bob"}));
    ASSERT_EQ(1, Directory_PreLoadConfigureFile());
    ASSERT_EQ(1, Directory_RegisterMessage());
    qyxmsghandler::NotificationClear();
  }
  void TearDown() override {
    QyxMsgHandler_UnregisterMsgHandle(DIRECTORY_MSG_CONFIG_CHANGED, DIRECTORY_MSG_CONFIG_CHANGED,
                                      &NS_DIRECTORY::OnDirectoryMessage);
    QyxMsgHandler_UnregisterMsgHandle(DIRECTORY_MSG_THREAD_TIMER, DIRECTORY_MSG_THREAD_TIMER,
                                      &NS_DIRECTORY::OnTimerOut);
    EXPECT_TRUE(
        testkit::PumpUntil([] { return !Model::GetInstance()->IsReloadGroupAndItemByHttp(); }, 10000));
    CContactGeneralController::ReleaseInstance();
    CContactGroupController::ReleaseInstance();
    Model::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
  // The configuration message of class 8, broadcast as the host does.
  static void ConfigChanged() { ASSERT_GE(msgBroadpostThreadMsg(DIRECTORY_MSG_CONFIG_CHANGED, 8, 0), 1); }
};

}  // namespace

TEST_F(HostReload, ClassEightReloadsTheBookInTheBackground) {
  Model* book = Model::GetInstance();
  ASSERT_EQ("Alice|Bob", Names(*book));
  testkit::WriteFile(kContactFile, Contacts({"Carol"}));
  ConfigChanged();
  ASSERT_TRUE(testkit::PumpUntil([] { return qyxmsghandler::NotificationCount(1722) >= 2; }, 10000));
  testkit::Pump();
  EXPECT_EQ("1722/1 1720/0 1722/2", BookNotices());
  EXPECT_EQ("Carol", Names(*book));
  EXPECT_FALSE(book->IsReloadGroupAndItemByHttp());
}

TEST_F(HostReload, TwoRequestsGiveOneStartAndOneEnd) {
  Model* book = Model::GetInstance();
  testkit::WriteFile(kContactFile, Contacts({"Dave"}));
  // Both messages wait in the queue: the second arrives while the first
  // reload runs.
  ConfigChanged();
  ConfigChanged();
  ASSERT_TRUE(testkit::PumpUntil([] { return qyxmsghandler::NotificationCount(1722) >= 2; }, 10000));
  // Nothing else is on its way.
  ASSERT_TRUE(testkit::PumpUntil([&] { return !book->IsReloadGroupAndItemByHttp(); }, 10000));
  testkit::Pump();
  EXPECT_EQ("1722/1 1720/0 1722/2", BookNotices());
  EXPECT_EQ("Dave", Names(*book));
}
