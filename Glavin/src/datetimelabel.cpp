// The clock label.
#include "Glavin/datetimelabel.h"

#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include "Glavin/languagehelper.h"
#include "drimmel/drimmel.h"
#include "qyx/trace.h"

namespace {

// Drives a text clock that redraws itself on a repeating timer and blinks its colon. Each
// RefreshDisplay flips m_bShowColon, and GetTime then rebuilds m_strFormat from the date and time
// types before formatting either the record of an installed time source or netGetLocalTime. The C
// locale keeps day and month names English, so that the language helper can mark them for
// translation. A type outside its range drops its part of the text, and with both dropped the
// label is empty.
const char* const kDateParts[] = {"ddd MMM dd", "dd-MMM-yy",   "yyyy-MM-dd", "dd/MM/yyyy",
                                  "MM/dd/yy",   "dd MMM yyyy", "ddd dd MMM"};

// A whole decimal number within [low, high]; -1 otherwise.
int Field(const QString& text, int low, int high) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  return ok && value >= low && value <= high ? value : -1;
}

}  // namespace

qDateTimeLabel::qDateTimeLabel(QWidget* parent) : QLabel(parent, Qt::WindowFlags()) { InitData(); }

qDateTimeLabel::~qDateTimeLabel() = default;

void qDateTimeLabel::InitData() {
  SetTimeFmtFromType();
  m_pRefreshTimer = new QTimer(this);
  connect(m_pRefreshTimer, SIGNAL(timeout()), this, SLOT(RefreshDisplay()));
  // Must come before RestartTimer, which multiplies this value into the timer period.
  if (m_iRefreshInterval < 1) m_iRefreshInterval = 1;
  RefreshDisplay();
  RestartTimer();
}

void qDateTimeLabel::SetTimeFmtType(int dateType, int timeType) {
  if (dateType == m_iDateFmt && timeType == m_iTimeFmt) return;
  m_iDateFmt = dateType;
  m_iTimeFmt = timeType;
  SetTimeFmtFromType();
  RefreshDisplay();
}

void qDateTimeLabel::SetRefreshInterVal(int seconds) {
  // A period of 0 or less would make the timer fire continuously.
  if (seconds < 1) seconds = 1;
  if (seconds == m_iRefreshInterval) return;
  m_iRefreshInterval = seconds;
  RefreshDisplay();
  RestartTimer();
}

void qDateTimeLabel::RestartTimer() {
  if (m_pRefreshTimer == nullptr) return;
  m_pRefreshTimer->setSingleShot(false);
  m_pRefreshTimer->start(m_iRefreshInterval * 1000);
}

// Null is ignored, so an installed source can be replaced but not removed; a new one is first
// asked at the next refresh.
void qDateTimeLabel::SetGetTimeFun(CDataAndTime (*fn)()) {
  if (fn != nullptr) m_pfnGetTime = fn;
}

void qDateTimeLabel::SetTimeFmtFromType() {
  m_strFormat.clear();
  // The bound 6 is the last index of kDateParts and is repeated in TimeDateToString; change all
  // three together.
  if (m_iDateFmt >= 0 && m_iDateFmt <= 6) m_strFormat = QString::fromLatin1(kDateParts[m_iDateFmt]);
  if (m_iTimeFmt == 0)
    m_strFormat += m_bShowColon ? QStringLiteral(" hh:mm AP") : QStringLiteral(" hh mm AP");
  else if (m_iTimeFmt == 1)
    m_strFormat += m_bShowColon ? QStringLiteral(" hh:mm") : QStringLiteral(" hh mm");
}

QString qDateTimeLabel::GetTime() {
  if (m_pfnGetTime != nullptr) return TimeDateToString(m_pfnGetTime());
  SetTimeFmtFromType();
  if (m_strFormat.isEmpty()) return QString();
  const QDateTime when = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(netGetLocalTime()));
  return QLocale::c().toString(when, m_strFormat);
}

QString qDateTimeLabel::TimeDateToString(const CDataAndTime& record) {
  SetTimeFmtFromType();
  if (m_strFormat.isEmpty()) return QString();
  const bool needDate = m_iDateFmt >= 0 && m_iDateFmt <= 6;
  const bool needTime = m_iTimeFmt == 0 || m_iTimeFmt == 1;
  // Stand in for a part the format does not show, so that the QDateTime built at the end is valid.
  QDate date(1970, 1, 1);
  QTime time(0, 0);
  if (needDate) {
    const int year = Field(record.m_strYear, 1, 9999);
    const int month = Field(record.m_strMonth, 1, 12);
    const int day = Field(record.m_strDay, 1, 31);
    if (year > 0 && month > 0 && day > 0) date = QDate(year, month, day);
    // The range checks let 2023-02-31 through, and only isValid rejects it. The sign tests are
    // needed too, because after a failed field date still holds the valid 1970-01-01.
    if (year < 0 || month < 0 || day < 0 || !date.isValid()) {
      qyxTrace(3, "[GUI] clock: time source date %s-%s-%s is no date", record.m_strYear.toUtf8().constData(),
               record.m_strMonth.toUtf8().constData(), record.m_strDay.toUtf8().constData());
      return QString();
    }
  }
  if (needTime) {
    const int hour = Field(record.m_strHour, 0, 23);
    const int minute = Field(record.m_strMinute, 0, 59);
    if (hour < 0 || minute < 0) {
      qyxTrace(3, "[GUI] clock: time source time %s:%s is no time", record.m_strHour.toUtf8().constData(),
               record.m_strMinute.toUtf8().constData());
      return QString();
    }
    time = QTime(hour, minute);
  }
  return QLocale::c().toString(QDateTime(date, time), m_strFormat);
}

// Uses the format as last built, without flipping the colon or asking the time source. When it
// returns false, text is left untouched.
bool qDateTimeLabel::GetLocalTime(QString& text) {
  if (m_strFormat.isEmpty()) return false;
  text = QLocale::c().toString(QDateTime::currentDateTime(), m_strFormat);
  return true;
}

void qDateTimeLabel::RefreshDisplay() {
  m_bShowColon = !m_bShowColon;
  const QString text = GetTime();
  setText(GetLanguageHelper()->FullTranslateText(text));
}
