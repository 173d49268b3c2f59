/*
 * Keeps a live list of the MPRIS media players on a D-Bus connection, and reads, steers and seeks
 * them under a player name that several of them may share. The constructor subscribes to the bus
 * and then lists the players already there; nameOwnerChanged keeps players_ current from then on.
 * readPlayers settles which bus name answers for each player name and notes it in chosen_, and
 * sendCommand and seek reach that same player through target. Both containers are shared under one
 * lock, which is let go before waiting for any reply.
 */
#include "platform/linux/MprisPlayers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "platform/linux/DesktopEntryIndex.h"

namespace kestrune::platform {

namespace {

const QString playerPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
constexpr std::string_view spotifyBusName = "org.mpris.MediaPlayer2.spotify";
// playerctld re-publishes whichever player was active last: not a player of its own.
const QString proxyName = QStringLiteral("org.mpris.MediaPlayer2.playerctld");

bool isPlayerBus(const QString& name) { return name.startsWith(playerPrefix) && name != proxyName; }
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// MPRIS uses this path to say that there is no current track. It is a well-formed object path, so
// seekOn has to compare against it separately.
const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
constexpr int callTimeout = 1000;  // milliseconds

// The desktop ids under which the players are installed: distribution packages,
// Flatpak and Snap. Any other MPRIS player counts as "Music" once it runs.
const std::vector<std::string>& desktopIds(const std::string& player) {
  static const std::vector<std::string> spotify = {"spotify", "com.spotify.Client", "spotify_spotify"};
  static const std::vector<std::string> music = {"org.gnome.Rhythmbox3",
                                                 "rhythmbox",
                                                 "org.gnome.Music",
                                                 "org.kde.elisa",
                                                 "org.kde.amarok",
                                                 "amarok",
                                                 "org.strawberrymusicplayer.strawberry",
                                                 "org.clementine_player.Clementine",
                                                 "clementine",
                                                 "audacious",
                                                 "org.atheme.audacious",
                                                 "org.gnome.Lollypop",
                                                 "io.github.quodlibet.QuodLibet",
                                                 "quodlibet",
                                                 "deadbeef",
                                                 "io.bassi.Amberol",
                                                 "vlc",
                                                 "org.videolan.VLC"};
  // The lists are returned by reference, so the empty one must outlive the call too.
  static const std::vector<std::string> none;
  if (player == spotifyPlayerName) return spotify;
  if (player == musicPlayerName) return music;
  return none;
}

QVariant unwrap(const QVariant& v) {
  // A D-Bus variant may hold another variant, so the layers are peeled until a plain value is
  // left.
  if (v.metaType() == QMetaType::fromType<QDBusVariant>()) return unwrap(v.value<QDBusVariant>().variant());
  return v;
}

QVariantMap toMap(const QVariant& value) {
  const QVariant v = unwrap(value);
  if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const auto arg = v.value<QDBusArgument>();
    // Qt leaves nested containers undecoded as a QDBusArgument. The type is checked before the
    // cast, and anything that is not a map ends up as an empty one, so callers need only one test.
    if (arg.currentType() == QDBusArgument::MapType) return qdbus_cast<QVariantMap>(arg);
    return {};
  }
  return v.toMap();
}

// Players write integers of every width, and some a floating-point number.
std::optional<qint64> integerValue(const QVariant& value) {
  const QVariant v = unwrap(value);
  switch (v.metaType().id()) {
    case QMetaType::LongLong:
      return v.toLongLong();
    case QMetaType::ULongLong:
      // Held at the largest signed value; a plain cast would turn a huge length into a negative
      // one.
      return static_cast<qint64>(std::min<qulonglong>(v.toULongLong(), std::numeric_limits<qint64>::max()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
      return v.toLongLong();
    case QMetaType::Double: {
      const double d = v.toDouble();
      // The limit of 9e18 lies below the largest qint64, about 9.22e18, so the rounding cannot
      // overflow. NaN and the infinities are refused as well.
      if (!std::isfinite(d) || std::fabs(d) > 9e18) return std::nullopt;
      return static_cast<qint64>(std::llround(d));
    }
    default:
      return std::nullopt;
  }
}

double seconds(const QVariant& microseconds) {
  const auto us = integerValue(microseconds);
  // A missing, unreadable, zero or negative value becomes 0; 215000000 microseconds become 215
  // seconds.
  return us && *us > 0 ? static_cast<double>(*us) / 1e6 : 0;
}

QStringList textList(const QVariant& value) {
  const QVariant v = unwrap(value);
  // MPRIS asks for a list of artists, but a single string is accepted as a list of one.
  if (v.metaType() == QMetaType::fromType<QString>()) return {v.toString()};
  if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const auto arg = v.value<QDBusArgument>();
    if (arg.currentType() == QDBusArgument::ArrayType) return qdbus_cast<QStringList>(arg);
    return {};
  }
  return v.toStringList();
}

std::optional<std::string> text(const QVariant& value) {
  const QVariant v = unwrap(value);
  // Track ids come as object paths from some players and as plain strings from others. Both become
  // text here, and isObjectPath decides later whether the id can be sent back.
  if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) return v.value<QDBusObjectPath>().path().toStdString();
  if (v.metaType() == QMetaType::fromType<QString>()) return v.toString().toStdString();
  return std::nullopt;
}

// The object path rules of D-Bus: "/" or "/"-separated elements of [A-Za-z0-9_].
bool isObjectPath(const std::string& path) {
  // "/org/track_1" passes; "/org//track", "/org/" and "spotify:track:1" do not.
  if (path.empty() || path.front() != '/') return false;
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '/') {
      // Two slashes in a row would enclose an empty element. The loop starts at 1, so there is
      // always a character before this one.
      if (path[i - 1] == '/') return false;
    } else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') {
      return false;
    }
  }
  return true;
}

