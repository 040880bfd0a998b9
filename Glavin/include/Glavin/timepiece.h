#pragma once
// A stopwatch label: "mm : ss", from the first full hour "hh : mm : ss",
// measured on the base library's millisecond tick (not by counting timer
// ticks); pause and resume keep the time counted. GUI thread only.
#include <QLabel>
#include <cstdint>

class QTimer;

class QTimePiece : public QLabel {
  Q_OBJECT

 public:
  explicit QTimePiece(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
  ~QTimePiece() override;

  void StartTimer();
  void PauseTimer();
  // Only while running: back to "00 : 00".
  void StopTimer();
  bool IsTimerStart() const;
  bool IsTimerPause() const { return m_uPauseTime != 0; }
  void GetTime(unsigned& hours, unsigned& minutes, unsigned& seconds) const;
  // Minutes and seconds at most 59; counting goes on from there.
  void SetTime(unsigned hours, unsigned minutes, unsigned seconds);

  QTimer* FlashTimer() const { return m_pFlashTimer; }

 protected slots:
  void OnFlashTimer();

 protected:
  bool event(QEvent* e) override { return QLabel::event(e); }

 private:
  void Show(std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds);

  std::uint64_t m_uStartTime = 0;
  std::uint64_t m_uElapsedSeconds = 0;
  std::uint64_t m_uPauseTime = 0;
  QTimer* m_pFlashTimer = nullptr;
};
