/*
 * Checks both halves of installing the connector: copying the shipped folder next to the deck
 * file, and registering that copy by a shell script that calls the claude tool. The script runs
 * for real against a fake claude found first on PATH, which logs its arguments, or goes to a
 * recording runner that starts nothing. FakeClaude works through the process environment, which
 * child processes inherit, so it has to exist before the install runs. The other tests cover
 * quoting and shortening of text, and the shipped plugin with its Python hook.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "TestPaths.h"
#include "platform/linux/PosixProcessRunner.h"
#include "server/ConnectorInstall.h"
#include "tests/TestSupport.h"

using namespace kestrune;
namespace fs = std::filesystem;
using kestrune::testing::TempFolder;

namespace {

// Makes missing parent folders and replaces an existing file. The temporary stream closes at the
// end of the statement, so the text is on file before a child process looks for it.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets environment variables for one test and puts the old values back.
struct ScopedEnv {
  // One entry per call of set, with repeated names kept.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    // Newest first, because a name can be saved twice. If FAKE_CLAUDE_MODE was absent and is set
    // to "ok" and then "fail", the entries are absent and "ok"; undoing them backwards ends with
    // the variable unset, while going forwards would leave "ok" behind.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }
};

// A stand-in for the claude command-line tool: it logs each call's arguments, one per
// line, and behaves as FAKE_CLAUDE_MODE says when asked to install.
struct FakeClaude {
  // Declared before `env` and `log`: `log` is built from its path, and on destruction the
  // environment is restored before the folder goes.
  TempFolder dir;
  ScopedEnv env;
  fs::path log = dir.path() / "calls.log";
  FakeClaude() {
    auto bin = dir.path() / "bin";
    // Only a call whose second argument is "install" obeys the mode; the marketplace and uninstall
    // calls are logged and succeed. "fail" writes 600 x and then 400 y to standard error and exits
    // with 3, and "hang" outlasts the short limit its test sets.
    write(bin / "claude",
          "#!/bin/sh\n"
          "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_CLAUDE_LOG\"; done\n"
          "printf -- '--\\n' >> \"$FAKE_CLAUDE_LOG\"\n"
          "[ \"$2\" = install ] || exit 0\n"
          "case \"$FAKE_CLAUDE_MODE\" in\n"
          "  fail) i=0; while [ $i -lt 600 ]; do printf x >&2; i=$((i+1)); done\n"
          "        i=0; while [ $i -lt 400 ]; do printf y >&2; i=$((i+1)); done; exit 3 ;;\n"
          "  hang) sleep 30 ;;\n"
          "esac\n"
          "exit 0\n");
    // A freshly written file is not executable, and the shell could not run it as a command.
    fs::permissions(bin / "claude", fs::perms::owner_all);
    env.set("HOME", (dir.path() / "home").string());  // keeps a real claude in ~/.local/bin out
    // The fake comes first so that it wins over an installed claude; the system folders stay for
    // tools such as sleep.
    env.set("PATH", bin.string() + ":/usr/bin:/bin");
    env.set("FAKE_CLAUDE_LOG", log.string());
    env.set("FAKE_CLAUDE_MODE", "ok");
  }
};

}  // namespace

TEST(ConnectorInstall, SucceedsAndHandsThePathOverIntact) {
  FakeClaude claude;
  TempFolder work;
  // Blanks, both quote characters and command substitutions: all must arrive as written
  // and nothing in them may run.
  auto trap = work.path() / "PWNED";
  auto target = work.path() / ("Kestrune 'deck' \"x\" $(touch " + trap.string() + ") `touch " + trap.string() + "`");
  fs::create_directories(target);

  platform::PosixProcessRunner runner;
  auto outcome = runConnectorInstall(runner, target);
  EXPECT_TRUE(outcome.done) << outcome.errorOutput;
  EXPECT_FALSE(fs::exists(trap));
  // The log has one argument per line and "--" after each call, so this pins four calls in their
  // order. The target standing unbroken on its line shows that it arrived as a single argument.
  EXPECT_EQ(read(claude.log),
            "plugin\nuninstall\norbelin-connector@orbelin\n--scope\nuser\n--\n"
            "plugin\nmarketplace\nremove\norbelin\n--\n"
            "plugin\nmarketplace\nadd\n" +
                target.string() +
                "\n--\n"
                "plugin\ninstall\nkestrune-connector@kestrune\n--scope\nuser\n--\n");
}

TEST(ConnectorInstall, FailureShowsTheCommandsAndTheTailOfTheErrorOutput) {
  FakeClaude claude;
  claude.env.set("FAKE_CLAUDE_MODE", "fail");
  auto target = claude.dir.path() / "it's here";
  platform::PosixProcessRunner runner;
  auto outcome = runConnectorInstall(runner, target);
  EXPECT_FALSE(outcome.done);
  // The outcome keeps all 1000 characters; shortening is left to connectorFailureInfo.
  EXPECT_EQ(outcome.errorOutput, std::string(600, 'x') + std::string(400, 'y'));

  auto commands = connectorCommandsText(target);
  // A single quote cannot stand inside single quotes, so "it's" becomes 'it'\''s': close the
  // quotes, add an escaped quote, open them again.
  EXPECT_EQ(commands, "claude plugin marketplace add '" + claude.dir.path().string() +
                          "/it'\\''s here'\nclaude plugin install kestrune-connector@kestrune --scope user");
  // Only the last 400 characters are shown. The x run ends exactly where the y run begins, so
  // keeping a single character more would let an x through.
  EXPECT_EQ(connectorFailureInfo(commands, outcome.errorOutput),
            "Run these in Terminal instead:\n\n" + commands + "\n\n" + std::string(400, 'y'));

  // A shell that cannot be started fails with nothing to show.
  auto missing = runConnectorInstall(runner, target, 300, "/nonexistent/kestrune-sh");
  EXPECT_FALSE(missing.done);
  EXPECT_EQ(missing.errorOutput, "");

  // A tool that never ends is stopped at the time limit, with everything it started.
  claude.env.set("FAKE_CLAUDE_MODE", "hang");
  // Half a second instead of the 300 that the recording test sees by default, so the fake's sleep
  // is cut off early.
  auto hung = runConnectorInstall(runner, target, 0.5);
  EXPECT_FALSE(hung.done);
  EXPECT_NE(hung.errorOutput.find("stopped"), std::string::npos);
}

TEST(ConnectorInstall, RunsTheShellThroughTheRunnerItIsGiven) {
  // The runner's outcomes and what the install makes of them; no process starts.
  struct Recording : platform::ProcessRunner {
    std::vector<platform::ProcessSpec> specs;
    platform::ProcessOutcome outcome;
    platform::ProcessOutcome run(const platform::ProcessSpec& spec) override {
      specs.push_back(spec);
      return outcome;
    }
    std::optional<std::string> launchDetached(const platform::ProcessSpec&) override { return "not here"; }
  };
  auto given = [](bool started, std::optional<int> status, bool stopped, std::string errorText) {
    platform::ProcessOutcome o;
    o.started = started;
    o.status = status;
    o.stopped = stopped;
    o.errorText = std::move(errorText);
    // The table expects an empty error output for this case, so the start error is not passed on
    // to the user.
    if (!started) o.startError = "no shell";
    return o;
  };
  // Only a started shell with status 0 counts as done. Error text passes through unchanged, except
  // that a stopped run gets a closing sentence on a new line: "slow" becomes "slow", a line break
  // and the notice.
  struct Case {
    platform::ProcessOutcome given;
    bool done;
    std::string errorOutput;
  } cases[] = {
      {given(false, std::nullopt, false, ""), false, ""},
      {given(true, 0, false, ""), true, ""},
      {given(true, 3, false, "install exploded\n"), false, "install exploded\n"},
      {given(true, std::nullopt, true, "slow"), false, "slow\nThe install was stopped after 300 seconds."},
  };

  const fs::path target = "/home/someone/.local/share/kestrune/ClaudeConnector";
  for (const auto& c : cases) {
    Recording runner;
    runner.outcome = c.given;
    auto outcome = runConnectorInstall(runner, target);
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(runner.specs.size(), 1u);
    const auto& spec = runner.specs[0];
    EXPECT_EQ(spec.program, "/bin/sh");
    // With sh -c, the argument after the script becomes $0 and the next one $1. The "_" fills $0,
    // so the path arrives as $1 and never becomes part of the script's text.
    EXPECT_EQ(spec.arguments, (std::vector<std::string>{"-c", connectorInstallScript, "_", target.string()}));
    EXPECT_EQ(spec.timeLimit, 300);
    EXPECT_GT(spec.keepErrorBytes, 0u);
    EXPECT_EQ(outcome.done, c.done);
    EXPECT_EQ(outcome.errorOutput, c.errorOutput);
  }
}

// Each text goes through a real shell and must come back byte for byte. printf '%s' adds no
// newline and does not interpret its argument, so a difference can only come from the quoting.
TEST(ConnectorInstall, ShellQuoteSurvivesAPosixShell) {
  for (std::string text : {"", "plain", "it's", "a  b", "''", "$(echo no) `echo no` \"q\" \\ $HOME *", "line\nbreak"}) {
    auto quoted = shellQuote(text);
    std::string cmd = "printf '%s' " + quoted;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    EXPECT_EQ(out, text) << quoted;
  }
}

TEST(ConnectorInstall, LastCharactersCountsUserPerceivedCharacters) {
  // `count` is in characters, not bytes: one character of "xe\xcc\x81" is its last three bytes.
  struct Case {
    std::string text;
    std::size_t count;
    std::string want;
  };
  // The literals with an invalid byte are split before "b", since "b" is a hex digit and would
  // otherwise be read as part of the escape.
  for (const auto& c : std::vector<Case>{
           {"abc", 400, "abc"},
           {"abcdef", 2, "ef"},
           {"xe\xcc\x81", 1, "e\xcc\x81"},  // e + combining acute is one character
           {"a\xff"
            "b",
            2,
            "\xef\xbf\xbd"
            "b"},  // an invalid byte reads as U+FFFD
       })
    EXPECT_EQ(lastCharacters(c.text, c.count), c.want);
}

TEST(ConnectorCopy, CopiesWholeReplacesAndReportsFailures) {
  TempFolder dir;
  auto resource = dir.path() / "share" / "ClaudeConnector";
  write(resource / ".claude-plugin" / "marketplace.json", "{}");
  write(resource / "plugin" / "hook.py", "print()");
  auto deck = dir.path() / "data" / "Kestrune" / "deck.json";  // its folder does not exist yet

  // No folder at all and a path that does not exist give the same message.
  EXPECT_EQ(copyConnector(std::nullopt, deck), "the connector is missing from the app");
  EXPECT_EQ(copyConnector(dir.path() / "nowhere", deck), "the connector is missing from the app");

  // The result is an error text, so nullopt means the copy succeeded.
  EXPECT_EQ(copyConnector(resource, deck), std::nullopt);
  auto target = connectorTarget(deck);
  EXPECT_EQ(target, dir.path() / "data" / "Kestrune" / "ClaudeConnector");
  EXPECT_EQ(read(target / "plugin" / "hook.py"), "print()");

  // An earlier copy is replaced, not merged into.
  write(target / "stale.txt", "old");
  EXPECT_EQ(copyConnector(resource, deck), std::nullopt);
  EXPECT_FALSE(fs::exists(target / "stale.txt"));
  EXPECT_TRUE(fs::exists(target / ".claude-plugin" / "marketplace.json"));

  // The deck's folder cannot be made where a file stands.
  write(dir.path() / "blocked", "");
  auto err = copyConnector(resource, dir.path() / "blocked" / "deck.json");
  ASSERT_TRUE(err);
  // Only the start of the message is compared, leaving the rest free to vary.
  EXPECT_EQ(err->rfind("Couldn't create the folder", 0), 0u) << *err;
}

TEST(ConnectorCopy, FindsTheShippedFolder) {
  TempFolder dir;
  write(dir.path() / "bin" / "kestrune", "");
  fs::create_directories(dir.path() / "share" / "kestrune" / "ClaudeConnector");
  // The data is found from the program's own path: from bin/kestrune up one level and down into
  // share/kestrune.
  EXPECT_EQ(connectorResourceFolder(dir.path() / "bin" / "kestrune"),
            dir.path() / "share" / "kestrune" / "ClaudeConnector");
  // A data folder without the connector, and a program with no data folder at all.
  write(dir.path() / "bare" / "bin" / "kestrune", "");
  fs::create_directories(dir.path() / "bare" / "share" / "kestrune");
  EXPECT_EQ(connectorResourceFolder(dir.path() / "bare" / "bin" / "kestrune"), std::nullopt);
  write(dir.path() / "lone" / "bin" / "kestrune", "");
  EXPECT_EQ(connectorResourceFolder(dir.path() / "lone" / "bin" / "kestrune"), std::nullopt);
  // The build folder is laid out like an installed copy, its data linked from the source tree.
  auto built = connectorResourceFolder(fs::path(KESTRUNE_BINARY_DIR) / "kestrune");
  ASSERT_TRUE(built);
  // The two paths are spelled differently because one leads through a link, so the folders
  // themselves are compared.
  EXPECT_TRUE(fs::equivalent(*built, fs::path(KESTRUNE_SOURCE_DIR) / "data" / "ClaudeConnector"));
}

TEST(ConnectorCopy, ShippedPluginDescribesItselfAndWritesTheUsageFile) {
  auto root = fs::path(KESTRUNE_SOURCE_DIR) / "data" / "ClaudeConnector";
  auto market = nlohmann::json::parse(read(root / ".claude-plugin" / "marketplace.json"));
  EXPECT_EQ(market["name"], "kestrune");
  ASSERT_EQ(market["plugins"].size(), 1u);
  EXPECT_EQ(market["plugins"][0]["name"], "kestrune-connector");
  // The marketplace file gives the plugin's place relative to the root; following it here also
  // proves that the entry leads to a real plugin.
  auto pluginDir = root / market["plugins"][0]["source"].get<std::string>();
  EXPECT_EQ(nlohmann::json::parse(read(pluginDir / ".claude-plugin" / "plugin.json"))["name"], "kestrune-connector");
  EXPECT_TRUE(nlohmann::json::parse(read(pluginDir / "hooks" / "hooks.json"))["hooks"].contains("Stop"));

  // The checks of the JSON files above have already run; only the hook's run needs Python.
  if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  TempFolder dir;
  fs::create_directories(dir.path() / "Kestrune");
  write(dir.path() / "in.json",
        R"({"session_id":"s","rate_limits":{"five_hour":{"used_percentage":12.5,"resets_at":1767261600},)"
        R"("seven_day":{"used_percentage":40,"resets_at":"2026-01-05T00:00:00Z"}}})");
  // The variable is set for the python3 process alone, and both paths are quoted for the shell.
  // The command is used again below with new contents in the same input file.
  std::string cmd = "XDG_DATA_HOME=" + shellQuote(dir.path().string()) + " python3 " +
                    shellQuote((pluginDir / "hooks" / "write_usage.py").string()) + " < " +
                    shellQuote((dir.path() / "in.json").string());
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto usage = nlohmann::json::parse(read(dir.path() / "Kestrune" / "claude-usage.json"));
  // A numeric reset time is turned into UTC text, 1767261600 into 2026-01-01T10:00:00Z, while one
  // that is already text stays as it is. The session id is not carried over.
  EXPECT_EQ(usage, nlohmann::json::parse(R"({"five_hour":{"used_percentage":12.5,"resets_at":"2026-01-01T10:00:00Z"},)"
                                         R"("seven_day":{"used_percentage":40,"resets_at":"2026-01-05T00:00:00Z"}})"));

  // Input without limits leaves the file as it was and still ends well.
  write(dir.path() / "in.json", R"({"session_id":"s"})");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(nlohmann::json::parse(read(dir.path() / "Kestrune" / "claude-usage.json")).contains("five_hour"));
}
