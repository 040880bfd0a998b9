// The GUI language service on real language files under the test's root.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <fstream>
#include <string>
#include <vector>

#include "Glavin/languagehelper.h"
#include "kolbrin/kolbrin.h"
#include "kolbrin/kolbrin_test.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "qyx/trace.h"
#include "testkit/qt_app.h"

namespace {

// The expected paths and trace texts in the tests below spell this folder out again, so a change
// here has to be made there too.
const char kDir[] = "/phone/resource/language";

enum class Encoding { Utf8, Utf16Le, Utf16Be };

// Writes text (UTF-8 in the source) as a language file in the encoding.
void WriteLanguage(const std::string& name, const std::string& text, Encoding encoding = Encoding::Utf8) {
  std::string bytes;
  if (encoding == Encoding::Utf8) {
    bytes = text;
  } else {
    // Going through QString turns the UTF-8 bytes into UTF-16 code units, so the test sources can
    // stay in UTF-8 for every encoding.
    std::u16string wide = QString::fromUtf8(text.c_str()).toStdU16String();
    const bool little = encoding == Encoding::Utf16Le;
    // A UTF-16 file opens with its byte order mark, FF FE for little endian and FE FF for big. A
    // UTF-8 file gets none here; a test that wants one puts EF BB BF at the front of its text.
    bytes = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    // Each unit is split by arithmetic, not by copying memory, so the result does not depend on
    // the host's byte order. The ü of "Zurück" is the unit 0x00FC and goes out as FC 00 in little
    // endian and 00 FC in big endian.
    for (char16_t c : wide) {
      const char lo = static_cast<char>(c & 0xFF);
      const char hi = static_cast<char>(c >> 8);
      bytes.push_back(little ? lo : hi);
      bytes.push_back(little ? hi : lo);
    }
  }
  // The folder is made on demand and not in SetUp, because one test expects it to be missing at
  // first. A failed ASSERT in this helper leaves the helper alone: gtest ends the current
  // function, and the calling test runs on without the file.
  ASSERT_TRUE(qyx::MakeDirectories(kDir));
  const std::string path = std::string(kDir) + "/" + name;
  ASSERT_TRUE(qyx::WriteFileAtomic(path, bytes.data(), bytes.size()));
}

void CopyFont(const std::string& fileName) {
  // The font comes from the host system through a plain stream, while the copy is written through
  // qyx to the phone's path. If the DejaVu fonts are not installed, the stream yields no bytes and
  // the check below names the font.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/" + fileName, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << "system font " << fileName;
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/fonts"));
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/resource/fonts/" + fileName, bytes.data(), bytes.size()));
}

// Each line serves a check: a FONT name that matches a copied font file, tabs around the equals
// sign, escaped quotes and a line break, an empty translation, a non-ASCII value, and a second
// "Cancel" placed last so that the first one has to win. The literal is split after \xBC because a
// hex escape takes every hex digit that follows, and the c of "ck" is one.
const char kGerman[] =
    "# GUI language: German\n"
    "Name = Deutsch\n"
    "FONT = DejaVuSans\n"
    "\"Cancel\" = \"Abbrechen\"\n"
    "\"OK\"\t=\t\"Ja\"\n"
    "\"Line\\\"1\" = \"Zeile\\n\\\"eins\\\"\"\n"
    "\"Empty\" = \"\"\n"
    "\"Back\" = \"Zur\xC3\xBC"
    "ck\"\n"
    "\"Cancel\" = \"X\"\n";

// Every test talks to the one helper that GetLanguageHelper() returns, and its table and chosen
// font last from call to call. SetUp and TearDown therefore both empty it, so that nothing leaks
// into the next test. The application object is checked first because the helper sets the
// application font; if that check fails, gtest skips the test body.
class Language : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    kolbrin_TestReset();
    Helper()->UninitializeLangHelper();
    qyx::TraceClear();
  }
  void TearDown() override { Helper()->UninitializeLangHelper(); }
  static CLanguageHelper* Helper() { return GetLanguageHelper(); }
  static std::string Tr(const char* key) {
    // Translate can return null, and building a std::string from null is undefined, so a null
    // shows up as a readable text in the failure message.
    const char* t = Helper()->Translate(key);
    return t != nullptr ? t : "<null>";
  }
};

