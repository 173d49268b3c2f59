/*
 * Speaks D-Bus to logind and the desktop's screen saver to track the lock state, report sleep and
 * wake, hold idle inhibitors and carry out suspend and screen saver commands. The constructor
 * subscribes to the signals first and then reads the current lock state; later changes go through
 * setLocked, which notifies only when the value differs. Inhibitors are kept in a map under ids
 * made here, and its mutex is never held during a D-Bus call. Commands block the caller until a
 * reply or a time-out.
 */
#include "platform/linux/LogindSession.h"

#include <cstdlib>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <unistd.h>

#include "platform/Logging.h"
#include "platform/linux/X11Dpms.h"

namespace kestrune::platform {

namespace {

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerIface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionIface = QStringLiteral("org.freedesktop.login1.Session");
const QString saver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

// Quick questions get a second; commands the system may take a moment over get more.
constexpr int askTimeoutMs = 1000;
constexpr int commandTimeoutMs = 5000;

// A time-out, a missing service and a refusal come back as an error message, so callers test the
// result with ok() before reading arguments.
QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path, const QString& iface,
                  const QString& method, const QList<QVariant>& args, int timeoutMs) {
  auto msg = QDBusMessage::createMethodCall(service, path, iface, method);
  msg.setArguments(args);
  return bus.call(msg, QDBus::Block, timeoutMs);
}

bool ok(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

QDBusMessage lockedHintCall(const QString& sessionPath) {
  auto msg = QDBusMessage::createMethodCall(logind, sessionPath, "org.freedesktop.DBus.Properties", "Get");
  msg.setArguments({sessionIface, QStringLiteral("LockedHint")});
  return msg;
}

// Properties.Get wraps its answer in a variant, which is opened here. An error or a value that is
// not a boolean gives nullopt, and callers then keep the lock state they have.
std::optional<bool> lockedHint(const QDBusMessage& reply) {
  if (!ok(reply) || reply.arguments().isEmpty()) return std::nullopt;
  auto value = reply.arguments().first().value<QDBusVariant>().variant();
  if (value.typeId() != QMetaType::Bool) return std::nullopt;
  return value.toBool();
}

}  // namespace

LogindSession::LogindSession(const QDBusConnection& systemBus, const QDBusConnection& sessionBus,
                             std::string displayName, QObject* parent)
    : QObject(parent), system_(systemBus), session_(sessionBus), displayName_(std::move(displayName)) {
  // Without the system bus the session path stays empty and isLocked() stays false, while idle
  // inhibitors and the screen saver can still work through the session bus.
  if (!system_.isConnected()) return;
  // This signal belongs to the manager, not to a session, so sleep and wake are reported even when
  // the session lookup below fails.
  system_.connect(logind, logindPath, managerIface, "PrepareForSleep", this, SLOT(onPrepareForSleep(bool)));

  QDBusMessage reply;
  // A variable that is set but empty counts as unset. The process id is sent as an unsigned
  // integer because GetSessionByPID takes that D-Bus type.
  if (const char* id = std::getenv("XDG_SESSION_ID"); id && *id)
    reply = call(system_, logind, logindPath, managerIface, "GetSession", {QString::fromUtf8(id)}, askTimeoutMs);
  else
    reply = call(system_, logind, logindPath, managerIface, "GetSessionByPID", {static_cast<uint>(::getpid())},
                 askTimeoutMs);
  if (!ok(reply) || reply.arguments().isEmpty()) return;
  sessionPath_ = reply.arguments().first().value<QDBusObjectPath>().path();
  if (sessionPath_.isEmpty()) return;
  system_.connect(logind, sessionPath_, sessionIface, "Lock", this, SLOT(onLock()));
  system_.connect(logind, sessionPath_, sessionIface, "Unlock", this, SLOT(onUnlock()));
  system_.connect(logind, sessionPath_, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  // Read after subscribing, so a change in between still arrives as a signal. The value is stored
  // without a notice, as nobody can have subscribed to this object yet.
  if (auto hint = readLockedHint()) locked_ = *hint;
}

LogindSession::~LogindSession() {
  std::map<std::uint32_t, Inhibitor> held;
  {
    // The map is emptied under the lock and the calls are made after it, so a slow screen saver
    // does not hold the mutex.
    std::lock_guard lock(inhibitMutex_);
    held.swap(inhibitors_);
  }
  for (auto& [id, inhibitor] : held)
    if (auto* cookie = std::get_if<std::uint32_t>(&inhibitor))
      call(session_, saver, saverPath, saver, "UnInhibit", {*cookie}, askTimeoutMs);
  // logind's inhibitors end as their descriptors close, with `held`.
}

std::optional<bool> LogindSession::readLockedHint() {
  return lockedHint(system_.call(lockedHintCall(sessionPath_), QDBus::Block, askTimeoutMs));
}

void LogindSession::setLocked(bool locked) {
  // The exchange returns the old value in the same step. When a Lock signal and a LockedHint of
  // true both arrive, the first notifies and the second finds true already there.
  if (locked_.exchange(locked) != locked) lockChanged.notify(locked);
}

void LogindSession::onLock() { setLocked(true); }

void LogindSession::onUnlock() { setLocked(false); }

void LogindSession::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList& invalidated) {
  if (interface != sessionIface) return;
  // PropertiesChanged either carries the new value or only names the property as invalidated; the
  // second case needs a fresh read.
  if (auto it = changed.find("LockedHint"); it != changed.end()) {
    setLocked(it->toBool());
  } else if (invalidated.contains("LockedHint")) {
    // Asked again without waiting on the main thread: the answer lands when it comes.
    auto* watcher = new QDBusPendingCallWatcher(system_.asyncCall(lockedHintCall(sessionPath_), askTimeoutMs), this);
    // With this object as context and parent, the callback cannot run after its destruction. A
    // failed read leaves the lock state as it was.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
      w->deleteLater();
      if (auto hint = lockedHint(w->reply())) setLocked(*hint);
    });
  }
}

