// Time and date editors.
#include "Glavin/timeedit.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

// Builds two row editors, one for a time and one for a date, each made of three line edits with
// separators between them. Every edit has two handlers: one corrects the text on each change, the
// other brings it to its final form when editing finishes. A handler's own setText raises
// textChanged again when the text differs, so replacement values pass the change rule too.
// checkTime and checkDate run the finishing handlers on demand, and the date order matters because
// the day rule reads the month and year fields. The functions at the end put an editor in place of
// a placeholder widget.
const int BigMonth[7] = {1, 3, 5, 7, 8, 10, 12};
const int SmallMonth[4] = {4, 6, 9, 11};

// 2000 is a leap year by the 400 rule, 1900 is not because 100 divides it, and 2024 is by the 4
// rule.
bool IsLeapyear(int year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

namespace {

// Both corners belong to the rectangle, so Corners(0, 0, 54, 33) is 55 wide and 34 high and its
// right neighbour starts at 55.
QRect Corners(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

QLineEdit* Field(QWidget* parent, const char* name, QRect rect) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(rect);
  edit->setAlignment(Qt::AlignCenter);
  return edit;
}

QLabel* Separator(QWidget* parent, const char* name, const char* text, QRect rect) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignCenter);
  QPalette pal = label->palette();
  // All three groups are set so that the text stays white when the window is inactive or the label
  // is disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setBrush(group, QPalette::WindowText, QBrush(Qt::white, Qt::SolidPattern));
  label->setPalette(pal);
  return label;
}

// Empty or non-numeric text gives 0, which the date rules treat as a month in neither list.
int Value(const QLineEdit* edit) { return edit->text().toInt(nullptr, 10); }
// Pads but does not cut: 7 becomes "07" and 12 stays "12".
QString TwoDigits(int value) { return QString::asprintf("%.2d", value); }

bool In(const int* first, const int* last, int month) { return std::find(first, last, month) != last; }
bool IsBigMonth(int month) { return In(std::begin(BigMonth), std::end(BigMonth), month); }
bool IsSmallMonth(int month) { return In(std::begin(SmallMonth), std::end(SmallMonth), month); }

// Hours, minutes and seconds: too long or above the top value becomes "00"
// at once (both steps judged on the text as typed).
void ChangeClockField(QLineEdit* edit, int top) {
  // A copy, so setText below does not change what the second test sees. "00" passes both tests,
  // which ends the nested call raised by textChanged.
  const QString text = edit->text();
  if (text.size() > 2) edit->setText(QStringLiteral("00"));
  if (text.toInt(nullptr, 10) > top) edit->setText(QStringLiteral("00"));
}

void LeaveClockField(QLineEdit* edit, int top) {
  // With top 23, "7" becomes "07", while "24" and an empty field become "00". Two characters that
  // are not a number read as 0 and also end as "00".
  const QString text = edit->text();
  const int value = text.toInt(nullptr, 10);
  if (text.isEmpty() || text.size() > 2 || value > top)
    edit->setText(QStringLiteral("00"));
  else
    edit->setText(TwoDigits(value));
}

}  // namespace

// ---- TimeEditFrame ---------------------------------------------------------------------

TimeEditFrame::TimeEditFrame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {
  setObjectName(QStringLiteral("TimeEditFrame"));
  m_pEditHour = Field(this, "m_pEditHour", Corners(0, 0, 54, 33));
  m_pEditMinute = Field(this, "m_pEditMinute", Corners(75, 0, 129, 33));
  m_pLabelColon2 = Separator(this, "m_pLabelColon2", ":", Corners(130, 0, 149, 33));
  m_pLabelColon1 = Separator(this, "m_pLabelColon1", ":", Corners(55, 0, 74, 33));
  m_pEditSecond = Field(this, "m_pEditSecond", Corners(150, 0, 204, 33));
  // These connections are matched by name at run time, so a renamed slot still compiles here and
  // only fails when the frame is built.
  connect(m_pEditHour, SIGNAL(textChanged(QString)), this, SLOT(setHour()));
  connect(m_pEditHour, SIGNAL(editingFinished()), this, SLOT(setFocusOutHour()));
  connect(m_pEditMinute, SIGNAL(textChanged(QString)), this, SLOT(setMinute()));
  connect(m_pEditMinute, SIGNAL(editingFinished()), this, SLOT(setFocusOutMinute()));
  connect(m_pEditSecond, SIGNAL(textChanged(QString)), this, SLOT(setSecond()));
  connect(m_pEditSecond, SIGNAL(editingFinished()), this, SLOT(setFocusOutSecond()));
}

