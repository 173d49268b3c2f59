#pragma once
// Waiting for something the event loop brings about: the loop runs until it is there or
// the deadline passes (generous, and grown by the time scale of slow runs).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

#include "tests/TestSupport.h"

namespace kestrune::testing {

inline bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < scaledMs(10000)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

}  // namespace kestrune::testing
