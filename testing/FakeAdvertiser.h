#pragma once
#include <optional>

#include "platform/ServiceAdvertiser.h"

namespace kestrune::platform {

// Remembers what it was asked to advertise; announces nothing.
class FakeAdvertiser : public ServiceAdvertiser {
 public:
  struct Advert {
    std::string name;
    std::uint16_t port = 0;
    bool operator==(const Advert&) const = default;
  };

  void start(const std::string& name, std::uint16_t port) override;
  void stop() override;

  std::optional<Advert> current;  // what is advertised now
  int starts = 0;
  int stops = 0;
};

}  // namespace kestrune::platform
