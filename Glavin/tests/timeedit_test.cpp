// Time and date editors: the change rules while typing, the leave rules,
// checkTime/checkDate, leap years and the placeholder replacement.
#include "Glavin/timeedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "testkit/qt_app.h"

namespace {

// Drives the time and date editors with key events and direct setText calls, and checks the text
// each field ends up with. Two moments count: a change rule corrects a field as soon as its text
// changes, and a leave rule, triggered here by Return, completes and pads what is left. The
// fixture starts the application and supplies the input helpers, while the tests build their own
// editors, so no field text passes between them. A day is judged against the year and month
// fields, so those are filled before it.
class Editors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(testkit::QtApp(), nullptr); }
  // Typed key by key, as the user does.
  static void Type(QLineEdit* edit, const char* text) {
    // Clearing makes the keys start from an empty field; the change rule then sees each prefix, so
    // "24" arrives as "2" and then as "24".
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
  }
  // QLineEdit reports the end of editing on Return, so no focus change or visible window is
  // needed.
  static void Leave(QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Return); }
};

TEST_F(Editors, TimeFieldsWhileTypingAndWhenLeft) {
  TimeEditFrame time(nullptr);
  EXPECT_EQ(time.m_pEditHour->geometry(), QRect(0, 0, 55, 34));
  EXPECT_EQ(time.m_pLabelColon1->geometry(), QRect(55, 0, 20, 34));
  EXPECT_EQ(time.m_pEditSecond->geometry(), QRect(150, 0, 55, 34));
  EXPECT_EQ(time.m_pLabelColon2->text(), ":");
  EXPECT_EQ(time.m_pEditMinute->alignment(), Qt::AlignCenter);
  EXPECT_EQ(time.m_pLabelColon1->palette().color(QPalette::Inactive, QPalette::WindowText),
            QColor(Qt::white));
  // 24 is the first hour out of range and falls back to 00, not to 23.
  Type(time.m_pEditHour, "24");
  EXPECT_EQ(time.m_pEditHour->text(), "00") << "at once";
  Type(time.m_pEditHour, "7");
  EXPECT_EQ(time.m_pEditHour->text(), "7");
  Leave(time.m_pEditHour);
  EXPECT_EQ(time.m_pEditHour->text(), "07");
  Type(time.m_pEditMinute, "60");
  EXPECT_EQ(time.m_pEditMinute->text(), "00");
  Type(time.m_pEditMinute, "59");
  EXPECT_EQ(time.m_pEditMinute->text(), "59");
  // setText delivers all three digits in one change, and the change rule still applies: 123 is out
  // of range and gives 00.
  time.m_pEditSecond->setText("123");
  EXPECT_EQ(time.m_pEditSecond->text(), "00");
  time.m_pEditSecond->setText("x");
  Leave(time.m_pEditSecond);
  EXPECT_EQ(time.m_pEditSecond->text(), "00") << "not a number counts as 0";

  TimeEditFrame empty(nullptr);
  empty.checkTime();
  EXPECT_EQ(empty.m_pEditHour->text() + ":" + empty.m_pEditMinute->text() + ":" + empty.m_pEditSecond->text(),
            "00:00:00");
}

TEST_F(Editors, YearBoundsWhileTypingAndWhenLeft) {
  DataEditFrame date(nullptr);
  EXPECT_EQ(date.size(), QSize(190, 34));
  EXPECT_EQ(date.m_pEditYear->geometry(), QRect(0, 0, 55, 34));
  EXPECT_EQ(date.m_pEditDay->geometry(), QRect(150, 0, 55, 34));
  EXPECT_EQ(date.m_pLabelDash1->text(), "-");
  // The fifth digit turns 2012 into 20123, which is above the upper bound and is cut to 2038.
  Type(date.m_pEditYear, "20123");
  EXPECT_EQ(date.m_pEditYear->text(), "2038");
  // The value is compared, not the text: 00999 is 999, below the lower bound.
  date.m_pEditYear->setText("00999");
  EXPECT_EQ(date.m_pEditYear->text(), "1970");
  // Unfinished years such as 19 and 197 are below 1970 but have to stay, or no year could be
  // typed; the bound reaches them on leaving.
  Type(date.m_pEditYear, "19");
  EXPECT_EQ(date.m_pEditYear->text(), "19");
  QTest::keyClicks(date.m_pEditYear, "7");
  EXPECT_EQ(date.m_pEditYear->text(), "197");
  Leave(date.m_pEditYear);
  EXPECT_EQ(date.m_pEditYear->text(), "1970");
  // Four digits make a complete year, so 1500 is corrected at once, without leaving the field.
  date.m_pEditYear->setText("1500");
  EXPECT_EQ(date.m_pEditYear->text(), "1970");
  date.m_pEditYear->setText("2024");
  Leave(date.m_pEditYear);
  EXPECT_EQ(date.m_pEditYear->text(), "2024");
  date.m_pEditYear->clear();
  Leave(date.m_pEditYear);
  EXPECT_EQ(date.m_pEditYear->text(), "1970");
}

