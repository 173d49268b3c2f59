#pragma once
// Announcing the listener on the local network (DNS-SD), so the iPad finds it.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrune::platform {

inline constexpr const char* kServiceType = "_kestrune._tcp";

class ServiceAdvertiser {
 public:
  virtual ~ServiceAdvertiser() = default;

  // Advertises `name` of kServiceType on `port`, with no TXT record, replacing any
  // earlier advertisement of this object. It never fails to its caller: when the
  // network's name service is missing it says so in one log line and the program
  // serves anyway. A name taken by another host gives way to an alternative name.
  virtual void start(const std::string& name, std::uint16_t port) = 0;

  // Withdraws the advertisement; harmless when none is running.
  virtual void stop() = 0;
};

// The name to advertise: the pretty host name, else the host name, else "Mac".
std::string advertisedHostName();

// PRETTY_HOSTNAME from a machine-info file (shell-style assignments), or "" when
// the file or the entry is missing.
std::string prettyHostName(const std::filesystem::path& machineInfo = "/etc/machine-info");

// A service name fits one DNS label (63 bytes); a longer one is cut at a character
// boundary.
std::string fitServiceName(const std::string& name);

}  // namespace kestrune::platform
