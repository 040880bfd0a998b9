// The stopwatch label.
#include "Glavin/timepiece.h"

#include <QTimer>
#include <cstdio>

#include "qyx/clock.h"
#include "qyx/trace.h"

namespace {
// Shows elapsed time on a label, worked out from a millisecond tick count instead of by counting
// timer events. m_uStartTime holds the tick at which the count would have stood at zero, and a
// non-zero m_uPauseTime marks a pause. Resuming moves the start forward by the length of the
// pause, and setting a time moves it back from the present. The one-second timer only triggers a
// new calculation, so late events do not add up to an error.
std::uint64_t Now() { return QYX_BaseHelper::qyxGetTickCount(); }
}  // namespace

QTimePiece::QTimePiece(QWidget* parent, Qt::WindowFlags flags) : QLabel(parent, flags) {
  m_pFlashTimer = new QTimer(this);
  connect(m_pFlashTimer, SIGNAL(timeout()), this, SLOT(OnFlashTimer()));
  setText(QStringLiteral("00 : 00"));
  setAlignment(Qt::AlignCenter);
}

// Runs while the timer still exists: as a child object it is deleted later, by the QObject base.
QTimePiece::~QTimePiece() { StopTimer(); }

bool QTimePiece::IsTimerStart() const { return m_pFlashTimer->isActive(); }

// Starts from zero or resumes, depending on m_uPauseTime. Calling it while the count is running
// also begins again from zero.
void QTimePiece::StartTimer() {
  m_pFlashTimer->start(1000);
  if (m_uPauseTime == 0) {
    m_uStartTime = Now();
    m_uElapsedSeconds = 0;
    return;
  }
  const std::uint64_t now = Now();
  if (now < m_uStartTime || now < m_uPauseTime) {
    char text[160];
    std::snprintf(text, sizeof text, "Start Time[%llu], Now Time[%llu], Pause Time[%llu]",
                  static_cast<unsigned long long>(m_uStartTime), static_cast<unsigned long long>(now),
                  static_cast<unsigned long long>(m_uPauseTime));
    qyxWarningMessage(0, "qTimePiece", __LINE__, text);
    qyxErrorMessage(0, "qTimePiece", __LINE__, "uNowTime >= m_uStartTime && uNowTime >= m_uPauseTime");
  }
  // Leaves the pause out of the count. Started at 1000, paused at 5000 and resumed at 9000, the
  // start becomes 5000, so the elapsed time is still 4 seconds.
  m_uStartTime += now - m_uPauseTime;
  m_uPauseTime = 0;
}

void QTimePiece::PauseTimer() {
  // A second call keeps the first pause tick, so the whole pause is subtracted on resume.
  if (m_uPauseTime != 0) return;
  m_uPauseTime = Now();
  // A tick of 0 would read as "not paused".
  if (m_uPauseTime == 0) m_uPauseTime = 1;
  if (m_pFlashTimer->isActive()) m_pFlashTimer->stop();
}

void QTimePiece::StopTimer() {
  if (!m_pFlashTimer->isActive()) return;
  m_pFlashTimer->stop();
  m_uStartTime = 0;
  m_uPauseTime = 0;
  setText(QStringLiteral("00 : 00"));
}

void QTimePiece::GetTime(unsigned& hours, unsigned& minutes, unsigned& seconds) const {
  // Gives the value of the last handled timer event, not a fresh reading. 3725 seconds gives 1, 2
  // and 5; hours are not wrapped at 24.
  const std::uint64_t s = m_uElapsedSeconds;
  hours = static_cast<unsigned>(s / 3600);
  minutes = static_cast<unsigned>((s / 60) % 60);
  seconds = static_cast<unsigned>(s % 60);
}

void QTimePiece::Show(std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds) {
  // The hours part appears only when needed: 125 seconds reads "02 : 05" and 3725 reads "01 : 02 :
  // 05".
  if (hours != 0)
    setText(QString::asprintf("%.2llu : %.2llu : %.2llu", static_cast<unsigned long long>(hours),
                              static_cast<unsigned long long>(minutes),
                              static_cast<unsigned long long>(seconds)));
  else
    setText(QString::asprintf("%.2llu : %.2llu", static_cast<unsigned long long>(minutes),
                              static_cast<unsigned long long>(seconds)));
}

void QTimePiece::SetTime(unsigned hours, unsigned minutes, unsigned seconds) {
  if (minutes > 59) minutes = 59;
  if (seconds > 59) seconds = 59;
  Show(hours, minutes, seconds);
  // Widened to 64 bits before multiplying, so large hour values do not overflow. 1:02:05 gives
  // 3725000, and the start is placed that many milliseconds before now.
  const std::uint64_t total =
      (static_cast<std::uint64_t>(hours) * 3600 + minutes * 60ULL + seconds) * 1000ULL;
  m_uStartTime = Now() - total;
}

void QTimePiece::OnFlashTimer() {
  const std::uint64_t now = Now();
  // The values are unsigned, so subtracting a later start would wrap to a huge time; the label
  // keeps its old text instead.
  if (now < m_uStartTime) {
    char text[120];
    std::snprintf(text, sizeof text, "Start Time[%llu], Now Time[%llu]",
                  static_cast<unsigned long long>(m_uStartTime), static_cast<unsigned long long>(now));
    qyxWarningMessage(0, "qTimePiece", __LINE__, text);
    return;
  }
  const std::uint64_t s = (now - m_uStartTime) / 1000;
  // Two events may fall within the same second, and the label is then left alone.
  if (s == m_uElapsedSeconds) return;
  m_uElapsedSeconds = s;
  Show(s / 3600, (s / 60) % 60, s % 60);
}
