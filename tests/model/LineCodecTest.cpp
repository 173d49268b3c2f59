#include <gtest/gtest.h>

#include "model/LineCodec.h"

using namespace kestrune;

namespace {

Message press(const char* id) {
  Message m("press");
  m.id = id;
  return m;
}

TEST(LineCodec, PartialLineWaitsForItsNewline) {
  std::string buffer = encodeLine(press("x"));
  ASSERT_EQ(buffer.back(), '\n');
  buffer += R"({"type":"pr)";
  auto first = drainLines(buffer);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].id, "x");
  EXPECT_EQ(buffer, R"({"type":"pr)");

  buffer += "ess\",\"id\":\"y\"}\nnot json\n";
  auto second = drainLines(buffer);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].type, "press");
  EXPECT_EQ(second[0].id, "y");
  EXPECT_TRUE(buffer.empty());
}

TEST(LineCodec, DrainKeepsOrderAndDropsBadLines) {
  std::string buffer = encodeLine(press("a")) + "\n  \n{\"id\":\"q\"}\r\n" + encodeLine(press("b")) +
                       "{\"type\":\"ping\"}\r\n" + "{\"type\":\"tail";
  auto got = drainLines(buffer);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, "a");
  EXPECT_EQ(got[1].id, "b");
  EXPECT_EQ(got[2].type, "ping");
  EXPECT_EQ(buffer, "{\"type\":\"tail");
  std::string none = "no newline at all";
  EXPECT_TRUE(drainLines(none).empty());
  EXPECT_EQ(none, "no newline at all");
}

// A caller that shares its time among peers takes a bounded number of lines per call;
// lines that cannot be a message (blank, or no object) do not count against it, and
// a message after a byte-order mark and white space still does.
TEST(LineCodec, DrainTakesABoundedNumberOfLinesPerCall) {
  std::string buffer = std::string(100000, '\n') + "not json\n \t\r\n" + encodeLine(press("a")) + "{\"x\":1}\n" +
                       "\xEF\xBB\xBF " + encodeLine(press("b")) + encodeLine(press("c")) + "{\"type\":\"tail";
  auto first = drainLines(buffer, 2);
  ASSERT_EQ(first.size(), 1u);  // the second line decoded was no message
  EXPECT_EQ(first[0].id, "a");
  auto second = drainLines(buffer, 2);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].id, "b");
  EXPECT_EQ(second[1].id, "c");
  EXPECT_EQ(buffer, "{\"type\":\"tail");
  EXPECT_TRUE(drainLines(buffer, 2).empty());
}

TEST(LineCodec, EncodedLineHasOneNewlineAtItsEnd) {
  Message m("notice");
  m.error = "line one\nline two / \u2028";
  std::string line = encodeLine(m);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_NE(line.find("\\/"), std::string::npos);
  std::string buffer = line;
  auto got = drainLines(buffer);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].error, m.error);

  Message pong("pong");
  pong.value = std::nan("");
  std::string bare = encodeLine(pong);
  EXPECT_EQ(bare, "\n");
  EXPECT_TRUE(drainLines(bare).empty());
}

TEST(LineCodec, IdleRule) {
  const double T = 1000;
  struct Case {
    std::optional<double> activity;
    double lastTick, now;
    bool cancel;
    std::optional<double> activityAfter;
  };
  const Case cases[] = {
      {std::nullopt, T, T + 600, false, std::nullopt},
      {T, T + 3, T + 6, false, T},
      {T, T + 7, T + 10, false, T},
      {T, T + 9, T + 12, true, T},
      {T, T + 5, T + 10, false, T},  // exactly 10 s keeps it
      {T, T + 30, T + 60, false, T + 60},
  };
  for (const auto& c : cases) {
    auto d = idleCheck(c.activity, c.lastTick, c.now);
    EXPECT_EQ(d.cancel, c.cancel) << c.now - T;
    EXPECT_EQ(d.lastActivity, c.activityAfter) << c.now - T;
  }
}

// The one tick worth waking for is the first the idle rule could drop the connection at:
// every tick before it keeps the connection, and so does the one before it.
TEST(LineCodec, FirstIdleDropTickIsTheFirstThatCouldDrop) {
  const double T = 500;
  struct Case {
    std::optional<double> activity;
    double lastTick;
    std::optional<double> due;
  };
  const Case cases[] = {
      {std::nullopt, T, std::nullopt},
      {T, T - 1, T + 11},  // ticks T+2, T+5, T+8, T+11
      {T, T + 1, T + 13},  // T+10 is exactly 10 s: kept
      {T, T, T + 12},
      {T - 40, T, T + 3},  // overdue already: the next tick
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstIdleDropTick(c.activity, c.lastTick, 3.0), c.due) << c.lastTick - T;
    if (!c.due) continue;
    const double period = 3.0;
    EXPECT_TRUE(idleCheck(c.activity, *c.due - period, *c.due).cancel);
    if (*c.due - period > c.lastTick) {
      EXPECT_FALSE(idleCheck(c.activity, *c.due - 2 * period, *c.due - period).cancel);
    }
  }
}

}  // namespace
