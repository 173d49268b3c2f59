/*
 * Fills buffers with random bytes from a replaceable source, the kernel by default. Both ways of
 * asking go through one atomic pointer, so a replacement applies from the next call.
 */
#include "platform/SecureRandom.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace kestrune::platform {

namespace {

int kernelRandom(std::uint8_t* buffer, std::size_t count) {
  std::size_t filled = 0;
  // The kernel may return fewer bytes than asked: 256 of 300 leaves 44 for the next round.
  while (filled < count) {
    // Flags 0: read the urandom pool, blocking only until it has been seeded once.
    ssize_t got = ::getrandom(buffer + filled, count - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    filled += static_cast<std::size_t>(got);
  }
  return 0;
}

std::atomic<RandomSource> source{&kernelRandom};

}  // namespace

int fillRandomBytes(std::uint8_t* buffer, std::size_t count) {
  int status = source.load()(buffer, count);
  // Wipes a partial fill; callers must check the status.
  if (status != 0) std::memset(buffer, 0, count);
  return status;
}

void setRandomSourceForTesting(RandomSource replacement) {
  source.store(replacement != nullptr ? replacement : &kernelRandom);
}

std::optional<std::vector<std::uint8_t>> randomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  if (fillRandomBytes(bytes.data(), count) != 0) return std::nullopt;
  return bytes;
}

}  // namespace kestrune::platform
