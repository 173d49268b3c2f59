/*
 * A pairing token is 32 raw bytes in storage and base64 text when a device presents it; the tests
 * cover making and encoding one, then saving it per device and checking what is presented. The
 * fixture puts a PairedStore over in-memory secret and settings stores, so a test can act through
 * it and then look underneath, or switch on a failure and watch the answer. The migration tests
 * move items from the legacy service to the current one, where a failed write must not lose a
 * token.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/SecureRandom.h"
#include "server/PairedStore.h"
#include "testing/MemorySecretStore.h"
#include "testing/MemorySettingsStore.h"

using namespace kestrune;
using platform::MemorySecretStore;
using platform::MemorySettingsStore;

namespace {

// Byte i is first + 7 * i, so bytes(1) runs 1, 8, 15 up to 218. Tokens with different first values
// differ in each byte, which makes a mix-up between them show.
Token bytes(std::uint8_t first) {
  Token t(32);
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::uint8_t(first + i * 7);
  return t;
}

TEST(PairToken, MadeFromThirtyTwoRandomBytesOrNotAtAll) {
  auto a = makePairToken();
  auto b = makePairToken();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  // A nonzero return means failure. The replacement stays in force until the nullptr call below,
  // and a later test needs real random bytes, so the check between them is an EXPECT that lets the
  // reset run even when it fails.
  platform::setRandomSourceForTesting([](std::uint8_t*, std::size_t) { return EIO; });
  EXPECT_EQ(makePairToken(), std::nullopt);
  platform::setRandomSourceForTesting(nullptr);
}

TEST(PairToken, Base64RoundTripAndKnownForms) {
  Token zeros(32, 0);
  EXPECT_EQ(encodeToken(zeros), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
  // Bytes 0xE0 to 0xFF give text with both "+" and "/", the two characters in which the standard
  // and URL-safe alphabets differ.
  Token ramp(32);
  for (std::size_t i = 0; i < 32; ++i) ramp[i] = std::uint8_t(0xE0 + i);
  EXPECT_EQ(encodeToken(ramp), "4OHi4+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/v8=");
  for (const Token& t : {zeros, ramp, bytes(3), makePairToken().value()}) {
    auto text = encodeToken(t);
    // 32 bytes are ten groups of three and two left over: eleven groups of four characters, the
    // last ending in one "=".
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(decodeToken(text), t);
  }
  // Encoding takes other lengths too: two bytes end in one "=", four bytes in two. The length rule
  // belongs to decoding.
  EXPECT_EQ(encodeToken(Token{'f', 'o'}), "Zm8=");
  EXPECT_EQ(encodeToken(Token{'f', 'o', 'o', 'b'}), "Zm9vYg==");
}

TEST(PairToken, StrictDecodeRefusesAnythingButThirtyTwoBytesOfStandardBase64) {
  const std::string good = "4OHi4+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/v8=";
  const std::string refused[] = {
      "",
      good.substr(0, 43),                                // padding missing
      good + "=",                                        // too long, and a stray "="
      good.substr(0, 43) + "A",                          // 33 bytes
      "4OHi4+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/g==",    // 31 bytes
      "4OHi4-Tl5ufo6err7O3u7_Dx8vP09fb3+Pn6+/z9/v8=",    // URL-safe alphabet
      "4OHi4+Tl5ufo6err7O3u7/Dx\n8vP09fb3+Pn6+/z9/v8=",  // a line break
      " " + good.substr(1),
      "4OHi4+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/v==",  // wrong padding count
      "4OHi=+Tl5ufo6err7O3u7/Dx8vP09fb3+Pn6+/z9/v8=",  // "=" inside
      "============================================",
      std::string(44, '\0'),
  };
  // Shows that the unchanged text decodes, so each row derived from it is refused for its change.
  // Several rows keep the length of 44, which a length check alone would let through.
  ASSERT_TRUE(decodeToken(good).has_value());
  for (const auto& text : refused) EXPECT_EQ(decodeToken(text), std::nullopt) << text;
}

// Members are built in declaration order, so both stores exist before the PairedStore that is
// given them; keep it last.
class PairedStoreTest : public ::testing::Test {
 protected:
  MemorySecretStore secrets;
  MemorySettingsStore settings;
  PairedStore store{secrets, settings};
};

TEST_F(PairedStoreTest, SaveReadReplaceAndMatch) {
  EXPECT_FALSE(store.hasPairedIPad());
  EXPECT_EQ(store.readPairedToken("ipad-1"), std::nullopt);
  ASSERT_TRUE(store.savePairedToken("ipad-1", "Old name", bytes(1)));
  EXPECT_TRUE(store.hasPairedIPad());
  ASSERT_TRUE(store.savePairedToken("ipad-1", "iPad", bytes(2)));
  EXPECT_EQ(store.readPairedToken("ipad-1"), bytes(2));
  // A single item with the new name shows that the second save replaced the first instead of
  // adding to it.
  EXPECT_EQ(secrets.list(kPairedService), (std::vector<platform::SecretItem>{{"ipad-1", "iPad"}}));

  // 31 bytes also encode to 44 characters, so this case has the right text length and fails on the
  // byte count.
  Token shorter = bytes(2);
  shorter.pop_back();
  struct Case {
    std::string deviceId;
    std::string presented;
    bool matches;
  };
  const Case cases[] = {
      {"ipad-1", encodeToken(bytes(2)), true},
      {"ipad-1", encodeToken(bytes(1)), false},  // the replaced token
      {"ipad-2", encodeToken(bytes(2)), false},  // another device
      {"ipad-1", encodeToken(bytes(2)).substr(0, 43), false},
      {"ipad-1", encodeToken(shorter), false},
      {"ipad-1", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store.tokenMatches(c.deviceId, c.presented), c.matches) << c.deviceId;
  }
}

// With reads failing, the token is still stored, yet hasPairedIPad answers false. A false there
// can therefore mean "could not ask" as well as "nothing paired".
TEST_F(PairedStoreTest, AStoreThatRefusesFailsTheSaveAndTheQuestion) {
  secrets.failWrites = true;
  EXPECT_FALSE(store.savePairedToken("ipad-1", "iPad", bytes(1)));
  secrets.failWrites = false;
  ASSERT_TRUE(store.savePairedToken("ipad-1", "iPad", bytes(1)));
  secrets.failReads = true;
  EXPECT_FALSE(store.hasPairedIPad());
  EXPECT_EQ(store.readPairedToken("ipad-1"), std::nullopt);
  EXPECT_FALSE(store.tokenMatches("ipad-1", encodeToken(bytes(1))));
}

TEST_F(PairedStoreTest, ForgetAllRemovesEveryIPadAndTheLegacySetting) {
  ASSERT_TRUE(store.savePairedToken("ipad-1", "A", bytes(1)));
  ASSERT_TRUE(store.savePairedToken("ipad-2", "B", bytes(2)));
  // The same device id under another service must survive: forgetting goes by service, not by
  // account name.
  ASSERT_TRUE(secrets.save("Some other service", "ipad-1", "X", bytes(9)));
  settings.set(kLegacyAllowedDevicesKey, nlohmann::json::array({"ipad-1"}));
  EXPECT_TRUE(store.forgetAll());
  EXPECT_FALSE(store.hasPairedIPad());
  EXPECT_EQ(store.readPairedToken("ipad-1"), std::nullopt);
  EXPECT_EQ(store.readPairedToken("ipad-2"), std::nullopt);
  EXPECT_FALSE(settings.has(kLegacyAllowedDevicesKey));
  EXPECT_EQ(secrets.find("Some other service", "ipad-1"), bytes(9));
}

// Success depends on the tokens being gone, not on the store's own yes. A failed call can simply
// be repeated, as the last one shows.
TEST_F(PairedStoreTest, ForgetAllReportsTokensThatAreStillThere) {
  ASSERT_TRUE(store.savePairedToken("ipad-1", "A", bytes(1)));
  secrets.keepOnDelete = true;  // the store says yes but keeps the item
  EXPECT_FALSE(store.forgetAll());
  secrets.keepOnDelete = false;
  secrets.failWrites = true;
  EXPECT_FALSE(store.forgetAll());
  secrets.failWrites = false;
  EXPECT_TRUE(store.forgetAll());
}

TEST_F(PairedStoreTest, MigrationMovesLegacyItemsOnce) {
  ASSERT_TRUE(secrets.save(kLegacyPairedService, "ipad-old", "Old iPad", bytes(4)));
  ASSERT_TRUE(secrets.save(kLegacyPairedService, "ipad-both", "Stale", bytes(5)));
  ASSERT_TRUE(store.savePairedToken("ipad-both", "Current", bytes(6)));
  // Before the migration a legacy item is invisible to reads, which look in the current service.
  EXPECT_EQ(store.readPairedToken("ipad-old"), std::nullopt);

  store.migrateKeychainService();
  EXPECT_EQ(store.readPairedToken("ipad-old"), bytes(4));
  EXPECT_EQ(store.readPairedToken("ipad-both"), bytes(6));  // the newer pairing wins
  // The display name moves along with the token, and "Stale" does not overwrite "Current".
  EXPECT_EQ(secrets.list(kPairedService),
            (std::vector<platform::SecretItem>{{"ipad-both", "Current"}, {"ipad-old", "Old iPad"}}));
  EXPECT_EQ(secrets.find(kLegacyPairedService, "ipad-old"), std::nullopt);

  store.migrateKeychainService();  // harmless again
  EXPECT_EQ(store.readPairedToken("ipad-old"), bytes(4));
}

// The legacy item may go once the new one is stored; deleting it first would lose the sole copy
// here. The next run then finishes the move.
TEST_F(PairedStoreTest, MigrationKeepsTheLegacyItemWhenTheNewOneCannotBeStored) {
  ASSERT_TRUE(secrets.save(kLegacyPairedService, "ipad-old", "Old iPad", bytes(4)));
  secrets.failWrites = true;
  store.migrateKeychainService();
  secrets.failWrites = false;
  EXPECT_EQ(secrets.find(kLegacyPairedService, "ipad-old"), bytes(4));
  store.migrateKeychainService();
  EXPECT_EQ(store.readPairedToken("ipad-old"), bytes(4));
}

}  // namespace
