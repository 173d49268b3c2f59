#include "platform/Logging.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <string>
#include <vector>

#include "model/Log.h"
#include "platform/linux/GLibMessages.h"

using namespace kestrune;

namespace {
// The lines the log receives (without the "Kestrune: " prefix) while it lives.
struct LogCapture {
  LogCapture() {
    previous = setLogSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() {
    setLogSink(std::move(previous));
    QLoggingCategory::setFilterRules({});
  }
  std::vector<std::string> lines;
  std::function<void(std::string_view)> previous;
};
}  // namespace

TEST(LogAreas, EachAreaCanBeSilencedAloneAndLinesKeepTheirText) {
  LogCapture log;
  logInfo(lcServer(), "listening for iPads on port 1");
  logWarning(lcPairing(), "pairing refused");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"listening for iPads on port 1", "pairing refused"}));
  EXPECT_STREQ(lcServer().categoryName(), "kestrune.server");

  log.lines.clear();
  QLoggingCategory::setFilterRules("kestrune.server.info=false\nkestrune.live=false");
  logInfo(lcServer(), "server info");
  logWarning(lcServer(), "server warning");
  logInfo(lcLive(), "live info");
  logWarning(lcLive(), "live warning");
  logInfo(lcPairing(), "pairing info");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"server warning", "pairing info"}));
  // Debug lines are off unless asked for.
  EXPECT_FALSE(lcServer().isDebugEnabled());
}

TEST(LogAreas, ProgramCategories) {
  for (const char* name : {"kestrune", "kestrune.server", "kestrune.pairing"})
    EXPECT_TRUE(isProgramCategory(name)) << name;
  for (const char* name : {"", "default", "kestrunex", "qt.qpa.xcb", "Kestrune.server"})
    EXPECT_FALSE(isProgramCategory(name)) << name;
}

// GLib, and the libraries built on it, say things through its log: they become lines of
// the program's log, prefixed by their domain, and debug stays off as GLib keeps it.
TEST(GLibMessages, GoThroughTheProgramsLog) {
  LogCapture log;
  g_unsetenv("G_MESSAGES_DEBUG");
  platform::routeGLibMessagesToLog();
  g_log("Kestrune-test", G_LOG_LEVEL_WARNING, "the first\nand second line\n");
  g_log("Kestrune-test", G_LOG_LEVEL_DEBUG, "not shown");
  g_log(nullptr, G_LOG_LEVEL_MESSAGE, "%s", "no domain");
  g_log_structured("Kestrune-test", G_LOG_LEVEL_CRITICAL, "MESSAGE", "structured %d", 2);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"Kestrune-test: the first and second line", "no domain",
                                                 "Kestrune-test: structured 2"}));
}
