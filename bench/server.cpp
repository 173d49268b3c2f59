// The server under load on loopback: 50 authorized iPads (200 for a reload). Measures
// the round trip of "ping" on one connection at a time, the time from a change of the
// live state until every one of the 50 has received its "live" broadcast, and from a
// reload of deck.json until each of 200 has its new "deck". Runs kestrune-testhost from
// the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "tests/server/TestHost.h"

using namespace kestrune::testing;

namespace {

constexpr int kClients = 50;

struct Rig {
  explicit Rig(int count = kClients) : Rig(count, 0) {}
  std::filesystem::path dir;
  std::unique_ptr<TestHost> host;
  std::vector<std::unique_ptr<Client>> clients;

  Rig(int count, int) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kestrune-bench-server-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    host = std::make_unique<TestHost>(dir);
    for (int i = 0; i < count; ++i) {
      auto c = std::make_unique<Client>(host->port);
      auto h = hello("bench-" + std::to_string(i));
      h["code"] = host->code();
      c->send(h);
      if (!c->nextOfType("deck", 5)) std::abort();
      clients.push_back(std::move(c));
    }
    for (auto& c : clients) c->typesWithin(0.05);
  }
  ~Rig() {
    clients.clear();
    host.reset();
    std::filesystem::remove_all(dir);
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void report(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
}

void BM_PingRoundTrip(benchmark::State& state) {
  auto& r = rig();
  std::vector<double> samples;
  int i = 0;
  for (auto _ : state) {
    auto& c = *r.clients[static_cast<std::size_t>(i++ % kClients)];
    auto t0 = Clock::now();
    c.send(Json{{"type", "ping"}, {"value", i}});
    auto pong = c.nextOfType("pong", 5);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!pong) state.SkipWithError("no pong");
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  report(state, samples);
}
BENCHMARK(BM_PingRoundTrip)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_LiveBroadcastToAll(benchmark::State& state) {
  auto& r = rig();
  std::vector<double> samples;
  bool locked = false;
  for (auto _ : state) {
    locked = !locked;
    auto t0 = Clock::now();
    r.host->command(locked ? "lock on" : "lock off");
    for (auto& c : r.clients)
      if (!c->nextOfType("live", 5)) state.SkipWithError("no live");
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  report(state, samples);
}
BENCHMARK(BM_LiveBroadcastToAll)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// An edit on the computer (a reload of deck.json) until all 200 iPads have the deck.
void BM_ReloadReachesAll200(benchmark::State& state) {
  static Rig r(200);
  std::vector<double> samples;
  for (auto _ : state) {
    auto t0 = Clock::now();
    r.host->command("reload");
    for (auto& c : r.clients)
      if (!c->nextOfType("deck", 5)) state.SkipWithError("no deck");
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  report(state, samples);
}
BENCHMARK(BM_ReloadReachesAll200)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
