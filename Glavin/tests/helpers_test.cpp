// Combo-box geometry, rectangle mapping, ancestry, input methods, strings,
// the string-list sort and the time trace.
#include <Glavin/guihelper.h>
#include <gtest/gtest.h>
#include <testkit/qt_app.h>
#include <varsel/varsel_test.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

namespace {

typedef QYX_StringHelper::chReferenceStringT<char> Str;
typedef QYX_ListHelper::chObjList_dynamic<Str, 16> StrList;

class HelpersTest : public ::testing::Test {
 protected:
  // Clears the recorded calls and input methods, because the tests below compare absolute call
  // counts.
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    varsel_test::Reset();
  }
  void TearDown() override { varsel_test::Reset(); }
};

// Only the left and right edges move: 10 becomes 8 and 109 becomes 111, while top and bottom stay.
// A null combo box has to be tolerated.
TEST_F(HelpersTest, ComboGeometryIsWidenedByTwoOnEachSide) {
  QWidget parent;
  auto* combo = new QComboBox(&parent);
  SetCmbGeometry(combo, QRect(QPoint(10, 20), QPoint(109, 49)));
  EXPECT_EQ(combo->geometry(), QRect(QPoint(8, 20), QPoint(111, 49)));
  SetCmbGeometry(nullptr, QRect(0, 0, 10, 10));
}

TEST_F(HelpersTest, RectanglesMapThroughTheWidgetsPosition) {
  QWidget window;
  window.setGeometry(100, 50, 400, 300);
  auto* child = new QWidget(&window);
  child->setGeometry(10, 5, 200, 100);
  window.show();
  // The window manager may place the window elsewhere than asked. The origin is therefore read
  // after the window is exposed, and the expected values are built on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QPoint origin = window.mapToGlobal(QPoint(0, 0));  // where the window landed

  QRect local(QPoint(1, 2), QPoint(30, 40));
  QRect global = qMapRectToGlobal(child, local);
  // The child sits at (10,5) in the window, so the corner (1,2) lands at (11,7) and (30,40) at
  // (40,45).
  EXPECT_EQ(global, QRect(origin + QPoint(11, 7), origin + QPoint(40, 45)));
  EXPECT_EQ(qMapRectFromGlobal(child, global), local);

  // Inverted rectangles give the null rectangle, with or without a widget.
  QRect inverted(QPoint(30, 2), QPoint(1, 40));
  for (QWidget* w : {static_cast<QWidget*>(child), static_cast<QWidget*>(nullptr)}) {
    EXPECT_EQ(qMapRectToGlobal(w, inverted), QRect());
    EXPECT_EQ(qMapRectFromGlobal(w, inverted), QRect());
    // Inverted in height alone: top 9 lies below bottom 8, while the width is valid. One bad
    // direction is enough.
    EXPECT_EQ(qMapRectToGlobal(w, QRect(QPoint(5, 9), QPoint(6, 8))), QRect());
  }
  QRect nullRect = qMapRectToGlobal(nullptr, inverted);
  EXPECT_EQ(nullRect.left(), 0);
  EXPECT_EQ(nullRect.top(), 0);
  EXPECT_EQ(nullRect.right(), -1);
  EXPECT_EQ(nullRect.bottom(), -1);
  // Without a widget the rectangle is taken as it is.
  EXPECT_EQ(qMapRectToGlobal(nullptr, local), local);
  EXPECT_EQ(qMapRectFromGlobal(nullptr, local), local);
}

