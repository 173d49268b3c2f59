// Speed of the line codec: small and large messages read and written again, and the
// cutting of a full receive buffer. Beside each figure, on the same bytes: the tree path
// the codec replaced (…ViaTree), and two general parsers as the floor (RapidJSON's DOM
// reader and writer, simdjson's DOM parser) that check no rule and build no message.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cstring>

#include "model/DeckMessage.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

// The line keeps the newline that ends it on the wire, which fullBuffer needs between its pieces;
// the benchmarks that decode a single message take it off again with body.
std::string pingLine() { return encodeLine(Message("ping")); }

std::string deckLine() { return encodeLine(deckMessage(starterDeck(), 1, true)); }

// One live message with most kinds of content in it: nested lists, optional values both set and
// empty, maps, fractions and flags. The values are constants, so each call builds the same message
// and the codec and tree figures rest on the same bytes.
std::string liveLine() {
  LiveState s;
  s.page = "Desk";
  s.agents = std::vector<AgentUsage>{{"claude", "Claude", "Max", 0.42, 1.76e9, 0.13, 1.77e9, "ok"},
                                     {"codex", "Codex", std::nullopt, 0.1, 1.76e9, 0.5, 1.77e9, "ok"}};
  // The values go in by position, so they must keep the order of WeatherInfo's fields; hours and
  // minutes are filled by name below.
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
  // Entries lie 3600 s apart: the last, i = 5, is at 1.76e9 + 18000 with 22.5 and 50.
  for (int i = 0; i < 6; ++i) w.hours->push_back({1.76e9 + 3600 * i, 20.0 + i * 0.5, 10 * i});
  // Round brackets give sixty entries of 30 each; braces would give a list of two, 60 and 30.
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

// Cuts the last byte, the newline, without looking at it, so it must be given a whole encoded
// line.
std::string body(const std::string& line) { return line.substr(0, line.size() - 1); }

// Taking the two steps as parameters lets the codec and the tree path run through the same loop.
// The line must be one that decode accepts, because its result is dereferenced directly.
template <class Decode, class Encode>
void roundTrip(benchmark::State& state, const std::string& line, Decode decode, Encode encode) {
  // Cut before the loop, so that this copy is not timed.
  std::string text = body(line);
  for (auto _ : state) {
    auto m = decode(text);
    auto out = encode(*m);
    benchmark::DoNotOptimize(out);
  }
  // The line counts once per trip, newline included, although it is both read and written.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void BM_PingRoundTrip(benchmark::State& state) { roundTrip(state, pingLine(), decodeMessage, encodeLine); }
void BM_PingRoundTripViaTree(benchmark::State& state) {
  roundTrip(state, pingLine(), decodeMessageViaTree, encodeMessageViaTree);
}
void BM_DeckRoundTrip(benchmark::State& state) { roundTrip(state, deckLine(), decodeMessage, encodeLine); }
void BM_DeckRoundTripViaTree(benchmark::State& state) {
  roundTrip(state, deckLine(), decodeMessageViaTree, encodeMessageViaTree);
}
void BM_LiveRoundTrip(benchmark::State& state) { roundTrip(state, liveLine(), decodeMessage, encodeLine); }
void BM_LiveRoundTripViaTree(benchmark::State& state) {
  roundTrip(state, liveLine(), decodeMessageViaTree, encodeMessageViaTree);
}

template <class Decode>
void deckDecode(benchmark::State& state, Decode decode) {
  std::string text = body(deckLine());
  for (auto _ : state) benchmark::DoNotOptimize(decode(text));
  // The 1 puts back the newline that body removed, so the rate counts the same bytes as the round
  // trips do.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (text.size() + 1)));
}

void BM_DeckDecode(benchmark::State& state) { deckDecode(state, decodeMessage); }
void BM_DeckDecodeViaTree(benchmark::State& state) { deckDecode(state, decodeMessageViaTree); }

void BM_DeckDecodeRapidJson(benchmark::State& state) {
  std::string text = body(deckLine());
  for (auto _ : state) {
    // A new document for each pass, so the memory it takes for its tree is part of the time.
    rapidjson::Document d;
    // Without this flag RapidJSON would copy strings without checking that their encoding is
    // valid.
    d.Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("RapidJSON refused the line");
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (text.size() + 1)));
}

void BM_DeckDecodeSimdjson(benchmark::State& state) {
  // simdjson reads in blocks that may run past the end of the text, so it needs padded memory. The
  // copy into it is made once, outside the timing.
  simdjson::padded_string text(body(deckLine()));
  // One parser serves all passes and keeps its buffers between them. A parsed document lives
  // inside the parser and is valid until the next parse.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    auto doc = parser.parse(text);
    if (doc.error()) state.SkipWithError("simdjson refused the line");
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (text.size() + 1)));
}

