// Cost of one tick of the live collector on the main thread, over fake desktop services
// and this machine's own /proc, /sys and root file system: a deck with processor and
// memory, sound, a mail badge and now playing. Ticks one second apart (the readers take
// turns) and ticks three seconds apart (processor and memory read on every tick).
// Median and 99th percentile are reported as counters.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <vector>

#include "services/LiveEngine.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune;

namespace {

Layout benchDeck() {
  Layout deck;
  Page page{"Main", {}, std::nullopt};
  for (const char* type : {"stats", "volume", "mail", "nowplaying"}) {
    Module m;
    m.id = type;
    m.type = type;
    page.modules.push_back(m);
  }
  deck.pages.push_back(page);
  return deck;
}

void tickEvery(benchmark::State& state, double seconds) {
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  platform::FakeDesktop desktop;
  platform::MemorySettingsStore settings;
  platform::FakeClock clock{0, 1000};
  services::LiveEngine engine(services::LiveEngine::Sources{
      .session = desktop.session,
      .workspace = desktop.workspace,
      .audio = desktop.audio,
      .players = desktop.players,
      .badges = desktop.badges,
      .meters = desktop.meters,
      .appearance = desktop.appearance,
      .location = desktop.location,
      .http = desktop.http,
      .settings = settings,
      .clock = clock,
      .keepAwakeOn = nullptr,
  });
  desktop.badges.set("thunderbird", 3);
  engine.setNeeds(benchDeck());
  engine.start();
  std::vector<double> micros;
  for (auto _ : state) {
    clock.advance(seconds);
    auto start = std::chrono::steady_clock::now();
    engine.tick();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    // Player reads come back through the event loop.
    QCoreApplication::processEvents();
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void tickOneSecondApart(benchmark::State& state) { tickEvery(state, 1); }
BENCHMARK(tickOneSecondApart)->Unit(benchmark::kMicrosecond);

void tickWithEveryReader(benchmark::State& state) { tickEvery(state, 60); }
BENCHMARK(tickWithEveryReader)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
