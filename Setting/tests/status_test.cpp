// Phone status on the real configuration store, the device stand-in and the
// real accounts library with account files in the test's root.
#include "Setting/status.h"

#include <string>
#include <vector>

#include "Account/accountmanager.h"
#include "setting_test_support.h"
#include "testkit/bus.h"

namespace {

using NS_SETTING::CStatusController;
using settingtest::Set;

// Writes one enabled account through the per-account key names; a direct-IP account gets an empty
// server host. A failed assertion inside Set returns from Set alone, so the remaining keys are
// still written.
void WriteAccount(int id, const std::string& user, const std::string& display, int directIp = 0) {
  auto set = [&](const char* key, const std::string& value) {
    Set(kolbrin_GetAccountConfigName(key, id), value);
  };
  set("AccountEnable", "1");
  set("AccountDirectIP", std::to_string(directIp));
  set("AccountUserName", user);
  set("AccountDisplayName", display);
  set("AccountSIPServerHost", directIp ? "" : "pbx.example");
}

// Built on the bus fixture and not on SettingTest, so the resets of the store, device, traces and
// notifications are repeated here. The status controller is released on both sides, and before the
// bus is taken down.
class StatusTest : public testkit::BusTest {
 protected:
  void SetUp() override {
    testkit::BusTest::SetUp();
    kolbrin_TestReset();
    drimmel_test::Reset();
    qyx::TraceClear();
    qyxmsghandler::NotificationClear();
    CStatusController::ReleaseInstance();
  }
  void TearDown() override {
    CStatusController::ReleaseInstance();
    testkit::BusTest::TearDown();
  }
};

TEST_F(StatusTest, IdentityComesFromTheKeysAndTheDevice) {
  // Spaces alone count as no model, which makes the report fall back to the device's hardware
  // type.
  Set("PhoneModel", "   ");
  Set("PhoneFirmware", "2.1.0.1");
  Set("PhoneProductId", "pid-9");
  // The stored hardware and MAC differ from the device's on purpose, so the report shows which
  // source won.
  Set("PhoneHardware", "stored-hw");
  Set("PhoneMac", "stored-mac");
  const unsigned char mac[6] = {0x02, 0x00, 0x00, 0xaa, 0xbb, 0xcc};
  drimmel_test::SetMAC(mac);
  drimmel_test::SetHardwareType("DP10S");
  drimmel_test::SetHardwareName("48.1.0.0.0.0.0");
  PhoneStatusData data;
  ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneStatusData(&data));
  EXPECT_EQ(data.model, "DP10S");  // blank model: the device's hardware type
  EXPECT_EQ(data.hardware, "48.1.0.0.0.0.0");
  EXPECT_EQ(data.firmware, "2.1.0.1");
  EXPECT_EQ(data.productId, "pid-9");
  // Two upper-case digits a byte, joined by dashes; the zero bytes keep both digits, so 0x00 is
  // written 00.
  EXPECT_EQ(data.mac, "02-00-00-AA-BB-CC");
  // The outer spaces and the tab are cut and the space inside the name stays.
  Set("PhoneModel", "  DP10 G \t");
  ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneStatusData(&data));
  EXPECT_EQ(data.model, "DP10 G");
  EXPECT_FALSE(CStatusController::GetInstance()->GetPhoneStatusData(nullptr));
}

TEST_F(StatusTest, SettersStoreAndAlwaysAnnounce) {
  NS_SETTING::CStatusModel* model = CStatusController::GetInstance()->GetStatusModel();
  ASSERT_NE(model, nullptr);
  const struct {
    // A pointer to member lets one loop drive the five setters; a row ties a setter to the key it
    // must write and the id it must announce, so a mixed-up pair fails under its own key name.
    void (NS_SETTING::CStatusModel::*set)(const std::string&);
    const char* key;
    unsigned int id;
  } cases[] = {{&NS_SETTING::CStatusModel::SetModel, "PhoneModel", 810},
               {&NS_SETTING::CStatusModel::SetHardware, "PhoneHardware", 811},
               {&NS_SETTING::CStatusModel::SetFirmware, "PhoneFirmware", 812},
               {&NS_SETTING::CStatusModel::SetProductId, "PhoneProductId", 813},
               {&NS_SETTING::CStatusModel::SetMac, "PhoneMac", 814}};
  for (const auto& c : cases) {
    // Emptied for each row, so the count of two below belongs to this setter alone.
    qyxmsghandler::NotificationClear();
    (model->*c.set)("X");
    (model->*c.set)("X");  // the same value is announced again
    EXPECT_EQ(kolbrin_GetConfigString(c.key), "X");
    const auto notes = qyxmsghandler::NotificationSnapshot();
    // Two calls give two notes: the setters do not compare with the stored value first, so a
    // listener may be told of a value it already has.
    ASSERT_EQ(notes.size(), 2u) << c.key;
    for (const auto& n : notes) {
      EXPECT_EQ(n.id, c.id);
      EXPECT_EQ(n.lParam, 0);
      EXPECT_EQ(n.extra, std::string("X\0", 2));  // the text and its NUL
    }
  }
  // The reported hardware and MAC still come from the device.
  PhoneStatusData data;
  ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneStatusData(&data));
  // SetHardware and SetMac have just stored X, but the report takes these two from the device; the
  // stored MAC is reached through the model's own getter below.
  EXPECT_EQ(data.hardware, "10.0.0.0.0.0.0");
  EXPECT_EQ(data.mac, "02-00-00-00-00-01");
  EXPECT_EQ(data.model, "X");
  EXPECT_EQ(model->GetMac(), "X");
}

