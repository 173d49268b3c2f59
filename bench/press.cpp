// From an iPad's press line to the first X key event: an iPad on loopback presses a
// shortcut key of kestrune-testhost, which runs the real key service over XTest on a
// private Xvfb; the time runs from sending the line until the key press is seen on the
// X server (XInput 2 raw events). Median and 99th percentile are reported as counters
// (aim: under 1 ms). Runs kestrune-testhost from the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "tests/TestSupport.h"
#include "tests/platform/XvfbServer.h"
#include "tests/server/TestHost.h"

// Xlib's macros last.
#include "tests/platform/KeyWatch.h"

using namespace kestrune::testing;

namespace {

const char* kDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"k","type":"key","x":0,"y":0,"w":1,"h":1,"action":{"type":"hotkey","value":"cmd+shift+4"}}]}]})";

void BM_PressToFirstXKeyEvent(benchmark::State& state) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) {
    state.SkipWithError("Xvfb is not available");
    return;
  }
  TempFolder folder;
  std::ofstream(folder.path() / "deck.json", std::ios::binary) << kDeck;
  kestrune::test::KeyWatch watch(xvfb.display);
  TestHost host(folder.path(), {"--real", "keys"}, {{"DISPLAY", xvfb.display}});
  if (!watch.ready() || host.port == 0) {
    state.SkipWithError("the test host or the key watch did not start");
    return;
  }
  Client ipad(host.port);
  auto h = hello("bench");
  h["code"] = host.code();
  ipad.send(h);
  if (!ipad.nextOfType("deck", 5)) {
    state.SkipWithError("pairing failed");
    return;
  }
  ipad.typesWithin(0.1);
  const std::string press = Json{{"type", "press"}, {"id", "k"}}.dump() + "\n";

  std::vector<double> micros;
  for (auto _ : state) {
    auto start = Clock::now();
    ipad.sendRaw(press);
    auto first = watch.take(1);
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    if (first.empty()) {
      state.SkipWithError("no key event arrived");
      return;
    }
    state.SetIterationTime(us / 1e6);
    micros.push_back(us);
    // The rest of the shortcut's six events, so that the next press starts clean.
    for (std::size_t seen = first.size(); seen < 6;) {
      auto more = watch.take(6 - seen);
      if (more.empty()) break;
      seen += more.size();
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_PressToFirstXKeyEvent)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