QDBusMessage playerCall(const QString& busName, const QString& method) {
  auto msg = QDBusMessage::createMethodCall(busName, objectPath, playerInterface, method);
  // Without this, a command to a player that has just quit could make the bus start it again.
  msg.setAutoStartService(false);
  return msg;
}

QDBusMessage propertyCall(const QString& busName, const QString& method) {
  auto msg = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, method);
  msg.setAutoStartService(false);
  // The interface is the first argument of both Get and GetAll. For Get the caller appends the
  // property name after it.
  msg << playerInterface;
  return msg;
}

}  // namespace

MprisPlayers::MprisPlayers(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  // Watch before listing, so no player slips between the list and the watch.
  bus_.connect("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", this,
               SLOT(nameOwnerChanged(QString, QString, QString)));
  // The empty service name accepts the signal from any sender, so a player that starts later needs
  // no subscription of its own. announceIfFromPlayer sorts out senders that are not in the list.
  bus_.connect(QString(), objectPath, propertiesInterface, "PropertiesChanged", this,
               SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  bus_.connect(QString(), objectPath, playerInterface, "Seeked", this, SLOT(seeked(qlonglong)));

  auto list = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                             "ListNames");
  const QDBusMessage names = bus_.call(list, QDBus::Block, callTimeout);
  if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty()) return;
  for (const auto& name : names.arguments().at(0).toStringList()) {
    if (!isPlayerBus(name)) continue;
    auto ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "GetNameOwner");
    ask << name;
    // Signals carry the sender's unique name, such as ":1.42", and not its MPRIS name, so the
    // owner is stored to recognise them. A player that quit since the listing gives an error and
    // is left out.
    const QDBusMessage owner = bus_.call(ask, QDBus::Block, callTimeout);
    if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty())
      addPlayer(name, owner.arguments().at(0).toString());
  }
}

