/*
 * Holds the direct JSON reader and writer to the behaviour of the ones that go through a tree. The
 * first test feeds the same lines to both decoders, requires both to accept or both to refuse, and
 * then compares what they read by encoding it again. The second fills one message with awkward
 * values and requires equal bytes from both encoders, then an equal refusal. The tree path serves
 * as the reference, and a few results are also written out as literals, because agreement alone
 * would not show a mistake both paths share.
 */
#include <gtest/gtest.h>

#include "model/Message.h"

using namespace kestrune;

namespace {

// Lines where reading straight into the records could part from reading a tree first:
// duplicate keys (the last wins, also over a value that failed), null, keys written with
// escapes, numbers at the edges of their types, nesting and failures deep inside.
TEST(DirectCodec, ReadsAndRefusesWhatTheTreeReadsAndRefuses) {
  // Longer than the reader's own buffer for escaped text, with escapes across it.
  const std::string longEscaped = [] {
    std::string line = R"({"type":"x","id":")";
    // The raw string keeps the backslashes, so the decoder sees real escapes. One pass is 22 bytes
    // of JSON and decodes to 9, so 60 passes give 1320 bytes that shrink to 540.
    for (int i = 0; i < 60; ++i) line += R"(ab\/\u00e9\ud83d\ude00)";
    return line + R"("})";
  }();
  // The rows carry no expected result, since the loop only asks the two decoders to agree. Number
  // rows come in pairs around a limit: 9223372036854775807 is the largest signed 64-bit value and
  // the next row is one past it. In the nesting rows the surrounding objects count too: 511 arrays
  // inside one object, or 510 inside two, make 512 levels, and one more array makes 513.
  const std::string lines[] = {
      R"({"type":"a","type":"b"})",
      R"({"type":3,"type":"b"})",
      R"({"type":"b","type":3})",
      R"({"type":"b","type":null})",
      R"({"type":"x","rev":"no","rev":4})",
      R"({"type":"x","name":"a","name":null})",
      R"({"\u0074ype":"x"})",
      R"({"type":"x","live":{"track":{"title":"T","artist":"A","position":1,"duration":2,"playing":true,"app":"M"},"track":{"title":"T","artist":"A","position":1,"duration":2,"playing":true}}})",
      R"({"type":"x","live":{"badges":{"a":"no","a":2}}})",
      R"({"type":"x","live":{"badges":{"a":2,"a":"no"}}})",
      R"({"type":"x","live":{"on":{"b":true,"a":false,"\u00e9":true}}})",
      R"({"type":"x","live":{"badges":{"a":1.5}}})",
      R"({"type":"x","rev":9223372036854775807})",
      R"({"type":"x","rev":9223372036854775808})",
      R"({"type":"x","rev":-9223372036854775808})",
      R"({"type":"x","rev":-9223372036854775809})",
      R"({"type":"x","rev":18446744073709551616})",
      R"({"type":"x","rev":1e18})",
      R"({"type":"x","rev":-0})",
      R"({"type":"x","value":-0})",
      R"({"type":"x","value":-0.0})",
      R"({"type":"x","value":0.1})",
      R"({"type":"x","value":123456789012345678901234567890})",
      R"({"type":"x","value":1.7976931348623157e308})",
      R"({"type":"x","value":4.9e-324})",
      R"({"type":"x","value":1e-400})",
      R"({"type":"x","value":9007199254740993.0})",
      R"({"type":"x","other":1e400})",
      R"({"type":"x","rev":123456789012345678})",
      R"({"type":"x","rev":1234567890123456789})",
      R"({"type":"x","rev":-123456789012345678})",
      R"({"type":"x","rev":012})",
      R"({"type":"x","rev":-})",
      R"({"type":"x","rev":2.0})",
      R"({"type":"x","rev":2e0})",
      R"({"type":"x","rev":12345678901234567.5})",
      R"({"type":"x","value":1760000000.0})",
      R"({"type":"x","value":-1760000000.25})",
      R"({"type":"x","value":12345678.12345678901})",
      R"({"type":"x","value":123456789012345.678})",
      R"({"type":"x","value":1.})",
      R"({"type":"x","value":00.5})",
      R"({"type":"x","value":123456789012345678})",
      R"({"type":"x","value":-0.000000000000000001})",
      R"({"type":"x","live":{"weather":{"minutes":[1,2,"no",3]},"weather":{"minutes":[4,12345678901,-5,0]}}})",
      R"({"type":"x","live":{"weather":{"minutes":[4,12345678901,-5,0]},"weather":{"minutes":[1,2.5]}}})",
      R"({"type":"x","other":"\ud800"})",
      R"({"type":"x","other":[[[[{"a":[]}]]]]})",
      R"({"type":"x","pages":[{"name":"P","modules":[]},{"name":"Q"}],"pages":[]})",
      R"({"type":"x","pages":[{"name":"P","modules":[{"id":"a","type":"k","x":0,"y":0,"w":1,"h":1,"x":"no"}]}]})",
      R"({"type":"x","favorites":[{"id":"a","type":"k","x":0,"y":0,"w":1,"h":1,"menu":["a",1]}]})",
      R"({"type":"x","clips":[{"id":"c","preview":"p","time":1}],"clips":null})",
      R"({"type":"x","apps":[]} )",
      "\xEF\xBB\xBF{\"type\":\"x\"}",
      "{\"type\":\"x\"}\n",
      "{\"type\":\"x\"}\x00",
      R"({"type":"x",})",
      R"({"type":"x" "id":"y"})",
      R"({"type":"x","id":"a\/b\u0001\"\\"})",
      longEscaped,
      std::string(R"({"type":"x","other":)") + std::string(600, '[') + std::string(600, ']') + "}",
      std::string(R"({"type":"x","other":)") + std::string(511, '[') + std::string(511, ']') + "}",
      std::string(R"({"type":"x","other":)") + std::string(512, '[') + std::string(512, ']') + "}",
      std::string(R"({"type":"x","live":{"x":)") + std::string(510, '[') + std::string(510, ']') + "}}",
      std::string(R"({"type":"x","live":{"x":)") + std::string(511, '[') + std::string(511, ']') + "}}",
  };
  for (const auto& line : lines) {
    auto direct = decodeMessage(line);
    auto tree = decodeMessageViaTree(line);
    // ASSERT ends the test here because the lines below dereference both results.
    ASSERT_EQ(direct.has_value(), tree.has_value()) << line;
    // Both refused, which counts as agreement, and there is nothing to encode.
    if (!direct) continue;
    // Encoding both records with the same tree writer turns the comparison of all written fields
    // into a comparison of text.
    auto written = encodeMessageViaTree(*tree);
    EXPECT_EQ(encodeMessageViaTree(*direct), written) << line;
    // Now the direct writer runs on the direct reader's record, so the whole direct path is held
    // to the tree's text.
    EXPECT_EQ(encodeMessage(*direct), written) << line;
  }
  // The rules the table relies on, spelled out.
  EXPECT_EQ(decodeMessage(R"({"type":3,"type":"b"})")->type, "b");
  // The later null replaces the valid "b", so the message is refused even though a usable type
  // came first.
  EXPECT_FALSE(decodeMessage(R"({"type":"b","type":null})"));
  // A failure on a value that a later duplicate replaces must not stick: "no" is forgotten once 2
  // arrives.
  EXPECT_EQ(decodeMessage(R"({"type":"x","live":{"badges":{"a":"no","a":2}}})")->live->badges->at("a"), 2);
  // A repeated object replaces the earlier one instead of merging with it, so the app "M" of the
  // first track must not survive into the second.
  EXPECT_FALSE(
      decodeMessage(
          R"({"type":"x","live":{"track":{"title":"T","artist":"A","position":1,"duration":2,"playing":true,"app":"M"},"track":{"title":"T","artist":"A","position":1,"duration":2,"playing":true}}})")
          ->live->track->app);
  std::string longId;
  for (int i = 0; i < 60; ++i) longId += "ab/\xc3\xa9\xf0\x9f\x98\x80";
  EXPECT_EQ(*decodeMessage(longEscaped)->id, longId);
  EXPECT_EQ(*decodeMessage(R"({"type":"x","value":-1760000000.25})")->value, -1760000000.25);
  // This integer lies above 2^53 and has no exact double, so reading it by way of a double would
  // change its last digits.
  EXPECT_EQ(*decodeMessage(R"({"type":"x","rev":-123456789012345678})")->rev, -123456789012345678);
}