TEST_F(StatusTest, NetworkStateInTheDevicesOrder) {
  NetworkInfo info;
  info.wanType = 0;
  // Each field gets an address of its own, so two swapped fields or a wrong byte order would show
  // in the text.
  info.ipAddress = drimmel_test::Address("10.0.0.5");
  info.netMask = drimmel_test::Address("255.0.0.0");
  info.gateway = drimmel_test::Address("10.0.0.1");
  info.primaryDns = drimmel_test::Address("8.8.8.8");
  info.secondaryDns = drimmel_test::Address("9.9.9.9");
  drimmel_test::SetNetworkInfo(info);
  PhoneNetworkStatusData data;
  ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneNetworkStatus(&data));
  EXPECT_EQ(data.iWanType, 0);
  EXPECT_EQ(data.strIp, "10.0.0.5");
  EXPECT_EQ(data.strMask, "255.0.0.0");
  EXPECT_EQ(data.strGateway, "10.0.0.1");
  EXPECT_EQ(data.strPrimaryDns, "8.8.8.8");
  EXPECT_EQ(data.strSecondaryDns, "9.9.9.9");
  // Together with 0 above, types 0 to 2 are passed on and others become -1, on either side of the
  // range.
  const struct {
    int device;
    int reported;
  } types[] = {{1, 1}, {2, 2}, {3, -1}, {-4, -1}};
  for (const auto& t : types) {
    // The same info is sent again with just the type changed, so the addresses stay valid through
    // the loop.
    info.wanType = t.device;
    drimmel_test::SetNetworkInfo(info);
    ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneNetworkStatus(&data));
    EXPECT_EQ(data.iWanType, t.reported) << t.device;
  }
  drimmel_test::ClearNetworkInfo();
  // The record still holds the addresses of the last good call; it is emptied so that the failed
  // call can be seen to leave it at its reset state.
  data.Reset();
  EXPECT_FALSE(CStatusController::GetInstance()->GetPhoneNetworkStatus(&data));
  EXPECT_EQ(data.iWanType, -1);
  EXPECT_FALSE(CStatusController::GetInstance()->GetPhoneNetworkStatus(nullptr));
}

TEST_F(StatusTest, AccountsInTheManagersOrderWithoutDirectIp) {
  WriteAccount(0, "", "", 1);  // the direct-IP account only
  // The account manager loads from the keys, so this has to follow each round of writes; it is
  // called again after the next two accounts.
  CAccountManager::GetInstance().InitializeObject();
  AccountStatusListData list;
  // No account to report is still a success: true with an empty list, unlike the null record at
  // the end.
  EXPECT_TRUE(CStatusController::GetInstance()->GetPhoneAccountStatus(&list));
  EXPECT_TRUE(list.listAccount.empty());

  WriteAccount(1, "1001", "Alice");
  WriteAccount(2, "1002", "");
  CAccountManager::GetInstance().InitializeObject();
  std::list<CAccount> accounts;
  CAccountManager::GetInstance().GetAccountList(accounts, true);
  // The direct-IP account 0 is enabled but not in the manager's list, which leaves accounts 1 and
  // 2.
  ASSERT_EQ(accounts.size(), 2u);
  ASSERT_TRUE(CStatusController::GetInstance()->GetPhoneAccountStatus(&list));
  ASSERT_EQ(list.listAccount.size(), 2u);
  // Walks the manager's list in step with the report. Both sizes were asserted to be 2 first, so
  // this iterator cannot run past the end.
  auto expected = accounts.begin();
  for (const AccountStatusData& entry : list.listAccount) {
    EXPECT_EQ(entry.strDisplayName, expected->GetDisplayName());
    EXPECT_EQ(entry.iLineState, expected->GetAccountState());
    ++expected;
  }
  EXPECT_EQ(list.listAccount.front().strDisplayName, "Alice");
  EXPECT_EQ(list.listAccount.back().strDisplayName, "1002");  // no display name: the user name
  EXPECT_FALSE(CStatusController::GetInstance()->GetPhoneAccountStatus(nullptr));
}

}  // namespace
