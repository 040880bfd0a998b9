// GUI helpers: fonts, themed buttons and backgrounds, transparent item
// views, line edits, input methods, coordinates and strings.
#include "Glavin/guihelper.h"

#include <sys/time.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Glavin/glavin_test.h"
#include "Glavin/languagehelper.h"
#include "Glavin/myscrollbar.h"
#include "kolbrin/kolbrin.h"
#include "qyx/trace.h"
#include "varsel/varsel.h"
#include "zintor/zintor.h"

namespace {

// The font-size coefficient; negative until "FontSizeCoef" has been read.
std::atomic<float> g_fontSizeCoef{-1.0f};

// The near-transparent base colour of line edits (alpha 4, not 0).
const QColor kLineEditBase(1, 2, 3, 4);

// Brushes are set for all three groups so that a widget looks the same when its window loses focus
// or it is disabled.
const QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

void SetBrushAllGroups(QPalette& palette, QPalette::ColorRole role, const QBrush& brush) {
  for (QPalette::ColorGroup group : kGroups) palette.setBrush(group, role, brush);
}

// One role of the transparent item-view palettes: the colour of the active
// and inactive groups, then that of the disabled group.
struct RoleColours {
  QPalette::ColorRole role;
  QRgb normal;
  QRgb disabled;
};

constexpr QRgb Rgba(int r, int g, int b, int a) { return qRgba(r, g, b, a); }

// Shared by lists and tables.
const RoleColours kItemViewColours[] = {
    {QPalette::WindowText, Rgba(0, 0, 0, 255), Rgba(106, 104, 100, 0)},
    {QPalette::Button, Rgba(212, 208, 200, 0), Rgba(212, 208, 200, 0)},
    {QPalette::Light, Rgba(255, 255, 255, 0), Rgba(255, 255, 255, 0)},
    {QPalette::Midlight, Rgba(233, 231, 227, 0), Rgba(233, 231, 227, 0)},
    {QPalette::Dark, Rgba(106, 104, 100, 0), Rgba(106, 104, 100, 0)},
    {QPalette::Mid, Rgba(141, 139, 133, 0), Rgba(141, 139, 133, 0)},
    {QPalette::Text, Rgba(0, 0, 0, 255), Rgba(106, 104, 100, 0)},
    {QPalette::BrightText, Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 255)},
    {QPalette::ButtonText, Rgba(0, 0, 0, 255), Rgba(106, 104, 100, 0)},
    {QPalette::Shadow, Rgba(0, 0, 0, 0), Rgba(0, 0, 0, 0)},
    {QPalette::AlternateBase, Rgba(233, 231, 227, 127), Rgba(212, 208, 200, 0)},
    {QPalette::ToolTipBase, Rgba(255, 255, 220, 255), Rgba(255, 255, 220, 255)},
    {QPalette::ToolTipText, Rgba(0, 0, 0, 255), Rgba(0, 0, 0, 255)},
};

// Only lists.
const RoleColours kListColours[] = {
    {QPalette::Base, Rgba(255, 255, 255, 0), Rgba(212, 208, 200, 0)},
    {QPalette::Window, Rgba(212, 208, 200, 0), Rgba(212, 208, 200, 0)},
    {QPalette::Highlight, Rgba(10, 36, 106, 0), Rgba(10, 36, 106, 255)},
    {QPalette::HighlightedText, Rgba(0, 0, 0, 255), Rgba(0, 0, 0, 255)},
};

// Only tables (no highlight roles: those keep the application's).
const RoleColours kTableColours[] = {
    {QPalette::Base, Rgba(255, 255, 255, 0), Rgba(0, 255, 127, 0)},
    {QPalette::Window, Rgba(0, 255, 127, 0), Rgba(0, 255, 127, 0)},
};

// Writes one colour table into the palette. Roles missing from the table keep what the palette
// had, which is why a shared table and a specific one can be applied in turn. N is deduced, so
// rows can be added without changing a count.
template <std::size_t N>
void ApplyColours(QPalette& palette, const RoleColours (&colours)[N]) {
  for (const RoleColours& c : colours) {
    QBrush normal(QColor::fromRgba(c.normal), Qt::SolidPattern);
    palette.setBrush(QPalette::Active, c.role, normal);
    palette.setBrush(QPalette::Inactive, c.role, normal);
    palette.setBrush(QPalette::Disabled, c.role, QBrush(QColor::fromRgba(c.disabled), Qt::SolidPattern));
  }
}

