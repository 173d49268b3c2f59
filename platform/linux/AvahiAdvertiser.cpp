#include "platform/linux/AvahiAdvertiser.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/thread-watch.h>

#include <mutex>

#include "model/Log.h"

namespace kestrune::platform {

// Everything but `registered` is touched only on Avahi's thread, or on the caller's
// thread while that thread is not running.
struct AvahiAdvertiser::State {
  AvahiThreadedPoll* poll = nullptr;
  AvahiClient* client = nullptr;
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

void clientChanged(AvahiClient* client, AvahiClientState clientState, void* data);

bool connect(State& s) {
  int error = 0;
  // NO_FAIL: a missing daemon is waited for instead of failing.
  AvahiClient* client =
      avahi_client_new(avahi_threaded_poll_get(s.poll), AVAHI_CLIENT_NO_FAIL, clientChanged, &s, &error);
  if (client == nullptr) {
    logLine(std::string("the service is not advertised: Avahi is not available (") + avahi_strerror(error) + ")");
    return false;
  }
  s.client = client;
  return true;
}

void addService(State& s, AvahiClient* client);

void groupChanged(AvahiEntryGroup* group, AvahiEntryGroupState groupState, void* data) {
  auto& s = *static_cast<State*>(data);
  switch (groupState) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
      s.setRegistered(s.name);
      logLine("advertised as \"" + s.name + "\"");
      break;
    case AVAHI_ENTRY_GROUP_COLLISION: {
      char* other = avahi_alternative_service_name(s.name.c_str());
      logLine("the name \"" + s.name + "\" is taken; advertising as \"" + other + "\"");
      s.name = other;
      avahi_free(other);
      addService(s, avahi_entry_group_get_client(group));
      break;
    }
    case AVAHI_ENTRY_GROUP_FAILURE:
      logLine(std::string("advertising failed: ") +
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
      logLine(std::string("advertising failed: ") + avahi_strerror(avahi_client_errno(client)));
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
      char* other = avahi_alternative_service_name(s.name.c_str());
      s.name = other;
      avahi_free(other);
      continue;
    }
    if (result >= 0) result = avahi_entry_group_commit(s.group);
    if (result < 0) logLine(std::string("advertising failed: ") + avahi_strerror(result));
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
        logLine("no avahi-daemon is running; the service is advertised once it starts");
        s.toldNoDaemon = true;
      }
      break;
    case AVAHI_CLIENT_FAILURE:
      s.setRegistered("");
      if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
        // The daemon went away: wait for it to come back.
        avahi_client_free(client);
        s.client = nullptr;
        s.group = nullptr;
        connect(s);
      } else {
        logLine(std::string("advertising failed: ") + avahi_strerror(avahi_client_errno(client)));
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
  s.poll = avahi_threaded_poll_new();
  if (s.poll == nullptr) {
    logLine("the service is not advertised: Avahi could not start");
    return;
  }
  // The poll thread is not running yet, so the client may be made right here.
  if (!connect(s) || avahi_threaded_poll_start(s.poll) < 0) {
    if (s.client != nullptr) {
      logLine("the service is not advertised: Avahi could not start");
      avahi_client_free(s.client);
      s.client = nullptr;
    }
    avahi_threaded_poll_free(s.poll);
    s.poll = nullptr;
  }
}

void AvahiAdvertiser::stop() {
  State& s = *state_;
  if (s.poll == nullptr) return;
  avahi_threaded_poll_stop(s.poll);
  // Freeing the client frees its entry group, which withdraws the service.
  if (s.client != nullptr) avahi_client_free(s.client);
  avahi_threaded_poll_free(s.poll);
  s.client = nullptr;
  s.group = nullptr;
  s.poll = nullptr;
  s.setRegistered("");
}

std::string AvahiAdvertiser::registeredName() const {
  std::lock_guard lock(state_->mutex);
  return state_->registered;
}

}  // namespace kestrune::platform
