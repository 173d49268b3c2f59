// Advertising for real, through the loopback-only avahi-daemon that
// scripts/services/avahi.sh starts; skipped when it is not running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/Log.h"
#include "platform/linux/AvahiAdvertiser.h"

using namespace kestrune::platform;

namespace {

struct Browsed {
  std::string name;
  int port = 0;
  std::string txt;
};

// avahi-browse writes names with \DDD escapes.
std::string unescape(const std::string& s) {
  // The three digits are decimal, not octal: \032 is 32, a space, and \035 is 35, a hash sign. So
  // "Test\032\0352" becomes "Test #2", the final 2 being an ordinary character.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 3)));
      // Three digits are skipped here and the backslash by the loop's own step.
      i += 3;
    } else if (s[i] == '\\' && i + 1 < s.size()) {
      // A backslash before anything else stands for the character after it; one at the very end is
      // copied as it is.
      out += s[++i];
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<Browsed> browse() {
  std::vector<Browsed> found;
  // -r resolves each service to its port and text, -p gives the semicolon form parsed below, and
  // -t ends the command after the current list. Without -t the read loop would wait on for new
  // services.
  FILE* pipe = ::popen("avahi-browse -rpt _kestrune._tcp 2>/dev/null", "r");
  if (pipe == nullptr) return found;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ';');) fields.push_back(f);
    // getline gives no field after a final semicolon. An empty TXT ends the line that way, leaving
    // nine fields, and the one added here makes the ten required below.
    if (line.back() == ';') fields.emplace_back();
    // "=" lines are resolved: flag;iface;proto;name;type;domain;host;address;port;txt
    if (fields.size() == 10 && fields[0] == "=") {
      found.push_back({unescape(fields[3]), std::stoi(fields[8]), fields[9]});
    }
  }
  ::pclose(pipe);
  return found;
}

// The daemon answers within a moment; give it up to 20 seconds before failing.
std::optional<Browsed> waitFor(const std::string& name, bool present) {
  for (int i = 0; i < 40; ++i) {
    std::optional<Browsed> hit;
    for (const auto& b : browse()) {
      // A service can be listed once per interface and protocol; the last match wins.
      if (b.name == name) hit = b;
    }
    if (hit.has_value() == present) return hit;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // Time ran out, so the result is the opposite of what was awaited: nothing for a name that
  // should be there, and a record with port -1 for one that should be gone, which fails the
  // caller's check.
  return present ? std::nullopt : std::optional<Browsed>(Browsed{name, -1, ""});
}

std::string waitRegistered(const AvahiAdvertiser& advertiser) {
  // Registration completes after start() returns. This waits up to 200 × 50 ms = 10 seconds, then
  // gives the empty name, which fails the caller's comparison.
  for (int i = 0; i < 200 && advertiser.registeredName().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return advertiser.registeredName();
}

class AvahiAdvertiserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("KESTRUNE_TEST_AVAHI_BUS");
    if (std::getenv("KESTRUNE_TEST_AVAHI") == nullptr || bus == nullptr) {
      GTEST_SKIP() << "no test avahi-daemon (run through scripts/run-tests.sh as root)";
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus, 1);
  }
  // The process id keeps test runs going on at the same time from taking each other's name.
  std::string name_ = "KestruneTest-" + std::to_string(::getpid());
};

TEST_F(AvahiAdvertiserTest, AdvertisesOnThePortWithoutTxtAndWithdraws) {
  AvahiAdvertiser advertiser;
  advertiser.start(name_, 41234);
  EXPECT_EQ(waitRegistered(advertiser), name_);
  auto seen = waitFor(name_, true);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->port, 41234);
  EXPECT_EQ(seen->txt, "");

  // A new start replaces the advertisement.
  advertiser.start(name_, 41235);
  EXPECT_EQ(waitRegistered(advertiser), name_);
  // waitFor is content with the name alone and may still see the old port, so it is asked again
  // until 41235 shows. Testing seen first guards the access to its port.
  for (int i = 0; i < 40 && seen && seen->port != 41235; ++i) {
    seen = waitFor(name_, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->port, 41235);

  advertiser.stop();
  EXPECT_EQ(advertiser.registeredName(), "");
  EXPECT_FALSE(waitFor(name_, false).has_value());
}

TEST_F(AvahiAdvertiserTest, ATakenNameGivesWayToAvahisAlternative) {
  AvahiAdvertiser first;
  AvahiAdvertiser second;
  first.start(name_, 41240);
  // The first must hold the name before the second asks for it, or either could end up with the
  // alternative.
  ASSERT_EQ(waitRegistered(first), name_);
  second.start(name_, 41241);
  EXPECT_EQ(waitRegistered(second), name_ + " #2");
  auto other = waitFor(name_ + " #2", true);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->port, 41241);
  EXPECT_EQ(first.registeredName(), name_);
}

// Without a bus (so without a daemon) one line is logged and nothing fails. Run in
// a fresh process: the D-Bus library reads the bus address once per process.
TEST(AvahiAdvertiserNoDaemon, LogsOneLineAndCarriesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the count: 0 for exactly one line, otherwise 10 plus the number, so 12
  // means two. The inner block destroys the advertiser before the count is read, and the sink,
  // which refers to the local counter, is cleared before the exit.
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/kestrune-test-bus", 1);
        int lines = 0;
        kestrune::setLogSink([&](std::string_view) { ++lines; });
        {
          AvahiAdvertiser advertiser;
          advertiser.start("KestruneTest", 41250);
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          advertiser.stop();
        }
        kestrune::setLogSink({});
        std::exit(lines == 1 ? 0 : 10 + lines);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