void MprisPlayers::addPlayer(const QString& busName, const QString& owner) {
  std::lock_guard lock(m_);
  // The same player can be reported by the list and by a signal, or change its owner. Removing the
  // old entry first keeps each bus name in the list once.
  std::erase_if(players_, [&](const Player& p) { return p.busName == busName; });
  players_.push_back({busName, owner, playerNameForBus(busName.toStdString())});
  // Spotify comes first and the others follow by bus name. This order carries over to
  // runningPlayers() and readPlayers(), and decides which player target() falls back on.
  std::stable_sort(players_.begin(), players_.end(), [](const Player& a, const Player& b) {
    const bool aSpotify = a.name == spotifyPlayerName, bSpotify = b.name == spotifyPlayerName;
    if (aSpotify != bSpotify) return !aSpotify;
    return a.busName < b.busName;
  });
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  if (!isPlayerBus(name)) return;
  // An empty new owner means the name has left the bus. A handover to another owner goes through
  // addPlayer, which replaces the entry.
  if (newOwner.isEmpty()) {
    std::lock_guard lock(m_);
    std::erase_if(players_, [&](const Player& p) { return p.busName == name; });
  } else {
    addPlayer(name, newOwner);
  }
  // Sent after the lock is released, so a subscriber may call back into this object, for example
  // to runningPlayers().
  changed.notify();
}

void MprisPlayers::announceIfFromPlayer() {
  // message() is valid only while a slot runs for a D-Bus message, so this check has to come
  // first.
  if (!calledFromDBus()) return;
  const QString sender = message().service();
  bool known;
  {
    std::lock_guard lock(m_);
    // playerctld is not in the list, so the signals it repeats for other players are dropped here.
    known = std::any_of(players_.begin(), players_.end(), [&](const Player& p) { return p.owner == sender; });
  }
  if (known) changed.notify();
}

void MprisPlayers::propertiesChanged(const QString& interface, const QVariantMap&, const QStringList&) {
  // The new values are not used: the notice carries none, and readPlayers() asks the players
  // afresh.
  if (interface == playerInterface) announceIfFromPlayer();
}

void MprisPlayers::seeked(qlonglong) { announceIfFromPlayer(); }

std::string MprisPlayers::playerNameForBus(const std::string& busName) {
  if (busName == spotifyBusName) return spotifyPlayerName;
  // Players may add an instance part to their name.
  const std::string prefix = std::string(spotifyBusName) + ".";
  // The dot in the prefix matters: "org.mpris.MediaPlayer2.spotify.instance7" is Spotify, while
  // "org.mpris.MediaPlayer2.spotifyx" counts as Music.
  if (busName.rfind(prefix, 0) == 0) return spotifyPlayerName;
  return musicPlayerName;
}

std::optional<QString> MprisPlayers::methodFor(const std::string& command) {
  if (command == "playpause") return QStringLiteral("PlayPause");
  if (command == "previous") return QStringLiteral("Previous");
  if (command == "next") return QStringLiteral("Next");
  // An unknown command sends nothing; the caller's text never becomes a method name.
  return std::nullopt;
}

std::vector<std::string> MprisPlayers::runningPlayers() const {
  std::lock_guard lock(m_);
  std::vector<std::string> names;
  for (const auto& p : players_)
    if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
  return names;
}

std::optional<PlayerTrack> MprisPlayers::trackFromProperties(const std::string& player, const QVariantMap& properties) {
  const QString status = unwrap(properties.value("PlaybackStatus")).toString();
  // A stopped player, or one that gives no status, has no track, so every track returned is either
  // playing or paused.
  if (status != "Playing" && status != "Paused") return std::nullopt;
  const QVariantMap meta = toMap(properties.value("Metadata"));
  if (meta.isEmpty()) return std::nullopt;
  PlayerTrack out;
  out.player = player;
  out.track.title = unwrap(meta.value("xesam:title")).toString().toStdString();
  out.track.artist = textList(meta.value("xesam:artist")).join(", ").toStdString();
  out.track.duration = seconds(meta.value("mpris:length"));
  out.track.position = seconds(properties.value("Position"));
  out.track.playing = status == "Playing";
  out.track.app = player;
  // The id and the artwork address are set only when there is text, so whoever reads them need not
  // test for an empty string.
  if (auto id = text(meta.value("mpris:trackid")); id && !id->empty()) out.trackId = id;
  if (auto art = text(meta.value("mpris:artUrl")); art && !art->empty()) out.artUrl = art;
  return out;
}

