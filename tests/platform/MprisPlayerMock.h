/*
 * Lets a test start media players in processes of their own and afterwards ask what was done to
 * them. PrivateMessageBus supplies the address; MprisPlayerMock writes a Python template for its
 * bus name, passes the PlayerSetup along as JSON and waits for the name to appear. The template
 * serves the properties and changes state on some calls, while dbusmock logs the calls for calls()
 * to fetch over D-Bus. The bus must be created before the players and outlive them.
 */
#pragma once
// Fake MPRIS 2 players for tests: a private message bus, and python-dbusmock players on
// it, each claiming its own "org.mpris.MediaPlayer2.<suffix>" name, with a track whose
// metadata types can be chosen the way different real players write them. Every
// process is stopped by its pid when its object goes.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantList>
#include <nlohmann/json.hpp>

#include "tests/TestSupport.h"
#include "tests/platform/ChildProcess.h"

namespace kestrune::test {

// A dbus-daemon of its own; `address` stays empty when none could be started.
class PrivateMessageBus {
 public:
  // With --print-address=1 the daemon writes its address to standard output, which is piped here.
  // It does so once it is listening, so a client can connect as soon as the address is known.
  PrivateMessageBus() {
    ChildOptions options;
    options.pipeOutput = true;
    process_ =
        ChildProcess({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, std::move(options));
    if (process_.started()) address = process_.line(10000);
  }

  std::string address;

 private:
  ChildProcess process_;
};

// The track and state a fake player starts with. An empty optional leaves its metadata key out
// altogether, which is not the same as sending an empty value.
struct PlayerSetup {
  // Also goes unescaped into a file name and a Python string literal, so keep it to characters
  // that are valid in a bus name.
  std::string suffix;  // the bus name is "org.mpris.MediaPlayer2." + suffix
  std::string status = "Paused";
  std::optional<std::string> title = "Song One";
  std::vector<std::string> artists = {"Artist A"};
  std::optional<std::int64_t> length = 215000000;  // microseconds
  // With a length set, the template looks this letter up in its table of number types; one that is
  // not listed there makes loading fail.
  std::string lengthType = "x";                    // x, t, u, i or d
  std::optional<std::string> trackId = "/org/kestrune/track/1";
  // With o the id is wrapped in dbus.ObjectPath, which raises an error on text that is no valid
  // path. An id such as spotify:track:abc therefore needs s.
  std::string trackIdType = "o";  // o or s
  // Microseconds as well: 42000000 is 42 s.
  std::int64_t position = 42000000;
  std::optional<std::string> artUrl = "file:///nonexistent/cover.png";
};

// One fake player; `ready` once its name is on the bus.
class MprisPlayerMock {
 public:
  // Blocks until the player's name is registered. Failure does not throw; ready stays false, and
  // the caller has to check it.
  MprisPlayerMock(const std::string& busAddress, const std::filesystem::path& folder, const PlayerSetup& setup)
      : busName("org.mpris.MediaPlayer2." + setup.suffix), address_(busAddress) {
    // The file is named after the suffix, so players sharing a folder need different ones.
    const auto file = folder / ("mpris_" + setup.suffix + ".py");
    // The temporary stream is closed at the end of this statement, so the template is complete on
    // disk before Python opens it.
    std::ofstream(file) << templateText(busName);
    nlohmann::json p = {{"status", setup.status},
                        {"artists", setup.artists},
                        {"lengthType", setup.lengthType},
                        {"trackIdType", setup.trackIdType},
                        {"position", setup.position}};
    // Unset values are left out and not sent as null, because the template asks whether the key is
    // present.
    if (setup.title) p["title"] = *setup.title;
    if (setup.length) p["length"] = *setup.length;
    if (setup.trackId) p["trackId"] = *setup.trackId;
    if (setup.artUrl) p["artUrl"] = *setup.artUrl;
    process_ = ChildProcess({"/usr/bin/python3", "-m", "dbusmock", "--template", file.string(), "-p", p.dump()},
                            {"DBUS_SESSION_BUS_ADDRESS=" + busAddress},
                            (folder / ("mpris_" + setup.suffix + ".log")).string());
    auto bus = connection();
    // About 20 seconds in steps of 50 ms, before scaling. A process that has already ended stops
    // the wait early.
    for (int i = 0; i < kestrune::testing::scaledMs(400) && process_.running(); ++i) {
      if (bus.interface()->isServiceRegistered(QString::fromStdString(busName)).value()) {
        ready = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~MprisPlayerMock() { stop(); }

  void stop() { process_.stop(); }

  // The methods called on the player so far, with their arguments.
  struct Call {
    QString method;
    QVariantList args;
  };
  // Fetches the whole log anew in a blocking call of at most 5 seconds. An error, a timeout or an
  // empty reply gives an empty list, the same as a player that was never called.
  std::vector<Call> calls() const {
    auto msg = QDBusMessage::createMethodCall(QString::fromStdString(busName), "/org/mpris/MediaPlayer2",
                                              "org.freedesktop.DBus.Mock", "GetCalls");
    const QDBusMessage reply = connection().call(msg, QDBus::Block, 5000);
    std::vector<Call> out;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    // The log has the signature a(tsav): a timestamp, the method name and the arguments as
    // variants. Each begin needs its matching end, innermost first, before the next entry can be
    // read.
    const auto arg = reply.arguments().at(0).value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      Call call;
      qulonglong time;
      arg.beginStructure();
      arg >> time >> call.method;
      arg.beginArray();
      while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        // Unwrapped here, so that callers can use toLongLong() and the like directly on an
        // argument.
        call.args << v.variant();
      }
      arg.endArray();
      arg.endStructure();
      out.push_back(call);
    }
    arg.endArray();
    return out;
  }
  // The calls of one method.
  std::vector<Call> callsOf(const QString& method) const {
    std::vector<Call> out;
    for (auto& c : calls())
      if (c.method == method) out.push_back(c);
    return out;
  }

  std::string busName;
  bool ready = false;

 private:
  // Qt returns the existing connection for a name already in use. With the address in the name,
  // the players of one bus share a connection and another bus gets its own.
  QDBusConnection connection() const {
    return QDBusConnection::connectToBus(QString::fromStdString(address_),
                                         QString::fromStdString("kestrune-test-control " + address_));
  }

  // Builds the template that dbusmock loads. The constants say which name, object and interface to
  // claim, and load() receives the JSON as p. The last field of a method is Python code run on
  // each call: PlayPause, Play and Pause update PlaybackStatus, SetPosition stores its second
  // argument, and the methods with empty code are merely logged.
  static std::string templateText(const std::string& busName) {
    return "import dbus\n"
           "BUS_NAME = '" +
           busName +
           "'\n"
           "MAIN_OBJ = '/org/mpris/MediaPlayer2'\n"
           "MAIN_IFACE = 'org.mpris.MediaPlayer2'\n"
           "PLAYER_IFACE = 'org.mpris.MediaPlayer2.Player'\n"
           "SYSTEM_BUS = False\n"
           "NUMBERS = {'x': dbus.Int64, 't': dbus.UInt64, 'u': dbus.UInt32, 'i': dbus.Int32, 'd': dbus.Double}\n"
           "def load(mock, p):\n"
           "    mock.AddProperties(MAIN_IFACE, {'Identity': 'Test Player', 'DesktopEntry': 'testplayer',\n"
           "        'CanQuit': False, 'CanRaise': False, 'HasTrackList': False,\n"
           "        'SupportedUriSchemes': dbus.Array([], signature='s'),\n"
           "        'SupportedMimeTypes': dbus.Array([], signature='s')})\n"
           "    mock.AddMethods(MAIN_IFACE, [('Raise', '', '', ''), ('Quit', '', '', '')])\n"
           "    meta = {}\n"
           "    if 'title' in p: meta['xesam:title'] = dbus.String(p['title'])\n"
           "    meta['xesam:artist'] = dbus.Array(p['artists'], signature='s')\n"
           "    meta['xesam:album'] = dbus.String('Album X')\n"
           "    if 'length' in p: meta['mpris:length'] = NUMBERS[p['lengthType']](p['length'])\n"
           "    if 'trackId' in p:\n"
           "        meta['mpris:trackid'] = dbus.ObjectPath(p['trackId']) if p['trackIdType'] == 'o' else "
           "dbus.String(p['trackId'])\n"
           "    if 'artUrl' in p: meta['mpris:artUrl'] = dbus.String(p['artUrl'])\n"
           "    mock.AddProperties(PLAYER_IFACE, {'PlaybackStatus': p['status'], 'LoopStatus': 'None',\n"
           "        'Rate': 1.0, 'Shuffle': False, 'Metadata': dbus.Dictionary(meta, signature='sv'),\n"
           "        'Volume': 0.5, 'Position': dbus.Int64(p['position']), 'MinimumRate': 1.0, 'MaximumRate': 1.0,\n"
           "        'CanGoNext': True, 'CanGoPrevious': True, 'CanPlay': True, 'CanPause': True,\n"
           "        'CanSeek': True, 'CanControl': True})\n"
           "    toggle = ('st = \"Playing\" if self.Get(\"org.mpris.MediaPlayer2.Player\", \"PlaybackStatus\") != "
           "\"Playing\" else \"Paused\"; '\n"
           "              'self.UpdateProperties(\"org.mpris.MediaPlayer2.Player\", {\"PlaybackStatus\": st})')\n"
           "    mock.AddMethods(PLAYER_IFACE, [\n"
           "        ('PlayPause', '', '', toggle),\n"
           "        ('Play', '', '', 'self.UpdateProperties(\"org.mpris.MediaPlayer2.Player\", {\"PlaybackStatus\": "
           "\"Playing\"})'),\n"
           "        ('Pause', '', '', 'self.UpdateProperties(\"org.mpris.MediaPlayer2.Player\", {\"PlaybackStatus\": "
           "\"Paused\"})'),\n"
           "        ('Stop', '', '', ''), ('Next', '', '', ''), ('Previous', '', '', ''),\n"
           "        ('Seek', 'x', '', ''),\n"
           "        ('SetPosition', 'ox', '', 'self.Set(\"org.mpris.MediaPlayer2.Player\", \"Position\", "
           "dbus.Int64(args[1]))'),\n"
           "        ('OpenUri', 's', '', '')])\n";
  }

  std::string address_;
  ChildProcess process_;
};

}  // namespace kestrune::test
