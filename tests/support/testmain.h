#pragma once

#include <QCoreApplication>
#include <QTest>

namespace testsupport {

// Pins what makes runs differ before any Qt object exists: the offscreen
// platform, the C locale, UTC, and a temporary folder as XDG_CONFIG_HOME so no
// test ever touches the user's own settings.
void pinEnvironment();

// The temporary folder of this test run (removed at exit).
QString runFolder();

}  // namespace testsupport

// A test main for suites that need no widgets.
#define ZORVANE_TEST_MAIN_GUILESS(TestClass)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        testsupport::pinEnvironment();                                                             \
        QCoreApplication application(argc, argv);                                                  \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// A test main for suites that drive widgets (the suite includes <QApplication>).
#define ZORVANE_TEST_MAIN_WIDGETS(TestClass)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        testsupport::pinEnvironment();                                                             \
        QApplication application(argc, argv);                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
