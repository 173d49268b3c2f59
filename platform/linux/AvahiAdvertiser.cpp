#include "platform/linux/AvahiAdvertiser.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <mutex>

#include "platform/Logging.h"
#include "platform/linux/GHandles.h"

namespace kestrune::platform {

// Everything but `registered` is touched only on Avahi's thread, or on the caller's
// thread while that thread is not running.
struct AvahiAdvertiser::State {
  // The poll outlives the client made on it; freeing the client frees its entry group.
  std::unique_ptr<AvahiThreadedPoll, Releaser<avahi_threaded_poll_free>> poll;
  std::unique_ptr<AvahiClient, Releaser<avahi_client_free>> client;
  AvahiEntryGroup* group = nullptr;
  std::string name;
  std::uint16_t port = 0;
  bool toldNoDaemon = false;

  mutable std::mutex mutex;
  std::string registered;

  void setRegistered(const std::string& value) {
    std::lock_guard lock(mutex);
    registered = value;
  }
};

namespace {

using State = AvahiAdvertiser::State;
// A text Avahi allocated.
using AvahiText = std::unique_ptr<char, Releaser<avahi_free>>;

void clientChanged(AvahiClient* client, AvahiClientState clientState, void* data);

bool connect(State& s) {
  int error = 0;
  // NO_FAIL: a missing daemon is waited for instead of failing.
  AvahiClient* client =
      avahi_client_new(avahi_threaded_poll_get(s.poll.get()), AVAHI_CLIENT_NO_FAIL, clientChanged, &s, &error);
  if (client == nullptr) {
    logWarning(lcAdvertiser(),
               std::string("the service is not advertised: Avahi is not available (") + avahi_strerror(error) + ")");
    return false;
  }
  s.client.reset(client);
  return true;
}

void addService(State& s, AvahiClient* client);

void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState groupState, void* data) {
  auto& s = *static_cast<State*>(data);
  switch (groupState) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
      s.setRegistered(s.name);
      logInfo(lcAdvertiser(), "advertised as \"" + s.name + "\"");
      break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
      const AvahiText other(avahi_alternative_service_name(s.name.c_str()));
      logInfo(lcAdvertiser(), "the name \"" + s.name + "\" is taken; advertising as \"" + other.get() + "\"");
      s.name = other.get();
      addService(s, avahi_entry_group_get_client(group));
      break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
      logWarning(lcAdvertiser(), std::string("advertising failed: ") +
                                     avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
      break;
    default:
      break;
  }
}

void addService(State& s, AvahiClient* client) {
  s.setRegistered("");
  if (s.group == nullptr) {
    s.group = avahi_entry_group_new(client, groupChanged, &s);
    if (s.group == nullptr) {
      logWarning(lcAdvertiser(), std::string("advertising failed: ") + avahi_strerror(avahi_client_errno(client)));
      return;
    }
  } else {
    avahi_entry_group_reset(s.group);
  }
  for (;;) {
    // No TXT record: the trailing null ends an empty list.
    int result = avahi_entry_group_add_service(s.group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                               s.name.c_str(), kServiceType, nullptr, nullptr, s.port, nullptr);
    if (result == AVAHI_ERR_COLLISION) {
      const AvahiText other(avahi_alternative_service_name(s.name.c_str()));
      s.name = other.get();
      continue;
    }
    if (result >= 0) result = avahi_entry_group_commit(s.group);
    if (result < 0) logWarning(lcAdvertiser(), std::string("advertising failed: ") + avahi_strerror(result));
    return;
  }
}

void clientChanged(AvahiClient* client, AvahiClientState clientState, void* data) {
  auto& s = *static_cast<State*>(data);
  switch (clientState) {
    case AVAHI_CLIENT_S_RUNNING:
      // Called from avahi_client_new too, before `s.client` is set: use `client`.
      addService(s, client);
      break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
      // The host name is being (re)registered; the service follows once it runs.
      if (s.group != nullptr) avahi_entry_group_reset(s.group);
      s.setRegistered("");
      break;
    case AVAHI_CLIENT_CONNECTING:
      if (!s.toldNoDaemon) {
        logInfo(lcAdvertiser(), "no avahi-daemon is running; the service is advertised once it starts");
        s.toldNoDaemon = true;
      }
      break;
    case AVAHI_CLIENT_FAILURE:
      s.setRegistered("");
      if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
        // The daemon went away: wait for it to come back. The client that failed is
        // the one made last (a new one reports no failure while it is being made).
        s.client.reset();
        s.group = nullptr;
        connect(s);
      } else {
        logWarning(lcAdvertiser(), std::string("advertising failed: ") + avahi_strerror(avahi_client_errno(client)));
      }
      break;
  }
}

}  // namespace

AvahiAdvertiser::AvahiAdvertiser() : state_(std::make_unique<State>()) {}

AvahiAdvertiser::~AvahiAdvertiser() { stop(); }

void AvahiAdvertiser::start(const std::string& name, std::uint16_t port) {
  stop();
  State& s = *state_;
  s.name = fitServiceName(name);
  s.port = port;
  s.toldNoDaemon = false;
  s.poll.reset(avahi_threaded_poll_new());
  if (s.poll == nullptr) {
    logWarning(lcAdvertiser(), "the service is not advertised: Avahi could not start");
    return;
  }
  // The poll thread is not running yet, so the client may be made right here.
  if (!connect(s) || avahi_threaded_poll_start(s.poll.get()) < 0) {
    if (s.client != nullptr) logWarning(lcAdvertiser(), "the service is not advertised: Avahi could not start");
    s.client.reset();
    s.poll.reset();
  }
}

void AvahiAdvertiser::stop() {
  State& s = *state_;
  if (s.poll == nullptr) return;
  avahi_threaded_poll_stop(s.poll.get());
  // Freeing the client frees its entry group, which withdraws the service.
  s.client.reset();
  s.group = nullptr;
  s.poll.reset();
  s.setRegistered("");
}

std::string AvahiAdvertiser::registeredName() const {
  std::lock_guard lock(state_->mutex);
  return state_->registered;
}

}  // namespace kestrune::platform
