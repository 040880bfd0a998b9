// What the sanitizer builds' checks leave out in Qt programs (part of
// testkit_qtapp; testkit_qt_sanitizer alone for test programs that make
// their own application object).

// Leak checks of sanitizer builds: the font library under Qt's font database
// keeps a few blocks of its own for the life of the process. Only that
// outside library is exempt; every leak in our code or in Qt is reported.
// The runtimes look these two names up as they are (reserved names by design).
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Thread checks of sanitizer builds: Qt's own thread hand-overs (QMutex and
// the end of a QThread) run on futexes inside Qt, which the checker cannot
// see, so it takes the destruction of a finished QThread's wait condition for
// a race. The same holds for GLib's main-loop wake-up, which Qt's event
// dispatcher uses: GLib locks with futexes too, so a thread's wake-up file
// being written by a poster while the ending thread closes it under that lock
// looks like a race. Only that Qt Core function and GLib are exempt; our code
// is not.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\nrace:libglib-2.0.so\n";
}
