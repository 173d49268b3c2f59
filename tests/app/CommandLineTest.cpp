#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/QtMessages.h"

namespace kestrune::app {

TEST(CommandLine, ChoosesTheModeAsTheRulesSay) {
  using M = CommandLine::Mode;
  using V = std::vector<std::string>;
  struct Case {
    V args;
    M mode;
    int renderIndex;
  } cases[] = {
      {V{"kestrune"}, M::run, -1},
      {V{"kestrune", "--help"}, M::help, -1},
      {V{"kestrune", "-h"}, M::help, -1},
      {V{"kestrune", "--version"}, M::version, -1},
      {V{"kestrune", "-v"}, M::version, -1},
      // The self-check wins wherever it stands, also after an unknown option or help.
      {V{"kestrune", "--bogus", "--self-check"}, M::selfCheck, -1},
      {V{"kestrune", "--help", "--self-check"}, M::selfCheck, -1},
      {V{"kestrune", "--render-deck-window", "--self-check"}, M::selfCheck, -1},
      // The first flag counts; the argument after it is the prefix whatever it is.
      {V{"kestrune", "--render-deck-window", "/tmp/x"}, M::screenshot, 1},
      {V{"kestrune", "-style", "fusion", "--render-deck-window", "--render-deck-window"}, M::screenshot, 3},
      {V{"kestrune", "--render-deck-window", "--help"}, M::screenshot, 1},
      // As the last argument it is ignored: the normal start.
      {V{"kestrune", "--render-deck-window"}, M::run, -1},
      // Qt's own options are the application object's.
      {V{"kestrune", "-platform", "xcb", "-reverse"}, M::run, -1},
      // Positional arguments are ignored, options not.
      {V{"kestrune", "stray"}, M::run, -1},
      {V{"kestrune", "--bogus"}, M::usageError, -1},
      {V{"kestrune", "-x"}, M::usageError, -1},
      {V{"kestrune", "--help=3"}, M::usageError, -1},
      {V{"kestrune", "--render-deck-window-x", "p"}, M::usageError, -1},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    const auto line = parseCommandLine(c.args);
    EXPECT_EQ(line.mode, c.mode) << joined;
    EXPECT_EQ(line.renderIndex, c.renderIndex) << joined;
  }
  EXPECT_EQ(parseCommandLine({"kestrune", "--bogus"}).error, "unknown option \u201C--bogus\u201D");
}

TEST(CommandLine, HelpNamesEveryOption) {
  for (const char* option : {"--help", "--version", "--self-check", "--render-deck-window PREFIX"}) {
    EXPECT_NE(helpText().find(option), std::string::npos) << option;
    EXPECT_NE(usageLine().find(option), std::string::npos) << option;
  }
  EXPECT_EQ(versionText().rfind("Kestrune ", 0), 0u);
}

TEST(QtMessages, OneLineWithTheCategory) {
  EXPECT_EQ(qtMessageLine("qt.positioning.geoclue2", "Unable to obtain the client patch\n"),
            "qt.positioning.geoclue2: Unable to obtain the client patch");
  EXPECT_EQ(qtMessageLine("default", "QWidget::setMinimumSize: a\nb"), "QWidget::setMinimumSize: a b");
  EXPECT_EQ(qtMessageLine(nullptr, "plain"), "plain");
  // The program's own areas keep their lines' text: no category in front.
  EXPECT_EQ(qtMessageLine("kestrune.server", "listening for iPads on port 1"), "listening for iPads on port 1");
}

}  // namespace kestrune::app
