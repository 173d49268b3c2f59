/*
 * Keeps the dark or light state in portalDark_, which has two sources: the reply to the
 * constructor's Read and later SettingChanged signals. Until one of them gives a usable value,
 * isDark() answers from the GNOME setting. setDark() writes only that setting, so portalDark_
 * keeps its old value until a signal arrives.
 */
#include "platform/linux/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace kestrune::platform {

namespace {

const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsIface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");
constexpr int timeoutMs = 1000;

// Read() wraps the value in a variant inside the reply's variant; unwrap any depth.
QVariant unwrap(QVariant value) {
  for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>(); ++depth)
    value = value.value<QDBusVariant>().variant();
  return value;
}

// Schemes 0 and 2 both give false; a value that is no number gives nothing, so the caller can tell
// "light" from "unreadable".
std::optional<bool> darkFromScheme(const QVariant& value) {
  bool ok = false;
  uint scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return scheme == 1;
}

}  // namespace

PortalAppearance::PortalAppearance(const QDBusConnection& sessionBus, GnomeColorScheme setting, QObject* parent)
    : QObject(parent), bus_(sessionBus), setting_(std::move(setting)) {
  if (!bus_.isConnected()) return;
  // Subscribed before Read is sent, so no change can slip in between the two.
  bus_.connect(portal, portalPath, settingsIface, "SettingChanged", this, SLOT(onSettingChanged(QDBusMessage)));
  auto msg = QDBusMessage::createMethodCall(portal, portalPath, settingsIface, "Read");
  msg << group << key;
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg, timeoutMs), this);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    // A signal that came first is newer than this answer.
    if (portalDark_) return;
    // portalDark_ is still empty here, so this is the GNOME answer; if both say dark, listeners
    // hear nothing.
    const auto before = isDark();
    portalDark_ = darkFromScheme(unwrap(reply.arguments().first()));
    if (portalDark_ && portalDark_ != before) changed.notify();
  });
}

std::optional<bool> PortalAppearance::isDark() const {
  if (portalDark_) return portalDark_;
  return setting_.isDark();
}

bool PortalAppearance::setDark(bool dark) { return setting_.setDark(dark); }

bool PortalAppearance::canSwitch() const { return setting_.available(); }

void PortalAppearance::onSettingChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() < 2 || args[0].toString() != group || args[1].toString() != key) return;
  // An unreadable value keeps the last portal answer, but listeners are still told.
  if (args.size() >= 3)
    if (auto dark = darkFromScheme(unwrap(args[2]))) portalDark_ = dark;
  changed.notify();
}

}  // namespace kestrune::platform
