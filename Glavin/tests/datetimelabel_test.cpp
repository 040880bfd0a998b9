// The clock label: formats, the blinking colon, the refresh period, the time
// source; the time from the device clock (the stand-in's settable clock).
#include "Glavin/datetimelabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "Glavin/languagehelper.h"
#include "Glavin/mystyle.h"
#include "drimmel/drimmel_test.h"
#include "qyx/file.h"
#include "testkit/qt_app.h"

namespace {

// 2026-12-15 21:07 (a Tuesday) in the process's time zone.
time_t Evening() {
  // Built from local time, so the expected texts hold in whatever time zone the tests run.
  return static_cast<time_t>(QDateTime(QDate(2026, 12, 15), QTime(21, 7), Qt::LocalTime).toSecsSinceEpoch());
}

// The label takes a plain function pointer, which can't carry state, so the record that Source
// returns is a global. A test must fill it before the label reads it.
CDataAndTime gRecord;
CDataAndTime Source() { return gRecord; }
// The fields are left without leading zeros on purpose: the label has to turn "1" into "01" and
// "0" into "00".
CDataAndTime OtherSource() {
  CDataAndTime r;
  r.m_strYear = "2000";
  r.m_strMonth = "1";
  r.m_strDay = "1";
  r.m_strHour = "0";
  r.m_strMinute = "0";
  return r;
}

class Clock : public ::testing::Test {
 protected:
  // The style is set once for the suite, after the application exists. QApplication takes
  // ownership of it.
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
  }
  // Reset comes first, then the clock is set, so each test starts at 21:07 whatever the one before
  // did to the time.
  void SetUp() override {
    drimmel_test::Reset();
    drimmel_test::SetLocalTime(Evening());
  }
  // Undoes the default locale that the blinking test changes, so the other tests don't inherit it.
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
  // The label's text carries translation marks. The language helper resolves them, so the tests
  // can compare plain words.
  static QString Shown(const qDateTimeLabel& label) {
    return GetLanguageHelper()->ParseLangText(label.text());
  }
  // Calls the slot by name, as a stand-alone step instead of a one-second wait for the timer. In
  // the same thread the call is direct, so the text has changed on return. A misspelt name makes
  // invokeMethod return false and fails the assertion.
  static void Refresh(qDateTimeLabel& label) {
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "RefreshDisplay"));
  }
};

TEST_F(Clock, StartsWithTypesZeroAndTheRefreshTimer) {
  qDateTimeLabel label(nullptr);
  EXPECT_EQ(label.GetDateFmt(), 0);
  EXPECT_EQ(label.GetTimeFmt(), 0);
  EXPECT_EQ(label.RefreshInterval(), 1);
  ASSERT_NE(label.RefreshTimer(), nullptr);
  EXPECT_EQ(label.RefreshTimer()->parent(), &label);
  EXPECT_TRUE(label.RefreshTimer()->isActive());
  EXPECT_FALSE(label.RefreshTimer()->isSingleShot());
  EXPECT_EQ(label.RefreshTimer()->interval(), 1000);
  // The first refresh hid the colon; the timer's next one shows it.
  EXPECT_EQ(Shown(label), "Tue Dec 15 09 07 PM");
  Refresh(label);
  EXPECT_EQ(Shown(label), "Tue Dec 15 09:07 PM");
  // Day, month and AM/PM are marked for translation, the digits are not.
  EXPECT_TRUE(label.text().contains(GetLanguageHelper()->TranslateText("Dec")));
  EXPECT_TRUE(label.text().contains(" 15 09:07 "));
}

// Construction hides the colon and the change to types 2,1 refreshes, so the first text read has
// it. The next refresh hides it and the one after shows it again.
TEST_F(Clock, TheColonBlinksFromOneRefreshToTheNext) {
  for (const char* lang : {"C", "de_DE.UTF-8"}) {
    // Both the environment and Qt's default locale are switched before the label is made, so a
    // name taken from either source would show up in German.
    setenv("LANG", lang, 1);
    QLocale::setDefault(QLocale(QString::fromLatin1(lang)));
    qDateTimeLabel label(nullptr);
    label.SetTimeFmtType(2, 1);
    const QString first = Shown(label);
    Refresh(label);
    const QString second = Shown(label);
    Refresh(label);
    EXPECT_EQ(first, "2026-12-15 21:07") << lang;
    EXPECT_EQ(second, "2026-12-15 21 07") << lang;
    EXPECT_EQ(Shown(label), first) << lang;
    // English names whatever the locale.
    label.SetTimeFmtType(6, 0);
    // Four refreshes after construction the colon is hidden again, so the comparison stops after
    // the hour.
    EXPECT_TRUE(Shown(label).startsWith("Tue 15 Dec 09")) << lang << " " << Shown(label).toStdString();
  }
  unsetenv("LANG");
}

