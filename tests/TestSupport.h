#pragma once
// Temporary fixture folders for the tests, removed when the test ends, and the deadlines
// of waits for events.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace kestrune::testing {

// A deadline bounds a wait for something that does happen, so it only decides how long a
// broken test takes to fail: it is generous, and it grows by KESTRUNE_TEST_TIME_SCALE,
// which the sanitizer runs set (their programs run several times slower) and which may
// be raised on a slow or busy machine.
inline double timeScale() {
  static const double scale = [] {
    const char* text = std::getenv("KESTRUNE_TEST_TIME_SCALE");
    const double value = text ? std::atof(text) : 1.0;
    return value > 1.0 ? value : 1.0;
  }();
  return scale;
}
inline std::chrono::milliseconds scaled(std::chrono::milliseconds limit) {
  return std::chrono::milliseconds(static_cast<long long>(limit.count() * timeScale()));
}
inline int scaledMs(int ms) { return static_cast<int>(ms * timeScale()); }
inline double scaledSeconds(double seconds) { return seconds * timeScale(); }

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("kestrune-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a file below the folder, creating its parent folders.
  std::filesystem::path write(const std::string& relative, const std::string& bytes) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::filesystem::path mkdir(const std::string& relative) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kestrune::testing
