// The application style on real widgets, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTableWidget>
#include <functional>
#include <string>

#include "Glavin/guihelper.h"
#include "Glavin/languagehelper.h"
#include "Glavin/mystyle.h"
#include "Glavin/switchpagelist.h"
#include "qyx/file.h"
#include "qyx/root.h"
#include "testkit/qt_app.h"
#include "theme_images.h"
#include "zintor/zintor.h"

// Stand-ins of the later item views, as far as the style tells them apart:
// by class name.
class CIconView : public QListWidget {
  Q_OBJECT

 public:
  using QListWidget::QListWidget;
};
// This class derives from CIconView, so a test by inheritance would match both views. Q_OBJECT
// gives each class its own meta-object name, which lets the style paint the cover for one and
// leave it out for the other.
class CShortcutIconView : public CIconView {
  Q_OBJECT

 public:
  using CIconView::CIconView;
};

namespace {

// Compared for exact equality, so a sampled point has to lie clear of text, outline and arrow.
const QColor kPanel(183, 205, 230);
// Green differs from the panel colour and from the red, blue, yellow and magenta of the theme
// images, and Dark rejects it because its green channel is 200. Bare background is therefore never
// counted as something the style drew.
const QColor kBackground(10, 200, 10);

// The application and its style are shared by the whole suite, while the image paths and the
// language are static or global state that has to be reset around each test.
class Style : public ::testing::Test {
 protected:
  // Widgets need a QApplication, so a failed assertion returns before the style is set.
  // QApplication takes ownership of the style object, which is why nothing here deletes it.
  static void SetUpTestSuite() {
    ASSERT_NE(testkit::QtApp(), nullptr);
    QApplication::setStyle(new qMyStyle);
  }
  // m_fp is static: without the clearing, a path set by one test would still supply an image in
  // the next one, and tests that expect an empty path would depend on the order of execution.
  void SetUp() override {
    for (auto& path : myPxCache::m_fp) path.Clear();
    GetLanguageHelper()->UninitializeLangHelper();
    // The theme manager caches by real path; each test has a fresh root.
    GetThemeManager()->LoadTheme("/");
  }
  // Repeats the reset of SetUp so that a language loaded by the last test does not stay active for
  // other suites in the same process.
  void TearDown() override { GetLanguageHelper()->UninitializeLangHelper(); }

  // A widget on a plain green parent, shown and grabbed.
  static QImage Grab(QWidget* child, QWidget* parent) {
    // A parent paints its Window colour only with this flag set, and the colour shows wherever the
    // child leaves its area unpainted. Showing the parent also shows its other children, so a test
    // calls Grab once and then grabs the siblings directly.
    parent->setAutoFillBackground(true);
    QPalette pal = parent->palette();
    pal.setColor(QPalette::Window, kBackground);
    parent->setPalette(pal);
    parent->show();
    // Pending show, polish and layout events are handled first, so the image has the final
    // geometry and style.
    testkit::ProcessPendingEvents();
    return child->grab().toImage();
  }
  // Both ends of the area are inclusive, as QRect defines right() and bottom(): QRect(5, 5, 150,
  // 30) covers x 5 to 154 and y 5 to 34. Points outside the image are skipped, so an area that is
  // too large lowers the count without an invalid read.
  static int CountPixels(const QImage& image, const QRect& area,
                         const std::function<bool(const QColor&)>& match) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.rect().contains(x, y) && match(image.pixelColor(x, y))) ++n;
    return n;
  }
  // All three channels must be below 90. The panel colour with 183, 205 and 230 fails this, so on
  // a panel only text and outline count.
  static bool Dark(const QColor& c) { return c.red() < 90 && c.green() < 90 && c.blue() < 90; }
};

