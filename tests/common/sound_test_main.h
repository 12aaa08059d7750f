// The main function of the tests whose process opens the sound system. Like QTEST_MAIN, but the
// process ends without running the destructors of static objects: Qt Multimedia 6.4 closes its
// PulseAudio connection there without holding its mainloop's lock, and now and then libpulse's mainloop
// thread then aborts the process on an assertion, after every test has passed. Under
// AddressSanitizer the leak check, which would also run at exit, runs first.
#pragma once

#include <QtTest>

#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace quavixtest {

[[noreturn]] inline void endProcess(int result) {
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check(); // ends the process with a report when something leaked
#endif
    std::fflush(nullptr);
    std::_Exit(result);
}

} // namespace quavixtest

#define QUAVIX_SOUND_TEST_MAIN_WITH(TestObject, AppClass)                                                    \
    int main(int argc, char *argv[]) {                                                                       \
        int result = 0;                                                                                      \
        {                                                                                                    \
            AppClass app(argc, argv);                                                                        \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                                         \
            TestObject tc;                                                                                   \
            QTEST_SET_MAIN_SOURCE_PATH                                                                       \
            result = QTest::qExec(&tc, argc, argv);                                                          \
        }                                                                                                    \
        quavixtest::endProcess(result);                                                                      \
    }

// For tests with a window, and for those without one.
#define QUAVIX_SOUND_TEST_MAIN(TestObject) QUAVIX_SOUND_TEST_MAIN_WITH(TestObject, QApplication)
#define QUAVIX_SOUND_TEST_GUILESS_MAIN(TestObject) QUAVIX_SOUND_TEST_MAIN_WITH(TestObject, QCoreApplication)
