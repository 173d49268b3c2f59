// Cost of typing a shortcut on the X server: from postHotkey's call until the server has
// taken every press and release (it syncs before returning), on a private Xvfb. Median
// and 99th percentile of single posts are reported as counters (aim: under 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "model/Hotkey.h"
#include "platform/linux/XTestKeyPoster.h"
#include "tests/platform/XvfbServer.h"

using namespace kestrune;

namespace {

void postShortcut(benchmark::State& state, const char* hotkey) {
  kestrune::test::XvfbServer xvfb;
  if (xvfb.display.empty()) {
    state.SkipWithError("Xvfb is not available");
    return;
  }
  platform::XTestKeyPoster poster(xvfb.display);
  auto parsed = parseHotkey(hotkey);
  if (!poster.canPost() || !parsed) {
    state.SkipWithError("keys cannot be posted");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(poster.postHotkey(parsed->keyCode, parsed->flags));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void postCommandShift4(benchmark::State& state) { postShortcut(state, "cmd+shift+4"); }
BENCHMARK(postCommandShift4)->Unit(benchmark::kMicrosecond);

void postPlainLetter(benchmark::State& state) { postShortcut(state, "a"); }
BENCHMARK(postPlainLetter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