template <class Encode>
void deckEncode(benchmark::State& state, Encode encode) {
  Message m = deckMessage(starterDeck(), 1, true);
  for (auto _ : state) benchmark::DoNotOptimize(encode(m));
  // The length comes from the codec's line whichever encoder is timed, so both rates share one
  // byte count. Encoding it here falls after the timed loop.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * deckLine().size()));
}

void BM_DeckEncode(benchmark::State& state) { deckEncode(state, encodeLine); }
void BM_DeckEncodeViaTree(benchmark::State& state) { deckEncode(state, encodeMessageViaTree); }

void BM_DeckEncodeRapidJson(benchmark::State& state) {
  std::string text = body(deckLine());
  rapidjson::Document d;
  // Parsed once ahead of the loop, which then times writing alone.
  d.Parse(text.data(), text.size());
  for (auto _ : state) {
    // The buffer starts empty in each pass, so its growth is timed too.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (text.size() + 1)));
}

// A full receive buffer (1 MiB) of presses, pings, live lines and junk.
std::string fullBuffer() {
  Message press("press");
  press.id = "mic";
  const std::string pieces[] = {encodeLine(press), pingLine(), liveLine(), "not json\n",
                                R"({"type":"set","id":"vol","value":0.4})"
                                "\n"};
  std::string full;
  // The five pieces repeat in turn, so i = 7 adds piece 2, the live line. The last piece may
  // overshoot the limit.
  for (std::size_t i = 0; full.size() < kLineBufferLimit; ++i) full += pieces[i % 5];
  // Cuts the overshoot, which can leave an unfinished last line without a newline, as a real
  // receive buffer may hold.
  full.resize(kLineBufferLimit);
  return full;
}

void BM_DrainLines(benchmark::State& state) {
  const std::string full = fullBuffer();
  for (auto _ : state) {
    // Draining takes lines out of the buffer, so each pass needs its own copy. All three drain
    // benchmarks time this copy, which keeps them comparable.
    std::string buffer = full;
    auto messages = drainLines(buffer);
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full.size()));
}

// drainLines as it was: each line through the tree.
void BM_DrainLinesViaTree(benchmark::State& state) {
  const std::string full = fullBuffer();
  for (auto _ : state) {
    std::string buffer = full;
    std::vector<Message> messages;
    std::size_t start = 0;
    // Ends when no newline is left. If the last byte was a newline, the remaining length is 0 and
    // memchr finds nothing.
    while (const void* nl = std::memchr(buffer.data() + start, '\n', buffer.size() - start)) {
      std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer.data());
      // The view reaches up to the newline without copying the line. A line that gives no message
      // is passed over and the loop goes on.
      if (auto m = decodeMessageViaTree(std::string_view(buffer).substr(start, end - start)))
        messages.push_back(std::move(*m));
      start = end + 1;
    }
    // One erase after the loop moves the unfinished rest once, not once per line. With "ab\ncd",
    // start ends at 3 and "cd" stays.
    buffer.erase(0, start);
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full.size()));
}

// The floor: the same lines cut and each parsed by simdjson, nothing built from them.
void BM_DrainLinesSimdjson(benchmark::State& state) {
  const std::string full = fullBuffer();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    std::string buffer = full;
    std::size_t start = 0;
    std::size_t good = 0;
    while (const void* nl = std::memchr(buffer.data() + start, '\n', buffer.size() - start)) {
      std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer.data());
      // The last argument lets simdjson copy the line to padded memory when needed, since the
      // buffer promises no padding behind it.
      auto doc = parser.parse(buffer.data() + start, end - start, true);
      // Counting gives the loop a result to keep; junk lines fail to parse and are not counted.
      if (!doc.error()) ++good;
      start = end + 1;
    }
    buffer.erase(0, start);
    benchmark::DoNotOptimize(good);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full.size()));
}

}  // namespace

// Registered in the order they should run, with each codec figure next to those it is compared
// with. Without a unit, the pings are shown in nanoseconds.
BENCHMARK(BM_PingRoundTrip);
BENCHMARK(BM_PingRoundTripViaTree);
BENCHMARK(BM_DeckDecode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckDecodeViaTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckDecodeRapidJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckDecodeSimdjson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckEncode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckEncodeViaTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckEncodeRapidJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckRoundTripViaTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveRoundTripViaTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrainLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainLinesViaTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainLinesSimdjson)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