void TimeEditFrame::setHour() { ChangeClockField(m_pEditHour, 23); }
void TimeEditFrame::setMinute() { ChangeClockField(m_pEditMinute, 59); }
void TimeEditFrame::setSecond() { ChangeClockField(m_pEditSecond, 59); }
void TimeEditFrame::setFocusOutHour() { LeaveClockField(m_pEditHour, 23); }
void TimeEditFrame::setFocusOutMinute() { LeaveClockField(m_pEditMinute, 59); }
void TimeEditFrame::setFocusOutSecond() { LeaveClockField(m_pEditSecond, 59); }

// Lets a caller get final two-digit text without waiting for editingFinished, for example while a
// field still has the focus.
void TimeEditFrame::checkTime() {
  setFocusOutHour();
  setFocusOutMinute();
  setFocusOutSecond();
}

// ---- DataEditFrame ---------------------------------------------------------------------

DataEditFrame::DataEditFrame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {
  setObjectName(QStringLiteral("DataEditFrame"));
  m_pEditMonth = Field(this, "m_pEditMonth", Corners(75, 0, 129, 33));
  m_pEditDay = Field(this, "m_pEditDay", Corners(150, 0, 204, 33));
  m_pLabelDash2 = Separator(this, "m_pLabelDash2", "-", Corners(130, 0, 149, 33));
  m_pLabelDash1 = Separator(this, "m_pLabelDash1", "-", Corners(55, 0, 74, 33));
  m_pEditYear = Field(this, "m_pEditYear", Corners(0, 0, 54, 33));
  resize(190, 34);
  connect(m_pEditYear, SIGNAL(textChanged(QString)), this, SLOT(setYear()));
  connect(m_pEditYear, SIGNAL(editingFinished()), this, SLOT(FocusOutsetYear()));
  // The slot spelling must match the declaration exactly, since SLOT turns it into a string.
  connect(m_pEditMonth, SIGNAL(textChanged(QString)), this, SLOT(setMounth()));
  connect(m_pEditMonth, SIGNAL(editingFinished()), this, SLOT(FocusOutsetMounth()));
  connect(m_pEditDay, SIGNAL(textChanged(QString)), this, SLOT(setDay()));
  connect(m_pEditDay, SIGNAL(editingFinished()), this, SLOT(FocusOutSetDay()));
}

void DataEditFrame::setYear() {
  const QString text = m_pEditYear->text();
  // Taken from the text before any replacement. "1500" becomes "1970" and "2050" becomes "2038",
  // while "197" is left so that a fourth digit can follow.
  const int value = text.toInt(nullptr, 10);
  if (text.size() > 4) m_pEditYear->setText(QStringLiteral("1970"));
  // Values up to 1000 are left alone while the user types.
  if (value > 1000) {
    if (value < 1970)
      m_pEditYear->setText(QStringLiteral("1970"));
    else if (value > 2038)
      m_pEditYear->setText(QStringLiteral("2038"));
  }
}

void DataEditFrame::setMounth() {
  const QString text = m_pEditMonth->text();
  if (text.size() > 2) m_pEditMonth->setText(QStringLiteral("01"));
  if (text.toInt(nullptr, 10) > 12) m_pEditMonth->setText(QStringLiteral("01"));
}

