// The setup program's host functions: the digit-key rule, the talk queries
// and the action URL that sends nothing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "ActionUR/actionurl_data.h"
#include "velmora/velmora.h"

extern "C" {
bool ActionUR_SendUrl(int event);
bool ActionUR_SendUrlAndData(int event, const ActionUrlData& data);
}

TEST(SetupHostFunctions, DigitKeysAreTheDialableCharacters) {
  const std::string digits = "0123456789*#ABCD";
  for (int key = -1; key < 300; ++key) {
    bool expected = key > 0 && key < 256 && digits.find(static_cast<char>(key)) != std::string::npos;
    EXPECT_EQ(expected, IsDigitKey(key)) << "key " << key;
  }
  // Neighbours and look-alikes of the dialable characters.
  for (int key : std::initializer_list<int>{'/', ':', '@', 'E', 'a', 'd', '+', ' ', 0x10000 + '5', -'5'})
    EXPECT_FALSE(IsDigitKey(key)) << "key " << key;
}

TEST(SetupHostFunctions, TalkQueriesAnswerNoCallAndKeepTheFlags) {
  EXPECT_FALSE(talkLogic_IsAllSessionRinging());
  EXPECT_FALSE(talkLogic_IsInTalk());
  EXPECT_FALSE(talkLogic_IsPlayKeyDTMF('5'));
  EXPECT_FALSE(talkLogic_SessionExist(true));
  EXPECT_FALSE(talkLogic_SessionExist(false));
  for (bool start : {false, true}) {
    bool inTalk = start;
    bool ringback = !start;
    talkLogic_GetTalkAndColorRingbackStatus(inTalk, ringback);
    EXPECT_EQ(start, inTalk);
    EXPECT_EQ(!start, ringback);
  }
}

TEST(SetupHostFunctions, ActionUrlAnswersTrueWithoutSending) {
  ActionUrlData data;
  data.active_url = "sip:alice@example.test";
  EXPECT_TRUE(ActionUR_SendUrl(2));
  EXPECT_TRUE(ActionUR_SendUrlAndData(4, data));
}
