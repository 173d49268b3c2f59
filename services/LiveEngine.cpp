#include "services/LiveEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/DeckQueries.h"
#include "model/LiveState.h"

namespace kestrune::services {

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
  // The feeds are owned here: their listeners go with them. Volume, mute and device
  // changes, announced badges and polled tracks reach the iPad at once, not at the next
  // tick.
  following_.push_back(audio_.updated.subscribe([this] { refresh(false); }));
  following_.push_back(badges_.updated.subscribe([this] { refresh(false); }));
  following_.push_back(nowPlaying_.updated.subscribe([this] { refresh(false); }));
  following_.push_back(nowPlaying_.artChanged.subscribe(
      [this](const std::string& key, const std::string& b64) { artChanged.notify(key, b64); }));
  following_.push_back(weather_->updated.subscribe([this] { refresh(false); }));
  if (calendar_) following_.push_back(calendar_->updated.subscribe([this] { refresh(false); }));
  if (todos_) following_.push_back(todos_->updated.subscribe([this] { refresh(false); }));
  // A completion from the iPad is followed by a read, as the store may report it late or
  // not at all.
  if (sources_.reminders && todos_)
    following_.push_back(sources_.reminders->completed.subscribe([this] { todos_->fetch(); }));
  // Until an iPad's messages give a beat to follow, each tick is aimed at a whole second,
  // and a coarse timer lands on it exactly, where the program's other coarse timers fire
  // too: one wake-up serves them all.
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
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
  audio_.start();
  following_.push_back(sources_.appearance.changed.subscribe([this] {
    if (needs_.states.count("darkmode")) refresh(false);
  }));
  nowPlaying_.start();
  badges_.start();
  if (sources_.agents) following_.push_back(sources_.agents->collected.subscribe([this](bool) { refresh(false); }));
  if (sources_.agents) {
    agentsTimer_.start();
    sources_.agents->refresh(false);
  }
  refresh(false);
}

void LiveEngine::setTimer(bool on) {
  if (on && !ticking_) {
    ticking_ = true;
    const auto inASecond = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    tickBase_ =
        std::chrono::steady_clock::time_point(std::chrono::round<std::chrono::seconds>(inASecond.time_since_epoch()));
    // The first tick keeps to a second after the start within the timer's tolerance;
    // where the nearest whole second is further off, it comes on its own.
    firstTick_ = abs(tickBase_ - inASecond) <= tolerance ? tickBase_ : inASecond;
    firstTickPending_ = true;
    scheduleTick();
  } else if (!on && ticking_) {
    ticking_ = false;
    timer_.stop();
    carryMinuteJobs(false);
  }
  if (calendar_) calendar_->setPolling(on);
  if (todos_) todos_->setPolling(on);
}

void LiveEngine::setNeeds(const Layout& deck) {
  needs_ = LiveNeeds(deck.pages);
  everyTick_ = hasShortcutsWidget(deck.pages);
  nowPlaying_.setNeeded(needs_.nowPlaying);
  scheduleTick();
}

void LiveEngine::restartStats() {
  stats_.restart();
  power_.restart();
}

void LiveEngine::tick() {
  // A tick moved onto an iPad's beat counts the next ones from itself.
  if (fireAt_ != tickAt_) tickBase_ = fireAt_;
  firstTickPending_ = false;
  refresh(true);
  agentsTimer_.awake();
  if (calendar_) calendar_->minute().awake();
  if (todos_) todos_->minute().awake();
  ticked.notify();
}

void LiveEngine::carryMinuteJobs(bool carried) {
  agentsTimer_.setCarried(carried);
  if (calendar_) calendar_->minute().setCarried(carried);
  if (todos_) todos_->minute().setCarried(carried);
}

// Each iPad message is a wake-up of its own; when a reading is due about then, taking it
// on that wake-up spares the tick's. The ticks then count on from here, and an iPad
// pinging on a steady beat meets the readings again a few beats on.
void LiveEngine::heard() {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  // Lines that come together are one message as far as the beat goes.
  if (!heardAt_ || now - *heardAt_ >= seconds(1)) {
    if (heardAt_) heardGap_ = now - *heardAt_;
    heardAt_ = now;
  }
  if (!ticking_ || everyTick_ || !timer_.isActive() || fireAt_ - now > tolerance) return;
  if (sources_.clock.monotonic() < readingDueAt()) return;
  tickBase_ = tickAt_ = fireAt_ = now;
  firstTickPending_ = false;
  // After the message is answered, on the same wake-up.
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.start(0);
}