void LogindSession::onPrepareForSleep(bool sleeping) {
  if (sleeping)
    willSleep.notify();
  else
    didWake.notify();
}

std::optional<std::uint32_t> LogindSession::inhibitIdle(const std::string& why) {
  const QString reason = QString::fromStdString(why);
  std::optional<Inhibitor> inhibitor;
  if (session_.isConnected()) {
    auto reply = call(session_, saver, saverPath, saver, "Inhibit", {QStringLiteral("Kestrune"), reason}, askTimeoutMs);
    if (ok(reply) && !reply.arguments().isEmpty()) inhibitor = reply.arguments().first().toUInt();
  }
  // logind is asked only when the screen saver gave no cookie, so one request never holds two
  // inhibitors.
  if (!inhibitor && system_.isConnected()) {
    auto reply =
        call(system_, logind, logindPath, managerIface, "Inhibit",
             {QStringLiteral("idle"), QStringLiteral("Kestrune"), reason, QStringLiteral("block")}, askTimeoutMs);
    if (ok(reply) && !reply.arguments().isEmpty()) {
      // The lock lasts as long as the descriptor is open, so the object that owns it goes into the
      // map.
      auto fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
      if (fd.isValid()) inhibitor = fd;
    }
  }
  if (!inhibitor) {
    logWarning(lcPlatform(), "the desktop refused to keep the display awake");
    return std::nullopt;
  }
  std::lock_guard lock(inhibitMutex_);
  // Callers get an id made here because a logind inhibitor has no cookie. Zero is skipped on
  // wrap-around: after 4294967295 the next id is 1.
  if (++lastInhibit_ == 0) ++lastInhibit_;
  inhibitors_.emplace(lastInhibit_, std::move(*inhibitor));
  return lastInhibit_;
}

void LogindSession::releaseInhibit(std::uint32_t id) {
  std::optional<Inhibitor> inhibitor;
  {
    std::lock_guard lock(inhibitMutex_);
    auto it = inhibitors_.find(id);
    // An id that is unknown or already released is ignored. The entry leaves the map before the
    // call, so two releases of one id send a single UnInhibit.
    if (it == inhibitors_.end()) return;
    inhibitor = std::move(it->second);
    inhibitors_.erase(it);
  }
  if (auto* cookie = std::get_if<std::uint32_t>(&*inhibitor))
    call(session_, saver, saverPath, saver, "UnInhibit", {*cookie}, askTimeoutMs);
  // A logind inhibitor ends when its descriptor closes, as `inhibitor` goes.
}

bool LogindSession::suspend() {
  if (!system_.isConnected()) return false;
  // The false argument tells logind not to ask the user for authorization; a suspend that would
  // need it fails instead.
  return ok(call(system_, logind, logindPath, managerIface, "Suspend", {false}, commandTimeoutMs));
}

bool LogindSession::displayOff() { return turnDisplayOff(displayName_); }

bool LogindSession::startScreenSaver() {
  if (!session_.isConnected()) return false;
  auto reply = call(session_, saver, saverPath, saver, "SetActive", {true}, commandTimeoutMs);
  // The freedesktop call answers with a boolean, and a false is final. Only an error leads on to
  // GNOME's call, which returns no value, so there the reply itself means success.
  if (ok(reply)) return !reply.arguments().isEmpty() && reply.arguments().first().toBool();
  reply = call(session_, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "SetActive",
               {true}, commandTimeoutMs);
  return ok(reply);
}

}  // namespace kestrune::platform
