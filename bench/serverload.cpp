// The server under hostile load on loopback (kestrune-testhost from the build folder,
// fake desktop services, the in-memory secret store). Each case runs one flood for a
// bounded time from addresses of 127.0.0.0/8 while a paired iPad measures what it still
// gets:
//   reconnects_ok / reconnects   token hellos (one every 0.5 s) that got their deck
//                                within 3 s
//   ping_p99_ms                  round trip of the iPad's pings during the flood
//   rss_mb                       the host's largest resident memory seen
// KESTRUNE_BENCH_SECONDS sets how long each flood lasts (20 s unless set).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "tests/server/TestHost.h"

using namespace kestrune::testing;

namespace {

double floodSeconds() {
  const char* s = std::getenv("KESTRUNE_BENCH_SECONDS");
  return s ? std::max(1.0, std::atof(s)) : 20.0;
}

double residentMb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

Json tokenHello(const std::string& deviceId, const std::string& token) {
  auto h = hello(deviceId);
  h["token"] = token;
  return h;
}

// A host in a fresh folder, with `deck` as deck.json when given.
struct Rig {
  std::filesystem::path dir;
  std::unique_ptr<TestHost> host;
  explicit Rig(const std::string& deck = {}) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kestrune-bench-load-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    if (!deck.empty()) std::ofstream(dir / "deck.json", std::ios::binary) << deck;
    host = std::make_unique<TestHost>(dir);
  }
  ~Rig() {
    host.reset();
    std::filesystem::remove_all(dir);
  }
  // Reads what the host prints while a flood runs (a host whose output is not read
  // stops when the pipe is full).
  void readOutput(const std::atomic<bool>& stop) {
    while (!stop) host->skipOutput();
  }
  std::pair<std::unique_ptr<Client>, std::string> pair(const std::string& deviceId, int receiveBuffer = 0) {
    auto c = std::make_unique<Client>(host->port, nullptr, receiveBuffer);
    auto h = hello(deviceId);
    h["code"] = host->code();
    c->send(h);
    auto paired = c->nextOfType("paired", 5);
    if (!paired || !c->nextOfType("deck", 5)) std::abort();
    c->typesWithin(0.1);
    return {std::move(c), (*paired)["token"].get<std::string>()};
  }
};

// The paired iPad's side during a flood: a ping every 10 ms on one connection and a
// reconnect every 0.5 s on another device id, until the time is up.
struct Probe {
  int reconnects = 0, reconnected = 0;
  std::vector<double> pings;
  double mostRss = 0;

