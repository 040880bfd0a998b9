// The Qt application of a widget test program, made by a GoogleTest global
// environment: after the test main has chosen the offscreen platform and
// before the first test. It is kept until the program ends (the test main
// ends it without static destructors): Qt 5's offscreen platform does not
// free its screen objects when the application is deleted.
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
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

QApplication* QtApp() { return g_app; }

void ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace testkit
