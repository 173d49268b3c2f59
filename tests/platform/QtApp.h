#pragma once
// The one Qt application of a platform test process, made on first use: the backends
// deliver their events through its event loop, and Qt allows one per process.
#include <QCoreApplication>

namespace kestrune::test {

inline QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return *QCoreApplication::instance();
}

}  // namespace kestrune::test