// Turns a null or empty path, an unknown image and a null picture into one result, nullptr, so
// callers need a single test. They copy the pixmap into an icon or brush and do not delete it.
QPixmap* ThemePixmap(const char* imagePath) {
  if (imagePath == nullptr || imagePath[0] == 0) return nullptr;
  QPixmap* pixmap = GetThemeManager()->GetPixmap(imagePath);
  if (pixmap == nullptr || pixmap->isNull()) return nullptr;
  return pixmap;
}

// Reads the configured factor and replaces an unusable one by 1.0. The result is therefore never
// negative, which getFontSize relies on to tell a read value from an unread one.
float ReadFontSizeCoef() {
  float coef = kolbrin_GetConfigFloat("FontSizeCoef");
  // Written so that a value that is no number (NaN) fails the test as well.
  if (!(coef >= 0.5f && coef <= 1.5f)) {
    qyxTrace(2, "[GUI] FontSizeCoef %g out of [0.5, 1.5]: 1.0 taken", static_cast<double>(coef));
    coef = 1.0f;
  }
  return coef;
}

// Builds a rectangle from two inclusive corners and returns a null QRect if they are in the wrong
// order, so callers of the mapping functions get no rectangle with a negative size.
QRect NormalOrNull(const QPoint& topLeft, const QPoint& bottomRight) {
  QRect rect(topLeft, bottomRight);
  if (rect.right() < rect.left() || rect.bottom() < rect.top()) return QRect();
  return rect;
}

}  // namespace

const QColor& LineEditTransparentColor() { return kLineEditBase; }

// ---- fonts -------------------------------------------------------------------

int getFontSize(int pointSize) {
  // The configuration is read on first use and then kept. Threads that arrive together may each
  // read it, and the last store stays.
  float coef = g_fontSizeCoef.load(std::memory_order_acquire);
  if (coef < 0.0f) {
    coef = ReadFontSizeCoef();
    g_fontSizeCoef.store(coef, std::memory_order_release);
  }
  // The cast cuts the fraction off: 35 at 0.5 gives 17. A size of 1 at 0.5 gives 0, which
  // setFontStyle has to catch.
  return static_cast<int>(static_cast<float>(pointSize) * coef);
}

// Makes the next getFontSize read the configuration again.
void GlavinTest_ResetFontSizeCoef() { g_fontSizeCoef.store(-1.0f, std::memory_order_release); }

// Gives the widget a new font built from the application's default, so nothing of its earlier font
// is kept. A negative pointSize keeps the default size, and a negative weight leaves the choice to
// bold.
void setFontStyle(int pointSize, int weight, QWidget* widget, bool bold) {
  if (widget == nullptr) return;
  QFont font;
  if (pointSize >= 0) {
    int size = getFontSize(pointSize);
    // Qt ignores sizes below 1 with a warning; keep the application's size.
    if (size > 0) font.setPointSize(size);
  }
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  // Comes after the bold setting because an explicit weight overrides it: with weight 50 and bold
  // true the font gets 50.
  if (weight >= 0) {
    if (weight > 99) {
      qyxTrace(2, "[GUI] font weight %d above 99: 99 taken", weight);
      weight = 99;
    }
    font.setWeight(weight);
  }
  widget->setFont(font);
}

// ---- buttons and backgrounds ------------------------------------------------

void SetButtonNoFrame(QPushButton* button) {
  if (button == nullptr) return;
  button->setFlat(true);
}

void SetButtonIcon(QPushButton* button, const char* imagePath) {
  if (button == nullptr) return;
  QPixmap* pixmap = ThemePixmap(imagePath);
  if (pixmap == nullptr) return;
  button->setIcon(QIcon(*pixmap));
  // Matches the icon size to the picture; otherwise the style's default icon size would scale a
  // larger one down.
  button->setIconSize(QSize(pixmap->width(), pixmap->height()));
}

// Makes the button see-through by clearing its face and shadow colours. It edits a copy of the
// button's own palette, so other roles such as the text colour stay.
void SetButtonTransparent(QPushButton* button) {
  if (button == nullptr) return;
  button->setFlat(true);
  QPalette palette = button->palette();
  QBrush clear(QColor(0, 0, 0, 0), Qt::SolidPattern);
  SetBrushAllGroups(palette, QPalette::Shadow, clear);
  SetBrushAllGroups(palette, QPalette::Button, clear);
  button->setPalette(palette);
}

void SetBackGround(QWidget* widget, const char* imagePath) {
  if (widget == nullptr) return;
  // Without this, Qt does not paint the Window brush of an ordinary child widget, and the image
  // would stay unseen.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  QPixmap* pixmap = ThemePixmap(imagePath);
  // No image: no brush at all rather than a brush of a null picture.
  SetBrushAllGroups(palette, QPalette::Window, pixmap ? QBrush(*pixmap) : QBrush(Qt::NoBrush));
  widget->setPalette(palette);
}