TEST_F(Style, MetricsAndHintsByName) {
  qMyStyle style;
  EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent), 39);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_TabBarBaseOverlap), 0);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_IndicatorWidth), 28);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_IndicatorHeight), 30);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth), 28);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), 28);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_TabBarScrollButtonWidth), 1);
  EXPECT_EQ(style.styleHint(QStyle::SH_TabBar_Alignment), 64);
  EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup), 0);

  // The requested 500 x 80 is ignored: a tab has one fixed size whatever its content. The widget
  // argument is null, so this branch of the style has to work from the option alone.
  QStyleOptionTab tab;
  EXPECT_EQ(style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(500, 80), nullptr), QSize(150, 36));

  QComboBox combo;
  combo.resize(200, 40);
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  // A plain Fusion style serves as the reference. The expectations are offsets from its
  // rectangles, so they do not depend on the absolute geometry that Fusion chooses for a 200 x 40
  // box.
  QProxyStyle fusion(QStringLiteral("Fusion"));
  const QRect baseEdit =
      fusion.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  const QRect edit = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  // Only the right edge moves, so the edit field becomes 21 pixels narrower. The left edge of the
  // arrow moves by the same 21 pixels, which keeps the two from overlapping more than they do in
  // Fusion.
  EXPECT_EQ(edit.right(), baseEdit.right() - 21);
  EXPECT_EQ(edit.left(), baseEdit.left());
  const QRect baseArrow =
      fusion.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo);
  EXPECT_EQ(style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &combo).left(),
            baseArrow.left() - 21);
  const QRect basePopup =
      fusion.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
  const QRect popup =
      style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxListBoxPopup, &combo);
  // The popup is inset by one pixel on each side, so it is two pixels narrower than the Fusion
  // one.
  EXPECT_EQ(popup.left(), basePopup.left() + 1);
  EXPECT_EQ(popup.right(), basePopup.right() - 1);

  QTabBar bar;
  bar.addTab("A");
  QStyleOptionTab tear;
  tear.initFrom(&bar);
  tear.rect = QRect(10, 0, 30, 36);
  const QRect torn = style.subElementRect(QStyle::SE_TabBarTearIndicator, &tear, &bar);
  // QRect computes the width as right - left + 1, so right = left - 2 means a width of -1. With
  // left = 10, right is 8 and the rectangle is empty, which leaves no room for a tear indicator.
  EXPECT_EQ(torn.right(), torn.left() - 2);
  EXPECT_TRUE(torn.isEmpty());
}

TEST_F(Style, PixmapCacheGivesTheThemeImageOfAKey) {
  // Keys count from 1 and their paths sit at m_fp[key - 1], so key 0 would index before the table.
  // It has to be turned away before the lookup.
  EXPECT_EQ(myPxCache::GetPxCache(static_cast<ePxKey>(0)), nullptr);
  EXPECT_EQ(myPxCache::GetPxCache(static_cast<ePxKey>(20)), nullptr);
  EXPECT_EQ(myPxCache::GetPxCache(PX_CHECKBOX_ON), nullptr);  // empty path
  const std::string path = themeimages::Write("checkbox_on.png", QSize(28, 30), Qt::red);
  // The same key gave null just above while its path was empty. A failed lookup must therefore not
  // be remembered, or the image set now would never appear.
  myPxCache::m_fp[PX_CHECKBOX_ON - 1] = path.c_str();
  QPixmap* pixmap = myPxCache::GetPxCache(PX_CHECKBOX_ON);
  ASSERT_NE(pixmap, nullptr);
  EXPECT_EQ(pixmap->size(), QSize(28, 30));
  // A path without a file also gives null and not an empty pixmap, so callers need to test only
  // the pointer.
  myPxCache::m_fp[PX_CHECKBOX_OFF - 1] = "/phone/resource/theme/default/image/missing.png";
  EXPECT_EQ(myPxCache::GetPxCache(PX_CHECKBOX_OFF), nullptr);

  // GetPxCache(0) and (20) draw nothing: a painter over a blank image stays blank.
  QImage blank(40, 40, QImage::Format_ARGB32);
  // A new QImage has undefined content. Without the fill, the count of non-transparent pixels
  // below would be random.
  blank.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is read.
    QPainter p(&blank);
    for (int key : {0, 20})
      if (QPixmap* px = myPxCache::GetPxCache(static_cast<ePxKey>(key))) p.drawPixmap(0, 0, *px);
  }
  EXPECT_EQ(CountPixels(blank, blank.rect(), [](const QColor& c) { return c.alpha() != 0; }), 0);
}

