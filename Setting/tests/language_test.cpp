// The GUI language on the real configuration store and the translation
// double over language files in the test's root.
#include "Setting/language.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "language_double/language_double.h"
#include "setting_test_support.h"

namespace {

using NS_SETTING::CLanguageController;
using settingtest::Set;

// Collects the extra data of the notifications with id 1618 in the order they were sent and
// ignores other ids. The strings keep their closing NUL, so expected values must contain it too.
std::vector<std::string> LanguageNotes() {
  std::vector<std::string> out;
  for (const auto& n : qyxmsghandler::NotificationSnapshot())
    if (n.id == 1618) out.push_back(n.extra);
  return out;
}

// The controller settles its language when it is created, so it is released before each test; the
// test can then prepare the key and the files before its first GetInstance. The double is reset
// after that release, which leaves its call log empty at the start.
class LanguageTest : public settingtest::SettingTest {
 protected:
  void SetUp() override {
    SettingTest::SetUp();
    CLanguageController::ReleaseInstance();
    language_double::Reset();
  }
  void TearDown() override {
    CLanguageController::ReleaseInstance();
    SettingTest::TearDown();
  }
};

TEST_F(LanguageTest, ConfiguredLanguageNotInstalledGivesTheFirstInstalledOne) {
  Set("LanguageGuiLang", "English");
  // The files are written in the reverse of their path order, German as 2 before French as 1.
  // French winning shows that the path decides, not the order of creation.
  language_double::WriteLanguageFile(2, "German", "Deutsch");
  language_double::WriteLanguageFile(1, "French", "Francais");
  CLanguageController* c = CLanguageController::GetInstance();
  EXPECT_EQ(c->GetCurrentLanguage(), "French");  // the first path in order
  // Six letters and the NUL make 7. The explicit length is needed because a string built from the
  // bare literal would end before the NUL.
  EXPECT_EQ(LanguageNotes(), std::vector<std::string>{std::string("French\0", 7)});
  // The old translation is taken down before the new one is set up, and the fallback goes through
  // the same switch as a user's choice.
  EXPECT_EQ(language_double::Calls(), (std::vector<std::string>{"Uninitialize", "Initialize French"}));
}

TEST_F(LanguageTest, EmptyConfiguredLanguageGivesEnglishWhenInstalled) {
  Set("LanguageGuiLang", "");
  // French has the first path, yet English is expected: an empty name follows another rule than a
  // name that is not installed.
  language_double::WriteLanguageFile(1, "French", "Francais");
  language_double::WriteLanguageFile(3, "English", "English");
  EXPECT_EQ(CLanguageController::GetInstance()->GetCurrentLanguage(), "English");
  // The chosen name is also written back to the configuration, not just held in memory.
  EXPECT_EQ(kolbrin_GetConfigString("LanguageGuiLang"), "English");
}

TEST_F(LanguageTest, InstalledConfiguredLanguageStaysAndNoFilesChangeNothing) {
  Set("LanguageGuiLang", "German");
  language_double::WriteLanguageFile(1, "English", "English");
  language_double::WriteLanguageFile(2, "German", "Deutsch");
  EXPECT_EQ(CLanguageController::GetInstance()->GetCurrentLanguage(), "German");
  EXPECT_TRUE(language_double::Calls().empty());
  // The check of the configured name runs at creation, so the controller has to be made again to
  // meet the empty directory.
  CLanguageController::ReleaseInstance();

  // No language files at all: the list fails and the configured name stays.
  testkit::WriteFile("/phone/resource/language/README", "none here");
  // std::remove needs the real path under the test's root, which testkit::Real gives for a phone
  // path. The README stays, so the directory exists but holds no language file.
  for (const char* f :
       {"/phone/resource/language/1.GUI.English.lang", "/phone/resource/language/2.GUI.German.lang"})
    std::remove(testkit::Real(f).c_str());
  Set("LanguageGuiLang", "Klingon");
  // Emptied before the controller is created, so a note found below could come only from its
  // start.
  qyxmsghandler::NotificationClear();
  CLanguageController* c = CLanguageController::GetInstance();
  NS_SETTING::LanguageItemListData list;
  EXPECT_FALSE(c->GetLanguageList(&list));
  EXPECT_TRUE(list.listItem.empty());
  EXPECT_EQ(c->GetCurrentLanguage(), "Klingon");
  EXPECT_TRUE(LanguageNotes().empty());
}

TEST_F(LanguageTest, ListRowsInTheServicesOrder) {
  Set("LanguageGuiLang", "English");
  language_double::WriteLanguageFile(1, "English", "English");
  language_double::WriteLanguageFile(2, "German", "Deutsch");
  testkit::WriteFile("/phone/resource/language/3.GUI.Nameless.lang",
                     "\"Menu\" = \"Menu\"\n");  // no display name
  // This name lacks the number and the GUI part the other files have, so it must give no row even
  // though it holds a name.
  testkit::WriteFile("/phone/resource/language/notalanguage.lang", "Name = X\n");
  NS_SETTING::LanguageItemListData list;
  list.listItem.emplace_back();  // appended to, never cleared
  ASSERT_TRUE(CLanguageController::GetInstance()->GetLanguageList(&list));
  // The blank row added above plus English and German; the nameless file and the misnamed one are
  // left out.
  ASSERT_EQ(list.listItem.size(), 3u);
  // Steps over the blank row, which the call left at the front.
  auto row = std::next(list.listItem.begin());
  EXPECT_EQ(row->strLangName, "English");
  EXPECT_EQ(row->strDisplayName, "English");
  EXPECT_EQ(row->strFilePath, "/phone/resource/language/1.GUI.English.lang");
  ++row;
  EXPECT_EQ(row->strLangName, "German");
  EXPECT_EQ(row->strDisplayName, "Deutsch");
  EXPECT_FALSE(CLanguageController::GetInstance()->GetLanguageList(nullptr));
}

TEST_F(LanguageTest, SwitchingWritesNotifiesAndReinitialisesInOrder) {
  Set("LanguageGuiLang", "English");
  language_double::WriteLanguageFile(1, "English", "English");
  language_double::WriteLanguageFile(2, "German", "Deutsch");
  CLanguageController* c = CLanguageController::GetInstance();
  // Creation must not have switched anything, or the call log compared below would hold more than
  // the one switch to German.
  ASSERT_TRUE(language_double::Calls().empty());

  // The current name again: nothing at all.
  kolbrin_TestClearWriteLog();
  c->SetCurrentLanguage("English");
  EXPECT_TRUE(kolbrin_TestWriteLog().empty());
  EXPECT_TRUE(LanguageNotes().empty());
  EXPECT_TRUE(language_double::Calls().empty());

  c->SetCurrentLanguage("German");
  EXPECT_EQ(kolbrin_TestWriteLog(),
            (std::vector<std::pair<std::string, std::string>>{{"LanguageGuiLang", "German"}}));
  EXPECT_EQ(LanguageNotes(), std::vector<std::string>{std::string("German\0", 7)});
  EXPECT_EQ(language_double::Calls(), (std::vector<std::string>{"Uninitialize", "Initialize German"}));
  EXPECT_EQ(language_double::Current(), "German");
}

TEST_F(LanguageTest, MatchIsExact) {
  language_double::WriteLanguageFile(1, "English", "English");
  Set("LanguageGuiLang", "English");
  CLanguageController* c = CLanguageController::GetInstance();
  LangInfoArray installed;
  ASSERT_TRUE(GetLanguageHelper()->GetAllLangInfo(installed));
  EXPECT_TRUE(c->FindLanguage(installed, "English"));
  // A difference in case alone is no match, and neither is an empty name, so a configured name
  // must be spelled as in the installed list.
  EXPECT_FALSE(c->FindLanguage(installed, "english"));
  EXPECT_FALSE(c->FindLanguage(installed, ""));
}

}  // namespace
