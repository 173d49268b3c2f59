// kestrune-testhost: the real server with in-memory stand-ins for everything around it,
// listening on 127.0.0.1 only, driven line by line on standard input. For the
// project's own end-to-end tests and benchmarks.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/fake/MemorySettingsStore.h"
#include "server/Server.h"
#include "server/StandIns.h"

using namespace kestrune;

namespace {

const char* kHelp =
    "usage: kestrune-testhost --data DIR\n"
    "\n"
    "Runs the Kestrune server with in-memory stand-ins on 127.0.0.1 and a port the\n"
    "system chooses. DIR is the application folder (deck.json lives there; the\n"
    "starter deck is written when it is missing). The deck is loaded at start.\n"
    "\n"
    "Standard output, one line each, flushed at once:\n"
    "  port N                 the server listens on 127.0.0.1:N\n"
    "  rev N                  after a reload that loaded the deck (N is the revision)\n"
    "  deck-error TEXT        after a reload that failed (the previous deck stays)\n"
    "  code XXXX-XXXX-XXXX-XXXX   the code of a new pairing window\n"
    "  call NAME ARGS         a call into a stand-in service, ARGS as a JSON list\n"
    "  request JSON           a request that reached the (not yet built) request handlers\n"
    "  error TEXT             a command that failed\n"
    "\n"
    "Commands on standard input, one per line:\n"
    "  pair                   start pairing (prints the code)\n"
    "  close-panel            close the pairing panel as the user would\n"
    "  reload                 reload deck.json\n"
    "  lock on | lock off     lock or unlock the (stand-in) screen\n"
    "  forget                 forget every paired iPad\n"
    "  store refuse on|off    make the stand-in secret store refuse saves and forgets\n"
    "  perm ROW STATE         set a permission row's state (granted, notAsked, denied)\n"
    "  quote TEXT             store TEXT as today's quote and report the change\n"
    "  quit                   exit\n";

void say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--data") && i + 1 < argc) data = argv[++i];
    else {
      std::fprintf(stderr, "unknown argument: %s\n%s", argv[i], kHelp);
      return 2;
    }
  }
  if (data.empty()) {
    std::fputs(kHelp, stderr);
    return 2;
  }

  QCoreApplication app(argc, argv);
  platform::MemorySettingsStore settings;
  standin::StandInHandles handles;
  auto sink = [](const std::string& name, const kestrune::Json& args) {
    say("call " + name + " " + dumpCompact(args).value_or("[]"));
  };
  Server server(standin::makeStandIns(sink, settings, &handles), data, settings);
  server.onDeckChange = [&] {
    if (server.deckError()) say("deck-error " + *server.deckError());
    else say("rev " + std::to_string(server.rev()));
  };
  server.onRequest = [](const Message& m) { say("request " + dumpCompact(m.toJson()).value_or("{}")); };

  server.reload();
  if (auto error = server.start(QHostAddress::LocalHost, 0)) {
    say("error " + *error);
    return 1;
  }
  say("port " + std::to_string(server.port()));

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  auto command = [&](const std::string& line) {
    if (line == "quit") {
      QCoreApplication::quit();
    } else if (line == "pair") {
      server.startPairing();
      if (server.pairWindow()) say("code " + groupedCode(server.pairWindow()->code));
      else say("error no pairing window");
    } else if (line == "close-panel") {
      handles.shell->closePairingPanel();
    } else if (line == "reload") {
      server.reload();
    } else if (line == "lock on" || line == "lock off") {
      handles.live->setLocked(line == "lock on");
    } else if (line == "forget") {
      server.forgetPairedIPads();
    } else if (line == "store refuse on" || line == "store refuse off") {
      handles.secrets->setRefuse(line == "store refuse on");
    } else if (line.rfind("perm ", 0) == 0) {
      auto rest = line.substr(5);
      auto space = rest.find(' ');
      auto row = rest.substr(0, space);
      auto state = space == std::string::npos ? "" : rest.substr(space + 1);
      if (state == "granted") handles.permissions->states[row] = PermState::granted;
      else if (state == "denied") handles.permissions->states[row] = PermState::denied;
      else handles.permissions->states[row] = PermState::notAsked;
    } else if (line.rfind("quote ", 0) == 0) {
      handles.quotes->stored = StoredQuote{line.substr(6), "Someone", "2026-01-01"};
      server.quoteChanged();
    } else if (!line.empty()) {
      say("error unknown command: " + line);
    }
  };
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
      input.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    pending.append(buf, static_cast<std::size_t>(n));
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
      std::string line = pending.substr(0, nl);
      pending.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      command(line);
    }
  });
  return app.exec();
}
