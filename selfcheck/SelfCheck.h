#pragma once
// The built-in self-check: groups of checks run in the order of their numbers. The
// first failing check ends the process at once with a trap and prints nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kestrune::selfcheck {

using GroupFn = void (*)();

// Registers a group; groups run in ascending number. Returns true so it can seed a
// static initializer.
bool registerGroup(int number, const char* name, GroupFn fn);

// Runs every registered group, then the clean-ups registered with atEnd. Returns only
// when every check passed.
void runSelfCheck();

// The numbers of the registered groups, in run order.
std::vector<int> groupNumbers();

// Work to do after the last group (removing the run's temporary folders).
void atEnd(std::function<void()> cleanup);

// A fresh folder in the system's temporary directory named prefix + a random UUID.
std::filesystem::path makeTempFolder(const std::string& prefix);

[[noreturn]] void fail();

inline void check(bool ok) {
  if (!ok) fail();
}

template <class A, class B>
void expectEqual(const A& actual, const B& expected) {
  if (!(actual == expected)) fail();
}

// Passes when f throws (the error's text is not looked at).
template <class F>
void expectThrows(F&& f) {
  bool threw = false;
  try {
    f();
  } catch (...) {
    threw = true;
  }
  if (!threw) fail();
}

}  // namespace kestrune::selfcheck

// Defines a self-check group: KESTRUNE_SELFCHECK_GROUP(102, shortcutText) { checks… }
#define KESTRUNE_SELFCHECK_GROUP(number, fname)                                                                        \
  static void fname();                                                                                                 \
  [[maybe_unused]] static const bool fname##Registered = ::kestrune::selfcheck::registerGroup(number, #fname, &fname); \
  static void fname()
