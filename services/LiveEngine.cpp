#include "services/LiveEngine.h"

#include <algorithm>
#include <cmath>

#include "model/LiveState.h"
#include "platform/MainThread.h"
#include "services/LauncherBadges.h"
#include "services/NowPlayingReader.h"

namespace kestrune::services {

namespace {

constexpr double kStatsInterval = 2.9;
constexpr double kPowerInterval = 59;
constexpr double kTrackInterval = 1.9;
constexpr qint64 kTrackIntervalMs = 1900;
constexpr double kBadgeInterval = 2.9;
constexpr int agentUsageRefreshMs = 60'000;
// Readings that move less than this keep the value already shown.
constexpr double kJitter = 0.02;

std::optional<double> smoothed(std::optional<double> current, std::optional<double> reading) {
  if (!reading) return std::nullopt;
  if (current && std::fabs(*current - *reading) < kJitter) return current;
  return reading;
}

}  // namespace

LiveEngine::LiveEngine(Sources sources) : sources_(std::move(sources)) {
  weather_ = std::make_unique<WeatherFeed>(location_, sources_.http, sources_.weatherHosts);
  if (sources_.calendar) {
    const platform::Clock& wall = sources_.wallClock ? *sources_.wallClock : platform::SystemClock::shared();
    calendar_ = std::make_unique<CalendarFeed>(*sources_.calendar, wall);
    todos_ = std::make_unique<TodoFeed>(*sources_.calendar);
    // The store signals its changes; the minute's re-read, which moves the window of
    // upcoming events along, runs only with the tick (while an iPad is connected).
    calendar_->setPolling(false);
    todos_->setPolling(false);
  }
  // The feeds are owned here: their listeners go with them. A completion from the iPad
  // is followed by a read, as the store may report it late or not at all.
  following_.push_back(weather_->updated.subscribe([this] { refresh(false); }));
  if (calendar_) following_.push_back(calendar_->updated.subscribe([this] { refresh(false); }));
  if (todos_) following_.push_back(todos_->updated.subscribe([this] { refresh(false); }));
  if (sources_.reminders && todos_)
    following_.push_back(sources_.reminders->completed.subscribe([this] { todos_->fetch(); }));
  // A coarse timer: the tick may drift by a few percent, which lets the system batch
  // wake-ups.
  timer_.setTimerType(Qt::CoarseTimer);
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  trackTimer_.setSingleShot(true);
  QObject::connect(&trackTimer_, &QTimer::timeout, [this] {
    // The interval since the last read is over: the refresh reads the players now.
    if (trackWanted_ && !reading_) trackAt_ = distantPast;
    refresh(false);
  });
}

LiveEngine::~LiveEngine() {
  *alive_ = false;
  following_.clear();
}

void LiveEngine::start() {
  if (started_) return refresh(false);
  started_ = true;
  locked_ = sources_.session.isLocked();
  following_.push_back(sources_.session.lockChanged.subscribe([this](bool locked) { setLocked(locked); }));
  // Volume, mute and device changes reach the iPad at once, not at the next tick.
  following_.push_back(sources_.audio.changed.subscribe([this] { refresh(false); }));
  following_.push_back(sources_.appearance.changed.subscribe([this] {
    if (needs_.states.count("darkmode")) refresh(false);
  }));
  // A player came, went or changed its track: read it as soon as the interval allows
  // rather than at the next poll.
  following_.push_back(sources_.players.changed.subscribe([this] { playerSignalled(); }));
  // Launcher badges are announced, not polled: the new count counts at once.
  following_.push_back(sources_.badges.changed.subscribe([this] {
    badgesAt_ = distantPast;
    refresh(false);
  }));
  if (sources_.agents) following_.push_back(sources_.agents->collected.subscribe([this](bool) { refresh(false); }));
  if (sources_.agents) {
    agentsTimer_.setTimerType(Qt::CoarseTimer);
    agentsTimer_.setInterval(agentUsageRefreshMs);
    QObject::connect(&agentsTimer_, &QTimer::timeout, [this] { sources_.agents->refresh(false); });
    agentsTimer_.start();
    sources_.agents->refresh(false);
  }
  refresh(false);
}

void LiveEngine::setTimer(bool on) {
  if (on && !timer_.isActive())
    timer_.start();
  else if (!on && timer_.isActive())
    timer_.stop();
  if (calendar_) calendar_->setPolling(on);
  if (todos_) todos_->setPolling(on);
}

void LiveEngine::setRoot(std::filesystem::path root) {
  sources_.root = std::move(root);
  // Counters of another machine make no load with these.
  lastTicks_.reset();
  statsAt_ = powerAt_ = distantPast;
}

void LiveEngine::tick() {
  refresh(true);
  ticked.notify();
}

void LiveEngine::setLocked(bool locked) {
  locked_ = locked;
  refresh(false);
}

void LiveEngine::refresh(bool tick) {
  const double now = sources_.clock.monotonic();
  LiveState next;
  next.on = std::map<std::string, bool>{};
  readAudio(next, tick);
  readStates(next, tick);
  readStats(next, now);
  readPower(next, now);
  readLockAndPage(next);
  readTrack(next, now);
  if (next.track) askArtwork(*next.track);
  readFeeds(next);
  if (sources_.agents && !sources_.agents->current().empty()) next.agents = sources_.agents->current();
  readBadges(next, now);
  if (next == state_) return;
  state_ = std::move(next);
  changed.notify(state_);
}

void LiveEngine::readAudio(LiveState& next, bool tick) const {
  auto& on = *next.on;
  if (tick && !needs_.audio) {
    next.volume = state_.volume;
    if (state_.on) {
      for (const char* key : {"mic", "outputMute"})
        if (auto it = state_.on->find(key); it != state_.on->end()) on[key] = it->second;
    }
    return;
  }
  next.volume = sources_.audio.volume(platform::AudioScope::output);
  if (auto mic = sources_.audio.muted(platform::AudioScope::input)) on["mic"] = *mic;
  if (auto out = sources_.audio.muted(platform::AudioScope::output)) on["outputMute"] = *out;
}

void LiveEngine::readStates(LiveState& next, bool tick) const {
  if (needs_.states.empty()) return;
  auto& on = *next.on;
  if (tick) {
    for (const auto& name : needs_.states)
      if (state_.on)
        if (auto it = state_.on->find(name); it != state_.on->end()) on[name] = it->second;
    return;
  }
  bool anyOutput = false;
  for (const auto& name : needs_.states) {
    if (name == "keepawake")
      on[name] = sources_.keepAwakeOn && sources_.keepAwakeOn();
    else if (name == "darkmode")
      on[name] = sources_.appearance.isDark().value_or(false);
    else if (name.rfind("output:", 0) == 0)
      anyOutput = true;
  }
  if (!anyOutput) return;
  const auto outputs = sources_.audio.outputDevices();
  const auto current = sources_.audio.defaultOutputUID();
  for (const auto& name : needs_.states) {
    if (name.rfind("output:", 0) != 0) continue;
    const std::string uid = name.substr(7);
    bool listed = std::any_of(outputs.begin(), outputs.end(), [&](const auto& o) { return o.uid == uid; });
    if (listed) on[name] = current && *current == uid;
  }
}

void LiveEngine::readStats(LiveState& next, double now) {
  if (!needs_.stats) {
    lastTicks_.reset();
    statsAt_ = distantPast;
    return;
  }
  if (now - statsAt_ < kStatsInterval) {
    next.cpu = state_.cpu;
    next.mem = state_.mem;
    return;
  }
  auto ticks = cpuTicks(sources_.root);
  if (!lastTicks_ || !ticks) {
    next.cpu = state_.cpu;
  } else if (auto load = cpuLoad(*lastTicks_, *ticks)) {
    next.cpu = smoothed(state_.cpu, load);
  }
  lastTicks_ = ticks;
  next.mem = smoothed(state_.mem, memoryUsed(sources_.root));
  statsAt_ = now;
}

void LiveEngine::readPower(LiveState& next, double now) {
  if (!needs_.stats) {
    powerAt_ = distantPast;
    return;
  }
  if (now - powerAt_ < kPowerInterval) {
    next.battery = state_.battery;
    next.charging = state_.charging;
    next.disk = state_.disk;
    return;
  }
  powerAt_ = now;
  if (auto battery = batteryState(sources_.root)) {
    next.battery = smoothed(state_.battery, battery->level);
    next.charging = battery->charging;
  }
  next.disk = smoothed(state_.disk, diskUsed(sources_.diskPath));
}

void LiveEngine::readLockAndPage(LiveState& next) const {
  next.locked = locked_;
  if (locked_) {
    next.page = state_.page;
    return;
  }
  auto front = sources_.workspace.frontApp();
  if (!front || !front->name) return;
  if (auto it = appPages_.find(*front->name); it != appPages_.end()) next.page = it->second;
}

void LiveEngine::readTrack(LiveState& next, double now) {
  if (!needs_.nowPlaying) {
    trackAt_ = distantPast;
    polled_.reset();
    return;
  }
  if (!polled_) {
    next.track = state_.track;
  } else {
    Polled polled = std::move(*polled_);
    polled_.reset();
    if (trackInStep(state_.track, trackSentAt_, polled.track, polled.at)) {
      next.track = state_.track;
    } else {
      next.track = polled.track;
      trackSentAt_ = polled.at;
    }
    // The address that goes with the track shown (a continuing track keeps its own).
    if (next.track && polled.track && trackKey(*next.track) == trackKey(*polled.track)) artUrl_ = polled.artUrl;
  }
  if (reading_ || now - trackAt_ < kTrackInterval) return;
  reading_ = true;
  trackAt_ = now;
  trackWanted_ = false;
  readStarted_.start();
  std::weak_ptr<bool> alive = alive_;
  auto& players = sources_.players;
  queue_.async([this, alive, &players] {
    auto polled = readNowPlaying(players);
    platform::postToMain([this, alive, polled = std::move(polled)]() mutable {
      if (auto a = alive.lock(); a && *a) takePolled(std::move(polled.track), std::move(polled.artUrl));
    });
  });
}

void LiveEngine::takePolled(std::optional<Track> track, std::optional<std::string> artUrl) {
  reading_ = false;
  polled_ = Polled{std::move(track), std::move(artUrl), sources_.clock.monotonic()};
  refresh(false);
  // A signal that came during the read may predate its answer: one more read follows.
  scheduleTrackRead();
}

// Players may signal many times a second (every property change is one): a signal
// brings the next read forward but never closer than the interval to the last one, and
// the signals until then make that one read.
void LiveEngine::playerSignalled() {
  trackWanted_ = true;
  scheduleTrackRead();
}

void LiveEngine::scheduleTrackRead() {
  if (!needs_.nowPlaying) trackWanted_ = false;
  if (!trackWanted_ || reading_ || trackTimer_.isActive()) return;
  const qint64 wait = readStarted_.isValid() ? kTrackIntervalMs - readStarted_.elapsed() : 0;
  trackTimer_.start(static_cast<int>(std::max<qint64>(wait, 0)));
}

void LiveEngine::askArtwork(const Track& track) {
  const std::string key = trackKey(track);
  if (artAsked_ == key) return;
  artAsked_ = key;
  if (!track.app || !artUrl_) return;
  const std::string url = *artUrl_;
  std::weak_ptr<bool> alive = alive_;
  auto deliver = [this, alive, key](std::optional<std::string> b64) {
    platform::postToMain([this, alive, key, b64 = std::move(b64)]() mutable {
      if (auto a = alive.lock(); a && *a) artArrived(key, std::move(b64));
    });
  };
  if (isFileUrl(url)) {
    queue_.async([url, deliver] { deliver(artworkFromFile(url)); });
    return;
  }
  auto allowed = allowedArtworkURL(url, sources_.artworkHost);
  if (!allowed) return;
  platform::HttpRequest request;
  request.url = *allowed;
  request.timeoutSeconds = artworkTimeout;
  request.maxBodyBytes = artworkDownloadLimit;
  request.followRedirects = false;
  sources_.http.send(request, [this, alive, deliver](const platform::HttpReply& reply) {
    if (auto a = alive.lock(); !a || !*a) return;
    if (reply.error) return;
    // Shrinking the image is work for the queue, not for the main thread.
    queue_.async([status = reply.status, body = reply.body, deliver] { deliver(artworkFromDownload(status, body)); });
  });
}

void LiveEngine::artArrived(const std::string& key, std::optional<std::string> b64) {
  if (artAsked_ != key || !b64) return;
  art_ = std::make_pair(key, *b64);
  artChanged.notify(key, *b64);
}

void LiveEngine::applyNeeds() {
  if (todos_) todos_->setActive(needs_.todos);
  weather_->setActive(needs_.weather);
  if (calendar_) calendar_->setActive(needs_.calendar);
}

void LiveEngine::readFeeds(LiveState& next) const {
  if (needs_.weather) {
    next.weather = weather_->current();
    next.location = location_.access() == platform::LocationAccess::granted;
    if (weather_->failed()) next.weatherFailed = true;
  }
  if (needs_.calendar && calendar_) next.events = calendar_->upcoming();
  if (needs_.todos && todos_) {
    next.todos = todos_->items();
    next.todoCount = todos_->total();
  }
}

void LiveEngine::readBadges(LiveState& next, double now) {
  if (needs_.badges.empty()) return;
  if (now - badgesAt_ < kBadgeInterval) {
    next.badges = state_.badges;
    return;
  }
  badgesAt_ = now;
  next.badges = launcherBadges(sources_.badges.counts(), needs_.badges);
}

void LiveEngine::request(const std::string& raw, std::function<void()> done) {
  auto finish = [this, done = std::move(done)](bool refreshFirst) {
    if (refreshFirst) refresh(false);
    if (done) done();
  };
  auto row = Permissions::rowFromRaw(raw);
  if (!row) return finish(false);
  switch (*row) {
    case Permissions::Row::accessibility:
      // Nothing to ask here: keys work when the display and the accessibility bus are
      // there. The row shows refused from now on while they are not.
      sources_.settings.set(Permissions::askedAccessibilityKey, true);
      return finish(false);
    case Permissions::Row::calendar:
    case Permissions::Row::reminders:
      // The calendar service answers or it does not; there is no question to ask.
      return finish(true);
    case Permissions::Row::location: {
      // Only the desktop's own answer of this run counts as decided: a stored answer may
      // have been changed in the desktop's settings since, and the desktop's agent
      // answers from what it remembers without asking again.
      if (location_.answered() != platform::LocationAccess::notAsked) return finish(true);
      // The desktop's agent may ask the user. A later request replaces this one.
      const std::uint64_t seq = ++askSeq_;
      asking_ = [finish] { finish(true); };
      std::weak_ptr<bool> alive = alive_;
      location_.requestPosition([this, alive, seq](std::optional<platform::Position>) {
        if (auto a = alive.lock(); a && *a) locationAnswered(seq);
      });
      QTimer::singleShot(locationAskTimeoutMs, &timer_, [this, seq] { locationAnswered(seq); });
      return;
    }
    case Permissions::Row::music:
    case Permissions::Row::spotify: {
      auto player = Permissions::playerApp(*row);
      auto running = sources_.players.runningPlayers();
      if (!player || std::find(running.begin(), running.end(), *player) == running.end()) return finish(false);
      // No permission guards the players here: controlling a running one is allowed.
      if (sources_.permissionBook) {
        sources_.permissionBook->recordStatus(*row, Permissions::automationAllowed);
        sources_.permissionBook->persistAutomation();
      }
      trackAt_ = distantPast;
      return finish(false);
    }
  }
  finish(false);
}

void LiveEngine::locationAnswered(std::uint64_t seq) {
  if (seq != askSeq_ || !asking_) return;
  auto done = std::move(asking_);
  asking_ = nullptr;
  weather_->locationAccessChanged();
  done();
}

}  // namespace kestrune::services
