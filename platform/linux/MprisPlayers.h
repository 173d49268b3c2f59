#pragma once
// Music players over MPRIS 2 on the session bus. Players come and go with their bus
// names ("org.mpris.MediaPlayer2.*"); the one on "org.mpris.MediaPlayer2.spotify" is
// "Spotify", all others are "Music". When several "Music" players run, the playing one
// answers for the name, else the first that answers; commands go to that one.
// Every call to a player has a one-second time-out.
#include <map>
#include <mutex>

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "platform/MediaPlayers.h"

namespace kestrune::platform {

class MprisPlayers : public QObject, public MediaPlayers, protected QDBusContext {
  Q_OBJECT

 public:
  // Follows the players on the given bus; by default the session bus.
  explicit MprisPlayers(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  std::vector<std::string> runningPlayers() const override;
  std::vector<std::optional<PlayerTrack>> readPlayers() override;
  void sendCommand(const std::string& player, const std::string& command) override;
  void seek(const std::string& player, double seconds) override;
  void pauseAll() override;
  bool isInstalled(const std::string& player) const override;

  // One player's answer from its Player properties (as GetAll gives them): nothing
  // when it is stopped or has no track.
  static std::optional<PlayerTrack> trackFromProperties(const std::string& player, const QVariantMap& properties);
  // The player name for a bus name: "Spotify" for "org.mpris.MediaPlayer2.spotify" (and
  // its instances, "….spotify.instance42"), "Music" for every other player.
  static std::string playerNameForBus(const std::string& busName);
  // The MPRIS method for a command: "PlayPause", "Previous", "Next"; nothing for another.
  static std::optional<QString> methodFor(const std::string& command);

 private slots:
  void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
  void seeked(qlonglong position);

 private:
  struct Player {
    QString busName;
    QString owner;  // the unique name that sends its signals
    std::string name;
  };

  // A player's signal counts when its sender is one of the players.
  void announceIfFromPlayer();
  void addPlayer(const QString& busName, const QString& owner);
  // The bus name that commands for a player name go to; empty when none runs.
  QString target(const std::string& player) const;
  void seekOn(const QString& busName, double seconds);

  QDBusConnection bus_;
  mutable std::mutex m_;
  std::vector<Player> players_;            // "Music" ones by bus name, then "Spotify"
  std::map<std::string, QString> chosen_;  // player name → the bus name that answered last
};

}  // namespace kestrune::platform