// Returns one entry for each distinct player name, in the order of the list. The entry is empty
// when no player of that name gave a track in time.
std::vector<std::optional<PlayerTrack>> MprisPlayers::readPlayers() {
  std::vector<Player> players;
  {
    std::lock_guard lock(m_);
    // Copied so that the waits below, up to a second long, do not keep the bus slots from updating
    // the list.
    players = players_;
  }
  // Every player is asked at once, so one slow player costs one time-out, not several.
  std::vector<QDBusPendingCall> calls;
  calls.reserve(players.size());
  for (const auto& p : players) calls.push_back(bus_.asyncCall(propertyCall(p.busName, "GetAll"), callTimeout));

  std::vector<std::string> names;
  std::vector<std::optional<PlayerTrack>> answers;
  std::map<std::string, QString> chosen;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const auto& name = players[i].name;
    auto slot = std::find(names.begin(), names.end(), name);
    // The entry is made before the reply is looked at, so a name whose players all fail still has
    // its place in the result.
    if (slot == names.end()) {
      names.push_back(name);
      answers.emplace_back();
      slot = names.end() - 1;
    }
    // names and answers grow together, so a position in one is valid in the other.
    auto& answer = answers[static_cast<std::size_t>(slot - names.begin())];
    calls[i].waitForFinished();
    const QDBusMessage reply = calls[i].reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) continue;
    auto track = trackFromProperties(name, toMap(reply.arguments().at(0)));
    if (!track) continue;
    // The first playing player answers for its name, else the first that answered.
    if (!answer || (track->track.playing && !answer->track.playing)) {
      // With a paused player first and a playing one second, the second takes over. A third that
      // plays as well changes nothing, because the answer is already a playing one.
      answer = std::move(track);
      chosen[name] = players[i].busName;
    }
  }
  std::lock_guard lock(m_);
  // Merged rather than replaced: a name without an answer this time keeps its earlier choice, so
  // commands still go to the player last shown.
  for (auto& [name, busName] : chosen) chosen_[name] = busName;
  return answers;
}

QString MprisPlayers::target(const std::string& player) const {
  std::lock_guard lock(m_);
  // The remembered bus name counts only while that player is still listed. Otherwise the first
  // player of the name is used, and an empty string means that none is running.
  if (auto it = chosen_.find(player); it != chosen_.end())
    for (const auto& p : players_)
      if (p.busName == it->second) return p.busName;
  for (const auto& p : players_)
    if (p.name == player) return p.busName;
  return {};
}

void MprisPlayers::sendCommand(const std::string& player, const std::string& command) {
  const auto method = methodFor(command);
  if (!method || !isPlayerName(player)) return;
  const QString busName = target(player);
  if (busName.isEmpty()) return;
  // Sent without waiting for an answer, so a player that hangs does not hold up the caller, and a
  // refusal goes unreported.
  bus_.send(playerCall(busName, *method));
}

void MprisPlayers::seek(const std::string& player, double seconds) {
  // NaN and the infinities must stop here, since the rounding in seekOn has no valid result for
  // NaN.
  if (!isPlayerName(player) || !std::isfinite(seconds)) return;
  // The player is settled before the work is queued, so a readPlayers() in between cannot redirect
  // the seek to another one.
  const QString busName = target(player);
  if (busName.isEmpty()) return;
  // The track id is read fresh, so the position lands on the track now playing; the
  // answers arrive on this object's thread.
  QMetaObject::invokeMethod(
      this, [this, busName, seconds] { seekOn(busName, seconds); }, Qt::QueuedConnection);
}

