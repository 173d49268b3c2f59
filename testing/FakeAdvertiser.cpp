/*
 * Keeps the latest start as the current advert; a stop counts only when it ends one.
 */
#include "testing/FakeAdvertiser.h"

namespace kestrune::platform {

void FakeAdvertiser::start(const std::string& name, std::uint16_t port) {
  current = Advert{name, port};
  ++starts;
}

void FakeAdvertiser::stop() {
  if (current) ++stops;
  current.reset();
}

}  // namespace kestrune::platform
