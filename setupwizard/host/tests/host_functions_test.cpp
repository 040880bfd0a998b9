// The setup program's host functions: the digit-key rule, the talk queries
// the action URL that sends nothing and the programmable-key and browser
// calls that answer without a key.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "ActionUR/actionurl_api.h"
#include "DssKey/dsskey_api.h"
#include "Setting/setting_api.h"
#include "XmlBrowser/xmlbrowser_api.h"
#include "shared/dsskey/dsskey_keys.h"
#include "velmora/velmora.h"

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

TEST(SetupHostFunctions, KeyAndSettingsFunctionsGiveTheirFixedResults) {
  EXPECT_FALSE(talkLogic_OnKeyPress('5'));
  EXPECT_EQ(1, dsskeyUI_OpenDsskeyDlg());
  EXPECT_EQ(1, dsskeyUI_DestroyDsskeyDlg());
  EXPECT_FALSE(dsskey_OnLinekeyClick(0));
  dsskey_OnLinekeyLongClick(0);
  EXPECT_TRUE(dsskey_BeLightDsskeyIcon());
  EXPECT_TRUE(xmlbrowser_LinekeyCallOut(2, true));
  // The voice-mail list is left as the caller gave it.
  NS_SETTING::VoiceMailInfoListData list;
  list.m_listInfo.emplace_back();
  EXPECT_EQ(0, Setting_GetVoiceMailList(&list));
  EXPECT_EQ(1u, list.m_listInfo.size());
  EXPECT_EQ(0, Setting_GetVoiceMailList(nullptr));
  EXPECT_EQ("", Setting_GetCurrentWallpaper());
}
