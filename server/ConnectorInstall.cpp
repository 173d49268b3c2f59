/*
 * Copies the connector folder out of the shipped data to a place beside the deck file, then
 * registers and installs it by running a shell script. The copy has to come first, because the
 * script and the commands shown to the user both name the copied folder by its path. Copying
 * reports failure as text and success as nullopt, while the install returns an outcome with the
 * error output, from which a message with commands to run by hand can be built.
 */
#include "server/ConnectorInstall.h"

#include <climits>
#include <cstdint>

#include "model/TextRules.h"
#include "platform/ShippedData.h"

namespace kestrune {
namespace fs = std::filesystem;

namespace {

// Error output beyond this many bytes keeps only its end: only the tail is ever shown.
constexpr std::size_t maxErrorBytes = 64 * 1024;

std::optional<fs::path> connectorIn(const std::optional<fs::path>& data) {
  std::error_code ec;
  if (!data) return std::nullopt;
  auto folder = *data / std::string(connectorFolderName);
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

}  // namespace

std::optional<fs::path> connectorResourceFolder(const fs::path& executable) {
  return connectorIn(platform::shippedDataFolder(executable));
}

std::optional<fs::path> connectorResourceFolder() { return connectorIn(platform::shippedDataFolder()); }

fs::path connectorTarget(const fs::path& deckFile) { return deckFile.parent_path() / std::string(connectorFolderName); }

std::optional<std::string> copyConnector(const std::optional<fs::path>& resource, const fs::path& deckFile) {
  std::error_code ec;
  if (!resource || !fs::is_directory(*resource, ec)) return std::string(connectorMissingMessage);
  auto folder = deckFile.parent_path();
  auto target = connectorTarget(deckFile);
  auto fail = [](const std::string& what, const fs::path& path, const std::error_code& e) {
    return "Couldn't " + what + " \"" + path.string() + "\": " + e.message();
  };
  fs::create_directories(folder, ec);
  if (ec) return fail("create the folder", folder, ec);
  // Looks at the entry itself, not through a link, so a dangling symlink is removed too. Clearing
  // the target first also keeps files dropped from a newer connector from lingering.
  if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
    fs::remove_all(target, ec);
    if (ec) return fail("remove the earlier copy", target, ec);
  }
  fs::copy(*resource, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove_all(target, ignored);  // never leave half a plugin behind
    return fail("copy the connector to", target, ec);
  }
  return std::nullopt;
}

// Single quotes keep everything literal except a single quote, which has to close the string, add
// an escaped quote and reopen it: it's becomes 'it'\''s'.
std::string shellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

std::string connectorCommandsText(const fs::path& target) {
  return "claude plugin marketplace add " + shellQuote(target.string()) +
         "\nclaude plugin install kestrune-connector@kestrune --scope user";
}

// The steps are joined by semicolons, so a failed removal of something not installed doesn't stop
// the rest, and the exit status is that of the last install command alone.
const std::string connectorInstallScript =
    "export PATH=\"$HOME/.local/bin:$HOME/.claude/local:/usr/local/bin:$PATH\"; "
    "claude plugin uninstall orbelin-connector@orbelin --scope user >/dev/null 2>&1; "
    "claude plugin marketplace remove orbelin >/dev/null 2>&1; "
    "claude plugin marketplace add \"$1\"; "
    "claude plugin install kestrune-connector@kestrune --scope user";

std::string lastCharacters(std::string_view text, std::size_t count) {
  std::string whole = prefixCharacters(text, SIZE_MAX);  // invalid bytes become U+FFFD
  std::size_t n = characterCount(whole);
  if (n <= count) return whole;
  // Cuts at a character boundary: with 1000 characters and a count of 400, the byte length of the
  // first 600 is where the tail starts.
  return whole.substr(prefixCharacters(whole, n - count).size());
}

std::string connectorFailureInfo(const std::string& commands, const std::string& errorOutput) {
  return "Run these in Terminal instead:\n\n" + commands + "\n\n" + lastCharacters(errorOutput, 400);
}

ConnectorInstallOutcome runConnectorInstall(platform::ProcessRunner& runner, const fs::path& target,
                                            double timeLimitSeconds, const std::string& shell) {
  platform::ProcessSpec spec;
  spec.program = shell;
  // After -c, "_" fills $0 and the path becomes $1, so the path needs no shellQuote here.
  spec.arguments = {"-c", connectorInstallScript, "_", target.string()};
  spec.timeLimit = timeLimitSeconds;
  spec.keepErrorBytes = maxErrorBytes;
  auto run = runner.run(spec);

  ConnectorInstallOutcome outcome;
  if (!run.started) return outcome;
  outcome.errorOutput = prefixCharacters(run.errorText, SIZE_MAX);
  // A stopped run returns before its status is looked at, keeping the output so far.
  if (run.stopped) {
    outcome.errorOutput +=
        "\nThe install was stopped after " + std::to_string(static_cast<long long>(timeLimitSeconds)) + " seconds.";
    return outcome;
  }
  outcome.done = run.status == 0;
  return outcome;
}

}  // namespace kestrune