TEST_F(Style, CutOffTextTable) {
  // The size is given in pixels, so the measured widths do not change with the screen resolution.
  QFont font("DejaVu Sans");
  font.setPixelSize(16);
  const QFontMetrics fm(font);
  const QString text = QStringLiteral("A rather long menu title that does not fit");
  const int full = fm.horizontalAdvance(text);
  const int dots = fm.horizontalAdvance(QStringLiteral("..."));

  // Cutting happens only for dots < width < full. At or below the width of "..." the text comes
  // back whole although it does not fit, and from its full width upwards there is nothing to cut.
  EXPECT_EQ(CutOffText(text, fm, dots - 1), text);  // not even "..." fits
  EXPECT_EQ(CutOffText(text, fm, dots), text);
  EXPECT_EQ(CutOffText(text, fm, full), text);  // exactly its width
  EXPECT_EQ(CutOffText(text, fm, full + 10), text);
  EXPECT_EQ(CutOffText(QString(), fm, 5), QString());
  // The widths run from one pixel above the lower limit to one below the upper limit. At dots + 1
  // the result may be just "..."; the prefix is then empty, and startsWith accepts an empty
  // prefix.
  for (int width : {dots + 1, dots + 5, 40, 77, 120, full / 2, full - 1}) {
    const QString cut = CutOffText(text, fm, width);
    EXPECT_TRUE(cut.endsWith("...")) << width;
    EXPECT_LE(fm.horizontalAdvance(cut), width) << width;
    EXPECT_TRUE(text.startsWith(cut.left(cut.size() - 3))) << width;
  }
}

TEST_F(Style, LineEditPanelUnlessTransparent) {
  QWidget parent;
  parent.resize(300, 100);
  QLineEdit normal(&parent);
  normal.setGeometry(10, 10, 120, 40);
  QLineEdit transparent(&parent);
  transparent.setGeometry(150, 10, 120, 40);
  SetLineEditTransparent(&transparent);
  // Focus changes the fill to white. Without NoFocus, showing the window could give the focus to
  // one of these two and spoil the colour checks below.
  normal.setFocusPolicy(Qt::NoFocus);
  transparent.setFocusPolicy(Qt::NoFocus);
  QLineEdit focused(&parent);
  focused.setGeometry(10, 55, 120, 40);
  Grab(&normal, &parent);
  // Focus is requested after the window is shown, because hasFocus() is true only within an active
  // window.
  focused.setFocus();
  testkit::ProcessPendingEvents();
  ASSERT_TRUE(focused.hasFocus());
  EXPECT_EQ(focused.grab().toImage().pixelColor(60, 5), QColor(Qt::white));  // the state colour with focus

  const QImage a = normal.grab().toImage();
  // The edit is 120 x 40, so (60, 20) is its middle, and the three points after it lie on the
  // left, top and right edges; 119 is the last column.
  EXPECT_EQ(a.pixelColor(60, 20), kPanel);
  EXPECT_EQ(a.pixelColor(0, 20), QColor(Qt::black));
  EXPECT_EQ(a.pixelColor(60, 0), QColor(Qt::black));
  EXPECT_EQ(a.pixelColor(119, 20), QColor(Qt::black));

  const QImage b = transparent.grab().toImage();
  // The edit holds no text, so black could come only from the outline. A count of zero proves that
  // neither the fill nor the frame was drawn.
  EXPECT_EQ(CountPixels(b, b.rect(), [](const QColor& c) { return c == kPanel || c == QColor(Qt::black); }),
            0);
}

