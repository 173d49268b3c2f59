/*
 * Pins how JSON text becomes typed values and back: a whole number is judged by its value and not
 * its spelling, null counts as absent, and text that is not valid JSON or UTF-8 gives no value.
 */
#include <gtest/gtest.h>

#include "model/JsonCoding.h"

using namespace kestrune;

namespace {

TEST(JsonCoding, WholeNumbersAcceptIntegralValuesOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"2", 2},
      {"2.0", 2},
      {"2e0", 2},
      {"-0", 0},
      {"2.5", {}},
      {"\"2\"", {}},
      {"true", {}},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", {}},
      {"1e19", {}},
      {"-9223372036854775808", INT64_MIN},
  };
  for (const auto& c : cases) {
    auto j = parseJson(c.text);
    ASSERT_TRUE(j) << c.text;
    // Stays empty when decodeAs throws, so a refusal matches an expected {}. 9223372036854775808
    // is one past INT64_MAX and must be refused, not wrapped.
    std::optional<std::int64_t> got;
    try {
      got = decodeAs<std::int64_t>(*j);
    } catch (const DecodeError&) {
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(JsonCoding, OptionalNullIsAbsentAndMistypedFails) {
  auto obj = *parseJson(R"({"a":null,"b":"x","c":1})");
  EXPECT_EQ(optional<std::string>(obj, "a"), std::nullopt);
  EXPECT_EQ(optional<std::string>(obj, "missing"), std::nullopt);
  EXPECT_EQ(optional<std::string>(obj, "b"), "x");
  EXPECT_THROW(optional<std::string>(obj, "c"), DecodeError);
  EXPECT_THROW(required<std::string>(obj, "a"), DecodeError);
  EXPECT_THROW(optional<bool>(obj, "c"), DecodeError);  // 1 is not a flag
}

TEST(JsonCoding, CompactDumpEscapesSlashesAndRefusesNonFinite) {
  Json j = {{"url", "https://x/y"}};
  EXPECT_EQ(dumpCompact(j), R"({"url":"https:\/\/x\/y"})");
  // JSON has no spelling for NaN, so the whole dump gives nothing instead of a null field.
  Json bad = {{"v", std::nan("")}};
  EXPECT_EQ(dumpCompact(bad), std::nullopt);
  EXPECT_EQ(parseJson("{bad"), std::nullopt);
  EXPECT_EQ(parseJson("\"\xff\""), std::nullopt);
}

}  // namespace
