// Speed of the line codec: small and large messages read and written again, and the
// cutting of a full receive buffer.
#include <benchmark/benchmark.h>

#include "model/DeckMessage.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

std::string pingLine() { return encodeLine(Message("ping")); }

std::string deckLine() { return encodeLine(deckMessage(starterDeck(), 1, true)); }

std::string liveLine() {
  LiveState s;
  s.page = "Desk";
  s.agents = std::vector<AgentUsage>{{"claude", "Claude", "Max", 0.42, 1.76e9, 0.13, 1.77e9, "ok"},
                                     {"codex", "Codex", std::nullopt, 0.1, 1.76e9, 0.5, 1.77e9, "ok"}};
  WeatherInfo w{"Berlin",
                21.5,
                24,
                15,
                "Partly Cloudy",
                "partly",
                {},
                40,
                20.5,
                6,
                {},
                1.76e9,
                "https://weatherkit.apple.com/a.png",
                "https://weatherkit.apple.com/b.png",
                "https://weatherkit.apple.com/legal-attribution.html"};
  w.hours = std::vector<WeatherHour>{};
  for (int i = 0; i < 6; ++i) w.hours->push_back({1.76e9 + 3600 * i, 20.0 + i * 0.5, 10 * i});
  w.minutes = std::vector<std::int64_t>(60, 30);
  s.weather = w;
  s.events = std::vector<EventInfo>{};
  for (int i = 0; i < 5; ++i)
    s.events->push_back(
        {"Meeting " + std::to_string(i), 1.76e9 + i * 3600, 1.76e9 + i * 3600 + 1800, false, "#1BADF8"});
  s.location = true;
  s.volume = 0.55;
  s.todos = std::vector<TodoItem>{};
  for (int i = 0; i < 8; ++i)
    s.todos->push_back({"x-apple-reminder://" + std::to_string(i), "Buy milk " + std::to_string(i), 1.76e9,
                        std::nullopt, "#FF9500", true});
  s.todoCount = 12;
  s.badges = std::map<std::string, std::int64_t>{{"mail", 3}, {"messages", 1}};
  s.battery = 0.81;
  s.charging = true;
  s.disk = 0.64;
  s.on = std::map<std::string, bool>{{"mic", false}, {"outputMute", false}, {"keepawake", true}};
  s.cpu = 0.23;
  s.mem = 0.57;
  s.locked = false;
  s.track = Track{"Song", "Artist", 42.5, 215.3, true, "Music"};
  Message m("live");
  m.live = s;
  return encodeLine(m);
}

void roundTrip(benchmark::State& state, const std::string& line) {
  std::string body = line.substr(0, line.size() - 1);
  for (auto _ : state) {
    auto m = decodeMessage(body);
    std::string out = encodeLine(*m);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_PingRoundTrip(benchmark::State& state) { roundTrip(state, pingLine()); }
void BM_DeckRoundTrip(benchmark::State& state) { roundTrip(state, deckLine()); }
void BM_LiveRoundTrip(benchmark::State& state) { roundTrip(state, liveLine()); }

void BM_DeckDecode(benchmark::State& state) {
  std::string line = deckLine();
  std::string body = line.substr(0, line.size() - 1);
  for (auto _ : state) benchmark::DoNotOptimize(decodeMessage(body));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

// A full receive buffer (1 MiB) of presses, pings, live lines and junk.
void BM_DrainLines(benchmark::State& state) {
  Message press("press");
  press.id = "mic";
  const std::string pieces[] = {encodeLine(press), pingLine(), liveLine(), "not json\n",
                                R"({"type":"set","id":"vol","value":0.4})"
                                "\n"};
  std::string full;
  for (std::size_t i = 0; full.size() < kLineBufferLimit; ++i) full += pieces[i % 5];
  full.resize(kLineBufferLimit);
  for (auto _ : state) {
    std::string buffer = full;
    auto messages = drainLines(buffer);
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full.size()));
}

}  // namespace

BENCHMARK(BM_PingRoundTrip);
BENCHMARK(BM_DeckDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrainLines)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
