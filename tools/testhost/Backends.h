#pragma once
// Which desktop services the test host runs over the real Linux backends (the X display,
// AT-SPI, logind, the portal, xdg-open, PulseAudio, MPRIS, HTTPS, GeoClue, Evolution
// Data Server, the clipboard in its environment) rather than over fakes.
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "testing/DesktopBackends.h"
#include "testing/FakeDesktop.h"
#include "testing/StandIns.h"

namespace kestrune::testhost {

// Every service that can be real, in the order --help lists them.
const std::set<std::string>& realServiceNames();
// Those of --real-desktop: all but the data sources.
std::set<std::string> realDesktopNames();

// The services of a comma-separated list such as "keys,menus"; an error text naming
// the first unknown or empty entry.
std::optional<std::set<std::string>> parseRealServices(const std::string& list, std::string& error);

// The part of --help that describes --real.
extern const char* const realBackendsHelp;

// The chosen real backends and the fakes for the rest. Needs the QCoreApplication (the
// D-Bus backends) and outlives the services built over it.
// Where the real HTTPS client sends every request, for tests: the authority its local
// server's certificate comes from (PEM file) and that server's https origin.
struct TestHttps {
  std::string caFile;
  std::string origin;
};

class SelectedBackends {
 public:
  // Fails (see error()) when a real HTTPS client is chosen without a readable CA and an
  // https origin: the test host never talks to the real services.
  SelectedBackends(platform::FakeDesktop& fakes, const std::set<std::string>& real, const TestHttps& https = {});
  ~SelectedBackends();
  SelectedBackends(const SelectedBackends&) = delete;
  SelectedBackends& operator=(const SelectedBackends&) = delete;

  platform::DesktopBackends backends() const;
  bool isReal(const std::string& name) const { return real_.count(name) > 0; }
  const std::optional<std::string>& error() const { return error_; }

 private:
  struct Real;
  platform::FakeDesktop& fakes_;
  std::set<std::string> real_;
  std::unique_ptr<Real> d;
  std::optional<std::string> error_;
};

}  // namespace kestrune::testhost
