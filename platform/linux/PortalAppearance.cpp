#include "platform/linux/PortalAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>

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

std::optional<bool> darkFromScheme(const QVariant& value) {
  bool ok = false;
  uint scheme = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return scheme == 1;
}

}  // namespace

PortalAppearance::PortalAppearance(const QDBusConnection& sessionBus, GnomeColorScheme setting, QObject* parent)
    : QObject(parent), bus_(sessionBus), setting_(std::move(setting)) {
  if (bus_.isConnected())
    bus_.connect(portal, portalPath, settingsIface, "SettingChanged", this, SLOT(onSettingChanged(QDBusMessage)));
}

std::optional<bool> PortalAppearance::isDark() const {
  if (bus_.isConnected()) {
    auto msg = QDBusMessage::createMethodCall(portal, portalPath, settingsIface, "Read");
    msg << group << key;
    QDBusConnection bus(bus_);
    auto reply = bus.call(msg, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      if (auto dark = darkFromScheme(unwrap(reply.arguments().first()))) return dark;
  }
  return setting_.isDark();
}

bool PortalAppearance::setDark(bool dark) { return setting_.setDark(dark); }

bool PortalAppearance::canSwitch() const { return setting_.available(); }

void PortalAppearance::onSettingChanged(const QDBusMessage& message) {
  const auto args = message.arguments();
  if (args.size() >= 2 && args[0].toString() == group && args[1].toString() == key) changed.notify();
}

}  // namespace kestrune::platform