// Written by both writers to the same bytes: texts with every kind of escape and bytes
// that are not UTF-8, numbers of every form, empty lists and maps.
TEST(DirectCodec, WritesTheBytesTheTreeWrites) {
  // Covers a control byte, slash, quote, backslash, DEL and characters of two, three and four
  // bytes.
  Message m("x\x01/\"\\\x7f\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  m.value = 1e21;
  // The smallest 64-bit value has to be computed, because 9223372036854775808 without its sign
  // does not fit a signed literal.
  m.rev = -9223372036854775807 - 1;
  m.total = 0;
  m.apps = std::vector<std::string>{};
  // Each entry breaks UTF-8 differently: a byte that never occurs, an encoded surrogate, a lead
  // byte without its follower, a code point above U+10FFFF, and an overlong slash followed by a
  // real one.
  m.path = std::vector<std::string>{"a\xff", "\xed\xa0\x80", "\xc3", "\xf4\x90\x80\x80", "\xe0\x80\xaf/"};
  m.live = LiveState{};
  m.live->badges = std::map<std::string, std::int64_t>{};
  // The map orders its keys by unsigned byte, so they are written as "A", "z", "\xff" whatever
  // order they are listed in here.
  m.live->on = std::map<std::string, bool>{{"z", true}, {"A", false}, {"\xff", true}};
  m.live->cpu = -0.0;
  m.live->mem = 5e-324;
  // The sum is not the double nearest to 0.3, so the writer needs 17 significant digits to keep it
  // apart.
  m.live->disk = 0.1 + 0.2;
  m.live->volume = 1e15;
  m.live->battery = 1e16;
  m.live->weather = WeatherInfo{};
  m.live->weather->hours = std::vector<WeatherHour>{{1e-5, 123456.789, 3}};
  EXPECT_EQ(encodeMessage(m), encodeMessageViaTree(m));
  // JSON has no form for NaN, so one such number, however deep, must make both encoders return
  // nothing.
  m.live->weather->temp = std::nan("");
  EXPECT_EQ(encodeMessage(m), std::nullopt);
  EXPECT_EQ(encodeMessageViaTree(m), std::nullopt);
  std::string kept = "kept";
  EXPECT_FALSE(appendMessage(m, kept));
  // A failed append must leave the caller's buffer as it was, with no half-written message behind
  // the earlier text.
  EXPECT_EQ(kept, "kept");
}

}  // namespace
