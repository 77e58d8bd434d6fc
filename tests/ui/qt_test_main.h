#pragma once

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but headless unless the caller asked for a platform.
#define TBEAM_QTEST_MAIN(TestClass)                       \
  int main(int argc, char** argv) {                       \
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) { \
      qputenv("QT_QPA_PLATFORM", "offscreen");            \
    }                                                     \
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);      \
    QApplication app(argc, argv);                         \
    TestClass test;                                       \
    QTEST_SET_MAIN_SOURCE_PATH                            \
    return QTest::qExec(&test, argc, argv);               \
  }
