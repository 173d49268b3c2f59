// kestrune-testhost: the real server and the real desktop services over fake desktop
// backends, with in-memory stand-ins for the rest, listening on 127.0.0.1 only, driven
// line by line on standard input. For the project's own end-to-end tests and benchmarks.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QUrl>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "deck/LoadedDeck.h"
#include "live/Permissions.h"
#include "live/QuoteRules.h"
#include "model/DeckStore.h"
#include "platform/AppFolder.h"
#include "platform/linux/JsonSettingsStore.h"
#include "platform/linux/PosixProcessRunner.h"
#include "platform/linux/QtHttpClient.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/ReportingLive.h"
#include "testing/StandIns.h"
#include "tools/testhost/Backends.h"

using namespace kestrune;

namespace {

// Printed in three pieces by printHelp(). This one ends with "Options:", so the text of
// realBackendsHelp continues the list directly and kHelpMore finishes it. A new general option
// belongs in kHelpMore, and one that concerns real backends in realBackendsHelp.
const char* kHelp =
    "usage: kestrune-testhost --data DIR [--real LIST | --real-desktop]\n"
    "                         [--artwork-host HOST] [--artwork-via URL CA-FILE]\n"
    "                         [--test-ca FILE --test-origin URL] [--settings FILE]\n"
    "\n"
    "Runs the Kestrune server and its desktop services (live state, actions, macros,\n"
    "menus, presses, permissions, clipboard, quotes, agent usage, reminders) over fake\n"
    "desktop backends, with in-memory stand-ins for the rest, on 127.0.0.1 and a port\n"
    "the system chooses. DIR is the application folder (deck.json lives there; the\n"
    "starter deck is written when it is missing). At start the leftover temporary\n"
    "files of cut-short saves are removed from DIR, then the deck is loaded.\n"
    "\n"
    "Options:\n";

// After the options.
const char* kHelpMore =
    "  --settings FILE        keep the settings in FILE (a settings.json), so that a\n"
    "                         later run finds them; by default they live in memory\n"
    "  --artwork-host HOST    the only host track artwork is downloaded from (by\n"
    "                         default the music service's image host)\n"
    "  --artwork-via URL CA-FILE   download artwork over real HTTPS, sent to the https\n"
    "                         server at URL (scheme, host and port; the path stays),\n"
    "                         trusting the certificate authorities in CA-FILE besides\n"
    "                         the system's; certificates are still checked. Without\n"
    "                         it artwork requests go to the fake HTTP client\n"
    "\n"
    "Standard output, one line each, flushed at once:\n"
    "  port N                 the server listens on 127.0.0.1:N\n"
    "  rev N                  after a reload that loaded the deck (N is the revision)\n"
    "  deck-error TEXT        after a reload that failed (the previous deck stays)\n"
    "  code XXXX-XXXX-XXXX-XXXX   the code of a new pairing window\n"
    "  call NAME ARGS         a call into a stand-in or a fake desktop service, ARGS as a\n"
    "                         JSON list\n"
    "  agents CHANGED JSON    a collection of the agents' usage finished (CHANGED:\n"
    "                         true when its records differ from the last ones); the\n"
    "                         agents are looked for in $HOME\n"
    "  request JSON           a request that reached the request handlers\n"
    "  pending N              after \"pending\": the connections waiting for their hello\n"
    "  clients N              after \"clients\": the authorized connections\n"
    "  error TEXT             a command that failed\n"
    "\n"
    "Commands on standard input, one per line:\n"
    "  pair                   start pairing (prints the code)\n"
    "  close-panel            close the pairing panel as the user would\n"
    "  reload                 reload deck.json\n"
    "  lock on | lock off     lock or unlock the (fake) session's screen\n"
    "  forget                 forget every paired iPad\n"
    "  store refuse on|off    make the stand-in secret store refuse saves and forgets\n"
    "  allow ROW              press \"Allow\" on ROW of the permissions panel; prints\n"
    "                         \"call PermsPanel.answered [ROW]\" once it is answered\n"
    "  perm ROW STATE         set what the desktop says so that the row is in STATE\n"
    "                         (granted, notAsked, denied); calendar and reminders\n"
    "                         share one store, which is never notAsked\n"
    "  players NAME...        the installed players (Music, Spotify)\n"
    "  quote TEXT             answer the waiting quote request with TEXT by \"Someone\"\n"
    "                         (stored as today's quote and reported when valid)\n"
    "  trust on|off           grant or take back the Accessibility trust\n"
    "  installed NAME...      the installed applications (names without blanks)\n"
    "  apps NAME...           the running applications (shown name = name; id = name\n"
    "                         in lower case); the front application stays when it runs\n"
    "  front APP [BUNDLE-ID]  bring a running application (started when new) to the\n"
    "                         front (its id: BUNDLE-ID, else APP in lower case)\n"
    "  front | front -        leave no application in front\n"
    "  own-front              bring this program itself (running already) to the front\n"
    "  menubar APP JSON       the menu commands APP's menus give: a JSON list of\n"
    "                         {\"path\":[...],\"key\":\"...\"}; pressing one prints\n"
    "                         \"call MenuReader.press [APP,PATH]\"\n"
    "  menu-delay APP MS      make reading APP's menus take MS milliseconds\n"
    "  windows APP on|off     whether APP shows a window\n"
    "  pending                print how many connections wait for their hello\n"
    "  clients                print how many connections are authorized\n"
    "  wake                   the computer woke up\n"
    "  tick                   one tick of the live collector's 1 s timer\n"
    "  advance SECONDS        move the live collector's clock on (its readers run again\n"
    "                         only when their interval has passed on this clock)\n"
    "  root DIR               read proc/stat, proc/meminfo and sys/class/power_supply\n"
    "                         under DIR instead of /\n"
    "  disk PATH              the disk widget shows the file system holding PATH\n"
    "  badge ID COUNT         the launcher badge of the application with desktop id ID\n"
    "                         (0: no visible count), announced as the desktop would\n"
    "  default TYPE ID        the user's default application for TYPE (such as\n"
    "                         x-scheme-handler/mailto) is the one with desktop id ID\n"
    "  offers                 print what was offered to the iPads: \"offers JSON\" with\n"
    "                         apps, menus ([app, titles..., key] lists), shortcuts\n"
    "                         ({app, paths} or null) and shownDesktop (or null)\n"
    "  copy TEXT              copy TEXT to the clipboard, then one clipboard poll\n"
    "  copy-large BYTES       copy a text of BYTES bytes (accented letters and spaces),\n"
    "                         then one clipboard poll\n"
    "  clips TEXT...          copy each TEXT, the last one first, with a poll after each:\n"
    "                         the history then lists them newest first\n"
    "  poll-clipboard         one clipboard poll, then \"clipboard-count N\" with the\n"
    "                         clipboard's change count (for a real clipboard)\n"
    "  clip-polled            \"clip-polled yes\" while the clipboard is polled (an\n"
    "                         iPad is connected and the clipboard does not announce\n"
    "                         its changes), else \"clip-polled no\"\n"
    "  clip-blocked on|off    whether the clipboard refuses its content; \"on\" copies\n"
    "                         once more and polls\n"
    "  answer yes|no          how every question (alert) is answered from now on\n"
    "  toggle clipboard|quote|usage   flip a feature switch of the deck settings\n"
    "  connect-claude         \"Connect Claude Code…\" from the deck settings\n"
    "  live JSON              merge JSON (fields of a live snapshot, e.g. track, todos)\n"
    "                         over the live collector's snapshot from now on; a change\n"
    "                         is broadcast\n"
    "  session refuse on|off  make the fake session refuse (or grant again) sleep,\n"
    "                         display off, the screen saver and keep-awake\n"
    "  keys on|off            whether keys can be posted (the macro runner asks)\n"
    "  quit                   exit\n";

// Stand-ins report from worker threads too: one line at a time.
std::mutex sayMutex;

// The stream is a parameter because help that was asked for goes to standard output, while help
// after a bad command line goes to standard error and leaves the protocol output empty.
void printHelp(std::FILE* to) {
  std::fputs(kHelp, to);
  std::fputs(testhost::realBackendsHelp, to);
  std::fputs(kHelpMore, to);
}

// The lock covers text, newline and flush together, so lines from two threads cannot mix. The
// flush matters because standard output into a pipe is normally block buffered: a driver waiting
// for "port N" would otherwise wait for a line still held in this process. Callers pass the line
// without its newline.
void say(const std::string& line) {
  std::lock_guard lock(sayMutex);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Splits at runs of white space and knows no quoting, so an argument read this way cannot contain
// a blank. "  a  b " gives "a" and "b"; an empty text gives an empty list, which commands such as
// "players" use to clear their list.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 have where char is signed. It works byte by byte, so a letter of several UTF-8
// bytes is not converted as a letter.
std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds the whole record from the name alone, so "apps Mail" and a later "front Mail" describe
// the same application: name "Mail", id "mail" and the same pid.
platform::RunningApp runningApp(const std::string& name) {
  platform::RunningApp app;
  app.localizedName = name;
  app.name = name;
  app.bundleId = lower(name);
  // The hash is reduced to 0..99999 and shifted, so the pid lies in 100000..199999. It repeats for
  // the same name within one run; a test should not rely on its value across builds.
  app.pid = 100000 + static_cast<std::int64_t>(std::hash<std::string>{}(name) % 100000);
  return app;
}

// Sets the fake desktop (and the stored answers) so that the row is in that state.
std::optional<std::string> setPermission(platform::FakeDesktop& desktop, platform::SettingsStore& settings,
                                         const std::string& row, const std::string& state) {
  // Checked before anything is touched, so a misspelt state changes neither the fake desktop nor
  // the settings. After this line, "neither granted nor denied" can only mean notAsked.
  if (state != "granted" && state != "notAsked" && state != "denied") return "unknown state " + state;
  const bool granted = state == "granted", denied = state == "denied";
  if (row == "accessibility") {
    // An untrusted desktop looks the same whether the user was asked or not; the stored key tells
    // the two apart. Denied is untrusted with the key set, notAsked is untrusted without it, and
    // granted clears the key as well.
    desktop.trust.trusted = granted;
    if (denied)
      settings.set(Permissions::askedAccessibilityKey, true);
    else
      settings.remove(Permissions::askedAccessibilityKey);
  } else if (row == "calendar" || row == "reminders") {
    // Returns before setAccess, so the refused request leaves the calendar access as it was. Both
    // row names lead here, so setting "reminders" also changes "calendar".
    if (!granted && !denied) return "the calendar store is never notAsked";
    desktop.calendar.setAccess(granted ? platform::CalendarAccess::granted : platform::CalendarAccess::denied);
  } else if (row == "location") {
    // Location has two sources that must agree: what the fake desktop reports and the answer kept
    // in the settings. Changing one alone would leave the row with contradicting information.
    desktop.location.accessState = granted  ? platform::LocationAccess::granted
                                   : denied ? platform::LocationAccess::denied
                                            : platform::LocationAccess::notAsked;
    // The stored answer has three values: true for granted, false for denied and no key at all for
    // notAsked. That is why the last case removes the key instead of writing false.
    if (granted || denied)
      settings.set(Permissions::locationAllowedKey, granted);
    else
      settings.remove(Permissions::locationAllowedKey);
  } else if (auto player = Permissions::rowFromRaw(row); player && Permissions::playerApp(*player)) {
    // A player's permission exists only as a stored answer under that player's own key; no fake
    // service is changed. A known row that has no player application does not enter this branch
    // and ends as an unknown row.
    auto key = Permissions::automationKey(*player);
    if (granted || denied)
      settings.set(key, granted);
    else
      settings.remove(key);
  } else {
    return "unknown row " + row;
  }
  // An empty result means success; a text is the reason for the refusal, which the "perm" command
  // prints after "error ".
  return std::nullopt;
}

}  // namespace

// Exit codes: 0 after --help or a normal quit, 2 for a bad command line or unusable backends, 1
// when the server cannot listen. Most locals below refer to earlier ones, and C++ destroys them in
// reverse, so their order of declaration is part of the design.
int main(int argc, char** argv) {
  std::string data;
  std::set<std::string> real;
  testhost::TestHttps https;
  std::optional<std::string> artworkHost;
  std::optional<std::pair<std::string, std::string>> artworkVia;
  std::optional<std::filesystem::path> settingsFile;
  // An option that takes a value matches only when enough arguments follow. A final "--data"
  // therefore falls through to "unknown argument". The value is taken as it stands, even when it
  // looks like an option: "--data --help" names a directory "--help".
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      printHelp(stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) {
      data = argv[++i];
    } else if (!std::strcmp(argv[i], "--real") && i + 1 < argc) {
      std::string error;
      auto names = testhost::parseRealServices(argv[++i], error);
      if (!names) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
      }
      // Names are added to the set, so --real may be repeated and combined with --real-desktop,
      // and duplicates do no harm. The single-value options behave differently: the last one given
      // wins.
      real.insert(names->begin(), names->end());
    } else if (!std::strcmp(argv[i], "--artwork-host") && i + 1 < argc) {
      artworkHost = argv[++i];
    } else if (!std::strcmp(argv[i], "--artwork-via") && i + 2 < argc) {
      // Takes two values, hence the check for i + 2 and the step of two; the loop's own ++i then
      // moves past the second value.
      artworkVia.emplace(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (!std::strcmp(argv[i], "--real-desktop")) {
      auto names = testhost::realDesktopNames();
      real.insert(names.begin(), names.end());
    } else if (!std::strcmp(argv[i], "--test-ca") && i + 1 < argc) {
      https.caFile = argv[++i];
    } else if (!std::strcmp(argv[i], "--test-origin") && i + 1 < argc) {
      https.origin = argv[++i];
    } else if (!std::strcmp(argv[i], "--settings") && i + 1 < argc) {
      settingsFile = argv[++i];
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      printHelp(stderr);
      return 2;
    }
  }
  // Checked after the loop, so --help works without --data, and an empty directory name counts as
  // missing.
  if (data.empty()) {
    printHelp(stderr);
    return 2;
  }

  // The clipboard belongs to a display: a real one needs the GUI application.
  std::unique_ptr<QCoreApplication> application;
  // Decided from the parsed options because the application object must exist before the backends
  // are built and cannot change its type later. Without the real clipboard no display is needed,
  // so the host also runs on a machine without one.
  if (real.count("clipboard"))
    application = std::make_unique<QGuiApplication>(argc, argv);
  else
    application = std::make_unique<QCoreApplication>(argc, argv);
  // Has to come before the deck is loaded and the server starts, while this process has no save of
  // its own under way in the folder.
  removeLeftoverTempFiles(data);
  std::unique_ptr<platform::SettingsStore> settingsStore;
  if (settingsFile)
    settingsStore = std::make_unique<platform::JsonSettingsStore>(*settingsFile);
  else
    settingsStore = std::make_unique<platform::MemorySettingsStore>();
  // The rest of main uses the interface, so commands such as "perm" and "toggle quote" work alike
  // on the file and in memory.
  platform::SettingsStore& settings = *settingsStore;
  standin::StandInHandles handles;
  CallSink sink = [](const std::string& name, const kestrune::Json& args) {
    say("call " + name + " " + dumpCompact(args).value_or("[]"));
  };
  platform::FakeDesktop desktop(sink);
  auto& workspace = desktop.workspace;
  // HOME may be unset, and building a path from a null pointer is undefined. The substitute is a
  // path not expected to exist, so the lookup has somewhere harmless to go.
  const char* home = std::getenv("HOME");
  const std::filesystem::path appFolder(data);
  desktop.agentPaths =
      agentUsagePaths(home ? home : "/nonexistent", appFolder, appFolder.parent_path() / platform::legacyFolderName);
  if (artworkHost) desktop.artworkHost = *artworkHost;
  std::unique_ptr<platform::QtHttpClient> artworkHttp;
  if (artworkVia) {
    // fromPath gives an empty list when the file cannot be read or holds no certificate, so one
    // test covers both. The program stops here instead of quietly falling back to the fake client,
    // which would make an HTTPS test pass or fail for the wrong reason.
    auto authorities = QSslCertificate::fromPath(QString::fromStdString(artworkVia->second));
    const QUrl origin(QString::fromStdString(artworkVia->first));
    if (authorities.isEmpty() || origin.scheme() != "https") {
      std::fprintf(stderr, "--artwork-via needs an https address and a certificate file\n");
      return 2;
    }
    artworkHttp = std::make_unique<platform::QtHttpClient>(authorities, origin);
    // The fake desktop gets a plain pointer while the unique_ptr in main keeps ownership. It is
    // set before addDesktopServices(), which builds the services from this desktop.
    desktop.artworkHttp = artworkHttp.get();
  }
  auto neighbours = standin::makeStandIns(sink, settings, &handles);
  // Built even when no real service was chosen; the set is then empty and the fakes serve
  // throughout. It must outlive the server, which is why it is declared first.
  testhost::SelectedBackends selected(desktop, real, https);
  // The constructor reports failure through error() and does not throw, so this check must come
  // before the first use of backends().
  if (selected.error()) {
    std::fprintf(stderr, "%s\n", selected.error()->c_str());
    return 2;
  }
  platform::addDesktopServices(neighbours, desktop, selected.backends(), settings);
  // The server's own child processes (the connector install) are real ones whatever the
  // backends: its tests put a stand-in claude command on PATH.
  neighbours.processes = std::make_shared<platform::PosixProcessRunner>();
  // Taken before neighbours is moved into the server. The move hands over ownership of the service
  // but leaves the object where it is, so the reference stays usable.
  AgentUsageService& agents = *neighbours.agents;
  const auto agentsFollowed = agents.collected.subscribe([&agents](bool changed) {
    say(std::string("agents ") + (changed ? "true " : "false ") +
        dumpCompact(encodeAs(agents.current())).value_or("[]"));
  });
  LoadedDeck deck(data);
  Server server(std::move(neighbours), deck, settings, selected.backends().workspace);
  // The handler ignores its argument and asks the deck itself: an error text gives "deck-error",
  // otherwise the current revision is printed. It is subscribed before the first reload so that
  // the result of the initial load is reported too.
  const auto deckFollowed = deck.reloaded.subscribe([&deck](bool) {
    if (deck.error())
      say("deck-error " + *deck.error());
    else
      say("rev " + std::to_string(deck.rev()));
  });
  const auto requestsFollowed =
      server.requested.subscribe([](const Message& m) { say("request " + dumpCompact(m.toJson()).value_or("{}")); });

  // Loads the deck before the server listens, so no client can connect ahead of the first load. A
  // failed load does not end the program; the driver sees "deck-error" and can repair the file and
  // send "reload".
  deck.reload();
  // Port 0 lets the system pick a free one, so several hosts can run side by side. The real number
  // is known only after a successful start, which is why "port N" is printed last; a driver can
  // wait for it before connecting.
  if (auto error = server.start(QHostAddress::LocalHost, 0)) {
    say("error " + *error);
    return 1;
  }
  say("port " + std::to_string(server.port()));

  // Standard input is watched by the event loop, so commands run on the main thread between other
  // events and need no locking against the server. Nothing is read before exec() starts; commands
  // sent earlier wait in the pipe.
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  // Branches are tried from top to bottom. Commands without arguments must match the whole line,
  // so "pair " with a trailing blank is unknown. Prefixes usually include the blank, which keeps
  // "copy " apart from "copy-large "; "players", "installed", "apps" and "clips" leave it out so
  // that they may stand alone with an empty list.
  auto command = [&](const std::string& line) {
    // quit() only asks the event loop to end. Lines that arrived in the same read after "quit" are
    // still carried out before control returns to the loop.
    if (line == "quit") {
      QCoreApplication::quit();
    } else if (line == "pair") {
      server.startPairing();
      // The window is looked up again after the request because it may not have opened; reading
      // the code without this check would go through an empty value.
      if (server.pairWindow())
        say("code " + groupedCode(server.pairWindow()->code));
      else
        say("error no pairing window");
    } else if (line == "close-panel") {
      handles.shell->closePairingPanel();
    } else if (line == "reload") {
      deck.reload();
    } else if (line == "lock on" || line == "lock off") {
      desktop.session.setLocked(line == "lock on");
    } else if (line == "forget") {
      server.forgetPairedIPads();
    } else if (line == "store refuse on" || line == "store refuse off") {
      handles.secrets->setRefuse(line == "store refuse on");
    } else if (line.rfind("allow ", 0) == 0) {
      if (!handles.shell->allow(line.substr(6))) say("error the permissions panel was never shown");
    } else if (line.rfind("perm ", 0) == 0) {
      auto w = words(line.substr(5));
      if (w.size() != 2) return say("error perm needs ROW and STATE");
      if (auto error = setPermission(desktop, settings, w[0], w[1])) return say("error " + *error);
    } else if (line.rfind("players", 0) == 0) {
      auto names = words(line.substr(7));
      desktop.players.setInstalled(std::set<std::string>(names.begin(), names.end()));
    } else if (line.rfind("quote ", 0) == 0) {
      // Imitates a successful answer of the quote service: a list with one object. "quote Be kind"
      // sends q = "Be kind" and a = "Someone". The quote thus passes through the normal reply
      // handling instead of being written to the settings directly.
      platform::HttpReply reply;
      reply.status = 200;
      reply.body = dumpCompact(Json::array({Json{{"q", line.substr(6)}, {"a", "Someone"}}})).value_or("[]");
      // Replies only to a request already waiting for that address; a quote sent too early is not
      // kept for later but reported as an error.
      if (!desktop.http.answer(quoteURL(), reply)) say("error no quote request is waiting");
    } else if (line == "trust on" || line == "trust off") {
      desktop.trust.trusted = line == "trust on";
    } else if (line.rfind("installed", 0) == 0) {
      workspace.installed = words(line.substr(9));
      // The workspace and the launcher each hold a list of installed applications. Both are set
      // from the same words so that they cannot disagree.
      desktop.launcher.setInstalled({workspace.installed.begin(), workspace.installed.end()});
    } else if (line.rfind("apps", 0) == 0) {
      // Replaces the whole list, so an application left out is no longer running.
      workspace.running.clear();
      for (const auto& name : words(line.substr(4))) workspace.running.push_back(runningApp(name));
      // A front application that no longer runs would be an impossible state, so it is cleared
      // when its name is missing from the new list. With A in front, "apps A B" keeps it and "apps
      // B" leaves none. A front application without a name cannot be compared and stays.
      if (workspace.front && workspace.front->name) {
        auto same = [&](const platform::RunningApp& a) { return a.name == workspace.front->name; };
        if (std::none_of(workspace.running.begin(), workspace.running.end(), same)) workspace.front.reset();
      }
    } else if (line == "front" || line == "front -") {
      workspace.activate(std::nullopt);
    } else if (line.rfind("front ", 0) == 0) {
      auto w = words(line.substr(6));
      if (w.empty() || w.size() > 2) return say("error front needs APP and maybe BUNDLE-ID");
      // Only the id is overridden by a second word; name and pid still come from the first, so
      // they match an entry made by "apps".
      auto app = runningApp(w[0]);
      if (w.size() == 2) app.bundleId = w[1];
      workspace.activate(app);
    } else if (line == "own-front") {
      // Uses the real process id in place of the derived one, so the record identifies this very
      // process. The search before adding keeps a repeated "own-front" from listing it twice.
      auto self = runningApp("Kestrune");
      self.pid = static_cast<std::int64_t>(::getpid());
      // This program runs already: no launch is reported.
      if (std::find(workspace.running.begin(), workspace.running.end(), self) == workspace.running.end())
        workspace.running.push_back(self);
      workspace.activate(self);
    } else if (line.rfind("menubar ", 0) == 0) {
      auto rest = line.substr(8);
      // Only the first blank separates, because the JSON after it may contain blanks itself. The
      // application name therefore cannot contain one.
      auto space = rest.find(' ');
      auto json = space == std::string::npos ? std::nullopt : parseJson(rest.substr(space + 1));
      if (!json || !json->is_array()) {
        say("error menubar needs APP and a JSON list");
        return;
      }
      std::vector<MenuEntry> entries;
      // Entries are collected first and handed over only when all of them could be read. One bad
      // entry thus leaves the application's earlier menus unchanged.
      try {
        for (const auto& e : *json) entries.push_back(MenuEntry::fromJson(e));
      } catch (...) {
        say("error menubar: bad entry");
        return;
      }
      desktop.menus.setEntries(rest.substr(0, space), entries);
    } else if (line.rfind("menu-delay ", 0) == 0) {
      auto w = words(line.substr(11));
      if (w.size() == 2)
        desktop.menus.setDelay(w[0], std::atoi(w[1].c_str()));
      else
        say("error menu-delay needs APP and MS");
    } else if (line.rfind("windows ", 0) == 0) {
      auto w = words(line.substr(8));
      if (w.size() == 2)
        desktop.menus.setWindows(w[0], w[1] == "on");
      else
        say("error windows needs APP and on|off");
    } else if (line == "tick") {
      desktop.live->engine().tick();
    } else if (line.rfind("advance ", 0) == 0) {
      desktop.liveClock.advance(std::atof(line.substr(8).c_str()));
    } else if (line.rfind("root ", 0) == 0) {
      // The root changes first and the statistics restart after it. The counters in proc/stat are
      // cumulative, so a difference between readings from two roots would mean nothing.
      desktop.meters.setRoot(line.substr(5));
      desktop.live->engine().restartStats();
    } else if (line.rfind("disk ", 0) == 0) {
      desktop.meters.setDiskPath(line.substr(5));
    } else if (line.rfind("badge ", 0) == 0) {
      auto w = words(line.substr(6));
      if (w.size() != 2) return say("error badge needs ID and COUNT");
      desktop.badges.set(w[0], std::atoll(w[1].c_str()));
    } else if (line.rfind("default ", 0) == 0) {
      auto w = words(line.substr(8));
      if (w.size() != 2) return say("error default needs TYPE and ID");
      desktop.launcher.setDefaults({{w[0], w[1]}});
    } else if (line == "offers") {
      const auto& o = server.menuOffers();
      Json menus = Json::array();
      for (const auto& [path, key] : o.offeredMenus) {
        // Flattens path and key into one list: the path ["Mail","File","New"] with key "n" becomes
        // ["Mail","File","New","n"]. The last element is therefore the key, not a title.
        Json entry(path);
        entry.push_back(key);
        menus.push_back(entry);
      }
      // A default-built Json is null, so when nothing was offered the field still appears in the
      // output as null. A reader can count on all four fields.
      Json shortcuts;
      if (o.offeredShortcuts) shortcuts = Json{{"app", o.offeredShortcuts->app}, {"paths", o.offeredShortcuts->paths}};
      // Hides the fake desktop of the same name until the end of this branch; code added below
      // this line cannot reach the fake through that name.
      Json desktop;
      if (o.shownDesktop) desktop = *o.shownDesktop;
      Json all{{"apps", o.offeredApps}, {"menus", menus}, {"shortcuts", shortcuts}, {"shownDesktop", desktop}};
      say("offers " + dumpCompact(all).value_or("{}"));
    } else if (line == "pending") {
      say("pending " + std::to_string(server.pendingCount()));
    } else if (line == "clients") {
      say("clients " + std::to_string(server.clientCount()));
    } else if (line == "wake") {
      workspace.wake();
    } else if (line.rfind("copy ", 0) == 0) {
      desktop.clipboard.copy(line.substr(5));
      // Polls at once instead of waiting for the server's own timer, so the new text has been
      // looked at before the next command runs.
      server.clipTick();
    } else if (line.rfind("copy-large ", 0) == 0) {
      const std::size_t bytes = std::stoul(line.substr(11));
      std::string block;
      // One block is 220 bytes in UTF-8: ten times a blank, "e" and a combining accent (4 bytes)
      // and ninety times a precomposed letter (2 bytes). Whole blocks are appended while they fit,
      // so no character is cut: 1000 gives four blocks, 880 bytes, and a number below 220 gives an
      // empty text.
      for (int i = 0; i < 100; ++i) block += i % 10 == 0 ? " e\u0301" : "\u00e9";
      std::string text;
      text.reserve(bytes);
      while (text.size() + block.size() <= bytes) text += block;
      desktop.clipboard.copy(std::move(text));
      server.clipTick();
    } else if (line.rfind("clips", 0) == 0) {
      auto texts = words(line.substr(5));
      // Runs backwards because the newest copy leads the history: "clips a b c" copies c, b, a.
      // The poll belongs inside the loop; with a single poll at the end only the last copy would
      // still be on the clipboard.
      for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        desktop.clipboard.copy(*it);
        server.clipTick();
      }
    } else if (line == "poll-clipboard") {
      server.clipTick();
      // Asks the selected backend, so the count is that of the real clipboard when one was chosen,
      // whereas the copy commands write to the fake one.
      say("clipboard-count " + std::to_string(selected.backends().clipboard.changeCount()));
    } else if (line == "clip-polled") {
      say(std::string("clip-polled ") + (server.pollsClipboard() ? "yes" : "no"));
    } else if (line == "clip-blocked on" || line == "clip-blocked off") {
      bool on = line == "clip-blocked on";
      // The refusal is set before the copy, so the poll that follows meets a changed clipboard
      // that already denies its content. Turning it off only lifts the refusal; the next poll
      // comes from elsewhere.
      desktop.clipboard.setDenied(on);
      if (on) {
        desktop.clipboard.copy(std::nullopt);
        server.clipTick();
      }
    } else if (line == "answer yes" || line == "answer no") {
      handles.shell->answerFirst = line == "answer yes";
    } else if (line == "toggle clipboard") {
      server.toggleClipboardHistory();
    } else if (line == "toggle quote") {
      server.toggleQuote();
      // Read after the toggle, so the line shows the new state, for example "fetchQuote on
      // quote-stored". A setting that was never stored counts as off.
      auto on = settings.flag(fetchQuoteKey);
      say(std::string("fetchQuote ") + (on && *on ? "on" : "off") +
          (settings.value(quoteTextKey) ? " quote-stored" : " no-quote"));
    } else if (line == "toggle usage") {
      server.toggleClaudeUsage();
    } else if (line == "connect-claude") {
      server.connectClaudeCode();
    } else if (line.rfind("live ", 0) == 0) {
      auto patch = parseJson(line.substr(5));
      if (!patch || !patch->is_object()) return say("error live needs a JSON object");
      try {
        // The patch is tried on a copy of the current snapshot, and reading that copy back throws
        // when a field does not fit; the overlay then stays as it was. Only the patch is passed
        // on, not the merged copy, so the fields it does not name keep following the collector.
        Json merged = desktop.live->state().toJson();
        merged.update(*patch);
        (void)LiveState::fromJson(merged);  // refuses what no snapshot holds
        desktop.live->overlay(*patch);
      } catch (const std::exception& e) {
        say(std::string("error ") + e.what());
      }
    } else if (line == "session refuse on" || line == "session refuse off") {
      desktop.session.setRefuse(line == "session refuse on");
    } else if (line == "keys on" || line == "keys off") {
      desktop.keys.posts = line == "keys on";
    } else if (!line.empty()) {
      // Blank lines are ignored without a message; anything else unmatched is reported so that a
      // misspelt command in a test does not go unnoticed.
      say("error unknown command: " + line);
    }
  };
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    // Zero is the end of input, so the host stops when its driver closes the pipe or dies. The
    // notifier is switched off because a descriptor at its end stays readable and would keep
    // firing. A last line without a newline is not run.
    if (n <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    // A read may end in the middle of a line or hold several. From "pair\r\nclie" the loop runs
    // "pair" and keeps "clie" until the rest arrives. Each line is removed before it is run.
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      command(line);
    }
  });
  // Returns once quit() was called. The locals are then destroyed in reverse order: the server
  // before the deck, the selected backends and the fake desktop it uses, and the application
  // object after all of these.
  return application->exec();
}
