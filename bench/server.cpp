// The server under load on loopback: 50 authorized iPads (200 for a reload and for a
// reconnect). Measures the round trip of "ping" on one connection at a time, the time
// from a change of the live state until every one of the 50 has received its "live"
// broadcast, from a reload of deck.json until each of 200 has its new "deck", and from
// 200 paired iPads reconnecting at once until each has its deck. Runs kestrune-testhost
// from the build folder.
//
// The iPads here find their lines without decoding them (a full decode of 200 decks
// would be most of what is measured). Beside the broadcasts, the floor of the same run:
// the same bytes written by a bare loop to as many loopback sockets and found by the
// same reader. And the host's own time on its main thread for each, and for the live
// broadcast the time until the first iPad has its line.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>

#include "tests/server/TestHost.h"

using namespace kestrune::testing;

namespace {

constexpr int kClients = 50;
constexpr int kMany = 200;
constexpr std::string_view kDeckLine = R"("type":"deck")";

std::string from(int i) { return "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(2 + i % 250); }

struct Rig {
  std::filesystem::path dir;
  std::unique_ptr<TestHost> host;
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<std::string> tokens;

  explicit Rig(int count) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kestrune-bench-server-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    host = std::make_unique<TestHost>(dir);
    for (int i = 0; i < count; ++i) {
      auto c = std::make_unique<Client>(host->port, from(i).c_str());
      auto h = hello("bench-" + std::to_string(i));
      h["code"] = host->code();
      c->send(h);
      auto paired = c->nextOfType("paired", 5);
      if (!paired || !c->nextOfType("deck", 5)) std::abort();
      tokens.push_back((*paired)["token"]);
      clients.push_back(std::move(c));
    }
    settle();
  }
  ~Rig() {
    clients.clear();
    host.reset();
    std::filesystem::remove_all(dir);
  }
  // Reads whatever is still on its way to the iPads.
  void settle() {
    for (auto& c : clients) c->typesWithin(0.02);
  }
  // Reads what the host printed (a line for every iPad it authorizes, for instance):
  // once its output pipe is full the host blocks in its next print and serves no one.
  void readHostOutput() { host->skipOutput(); }
};

Rig& rig() {
  static Rig r(kClients);
  return r;
}

Rig& manyRig() {
  static Rig r(kMany);
  return r;
}

// Loopback connections whose far ends the benchmark writes to itself.
struct BareSockets {
  std::vector<std::unique_ptr<Client>> readers;
  std::vector<int> writers;

  explicit BareSockets(int count) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener, count) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
      std::abort();
    for (int i = 0; i < count; ++i) {
      readers.push_back(std::make_unique<Client>(ntohs(addr.sin_port)));
      int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) std::abort();
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      writers.push_back(fd);
    }
    ::close(listener);
  }
  ~BareSockets() {
    for (int fd : writers) ::close(fd);
  }
  // Seconds from the start of the loop until every reader has found the line: all
  // written first (it fits in the sockets' buffers), then all read, in this thread.
  double writeToAll(const std::string& line, std::string_view marker) {
    auto t0 = Clock::now();
    for (int fd : writers) {
      std::size_t sent = 0;
      while (sent < line.size()) {
        ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) std::abort();
        sent += static_cast<std::size_t>(n);
      }
    }
    for (auto& r : readers)
      if (!r->skipToLineWith(marker, 5)) std::abort();
    return std::chrono::duration<double>(Clock::now() - t0).count();
  }
};

// Seconds the host's main thread has run, which a busy machine does not inflate the way
// it does the time until the last iPad has read its line.
double mainThreadSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

void report(benchmark::State& state, std::vector<double>& samples, const std::string& prefix = "") {
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters[prefix + "median_us"] = samples[samples.size() / 2] * 1e6;
  state.counters[prefix + "p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e6;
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
  BareSockets bare(kClients);
  std::vector<double> samples, first, floor;
  bool locked = false;
  std::string line;
  double cpu = 0;
  for (auto _ : state) {
    const double cpu0 = mainThreadSeconds(r.host->pid());
    locked = !locked;
    // The broadcast that carries the new state, not a tick's that may pass it.
    const std::string marker = std::string(R"("locked":)") + (locked ? "true" : "false");
    auto t0 = Clock::now();
    r.host->command(locked ? "lock on" : "lock off");
    // The iPads are served in the order they connected: the first one's line tells how
    // long the host took to begin (the command's way in, the new state, its encoding).
    Clock::time_point firstAt{};
    for (auto& c : r.clients) {
      if (!c->skipToLineWith(marker, 5, &line)) state.SkipWithError("no live");
      if (firstAt == Clock::time_point{}) firstAt = Clock::now();
    }
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += mainThreadSeconds(r.host->pid()) - cpu0;
    first.push_back(std::chrono::duration<double>(firstAt - t0).count());
    samples.push_back(s);
    state.SetIterationTime(s);
    floor.push_back(bare.writeToAll(line + "\n", marker));
  }
  report(state, samples);
  report(state, first, "first_");
  report(state, floor, "floor_");
  state.counters["bytes"] = static_cast<double>(line.size() + 1);
  state.counters["host_cpu_us"] = cpu / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_LiveBroadcastToAll)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// An edit on the computer (a reload of deck.json) until all 200 iPads have the deck.
void BM_ReloadReachesAll200(benchmark::State& state) {
  auto& r = manyRig();
  BareSockets bare(kMany);
  std::vector<double> samples, floor;
  std::string line;
  double cpu = 0;
  for (auto _ : state) {
    const double cpu0 = mainThreadSeconds(r.host->pid());
    auto t0 = Clock::now();
    r.host->command("reload");
    for (auto& c : r.clients)
      if (!c->skipToLineWith(kDeckLine, 5, &line)) state.SkipWithError("no deck");
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += mainThreadSeconds(r.host->pid()) - cpu0;
    samples.push_back(s);
    state.SetIterationTime(s);
    floor.push_back(bare.writeToAll(line + "\n", kDeckLine));
    r.readHostOutput();
  }
  report(state, samples);
  report(state, floor, "floor_");
  state.counters["bytes"] = static_cast<double>(line.size() + 1);
  state.counters["host_cpu_us"] = cpu / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_ReloadReachesAll200)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// 200 paired iPads reconnect at once, each from its own address with its token: from
// their connecting until the last of them has its deck. Each newcomer replaces its
// iPad's older connection.
void BM_200ReconnectAtOnce(benchmark::State& state) {
  auto& r = manyRig();
  std::vector<double> samples;
  double cpu = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Client>> again;
    const double cpu0 = mainThreadSeconds(r.host->pid());
    auto t0 = Clock::now();
    for (int i = 0; i < kMany; ++i) again.push_back(std::make_unique<Client>(r.host->port, from(i).c_str()));
    for (int i = 0; i < kMany; ++i) {
      auto h = hello("bench-" + std::to_string(i));
      h["token"] = r.tokens[static_cast<std::size_t>(i)];
      again[static_cast<std::size_t>(i)]->send(h);
    }
    for (auto& c : again)
      if (!c->skipToLineWith(kDeckLine, 10)) state.SkipWithError("no deck");
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    cpu += mainThreadSeconds(r.host->pid()) - cpu0;
    samples.push_back(s);
    state.SetIterationTime(s);
    r.clients = std::move(again);
    r.readHostOutput();
  }
  report(state, samples);
  state.counters["host_cpu_us"] = cpu / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_200ReconnectAtOnce)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // 200 iPads, their replacements and as many bare sockets at once.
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
