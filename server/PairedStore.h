#pragma once
// The paired iPads: one secret-store item per iPad (account = its device id, label =
// its name, secret = its 32-byte token) under the service "Kestrune paired iPad".
// Tokens travel as standard Base64 and are never logged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

namespace kestrune {

inline constexpr const char* kPairedService = "Kestrune paired iPad";
inline constexpr const char* kLegacyPairedService = "Orbelin paired iPad";
// The earlier list of allowed devices; nothing reads it, forgetting all removes it.
inline constexpr const char* kLegacyAllowedDevicesKey = "allowedDevices";
inline constexpr std::size_t kTokenLength = 32;

using Token = std::vector<std::uint8_t>;

// A new token of 32 secure random bytes, or nothing when the random source failed.
std::optional<Token> makePairToken();

// Standard Base64 with padding: 44 characters for a token.
std::string encodeToken(const Token& token);

// Strict Base64 (only the standard alphabet, a length that is a multiple of 4,
// "=" only as the padding of the last group) that decodes to exactly 32 bytes;
// anything else is nothing.
std::optional<Token> decodeToken(std::string_view text);

class PairedStore {
 public:
  PairedStore(platform::SecretStore& secrets, platform::SettingsStore& settings);

  // Replaces the item of this device (token and name together). True when stored.
  bool savePairedToken(const std::string& deviceId, const std::string& name, const Token& token);

  // The stored token, or nothing (no item, or the store failed).
  std::optional<Token> readPairedToken(const std::string& deviceId);

  // True when `presented` (the Base64 text from the iPad) decodes strictly to 32
  // bytes that equal the stored token, compared in constant time.
  bool tokenMatches(const std::string& deviceId, std::string_view presented);

  // True when at least one iPad is paired; false too when the store cannot answer.
  bool hasPairedIPad();

  // Deletes every paired iPad and the legacy allowed-devices setting, then checks
  // that the store really holds none. False when the store refused or items are
  // left: the caller must tell the user the iPads are not forgotten.
  bool forgetAll();

  // Moves the items of the earlier service name to the current one, keeping
  // account, label and secret; harmless to run at every start. An item whose device
  // already has a current item is left alone, unless the current one holds the same
  // secret (its copy, left by a run that stopped before deleting it): then it goes.
  // On a worker that is being stopped it ends before the next item. (Start-up skips
  // it when KESTRUNE_TEST_QUIET is "1".)
  void migrateKeychainService();

 private:
  platform::SecretStore& secrets_;
  platform::SettingsStore& settings_;
};

}  // namespace kestrune
