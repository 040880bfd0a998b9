// One-shot timers that deliver a value to a slot.
#include "Glavin/datatimer.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QTimerEvent>

#include "qyx/trace.h"

QDataTimer::QDataTimer(QObject* parent) : QTimer(parent) {}

void QDataTimer::singleShot(int msec, QObject* receiver, const char* member, const QVariant& value) {
  if (receiver == nullptr || member == nullptr) return;
  if (msec < 0) {
    qyxTrace(1, "[GUI] QDataTimer::singleShot: negative delay %d refused", msec);
    return;
  }
  // The dispatcher of the calling thread becomes the timer's parent, so without one there is
  // neither an owner nor a source of timer events.
  if (QAbstractEventDispatcher::instance() == nullptr) {
    qyxTrace(1, "[GUI] QDataTimer::singleShot: no event loop in this thread");
    return;
  }
  // No pointer is kept: the object deletes itself after delivery, or goes with its parent, the
  // dispatcher, if that ends first.
  new QDataSingleShotTimer(msec, receiver, member, value);
}

QDataSingleShotTimer::QDataSingleShotTimer(int msec, QObject* receiver, const char* member,
                                           const QVariant& value)
    : QObject(QAbstractEventDispatcher::instance()), m_nTimerId(-1), m_value(value) {
  // Qt drops this connection when the receiver is destroyed, so a late timeout then reaches
  // nobody.
  if (receiver != nullptr && member != nullptr) connect(this, SIGNAL(timeout(QVariant)), receiver, member);
  if (parent() == nullptr || msec < 0) {
    qyxTrace(1, "[GUI] QDataSingleShotTimer: not started (delay %d, %s event loop)", msec,
             parent() ? "with" : "no");
    return;
  }
  m_nTimerId = startTimer(msec);
}

QDataSingleShotTimer::~QDataSingleShotTimer() {
  if (m_nTimerId > 0) killTimer(m_nTimerId);
}

void QDataSingleShotTimer::timerEvent(QTimerEvent*) {
  // Qt timers repeat, so this one is killed before the signal; otherwise a slot running its own
  // event loop could be called a second time.
  if (m_nTimerId > 0) killTimer(m_nTimerId);
  m_nTimerId = -1;
  // A slot may delete this timer itself (through sender()): then it is gone.
  QPointer<QDataSingleShotTimer> self(this);
  Q_EMIT timeout(m_value);
  // Deletes at once, so nothing after this line may touch a member.
  if (self) qDeleteInEventHandler(this);
}

void qDeleteInEventHandler(QObject* object) { delete object; }
