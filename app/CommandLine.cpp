/*
 * Turns the arguments into one mode for the caller to act on; nothing is printed or ended here.
 * Two plain scans come first, for the self-check and then for the screenshot option, and each
 * returns without checking the other arguments. What is left goes through Qt's parser, which knows
 * help, version and Qt's own options and fails on other ones. The text functions supply what a
 * caller can print.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#ifndef KESTRUNE_VERSION
#define KESTRUNE_VERSION "0"
#endif

namespace kestrune::app {

namespace {
constexpr const char* kSelfCheck = "--self-check";
constexpr const char* kRender = "--render-deck-window";

// The options of Qt's application object that take a value; they are Qt's business, so
// they are accepted here and left in argv for it.
const char* const kQtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "display",  "geometry",           "name",          "title",  "visual",          "style",       "stylesheet",
    "session",  "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};
}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  // This scan runs before the next loop looks for a prefix, so "--render-deck-window --self-check"
  // gives the self-check.
  for (const auto& a : args)
    if (a == kSelfCheck) {
      out.mode = CommandLine::Mode::selfCheck;
      return out;
    }
  QStringList list;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0 && args[i] == kRender) {
      if (i + 1 < args.size()) {
        out.mode = CommandLine::Mode::screenshot;
        // For {"kestrune", "--render-deck-window", "out"} this is 1, and the prefix stands at
        // renderIndex + 1.
        out.renderIndex = static_cast<int>(i);
        return out;
      }
      break;  // the last argument: ignored
    }
    list << QString::fromLocal8Bit(args[i].c_str());
  }
  // The parser takes the first entry as the program's name and skips it, so an empty list gets
  // one.
  if (list.isEmpty()) list << "kestrune";

  QCommandLineParser parser;
  // Without this mode "-platform" would be read as the joined short options p, l, a and so on. It
  // also makes "-help" work like "--help".
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version(QStringList{"v", "version"});
  parser.addOption(help);
  parser.addOption(version);
  for (const char* name : kQtValueOptions) parser.addOption(QCommandLineOption(name, QString(), "value"));
  for (const char* name : kQtFlagOptions) parser.addOption(QCommandLineOption(name));
  // parse only reports a failure, whereas process would show the message and end the program
  // itself.
  if (!parser.parse(list)) {
    out.mode = CommandLine::Mode::usageError;
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      const QString& name = unknown.front();
      out.error = "unknown option \u201C" + std::string(name.size() == 1 ? "-" : "--") + name.toStdString() + "\u201D";
    } else {
      // No unknown name means a known option was misused, such as "-platform" without its value.
      out.error = parser.errorText().toStdString();
    }
    return out;
  }
  if (parser.isSet(help))
    out.mode = CommandLine::Mode::help;
  else if (parser.isSet(version))
    out.mode = CommandLine::Mode::version;
  return out;
}

std::string versionText() { return std::string("Kestrune ") + KESTRUNE_VERSION; }

std::string usageLine() { return "usage: kestrune [--help] [--version] [--self-check] [--render-deck-window PREFIX]"; }

std::string helpText() {
  return "Usage: kestrune [options]\n"
         "Turns a paired iPad into a touch control deck for this computer. Without options it\n"
         "serves the paired iPads, with a tray icon on a desktop or on the terminal without one.\n"
         "\n"
         "Options:\n"
         "  -h, --help                   Shows this help and ends.\n"
         "  -v, --version                Shows the version and ends.\n"
         "  --self-check                 Runs the built-in self-check, prints \"self-check ok\" and\n"
         "                               ends with 0; a failed check ends with another status.\n"
         "  --render-deck-window PREFIX  Draws the deck editor into eight PNG files named\n"
         "                               PREFIX-page.png to PREFIX-settings.png and ends.\n";
}

}  // namespace kestrune::app
