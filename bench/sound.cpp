// The desktop sound and player backends against real services: a private pulseaudio
// daemon and a python-dbusmock MPRIS player on a private bus. Measures one read of the
// players (what each now-playing poll costs), one volume read (what each live refresh
// costs), the time from a volume change by another client of the sound server until
// the change notification runs on the main thread, and one refresh of the live
// collector over both (the main thread's share; the player read runs on its queue).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/linux/MprisPlayers.h"
#include "platform/linux/PulseAudioDevices.h"
#include "services/LiveEngine.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "tests/TestSupport.h"
#include "tests/platform/MprisPlayerMock.h"
#include "tests/platform/PulseServer.h"

using namespace kestrune::platform;

namespace {

struct Rig {
  kestrune::testing::TempFolder folder;
  kestrune::test::PulseServer pulse{folder.path()};
  kestrune::test::PrivateMessageBus bus;
  std::unique_ptr<kestrune::test::MprisPlayerMock> player;
  std::unique_ptr<PulseAudioDevices> devices;
  std::unique_ptr<MprisPlayers> players;
  std::string problem;

  Rig() {
    if (!kestrune::test::PulseServer::available() || !pulse.start()) {
      problem = "no pulseaudio daemon";
      return;
    }
    ::setenv("PULSE_SERVER", pulse.address().c_str(), 1);
    devices = std::make_unique<PulseAudioDevices>();
    if (!devices->connected()) problem = "not connected to the sound server";
    if (bus.address.empty()) {
      problem = "no dbus-daemon";
      return;
    }
    player = std::make_unique<kestrune::test::MprisPlayerMock>(bus.address, folder.path(),
                                                               kestrune::test::PlayerSetup{.suffix = "spotify"});
    if (!player->ready) problem = "no python-dbusmock player";
    players = std::make_unique<MprisPlayers>(
        QDBusConnection::connectToBus(QString::fromStdString(bus.address), "kestrune-bench-mpris"));
  }
};

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "bench_sound";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return *QCoreApplication::instance();
}

Rig& rig() {
  app();
  static Rig r;
  return r;
}

void BM_ReadPlayers(benchmark::State& state) {
  auto& r = rig();
  if (!r.problem.empty()) return state.SkipWithError(r.problem.c_str());
  for (auto _ : state) {
    auto answers = r.players->readPlayers();
    if (answers.size() != 1 || !answers[0]) return state.SkipWithError("the player did not answer");
    benchmark::DoNotOptimize(answers);
  }
}
BENCHMARK(BM_ReadPlayers)->Unit(benchmark::kMicrosecond);

void BM_VolumeRead(benchmark::State& state) {
  auto& r = rig();
  if (!r.problem.empty()) return state.SkipWithError(r.problem.c_str());
  for (auto _ : state) {
    auto level = r.devices->volume(AudioScope::output);
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_VolumeRead);

// Another client changes the volume; the time until our change listener has run.
void BM_VolumeChangeToNotification(benchmark::State& state) {
  auto& r = rig();
  if (!r.problem.empty()) return state.SkipWithError(r.problem.c_str());
  PulseAudioDevices other;
  bool seen = false;
  auto id = r.devices->changed.subscribe([&] { seen = true; });
  int step = 0;
  for (auto _ : state) {
    seen = false;
    other.setVolume(AudioScope::output, (step++ % 2) ? 0.4 : 0.6);
    QElapsedTimer t;
    t.start();
    while (!seen && t.elapsed() < 2000) app().processEvents(QEventLoop::AllEvents, 1);
    if (!seen) {
      state.SkipWithError("no change notification");
      break;
    }
  }
  id.reset();
}
BENCHMARK(BM_VolumeChangeToNotification)->Unit(benchmark::kMicrosecond);

// One refresh as a press or a sound change asks for it (not a tick): sound, output
// states and the player's track, with the player read on the collector's queue.
void BM_LiveRefreshWithPlayerAndSound(benchmark::State& state) {
  auto& r = rig();
  if (!r.problem.empty()) return state.SkipWithError(r.problem.c_str());
  kestrune::platform::FakeDesktop desktop;
  kestrune::platform::MemorySettingsStore settings;
  kestrune::platform::FakeClock clock{0, 1000};
  kestrune::services::LiveEngine engine(kestrune::services::LiveEngine::Sources{
      .session = desktop.session,
      .workspace = desktop.workspace,
      .audio = *r.devices,
      .players = *r.players,
      .badges = desktop.badges,
      .meters = desktop.meters,
      .appearance = desktop.appearance,
      .location = desktop.location,
      .http = desktop.http,
      .settings = settings,
      .clock = clock,
      .keepAwakeOn = nullptr,
  });
  kestrune::Layout deck;
  kestrune::Page page{"Main", {}, std::nullopt};
  for (const char* type : {"volume", "nowplaying", "key"}) {
    kestrune::Module m;
    m.id = type;
    m.type = type;
    if (m.type == "key") m.state = "output:speakers";
    page.modules.push_back(m);
  }
  deck.pages.push_back(page);
  engine.setNeeds(deck);
  engine.start();
  for (auto _ : state) {
    // Past the player's poll interval: every refresh asks the player again.
    clock.advance(2);
    engine.refresh(false);
    state.PauseTiming();
    QElapsedTimer t;
    t.start();
    while (engine.pollInFlight() && t.elapsed() < 2000) app().processEvents(QEventLoop::AllEvents, 1);
    state.ResumeTiming();
  }
  if (!engine.state().track || !engine.state().volume) state.SkipWithError("no track or no volume was read");
}
BENCHMARK(BM_LiveRefreshWithPlayerAndSound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
