// The Qt application of a widget test program, made by a GoogleTest global
// environment: after the test main has chosen the offscreen platform and
// before the first test; deleted after the last one.
#include "testkit/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace testkit {

namespace {

// QApplication keeps references to its arguments: they live as long as the
// program.
int g_argc = 1;
char g_arg0[] = "phone-widget-test";
char* g_argv[] = {g_arg0, nullptr};

QApplication* g_app = nullptr;

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (g_app == nullptr) g_app = new QApplication(g_argc, g_argv);
  }
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
  }
};

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

QApplication* QtApp() { return g_app; }

void ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testkit
