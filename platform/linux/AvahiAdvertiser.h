#pragma once
#include <memory>
#include <string>

#include "platform/ServiceAdvertiser.h"

namespace kestrune::platform {

// DNS-SD through the Avahi daemon. Avahi runs its own small thread (a threaded
// poll), so nothing here waits on the Qt event loop and the daemon's answers need no
// main-thread work: the advertiser only logs what happens. Without a running daemon
// it logs one line and advertises once the daemon appears.
class AvahiAdvertiser : public ServiceAdvertiser {
 public:
  AvahiAdvertiser();
  ~AvahiAdvertiser() override;
  AvahiAdvertiser(const AvahiAdvertiser&) = delete;
  AvahiAdvertiser& operator=(const AvahiAdvertiser&) = delete;

  void start(const std::string& name, std::uint16_t port) override;
  void stop() override;

  // The name the service is registered under once the daemon confirmed it (it
  // differs from the one asked for after a collision); empty before that.
  std::string registeredName() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kestrune::platform