TEST_F(Language, FilesInEveryEncodingGiveTheSameTable) {
  for (Encoding encoding : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
    // Without this the entries of the previous encoding would still be in the table and would
    // answer for a file that failed to decode.
    Helper()->UninitializeLangHelper();
    WriteLanguage("2.GUI.Deutsch.lang", kGerman, encoding);
    Helper()->InitializeLangHelper("Deutsch");
    SCOPED_TRACE(static_cast<int>(encoding));
    EXPECT_EQ(Tr("Cancel"), "Abbrechen");  // the first entry of a key wins
    EXPECT_EQ(Tr("OK"), "Ja");
    EXPECT_EQ(Tr("Line\"1"), "Zeile\n\"eins\"");  // both escapes
    EXPECT_EQ(Tr("Back"),
              "Zur\xC3\xBC"
              "ck");
    EXPECT_EQ(Tr("Empty"), "Empty");  // an empty translation is not stored
    EXPECT_EQ(Tr("Unknown"), "Unknown");
    EXPECT_EQ(Helper()->Translate(static_cast<const char*>(nullptr)), nullptr);
  }
}

TEST_F(Language, LanguagesListInByteOrderOfTheirPaths) {
  WriteLanguage("1.GUI.English.lang", "Name = English\nFONT = Tahoma\n");
  WriteLanguage("2.GUI.Deutsch.lang", "Name = Deutsch\nFONT = DejaVuSans\n", Encoding::Utf16Le);
  // The byte order mark, the extra blanks and the carriage return must all be gone from the name,
  // which is compared exactly below.
  WriteLanguage("10.GUI.Polski.lang", "\xEF\xBB\xBFName =  Polski \r\n");  // no FONT line
  // This file and the next two are left out of the list, each for its own reason: no Name line, no
  // number in front of the file name, and GUX where the others have GUI. Six files thus give three
  // entries.
  WriteLanguage("3.GUI.Nameless.lang", "FONT = Tahoma\n\"a\" = \"b\"\n");
  WriteLanguage("GUI.NoNumber.lang", "Name = NoNumber\n");
  WriteLanguage("4.GUX.Other.lang", "Name = Other\n");

  LangInfoArray list;
  ASSERT_TRUE(Helper()->GetAllLangInfo(list));
  ASSERT_EQ(list.GetSize(), 3);
  // Paths compare byte by byte, not by number: "1." comes before "10" because the dot (0x2E) is
  // less than the zero (0x30), and "10" comes before "2." because of its first digit. That gives
  // 1, 10, 2.
  const char* names[] = {"English", "Polski", "Deutsch"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(list[i].m_strLangName.c_str(), names[i]);
    EXPECT_STREQ(list[i].m_strDisplayName.c_str(), names[i]);
  }
  EXPECT_STREQ(list[1].m_strFilePath.c_str(), "/phone/resource/language/10.GUI.Polski.lang");
  EXPECT_STREQ(list[0].m_strFontName.c_str(), "Tahoma");
  EXPECT_STREQ(list[1].m_strFontName.c_str(), "");  // not the previous file's font
  EXPECT_STREQ(list[2].m_strFontName.c_str(), "DejaVuSans");

  // A file whose name does not parse cannot be initialised either.
  QYX_StringHelper::chReferenceStringT<char> path;
  EXPECT_FALSE(Helper()->GetFilePathByLanguage(path, "NoNumber"));
  EXPECT_TRUE(Helper()->GetFilePathByLanguage(path, "Polski"));
  EXPECT_STREQ(path.c_str(), "/phone/resource/language/10.GUI.Polski.lang");
  EXPECT_FALSE(Helper()->GetFilePathByLanguage(path, nullptr));
}

