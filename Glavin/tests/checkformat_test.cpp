// Input kinds: the checks of each kind (tables of texts) and the lengths.
#include "Glavin/checkformat.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <string>
#include <vector>

#include "testkit/qt_app.h"

namespace {

// Checks which texts CCheckFormat accepts for each input kind, and the maximum lengths it gives to
// a line edit. One table drives the format checks: a row holds a kind number, a text and the
// expected answer, and is run through the general entry point. Further tests call single check
// functions directly, and apply lengths to real QLineEdit objects, which need the Qt application
// first.
struct Case {
  int kind;
  const char* text;
  bool valid;
};

// Kinds are plain numbers cast to EDIT_TYPE, so that values such as 99 and -3 can be tested too.
TEST(CheckFormat, EachKindsCheck) {
  const std::string hundred(100, 'a');
  const std::string ninetyNine(99, 'a');
  const Case cases[] = {
      // IPv4
      {4, "192.168.1.10", true},
      {4, "010.001.000.255", true},
      {4, "0.0.0.0", true},
      {4, "256.1.1.1", false},
      {4, "1.2.3", false},
      {4, "", false},
      {4, "1.2.3.4.5", false},
      {4, " 10.0.0.1 ", true},  // trimmed first
      // network mask
      {6, "255.255.255.0", true},
      {6, "255.255.254.0", true},
      {6, "128.0.0.0", true},
      {6, "255.255.255.254", true},
      {6, "255.255.255.255", false},
      {6, "255.0.255.0", false},
      {6, "0.0.0.0", false},
      {6, "255.255.255.0.0", false},
      // port
      {5, "1", true},
      {5, "80", true},
      {5, "5060", true},
      {5, "10080", true},
      {5, "65535", true},
      {5, "0080", true},
      {5, "0", false},
      {5, "00", false},
      {5, "00000", false},
      {5, "65536", false},
      {5, "70000", false},
      {5, "", false},
      {5, "123456", false},
      {5, "8a", false},
      {5, "-1", false},
      // number
      {10, "0", true},
      {10, "120", true},
      {10, "12a", false},
      {10, "", false},
      // DTMF
      {11, "12*#AD", true},
      {11, "", true},
      {11, "e", false},
      {11, "1 2", false},
      {11, "E", false},
      // server name
      {1, ":pbx", false},
      {1, "", false},
      {1, "pbx1", true},
      {1, "10.0.0.1", true},
      {1, "a:b", true},
      // password and AES key
      {2, "se:cret", false},
      {2, "", true},
      {2, "s3cret!", true},
      {13, "a:", false},
      {13, "", true},
      {13, "0123456789abcdef", true},
      // server address
      {7, "pbx-1.example", true},
      {7, "10.0.0.1", true},
      {7, "sip.example.com", true},
      {7, "-x-", false},
      {7, "a..b", false},
      {7, "x-.example", false},
      {7, "", false},
      {7, "300.1.1.1", false},
      {7, "a_b.example", false},
      {7, "pbx:5060", false},
      // always valid
      {0, ":anything:", true},
      {3, "", true},
      {8, "**#", true},
      {9, "not a mail", true},
      {12, ":", true},
      {14, ":", true},
      {99, "", true},
      {-3, ":", true},
  };
  // EXPECT lets the loop go on after a failure, and the message names the row.
  for (const Case& c : cases)
    EXPECT_EQ(CCheckFormat::IsFormatValid(QString::fromUtf8(c.text), static_cast<EDIT_TYPE>(c.kind)), c.valid)
        << "kind " << c.kind << " \"" << c.text << "\"";
  // 99 characters pass and 100 fail; both are plain letters, so length alone decides.
  EXPECT_TRUE(CCheckFormat::IsFormatValid(QString::fromStdString(ninetyNine), EDIT_TYPE_SERVER));
  EXPECT_FALSE(CCheckFormat::IsFormatValid(QString::fromStdString(hundred), EDIT_TYPE_SERVER));
}

TEST(CheckFormat, TheCheckFunctionsDoNotTrim) {
  EXPECT_FALSE(CCheckFormat::IsValidIPv4(" 10.0.0.1"));
  EXPECT_TRUE(CCheckFormat::IsValidIPv4("10.0.0.1"));
  EXPECT_FALSE(CCheckFormat::IsValidPort(" 80"));
  EXPECT_TRUE(CCheckFormat::IsValidName(""));
  EXPECT_TRUE(CCheckFormat::IsValidURL(":"));
}

TEST(CheckFormat, MaximumLengths) {
  // A QLineEdit cannot be built without a QApplication, so the test stops here if there is none.
  ASSERT_NE(testkit::QtApp(), nullptr);
  QLineEdit edit;
  const int defaultLength = edit.maxLength();
  struct Length {
    int kind, length;
  };
  // One edit is reused for all kinds, so every call has to replace the length left by the one
  // before.
  for (const Length& l :
       {Length{0, 99}, Length{1, 100}, Length{2, 32}, Length{4, 15}, Length{5, 5}, Length{6, 15},
        Length{7, 32}, Length{9, 50}, Length{10, 3}, Length{11, 32}, Length{12, 512}, Length{13, 16}}) {
    CCheckFormat::SetMaxLength(&edit, static_cast<EDIT_TYPE>(l.kind));
    EXPECT_EQ(edit.maxLength(), l.length) << "kind " << l.kind;
  }
  QLineEdit other;
  // These two kinds must leave the length alone, which is why the Qt default was read beforehand.
  CCheckFormat::SetMaxLength(&other, EDIT_TYPE_OTHER);
  CCheckFormat::SetMaxLength(&other, static_cast<EDIT_TYPE>(40));
  EXPECT_EQ(other.maxLength(), defaultLength);
  // Passes by not crashing.
  CCheckFormat::SetMaxLength(nullptr, EDIT_TYPE_URL);
  // A server address keeps 32 characters (never cut to 15 first).
  other.setText(QString(30, QLatin1Char('s')));
  CCheckFormat::SetMaxLength(&other, EDIT_TYPE_SERVER);
  EXPECT_EQ(other.text().size(), 30);
  // Lowering the maximum makes QLineEdit cut its text, here from 30 characters to 3.
  CCheckFormat::SetMaxLength(&other, EDIT_TYPE_NUMBER);
  EXPECT_EQ(other.text(), "sss") << "a shorter maximum cuts the text";
}

}  // namespace
