// A paired iPad's ping round trip while the program is busy with something else: a 50 MB
// text copied while the clipboard history is on, and 200 iPads reconnecting with their
// tokens. The goal is a p99 under 10 ms in both. Runs kestrune-testhost from the build
// folder, on loopback. For the copy the host reads the real X11 clipboard of a private
// Xvfb (which must be installed), and the 50 MB text is served by another X client, of
// this benchmark's own, in INCR pieces of 256 KB; the copy is over once that transfer
// has ended (the host stops reading past its limit and lets the rest go by unread).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "tests/platform/SelectionOwner.h"
#include "tests/platform/XvfbServer.h"
#include "tests/server/TestHost.h"

using namespace kestrune::testing;

namespace {

const char* kDeck = R"({"pages":[{"name":"One","modules":[
  {"id":"cb","type":"clipboard","x":0,"y":0,"w":2,"h":2}]}]})";

constexpr int kReconnecting = 20;  // paired iPads, each reconnecting in turn
constexpr int kReconnects = 200;

struct Rig {
  std::unique_ptr<kestrune::test::XvfbServer> xvfb;
  std::filesystem::path dir;
  std::unique_ptr<TestHost> host;
  std::unique_ptr<Client> pinger;
  std::vector<std::string> tokens;

  // Over the test host's fakes, or with its clipboard the real one of a private X server.
  explicit Rig(bool realClipboard) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kestrune-bench-hostile-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "deck.json", std::ios::binary) << kDeck;
    if (realClipboard) {
      xvfb = std::make_unique<kestrune::test::XvfbServer>();
      if (xvfb->display.empty()) std::abort();
      host = std::make_unique<TestHost>(
          dir, std::vector<std::string>{"--real", "clipboard"},
          std::vector<std::pair<std::string, std::string>>{{"DISPLAY", xvfb->display}, {"QT_QPA_PLATFORM", "xcb"}});
    } else {
      host = std::make_unique<TestHost>(dir);
    }
    pinger = pair("pinger");
    host->command("answer yes");
    host->command("toggle clipboard");
    for (int i = 0; i < (realClipboard ? 0 : kReconnecting); ++i) {
      auto c = std::make_unique<Client>(host->port);
      auto h = hello("again-" + std::to_string(i));
      h["code"] = host->code();
      c->send(h);
      auto paired = c->nextOfType("paired", 5);
      if (!paired) std::abort();
      tokens.push_back((*paired)["token"]);
    }
    pinger->typesWithin(0.2);
  }
  ~Rig() {
    pinger.reset();
    host.reset();
    xvfb.reset();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<Client> pair(const std::string& id) {
    auto c = std::make_unique<Client>(host->port);
    auto h = hello(id);
    h["code"] = host->code();
    c->send(h);
    if (!c->nextOfType("deck", 5)) std::abort();
    return c;
  }
};

Rig& fakeRig() {
  static Rig r(false);
  return r;
}

Rig& clipboardRig() {
  static Rig r(true);
  return r;
}

void report(benchmark::State& state, std::vector<double>& samples) {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
  state.counters["max_us"] = samples.back() * 1e6;
}

// Seconds the host's main thread has run.
double mainThreadSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// Pings until `busy` is over, one at a time; each round trip is a sample. The host's
// time on its main thread goes to `cpu`.
void pingWhile(benchmark::State& state, Rig& r, const std::function<bool()>& busy, double* cpu = nullptr) {
  std::vector<double> samples;
  for (auto _ : state) {
    const double cpu0 = mainThreadSeconds(r.host->pid());
    std::atomic<bool> done = false;
    std::atomic<bool> failed = false;
    std::thread load([&] {
      failed = !busy();
      done = true;
    });
    int i = 0;
    auto started = Clock::now();
    while (!done) {
      auto t0 = Clock::now();
      r.pinger->send(Json{{"type", "ping"}, {"value", ++i}});
      if (!r.pinger->nextOfType("pong", 30)) {
        state.SkipWithError("no pong");
        break;
      }
      samples.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    load.join();
    if (failed) state.SkipWithError("the load did not finish");
    if (cpu) *cpu += mainThreadSeconds(r.host->pid()) - cpu0;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
  }
  report(state, samples);
}

void BM_PingDuringA50MBCopy(benchmark::State& state) {
  auto& r = clipboardRig();
  pingWhile(state, r, [&] {
    // Another X client copies 50 MB; the host hears the new owner, reads its text up
    // to its limit, finds it too long and lets the rest of the transfer go by.
    kestrune::test::SelectionOwner owner(r.xvfb->display, 50'000'000);
    if (!owner.owns) return false;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (owner.transfersEnded == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The answer of the read reached the host's main thread before the rest went by.
    r.host->command("pending");
    return owner.transfersEnded == 1 && r.host->waitFor("pending ", 60).has_value();
  });
}
BENCHMARK(BM_PingDuringA50MBCopy)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PingDuring200Reconnects(benchmark::State& state) {
  auto& r = fakeRig();
  double cpu = 0;
  pingWhile(
      state, r,
      [&] {
        // Ten at a time, each a hello with a valid token answered by the deck.
        std::vector<std::thread> workers;
        std::atomic<int> next = 0;
        for (int w = 0; w < 10; ++w)
          workers.emplace_back([&] {
            for (int n; (n = next++) < kReconnects;) {
              const int id = n % kReconnecting;
              Client c(r.host->port);
              auto h = hello("again-" + std::to_string(id));
              h["token"] = r.tokens[static_cast<std::size_t>(id)];
              c.send(h);
              c.nextOfType("deck", 10);
            }
          });
        for (auto& w : workers) w.join();
        return true;
      },
      &cpu);
  // Nearly all of it the hellos (the pings cost a few microseconds each).
  state.counters["host_cpu_per_hello_us"] = cpu / static_cast<double>(state.iterations() * kReconnects) * 1e6;
}
BENCHMARK(BM_PingDuring200Reconnects)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