std::chrono::steady_clock::time_point LiveEngine::aim(std::chrono::steady_clock::time_point at,
                                                      std::chrono::steady_clock::time_point due,
                                                      std::optional<std::chrono::steady_clock::time_point> heardAt,
                                                      std::chrono::steady_clock::duration gap) {
  using namespace std::chrono;
  if (!heardAt || gap < seconds(1) || gap > seconds(30) || at - *heardAt > 3 * gap) return at;
  // A little after the message, so that where the two meet the message comes first and
  // takes the reading.
  constexpr auto margin = milliseconds(50);
  // Where the beat falls within the second around the tick. The readings are whole
  // seconds apart, and so, near enough, are an iPad's pings: once moved onto the beat,
  // the readings meet the pings every few of them.
  auto offset = (*heardAt + gap + margin - at) % seconds(1);
  if (offset >= milliseconds(500))
    offset -= seconds(1);
  else if (offset < -milliseconds(500))
    offset += seconds(1);
  return at + std::clamp<steady_clock::duration>(offset, std::min<steady_clock::duration>(due - at, {}), tolerance);
}

void LiveEngine::setLocked(bool locked) {
  locked_ = locked;
  refresh(false);
}

void LiveEngine::refresh(bool tick) {
  collect(tick);
  scheduleTick();
}

// The tick's own work is the polled readings: processor and memory, battery and disk,
// and the track of a running player. Everything else in the snapshot is announced by
// its source and refreshed at once, so a tick at which none of those is due would find
// nothing new: it is skipped, and the ticks that are due keep their places.
void LiveEngine::scheduleTick() {
  using namespace std::chrono;
  if (!ticking_) return;
  // The processor's readings come every three seconds or so, a shortcuts widget's ticks
  // every second.
  carryMinuteJobs(needs_.stats || everyTick_);
  const double due = readingDueAt();
  if (due == std::numeric_limits<double>::infinity()) {
    timer_.stop();
    return;
  }
  const auto now = steady_clock::now();
  const double sinceBase = duration<double>(now - tickBase_).count();
  // The next tick after now, or the first one at which the reading is due.
  double ticks = std::max(0.0, std::floor(sinceBase) + 1);
  const double wait = due - sources_.clock.monotonic();
  if (wait > 0) ticks = std::max(ticks, std::ceil(sinceBase + wait));
  const auto at = ticks == 0 && firstTickPending_ ? firstTick_ : tickBase_ + seconds(static_cast<std::int64_t>(ticks));
  auto fireAt = at;
  if (!everyTick_) {
    const auto dueAt = now + duration_cast<steady_clock::duration>(duration<double>(std::max(wait, 0.0)));
    fireAt = std::max(now, aim(at, dueAt, heardAt_, heardGap_));
  }
  if (timer_.isActive() && at == tickAt_ && fireAt == fireAt_) return;
  tickAt_ = at;
  fireAt_ = fireAt;
  // Off whole seconds a coarse timer could come early, before the reading is due.
  timer_.setTimerType(fireAt.time_since_epoch() % seconds(1) == steady_clock::duration::zero() ? Qt::CoarseTimer
                                                                                               : Qt::PreciseTimer);
  timer_.start(static_cast<int>(duration_cast<milliseconds>(fireAt - now).count()));
}

double LiveEngine::readingDueAt() const {
  constexpr double never = std::numeric_limits<double>::infinity();
  double due = everyTick_ ? -never : nowPlaying_.dueAt();
  // Battery and disk share the need with the processor and memory and ride their ticks:
  // read at the first of those a minute after the last, they wake nothing of their own.
  if (needs_.stats) due = std::min(due, stats_.dueAt());
  return due;
}

void LiveEngine::collect(bool tick) {
  const double now = sources_.clock.monotonic();
  LiveState next;
  next.on = std::map<std::string, bool>{};
  audio_.read(next, state_, tick, needs_.audio);
  readStates(next, tick);
  stats_.read(next, state_, now, needs_.stats);
  power_.read(next, state_, now, needs_.stats);
  readLockAndPage(next);
  nowPlaying_.read(next, state_, now);
  readFeeds(next);
  if (sources_.agents && !sources_.agents->current().empty()) next.agents = sources_.agents->current();
  badges_.read(next, state_, now, needs_.badges);
  if (next == state_) return;
  state_ = std::move(next);
  changed.notify(state_);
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
  for (const auto& name : needs_.states) {
    if (name == "keepawake")
      on[name] = sources_.keepAwakeOn && sources_.keepAwakeOn();
    else if (name == "darkmode")
      on[name] = sources_.appearance.isDark().value_or(false);
  }
  audio_.readOutputs(on, needs_.states);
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
      nowPlaying_.forgetTrackRead();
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