TEST_F(Style, ComboBoxPanelArrowAndLabel) {
  // The arrow has 12 x 12 = 144 pixels, and the check for more than 100 red ones leaves room for a
  // few that are covered or clipped.
  themeimages::Write("arrow.png", QSize(12, 12), Qt::red);
  myPxCache::m_fp[PX_COMBOBOX_ARROW - 1] = themeimages::Path("arrow.png").c_str();

  QWidget parent;
  parent.resize(400, 100);
  QComboBox empty(&parent);
  empty.setGeometry(10, 10, 200, 40);
  QComboBox filled(&parent);
  filled.setGeometry(10, 55, 200, 40);
  filled.addItem("Hello");
  empty.setFocusPolicy(Qt::NoFocus);
  filled.setFocusPolicy(Qt::NoFocus);
  Grab(&empty, &parent);

  const QImage e = empty.grab().toImage();
  EXPECT_EQ(e.pixelColor(50, 20), kPanel);
  EXPECT_EQ(e.pixelColor(2, 20), QColor(Qt::black));  // the outline starts at x = 2
  EXPECT_GT(CountPixels(e, e.rect(), [](const QColor& c) { return c == QColor(Qt::red); }), 100);  // arrow
  // The area starts inside the outline, so dark pixels found here belong to glyphs. The empty box
  // has to give 0 first, which makes the count for the filled box meaningful.
  const QRect label(5, 5, 150, 30);
  EXPECT_EQ(CountPixels(e, label, Dark), 0) << "an empty text draws no label";
  const QImage f = filled.grab().toImage();
  EXPECT_GT(CountPixels(f, label, Dark), 20);
}

TEST_F(Style, MarkerTextsAreDrawnTranslated) {
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/language"));
  const std::string file = "Name = Deutsch\n\"OK\" = \"Ja\"\n";
  // The file has to be in place before InitializeLangHelper is called with the name that stands in
  // its first line.
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/resource/language/2.GUI.Deutsch.lang", file.data(), file.size()));
  GetLanguageHelper()->InitializeLangHelper("Deutsch");

  QWidget parent;
  parent.resize(300, 100);
  QLabel marker(GetLanguageHelper()->TranslateText("OK"), &parent);
  marker.setGeometry(0, 0, 100, 40);
  QLabel plain("Ja", &parent);
  plain.setGeometry(0, 50, 100, 40);
  QLabel untranslated("OK", &parent);
  untranslated.setGeometry(150, 0, 100, 40);
  Grab(&marker, &parent);
  // The labels have equal sizes and the same background, so equal images mean equal drawn text.
  // The second comparison rules out that both match because nothing was translated or drawn.
  EXPECT_EQ(marker.grab().toImage(), plain.grab().toImage());
  EXPECT_NE(marker.grab().toImage(), untranslated.grab().toImage());
}

TEST_F(Style, LongItemTextsAreElided) {
  QWidget parent;
  parent.resize(300, 100);
  const QString text = QStringLiteral("A very long title that cannot fit into this label");
  QLabel elided(text, &parent);
  elided.setGeometry(0, 0, 120, 40);
  QLabel expected(&parent);
  expected.setGeometry(0, 50, 120, 40);
  Grab(&elided, &parent);
  // The limit is the content width less 3, so 117 for a frameless label 120 wide. The expected
  // text is cut with the metrics of the other label after showing, when the style has already been
  // applied to it.
  expected.setText(CutOffText(text, elided.fontMetrics(), elided.contentsRect().width() - 3));
  EXPECT_TRUE(expected.text().endsWith("..."));
  EXPECT_EQ(elided.grab().toImage(), expected.grab().toImage());
  // Word-wrapped texts are not elided.
  elided.setWordWrap(true);
  EXPECT_NE(elided.grab().toImage(), expected.grab().toImage());
}

TEST_F(Style, TableRowsTranslatedAndSelectedRowFilled) {
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/language"));
  const std::string file = "Name = Deutsch\n\"Cancel\" = \"Abbrechen\"\n";
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/resource/language/2.GUI.Deutsch.lang", file.data(), file.size()));
  GetLanguageHelper()->InitializeLangHelper("Deutsch");

  QWidget parent;
  parent.resize(500, 200);
  QTableWidget marked(2, 1, &parent);
  marked.setGeometry(0, 0, 200, 100);
  marked.setItem(0, 0, new QTableWidgetItem(GetLanguageHelper()->TranslateText("Cancel")));
  QTableWidget plain(2, 1, &parent);
  plain.setGeometry(250, 0, 200, 100);
  plain.setItem(0, 0, new QTableWidgetItem("Abbrechen"));
  for (QTableWidget* t : {&marked, &plain}) {
    t->setFocusPolicy(Qt::NoFocus);
    QPalette pal = t->palette();
    // The highlight is set for both colour groups, because a table without focus may be painted
    // with either of them.
    pal.setColor(QPalette::Active, QPalette::Highlight, Qt::red);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Qt::red);
    t->setPalette(pal);
  }
  Grab(&marked, &parent);
  // Compared before the second row is filled and selected, while the two tables still differ only
  // in how their text was supplied.
  EXPECT_EQ(marked.grab().toImage(), plain.grab().toImage());

  marked.setItem(1, 0, new QTableWidgetItem("x"));
  marked.selectRow(1);
  testkit::ProcessPendingEvents();
  // visualItemRect gives viewport coordinates, so the viewport is grabbed and not the table with
  // its headers. The sample lies 40 pixels right of the cell's centre, clear of the "x" at its
  // left.
  const QImage image = marked.viewport()->grab().toImage();
  const QRect row = marked.visualItemRect(marked.item(1, 0));
  EXPECT_EQ(image.pixelColor(row.center().x() + 40, row.center().y()), QColor(Qt::red));
}

