// Speed of the live rules that run on every tick or poll: the clipboard poll's record
// and previews of large copies, the newest Codex log's last 64 KiB, and one Codex line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "live/AgentUsageRules.h"
#include "live/ClipboardHistory.h"
#include "platform/linux/ProcSystemMeters.h"
#include "services/AgentUsageReaders.h"

using namespace kestrune;

namespace {

// Shared by two benchmarks: parsed directly in parseOneCodexLine, and written as the first line of
// the log in readNewestCodexLog.
const std::string usageLine =
    R"({"timestamp":"x","payload":{"type":"token_count","info":{"total":{"input":1,"output":2}},"rate_limits":{"primary":{"used_percent":54.0,"resets_at":1795328791},"secondary":{"used_percent":94.0,"resets_at":1795748220},"plan_type":"plus"}}})";

void recordLargeCopies(benchmark::State& state) {
  // Twenty copies near the size limit, then each polled again (moves to the front).
  std::vector<std::string> texts;
  // The index at the end and the changing letter keep the texts distinct: i = 0 gives 99,990 times
  // "a" plus "0", 99,991 bytes; from i = 10 on it is 99,992.
  for (int i = 0; i < 20; ++i) texts.push_back(std::string(99'990, 'a' + i % 26) + std::to_string(i));
  for (auto _ : state) {
    // A new history each round, so the first pass adds to an empty one and only the second meets
    // texts already added.
    ClipboardHistory history;
    for (const auto& t : texts) history.add(t, 1);
    for (const auto& t : texts) history.add(t, 2);
    benchmark::DoNotOptimize(history.clipItems());
  }
}
BENCHMARK(recordLargeCopies)->Unit(benchmark::kMillisecond);

void previewOfLargeCopy(benchmark::State& state) {
  const std::string text = std::string(99'990, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(ClipboardHistory::preview(text));
}
BENCHMARK(previewOfLargeCopy);

// Blanks at both ends and a line break inside, unlike the unbroken run of one letter above.
void previewOfShortCopy(benchmark::State& state) {
  const std::string text = "  a short\n copied line ";
  for (auto _ : state) benchmark::DoNotOptimize(ClipboardHistory::preview(text));
}
BENCHMARK(previewOfShortCopy);

void parseOneCodexLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(parseCodexLine(usageLine));
}
BENCHMARK(parseOneCodexLine);

void readNewestCodexLog(benchmark::State& state) {
  auto home = std::filesystem::temp_directory_path() / "kestrune-bench-codex";
  auto day = home / ".codex/sessions/2026/01/02";
  std::filesystem::create_directories(day);
  {
    std::ofstream log(day / "rollout.jsonl");
    log << usageLine << "\n";
    // Each line is 48 bytes with its newline, so 240,000 bytes follow the usage line and put it
    // well before the last 64 KiB.
    for (int i = 0; i < 5000; ++i)
      log << R"({"type":"event","text":"a line without limits"})"
          << "\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(readCodex(home));
  std::filesystem::remove_all(home);
}
BENCHMARK(readNewestCodexLog)->Unit(benchmark::kMicrosecond);

void readProcessorTicks(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::cpuTicks("/"));
}
BENCHMARK(readProcessorTicks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