// ---- list and table widgets ---------------------------------------------------

void SetQListWidgetTransparent(QListWidget* list) {
  if (list == nullptr) return;
  list->setFrameShape(QFrame::WinPanel);
  list->setFocusPolicy(Qt::NoFocus);
  QPalette palette;
  ApplyColours(palette, kItemViewColours);
  ApplyColours(palette, kListColours);
  list->setPalette(palette);
}

// Sets a list up as a fixed icon grid that cannot be edited, scrolled by bars or focused.
void SetQListWgtNormalProperty(QListWidget* list) {
  if (list == nullptr) return;
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Set before the view mode: an explicit movement survives the icon mode.
  list->setMovement(QListView::Static);
  list->setLayoutMode(QListView::Batched);
  list->setViewMode(QListView::IconMode);
  list->setResizeMode(QListView::Adjust);
  list->setFocusPolicy(Qt::NoFocus);
}

// Sets a table up as a read-only list of rows: a click selects one whole row, and the grid and row
// numbers are hidden. SetTabWgtScrollBar later overrides the vertical scroll bar policy chosen
// here.
void SetTabWgtNormalProperty(QTableWidget* table, bool showHorizontalHeader) {
  if (table == nullptr) return;
  table->horizontalHeader()->setVisible(showHorizontalHeader);
  table->verticalHeader()->setVisible(false);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setShowGrid(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setAutoScroll(false);
}

// Returns whether the palette was set. With apply false the table is left as it is; an earlier
// transparent palette is not undone.
bool SetTabWdtTransparent(QTableWidget* table, bool apply) {
  if (table == nullptr || !apply) return false;
  QPalette palette;
  ApplyColours(palette, kItemViewColours);
  ApplyColours(palette, kTableColours);
  table->setPalette(palette);
  return true;
}

// ---- combo boxes ------------------------------------------------------------

void SetCmbGeometry(QComboBox* combo, QRect rect) {
  if (combo == nullptr) return;
  // Widens the box by 2 pixels on each side: x 10 and width 100 become x 8 and width 104.
  combo->setGeometry(rect.adjusted(-2, 0, 2, 0));
}

// ---- line edits -------------------------------------------------------------

void SetLineEditTransparent(QLineEdit* edit) {
  if (edit == nullptr) return;
  edit->setFrame(false);
  QPalette palette = edit->palette();
  SetBrushAllGroups(palette, QPalette::Base, QBrush(kLineEditBase, Qt::SolidPattern));
  edit->setPalette(palette);
}

// Changes only the text colour of the disabled state, to an opaque mid grey; the enabled look is
// untouched.
void SetLineEditStype(QLineEdit* edit) {
  if (edit == nullptr) return;
  QPalette palette = edit->palette();
  palette.setBrush(QPalette::Disabled, QPalette::Text, QBrush(QColor(128, 128, 128, 255), Qt::SolidPattern));
  edit->setPalette(palette);
}

// Picks the input method by the numeric value of type, so renumbering EDIT_TYPE would silently
// change the keyboards. Types without a case leave the current method alone.
void SetCurrentInputMethod(QLineEdit* edit, EDIT_TYPE type) {
  if (edit == nullptr) return;
  const char* name = nullptr;
  switch (static_cast<int>(type)) {
    case 0:
    case 9:
    case 13:
      name = "2aB";
      break;
    case 1:
    case 5:
    case 10:
      name = "123";
      break;
    case 2:
    case 12:
      name = "abc";
      break;
    case 3:
    case 8:
    case 11:
      name = "123_Dial";
      break;
    case 4:
    case 6:
    case 7:
      name = "123_IP";
      break;
    default:
      return;
  }
  qSetCurrentIME(edit, name);
}

// ---- coordinates ------------------------------------------------------------

QRect qMapRectToGlobal(QWidget* widget, QRect rect) {
  if (widget == nullptr) return NormalOrNull(rect.topLeft(), rect.bottomRight());
  return NormalOrNull(widget->mapToGlobal(rect.topLeft()), widget->mapToGlobal(rect.bottomRight()));
}

QRect qMapRectFromGlobal(QWidget* widget, QRect rect) {
  if (widget == nullptr) return NormalOrNull(rect.topLeft(), rect.bottomRight());
  return NormalOrNull(widget->mapFromGlobal(rect.topLeft()), widget->mapFromGlobal(rect.bottomRight()));
}

// Walks up the parents starting with the object itself, so an object counts as its own child. A
// null object or a null ancestor gives false.
bool isChildOf(QObject* object, QObject* ancestor) {
  for (QObject* o = object; o != nullptr; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

bool isChildOf(const QObject* object, const char* className) {
  if (className == nullptr || className[0] == 0) return false;
  // inherits also accepts base classes, so "QWidget" matches for a QPushButton or anything inside
  // one.
  for (const QObject* o = object; o != nullptr; o = o->parent())
    if (o->inherits(className)) return true;
  return false;
}

// ---- strings ----------------------------------------------------------------

QString toQString(const QYX_StringHelper::chReferenceStringT<char>& text) {
  // The length is passed explicitly, so the conversion does not depend on a terminating zero.
  return QString::fromUtf8(text.c_str(), text.GetLength());
}

QYX_StringHelper::chReferenceStringT<char> fromQString(const QString& text) {
  if (text.isEmpty()) return QYX_StringHelper::chReferenceStringT<char>();
  // Needs a name of its own: constData points into this array, which must live until the string
  // has been built.
  QByteArray utf8 = text.toUtf8();
  return QYX_StringHelper::chReferenceStringT<char>(utf8.constData(), utf8.size());
}

void SortStringList(QYX_ListHelper::chObjList_dynamic<QYX_StringHelper::chReferenceStringT<char>, 16>& list) {
  typedef QYX_ListHelper::chObjList_dynamic<QYX_StringHelper::chReferenceStringT<char>, 16> List;
  // Exchange sort: after the inner pass, position i holds the smallest
  // string left. Strings sharing one text buffer are equal: never exchanged.
  for (List::iterator i = list.begin(); i != list.end(); ++i) {
    List::iterator j = i;
    for (++j; j != list.end(); ++j) {
      const char* a = i->c_str();
      const char* b = j->c_str();
      if (a == b) continue;
      // Compares bytes, so the order is case-sensitive and not numeric: "10.GUI" comes before
      // "2.GUI".
      if (std::strcmp(a, b) > 0) std::swap(*i, *j);
    }
  }
}

// ---- trace ------------------------------------------------------------------

void printTime(const char* format, ...) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  // Milliseconds within a span of 1000 seconds, then the microseconds left over. For 12345 s and
  // 678901 us it prints 345678.901. The count starts again at 0 every 1000 seconds, so only nearby
  // stamps can be compared.
  std::printf("##############Time:(%ld.%d)\t",
              static_cast<long>((now.tv_sec % 1000) * 1000 + now.tv_usec / 1000),
              static_cast<int>(now.tv_usec % 1000));
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
  }
  std::printf("\n");
  // Pushes the line out at once, so that it is not held in the buffer if the program stops
  // abruptly.
  std::fflush(stdout);
}

// ---- combo boxes and tables with the phone's scroll bars -------------------------

CMyComboBoxDelegate::CMyComboBoxDelegate(int rowHeight, QObject* parent)
    : QItemDelegate(parent), m_iRowHeight(rowHeight) {}

// Only the height carries meaning here; the width of 1 is nominal.
QSize CMyComboBoxDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(1, m_iRowHeight);
}