TEST_F(Style, PagedListRowsTranslatedAndElidedToTheListWidth) {
  ASSERT_TRUE(qyx::MakeDirectories("/phone/resource/language"));
  const std::string file =
      "Name = Deutsch\n\"Long\" = \"Eine sehr lange Zeile, die nicht in die Liste passt\"\n";
  ASSERT_TRUE(qyx::WriteFileAtomic("/phone/resource/language/2.GUI.Deutsch.lang", file.data(), file.size()));
  GetLanguageHelper()->InitializeLangHelper("Deutsch");
  QWidget parent;
  parent.resize(600, 200);
  CSwitchPageList marked(&parent);
  marked.setGeometry(0, 0, 250, 80);
  // The key "Long" is short enough to fit and its translation is not, so the images match only if
  // the row is translated first and elided afterwards.
  marked.addItem(GetLanguageHelper()->TranslateText("Long"));
  CSwitchPageList plain(&parent);
  plain.setGeometry(300, 0, 250, 80);
  plain.addItem("");
  for (CSwitchPageList* list : {&marked, &plain}) list->setFocusPolicy(Qt::NoFocus);
  Grab(&marked, &parent);
  // The limit for a row is the list width less 20, here 250 - 20 = 230. The assertion on the dots
  // makes sure that this case really elides.
  const QString shown = CutOffText(QString::fromUtf8("Eine sehr lange Zeile, die nicht in die Liste passt"),
                                   marked.fontMetrics(), marked.width() - 20);
  ASSERT_TRUE(shown.endsWith("..."));
  plain.item(0)->setText(shown);
  EXPECT_EQ(marked.viewport()->grab().toImage(), plain.viewport()->grab().toImage());
}

TEST_F(Style, IconViewsCoverTheSelectedIcon) {
  themeimages::WriteAt("/phone/resource/theme/default/image/menu/menu_cover.png", QSize(8, 8), Qt::magenta);
  const std::string icon = themeimages::Write("icon.png", QSize(32, 32), Qt::blue);
  QWidget parent;
  parent.resize(600, 200);
  CIconView view(&parent);
  CShortcutIconView shortcuts(&parent);
  view.setGeometry(0, 0, 200, 120);
  shortcuts.setGeometry(300, 0, 200, 120);
  // The casts give both entries the same pointer type, which the deduction of the braced list
  // needs.
  for (CIconView* v : {static_cast<CIconView*>(&view), static_cast<CIconView*>(&shortcuts)}) {
    v->setViewMode(QListView::IconMode);
    v->setIconSize(QSize(32, 32));
    v->setFocusPolicy(Qt::NoFocus);
    // Qt opens this file itself, so the icon needs the path on the real file system.
    v->addItem(new QListWidgetItem(QIcon(QString::fromStdString(qyx::RealPath(icon))), "Menu"));
    v->setCurrentRow(0);
  }
  Grab(&view, &parent);
  auto magenta = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    return CountPixels(image, image.rect(), [](const QColor& c) { return c == QColor(Qt::magenta); });
  };
  // The cover image has only 8 x 8 = 64 pixels. At least 1024 magenta ones show that it is
  // enlarged to cover the 32 x 32 icon.
  EXPECT_GE(magenta(view.viewport()), 32 * 32);
  EXPECT_EQ(magenta(shortcuts.viewport()), 0);
}