TEST_F(Editors, MonthsAndDaysFollowTheCalendar) {
  DataEditFrame date(nullptr);
  struct Case {
    const char* year;
    const char* month;
    const char* day;
    const char* typed;  // the day field as the change rule leaves it
  };
  // A day that is too large ends in one of two ways. In February it becomes the last day, so 30
  // gives 29 in 2024 and 28 in 2023; in the other months shown it becomes 01, as for 31 April. An
  // empty day stays empty.
  const Case cases[] = {
      {"2024", "02", "30", "29"}, {"2000", "02", "30", "29"}, {"2023", "02", "30", "28"},
      {"1900", "02", "29", "28"}, {"2023", "04", "31", "01"}, {"2023", "05", "31", "31"},
      {"2023", "05", "32", "01"}, {"2023", "13", "", ""},     {"2023", "06", "123", "01"},
  };
  for (const Case& c : cases) {
    date.m_pEditYear->setText(c.year);
    date.m_pEditMonth->setText(c.month);
    // Without this the keys would be appended to the day left by the previous row.
    date.m_pEditDay->clear();
    QTest::keyClicks(date.m_pEditDay, QString::fromLatin1(c.day));
    EXPECT_EQ(date.m_pEditDay->text(), c.typed) << c.year << "-" << c.month << "-" << c.day;
  }
  Type(date.m_pEditMonth, "13");
  EXPECT_EQ(date.m_pEditMonth->text(), "01");
  // A single 0 can be the start of 05, so it survives typing and becomes 01 only on leaving.
  Type(date.m_pEditMonth, "0");
  EXPECT_EQ(date.m_pEditMonth->text(), "0");
  Leave(date.m_pEditMonth);
  EXPECT_EQ(date.m_pEditMonth->text(), "01");
  Type(date.m_pEditMonth, "3");
  Leave(date.m_pEditMonth);
  EXPECT_EQ(date.m_pEditMonth->text(), "03");

  // A month changed after the day does not re-check it; leaving the day
  // writes the same 31 again.
  date.m_pEditMonth->setText("05");
  Type(date.m_pEditDay, "31");
  date.m_pEditMonth->setText("04");
  EXPECT_EQ(date.m_pEditDay->text(), "31");
  Leave(date.m_pEditDay);
  EXPECT_EQ(date.m_pEditDay->text(), "31");
  // A February day left after the month changed ends as 28 or 29.
  date.m_pEditYear->setText("2024");
  // The day still holds 31 from the April check above, which is what the leave rule has to bring
  // down to 29.
  date.m_pEditMonth->setText("02");
  Leave(date.m_pEditDay);
  EXPECT_EQ(date.m_pEditDay->text(), "29");
  Type(date.m_pEditDay, "0");
  Leave(date.m_pEditDay);
  EXPECT_EQ(date.m_pEditDay->text(), "01");
  Type(date.m_pEditDay, "7");
  Leave(date.m_pEditDay);
  EXPECT_EQ(date.m_pEditDay->text(), "07");

  DataEditFrame empty(nullptr);
  empty.checkDate();
  EXPECT_EQ(empty.m_pEditYear->text() + "-" + empty.m_pEditMonth->text() + "-" + empty.m_pEditDay->text(),
            "1970-01-01");
}

TEST(LeapYear, Rule) {
  // 2000 and 2400 are divisible by 400 and count as leap years; 1900 and 2100 are divisible by 100
  // but not by 400 and do not.
  for (int y : {2000, 2024, 1972, 2400}) EXPECT_TRUE(IsLeapyear(y)) << y;
  for (int y : {1900, 2023, 2100, 1970}) EXPECT_FALSE(IsLeapyear(y)) << y;
  // Indexes start at 0: December is the seventh month with 31 days, November the fourth with 30.
  EXPECT_EQ(BigMonth[6], 12);
  EXPECT_EQ(SmallMonth[3], 11);
}

TEST_F(Editors, PlaceholdersAreReplacedInPlace) {
  QWidget screen;
  // QPointer becomes null when the label is deleted, so the test can tell a pending deletion from
  // a finished one.
  QPointer<QLabel> placeholder(new QLabel(&screen));
  placeholder->setGeometry(100, 50, 205, 34);
  TimeEditFrame* time = qReplaceTimeEditFrame(placeholder.data());
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->parentWidget(), &screen);
  EXPECT_EQ(time->geometry(), QRect(100, 50, 205, 34));
  EXPECT_FALSE(time->isVisible()) << "not shown by the call";
  // Closed with delete-on-close: Qt deletes it when control returns to the
  // event loop (the attribute is consumed by the close).
  ASSERT_FALSE(placeholder.isNull());
  EXPECT_TRUE(placeholder->isHidden());
  EXPECT_FALSE(placeholder->testAttribute(Qt::WA_DeleteOnClose)) << "deletion scheduled";
  QPointer<QLabel> other(new QLabel(&screen));
  other->setGeometry(10, 10, 220, 34);
  DataEditFrame* date = qReplaceDataEditFrame(other.data());
  // The editor takes the placeholder's width of 220, not the 190 a new date editor has.
  EXPECT_EQ(date->geometry(), QRect(10, 10, 220, 34));
  EXPECT_EQ(qReplaceTimeEditFrame(nullptr), nullptr);
}

}  // namespace
