// Palettes and properties of the list, table, button and line-edit set-ups.
#include <Glavin/guihelper.h>
#include <gtest/gtest.h>
#include <testkit/qt_app.h>
#include <testkit/temp_root.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <string>

namespace {

// Checks the helpers that restyle Qt widgets, both by reading back palettes and properties and by
// sending real clicks. The palette tests first give a widget the loud colours of Garish, call the
// helper, and then compare each group with a table or with the palette saved before, so a leftover
// or an unwanted change shows. The image tests write a PNG under a theme path before the helper
// loads it. Several tests end by passing null, which must simply return.
const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// The transparent item-view palettes, role by role: the active and inactive
// colour, then the disabled one (RGBA).
struct Expected {
  QPalette::ColorRole role;
  // One set of values serves both the Active and the Inactive group.
  int normal[4];
  int disabled[4];
};

// Most entries have an alpha of 0, so their colour is not seen but is still compared exactly.
// Highlight is clear in normal use and opaque only when disabled. Link and LinkVisited are absent,
// so they have to match the application's palette.
const Expected kList[] = {
    {QPalette::WindowText, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::Button, {212, 208, 200, 0}, {212, 208, 200, 0}},
    {QPalette::Light, {255, 255, 255, 0}, {255, 255, 255, 0}},
    {QPalette::Midlight, {233, 231, 227, 0}, {233, 231, 227, 0}},
    {QPalette::Dark, {106, 104, 100, 0}, {106, 104, 100, 0}},
    {QPalette::Mid, {141, 139, 133, 0}, {141, 139, 133, 0}},
    {QPalette::Text, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::BrightText, {255, 255, 255, 255}, {255, 255, 255, 255}},
    {QPalette::ButtonText, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::Base, {255, 255, 255, 0}, {212, 208, 200, 0}},
    {QPalette::Window, {212, 208, 200, 0}, {212, 208, 200, 0}},
    {QPalette::Shadow, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {QPalette::Highlight, {10, 36, 106, 0}, {10, 36, 106, 255}},
    {QPalette::HighlightedText, {0, 0, 0, 255}, {0, 0, 0, 255}},
    {QPalette::AlternateBase, {233, 231, 227, 127}, {212, 208, 200, 0}},
    {QPalette::ToolTipBase, {255, 255, 220, 255}, {255, 255, 220, 255}},
    {QPalette::ToolTipText, {0, 0, 0, 255}, {0, 0, 0, 255}},
};

// Differs from kList in two ways: Window and the disabled Base are (0, 255, 127, 0), and Highlight
// and HighlightedText are missing, which makes ExpectPalette demand the application's selection
// colours.
const Expected kTable[] = {
    {QPalette::WindowText, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::Button, {212, 208, 200, 0}, {212, 208, 200, 0}},
    {QPalette::Light, {255, 255, 255, 0}, {255, 255, 255, 0}},
    {QPalette::Midlight, {233, 231, 227, 0}, {233, 231, 227, 0}},
    {QPalette::Dark, {106, 104, 100, 0}, {106, 104, 100, 0}},
    {QPalette::Mid, {141, 139, 133, 0}, {141, 139, 133, 0}},
    {QPalette::Text, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::BrightText, {255, 255, 255, 255}, {255, 255, 255, 255}},
    {QPalette::ButtonText, {0, 0, 0, 255}, {106, 104, 100, 0}},
    {QPalette::Base, {255, 255, 255, 0}, {0, 255, 127, 0}},
    {QPalette::Window, {0, 255, 127, 0}, {0, 255, 127, 0}},
    {QPalette::Shadow, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {QPalette::AlternateBase, {233, 231, 227, 127}, {212, 208, 200, 0}},
    {QPalette::ToolTipBase, {255, 255, 220, 255}, {255, 255, 220, 255}},
    {QPalette::ToolTipText, {0, 0, 0, 255}, {0, 0, 0, 255}},
};

// The parameter is a reference to an array of exactly four, so a table row of another length would
// not compile.
QColor Rgba(const int (&c)[4]) { return QColor(c[0], c[1], c[2], c[3]); }

const char* GroupName(QPalette::ColorGroup g) {
  return g == QPalette::Active ? "Active" : g == QPalette::Inactive ? "Inactive" : "Disabled";
}

// Every role of every group: the table's solid colour where it names the
// role, the application palette's brush elsewhere.
template <std::size_t N>
void ExpectPalette(const QPalette& got, const Expected (&table)[N]) {
  // The map points into the table, which outlives the call. If a role were listed twice, the later
  // entry would win.
  std::map<int, const Expected*> byRole;
  for (const Expected& e : table) byRole[e.role] = &e;
  const QPalette app = QApplication::palette();
  for (int r = 0; r < QPalette::NColorRoles; ++r) {
    QPalette::ColorRole role = static_cast<QPalette::ColorRole>(r);
    // NoRole lies below NColorRoles, so the loop meets it, but it carries no colour to compare.
    if (role == QPalette::NoRole) continue;
    for (QPalette::ColorGroup group : kGroups) {
      auto it = byRole.find(r);
      if (it == byRole.end()) {
        // Roles without an entry are compared as whole brushes, so a texture or pattern would also
        // be noticed.
        EXPECT_EQ(got.brush(group, role), app.brush(group, role))
            << "role " << r << " " << GroupName(group) << " keeps the application's";
        continue;
      }
      const Expected& e = *it->second;
      // For Base in kTable this gives (0, 255, 127, 0) when disabled and (255, 255, 255, 0)
      // otherwise.
      QColor want = group == QPalette::Disabled ? Rgba(e.disabled) : Rgba(e.normal);
      EXPECT_EQ(got.brush(group, role).style(), Qt::SolidPattern) << "role " << r;
      EXPECT_EQ(got.color(group, role), want) << "role " << r << " " << GroupName(group);
    }
  }
}

// A palette unlike the application's in every role it touches.
QPalette Garish() {
  // A role that a helper forgets to replace keeps (250, 0, 250, 200), which matches no entry of
  // either table.
  QPalette p;
  for (int r = 0; r < QPalette::NColorRoles; ++r) {
    if (r == QPalette::NoRole) continue;
    for (QPalette::ColorGroup g : kGroups)
      p.setColor(g, static_cast<QPalette::ColorRole>(r), QColor(250, 0, 250, 200));
  }
  return p;
}

class PaletteTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no widget is built without an
  // application.
  void SetUp() override { ASSERT_NE(testkit::QtApp(), nullptr); }
};

TEST_F(PaletteTest, TransparentListGetsItsTableOverTheApplicationPalette) {
  QListWidget list;
  list.setPalette(Garish());
  // Set to a strong policy first, so that NoFocus afterwards can only come from the helper.
  list.setFocusPolicy(Qt::StrongFocus);
  SetQListWidgetTransparent(&list);
  EXPECT_EQ(list.frameShape(), QFrame::WinPanel);
  EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);
  ExpectPalette(list.palette(), kList);
  SetQListWidgetTransparent(nullptr);
}

TEST_F(PaletteTest, TransparentTableGetsItsTableAndKeepsTheApplicationHighlight) {
  QTableWidget table(3, 2);
  table.setPalette(Garish());
  // The return value tells whether the palette was applied. It is false for a null table, and also
  // when transparency is not asked for.
  EXPECT_TRUE(SetTabWdtTransparent(&table, true));
  ExpectPalette(table.palette(), kTable);
}

TEST_F(PaletteTest, TableNotAskedToBeTransparentIsLeftAlone) {
  QTableWidget table(3, 2);
  QPalette before = Garish();
  table.setPalette(before);
  EXPECT_FALSE(SetTabWdtTransparent(&table, false));
  // The whole palette is compared, so even one changed role would fail here.
  EXPECT_EQ(table.palette(), before);
  EXPECT_FALSE(SetTabWdtTransparent(nullptr, true));
  EXPECT_FALSE(SetTabWdtTransparent(nullptr, false));
}

TEST_F(PaletteTest, TransparentButtonIsFlatWithClearShadowAndButton) {
  QPushButton button("OK");
  QPalette before = Garish();
  button.setPalette(before);
  SetButtonTransparent(&button);
  EXPECT_TRUE(button.isFlat());
  for (QPalette::ColorGroup g : kGroups) {
    // Shadow and Button become fully clear in all three groups. Clearing only the active group
    // would leave the old colour on a disabled button.
    EXPECT_EQ(button.palette().color(g, QPalette::Shadow), QColor(0, 0, 0, 0));
    EXPECT_EQ(button.palette().color(g, QPalette::Button), QColor(0, 0, 0, 0));
    // The rest of the button's own palette stays.
    EXPECT_EQ(button.palette().color(g, QPalette::ButtonText), before.color(g, QPalette::ButtonText));
  }
  QPushButton plain;
  SetButtonNoFrame(&plain);
  EXPECT_TRUE(plain.isFlat());
  SetButtonNoFrame(nullptr);
  SetButtonTransparent(nullptr);
}

TEST_F(PaletteTest, LineEditPalettes) {
  QLineEdit edit;
  QPalette before = Garish();
  edit.setPalette(before);
  SetLineEditTransparent(&edit);
  EXPECT_FALSE(edit.hasFrame());
  for (QPalette::ColorGroup g : kGroups) {
    // The alpha is 4 out of 255, so the base is nearly but not wholly transparent, and the
    // comparison is exact.
    EXPECT_EQ(edit.palette().color(g, QPalette::Base), QColor(1, 2, 3, 4)) << GroupName(g);
    EXPECT_EQ(edit.palette().color(g, QPalette::Text), before.color(g, QPalette::Text));
  }

  QLineEdit grey;
  // This edit keeps its default palette, saved here to show that only the disabled text colour
  // changes. The frame stays too, unlike with SetLineEditTransparent.
  QPalette greyBefore = grey.palette();
  SetLineEditStype(&grey);
  EXPECT_EQ(grey.palette().color(QPalette::Disabled, QPalette::Text), QColor(128, 128, 128, 255));
  EXPECT_EQ(grey.palette().color(QPalette::Active, QPalette::Text),
            greyBefore.color(QPalette::Active, QPalette::Text));
  EXPECT_EQ(grey.palette().color(QPalette::Disabled, QPalette::Base),
            greyBefore.color(QPalette::Disabled, QPalette::Base));
  EXPECT_TRUE(grey.hasFrame());
  SetLineEditTransparent(nullptr);
  SetLineEditStype(nullptr);
}

// ---- themed images ------------------------------------------------------------

void SaveThemeImage(const std::string& logical, int w, int h, const QColor& colour) {
  // The file is first written empty through its logical path, then overwritten with the image at
  // the matching real path.
  testkit::WriteFile(logical, "");
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  // A failed assertion returns from this helper only; the calling test goes on and fails at its
  // own checks.
  ASSERT_TRUE(image.save(QString::fromStdString(testkit::Real(logical)), "PNG"));
}

const char kIcon[] = "/phone/resource/theme/default/image/button/icon_ok.png";
const char kBackground[] = "/phone/resource/theme/default/image/bg/bg_main.png";

TEST_F(PaletteTest, ButtonIconComesFromTheThemeAtItsOwnSize) {
  // The sides differ, so a swapped width and height or a default icon size would be caught.
  SaveThemeImage(kIcon, 21, 13, Qt::red);
  QPushButton button;
  SetButtonIcon(&button, kIcon);
  ASSERT_FALSE(button.icon().isNull());
  EXPECT_EQ(button.iconSize(), QSize(21, 13));
  EXPECT_EQ(button.icon().pixmap(QSize(21, 13)).toImage().pixelColor(3, 3), QColor(Qt::red));

  // No image: the button keeps what it had.
  for (const char* path :
       {"/phone/resource/theme/default/image/button/none.png", "", static_cast<const char*>(nullptr)}) {
    // A missing file, an empty path and a null path are all ignored, leaving the 21 by 13 icon
    // from above.
    SetButtonIcon(&button, path);
    EXPECT_EQ(button.iconSize(), QSize(21, 13));
    EXPECT_FALSE(button.icon().isNull());
  }
  SetButtonIcon(nullptr, kIcon);
}

TEST_F(PaletteTest, BackgroundIsTheThemeImageInEveryGroup) {
  SaveThemeImage(kBackground, 8, 6, Qt::blue);
  QWidget w;
  SetBackGround(&w, kBackground);
  EXPECT_TRUE(w.autoFillBackground());
  for (QPalette::ColorGroup g : kGroups) {
    QBrush b = w.palette().brush(g, QPalette::Window);
    EXPECT_EQ(b.style(), Qt::TexturePattern) << GroupName(g);
    EXPECT_EQ(b.texture().size(), QSize(8, 6));
    EXPECT_EQ(b.texture().toImage().pixelColor(1, 1), QColor(Qt::blue));
  }
  // Painted, the widget shows the tiled image.
  w.resize(20, 10);
  // The image is 8 by 6, so pixel (17, 9) lies in the third tile across and the second down. It is
  // blue only if the image repeats.
  QImage shot = w.grab().toImage();
  EXPECT_EQ(shot.pixelColor(17, 9), QColor(Qt::blue));

  QWidget none;
  SetBackGround(&none, "/phone/resource/theme/default/image/bg/none.png");
  EXPECT_TRUE(none.autoFillBackground());
  // With no image the widget is still set to fill its background, but its brush is empty.
  EXPECT_EQ(none.palette().brush(QPalette::Active, QPalette::Window).style(), Qt::NoBrush);
  SetBackGround(nullptr, kBackground);
}

// ---- properties, checked through input ---------------------------------------

TEST_F(PaletteTest, NormalListIsStaticIconsWithoutScrollBarsOrFocus) {
  QListWidget list;
  SetQListWgtNormalProperty(&list);
  EXPECT_EQ(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(list.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(list.movement(), QListView::Static);
  EXPECT_EQ(list.layoutMode(), QListView::Batched);
  EXPECT_EQ(list.viewMode(), QListView::IconMode);
  EXPECT_EQ(list.resizeMode(), QListView::Adjust);
  EXPECT_EQ(list.focusPolicy(), Qt::NoFocus);

  // A click selects an item but gives the list no focus; a double click
  // opens no editor.
  for (int i = 0; i < 3; ++i) {
    auto* item = new QListWidgetItem(QString("item %1").arg(i), &list);
    // List items are not editable by default. Without this flag the double click would open no
    // editor in any case, and the check would prove nothing.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  }
  list.resize(300, 200);
  list.show();
  // Item positions are read after the window is exposed, so the click lands on the laid-out item.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  QRect r = list.visualItemRect(list.item(1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_FALSE(list.hasFocus());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  // An open editor would be a QLineEdit somewhere below the list, and findChildren() searches all
  // levels.
  EXPECT_TRUE(list.findChildren<QLineEdit*>().isEmpty());

  // Without the set-up the same double click opens an editor.
  QListWidget control;
  // This control shows that the same input does open an editor on an untouched list, so the empty
  // result above comes from the helper.
  auto* item = new QListWidgetItem("item", &control);
  item->setFlags(item->flags() | Qt::ItemIsEditable);
  control.resize(300, 200);
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
  QPoint at = control.visualItemRect(item).center();
  QTest::mouseClick(control.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(control.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_FALSE(control.findChildren<QLineEdit*>().isEmpty());
  SetQListWgtNormalProperty(nullptr);
}

TEST_F(PaletteTest, NormalTableSelectsWholeRowsOnlyAndEditsNothing) {
  for (bool header : {true, false}) {
    QTableWidget table(4, 3);
    // The table takes ownership of the items. Unlike list items they are editable by default, so
    // no flag is needed for the double click below.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 3; ++c) table.setItem(r, c, new QTableWidgetItem(QString("%1,%2").arg(r).arg(c)));
    SetTabWgtNormalProperty(&table, header);
    EXPECT_EQ(table.horizontalHeader()->isHidden(), !header);
    EXPECT_TRUE(table.verticalHeader()->isHidden());
    EXPECT_EQ(table.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(table.showGrid());
    EXPECT_EQ(table.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(table.hasAutoScroll());

    table.resize(400, 300);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QPoint cell = table.visualRect(table.model()->index(2, 1)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // selectedRows() lists only rows selected in full, so clicking one cell has to select the
    // other two as well.
    EXPECT_EQ(table.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table.selectedItems().size(), 3);  // the whole row
    QPoint other = table.visualRect(table.model()->index(0, 2)).center();
    // In a multiple selection a Ctrl click would add row 0 to row 2. Here it has to replace it,
    // leaving one row.
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::ControlModifier, other);
    // This has to stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 1);  // single selection
    EXPECT_EQ(table.selectionModel()->selectedRows()[0].row(), 0);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, other);
    EXPECT_TRUE(table.findChildren<QLineEdit*>().isEmpty());
  }
  SetTabWgtNormalProperty(nullptr, true);
}

}  // namespace