void DataEditFrame::setDay() {
  const QString text = m_pEditDay->text();
  // The return keeps the month rules below from judging the old, overlong text.
  if (text.size() >= 3) {
    m_pEditDay->setText(QStringLiteral("01"));
    return;
  }
  const int day = text.toInt(nullptr, 10);
  const int month = Value(m_pEditMonth);
  const int year = Value(m_pEditYear);
  // February is cut to its last day instead of going back to "01": 31 gives "28" in 2023 and "29"
  // in 2024. In other months a day past the end restarts at "01", as 31 does in April. While the
  // month is empty or 0, no branch applies and the day stays as typed.
  if (month == 2 && day > 28)
    m_pEditDay->setText(IsLeapyear(year) ? QStringLiteral("29") : QStringLiteral("28"));
  else if ((IsBigMonth(month) && day > 31) || (IsSmallMonth(month) && day > 30))
    m_pEditDay->setText(QStringLiteral("01"));
}

// Stricter than the change rule, because a short year is no longer an unfinished one: "197" now
// becomes "1970". An empty field reads as 0 and takes the same path.
void DataEditFrame::FocusOutsetYear() {
  const QString text = m_pEditYear->text();
  if (text.isEmpty() || text.size() > 4) m_pEditYear->setText(QStringLiteral("1970"));
  const int value = text.toInt(nullptr, 10);
  if (value < 1970)
    m_pEditYear->setText(QStringLiteral("1970"));
  else if (value > 2038)
    m_pEditYear->setText(QStringLiteral("2038"));
}

// "3" becomes "03"; an empty field, "0" or "13" becomes "01".
void DataEditFrame::FocusOutsetMounth() {
  const QString text = m_pEditMonth->text();
  const int value = text.toInt(nullptr, 10);
  if (!text.isEmpty() && text.size() <= 2 && value >= 1 && value <= 12)
    m_pEditMonth->setText(TwoDigits(value));
  else
    m_pEditMonth->setText(QStringLiteral("01"));
}

void DataEditFrame::FocusOutSetDay() {
  const QString text = m_pEditDay->text();
  if (text.isEmpty() || text.size() > 2) {
    m_pEditDay->setText(QStringLiteral("01"));
    return;
  }
  // Read once and kept, so the steps below work with the typed day even after the field has been
  // rewritten.
  const int day = text.toInt(nullptr, 10);
  // With 31 in February 2023 the field first gets "28", then the last branch writes "31", and the
  // textChanged raised by that runs setDay, which puts "28" back. The result therefore depends on
  // the textChanged connection to setDay.
  if (Value(m_pEditMonth) == 2 && day > 28)
    m_pEditDay->setText(IsLeapyear(Value(m_pEditYear)) ? QStringLiteral("29") : QStringLiteral("28"));
  // Judged on the day as read at the start; each text passes the change
  // rule again, so a February day ends as 28 or 29.
  if (day > 31)
    m_pEditDay->setText(QStringLiteral("30"));
  else if (day == 0)
    m_pEditDay->setText(QStringLiteral("01"));
  else
    m_pEditDay->setText(TwoDigits(day));
}

// The day comes last because its limit depends on the other two: an empty month has become "01"
// and the year is within 1970 to 2038 before the day is judged.
void DataEditFrame::checkDate() {
  FocusOutsetYear();
  FocusOutsetMounth();
  FocusOutSetDay();
}

// ---- placeholders ----------------------------------------------------------------------

namespace {

// Swaps a placeholder for an Editor with the same parent and geometry, and returns null for a null
// placeholder. The caller must not use the placeholder afterwards, since closing it also deletes
// it. The parent owns the new editor. Qt does not show a child added to an already visible parent,
// so in that case the caller has to show it.
template <class Editor>
Editor* Replace(QWidget* placeholder) {
  if (placeholder == nullptr) return nullptr;
  // Geometry and parent are read before close(), while the placeholder is certain to exist.
  const QRect geometry = placeholder->geometry();
  QWidget* parent = placeholder->parentWidget();
  // Must be set before close(), which otherwise only hides the widget.
  placeholder->setAttribute(Qt::WA_DeleteOnClose);
  placeholder->close();
  auto* editor = new Editor(parent, Qt::WindowFlags());
  editor->setGeometry(geometry);
  return editor;
}

}  // namespace

TimeEditFrame* qReplaceTimeEditFrame(QWidget* placeholder) { return Replace<TimeEditFrame>(placeholder); }
DataEditFrame* qReplaceDataEditFrame(QWidget* placeholder) { return Replace<DataEditFrame>(placeholder); }
