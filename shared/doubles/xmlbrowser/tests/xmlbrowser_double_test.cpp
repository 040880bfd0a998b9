// The browser double starts a load unless a call blocks it.
#include "xmlbrowser_double/xmlbrowser_double.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testkit/temp_root.h"
#include "velmora/velmora_test.h"

namespace {

using xmlbrowser_double::Load;

// Blocking needs both conditions at once: the switch alone (row two) or a call alone (rows three
// and four) still loads.
TEST(XmlBrowserDouble, LoadsUnlessACallAndTheBlockSwitchStopIt) {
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
    xmlbrowser_double::Reset();
    velmora_test::Reset();
    // The file outlives a row, so it is removed first. Otherwise "call, no file" would run with
    // the BlockInCalling = 1 that row two wrote, and its loads would be blocked.
    std::remove(testkit::Real("/config/user/user.ini").c_str());
    if (c.ini != nullptr) testkit::WriteFile("/config/user/user.ini", c.ini);
    velmora_test::SetResult("talkLogic_SessionExist", c.inCall ? 1 : 0);
    xmlbrowser_Enter("http://127.0.0.1/a.xml", true);
    xmlbrowser_Enter("http://127.0.0.1/b.xml", false);
    // Entries count even when blocked, which tells a refused load from a call that never arrived.
    EXPECT_EQ(2, xmlbrowser_double::EnterCount());
    if (c.loads) {
      // Compares order and the second argument too, hence one call with true and one with false.
      EXPECT_EQ((std::vector<Load>{{"http://127.0.0.1/a.xml", true}, {"http://127.0.0.1/b.xml", false}}),
                xmlbrowser_double::Loads());
    } else {
      EXPECT_TRUE(xmlbrowser_double::Loads().empty());
    }
  }
}

TEST(XmlBrowserDouble, ANullUrlOnlyShowsTheBrowser) {
  xmlbrowser_double::Reset();
  velmora_test::Reset();
  xmlbrowser_Enter(nullptr, true);
  // The null call still counts as an entry but records no load.
  EXPECT_EQ(1, xmlbrowser_double::EnterCount());
  EXPECT_TRUE(xmlbrowser_double::Loads().empty());
}

}  // namespace
