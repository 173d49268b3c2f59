#pragma once
// The desktop's light or dark appearance on Linux: read from the desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting (1 dark, 2 light, 0 no
// preference, which desktops show light), followed through its SettingChanged signal;
// switched through GNOME's own setting, which the portal then reports. Without a portal
// the GNOME setting is read directly. The portal is asked once, without waiting for it,
// and then followed through its signal: reading the appearance costs no D-Bus call.
#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include "platform/Appearance.h"
#include "platform/linux/GnomeColorScheme.h"

namespace kestrune::platform {

class PortalAppearance : public QObject, public Appearance {
  Q_OBJECT

 public:
  explicit PortalAppearance(const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                            GnomeColorScheme setting = GnomeColorScheme(), QObject* parent = nullptr);

  std::optional<bool> isDark() const override;
  bool setDark(bool dark) override;
  bool canSwitch() const override;

 private slots:
  // SettingChanged(group, key, value).
  void onSettingChanged(const QDBusMessage& message);

 private:
  QDBusConnection bus_;
  GnomeColorScheme setting_;
  // The portal's answer, once it gave one.
  std::optional<bool> portalDark_;
};

}  // namespace kestrune::platform