void MprisPlayers::seekOn(const QString& busName, double seconds) {
  // The upper bound of 9e12 seconds is 9e18 microseconds, which still fits a qint64. 75.5 seconds
  // become 75500000, and a negative position becomes 0.
  const auto target = static_cast<qint64>(std::llround(std::clamp(seconds, 0.0, 9e12) * 1e6));
  auto read = propertyCall(busName, "Get");
  read << QStringLiteral("Metadata");
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(read, callTimeout), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, busName, target](QDBusPendingCallWatcher* w) {
    // The watcher is still emitting its signal here, so it is deleted later, from the event loop.
    w->deleteLater();
    const QDBusMessage reply = w->reply();
    std::optional<std::string> id;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      id = text(toMap(reply.arguments().at(0)).value("mpris:trackid"));
    // SetPosition needs a real object path; a player that gives none (or a text such
    // as "spotify:track:…") is moved by an offset from where it is.
    if (id && isObjectPath(*id) && QString::fromStdString(*id) != noTrack) {
      // SetPosition takes the track id and an absolute position. By the MPRIS rules a player
      // ignores it when that id is no longer the current track, so a track change in between does
      // not move the next one.
      auto set = playerCall(busName, "SetPosition");
      set << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(*id))) << static_cast<qlonglong>(target);
      bus_.send(set);
      return;
    }
    // Seek takes an offset and not a position, so the current position has to be read first.
    auto where = propertyCall(busName, "Get");
    where << QStringLiteral("Position");
    auto* next = new QDBusPendingCallWatcher(bus_.asyncCall(where, callTimeout), this);
    connect(next, &QDBusPendingCallWatcher::finished, this, [this, busName, target](QDBusPendingCallWatcher* w2) {
      w2->deleteLater();
      const QDBusMessage now = w2->reply();
      // Without a current position no offset can be worked out, and the player is left where it
      // is.
      if (now.type() != QDBusMessage::ReplyMessage || now.arguments().isEmpty()) return;
      const auto position = integerValue(now.arguments().at(0));
      if (!position) return;
      // The target is never negative: only a position far below zero takes the offset
      // past the largest one, where it stops.
      qint64 offset = 0;
      // With a target of 60000000 and a position of 45000000 the offset is 15000000, forwards;
      // with a target of 0 it is -45000000, back to the start.
      if (__builtin_sub_overflow(target, *position, &offset)) offset = std::numeric_limits<qint64>::max();
      auto move = playerCall(busName, "Seek");
      move << static_cast<qlonglong>(offset);
      bus_.send(move);
    });
  });
}

void MprisPlayers::pauseAll() {
  std::vector<QDBusPendingCall> calls;
  {
    std::lock_guard lock(m_);
    // Every listed player is asked, playing or not, since Pause has no effect on one that is
    // already paused. Sending does not wait, so it can be done under the lock.
    for (const auto& p : players_) calls.push_back(bus_.asyncCall(playerCall(p.busName, "Pause"), callTimeout));
  }
  // All the calls are under way by now, so several silent players cost about one time-out
  // together. Failures are not reported.
  for (auto& call : calls) call.waitForFinished();
}

bool MprisPlayers::isInstalled(const std::string& player) const {
  {
    std::lock_guard lock(m_);
    // A running player counts as installed even when no desktop entry with a known id exists for
    // it.
    if (std::any_of(players_.begin(), players_.end(), [&](const Player& p) { return p.name == player; })) return true;
  }
  // Installed when an entry of one of the ids is, and visible: the first data folder
  // that holds the id decides, as for every other entry.
  const auto known = DesktopEntryIndex::shared()->snapshot();
  const auto& ids = desktopIds(player);
  // A name that is neither of the two known ones has an empty id list, which makes the result
  // false.
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
    const DesktopEntry* entry = known->withId(id);
    return entry && entry->visible();
  });
}

}  // namespace kestrune::platform
