/*
 * Makes pairing codes from the kernel's random bytes and checks what a user types against them.
 * makePairCode draws 16 symbols, groupedCode splits them for display, and normalizeCode turns
 * typed text back into the plain form. PairWindow ties these together: it holds one plain code and
 * limits tries by time and number.
 */
#pragma once
// Private stand-in for pairing codes and secure random bytes, used only until the
// shared versions are merged in.
#include <sys/random.h>

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrune::standin {

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from `got` until the buffer is full. Returns -1 on another error, when the buffer may
// be partly filled.
inline int fillRandomBytes(unsigned char* buf, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    ssize_t n = getrandom(buf + got, count - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

inline const std::string& codeAlphabet() {
  static const std::string a = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  return a;
}

inline std::optional<std::string> makePairCode() {
  unsigned char bytes[16];
  if (fillRandomBytes(bytes, 16) != 0) return std::nullopt;
  std::string code;
  // The low five bits pick one of 32 symbols, each equally likely since 256 is a multiple of 32.
  // Byte 0xFF gives index 31, "Z".
  for (unsigned char b : bytes) code.push_back(codeAlphabet()[b & 0x1F]);
  return code;
}

inline std::string groupedCode(const std::string& code) {
  std::string out;
  for (std::size_t i = 0; i < code.size(); i += 4) {
    if (i) out += "-";
    out += code.substr(i, 4);
  }
  return out;
}

inline std::optional<std::string> normalizeCode(const std::string& typed) {
  std::string out;
  for (unsigned char c : typed) {
    if (c == '-' || std::isspace(c)) continue;
    // Upper case comes first so that "o", "i" and "l" also reach the replacements below.
    c = static_cast<unsigned char>(std::toupper(c));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    out.push_back(static_cast<char>(c));
  }
  if (out.size() != 16) return std::nullopt;
  for (char c : out)
    if (codeAlphabet().find(c) == std::string::npos) return std::nullopt;
  return out;
}

inline bool constantTimeEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char acc = 0;
  // Differences are gathered over the whole length instead of stopping at the first, so the time
  // does not tell where the strings part.
  for (std::size_t i = 0; i < a.size(); ++i) acc |= static_cast<unsigned char>(a[i] ^ b[i]);
  return acc == 0;
}

struct PairWindow {
  std::string code;
  double expires = 0;
  int attempts = 0;
  PairWindow(std::string c, double now) : code(std::move(c)), expires(now + 300) {}
  bool attempt(const std::string& typed, double now) {
    if (!(now < expires)) return false;
    if (attempts > 4) return false;
    // Counted before the text is checked, so a malformed code uses up a try as well. Five tries
    // pass the test above; the sixth is refused.
    ++attempts;
    auto n = normalizeCode(typed);
    return n && constantTimeEqual(*n, code);
  }
};

}  // namespace kestrune::standin
