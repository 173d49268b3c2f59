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

}  // namespace
