#pragma once
// Unread counts from the com.canonical.Unity.LauncherEntry "Update" signals that
// applications send on the session bus (the ones docks and Dash to Dock show). The
// signals may carry only part of the state, so the count and its visibility are kept
// per application; an application's count goes when the bus connection that sent it
// closes, that is when the application quits.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>

#include "platform/BadgeWatcher.h"

namespace kestrune::platform {

class LauncherEntryBadges : public QObject, public BadgeWatcher {
  Q_OBJECT

 public:
  explicit LauncherEntryBadges(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  // Visible counts above zero, by desktop file id.
  std::map<std::string, std::int64_t> counts() const override;
  // At most `kRecentSenders` of them.
  std::vector<std::string> recentSenders() const override { return recent_; }
  static constexpr std::size_t kRecentSenders = 32;
  // Whether the signals can be heard at all.
  bool watching() const { return watching_; }

  // The desktop file id in an "application://ID.desktop" address; empty when it holds none.
  static std::string desktopId(const QString& appUri);

 private slots:
  void update(const QString& appUri, const QVariantMap& properties, const QDBusMessage& message);
  void senderGone(const QString& sender);

 private:
  struct Badge {
    std::int64_t count = 0;
    bool visible = false;
    QString sender;  // the unique bus name of the application that set it
  };
  void forget(const QString& sender);
  void noteSender(const std::string& id);

  QDBusConnection bus_;
  QDBusServiceWatcher senders_;
  std::map<std::string, Badge> badges_;
  std::vector<std::string> recent_;
  bool watching_ = false;
};

}  // namespace kestrune::platform