TEST_F(Clock, SevenDateTypesAndTheTimeTypes) {
  struct Case {
    int date, time;
    const char* colon;  // the refresh that shows the colon
  };
  // Date and time types are judged separately. An unknown date type (7, -1) leaves the separating
  // space before the time, as in " 21:07". An unknown time type (2, -1) gives the date without a
  // trailing space. With both unknown the text is empty.
  const Case cases[] = {
      {0, 0, "Tue Dec 15 09:07 PM"}, {1, 0, "15-Dec-26 09:07 PM"},
      {2, 1, "2026-12-15 21:07"},    {3, 1, "15/12/2026 21:07"},
      {4, 1, "12/15/26 21:07"},      {5, 0, "15 Dec 2026 09:07 PM"},
      {6, 1, "Tue 15 Dec 21:07"},    {7, 1, " 21:07"},
      {-1, 0, " 09:07 PM"},          {2, 2, "2026-12-15"},
      {3, -1, "15/12/2026"},         {9, 9, ""},
  };
  for (const Case& c : cases) {
    qDateTimeLabel label(nullptr);
    label.SetTimeFmtType(c.date, c.time);
    // Brings each case to the same blink phase. The pair 0,0 equals the initial one, so setting it
    // doesn't refresh and the colon is still hidden. The other pairs have refreshed once and show
    // it.
    if (!label.ShowColon()) Refresh(label);
    EXPECT_EQ(Shown(label), c.colon) << c.date << "," << c.time;
  }
}

TEST_F(Clock, TheSamePairDoesNotRefreshAChangeRefreshesAtOnce) {
  qDateTimeLabel label(nullptr);
  const bool colon = label.ShowColon();
  const QString text = label.text();
  label.SetTimeFmtType(0, 0);
  EXPECT_EQ(label.ShowColon(), colon);
  EXPECT_EQ(label.text(), text);
  // The clock moves on 60 seconds, but the text stays until something refreshes it. The new time
  // type does so, hence 21:08 and a flipped colon.
  drimmel_test::AdvanceLocalTime(60);
  label.SetTimeFmtType(0, 1);
  EXPECT_NE(label.ShowColon(), colon);
  EXPECT_EQ(Shown(label), "Tue Dec 15 21:08");
}

// Periods are in seconds and the timer's interval in milliseconds, so 5 becomes 5000. 0 and -7 are
// both raised to 1, which is already the period, so the colon must not flip.
TEST_F(Clock, RefreshPeriodIsRaisedToOneSecond) {
  qDateTimeLabel label(nullptr);
  const bool colon = label.ShowColon();
  label.SetRefreshInterVal(0);
  EXPECT_EQ(label.RefreshInterval(), 1);
  label.SetRefreshInterVal(-7);
  EXPECT_EQ(label.RefreshInterval(), 1);
  EXPECT_EQ(label.RefreshTimer()->interval(), 1000);
  EXPECT_EQ(label.ShowColon(), colon) << "the current period: no refresh";
  label.SetRefreshInterVal(5);
  EXPECT_EQ(label.RefreshInterval(), 5);
  EXPECT_EQ(label.RefreshTimer()->interval(), 5000);
  EXPECT_TRUE(label.RefreshTimer()->isActive());
  EXPECT_NE(label.ShowColon(), colon) << "a new period refreshes at once";
}

