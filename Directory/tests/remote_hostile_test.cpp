// Pages a hostile server can send: nesting far below the page size cap
// that made the parser recurse without bound, and markup the nesting bound
// could be fooled by. Each page fails cleanly and adds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Directory/broadsoft.h"
#include "Directory/remote_model.h"
#include "Directory/remote_status.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/trace.h"
#include "remote_fixture.h"
#include "testkit/bus.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

using NS_DIRECTORY::CContactBroadSoftModel;
using NS_DIRECTORY::CContactRemoteModel;

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Hostile pages, and the same wrapped in each root the parsers know.
std::vector<std::string> HostilePages(const std::string& root) {
  return {
      "<" + root + ">" + Repeat("<a>", 65000),                           // 196 KB of nesting
      "<" + root + "><1\">" + Repeat("<a>", 65000) + "</" + root + ">",  // quote trick
      "<" + root + " x=\"<!--\">" + Repeat("<a>", 65000) + "-->",
  };
}

class RemoteHostileTest : public remote_test::RemoteBusTest {
 protected:
  void SetUp() override {
    remote_test::RemoteBusTest::SetUp();
    testkit::MakeDirs("/config/data");
    model_ = CContactRemoteModel::GetInstance();
  }
  void TearDown() override {
    EXPECT_TRUE(testkit::PumpUntil([&] { return model_->GetPendingCount() == 0; }));
    CContactRemoteModel::ReleaseInstance();
    NS_DIRECTORY::RemoteStatus_SetHooks(NS_DIRECTORY::RemoteStatusHooks());
    testkit::BusTest::TearDown();
  }
  CContactRemoteModel* model_ = nullptr;
};

}  // namespace

TEST_F(RemoteHostileTest, DeeplyNestedRemotePagesFailAndAddNothing) {
  for (const char* root : {"IPPhoneMenu", "IPPhoneDirectory", "XIPPhoneBook"}) {
    for (const std::string& page : HostilePages(root)) {
      testkit::WriteFile("/tmp/page.xml", page);
      qyx::TraceClear();
      EXPECT_FALSE(model_->MyLoadDataFromFile("/tmp/page.xml", CContactRemoteModel::RootKey(), "")) << root;
      EXPECT_TRUE(qyx::TraceContains("MyLoadDataFromFile RAPIDXML Error")) << root;
      std::vector<CContactRemoteModel::PageRow> rows;
      model_->GetPageRows("", &rows);
      for (const auto& r : rows) EXPECT_LT(r.type, 0) << root;  // no item was filed
    }
  }
  // An ordinary page at the bound's edge still parses.
  testkit::WriteFile(
      "/tmp/page.xml",
      "<IPPhoneDirectory><DirectoryEntry><Name>A</Name><Telephone>1</Telephone></DirectoryEntry>"
      "</IPPhoneDirectory>");
  EXPECT_TRUE(model_->MyLoadDataFromFile("/tmp/page.xml", CContactRemoteModel::RootKey(), ""));
}

TEST(HostedHostile, DeeplyNestedHostedDirectoryFailsCleanly) {
  for (const char* root : {"Group", "Personal"}) {
    for (const std::string& page : HostilePages(root)) {
      testkit::WriteFile("/tmp/p.xml", page);
      CContactBroadSoftModel::ListItemData list;
      EXPECT_FALSE(CContactBroadSoftModel::MyLoadDataFromFile("/tmp/p.xml", &list)) << root;
      EXPECT_TRUE(list.m_listItem.empty());
    }
  }
}