  void run(Rig& rig, const std::string& pingToken, const std::string& reconnectToken, double seconds) {
    Client pinger(rig.host->port, "127.0.0.1");
    pinger.send(tokenHello("pinger", pingToken));
    pinger.nextOfType("deck", 5);
    pinger.typesWithin(0.1);
    auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto nextReconnect = Clock::now();
    int value = 0;
    while (Clock::now() < end) {
      if (Clock::now() >= nextReconnect) {
        nextReconnect += std::chrono::milliseconds(500);
        ++reconnects;
        Client c(rig.host->port, "127.0.0.1");
        c.send(tokenHello("ipad", reconnectToken));
        if (c.nextOfType("deck", 3)) ++reconnected;
        mostRss = std::max(mostRss, residentMb(rig.host->pid()));
      }
      auto t0 = Clock::now();
      pinger.send(Json{{"type", "ping"}, {"value", ++value}});
      auto pong = pinger.nextOfType("pong", 3);
      pings.push_back(pong ? std::chrono::duration<double>(Clock::now() - t0).count() : 3.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void report(benchmark::State& state) {
    std::sort(pings.begin(), pings.end());
    state.counters["reconnects"] = reconnects;
    state.counters["reconnects_ok"] = reconnected;
    if (!pings.empty())
      state.counters["ping_p99_ms"] = pings[std::min(pings.size() - 1, pings.size() * 99 / 100)] * 1e3;
    state.counters["rss_mb"] = mostRss;
  }
};

// Threads that each open connections to the host and do something with them.
class Flooders {
 public:
  template <typename Work>
  Flooders(int threads, Work work) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this, i, work] { work(i, stop_); });
  }
  ~Flooders() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

std::string rotating(int n) {
  return "127.0." + std::to_string(2 + (n / 249) % 200) + "." + std::to_string(2 + n % 249);
}

void runFlood(benchmark::State& state, int threads, std::function<void(Rig&, int, std::atomic<bool>&)> work) {
  for (auto _ : state) {
    Rig rig;
    auto pinger = rig.pair("pinger").second;
    auto ipad = rig.pair("ipad").second;
    Probe probe;
    {
      Flooders output(1, [&](int, std::atomic<bool>& stop) { rig.readOutput(stop); });
      Flooders flood(threads, [&](int i, std::atomic<bool>& stop) { work(rig, i, stop); });
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // under way
      probe.run(rig, pinger, ipad, floodSeconds());
    }
    probe.report(state);
  }
}

// Sixteen connections stream empty lines (a new one when the server closes one).
void BM_EmptyLineStreams(benchmark::State& state) {
  runFlood(state, 16, [](Rig& rig, int i, std::atomic<bool>& stop) {
    const std::string chunk(65536, '\n');
    while (!stop) {
      Client c(rig.host->port, ("127.0.0." + std::to_string(100 + i)).c_str());
      while (!stop && !c.isClosed()) c.sendWithin(chunk, 0.2);
    }
  });
}
BENCHMARK(BM_EmptyLineStreams)->Iterations(1)->Unit(benchmark::kSecond);

// 2,000 silent connections a second from rotating addresses, each closed by the
// flooder after 0.5 s.
void BM_SilentConnections(benchmark::State& state) {
  runFlood(state, 4, [](Rig& rig, int i, std::atomic<bool>& stop) {
    std::deque<std::pair<Clock::time_point, std::unique_ptr<Client>>> open;
    auto next = Clock::now();
    for (int n = i; !stop; n += 4) {
      open.emplace_back(Clock::now(), std::make_unique<Client>(rig.host->port, rotating(n).c_str()));
      while (!open.empty() && Clock::now() - open.front().first > std::chrono::milliseconds(500)) open.pop_front();
      next += std::chrono::microseconds(2000);  // 500 a second on each of four threads
      std::this_thread::sleep_until(next);
    }
  });
}
BENCHMARK(BM_SilentConnections)->Iterations(1)->Unit(benchmark::kSecond);

// 3,000 hellos a second with a well-formed wrong token, from rotating addresses.
void BM_WrongTokens(benchmark::State& state) {
  runFlood(state, 4, [](Rig& rig, int i, std::atomic<bool>& stop) {
    const std::string wrong = std::string(43, 'A') + "=";
    auto next = Clock::now();
    for (int n = i; !stop; n += 4) {
      Client c(rig.host->port, rotating(n).c_str());
      c.send(tokenHello("ipad", wrong));
      c.next(1);
      next += std::chrono::microseconds(1333);  // 750 a second on each of four threads
      std::this_thread::sleep_until(next);
    }
  });
}
BENCHMARK(BM_WrongTokens)->Iterations(1)->Unit(benchmark::kSecond);

// A paired iPad that reads 64 KiB every 0.5 s while the deck (some 200 KB) changes ten
// times a second; the host's memory is what counts.
void BM_SlowReader(benchmark::State& state) {
  Json pages = Json::array();
  for (int p = 0; p < 20; ++p) {
    Json modules = Json::array();
    for (int i = 0; i < 48; ++i)
      modules.push_back(Json{{"id", "k" + std::to_string(p) + "-" + std::to_string(i)},
                             {"type", "key"},
                             {"x", i % 8},
                             {"y", i / 8},
                             {"w", 1},
                             {"h", 1},
                             {"title", std::string(60, 'a')},
                             {"action", Json{{"type", "url"}, {"value", "https://example.com/"}}}});
    pages.push_back(Json{{"name", "Page " + std::to_string(p)}, {"modules", modules}});
  }
  for (auto _ : state) {
    Rig rig(Json{{"pages", pages}}.dump());
    auto pinger = rig.pair("pinger").second;
    auto ipad = rig.pair("ipad").second;
    auto slow = rig.pair("slow", 16384).first;
    Probe probe;
    {
      Flooders output(1, [&](int, std::atomic<bool>& stop) { rig.readOutput(stop); });
      Flooders edits(1, [&](int, std::atomic<bool>& stop) {
        auto nextRead = Clock::now();
        while (!stop) {
          rig.host->command("reload");
          if (Clock::now() >= nextRead) {
            nextRead += std::chrono::milliseconds(500);
            slow->typesWithin(0.001);  // what one read of 64 KiB gives, about
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
      });
      probe.run(rig, pinger, ipad, floodSeconds());
    }
    probe.report(state);
  }
}
BENCHMARK(BM_SlowReader)->Iterations(1)->Unit(benchmark::kSecond);

// Fifty paired iPads reconnect at once, from their own addresses and from one: how many
// get their deck on the first try.
void BM_ReconnectStorm(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig;
    std::vector<std::string> tokens;
    for (int i = 0; i < 50; ++i) tokens.push_back(rig.pair("ipad-" + std::to_string(i)).second);
    for (bool shared : {false, true}) {
      std::vector<std::unique_ptr<Client>> storm;
      for (int i = 0; i < 50; ++i)
        storm.push_back(std::make_unique<Client>(rig.host->port,
                                                 shared ? "127.0.0.9" : ("127.0.0." + std::to_string(10 + i)).c_str()));
      for (int i = 0; i < 50; ++i) storm[i]->send(tokenHello("ipad-" + std::to_string(i), tokens[i]));
      int synced = 0;
      for (int i = 0; i < 50; ++i) synced += storm[i]->nextOfType("deck", 5) ? 1 : 0;
      state.counters[shared ? "synced_one_address" : "synced_own_addresses"] = synced;
    }
  }
}
BENCHMARK(BM_ReconnectStorm)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Floods hold many connections at once.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
