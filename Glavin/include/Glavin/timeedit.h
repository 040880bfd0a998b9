#pragma once
// Time and date editors for the touch screen: TimeEditFrame (hours : minutes
// : seconds) and DataEditFrame (year - month - day), each of plain line
// edits. While the user types, a text too long or out of range is replaced
// at once; when a field is left (or checkTime/checkDate runs) it gets its
// final form: two digits, or the nearest bound of the years 1970 to 2038,
// with month lengths and leap years respected. The owner fills and reads the
// fields. GUI thread only.
#include <QFrame>

class QLabel;
class QLineEdit;

// Months of 31 and of 30 days.
extern const int BigMonth[7];
extern const int SmallMonth[4];

// Divisible by 400, or by 4 and not by 100.
bool IsLeapyear(int year);

class TimeEditFrame : public QFrame {
  Q_OBJECT

 public:
  explicit TimeEditFrame(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
  // The leave rules of hour, minute and second; run before reading.
  void checkTime();

  QLineEdit* m_pEditHour = nullptr;
  QLineEdit* m_pEditMinute = nullptr;
  QLabel* m_pLabelColon2 = nullptr;
  QLabel* m_pLabelColon1 = nullptr;
  QLineEdit* m_pEditSecond = nullptr;

 public slots:
  void setHour();
  void setMinute();
  void setSecond();
  void setFocusOutHour();
  void setFocusOutMinute();
  void setFocusOutSecond();
};

class DataEditFrame : public QFrame {
  Q_OBJECT

 public:
  explicit DataEditFrame(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
  // The leave rules of year, month and day; run before reading.
  void checkDate();

  QLineEdit* m_pEditMonth = nullptr;
  QLineEdit* m_pEditDay = nullptr;
  QLabel* m_pLabelDash2 = nullptr;
  QLabel* m_pLabelDash1 = nullptr;
  QLineEdit* m_pEditYear = nullptr;

 public slots:
  void setDay();
  void setYear();
  void setMounth();
  void FocusOutsetYear();
  void FocusOutsetMounth();
  void FocusOutSetDay();
};

// Replace a placeholder of a layout by an editor at its place on its parent:
// the placeholder is closed and deleted by Qt; the editor is not shown.
// Null for a null placeholder.
TimeEditFrame* qReplaceTimeEditFrame(QWidget* placeholder);
DataEditFrame* qReplaceDataEditFrame(QWidget* placeholder);
