#pragma once
// The user's session on Linux: lock state from logind (the session's LockedHint and its
// Lock and Unlock signals), sleep and wake from PrepareForSleep, Suspend, an idle
// inhibitor (the freedesktop screen saver's Inhibit, else logind's "idle" lock), the
// screen saver (freedesktop SetActive, else GNOME's) and display off through X DPMS.
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

#include "platform/Session.h"

namespace kestrune::platform {

class LogindSession : public QObject, public Session {
  Q_OBJECT

 public:
  // The system bus (logind) and the session bus (screen saver); by default the user's.
  // The session is $XDG_SESSION_ID's, else the one this process belongs to.
  // displayName: the X display for DPMS; empty means $DISPLAY.
  explicit LogindSession(const QDBusConnection& systemBus = QDBusConnection::systemBus(),
                         const QDBusConnection& sessionBus = QDBusConnection::sessionBus(),
                         std::string displayName = {}, QObject* parent = nullptr);
  // Releases every inhibitor still held.
  ~LogindSession() override;

  // The logind session object watched; empty when none was found.
  std::string sessionPath() const { return sessionPath_.toStdString(); }

  bool isLocked() const override { return locked_; }
  std::optional<std::uint32_t> inhibitIdle(const std::string& why) override;
  void releaseInhibit(std::uint32_t id) override;
  bool suspend() override;
  bool displayOff() override;
  bool startScreenSaver() override;

 private slots:
  void onLock();
  void onUnlock();
  void onPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void onPrepareForSleep(bool sleeping);

 private:
  void setLocked(bool locked);
  // Waits for logind: start-up only; later reads are asynchronous.
  std::optional<bool> readLockedHint();

  QDBusConnection system_;
  QDBusConnection session_;
  std::string displayName_;
  QString sessionPath_;
  std::atomic<bool> locked_{false};

  // An inhibitor: the screen saver's cookie, or logind's file descriptor.
  using Inhibitor = std::variant<std::uint32_t, QDBusUnixFileDescriptor>;
  std::mutex inhibitMutex_;
  std::map<std::uint32_t, Inhibitor> inhibitors_;
  std::uint32_t lastInhibit_ = 0;
};

}  // namespace kestrune::platform
