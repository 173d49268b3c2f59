#pragma once
// The live snapshot every connected iPad sees, put together from its feeds: sound
// (AudioFeed), module states, processor and memory (SystemStatsFeed), battery and disk
// (PowerFeed), lock, the page of the front application, the track now playing with its
// artwork (NowPlayingFeed), the weather, calendar and to-dos, the agents' usage and the
// launcher badges (BadgeFeed). Each feed keeps its own pace and smooths small jitter
// away, so that a refresh that finds nothing new changes nothing and sends nothing.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "live/LiveNeeds.h"
#include "live/NowPlayingRules.h"
#include "live/OpenMeteo.h"
#include "live/Permissions.h"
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
#include "platform/SystemMeters.h"
#include "platform/Workspace.h"
#include "services/AudioFeed.h"
#include "services/BadgeFeed.h"
#include "services/CalendarFeed.h"
#include "services/Interfaces.h"
#include "services/NowPlayingFeed.h"
#include "services/PowerFeed.h"
#include "services/RememberedLocation.h"
#include "services/RidingTimer.h"
#include "services/SystemStatsFeed.h"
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
    // The processor, memory, battery and disk.
    const platform::SystemMeters& meters;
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
  std::optional<std::pair<std::string, std::string>> art() const override { return nowPlaying_.art(); }
  void start() override;
  void refresh() override { refresh(false); }
  void setTimer(bool on) override;
  void heard() override;
  void setAppPages(const std::map<std::string, std::string>& pages) override { appPages_ = pages; }
  void setNeeds(const Layout& deck) override;
  // Switches the weather, calendar and to-do feeds on or off after the needs changed.
  void applyNeeds() override;
  void request(const std::string& row, std::function<void()> done) override;

  // One tick of the timer: a refresh as a tick, then onTick.
  void tick();
  void refresh(bool tick);
  bool timerOn() const { return ticking_; }
  // The tick waited for; none while no reading is due or the timer is off.
  std::optional<std::chrono::steady_clock::time_point> nextTick() const {
    if (!timer_.isActive()) return std::nullopt;
    return tickAt_;
  }
  // When to take the reading of the tick at `at`, due from `due` on: on the beat of an
  // iPad heard last at `heardAt`, `gap` after the message before, as far as the
  // tolerance lets it move (never before `due`); at `at` without a beat.
  static std::chrono::steady_clock::time_point aim(std::chrono::steady_clock::time_point at,
                                                   std::chrono::steady_clock::time_point due,
                                                   std::optional<std::chrono::steady_clock::time_point> heardAt,
                                                   std::chrono::steady_clock::duration gap);
  // How late a tick may come.
  static constexpr std::chrono::milliseconds tolerance{300};
  // A player was just told to do something: the next refresh reads the players again.
  void forgetTrackRead() { nowPlaying_.forgetTrackRead(); }
  // A player read is running (its result not taken yet).
  bool pollInFlight() const { return nowPlaying_.pollInFlight(); }
  const LiveNeeds& needs() const { return needs_; }
  WeatherFeed& weather() { return *weather_; }
  // None without a calendar store.
  CalendarFeed* calendar() { return calendar_.get(); }
  TodoFeed* todos() { return todos_.get(); }
  // The meters read another machine now: the next refresh reads them afresh, without a
  // load against the old counters.
  void restartStats();

  // How long a location question may stay unanswered.
  static constexpr int locationAskTimeoutMs = 60'000;

 private:
  void readStates(LiveState& next, bool tick) const;
  void readLockAndPage(LiveState& next) const;
  void readFeeds(LiveState& next) const;
  void collect(bool tick);
  void scheduleTick();
  // The minute's re-reads run on a tick once due, while ticks come often enough.
  void carryMinuteJobs(bool carried);
  // When the next polled reading is due, on the engine's clock; infinity for none.
  double readingDueAt() const;
  void setLocked(bool locked);
  void locationAnswered(std::uint64_t seq);

  Sources sources_;
  // The location as the weather and the permission row see it: the desktop's answer,
  // kept across starts.
  RememberedLocation location_{sources_.location, sources_.settings};
  LiveNeeds needs_;
  LiveState state_;
  // The one-second tick: on while an iPad is connected, from the whole second `tickBase_`
  // on (the first at `firstTick_`). Only the ticks at which a polled reading is due are
  // waited for.
  QTimer timer_;
  bool ticking_ = false;
  std::chrono::steady_clock::time_point tickBase_, firstTick_, tickAt_;
  // When the timer goes off: at `tickAt_`, or moved within the tolerance onto the beat of
  // an iPad's messages.
  std::chrono::steady_clock::time_point fireAt_;
  bool firstTickPending_ = false;
  // When an iPad was last heard, and how long before that: an iPad pings on a steady
  // beat, so its next message is expected that much later.
  std::optional<std::chrono::steady_clock::time_point> heardAt_;
  std::chrono::steady_clock::duration heardGap_{};
  // A listener needs every tick (the file manager's desktop is only looked at then).
  bool everyTick_ = false;
  // The agents' usage is collected at start and then once a minute.
  RidingTimer agentsTimer_{std::chrono::minutes(1), minuteLateness, [this] { sources_.agents->refresh(false); }};
  bool locked_ = false;
  bool started_ = false;
  std::map<std::string, std::string> appPages_;
  // A pending location question: its number and its completion.
  std::uint64_t askSeq_ = 0;
  std::function<void()> asking_;
  // The events the engine follows, left again when it goes; either side may go first.
  std::vector<platform::Subscription> following_;
  // The feeds read on each refresh, each at its own pace.
  AudioFeed audio_{sources_.audio};
  SystemStatsFeed stats_{sources_.meters};
  PowerFeed power_{sources_.meters};
  BadgeFeed badges_{sources_.badges};
  // Owns the now-playing queue: its reads are waited for when the engine goes.
  NowPlayingFeed nowPlaying_{sources_.players, sources_.http, sources_.clock, sources_.artworkHost};
  // The sources that keep their own time: weather, calendar events and to-dos.
  std::unique_ptr<WeatherFeed> weather_;
  std::unique_ptr<CalendarFeed> calendar_;
  std::unique_ptr<TodoFeed> todos_;
  // Results that come back after the engine is gone find this false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kestrune::services
