/*
 * Sends each log line to the installed sink, or to standard error when there is none; one mutex
 * guards both the sink and the writing.
 */
#include "model/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace kestrune {
namespace {
std::mutex& logMutex() {
  static std::mutex m;
  return m;
}
std::function<void(std::string_view)>& logSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}
}  // namespace

// The sink runs with the lock held, so it must not log or replace the sink itself.
void logLine(std::string_view text) {
  std::lock_guard lock(logMutex());
  if (logSink()) {
    logSink()(text);
    return;
  }
  std::string line = "Kestrune: ";
  line.append(text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::function<void(std::string_view)> setLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(logMutex());
  auto previous = std::move(logSink());
  logSink() = std::move(sink);
  return previous;
}

}  // namespace kestrune
