// Text colours by kind of text.
#include <Glavin/fontcolor.h>
#include <gtest/gtest.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QLabel>

#include "qyx/trace.h"

namespace {

// A palette keeps separate colours for these groups, so a colour set for one alone would be lost
// when the widget is disabled or its window inactive.
const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The text may be just a part of the message: "eType error!" counts both warnings below together.
std::size_t Warnings(const char* text) { return qyx::TraceCount(qyx::TraceKind::Warning, text); }
const char kColourWarning[] = "FontColorManager::GetColorByFontType eType error!";
const char kRoleWarning[] = "FontColorManager::GetColorRoleByFontType eType error!";

class FontColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testkit::QtApp(), nullptr);
    qyx::TraceClear();
  }
};

// The brush style is checked too, because a brush without a solid pattern could hold the right
// colour and still not paint it.
void ExpectWindowText(const QWidget& w, const QColor& colour) {
  for (QPalette::ColorGroup g : kGroups) {
    EXPECT_EQ(w.palette().brush(g, QPalette::WindowText).style(), Qt::SolidPattern);
    EXPECT_EQ(w.palette().color(g, QPalette::WindowText), colour) << "group " << g;
  }
}

TEST_F(FontColorTest, GivenColourOrWhiteInTheWindowTextRole) {
  QLabel label("name");
  SetWgtFontColor(&label, static_cast<FONT_TYPE>(3), Qt::red);
  ExpectWindowText(label, Qt::red);
  // Qt::color0 means that no colour was given. The lookup by type then decides, and the red set
  // before must not survive.
  SetWgtFontColor(&label, static_cast<FONT_TYPE>(3), Qt::color0);
  ExpectWindowText(label, Qt::white);
  // 0 to 7 are the known types. Each one is tried with and without a colour, and none may leave a
  // warning.
  for (int type = 0; type <= 7; ++type) {
    QLabel other;
    SetWgtFontColor(&other, static_cast<FONT_TYPE>(type), Qt::color0);
    ExpectWindowText(other, Qt::white);
    SetWgtFontColor(&other, static_cast<FONT_TYPE>(type), Qt::darkGreen);
    ExpectWindowText(other, Qt::darkGreen);
  }
  EXPECT_EQ(Warnings("eType error!"), 0u);
  SetWgtFontColor(nullptr, static_cast<FONT_TYPE>(1), Qt::red);
}

// The palette is built from the application's and not from the widget's, so the window and text
// colours set here are lost and only the window text differs.
TEST_F(FontColorTest, TheWidgetsOwnPaletteIsReplacedByTheApplications) {
  QLabel label;
  QPalette own = label.palette();
  own.setColor(QPalette::Window, QColor(1, 200, 3));
  own.setColor(QPalette::Text, QColor(9, 9, 9));
  label.setPalette(own);
  SetWgtFontColor(&label, static_cast<FONT_TYPE>(1), Qt::yellow);
  const QPalette app = QApplication::palette();
  for (QPalette::ColorGroup g : kGroups) {
    EXPECT_EQ(label.palette().color(g, QPalette::Window), app.color(g, QPalette::Window));
    EXPECT_EQ(label.palette().color(g, QPalette::Text), app.color(g, QPalette::Text));
  }
  ExpectWindowText(label, Qt::yellow);
}

// Without a colour, both the colour and the role are looked up, and each lookup warns once. With
// blue given, the colour lookup is skipped and only the role warning remains.
TEST_F(FontColorTest, UnknownTypeIsWhiteWithOneWarningPerLookup) {
  QLabel label;
  SetWgtFontColor(&label, static_cast<FONT_TYPE>(9), Qt::color0);
  ExpectWindowText(label, Qt::white);
  EXPECT_EQ(Warnings(kColourWarning), 1u);
  EXPECT_EQ(Warnings(kRoleWarning), 1u);

  qyx::TraceClear();
  SetWgtFontColor(&label, static_cast<FONT_TYPE>(9), Qt::blue);
  ExpectWindowText(label, Qt::blue);
  EXPECT_EQ(Warnings(kColourWarning), 0u);
  EXPECT_EQ(Warnings(kRoleWarning), 1u);

  qyx::TraceClear();
  FontColorManager manager;
  // -1 and 8 lie just outside the known range. The two lookups fall back to white and WindowText,
  // with one warning each, hence the count of 2.
  EXPECT_EQ(manager.GetColorByFontType(static_cast<FONT_TYPE>(-1)), Qt::white);
  EXPECT_EQ(manager.GetColorRoleByFontType(static_cast<FONT_TYPE>(8)), QPalette::WindowText);
  EXPECT_EQ(Warnings("eType error!"), 2u);
}

}  // namespace
