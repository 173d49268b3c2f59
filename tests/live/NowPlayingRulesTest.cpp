/*
 * Checks the rules behind the now playing display: whether a polled track still matches the one
 * last sent, which player is shown, and how commands, numbers and artwork from players are
 * accepted. Tracks are built by hand and times are passed in, so no player has to run.
 */
#include <gtest/gtest.h>

#include "live/NowPlayingRules.h"

using namespace kestrune;

namespace {

// Artist and duration are the same for each track, so cases differ only in position, playing state
// and title.
Track track(double position, bool playing, std::string title = "A") {
  Track t;
  t.title = std::move(title);
  t.artist = "B";
  t.position = position;
  t.duration = 200;
  t.playing = playing;
  return t;
}

}  // namespace

TEST(NowPlayingRules, TrackInStep) {
  const double R = 2'000'000;
  struct Case {
    const char* name;
    std::optional<Track> sent, polled;
    double polledAt;
    bool inStep;
  };
  // A playing track is expected to have moved on by the time passed: sent at 10 and polled 5
  // seconds later it should be at 15. 15.5 is accepted, but 17 is exactly 2 off and already fails.
  // A paused track is expected where it was, even after 500 seconds. Titles compare by Unicode
  // equivalence, so é as one character equals e with a combining accent.
  const Case cases[] = {
      {"played on", track(10, true), track(13.5, true), R + 3, true},
      {"too far", track(10, true), track(60, true), R + 3, false},
      {"state differs", track(10, true), track(13, false), R + 3, false},
      {"nothing sent", std::nullopt, track(10, true), R, false},
      {"nothing polled", track(10, true), std::nullopt, R, false},
      {"1.9 s off", track(10, true), track(15.5, true), R + 5, true},
      {"2 s off", track(10, true), track(17, true), R + 5, false},
      {"7.1 s off", track(10, true), track(17.1, true), R + 5, false},
      {"paused stays", track(10, false), track(10, false), R + 500, true},
      {"other title", track(10, true), track(10, true, "C"), R, false},
      {"same title composed differently", track(10, true, "Caf\u00e9"), track(10, true, "Cafe\u0301"), R, true},
  };
  for (const auto& c : cases) EXPECT_EQ(trackInStep(c.sent, R, c.polled, c.polledAt), c.inStep) << c.name;
  auto withApp = track(10, true);
  withApp.app = "Spotify";
  EXPECT_TRUE(trackInStep(track(10, true), R, withApp, R));  // the player is not compared
}

TEST(NowPlayingRules, PlayersAndCommands) {
  auto music = track(1, false), spotify = track(2, true, "S");
  // The first playing track wins, even behind a paused one. If none is playing, the first one
  // present is taken.
  EXPECT_EQ(chooseNowPlaying({music, spotify}), spotify);
  EXPECT_EQ(chooseNowPlaying({track(1, false), track(2, false, "S")}), track(1, false));
  EXPECT_EQ(chooseNowPlaying({track(1, true), track(2, true, "S")}), track(1, true));
  EXPECT_EQ(chooseNowPlaying({std::nullopt, spotify}), spotify);
  EXPECT_EQ(chooseNowPlaying({std::nullopt, std::nullopt}), std::nullopt);

  // Only listed commands have a verb, so other text such as "quit" never turns into a player
  // command.
  const std::pair<const char*, std::optional<std::string>> verbs[] = {{"playpause", "playpause"},
                                                                      {"previous", "previous track"},
                                                                      {"next", "next track"},
                                                                      {"quit", std::nullopt},
                                                                      {"", std::nullopt}};
  for (const auto& [command, verb] : verbs) EXPECT_EQ(playerCommandVerb(command), verb) << command;

  // A comma works as the decimal sign. The whole text must be a finite decimal number, otherwise
  // the result is 0: surrounding spaces, hexadecimal and an overflow such as 1e999 all give 0, not
  // a partly read value.
  const std::pair<const char*, double> numbers[] = {
      {"12,5", 12.5}, {"12.5", 12.5}, {"215000", 215000}, {"abc", 0},  {" 3", 0},        {"3 ", 0},
      {"", 0},        {"inf", 0},     {"nan", 0},         {"0x10", 0}, {"-1.5e2", -150}, {"1e999", 0}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(playerNumber(text), value) << text;
}

// Scheme and host must match exactly, including lower case. A longer host, the host name in a path
// or query, a user part, a port or even an empty port after the colon is refused, as are spaces
// and line breaks.
TEST(NowPlayingRules, ArtworkAddresses) {
  const std::pair<const char*, bool> cases[] = {
      {"https://i.scdn.co/image/abc", true},       {"https://i.scdn.co", true},
      {"http://i.scdn.co/image/abc", false},       {"HTTPS://i.scdn.co/image/abc", false},
      {"https://i.scdn.co.evil.com/x", false},     {"https://evil.com/i.scdn.co", false},
      {"https://evil.com?i.scdn.co", false},       {"file:///etc/hosts", false},
      {"https://i.scdn.co:8443/image/abc", false}, {"https://i.scdn.co:/image/abc", false},
      {"https://user@i.scdn.co/image/abc", false}, {"https://user:pw@i.scdn.co/x", false},
      {"https://i.scdn.co/image/a b", false},      {"https://i.scdn.co/image/\n", false},
      {"https://I.SCDN.CO/image/abc", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(allowedArtworkURL(url).has_value(), allowed) << url;
}

TEST(NowPlayingRules, ArtworkDownloadsThatCount) {
  const std::string body(1000, 'x');
  struct Case {
    const char* name;
    int status;
    std::optional<std::string> body;
    bool accepted;
  };
  // The limit itself is still accepted and one byte more is not. A 304 is refused although a body
  // came with it.
  const Case cases[] = {
      {"a 200 reply", 200, body, true},
      {"not modified", 304, body, false},
      {"no body", 200, std::nullopt, false},
      {"at the limit", 200, std::string(artworkDownloadLimit, 'x'), true},
      {"over the limit", 200, std::string(artworkDownloadLimit + 1, 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(artworkDownloadAccepted(c.status, c.body), c.accepted) << c.name;
}
