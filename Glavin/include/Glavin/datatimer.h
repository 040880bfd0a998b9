#pragma once
// One-shot timers that hand a value of the caller's choice to a slot.
#include <QObject>
#include <QTimer>
#include <QVariant>

class QTimerEvent;

class QDataTimer : public QTimer {
  Q_OBJECT

 public:
  explicit QDataTimer(QObject* parent = nullptr);

  // After msec milliseconds calls receiver's member (a slot signature taking
  // one QVariant, written with SLOT()) with value, once, in the calling
  // thread's event loop. Nothing happens for a null receiver or member, a
  // negative delay, or a thread without an event dispatcher.
  static void singleShot(int msec, QObject* receiver, const char* member, const QVariant& value);
};

// The timer behind QDataTimer::singleShot: lives as a child of the thread's
// event dispatcher until it fires, then emits timeout(value) and deletes
// itself as the last step of its own timer event. Deleting it before it
// fires cancels it; deleting the receiver first only breaks the connection.
class QDataSingleShotTimer : public QObject {
  Q_OBJECT

 public:
  QDataSingleShotTimer(int msec, QObject* receiver, const char* member, const QVariant& value);
  ~QDataSingleShotTimer() override;

 Q_SIGNALS:
  void timeout(const QVariant& value);

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  int m_nTimerId;
  QVariant m_value;
};

// Deletes the object at once (null: nothing). Qt 5 keeps no mark of an
// object being inside its event handler, so an object may end its own event
// handler with this call as its very last step.
void qDeleteInEventHandler(QObject* object);
