// The register of downloads and parses under way: newest first, the cancel
// mark on the newest entry only, lookups by the first entry of a name.
#include "XmlBrowser/download_state.h"

#include <gtest/gtest.h>

#include "qyx/trace.h"

namespace {

TEST(DownloadState, NewestFirstAndTheCancelMarksOnlyTheNewest) {
  CDownloadStateManager states;
  std::string a = "/tmp/a.xml", b = "/tmp/b.xml", none = "/tmp/none.xml";
  states.SetState(DOWNLOAD_STATE_CANCELLED);  // nothing listed: nothing happens
  EXPECT_EQ(0u, states.GetCount());
  EXPECT_EQ(DOWNLOAD_STATE_NONE, states.GetState(none));
  states.DeleteState(none);

  states.AddState(a);
  states.AddState(b, DOWNLOAD_FILE_IMAGE);
  EXPECT_TRUE(states.IsFileLoading(a));
  EXPECT_FALSE(states.IsFileLoading(none));
  states.SetState(DOWNLOAD_STATE_CANCELLED);
  EXPECT_EQ(DOWNLOAD_STATE_LOADING, states.GetState(a));
  EXPECT_EQ(DOWNLOAD_STATE_CANCELLED, states.GetState(b));
  DOWNLOAD_FILE_TYPE type = DOWNLOAD_FILE_XML;
  EXPECT_TRUE(states.GetFileType(b, type));
  EXPECT_EQ(DOWNLOAD_FILE_IMAGE, type);
  EXPECT_TRUE(states.GetFileType(a, type));
  EXPECT_EQ(DOWNLOAD_FILE_XML, type);
  EXPECT_FALSE(states.GetFileType(none, type));

  // The same name twice: lookups and removal take the newer entry.
  states.AddState(a, DOWNLOAD_FILE_IMAGE);
  states.SetState(DOWNLOAD_STATE_CANCELLED);
  EXPECT_EQ(DOWNLOAD_STATE_CANCELLED, states.GetState(a));
  states.DeleteState(a);
  EXPECT_EQ(DOWNLOAD_STATE_LOADING, states.GetState(a));
  EXPECT_TRUE(states.GetFileType(a, type));
  EXPECT_EQ(DOWNLOAD_FILE_XML, type);
  qyx::TraceClear();
  states.PrintAll();
  EXPECT_TRUE(qyx::TraceContains("/tmp/b.xml"));
  states.DeleteState(a);
  states.DeleteState(b);
  EXPECT_EQ(0u, states.GetCount());
}

}  // namespace
