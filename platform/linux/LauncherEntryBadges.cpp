#include "platform/linux/LauncherEntryBadges.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <climits>
#include <string_view>

namespace kestrune::platform {

LauncherEntryBadges::LauncherEntryBadges(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus), senders_(QString(), bus, QDBusServiceWatcher::WatchForUnregistration) {
  if (!bus_.isConnected()) return;
  connect(&senders_, &QDBusServiceWatcher::serviceUnregistered, this, &LauncherEntryBadges::senderGone);
  // From any sender and any path: each application picks its own object path.
  watching_ = bus_.connect(QString(), QString(), "com.canonical.Unity.LauncherEntry", "Update", this,
                           SLOT(update(QString, QVariantMap, QDBusMessage)));
}

std::string LauncherEntryBadges::desktopId(const QString& appUri) {
  static const QString scheme = "application://";
  if (!appUri.startsWith(scheme)) return {};
  QString id = appUri.mid(scheme.size());
  if (id.endsWith(".desktop")) id.chop(8);
  if (id.isEmpty() || id.contains('/')) return {};
  std::string bytes = id.toStdString();
  // No desktop file has a longer name: any program may send these, and each id is kept.
  if (bytes.size() + std::string_view(".desktop").size() > NAME_MAX) return {};
  return bytes;
}

std::map<std::string, std::int64_t> LauncherEntryBadges::counts() const {
  std::map<std::string, std::int64_t> out;
  for (const auto& [id, badge] : badges_)
    if (badge.visible && badge.count > 0) out[id] = badge.count;
  return out;
}

void LauncherEntryBadges::update(const QString& appUri, const QVariantMap& properties, const QDBusMessage& message) {
  const auto id = desktopId(appUri);
  if (id.empty()) return;
  auto& badge = badges_[id];
  const auto before = counts();
  bool ok = false;
  if (auto it = properties.find("count"); it != properties.end()) {
    const auto count = it->toLongLong(&ok);
    if (ok) {
      badge.count = count;
      noteSender(id);
    }
  }
  if (auto it = properties.find("count-visible"); it != properties.end()) badge.visible = it->toBool();

  const QString sender = message.service();
  if (!sender.isEmpty() && badge.sender != sender) {
    badge.sender = sender;
    if (!senders_.watchedServices().contains(sender)) {
      senders_.addWatchedService(sender);
      // The sender may have closed its connection before the watch began (a one-shot
      // sender): ask the bus, after the watch, whether it is still there.
      auto* call = new QDBusPendingCallWatcher(bus_.interface()->asyncCall("NameHasOwner", sender), this);
      connect(call, &QDBusPendingCallWatcher::finished, this, [this, sender](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<bool> reply = *w;
        w->deleteLater();
        if (reply.isValid() && !reply.value()) senderGone(sender);
      });
    }
  }
  if (counts() != before) changed.notify();
}

void LauncherEntryBadges::noteSender(const std::string& id) {
  std::erase(recent_, id);
  recent_.insert(recent_.begin(), id);
  // Any program may send these: only the latest few are kept.
  if (recent_.size() > kRecentSenders) recent_.resize(kRecentSenders);
}

void LauncherEntryBadges::senderGone(const QString& sender) {
  senders_.removeWatchedService(sender);
  forget(sender);
}

void LauncherEntryBadges::forget(const QString& sender) {
  const auto before = counts();
  std::erase_if(badges_, [&](const auto& entry) { return entry.second.sender == sender; });
  if (counts() != before) changed.notify();
}

}  // namespace kestrune::platform
