// One contract for every secret store: the in-memory one always, the Secret Service
// one when tests/cli/secret-store.sh runs it against a throwaway gnome-keyring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/SecureRandom.h"
#include "platform/linux/LibsecretStore.h"
#include "testing/MemorySecretStore.h"

using namespace kestrune::platform;

namespace {

const std::string kService = "Kestrune test item";
const std::string kOtherService = "Kestrune other test item";

// Bytes a text-only store would mangle: a NUL, a high byte, a line break.
const SecretBytes kFirst = {0x00, 0xFF, 0x0A, 0x41, 0x00};
const SecretBytes kSecond = {0x80, 0x01};

void checkContract(SecretStore& store) {
  ASSERT_TRUE(store.removeAll(kService));
  ASSERT_TRUE(store.removeAll(kOtherService));
  EXPECT_EQ(store.find(kService, "ipad-1"), std::nullopt);
  EXPECT_EQ(store.list(kService), std::vector<SecretItem>{});

  ASSERT_TRUE(store.save(kService, "ipad-1", "Anna’s iPad", kFirst));
  ASSERT_TRUE(store.save(kService, "ipad-2", "Desk", kFirst));
  ASSERT_TRUE(store.save(kOtherService, "ipad-1", "Other", kSecond));
  EXPECT_EQ(store.find(kService, "ipad-1"), kFirst);

  // Saving again replaces secret and label together; one item per account.
  ASSERT_TRUE(store.save(kService, "ipad-1", "Renamed", kSecond));
  EXPECT_EQ(store.find(kService, "ipad-1"), kSecond);
  EXPECT_EQ(store.list(kService), (std::vector<SecretItem>{{"ipad-1", "Renamed"}, {"ipad-2", "Desk"}}));

  EXPECT_TRUE(store.remove(kService, "ipad-2"));
  EXPECT_TRUE(store.remove(kService, "never-saved"));
  EXPECT_EQ(store.find(kService, "ipad-2"), std::nullopt);

  // Deleting every item of one service leaves other services alone.
  ASSERT_TRUE(store.save(kService, "ipad-3", "Third", kFirst));
  EXPECT_TRUE(store.removeAll(kService));
  EXPECT_EQ(store.list(kService), std::vector<SecretItem>{});
  EXPECT_EQ(store.find(kService, "ipad-1"), std::nullopt);
  EXPECT_EQ(store.find(kOtherService, "ipad-1"), kSecond);
  EXPECT_TRUE(store.removeAll(kOtherService));

  // Names that are not text are refused, never cut short onto another item.
  ASSERT_TRUE(store.save(kService, "ipad", "Kept", kFirst));
  EXPECT_FALSE(store.save(kService, std::string("ipad\0evil", 9), "X", kSecond));
  EXPECT_FALSE(store.save(kService, "ipad-\xFF", "X", kSecond));
  EXPECT_FALSE(store.save(kService, "ipad-2", "\xC3", kSecond));
  EXPECT_EQ(store.find(kService, std::string("ipad\0evil", 9)), std::nullopt);
  EXPECT_EQ(store.find(kService, "ipad"), kFirst);
  EXPECT_TRUE(store.removeAll(kService));
}

TEST(SecretStore, MemoryStoreKeepsTheContract) {
  MemorySecretStore store;
  checkContract(store);
}

TEST(SecretStore, MemoryStoreReportsRefusalsAndDeletesThatDidNotHappen) {
  MemorySecretStore store;
  ASSERT_TRUE(store.save(kService, "a", "A", kFirst));
  store.keepOnDelete = true;
  EXPECT_FALSE(store.removeAll(kService));  // the check after the delete finds the item
  store.keepOnDelete = false;
  store.failWrites = true;
  EXPECT_FALSE(store.save(kService, "b", "B", kFirst));
  EXPECT_FALSE(store.removeAll(kService));
  store.failWrites = false;
  store.failReads = true;
  EXPECT_EQ(store.find(kService, "a"), std::nullopt);
  EXPECT_EQ(store.list(kService), std::nullopt);
  EXPECT_FALSE(store.removeAll(kService));  // cannot confirm that none is left
}

// Only inside the throwaway keyring session of tests/cli/secret-store.sh: never the
// user's own keyring.
TEST(SecretStore, SecretServiceKeepsTheContract) {
  if (std::getenv("KESTRUNE_TEST_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "runs from tests/cli/secret-store.sh";
  }
  LibsecretStore store;
  checkContract(store);
}

TEST(SecureRandom, FillsDistinctBytesAndReportsAFailingSource) {
  auto a = randomBytes(32);
  auto b = randomBytes(32);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(randomBytes(0), SecretBytes{});

  setRandomSourceForTesting([](std::uint8_t* buffer, std::size_t count) {
    if (count > 0) buffer[0] = 0x5A;  // a partial fill must not survive the failure
    return EIO;
  });
  std::uint8_t buffer[4] = {1, 2, 3, 4};
  EXPECT_EQ(fillRandomBytes(buffer, sizeof buffer), EIO);
  EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0);
  EXPECT_EQ(randomBytes(16), std::nullopt);
  setRandomSourceForTesting(nullptr);
  EXPECT_TRUE(randomBytes(16).has_value());
}

}  // namespace
