/*
 * Runs texts and in-memory records through the wire coding and compares the results exactly. One
 * table sends lines through decodeMessage and then encodeMessage; a second list gives the same
 * text to parseJson and readJson and asks for one verdict and one value. The later tests build
 * records directly, because a decoded line can't carry NaN, infinity or a byte that isn't UTF-8.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include "model/JsonReader.h"
#include "model/LineCodec.h"
#include "model/Message.h"

using namespace kestrune;

namespace {

// Each line is read as a message and written again; DROP means the line does not read.
TEST(WireCoding, LinesAndWhatTheyReadAs) {
  struct Case {
    const char* line;
    const char* written;  // nullptr: the line is dropped
  };
  // Keys are written alphabetically, so type then rev comes back as rev then type. Numbers follow
  // the field's kind: rev 2.0 is written as 2, value 2 as 2.0, and rev 2.5 drops the line. Null in
  // an optional field such as rev reads as absent, but in a required one such as h it drops the
  // line. Unknown keys are skipped whatever they hold.
  const Case cases[] = {
      {R"({"type":"ping"})", R"({"type":"ping"})"},
      {"  {\"type\":\"ping\"}\r", R"({"type":"ping"})"},
      {R"({"type":"ping","nokey":[1,{"x":null}]})", R"({"type":"ping"})"},
      {R"({})", nullptr},
      {R"({"type":null})", nullptr},
      {R"({"type":3})", nullptr},
      {R"([{"type":"ping"}])", nullptr},
      {R"("ping")", nullptr},
      {R"({"type":"ping"} {"type":"ping"})", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"not json", nullptr},
      {R"({"type":"x","rev":null})", R"({"type":"x"})"},
      {R"({"type":"x","rev":"2"})", nullptr},
      {R"({"type":"x","rev":2.5})", nullptr},
      {R"({"type":"x","rev":2.0})", R"({"rev":2,"type":"x"})"},
      {R"({"type":"x","rev":2e0})", R"({"rev":2,"type":"x"})"},
      {R"({"type":"x","value":2})", R"({"type":"x","value":2.0})"},
      {R"({"type":"x","value":1e400})", nullptr},
      {R"({"type":"x","truncated":1})", nullptr},
      {R"({"type":"x","truncated":false})", R"({"truncated":false,"type":"x"})"},
      {R"({"type":"x","apps":["a",null]})", nullptr},
      {R"({"type":"x","live":{"track":{"artist":"A","position":1,"duration":2,"playing":true}}})", nullptr},
      {R"({"type":"x","pages":[3]})", nullptr},
      {R"({"type":"x","pages":[{"name":"P"}]})", nullptr},
      {R"({"type":"x","pages":[{"name":"P","modules":[{"id":"a","type":"key","x":1.5,"y":0,"w":1,"h":1}]}]})", nullptr},
      {R"({"type":"x","pages":[{"name":"P","modules":[{"id":"a","type":"key","x":1,"y":0,"w":1,"h":1,"menu":["A","B"]}],"was":"Q"}]})",
       R"({"pages":[{"modules":[{"h":1,"id":"a","menu":["A","B"],"type":"key","w":1,"x":1,"y":0}],"name":"P","was":"Q"}],"type":"x"})"},
      {R"({"type":"x","favorites":[{"id":"a","type":"key","x":1,"y":0,"w":1}]})", nullptr},
      {R"({"type":"x","favorites":[{"id":"a","type":"key","x":1,"y":0,"w":1,"h":null}]})", nullptr},
      {R"({"type":"x","favorites":[{"id":"a","type":"key","x":1,"y":0,"w":1,"h":1,"app":"yes"}]})", nullptr},
      {R"({"type":"x","favorites":[{"id":"a","type":"key","x":1,"y":0,"w":1,"h":1,"every":null,"zz":[]}]})",
       R"({"favorites":[{"h":1,"id":"a","type":"key","w":1,"x":1,"y":0}],"type":"x"})"},
      {R"({"type":"perms","perms":[{"id":"location","title":"Location","ok":1}]})", nullptr},
      {R"({"type":"menu","menu":[{"path":["File","Open"],"key":null}]})",
       R"({"menu":[{"path":["File","Open"]}],"type":"menu"})"},
      {R"({"type":"clipboard","clips":[{"id":"c1","preview":"p","time":17}]})",
       R"({"clips":[{"id":"c1","preview":"p","time":17.0}],"type":"clipboard"})"},
      {R"({"type":"x","error":"a/b\nc"})", R"({"error":"a\/b\nc","type":"x"})"},
      {"{\"type\":\"\xff\"}", nullptr},
      {R"({"type":"\ud800"})", nullptr},
      {R"({"type":"x","name":"\u001f\u00e9"})", "{\"name\":\"\\u001f\xc3\xa9\",\"type\":\"x\"}"},
  };
  for (const auto& c : cases) {
    auto m = decodeMessage(c.line);
    if (!c.written) {
      EXPECT_FALSE(m.has_value()) << c.line;
      continue;
    }
    // ASSERT, not EXPECT: *m below would be undefined on an empty result. A failure here ends the
    // test, so later rows go unchecked.
    ASSERT_TRUE(m.has_value()) << c.line;
    EXPECT_EQ(encodeMessage(*m), std::string(c.written)) << c.line;
  }
}

// The line reader reads what the general JSON reader reads.
TEST(WireCoding, LineReaderAgreesWithGeneralReader) {
  // The rows hold no expected answer: two refusals agree just as two equal values do. Many sit at
  // an edge, such as 18446744073709551615, the largest unsigned 64-bit integer, followed by the
  // number one above it.
  const std::string texts[] = {
      "0",
      "-0",
      "-0.0",
      "1e-400",
      "1e400",
      "18446744073709551615",
      "18446744073709551616",
      "-9223372036854775809",
      "01",
      "1.",
      ".5",
      "-",
      "+1",
      "1e",
      "1E+2",
      "[1,]",
      "[,1]",
      "{,}",
      R"({"a":1,"a":2})",
      R"({"a" 1})",
      R"({"a":})",
      "[]",
      "{}",
      " [ 1 , {\"b\" : [ ] } ] ",
      "\"\\u00e9\\ud83d\\ude00\\n\\/\"",
      "\"\\ud800\"",
      "\"\\udc00\\ud800\"",
      "\"\\x\"",
      "\"\t\"",
      "\"\xc3\xa9\"",
      "\"\xc0\xaf\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xe0\x80\"",
      "tru",
      "true ",
      "nulll",
      "\r\n{}\t",
      "\xEF\xBB\xBF{}",
      " \xEF\xBB\xBF{}",
  };
  for (const auto& t : texts) {
    auto general = parseJson(t);
    auto fast = readJson(t);
    EXPECT_EQ(fast.has_value(), general.has_value()) << t;
    if (fast && general) {
      EXPECT_EQ(*fast, *general) << t;
    }
  }
  // The length is given because a plain literal would end at the zero byte: 2 + 1 + 4 = 7
  // characters.
  EXPECT_FALSE(readJson(std::string("{}\0junk", 7)));
  // Both texts are well formed, so depth alone decides: 600 levels are refused and 500 pass. The
  // exact limit is not pinned.
  std::string deep = std::string(600, '[') + std::string(600, ']');
  EXPECT_FALSE(readJson(deep));
  std::string fine = std::string(500, '[') + std::string(500, ']');
  EXPECT_TRUE(readJson(fine));
}

TEST(WireCoding, SmallRecordEquality) {
  MenuEntry noKey{{"File", "Open"}, std::nullopt};
  MenuEntry emptyKey{{"File", "Open"}, std::string()};
  EXPECT_NE(noKey, emptyKey);
  EXPECT_EQ(noKey, (MenuEntry{{"File", "Open"}, std::nullopt}));
  // Texts compare by canonical equivalence: "é" precomposed and decomposed.
  EXPECT_EQ((PermRow{"x", "caf\xc3\xa9", true}), (PermRow{"x", "cafe\xcc\x81", true}));
  EXPECT_NE((PermRow{"x", "a", true}), (PermRow{"x", "a", false}));
  // Doubles compare by value, not by bits: the two zeros are equal, and NaN differs even from
  // itself.
  EXPECT_EQ((ClipItem{"c", "p", 0.0}), (ClipItem{"c", "p", -0.0}));
  EXPECT_NE((ClipItem{"c", "p", std::nan("")}), (ClipItem{"c", "p", std::nan("")}));
}

TEST(WireCoding, TextThatIsNotUtf8IsWrittenWithReplacements) {
  Message m("menu");
  // Writing is milder than reading: the byte 0xFF drops a line in the table above, but here it
  // becomes U+FFFD (EF BF BD) and the text around it stays.
  m.menu = std::vector<MenuEntry>{{{"Fi\xffle", "Open/Close"}, std::nullopt}};
  EXPECT_EQ(encodeMessage(m), "{\"menu\":[{\"path\":[\"Fi\xef\xbf\xbdle\",\"Open\\/Close\"]}],\"type\":\"menu\"}");
}

TEST(WireCoding, NonFiniteNumberFailsTheWholeWrite) {
  Message m("pong");
  m.value = std::nan("");
  EXPECT_EQ(encodeMessage(m), std::nullopt);
  // The line form has no failure value: it gives a bare newline, which holds no message.
  EXPECT_EQ(encodeLine(m), "\n");
  Message nested("live");
  nested.live = LiveState{};
  // Infinity two levels down, in live.track, still voids the whole message and not just the track.
  nested.live->track = Track{"T", "A", 0, HUGE_VAL, true, std::nullopt};
  EXPECT_EQ(encodeLine(nested), "\n");
}

}  // namespace
