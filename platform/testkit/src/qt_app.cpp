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

// Leak checks of sanitizer builds: the font library under Qt's font database
// keeps a few blocks of its own for the life of the process. Only that
// outside library is exempt; every leak in our code or in Qt is reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Thread checks of sanitizer builds: Qt's own thread hand-overs (QMutex and
// the end of a QThread) run on futexes inside Qt, which the checker cannot
// see, so it takes the destruction of a finished QThread's wait condition for
// a race. Only that function of Qt Core is exempt; our code is not.
extern "C" const char* __tsan_default_suppressions() { return "race:QWaitCondition::~QWaitCondition\n"; }
