#pragma once
// The Claude Code usage connector: a small Claude Code plugin shipped with the program
// that writes the user's usage limits next to deck.json. These are the pieces the
// server's "Connect Claude Code" runs: copying the plugin folder next to deck.json, the
// install through the claude command-line tool, and the texts shown around it. No Qt:
// the install blocks its thread and belongs on a worker.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProcessRunner.h"

namespace kestrune {

// The texts of the question and the outcome alerts.
inline constexpr std::string_view connectorQuestion = "Connect Claude Code to Kestrune?";
inline constexpr std::string_view connectorQuestionInfo =
    "Kestrune adds a small plugin to Claude Code. After each Claude reply it writes your 5-hour and weekly "
    "limits to a file in Kestrune's folder on this Mac. No login, no token, nothing sent over the network.\n\n"
    "Kestrune will run: claude plugin marketplace add, then claude plugin install kestrune-connector.";
inline constexpr std::string_view connectorConnectButton = "Connect";
inline constexpr std::string_view connectorNotNowButton = "Not Now";
inline constexpr std::string_view connectorDoneTitle = "Claude Code is connected";
inline constexpr std::string_view connectorDoneInfo =
    "Your Claude usage appears on the deck after your next Claude Code reply. Running Claude sessions need "
    "/reload-plugins or a restart.";
inline constexpr std::string_view connectorFailedTitle = "Couldn't connect Claude Code";
inline constexpr std::string_view connectorMissingMessage = "the connector is missing from the app";

// The name of the shipped folder and of its copy next to deck.json.
inline constexpr std::string_view connectorFolderName = "ClaudeConnector";

// The shipped connector folder: ClaudeConnector in the program's shipped data folder
// (platform/ShippedData.h). Nothing when it is missing.
std::optional<std::filesystem::path> connectorResourceFolder();
std::optional<std::filesystem::path> connectorResourceFolder(const std::filesystem::path& executable);

// Copies the connector folder, whole, to "ClaudeConnector" in the folder of deckFile,
// creating that folder when missing and replacing an earlier copy (never merging into
// it). Gives the user-facing error text on failure; nothing on success.
std::optional<std::string> copyConnector(const std::optional<std::filesystem::path>& resource,
                                         const std::filesystem::path& deckFile);
// Where copyConnector puts the copy.
std::filesystem::path connectorTarget(const std::filesystem::path& deckFile);

// A text as one word of a POSIX shell: in single quotes, each ' written as '\''.
std::string shellQuote(std::string_view text);

// The commands shown to run by hand when the install fails (two lines; the folder is
// quoted so that pasting them into a shell runs nothing but these commands).
std::string connectorCommandsText(const std::filesystem::path& target);

// The install script. The folder arrives as its first positional parameter ("$1"),
// never inside the script's text.
extern const std::string connectorInstallScript;

struct ConnectorInstallOutcome {
  bool done = false;        // the shell started and ended with exit status 0
  std::string errorOutput;  // its standard error as UTF-8 (invalid bytes replaced)
};

// Runs `shell -c <script> _ <target>` through the runner with standard input and output on /dev/null and
// standard error collected, and waits for the shell to end. Past timeLimitSeconds the
// shell and everything it started in its process group are stopped and the install
// fails. A shell that cannot be started fails with no error output. Blocks.
ConnectorInstallOutcome runConnectorInstall(platform::ProcessRunner& runner, const std::filesystem::path& target,
                                            double timeLimitSeconds = 300, const std::string& shell = "/bin/sh");

// The last `count` characters (user-perceived characters) of a text; all of it when
// shorter.
std::string lastCharacters(std::string_view text, std::size_t count);

// The informative text of the failure alert: "Run these in Terminal instead:", the
// commands, and the last 400 characters of the error output.
std::string connectorFailureInfo(const std::string& commands, const std::string& errorOutput);

}  // namespace kestrune
