/*
 * Pins down how a deck is read from JSON and written back. Decoding is strict about the fields it
 * knows, so one wrong type deep inside refuses the whole deck, while unknown keys are skipped.
 * Encoding leaves out absent optional fields, and decoding that output must lead to the same JSON
 * again. Equality of actions and the older button list are covered with the same decodeAs call.
 */
#include <gtest/gtest.h>

#include "model/Deck.h"

using namespace kestrune;

namespace {

// A deck around one module given as JSON text.
std::string deckWith(const std::string& module) { return R"({"pages":[{"name":"P","modules":[)" + module + "]}]}"; }

bool decodes(const std::string& text) {
  auto j = parseJson(text);
  // Broken JSON and a refused field both give false. A case meant to show a field rule must
  // therefore be well-formed, or it passes for the wrong reason.
  if (!j) return false;
  try {
    decodeAs<Layout>(*j);
    return true;
  } catch (const DecodeError&) {
    // Another kind of exception is not caught and would fail the test.
    return false;
  }
}

TEST(DeckCoding, StrictFieldRules) {
  struct Case {
    std::string deck;
    bool ok;
  };
  // x is left out so that each case can supply its own value or omit it.
  const std::string base = R"("id":"a","type":"clock","y":0,"w":2,"h":1)";
  // Null is accepted for an optional field such as seconds but not for the required x. A whole
  // number may be written as 2.0 or 2e0, while 1.5 is refused, as is a number inside quotes.
  const Case cases[] = {
      {deckWith("{" + base + R"(,"x":0})"), true},
      {deckWith("{" + base + R"(,"x":2.0})"), true},  // whole, written as a float
      {deckWith("{" + base + R"(,"x":2e0})"), true},
      {deckWith("{" + base + R"(,"x":1.5})"), false},
      {deckWith("{" + base + R"(,"x":"1"})"), false},
      {deckWith("{" + base + R"(,"x":null})"), false},                   // required and null
      {deckWith("{" + base + "}"), false},                               // x missing
      {deckWith(R"({"type":"clock","x":0,"y":0,"w":2,"h":1})"), false},  // id missing
      {deckWith(R"({"id":"a","x":0,"y":0,"w":2,"h":1})"), false},        // type missing
      {deckWith("{" + base + R"(,"x":0,"every":45})"), true},            // any setting on any type
      {deckWith("{" + base + R"(,"x":0,"every":45.5})"), false},
      {deckWith("{" + base + R"(,"x":0,"seconds":null})"), true},
      {deckWith("{" + base + R"(,"x":0,"seconds":1})"), false},
      {deckWith("{" + base + R"(,"x":0,"title":7})"), false},
      {deckWith("{" + base + R"(,"x":0,"action":{"type":"app"}})"), false},
      {deckWith("{" + base +
                R"(,"x":0,"action":{"type":"macro","value":"","steps":[{"type":"app","value":"A","wait":"1"}]}})"),
       false},
      {deckWith("{" + base + R"(,"x":0,"surprise":[1,2]})"), true},  // unknown keys are ignored
      {R"({"pages":[],"extra":1})", true},
      {R"({"pages":{}})", false},
      {R"({"pages":[{"name":"P"}]})", false},
      {R"({"pages":[{"name":"P","modules":[],"apps":["A",1]}]})", false},
      {R"({"pages":[],"hiddenShortcuts":{"Safari":[["File","New"]]}})", true},
      {R"({"pages":[],"hiddenShortcuts":{"Safari":["File"]}})", false},
      {R"({"pages":[],"favorites":[{"id":"f"}]})", false},
      {R"([])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(decodes(c.deck), c.ok) << c.deck;
}

TEST(DeckCoding, EncodingLeavesAbsentFieldsOutAndRoundTrips) {
  auto j = parseJson(deckWith(
      R"({"id":"k","type":"key","x":1,"y":2,"w":1,"h":1,"seconds":null,"title":"T","unknown":true,
          "action":{"type":"macro","value":"","steps":[{"type":"url","value":"https://a.b/c","wait":0.5}]}})"));
  Layout layout = decodeAs<Layout>(*j);
  // This refers into layout, which has to outlive it.
  const Module& m = layout.pages[0].modules[0];
  EXPECT_FALSE(m.seconds.has_value());
  EXPECT_EQ(m.title, "T");
  ASSERT_TRUE(m.action && m.action->steps);
  EXPECT_EQ((*m.action->steps)[0].wait, 0.5);

  Json out = layout.toJson();
  const Json& mj = out["pages"][0]["modules"][0];
  EXPECT_FALSE(mj.contains("seconds"));
  // Unknown keys are not carried along, so reading and writing a deck drops them.
  EXPECT_FALSE(mj.contains("unknown"));
  EXPECT_FALSE(mj.contains("hint"));
  EXPECT_FALSE(out.contains("favorites"));
  EXPECT_EQ(mj["x"], 1);
  // The comparison above would also hold for 1.0, so the stored kind is checked separately.
  EXPECT_TRUE(mj["x"].is_number_integer());

  Json empty = Layout{}.toJson();
  EXPECT_EQ(empty.dump(), R"({"pages":[]})");  // a required list is written even when empty

  // Comparing the second encoding with the first shows that nothing written is lost or altered on
  // reading.
  Layout again = decodeAs<Layout>(out);
  EXPECT_EQ(again.toJson(), out);
}

TEST(DeckCoding, ActionEquality) {
  Action a{"macro", "", std::nullopt, std::nullopt, std::nullopt};
  Action b = a;
  EXPECT_EQ(a, b);
  b.steps = std::vector<Action>{};
  EXPECT_NE(a, b);  // absent and empty steps differ
  Action w1{"app", "A", std::nullopt, std::nullopt, 1.0};
  // The integer 1 in the JSON is read into the same floating-point wait as 1.0, so the two actions
  // are equal.
  Action w2 = decodeAs<Action>(*parseJson(R"({"type":"app","value":"A","wait":1})"));
  EXPECT_EQ(w1, w2);
  w2.path = std::vector<std::string>{"File"};
  EXPECT_NE(w1, w2);
}

TEST(DeckCoding, EndlesslyNestedStepsFailCleanly) {
  std::string action = R"({"type":"app","value":"A"})";
  // Each pass makes the previous action the single step of a new macro, which adds an object and
  // an array level, about 2000 levels in the end.
  for (int i = 0; i < 1000; ++i) action = R"({"type":"macro","value":"","steps":[)" + action + "]}";
  // Parser or decoder may be the one to refuse, but it has to report failure and not exhaust the
  // stack.
  EXPECT_FALSE(decodes(deckWith(R"({"id":"a","type":"key","x":0,"y":0,"w":1,"h":1,"action":)" + action + "}")));
}

TEST(DeckCoding, OldButtonNeedsAnAction) {
  auto ok = parseJson(R"([{"id":"a","title":"A","color":"red","action":{"type":"app","value":"Finder"}}])");
  auto bad = parseJson(R"([{"id":"a","title":"A"}])");
  EXPECT_EQ(decodeAs<std::vector<DeckButton>>(*ok)[0].color, "red");
  // One button without an action refuses the whole list. It is not skipped.
  EXPECT_THROW(decodeAs<std::vector<DeckButton>>(*bad), DecodeError);
}

}  // namespace
