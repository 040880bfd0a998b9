// Action URL with a phone-status controller that has no model (the stand-in
// of tests/status_controller_double.cpp in place of the settings library):
// the phone's variables stay empty and the request still goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionUR/actionurl.h"
#include "drimmel/drimmel_test.h"
#include "kolbrin/kolbrin_test.h"
#include "status_controller_double.h"

namespace {

std::vector<std::string> g_sent;

bool RecordRequest(const std::string& url) {
  g_sent.push_back(url);
  return true;
}

class ActionUrlNoModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kolbrin_TestReset();
    drimmel_test::Reset();
    g_sent.clear();
    NS_AU::CActionUrl::SetRequestSender(&RecordRequest);
  }
  void TearDown() override {
    NS_AU::CActionUrl::ReleaseInstance();
    NS_AU::CActionUrl::SetRequestSender(nullptr);
  }
};

TEST_F(ActionUrlNoModelTest, MissingPhoneDataLeavesItsVariablesEmptyAndStillSends) {
  drimmel_test::ClearNetworkInfo();
  kolbrin_TestSetValue("AUIpChanged", "srv/ip?ip=$ip&mac=$mac&model=$model");
  EXPECT_TRUE(ActionUR_SendUrl(38));
  EXPECT_EQ(std::vector<std::string>{"http://srv/ip?ip=&mac=&model="}, g_sent);
  EXPECT_GE(status_controller_double::QueryCount(), 1);
}

}  // namespace
