#pragma once
// Helpers that give standard Qt widgets the phone's look and behaviour:
// font sizes and weights, themed button icons and backgrounds, transparent
// list and table widgets, line-edit palettes, the input method of a field,
// rectangle mapping, conversion between Qt strings and the base library's
// strings, a sort of string lists and a timestamped trace line.
//
// All of them run on the GUI thread. A null widget makes a function do
// nothing (SetTabWdtTransparent then answers false).
#include <QItemDelegate>
#include <QRect>
#include <QString>

#include "Glavin/edittype.h"
#include "qyx/list.h"
#include "qyx/refstring.h"

class QColor;
class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;

// ---- fonts -------------------------------------------------------------------

// pointSize times the font-size coefficient, truncated toward zero. The
// coefficient is the configuration value "FontSizeCoef", read on the first
// call and kept for the life of the process; a value outside [0.5, 1.5] (or
// no number at all) makes it 1.0.
int getFontSize(int pointSize);

// Gives the widget the application font with the point size
// getFontSize(pointSize) (pointSize < 0 keeps the application's size) and the
// weight: weight when it is 0 or more (above 99 counts as 99), else 75 when
// bold and 50 otherwise.
void setFontStyle(int pointSize, int weight, QWidget* widget, bool bold);

// ---- buttons and backgrounds (images through the theme manager) -----------

// Makes the button flat.
void SetButtonNoFrame(QPushButton* button);
// The theme image at imagePath becomes the button's icon, at the image's own
// size; without an image the button is left as it is.
void SetButtonIcon(QPushButton* button, const char* imagePath);
// Makes the button flat with fully transparent Shadow and Button brushes in
// every colour group.
void SetButtonTransparent(QPushButton* button);
// Fills the widget's background with the theme image at imagePath (tiled);
// without an image the background is not painted at all.
void SetBackGround(QWidget* widget, const char* imagePath);

// ---- list and table widgets ---------------------------------------------------

// Win-panel frame, no focus, and a fresh palette whose base, window, button
// and active highlight are transparent (the parent's background shows
// through; a selected row gets no highlight colour).
void SetQListWidgetTransparent(QListWidget* list);
// No scroll bars, no editing, static icon-mode items laid out in batches and
// re-laid out on resize, no focus.
void SetQListWgtNormalProperty(QListWidget* list);
// Horizontal header shown or hidden, no vertical header, single whole-row
// selection, no grid, no editing, vertical scroll bar as needed, no
// horizontal one, no auto-scroll.
void SetTabWgtNormalProperty(QTableWidget* table, bool showHorizontalHeader);
// With apply true: a fresh palette with transparent base, window and button
// colours; true. False (nothing changes) for a null table or apply false.
bool SetTabWdtTransparent(QTableWidget* table, bool apply);

// ---- combo boxes ------------------------------------------------------------

// The combo box takes rect widened by 2 pixels on the left and on the right.
void SetCmbGeometry(QComboBox* combo, QRect rect);

// Rows of a combo box's list: every row rowHeight pixels high, texts with
// deferred-translation markers resolved through the language service.
class CMyComboBoxDelegate : public QItemDelegate {
 public:
  CMyComboBoxDelegate(int rowHeight, QObject* parent);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                   const QString& text) const override;

 private:
  int m_iRowHeight;
};

// The phone's combo box: SetCmbGeometry on its geometry, translated rows 35
// pixels high (the delegate belongs to the combo box), at most 4 visible
// items, and a white CCmbScrollBar on its list moved 4 pixels a press by a
// ViewScrollBarFilter.
void SetUpComboBox(QComboBox* combo);
// A CMyScrollBar as the table's vertical bar (single step: the table's
// height), pressed through a ScrollBarFilter; horizontal bar off, vertical on.
void SetTabWgtScrollBar(QTableWidget* table);

// ---- line edits -------------------------------------------------------------

// No frame; the base colour of every group becomes the near-transparent
// RGBA (1, 2, 3, 4).
void SetLineEditTransparent(QLineEdit* edit);
// The near-transparent base colour RGBA (1, 2, 3, 4) of SetLineEditTransparent;
// the application style leaves a line edit with this base colour unpainted.
const QColor& LineEditTransparentColor();
// Grey (128, 128, 128) text when the edit is disabled.
void SetLineEditStype(QLineEdit* edit);
// Switches the keypad's input method of the edit by the input kind:
// "2aB" (0, 9, 13), "123" (1, 5, 10), "abc" (2, 12), "123_Dial" (3, 8, 11),
// "123_IP" (4, 6, 7); any other kind leaves the input method as it is.
void SetCurrentInputMethod(QLineEdit* edit, EDIT_TYPE type);

// ---- coordinates ------------------------------------------------------------

// The rectangle with both corners mapped to screen coordinates (unchanged
// for a null widget); the null rectangle when the result is inverted.
QRect qMapRectToGlobal(QWidget* widget, QRect rect);
// The same from screen coordinates into the widget's.
QRect qMapRectFromGlobal(QWidget* widget, QRect rect);

// True when object is ancestor or one of object's parents is.
bool isChildOf(QObject* object, QObject* ancestor);
// True when object or one of its parents is of the class className or of a
// class derived from it (classes with the Qt object macro).
bool isChildOf(const QObject* object, const char* className);

// ---- strings ----------------------------------------------------------------

// The string's bytes read as UTF-8.
QString toQString(const QYX_StringHelper::chReferenceStringT<char>& text);
// The UTF-8 bytes of the text; the empty string for an empty text.
QYX_StringHelper::chReferenceStringT<char> fromQString(const QString& text);

// Sorts the list in place in ascending byte order (strcmp: case-sensitive,
// upper case before lower case), by exchanging values; equal strings are
// never exchanged.
void SortStringList(QYX_ListHelper::chObjList_dynamic<QYX_StringHelper::chReferenceStringT<char>, 16>& list);

// ---- trace ------------------------------------------------------------------

// Writes "##############Time:(<ms>.<us>)\t", the formatted message and a line
// end to standard output; <ms> is the current time's milliseconds modulo
// 1000 seconds, <us> its microseconds within that millisecond.
void printTime(const char* format, ...) __attribute__((format(printf, 1, 2)));
