#include "server/PairedStore.h"

#include <array>

#include "platform/MainThread.h"
#include "platform/SecureRandom.h"
#include "server/PairingCodes.h"

namespace kestrune {

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<Token> makePairToken() { return platform::randomBytes(kTokenLength); }

std::string encodeToken(const Token& token) {
  std::string text;
  text.reserve((token.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < token.size(); i += 3) {
    std::uint32_t group = std::uint32_t(token[i]) << 16;
    if (i + 1 < token.size()) group |= std::uint32_t(token[i + 1]) << 8;
    if (i + 2 < token.size()) group |= token[i + 2];
    text += kBase64[(group >> 18) & 63];
    text += kBase64[(group >> 12) & 63];
    text += i + 1 < token.size() ? kBase64[(group >> 6) & 63] : '=';
    text += i + 2 < token.size() ? kBase64[group & 63] : '=';
  }
  return text;
}

std::optional<Token> decodeToken(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  Token bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      std::size_t at = i + j;
      int value = at >= text.size() - padding ? 0 : base64Value(text[at]);
      if (value < 0) return std::nullopt;  // a stray "=", white space or any other byte
      group = group << 6 | std::uint32_t(value);
    }
    bytes.push_back(std::uint8_t(group >> 16));
    bytes.push_back(std::uint8_t(group >> 8));
    bytes.push_back(std::uint8_t(group));
  }
  bytes.resize(bytes.size() - padding);
  if (bytes.size() != kTokenLength) return std::nullopt;
  return bytes;
}

PairedStore::PairedStore(platform::SecretStore& secrets, platform::SettingsStore& settings)
    : secrets_(secrets), settings_(settings) {}

bool PairedStore::savePairedToken(const std::string& deviceId, const std::string& name, const Token& token) {
  return secrets_.save(kPairedService, deviceId, name, token);
}

std::optional<Token> PairedStore::readPairedToken(const std::string& deviceId) {
  return secrets_.find(kPairedService, deviceId);
}

bool PairedStore::tokenMatches(const std::string& deviceId, std::string_view presented) {
  auto decoded = decodeToken(presented);
  if (!decoded) return false;
  auto stored = readPairedToken(deviceId);
  if (!stored) return false;
  return constantTimeEqual(*decoded, *stored);
}

bool PairedStore::hasPairedIPad() {
  auto items = secrets_.list(kPairedService);
  return items && !items->empty();
}

bool PairedStore::forgetAll() {
  bool gone = secrets_.removeAll(kPairedService);
  settings_.remove(kLegacyAllowedDevicesKey);
  return gone;
}

void PairedStore::migrateKeychainService() {
  auto legacy = secrets_.list(kLegacyPairedService);
  if (!legacy) return;
  for (const auto& item : *legacy) {
    // The program is quitting: the items left move at the next start.
    if (platform::workerStopping()) return;
    auto secret = secrets_.find(kLegacyPairedService, item.account);
    if (!secret) continue;
    if (auto current = secrets_.find(kPairedService, item.account)) {
      // A newer pairing wins. The same secret is this item's copy from a run that ended
      // before the old one went: now it goes.
      if (*current == *secret) secrets_.remove(kLegacyPairedService, item.account);
      continue;
    }
    // A question cut short by the stop may have answered "none": write nothing on it.
    if (platform::workerStopping()) return;
    // The old item goes only once the new one is stored: nothing is lost on failure.
    if (secrets_.save(kPairedService, item.account, item.label, *secret)) {
      secrets_.remove(kLegacyPairedService, item.account);
    }
  }
}

}  // namespace kestrune
