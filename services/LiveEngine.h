#pragma once
// The live snapshot every connected iPad sees, recomputed from the desktop: sound,
// module states, processor, memory, battery, disk, lock, the page of the front
// application, the track now playing with its artwork, the agents' usage and the
// launcher badges. Costly readers are rate-limited and small jitter is smoothed away, so
// that a refresh that finds nothing new changes nothing and sends nothing.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/SerialQueue.h"
#include "live/LiveNeeds.h"
#include "live/NowPlayingRules.h"
#include "live/OpenMeteo.h"
#include "live/Permissions.h"
#include "live/SystemReaders.h"
#include "platform/Appearance.h"
#include "platform/AudioDevices.h"
#include "platform/BadgeWatcher.h"
#include "platform/CalendarStore.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/Location.h"
#include "platform/MediaPlayers.h"
#include "platform/Session.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "services/CalendarFeed.h"
#include "services/Interfaces.h"
#include "services/RememberedLocation.h"
#include "services/TodoFeed.h"
#include "services/WeatherFeed.h"

namespace kestrune::services {

class LiveEngine : public LiveService {
 public:
  // What the engine reads. Everything outlives the engine.
  struct Sources {
    platform::Session& session;
    platform::Workspace& workspace;
    platform::AudioDevices& audio;
    platform::MediaPlayers& players;
    platform::BadgeWatcher& badges;
    platform::Appearance& appearance;
    platform::Location& location;
    platform::HttpClient& http;
    platform::SettingsStore& settings;
    // Intervals are measured on its monotonic time.
    const platform::Clock& clock;
    // The agents' usage; none leaves the field absent.
    AgentUsageService* agents = nullptr;
    // Where the player permission answers are recorded; none records nothing.
    Permissions::Book* permissionBook = nullptr;
    // Whether the keep-awake inhibitor is held.
    std::function<bool()> keepAwakeOn;
    // The folder standing in for "/" for /proc and /sys, and the path whose file
    // system the disk widget shows.
    std::filesystem::path root = "/";
    std::filesystem::path diskPath = "/";
    // The only host artwork is downloaded from.
    std::string artworkHost = std::string(kestrune::artworkHost);
    // The user's calendars and to-do lists; none leaves events and to-dos absent.
    platform::CalendarStore* calendar = nullptr;
    // Where the forecast and the place names are asked.
    WeatherHosts weatherHosts = {};
    // The wall clock of the calendar's 24 hours; none: the system's.
    const platform::Clock* wallClock = nullptr;
    // Where to-dos are completed from the iPad: the list is read again after each.
    ReminderService* reminders = nullptr;
  };

  explicit LiveEngine(Sources sources);
  ~LiveEngine() override;

  const LiveState& state() const override { return state_; }
  std::optional<std::pair<std::string, std::string>> art() const override { return art_; }
  void start() override;
  void refresh() override { refresh(false); }
  void setTimer(bool on) override;
  void setAppPages(const std::map<std::string, std::string>& pages) override { appPages_ = pages; }
  void setNeeds(const Layout& deck) override { needs_ = LiveNeeds(deck.pages); }
  // Switches the weather, calendar and to-do feeds on or off after the needs changed.
  void applyNeeds() override;
  void request(const std::string& row, std::function<void()> done) override;

  // One tick of the timer: a refresh as a tick, then onTick.
  void tick();
  void refresh(bool tick);
  bool timerOn() const { return timer_.isActive(); }
  // A player was just told to do something: the next refresh reads the players again.
  void forgetTrackRead() { trackAt_ = distantPast; }
  // A player read is running (its result not taken yet).
  bool pollInFlight() const { return reading_; }
  const LiveNeeds& needs() const { return needs_; }
  WeatherFeed& weather() { return *weather_; }
  // None without a calendar store.
  CalendarFeed* calendar() { return calendar_.get(); }
  TodoFeed* todos() { return todos_.get(); }
  // Points the /proc and /sys readers at another root; the next refresh reads it afresh.
  void setRoot(std::filesystem::path root);
  void setDiskPath(std::filesystem::path path) { sources_.diskPath = std::move(path); }

  // How long a location question may stay unanswered.
  static constexpr int locationAskTimeoutMs = 60'000;

 private:
  static constexpr double distantPast = -std::numeric_limits<double>::infinity();

  void readAudio(LiveState& next, bool tick) const;
  void readStates(LiveState& next, bool tick) const;
  void readStats(LiveState& next, double now);
  void readPower(LiveState& next, double now);
  void readLockAndPage(LiveState& next) const;
  void readTrack(LiveState& next, double now);
  void askArtwork(const Track& track);
  void readBadges(LiveState& next, double now);
  void readFeeds(LiveState& next) const;
  void takePolled(std::optional<Track> track, std::optional<std::string> artUrl);
  // A player announced a change: the next read comes as soon as the interval allows.
  void playerSignalled();
  void scheduleTrackRead();
  void artArrived(const std::string& key, std::optional<std::string> b64);
  void setLocked(bool locked);
  void locationAnswered(std::uint64_t seq);

  Sources sources_;
  // The location as the weather and the permission row see it: the desktop's answer,
  // kept across starts.
  RememberedLocation location_{sources_.location, sources_.settings};
  LiveNeeds needs_;
  LiveState state_;
  QTimer timer_;
  // The agents' usage is collected at start and then once a minute.
  QTimer agentsTimer_;
  double statsAt_ = distantPast, badgesAt_ = distantPast, powerAt_ = distantPast;
  double trackAt_ = distantPast, trackSentAt_ = distantPast;
  bool reading_ = false;
  // A player signalled since the last read started; trackTimer_ brings that read on,
  // paced by the time since the last read started (real time, whatever the clock).
  bool trackWanted_ = false;
  QTimer trackTimer_;
  QElapsedTimer readStarted_;
  struct Polled {
    std::optional<Track> track;
    std::optional<std::string> artUrl;
    double at = 0;
  };
  std::optional<Polled> polled_;
  // The artwork address of the track now in the snapshot.
  std::optional<std::string> artUrl_;
  std::optional<std::string> artAsked_;
  std::optional<std::pair<std::string, std::string>> art_;
  std::optional<CpuTicks> lastTicks_;
  bool locked_ = false;
  bool started_ = false;
  std::map<std::string, std::string> appPages_;
  // A pending location question: its number and its completion.
  std::uint64_t askSeq_ = 0;
  std::function<void()> asking_;
  std::vector<std::function<void()>> unsubscribe_;
  // The sources that keep their own time: weather, calendar events and to-dos.
  std::unique_ptr<WeatherFeed> weather_;
  std::unique_ptr<CalendarFeed> calendar_;
  std::unique_ptr<TodoFeed> todos_;
  // Results that come back after the engine is gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Every player read and artwork read runs here, one at a time.
  actions::SerialQueue queue_{"kestrune.nowplaying"};
};

}  // namespace kestrune::services
