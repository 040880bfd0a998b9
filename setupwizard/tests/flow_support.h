#pragma once
// What the flow tests share: the page on top of the setup screen, and
// running the event loop (with it the message pump) until a page is there.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <string>

#include "setupwizard/dialogfactory.h"
#include "setupwizard/setupscreen.h"

namespace flowtest {

inline std::string Top() {
  CBaseDialog* top = CSetupScreen::GetInstance()->TopPage();
  return top == nullptr ? std::string() : top->PageName();
}

// Runs the event loop (and with it the pump) until the page is on top.
inline bool RunUntilTop(const std::string& page, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (Top() != page) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace flowtest
