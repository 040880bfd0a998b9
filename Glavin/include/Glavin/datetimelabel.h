#pragma once
// The clock of the phone's screens: a label showing the date in one of seven
// layouts and the time in one of two (12-hour with AM/PM, 24-hour), refreshed
// on a timer; the colon between hours and minutes shows on every other
// refresh. The time comes from the device clock (netGetLocalTime) unless the
// owner installs a time source. Day and month names and AM/PM are English
// (whatever the process locale) and marked for translation, so they are shown
// in the screen language when painted. GUI thread only.
#include <QLabel>
#include <QString>

class QTimer;

// What a time source answers: the date and the time as decimal text.
struct CDataAndTime {
  QString m_strYear;    // four digits, "2026"
  QString m_strMonth;   // 1-12
  QString m_strDay;     // 1-31
  QString m_strHour;    // 0-23
  QString m_strMinute;  // 0-59
};

class qDateTimeLabel : public QLabel {
  Q_OBJECT

 public:
  explicit qDateTimeLabel(QWidget* parent);
  ~qDateTimeLabel() override;

  void InitData();
  // Date type 0-6, time type 0 (12-hour) or 1 (24-hour); other values leave
  // that part out. Refreshes at once when either changes.
  void SetTimeFmtType(int dateType, int timeType);
  int GetDateFmt() const { return m_iDateFmt; }
  int GetTimeFmt() const { return m_iTimeFmt; }
  // Refresh period in seconds (values below 1 count as 1); refreshes at once
  // when it changes.
  void SetRefreshInterVal(int seconds);
  void RestartTimer();
  // Installs a time source; null is ignored (a source once set stays).
  void SetGetTimeFun(CDataAndTime (*fn)());
  void SetTimeFmtFromType();
  QString GetTime();
  // The record in the label's date and time types; empty (with a trace) when
  // a part the types show is not a valid date or time.
  QString TimeDateToString(const CDataAndTime& record);
  // The process clock's date and time in the current format; false (text
  // untouched) when the format is empty.
  bool GetLocalTime(QString& text);

  // Read by tests.
  QTimer* RefreshTimer() const { return m_pRefreshTimer; }
  int RefreshInterval() const { return m_iRefreshInterval; }
  const QString& Format() const { return m_strFormat; }
  bool ShowColon() const { return m_bShowColon; }

 private slots:
  void RefreshDisplay();

 private:
  int m_iDateFmt = 0;
  int m_iTimeFmt = 0;
  QTimer* m_pRefreshTimer = nullptr;
  QString m_strFormat;
  int m_iRefreshInterval = 1;
  bool m_bShowColon = true;
  CDataAndTime (*m_pfnGetTime)() = nullptr;
};
