/*
 * Sends library messages to the log, parses the command line and picks one mode. Self-check, help
 * and version finish here with status 0 and a usage error with 2; screenshot and normal runs
 * return the status of the function they call.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/QtMessages.h"
#include "app/ScreenshotMode.h"
#include "app/Startup.h"
#include "platform/Logging.h"
#include "platform/linux/GLibMessages.h"
#include "selfcheck/SelfCheck.h"

int main(int argc, char** argv) {
  // Whatever Qt or GLib says from here on is a log line of this program.
  kestrune::app::routeQtMessagesToLog();
  kestrune::platform::routeGLibMessagesToLog();
  const auto line = kestrune::app::parseCommandLine(std::vector<std::string>(argv, argv + argc));
  using Mode = kestrune::app::CommandLine::Mode;
  switch (line.mode) {
    case Mode::selfCheck:
      // Before anything else: no migration, no settings, no server.
      kestrune::selfcheck::runSelfCheck();
      // Printed only if runSelfCheck() returns, so the line itself tells a caller that the check
      // got to its end.
      std::fputs("self-check ok\n", stdout);
      std::fflush(stdout);
      return 0;
    case Mode::help:
      std::fputs(kestrune::app::helpText().c_str(), stdout);
      return 0;
    case Mode::version:
      std::fputs((kestrune::app::versionText() + "\n").c_str(), stdout);
      return 0;
    case Mode::usageError:
      kestrune::logWarning(kestrune::lcApp(), line.error);
      kestrune::logWarning(kestrune::lcApp(), kestrune::app::usageLine());
      return 2;
    case Mode::screenshot:
      return kestrune::app::runScreenshotMode(argc, argv, line.renderIndex);
    case Mode::run:
      break;
  }
  // Only the run mode leaves the switch by break and gets here.
  return kestrune::app::runApplication(argc, argv);
}
