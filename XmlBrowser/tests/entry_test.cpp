// xmlbrowser_Enter as the programmable keys call it: it un-hides the
// browser and starts a load unless a call blocks it (a call session and
// [PushXML] BlockInCalling = 1 in /config/user/user.ini); a null URL only
// un-hides.
#include <gtest/gtest.h>

#include <cstdio>

#include "XmlBrowser/download_state.h"
#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"
#include "xmlbrowser_support.h"

namespace xbtest {
namespace {

class EntryTest : public XmlBrowserTest {};

TEST_F(EntryTest, LoadsUnlessACallAndTheBlockSwitchStopIt) {
  const struct {
    const char* what;
    bool inCall;
    const char* ini;  // user.ini text, null for no file
    bool loads;
  } cases[] = {
      {"idle, no file", false, nullptr, true},
      {"idle, blocking on", false, "[PushXML]\nBlockInCalling = 1\n", true},
      {"call, no file", true, nullptr, true},
      {"call, blocking off", true, "[PushXML]\nBlockInCalling = 0\n", true},
      {"call, blocking on", true, "[PushXML]\nBlockInCalling = 1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WaitIdle());
    velmora_test::Reset();
    std::remove(testkit::Real("/config/user/user.ini").c_str());
    if (c.ini != nullptr) testkit::WriteFile("/config/user/user.ini", c.ini);
    velmora_test::SetResult("talkLogic_SessionExist", c.inCall ? 1 : 0);
    xmlbrowser_HideXmlBrowser(true);
    xmlbrowser_Enter("http://127.0.0.1:1/a.xml", true);
    xmlbrowser_Enter("http://127.0.0.1:1/b.xml", false);
    // Un-hidden in every case.
    EXPECT_FALSE(GetXMLBrowserManagerInstance()->IsHidden());
    if (c.loads) {
      EXPECT_EQ(2u, GetDownloadStateManagerInstance()->GetCount());
      EXPECT_EQ((std::vector<int>{XB_TIP_LOADING, XB_TIP_LOADING}), Tips());
    } else {
      EXPECT_EQ(0u, GetDownloadStateManagerInstance()->GetCount());
      EXPECT_TRUE(Window().empty());
    }
  }
}

TEST_F(EntryTest, ANullUrlOnlyShowsTheBrowser) {
  xmlbrowser_HideXmlBrowser(true);
  xmlbrowser_Enter(nullptr, true);
  EXPECT_FALSE(GetXMLBrowserManagerInstance()->IsHidden());
  EXPECT_EQ(0u, GetDownloadStateManagerInstance()->GetCount());
  EXPECT_TRUE(Window().empty());
}

}  // namespace
}  // namespace xbtest