void CMyComboBoxDelegate::drawDisplay(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QRect& rect, const QString& text) const {
  // Markers are resolved while painting and the item keeps its marked text, so a new language
  // shows at the next repaint.
  QItemDelegate::drawDisplay(painter, option, rect, GetLanguageHelper()->ParseLangText(text));
}

// Gives a combo box its row height, translated items and own scroll bar. Call it once per box: the
// geometry is widened from its current value, so a second call would widen it again.
void SetUpComboBox(QComboBox* combo) {
  if (combo == nullptr) return;
  SetCmbGeometry(combo, combo->geometry());
  // The combo box does not take a delegate over: it is its child, so it goes
  // with the combo box.
  combo->setItemDelegate(new CMyComboBoxDelegate(35, combo));
  combo->setMaxVisibleItems(4);
  auto* bar = new CCmbScrollBar(nullptr);
  bar->SetBackgroundBrush(QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
  // The view takes ownership of the bar, which is why it is created without a parent. The filter
  // is a child of the bar and is deleted with it.
  combo->view()->setVerticalScrollBar(bar);
  auto* filter = new ViewScrollBarFilter(bar, bar);
  filter->SetSingleStep(4);
  bar->installEventFilter(filter);
}

// Replaces the table's vertical scroll bar with the phone's own. Call it after
// SetTabWgtNormalProperty, whose as-needed policy it changes to a bar that is always shown.
void SetTabWgtScrollBar(QTableWidget* table) {
  if (table == nullptr) return;
  auto* bar = new CMyScrollBar(nullptr);
  table->setVerticalScrollBar(bar);
  // One step moves by the table's height as it is now; a later resize does not change the step.
  bar->setSingleStep(table->height());
  auto* filter = new ScrollBarFilter(bar, bar);
  bar->installEventFilter(filter);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