TEST_F(HelpersTest, AncestryByObjectAndByClassName) {
  QWidget top;
  auto* dialog = new QDialog(&top);
  auto* list = new QListWidget(dialog);
  QObject loose;

  EXPECT_TRUE(isChildOf(list, dialog));
  EXPECT_TRUE(isChildOf(list, &top));
  // An object counts as its own child.
  EXPECT_TRUE(isChildOf(dialog, dialog));
  EXPECT_FALSE(isChildOf(&top, list));
  EXPECT_FALSE(isChildOf(&loose, &top));
  // The casts choose the overload: the second parameter may be an object or a class name, and a
  // bare nullptr would fit both.
  EXPECT_FALSE(isChildOf(static_cast<QObject*>(nullptr), &top));
  EXPECT_FALSE(isChildOf(list, static_cast<QObject*>(nullptr)));

  // The name is compared with the object's own class, its base classes and those of its ancestors.
  // Children are not searched, so the dialog isn't found under its list, and upper and lower case
  // matter.
  struct Case {
    const QObject* object;
    const char* className;
    bool expected;
  } cases[] = {
      {list, "QListWidget", true}, {list, "QAbstractItemView", true},  // a base class
      {list, "QDialog", true},     {list, "QObject", true},           {dialog, "QListWidget", false},
      {list, "QComboBox", false},  {list, "qdialog", false},          {list, "", false},
      {list, nullptr, false},      {nullptr, "QObject", false},       {&loose, "QWidget", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isChildOf(c.object, c.className), c.expected) << (c.className ? c.className : "(null)");
}

TEST_F(HelpersTest, InputMethodFollowsTheInputKind) {
  // Indexed by the numeric value of the edit type, so the order of the entries must follow the
  // enum from 0 to 13.
  const char* expected[] = {"2aB",    "123",      "abc", "123_Dial", "123_IP",   "123", "123_IP",
                            "123_IP", "123_Dial", "2aB", "123",      "123_Dial", "abc", "2aB"};
  for (int type = 0; type <= 13; ++type) {
    // A new edit for each type, so the method read back can't come from the previous round.
    QLineEdit edit;
    SetCurrentInputMethod(&edit, static_cast<EDIT_TYPE>(type));
    EXPECT_EQ(varsel_test::CurrentIME(&edit), expected[type]) << "EDIT_TYPE " << type;
  }
  EXPECT_EQ(varsel_test::CountOf("qSetCurrentIME"), 14u);

  // Kinds without a method leave the edit's method alone.
  QLineEdit edit;
  SetCurrentInputMethod(&edit, EDIT_TYPE_IPV4);
  EXPECT_EQ(varsel_test::CurrentIME(&edit), "123_IP");
  // Forgets the counted calls but not the method recorded for the edit, so the last check can
  // still tell that it was left alone.
  varsel_test::ClearCalls();
  for (int type : {14, 15, -1, 1000}) SetCurrentInputMethod(&edit, static_cast<EDIT_TYPE>(type));
  SetCurrentInputMethod(nullptr, EDIT_TYPE_NAME);
  EXPECT_EQ(varsel_test::CountOf("qSetCurrentIME"), 0u);
  EXPECT_EQ(varsel_test::CurrentIME(&edit), "123_IP");
}

TEST_F(HelpersTest, StringsConvertAsUtf8BothWays) {
  // The literal is split before the "e", because a hex escape takes in every hex digit that
  // follows and would otherwise swallow that letter.
  const char utf8[] =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE7\x94\xB5\xE8\xAF\x9D";  // "Grüße 电话"
  QString text = QString::fromUtf8(utf8);
  EXPECT_EQ(toQString(Str(utf8)), text);
  Str back = fromQString(text);
  EXPECT_STREQ(back.c_str(), utf8);
  // The length is in bytes, not characters: 14 for this text of 8 characters.
  EXPECT_EQ(back.GetLength(), static_cast<int>(sizeof(utf8) - 1));

  EXPECT_TRUE(toQString(Str()).isEmpty());
  Str empty = fromQString(QString());
  EXPECT_TRUE(empty.IsEmpty());
  // Compares addresses, not contents: a null and an empty QString both have to give the shared
  // empty buffer.
  EXPECT_EQ(empty.c_str(), QYX_StringHelper::szNULL);
  EXPECT_EQ(fromQString(QString("")).c_str(), QYX_StringHelper::szNULL);
}

// Builds the list, sorts it and copies it out for comparison. The size is checked with EXPECT,
// because ASSERT can't be used in a function that returns a value.
std::vector<std::string> Sorted(const std::vector<std::string>& in) {
  StrList list;
  for (const std::string& s : in) list.push_back(Str(s.c_str()));
  SortStringList(list);
  std::vector<std::string> out;
  for (StrList::iterator it = list.begin(); it != list.end(); ++it) out.push_back(it->c_str());
  EXPECT_EQ(list.size(), static_cast<int>(in.size()));
  return out;
}

// Bytes compare as unsigned values. "B" (66) comes before "a" (97), and "\xC3" (195) after "z"
// (122); compared as signed characters it would come first.
TEST_F(HelpersTest, StringListsSortInByteOrder) {
  typedef std::vector<std::string> V;
  struct Case {
    V in;
    V out;
  } cases[] = {
      {{"b", "B", "a", "b"}, {"B", "a", "b", "b"}},
      {{}, {}},
      {{"only"}, {"only"}},
      {{"English", "Deutsch", "Chinese_S", "Chinese_T"}, {"Chinese_S", "Chinese_T", "Deutsch", "English"}},
      {{"z", "\xC3\xA9", "Z", "ab", "a"}, {"Z", "a", "ab", "z", "\xC3\xA9"}},  // bytes above 127 last
      {{"c", "b", "a", "c", "b", "a"}, {"a", "a", "b", "b", "c", "c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Sorted(c.in), c.out);

  // Copies share one text buffer: equal, never exchanged.
  StrList shared;
  Str word("same");
  shared.push_back(word);
  shared.push_back(Str("aaa"));
  shared.push_back(word);
  SortStringList(shared);
  std::vector<std::string> got;
  for (StrList::iterator it = shared.begin(); it != shared.end(); ++it) got.push_back(it->c_str());
  EXPECT_EQ(got, (V{"aaa", "same", "same"}));
}

TEST_F(HelpersTest, TimeTraceLine) {
  testing::internal::CaptureStdout();
  printTime("dial %s in %d ms", "1234", 25);
  // A null format prints the stamp alone (on purpose not a literal).
  const char* noFormat = nullptr;
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wformat-security"
#endif
  printTime(noFormat);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
  // Ends the capture before any check runs, so that failure messages reach the console again.
  std::string out = testing::internal::GetCapturedStdout();
  // The pattern is anchored at both ends, so the two calls may print these two lines and nothing
  // else. Each line ends in a line break that the format doesn't contain.
  QRegularExpression line(
      "^##############Time:\\(([0-9]+)\\.([0-9]+)\\)\\tdial 1234 in 25 ms\\n"
      "##############Time:\\(([0-9]+)\\.([0-9]+)\\)\\t\\n$");
  QRegularExpressionMatch m = line.match(QString::fromStdString(out));
  // Must hold before the captured groups are read, since without a match they are empty.
  ASSERT_TRUE(m.hasMatch()) << out;
  EXPECT_LT(m.captured(1).toLong(), 1000000L);  // milliseconds within 1000 seconds
  EXPECT_LT(m.captured(2).toLong(), 1000L);     // microseconds within the millisecond
}

}  // namespace
