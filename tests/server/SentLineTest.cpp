#include "server/SentLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Log.h"

using namespace kestrune;

namespace {

Track track(std::string title) {
  Track t;
  t.title = std::move(title);
  t.artist = "Band";
  t.duration = 200;
  t.app = "Music";
  return t;
}

// A line the iPad would not keep (over 1 MiB with its newline) loses the field that
// makes it so, as little as possible of the message, and says so once.
TEST(SentLine, NoLineExceedsWhatTheIPadKeeps) {
  std::vector<std::string> logged;
  setLogSink([&](std::string_view line) { logged.emplace_back(line); });

  Message live("live");
  live.live = LiveState{};
  live.live->volume = 0.5;
  live.live->track = track(std::string(3'000'000, 't'));
  for (int i = 0; i < 2; ++i) {
    const std::string line = sendableLine(live);
    ASSERT_LE(line.size(), kLineBufferLimit);
    auto decoded = decodeMessage(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(decoded->live);
    EXPECT_FALSE(decoded->live->track);     // the track goes (its title cannot go alone)
    EXPECT_EQ(decoded->live->volume, 0.5);  // the rest of the snapshot stays
  }
  EXPECT_EQ(logged.size(), 1u);  // once, however often it happens
  ASSERT_FALSE(logged.empty());
  EXPECT_NE(logged[0].find("live.track"), std::string::npos) << logged[0];

  // A line of exactly the limit goes out as it is; one byte more does not.
  Message sized("notice");
  sized.error = "";
  const std::size_t frame = encodeLine(sized).size();
  sized.error = std::string(kLineBufferLimit - frame, 'x');
  EXPECT_EQ(sendableLine(sized), encodeLine(sized));
  sized.error->push_back('x');
  const std::string cut = sendableLine(sized);
  EXPECT_LE(cut.size(), kLineBufferLimit);
  EXPECT_EQ(cut.find("\"error\""), std::string::npos);
  EXPECT_NE(cut.find("\"notice\""), std::string::npos);

  // Small messages are untouched.
  Message ping("pong");
  EXPECT_EQ(sendableLine(ping), encodeLine(ping));
  setLogSink(nullptr);
}

}  // namespace