TEST_F(Clock, ATimeSourceIsShownInTheChosenTypes) {
  gRecord = CDataAndTime{"2026", "12", "15", "21", "07"};
  qDateTimeLabel label(nullptr);
  label.SetGetTimeFun(&Source);
  label.SetTimeFmtType(5, 0);
  if (!label.ShowColon()) Refresh(label);
  EXPECT_EQ(Shown(label), "15 Dec 2026 09:07 PM");
  Refresh(label);
  EXPECT_EQ(Shown(label), "15 Dec 2026 09 07 PM");
  // The device clock now stands at 22:07. A text that still says 21:07 proves that the installed
  // source is used.
  drimmel_test::AdvanceLocalTime(3600);  // the device clock is not read
  label.SetTimeFmtType(2, 1);
  EXPECT_EQ(Shown(label), "2026-12-15 21:07");
  // A null source leaves the installed one.
  label.SetGetTimeFun(nullptr);
  // Refreshes come in pairs here: the first hides the colon, the second brings it back, so the
  // expected text keeps its colon.
  Refresh(label);
  Refresh(label);
  EXPECT_EQ(Shown(label), "2026-12-15 21:07");
  // Installing a source doesn't flip the colon by itself, so two refreshes again end with it
  // shown.
  label.SetGetTimeFun(&OtherSource);
  Refresh(label);
  Refresh(label);
  EXPECT_EQ(Shown(label), "2000-01-01 00:00");
}

TEST_F(Clock, ARecordThatNamesNoDateOrTimeGivesAnEmptyText) {
  qDateTimeLabel label(nullptr);
  label.SetTimeFmtType(2, 1);
  // In turn: a day February doesn't have, hour 24, a minute that is no number, empty fields, month
  // 13 and a negative year. The date and the time each have to be valid for a text to come out.
  const CDataAndTime wrong[] = {
      {"2026", "2", "30", "10", "00"}, {"2026", "12", "15", "24", "00"},
      {"2026", "12", "15", "10", "x"}, {"", "", "", "", ""},
      {"2026", "13", "1", "10", "00"}, {"-1", "1", "1", "10", "00"},
  };
  for (const CDataAndTime& r : wrong)
    EXPECT_EQ(label.TimeDateToString(r), "")
        << r.m_strYear.toStdString() << "-" << r.m_strMonth.toStdString() << "-" << r.m_strDay.toStdString();
  // Blanks around a field are ignored and single digits padded. Either colon state is accepted,
  // because the test doesn't follow the blink phase here.
  const QString spaced = label.TimeDateToString({" 2026", "12 ", "15", "9", "5"});
  EXPECT_TRUE(spaced == "2026-12-15 09:05" || spaced == "2026-12-15 09 05") << spaced.toStdString();
  // The date alone needs no time fields.
  label.SetTimeFmtType(3, 5);
  // With time type 5, which is unknown, the hour and minute are not looked at and may be empty. 29
  // February is valid because 2024 is a leap year.
  EXPECT_EQ(label.TimeDateToString({"2024", "2", "29", "", ""}), "29/02/2024");
}

TEST_F(Clock, LocalTimeNeedsAFormat) {
  qDateTimeLabel label(nullptr);
  QString text = "unchanged";
  label.SetTimeFmtType(9, 9);
  // Without any usable format the call reports false and must leave the caller's string as it was.
  EXPECT_FALSE(label.GetLocalTime(text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(label.text(), "");
  label.SetTimeFmtType(2, 9);
  EXPECT_TRUE(label.GetLocalTime(text));
  // The expected date comes from QDate::currentDate() and not from the evening set in SetUp.
  EXPECT_EQ(text, QDate::currentDate().toString("yyyy-MM-dd"));
}

TEST_F(Clock, NamesArePaintedInTheScreenLanguage) {
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/language"));
  const std::string file = "Name = Deutsch\n\"Tue\" = \"Di\"\n\"Dec\" = \"Dez\"\n";
  // The language file has to be in place before the helper is initialised with that language.
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/resource/language/2.GUI.Deutsch.lang", file.data(), file.size()));
  GetLanguageHelper()->InitializeLangHelper("Deutsch");
  QWidget screen;
  screen.resize(400, 100);
  qDateTimeLabel clock(&screen);
  clock.setGeometry(0, 0, 300, 40);
  // The reference label below has a fixed colon, so the clock is brought to the same phase first.
  if (!clock.ShowColon()) Refresh(clock);
  // A plain label with the German words, equal in size to the clock, serves as the reference
  // image. "PM" stays as it is, because the file has no entry for it.
  QLabel plain("Di Dez 15 09:07 PM", &screen);
  plain.setGeometry(0, 50, 300, 40);
  screen.show();
  EXPECT_EQ(clock.grab().toImage(), plain.grab().toImage());
  // TearDown doesn't reset the language, so it happens here. The check above is an EXPECT, so this
  // line is reached even when the images differ.
  GetLanguageHelper()->UninitializeLangHelper();
}

}  // namespace
