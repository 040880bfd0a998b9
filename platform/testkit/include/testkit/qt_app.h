#pragma once
// One Qt widget application per test program, for the tests of widgets and
// pixmaps. Link the object library testkit_qtapp into the test: it creates
// the QApplication before the first test (on the offscreen platform that the
// test main selects) and keeps it until the program ends. Each test still
// runs in its own temporary root (temp_root.h).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

class QApplication;

namespace testkit {

// The test program's application object (null outside the tests' run).
QApplication* QtApp();

// Processes the events already pending (posted events, expired timers).
void ProcessPendingEvents();

// Processes events until the condition holds or timeoutMs passed; true when
// it holds.
template <class Pred>
bool ProcessEventsUntil(Pred condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() >= timeoutMs) return condition();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace testkit
