/*
 * Checks how the folder functions turn environment variables into paths: an absolute value is
 * used, anything else gives way to a default, and the lists drop their relative and empty entries.
 * Each test changes the real process environment through a local Environment, whose destructor
 * restores it, so one test's values do not reach the next. The loops set a variable and call again
 * in the same process, so the functions have to read the environment on each call.
 */
#include "platform/XdgFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace kestrune::platform;
namespace fs = std::filesystem;

namespace {

// Sets the variables for the test and puts the process's own values back afterwards.
class Environment {
 public:
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change of a name is recorded. The loops set the same variable several times,
    // and saving again would replace the process's own value with one of the test's.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST(XdgFolders, AHomeVariableCountsOnlyWhenAbsolute) {
  Environment env;
  env.set("HOME", "/home/u");
  struct Case {
    const char* variable;
    fs::path (*folder)();
    const char* fallback;
  };
  const Case folders[] = {
      {"XDG_DATA_HOME", dataHome, "/home/u/.local/share"},
      {"XDG_CONFIG_HOME", configHome, "/home/u/.config"},
      {"XDG_CACHE_HOME", cacheHome, "/home/u/.cache"},
  };
  const struct {
    std::optional<std::string> value;
    bool used;
  } values[] = {
      {std::nullopt, false}, {"", false}, {"relative/folder", false}, {"./here", false}, {"/srv/x", true},
  };
  for (const auto& f : folders) {
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(f.variable) + "=" + v.value.value_or("(unset)"));
      env.set(f.variable, v.value);
      // `*v.value` is evaluated only where `used` is true, and that row has a value.
      EXPECT_EQ(f.folder(), v.used ? fs::path(*v.value) : fs::path(f.fallback));
    }
  }
}

TEST(XdgFolders, TheListsKeepTheirAbsoluteEntriesInOrder) {
  Environment env;
  struct Case {
    std::optional<std::string> value;
    std::vector<fs::path> data, config;  // for XDG_DATA_DIRS and XDG_CONFIG_DIRS
  };
  const std::vector<fs::path> dataDefault{"/usr/local/share", "/usr/share"}, configDefault{"/etc/xdg"};
  // "rel:/b::/a/" splits into "rel", "/b", "" and "/a/"; the first and third go, and "/a/" keeps
  // its trailing slash.
  const Case cases[] = {
      {std::nullopt, dataDefault, configDefault},
      {"", dataDefault, configDefault},
      {"/b:/a", {"/b", "/a"}, {"/b", "/a"}},
      {"rel:/b::/a/", {"/b", "/a/"}, {"/b", "/a/"}},
      // Set, but with nothing usable: no folders rather than the defaults.
      {"relative", {}, {}},
      {":", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    env.set("XDG_DATA_DIRS", c.value);
    env.set("XDG_CONFIG_DIRS", c.value);
    EXPECT_EQ(dataDirs(), c.data);
    EXPECT_EQ(configDirs(), c.config);
  }
}

TEST(XdgFolders, AHomeThatIsNotAbsoluteComesFromThePasswordDatabase) {
  Environment env;
  env.set("XDG_CONFIG_HOME", std::nullopt);
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_TRUE(pw && pw->pw_dir);
  // Copied at once, because getpwuid returns static storage that a later lookup may overwrite.
  const std::string own = pw->pw_dir;
  for (const auto& home : std::vector<std::optional<std::string>>{std::nullopt, "", "relative"}) {
    SCOPED_TRACE(home.value_or("(unset)"));
    env.set("HOME", home);
    EXPECT_EQ(homeFolder(), own);
    EXPECT_EQ(configHome(), fs::path(own) / ".config");
  }
  env.set("HOME", "/home/u");
  EXPECT_EQ(homeFolder(), "/home/u");
}
