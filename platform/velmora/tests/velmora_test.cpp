#include <gtest/gtest.h>
#include <velmora/velmora.h>
#include <velmora/velmora_test.h>

#include <string>
#include <vector>

#include "shared/xmlbrowser/xmlbrowser_types.h"
#include "testkit/temp_root.h"

namespace {

class VelmoraTest : public ::testing::Test {
 protected:
  void SetUp() override { velmora_test::Reset(); }
  void TearDown() override { velmora_test::Reset(); }
};

TEST_F(VelmoraTest, DigitKeysAreTheDtmfKeys) {
  struct Case {
    int key;
    bool digit;
  };
  // The false cases sit next to the accepted ranges: '/' and ':' are the codes just before '0' and
  // just after '9', and 'E' follows 'D'. The low byte of 0x1000039 is 0x39, the code of '9', so a
  // check that cut the key down to one byte would wrongly accept it.
  const Case cases[] = {{'0', true},  {'9', true},  {'*', true},        {'#', true},  {'A', true},
                        {'D', true},  {'a', false}, {'d', false},       {'E', false}, {'+', false},
                        {'/', false}, {':', false}, {0x1000039, false}, {-1, false}};
  for (const Case& c : cases) EXPECT_EQ(IsDigitKey(c.key), c.digit) << c.key;
}

TEST_F(VelmoraTest, RecordsCallsWithArgumentsAndTellsOverloadsApart) {
  EXPECT_EQ(talkLogic_CallOut("1001", "Ann", -1), 1);
  // Only its address matters: it stands for a key object and appears in the record as a pointer.
  int key = 0;
  EXPECT_TRUE(talkLogic_CallOut(&key));
  EXPECT_TRUE(talkLogic_AttendedTransfer("2002"));
  EXPECT_TRUE(talkLogic_BlindTransfer("3003"));
  talkLogic_EnterDialUI("", -1, true);
  BelvorUI_PopupMissCall();
  XmlBrowserUI_ShowMessage(3, 30000);
  CallLogUI_CreatePage("OpenCallLogPage(local_call_log_list.xml)", 0);
  DM_SetSelectMode(false, nullptr);

  // Arguments are recorded as text: numbers in decimal, bools as "1" or "0", a null pointer as
  // "(null)". standin::Arg formats the address the same way the recorder does.
  std::vector<standin::Call> expected = {
      {"talkLogic_CallOut", {"1001", "Ann", "-1"}},
      {"talkLogic_CallOut(key)", {standin::Arg(&key)}},
      {"talkLogic_AttendedTransfer", {"2002"}},
      {"talkLogic_BlindTransfer", {"3003"}},
      {"talkLogic_EnterDialUI", {"", "-1", "1"}},
      {"BelvorUI_PopupMissCall", {}},
      {"XmlBrowserUI_ShowMessage", {"3", "30000"}},
      {"CallLogUI_CreatePage", {"OpenCallLogPage(local_call_log_list.xml)", "0"}},
      {"DM_SetSelectMode", {"0", "(null)"}},
  };
  // Compares the whole record, so a missing, extra or reordered call fails the test too.
  EXPECT_EQ(velmora_test::Calls(), expected);
}

TEST_F(VelmoraTest, AnswersDefaultToNoCallAndAreSettable) {
  EXPECT_FALSE(talkLogic_SessionExist(false));
  EXPECT_FALSE(talkLogic_IsInTalk());
  EXPECT_EQ(dsskeyUI_DestroyDsskeyDlg(), 1);

  velmora_test::SetResult("talkLogic_SessionExist", 1);
  velmora_test::SetResult("talkLogic_CallOut", 0);
  velmora_test::SetResult("DM_EnterLocalDir", 0);
  EXPECT_TRUE(talkLogic_SessionExist(true));
  EXPECT_EQ(talkLogic_CallOut("1", "", 2), 0);
  int key = 0;
  EXPECT_TRUE(talkLogic_CallOut(&key));  // the other overload keeps its own answer
  EXPECT_FALSE(DM_EnterLocalDir(0));

  // The two start with different values, so the first call shows that neither is touched. The pair
  // set afterwards is the exact opposite, so the second call must change both.
  bool inTalk = true, ringback = false;
  talkLogic_GetTalkAndColorRingbackStatus(inTalk, ringback);
  EXPECT_TRUE(inTalk);  // left as given by default
  EXPECT_FALSE(ringback);
  velmora_test::SetTalkAndColorRingback(false, true);
  talkLogic_GetTalkAndColorRingbackStatus(inTalk, ringback);
  EXPECT_FALSE(inTalk);
  EXPECT_TRUE(ringback);

  velmora_test::Reset();
  EXPECT_FALSE(talkLogic_SessionExist(false));
  // Reset emptied the record, so just the query on the line before is left; its false answer shows
  // that the set result is gone as well.
  EXPECT_EQ(velmora_test::Calls().size(), 1u);
}

TEST_F(VelmoraTest, ListenerRunsAfterTheCallIsRecorded) {
  std::size_t seenCount = 0;
  // The listener counts the calls from inside the callback: 1 means the call was already in the
  // record when it ran, 0 would mean it ran too early.
  velmora_test::SetListener([&](const standin::Call& c) {
    if (c.function == "talkUI_UpdateChannelIcon") seenCount = velmora_test::CountOf(c.function);
  });
  talkUI_UpdateChannelIcon();
  EXPECT_EQ(seenCount, 1u);
  EXPECT_TRUE(velmora_test::WaitForCalls("talkUI_UpdateChannelIcon", 1, 100));
}

// The browser window records what it was given and, once a test set a
// verdict, writes it where the browser reads it after an image redraw.
TEST_F(VelmoraTest, BrowserWindowRecordsItsRegionAndWritesTheImageVerdict) {
  int record = 0;
  XMLLogicToUIData data;
  XMLRegionData region;
  region.eType = XMT_IMAGESCREEN;
  region.pData = &record;
  data.listRegionData.push_back(region);
  data.bFullScreen = true;
  XmlBrowserUI_UpdateWnd(data);
  // No verdict is set yet, so the update must not create the file. The check needs a path with no
  // file left over from before.
  EXPECT_FALSE(testkit::Exists("/tmp/imageScale.out"));

  velmora_test::SetImageVerdict("1");
  // Data without a region still triggers the write, because that depends on the verdict alone.
  XmlBrowserUI_UpdateWnd(XMLLogicToUIData());
  EXPECT_EQ("1", testkit::ReadFile("/tmp/imageScale.out"));
  // Replaces the first verdict, and the next update must replace the file's content instead of
  // adding to it.
  velmora_test::SetImageVerdict("0");
  XmlBrowserUI_UpdateWnd(XMLLogicToUIData());
  EXPECT_EQ("0", testkit::ReadFile("/tmp/imageScale.out"));

  // The first entry shows one region, its type as a number, the address of its record and the
  // full-screen flag. The two empty updates show -1 and null in place of a region.
  std::vector<standin::Call> expected = {
      {"XmlBrowserUI_UpdateWnd", {"1", "9", standin::Arg(static_cast<void*>(&record)), "1"}},
      {"XmlBrowserUI_UpdateWnd", {"0", "-1", "(null)", "0"}},
      {"XmlBrowserUI_UpdateWnd", {"0", "-1", "(null)", "0"}},
  };
  EXPECT_EQ(velmora_test::Calls(), expected);
}

}  // namespace
