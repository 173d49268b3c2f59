/*
 * Fills four bytes from getrandom and writes each as two hex digits after the prefix.
 */
#include "model/RandomId.h"

#include <sys/random.h>
#include <cerrno>
#include <cstring>

#include "model/DeckError.h"

namespace kestrune {

std::string randomHexId(std::string_view prefix) {
  unsigned char bytes[4];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      // A signal can interrupt the call before it delivers a byte; try again.
      if (errno == EINTR) continue;
      throw DeckFileError(std::string("no random numbers: ") + std::strerror(errno));
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string id(prefix);
  for (unsigned char b : bytes) {
    // The high half goes first: 0x1a gives "1a".
    id += hex[b >> 4];
    id += hex[b & 15];
  }
  return id;
}

}  // namespace kestrune