TEST_F(Style, ScrollBarPiecesFromThemeImages) {
  // Each piece has its own colour and a source of only 25 pixels, so the counts tell which piece
  // was drawn and whether it was stretched.
  myPxCache::m_fp[PX_SCROLL_GROOVE_V - 1] = themeimages::Write("groove.png", QSize(5, 5), Qt::yellow).c_str();
  myPxCache::m_fp[PX_ARROW_UP - 1] = themeimages::Write("up.png", QSize(5, 5), Qt::red).c_str();
  myPxCache::m_fp[PX_ARROW_DOWN - 1] = themeimages::Write("down.png", QSize(5, 5), Qt::blue).c_str();
  myPxCache::m_fp[PX_SLIDER_V - 1] = themeimages::Write("slider.png", QSize(5, 5), Qt::magenta).c_str();
  QWidget parent;
  parent.resize(100, 400);
  QScrollBar bar(Qt::Vertical, &parent);
  bar.setGeometry(0, 0, 39, 300);
  bar.setRange(0, 100);
  Grab(&bar, &parent);
  const QImage image = bar.grab().toImage();
  auto count = [&](QColor colour) {
    return CountPixels(image, image.rect(), [&](const QColor& c) { return c == colour; });
  };
  EXPECT_GT(count(Qt::yellow), 0);
  // This is 35 * 37 = 1295 pixels. Groove and slider are only required to appear, since the
  // slider's length depends on range and page step and it hides part of the groove.
  EXPECT_EQ(count(Qt::red), (39 - 4) * (39 - 2));  // (x + 2, y + 2, E - 4, E - 2)
  EXPECT_EQ(count(Qt::blue), (39 - 4) * (39 - 2));
  EXPECT_GT(count(Qt::magenta), 0);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::red));
}

TEST_F(Style, IndicatorsAndTabsFromThemeImages) {
  // The images have exactly the indicator sizes of the style's metrics, so the full counts of 840
  // and 784 pixels mean that they are drawn unscaled and with nothing on top.
  myPxCache::m_fp[PX_CHECKBOX_ON - 1] = themeimages::Write("cb_on.png", QSize(28, 30), Qt::red).c_str();
  myPxCache::m_fp[PX_CHECKBOX_OFF - 1] = themeimages::Write("cb_off.png", QSize(28, 30), Qt::blue).c_str();
  myPxCache::m_fp[PX_RADIO_ON - 1] = themeimages::Write("rb_on.png", QSize(28, 28), Qt::magenta).c_str();
  myPxCache::m_fp[PX_TAB_SELECTED - 1] = themeimages::Write("tab_on.png", QSize(10, 10), Qt::yellow).c_str();

  QWidget parent;
  parent.resize(400, 200);
  QCheckBox on("On", &parent);
  on.setGeometry(0, 0, 150, 40);
  on.setChecked(true);
  QCheckBox off("Off", &parent);
  off.setGeometry(0, 50, 150, 40);
  QRadioButton radio("Radio", &parent);
  radio.setGeometry(0, 100, 150, 40);
  radio.setChecked(true);
  QTabBar tabs(&parent);
  tabs.addTab("One");
  tabs.addTab("Two");
  tabs.setGeometry(160, 0, 300, 36);
  Grab(&on, &parent);

  auto count = [&](QWidget* w, QColor colour) {
    const QImage image = w->grab().toImage();
    return CountPixels(image, image.rect(), [&](const QColor& c) { return c == colour; });
  };
  EXPECT_EQ(count(&on, Qt::red), 28 * 30);
  EXPECT_EQ(count(&off, Qt::blue), 28 * 30);
  EXPECT_EQ(count(&radio, Qt::magenta), 28 * 28);
  EXPECT_EQ(tabs.tabRect(0).size(), QSize(150, 36));
  // The selected tab's image under its label; the other tab has no image.
  const int yellow = count(&tabs, Qt::yellow);
  // One tab has 5400 pixels. The lower limit of 4320 leaves room for the label, and the upper one
  // fails if the image spills onto the second tab.
  EXPECT_GT(yellow, 150 * 36 * 8 / 10);
  EXPECT_LE(yellow, 150 * 36);
}

}  // namespace

#include "style_test.moc"
