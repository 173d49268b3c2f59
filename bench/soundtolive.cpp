// From a volume change made with pactl to the "live" message that carries it: an iPad on
// loopback is connected to kestrune-testhost, which runs its sound service over a
// private pulseaudio daemon. The time runs from starting pactl until the iPad has the
// message; pactl's own run (start, connect, change, exit) is reported beside it. Median and 99th percentile are
// reported as counters. Runs kestrune-testhost from the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "tests/TestSupport.h"
#include "tests/platform/PulseServer.h"
#include "tests/server/TestHost.h"

using namespace kestrune::testing;

namespace {

const char* kDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"v","type":"volume","x":0,"y":0,"w":4,"h":1}]}]})";

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double p99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

void BM_PactlVolumeToLiveMessage(benchmark::State& state) {
  if (!kestrune::test::PulseServer::available()) return state.SkipWithError("pulseaudio is not installed");
  TempFolder folder;
  kestrune::test::PulseServer pulse(folder.path() / "pulse");
  if (!pulse.start()) return state.SkipWithError("the sound server did not start");
  std::ofstream(folder.path() / "deck.json", std::ios::binary) << kDeck;
  TestHost host(folder.path(), {"--real", "audio"}, {{"PULSE_SERVER", pulse.address()}});
  if (host.port == 0) return state.SkipWithError("the test host did not start");
  Client ipad(host.port);
  auto h = hello("bench");
  h["code"] = host.code();
  ipad.send(h);
  if (!ipad.nextOfType("deck", 5)) return state.SkipWithError("pairing failed");
  ipad.typesWithin(0.5);

  std::vector<double> total, pactl;
  int step = 0;
  for (auto _ : state) {
    const int percent = 20 + (step++ % 2) * 40;
    const auto start = Clock::now();
    auto result = pulse.pactl({"set-sink-volume", "speakers", std::to_string(percent) + "%"});
    const auto pactlDone = Clock::now();
    if (result.status != 0) return state.SkipWithError("pactl failed");
    bool seen = false;
    while (auto m = ipad.next(5)) {
      if ((*m)["type"] == "live" && std::fabs((*m)["live"].value("volume", -1.0) - percent / 100.0) < 0.001) {
        seen = true;
        break;
      }
    }
    const auto end = Clock::now();
    if (!seen) return state.SkipWithError("no live message with the new volume");
    total.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    pactl.push_back(std::chrono::duration<double, std::micro>(pactlDone - start).count());
    state.SetIterationTime(total.back() / 1e6);
  }
  state.counters["median_us"] = median(total);
  state.counters["p99_us"] = p99(total);
  state.counters["pactl_median_us"] = median(pactl);
}
BENCHMARK(BM_PactlVolumeToLiveMessage)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
