#pragma once
// One running program per user. The first start owns a name on the session bus (or,
// without a bus, a local socket in the user's runtime folder); a later start finds the
// owner, asks it to open its Settings window and ends.
#include <QDBusConnection>
#include <QLocalServer>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune::app {

inline constexpr const char* kBusName = "org.kestrune.Kestrune";
inline constexpr const char* kBusPath = "/org/kestrune/Kestrune";
inline constexpr const char* kBusInterface = "org.kestrune.Kestrune";

// The folder at path, made when missing: given only when it is a folder (not a link to
// one) that this user owns with mode 700; otherwise nothing, with a log line. A folder
// this call made gets mode 700 whatever the umask.
std::optional<QString> privateFolder(const QString& path);

class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kestrune.Kestrune")

 public:
  SingleInstance();
  ~SingleInstance() override;

  // True when this process is now the one instance. False when another one runs: it was
  // asked to open its Settings window.
  bool claim();
  // Where the local socket lives without a bus: the user's runtime folder, else the
  // private folder "kestrune-<uid>" in the temporary folder; nothing when that folder is
  // not private (a planted link, another owner, a mode other than 700).
  static std::optional<QString> socketPath();
  // Called in the one instance when a later start asks for the Settings window.
  std::function<void()> onOpenSettings;

 public Q_SLOTS:
  Q_SCRIPTABLE void OpenSettings();

 private:
  bool claimSocket();
  std::unique_ptr<QLocalServer> socket_;
  bool onBus_ = false;
};

}  // namespace kestrune::app
