#pragma once
// One QApplication for the whole test program, made before any widget.
#include <QApplication>

namespace kestrune::testing {

inline QApplication& appForWidgets() {
  static int argc = 1;
  static char name[] = "test_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace kestrune::testing