TEST_F(Language, AnEmptyFolderListsNothingAMissingOneFails) {
  LangInfoArray list;
  // The list starts with two elements so that a size of 0 afterwards proves the call emptied it,
  // both when it fails here and when it succeeds below.
  list.SetArraySize(2);
  EXPECT_FALSE(Helper()->GetAllLangInfo(list));  // no language folder at all
  EXPECT_EQ(list.GetSize(), 0);
  ASSERT_TRUE(qyx::MakeDirectories(kDir));
  list.SetArraySize(2);
  EXPECT_TRUE(Helper()->GetAllLangInfo(list));
  EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(Language, FontOfTheLanguageWhenAFontFileHasItsName) {
  CopyFont("DejaVuSans.ttf");
  WriteLanguage("1.GUI.English.lang", "Name = English\nFONT = NoSuchFace\n");
  WriteLanguage("2.GUI.Deutsch.lang", "Name = Deutsch\nFONT = dejavusans\n");
  WriteLanguage("3.GUI.Polski.lang", "Name = Polski\n");

  // No file called NoSuchFace lies in the fonts folder, so the FONT line is passed over and the
  // answer is Tahoma.
  EXPECT_STREQ(Helper()->GetFontByLanguage("English"), "Tahoma");
  // The font is chosen once and then kept, so the service has to be emptied before each question
  // that expects a fresh choice.
  Helper()->UninitializeLangHelper();
  // The name comes back as the FONT line spells it, not as the font file does.
  EXPECT_STREQ(Helper()->GetFontByLanguage("Deutsch"), "dejavusans");  // found ignoring case
  // Chosen once: another language keeps it until the service is emptied.
  EXPECT_STREQ(Helper()->GetFontByLanguage("English"), "dejavusans");
  Helper()->UninitializeLangHelper();
  EXPECT_STREQ(Helper()->GetFontByLanguage("Polski"), "Tahoma");  // no FONT line
  Helper()->UninitializeLangHelper();
  EXPECT_STREQ(Helper()->GetFontByLanguage("Klingon"), "Tahoma");
  // An empty name means the configured language.
  Helper()->UninitializeLangHelper();
  // With this value set, the empty name below resolves to Deutsch, and GetCurLangName reports the
  // same value.
  ASSERT_TRUE(kolbrin_SetAccepted(kolbrin_TestSetValue("LanguageGuiLang", "Deutsch")));
  EXPECT_STREQ(Helper()->GetFontByLanguage(""), "dejavusans");
  QYX_StringHelper::chReferenceStringT<char> current;
  Helper()->GetCurLangName(current);
  EXPECT_STREQ(current.c_str(), "Deutsch");
}

TEST_F(Language, AMissingFileWarnsAndLeavesTheTableEmpty) {
  EXPECT_FALSE(Helper()->LoadLanguage("/phone/resource/language/9.GUI.Gone.lang"));
  EXPECT_TRUE(qyx::TraceContains("Language File Name(/phone/resource/language/9.GUI.Gone.lang) is inexist!"));
  qyx::TraceClear();
  Helper()->InitializeLangHelper("Klingon");
  // No file belongs to "Klingon", so the path that reaches the warning is empty and nothing stands
  // between the brackets.
  EXPECT_TRUE(qyx::TraceContains("Language File Name() is inexist!"));
  EXPECT_EQ(Tr("Cancel"), "Cancel");
  EXPECT_EQ(QApplication::font().family(), "Tahoma");  // the font is still set
  // A file that exists but holds nothing loads as true.
  WriteLanguage("5.GUI.Empty.lang", "");
  EXPECT_TRUE(Helper()->LoadLanguage("/phone/resource/language/5.GUI.Empty.lang"));
}

TEST_F(Language, LookupWithoutATableReturnsTheText) {
  qyx::TraceClear();
  EXPECT_EQ(Tr("Cancel"), "Cancel");
  // The lookup in an empty table trips the container's index check once, and the key still comes
  // back. The count is exact, which is why the trace is cleared first; a change in how often the
  // lookup touches the table shows up here.
  EXPECT_EQ(qyx::TraceCount(qyx::TraceKind::Error, "iIndex < m_nElementCount"), 1u);
  // Building a marker needs no table, and resolving one falls back to its key just as Translate
  // does.
  EXPECT_EQ(Helper()->ParseLangText(Helper()->TranslateText("OK")), "OK");
}

TEST_F(Language, TranslateOfAQtStringStaysValidUntilTheNextCall) {
  WriteLanguage("2.GUI.Deutsch.lang", kGerman);
  Helper()->InitializeLangHelper("Deutsch");
  // The QString is a temporary that is gone at the end of this statement, so the returned pointer
  // must refer to storage that outlives it. Each result is checked before the next call, since
  // that call may reuse the storage.
  const char* first = Helper()->Translate(QString("Not in the file"));
  EXPECT_STREQ(first, "Not in the file");
  const char* translated = Helper()->Translate(QString("OK"));
  EXPECT_STREQ(translated, "Ja");
  EXPECT_STREQ(Helper()->Translate(QString::fromUtf8("Back")),
               "Zur\xC3\xBC"
               "ck");
}

TEST_F(Language, MarkersAreBuiltAndResolved) {
  // "Loop" and "Twice" translate to texts that hold their own markers. They test that resolving
  // ends, even though each replacement brings up new markers.
  WriteLanguage("2.GUI.Deutsch.lang", std::string(kGerman) +
                                          "\"Loop\" = \"again ?`04Loop\"\n"
                                          "\"Twice\" = \"?`05Twice?`05Twice\"\n"
                                          "\"Dec\" = \"Dez\"\n");
  Helper()->InitializeLangHelper("Deutsch");
  CLanguageHelper* h = Helper();

  // A marker is ?` followed by two digits for the key's length and then the key. No lookup happens
  // at this point, so unknown keys are marked as well, and an empty or null text stays empty.
  EXPECT_EQ(h->TranslateText("OK"), QString("?`02OK"));
  EXPECT_EQ(h->TranslateText(""), QString());
  EXPECT_EQ(h->TranslateText(static_cast<const char*>(nullptr)), QString());
  // The length counts UTF-8 bytes, not characters: Zur is 3, ü is 2 and ck is 2, which makes 7 for
  // a word of six letters.
  EXPECT_EQ(h->TranslateText(QString::fromUtf8("Zur\xC3\xBC"
                                               "ck")),
            QString::fromUtf8("?`07Zur\xC3\xBC"
                              "ck"));

  struct Case {
    QString text;
    QString resolved;
  } cases[] = {
      {"Press " + h->TranslateText("OK") + " now", "Press Ja now"},
      {h->TranslateText("OK") + h->TranslateText("Cancel"), "JaAbbrechen"},
      {h->TranslateText("Unknown") + "!", "Unknown!"},
      {"", ""},
      {"no marker", "no marker"},
      {"?`xxOK", "OK"},          // no number: length 0, an empty key
      {"end ?`09OK", "end Ja"},  // stated length past the end: the bytes left
      {"?`", ""},
  };
  // The stated length decides where a key ends, so two markers in a row need no separator and the
  // text behind a marker is kept as it is.
  for (const Case& c : cases) EXPECT_EQ(h->ParseLangText(c.text), c.resolved) << c.text.toStdString();

  // A translation leading back to its own marker ends.
  const QString loop = h->ParseLangText(h->TranslateText("Loop"));
  EXPECT_TRUE(loop.startsWith("again again again"));
  const QString twice = h->ParseLangText(h->TranslateText("Twice"));
  // Each pass replaces the 9 bytes of ?`05Twice with 18, so the text grows by 9 every time. Only a
  // size limit can stop it; the result may exceed 64 KiB by no more than 16 bytes.
  EXPECT_LE(twice.toUtf8().size(), 64 * 1024 + 16);

  // A key of 100 bytes or more is not marked and stays intact.
  const std::string longKey(123, 'k');
  EXPECT_EQ(h->TranslateText(longKey.c_str()), QString::fromStdString(longKey));
  EXPECT_EQ(h->ParseLangText(h->TranslateText(longKey.c_str())), QString::fromStdString(longKey));
  const std::string key99(99, 'k');
  EXPECT_EQ(h->TranslateText(key99.c_str()), QString::fromStdString("?`99" + key99));
  EXPECT_EQ(h->ParseLangText(h->TranslateText(key99.c_str())), QString::fromStdString(key99));
}

TEST_F(Language, FullTranslationWrapsEveryRunOfLetters) {
  WriteLanguage("2.GUI.Deutsch.lang", std::string(kGerman) + "\"Dec\" = \"Dez\"\n\"PM\" = \"nachm.\"\n");
  Helper()->InitializeLangHelper("Deutsch");
  CLanguageHelper* h = Helper();
  // Digits, blanks and punctuation are copied and each run of letters becomes a marker of its own.
  // The 03 makes the parser take exactly "Dec" as the key and leave " 2026" alone.
  EXPECT_EQ(h->FullTranslateText("15 Dec 2026"), QString("15 ?`03Dec 2026"));
  EXPECT_EQ(h->FullTranslateText("10:30 PM"), QString("10:30 ?`02PM"));
  EXPECT_EQ(h->FullTranslateText("123"), QString("123"));
  EXPECT_EQ(h->FullTranslateText(""), QString());
  // Wrapping and resolving together translate the words inside a composed text: Dec becomes Dez
  // and PM becomes nachm., while the numbers keep their places.
  EXPECT_EQ(h->ParseLangText(h->FullTranslateText(QString("15 Dec 2026, 10:30 PM"))),
            QString("15 Dez 2026, 10:30 nachm."));
}

TEST_F(Language, SwitchingTheLanguageChangesTextsAndFont) {
  CopyFont("DejaVuSans.ttf");
  CopyFont("DejaVuSerif.ttf");
  WriteLanguage("1.GUI.English.lang", "Name = English\nFONT = DejaVuSerif\n\"OK\" = \"OK\"\n");
  WriteLanguage("2.GUI.Deutsch.lang", kGerman, Encoding::Utf16Be);
  CLanguageHelper* h = Helper();

  QLabel label;
  label.resize(200, 40);
  label.show();
  // The marker holds the key and not a translation, so it can be built before any language is
  // loaded and used again after each switch.
  const QString marker = h->TranslateText("Cancel");
  auto shown = [&] {
    label.setText(h->ParseLangText(marker));  // what a paint shows
    return label.text();
  };

  h->InitializeLangHelper("English");
  // The English file has no entry for "Cancel", so the key itself is shown.
  EXPECT_EQ(shown(), "Cancel");
  EXPECT_EQ(QApplication::font().family(), "DejaVuSerif");
  // 75 is QFont::Bold on the weight scale of Qt 5.
  EXPECT_EQ(QApplication::font().weight(), 75);

  h->UninitializeLangHelper();
  h->InitializeLangHelper("Deutsch");
  EXPECT_EQ(shown(), "Abbrechen");
  EXPECT_EQ(QApplication::font().family(), "DejaVuSans");
  // The label's own font is read after the pending events have run, so that a font change still in
  // the queue has reached it.
  testkit::ProcessPendingEvents();
  EXPECT_EQ(label.font().family(), "DejaVuSans");

  // Without emptying first the second file's entries go behind the first's.
  h->UninitializeLangHelper();
  h->InitializeLangHelper("English");
  h->InitializeLangHelper("Deutsch");
  // Both files define "OK" and the English entry was loaded first, so it wins. "Cancel" is found
  // only in the German file and is still reached behind the English entries.
  EXPECT_EQ(Tr("OK"), "OK");
  EXPECT_EQ(Tr("Cancel"), "Abbrechen");
}

TEST_F(Language, LargeFileLoadsEveryEntry) {
  std::string text = "Name = Big\n";
  for (int i = 0; i < 3000; ++i)
    text += "\"Key number " + std::to_string(i) + "\" = \"Translation \\\"" + std::to_string(i) + "\\\"\"\n";
  WriteLanguage("7.GUI.Big.lang", text, Encoding::Utf16Le);
  Helper()->InitializeLangHelper("Big");
  // The samples are the first two entries, one from the middle and the last. "Key number 1" is
  // also the beginning of "Key number 1499", so a lookup that matched prefixes would be caught.
  for (int i : {0, 1, 1499, 2999})
    EXPECT_EQ(Tr(("Key number " + std::to_string(i)).c_str()), "Translation \"" + std::to_string(i) + "\"");
}

TEST_F(Language, AStrayQuoteCostsOnlyTheEntryItSwallows) {
  // The next quote after the stray one is the one that opens "Cancel", so that entry is at risk,
  // and the test asks only for entries behind it. The Name line is repeated in front because the
  // one inside kGerman comes after the stray quote.
  WriteLanguage("2.GUI.Deutsch.lang", std::string("Name = Deutsch\n\"stray\n") + kGerman);
  Helper()->InitializeLangHelper("Deutsch");
  EXPECT_EQ(Tr("OK"), "Ja");
  EXPECT_EQ(Tr("Back"),
            "Zur\xC3\xBC"
            "ck");
}

}  // namespace
