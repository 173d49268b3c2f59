#pragma once
// A private PulseAudio daemon for one test: two null sinks ("speakers", "headphones")
// and a null source ("mic"), anonymous access on a socket in its own runtime folder,
// HOME and XDG folders below the given root. It can be stopped and started again on
// the same socket. `pactl` talks to it.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/TestSupport.h"
#include "tests/platform/ChildProcess.h"

namespace kestrune::test {

class PulseServer {
 public:
  explicit PulseServer(const std::filesystem::path& root) : root_(root) {
    for (const char* sub : {"home", "run", "config", "data", "state"}) std::filesystem::create_directories(root_ / sub);
    ::chmod((root_ / "run").c_str(), 0700);
  }
  ~PulseServer() { stop(); }

  static bool available() { return runProgram({"sh", "-c", "command -v pulseaudio && command -v pactl"}).status == 0; }

  std::string address() const { return "unix:" + (root_ / "run" / "pulse" / "native").string(); }

  // What the daemon and pactl run with.
  std::vector<std::string> environment() const {
    return {"HOME=" + (root_ / "home").string(),
            "XDG_RUNTIME_DIR=" + (root_ / "run").string(),
            "XDG_CONFIG_HOME=" + (root_ / "config").string(),
            "XDG_DATA_HOME=" + (root_ / "data").string(),
            "XDG_STATE_HOME=" + (root_ / "state").string(),
            "PULSE_SERVER=" + address(),
            "DBUS_SESSION_BUS_ADDRESS=disabled:",
            "LC_ALL=C"};
  }

  // Starts the daemon and waits until it answers (at most ten seconds).
  bool start() {
    stop();
    process_ =
        ChildProcess({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                      "--use-pid-file=no", "--load=module-native-protocol-unix auth-anonymous=1",
                      "--load=module-null-sink sink_name=speakers sink_properties=device.description=Speakers",
                      "--load=module-null-sink sink_name=headphones sink_properties=device.description=Headphones",
                      "--load=module-null-source source_name=mic description=Mic"},
                     environment(), (root_ / "pulseaudio.log").string());
    for (int i = 0; i < kestrune::testing::scaledMs(400); ++i) {
      if (!process_.running()) return false;
      if (pactl({"info"}).status == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void stop() { process_.stop(); }

  RunResult pactl(std::vector<std::string> args) const {
    args.insert(args.begin(), "pactl");
    return runProgram(std::move(args), environment());
  }
  // pactl's output without the final line break.
  std::string ask(std::vector<std::string> args) const {
    auto out = pactl(std::move(args)).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }

 private:
  std::filesystem::path root_;
  ChildProcess process_;
};

}  // namespace kestrune::test
