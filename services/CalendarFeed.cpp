/*
 * Keeps a short list of coming calendar events current without blocking the main thread. A refresh
 * reads the store on a worker queue and posts the result back to the main thread, where answered
 * keeps it and choose cuts it down to the window. All the state lives on the main thread:
 * fetching_ allows one read at a time, dirty_ remembers a request made meanwhile, and seq_ tells a
 * current answer from one overtaken by a stop.
 */
#include "services/CalendarFeed.h"

#include "live/CalendarRules.h"
#include "platform/MainThread.h"

namespace kestrune::services {

namespace {

// How much more than the window a read takes.
constexpr double calendarSpareSeconds = 3600;

}  // namespace

CalendarFeed::CalendarFeed(platform::CalendarStore& store, const platform::Clock& clock)
    : store_(store), clock_(clock) {}

CalendarFeed::~CalendarFeed() {
  *alive_ = false;
  following_.reset();
}

void CalendarFeed::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    following_ = store_.changed.subscribe([this] {
      read_.reset();
      refresh();
    });
    if (polling_) timer_.start();
    refresh();
    return;
  }
  timer_.stop();
  following_.reset();
  ++seq_;  // a read in flight is dropped when it answers
  upcoming_.reset();
  read_.reset();
}

void CalendarFeed::setPolling(bool on) {
  if (on == polling_) return;
  polling_ = on;
  // The choice is kept while inactive; setActive looks at it when it next decides whether to start
  // the timer.
  if (!active_) return;
  if (!on) return timer_.stop();
  timer_.start();
  refresh();
}

void CalendarFeed::refresh() {
  if (!active_) return;
  if (fetching_) {
    dirty_ = true;
    return;
  }
  fetching_ = true;
  dirty_ = false;
  const std::int64_t seq = ++seq_;
  std::weak_ptr<bool> alive = alive_;
  // The worker uses just the store and the clock; this is touched again on the main thread, once
  // the alive flag has been checked.
  queue_.async([this, alive, seq, &store = store_, &clock = clock_] {
    const double now = clock.now();
    Read read;
    read.granted = store.access() == platform::CalendarAccess::granted;
    read.from = now;
    read.to = now + calendarWindowSeconds + calendarSpareSeconds;
    if (read.granted) read.events = store.events(read.from, read.to);
    platform::postToMain([this, alive, seq, read = std::move(read), now]() mutable {
      if (auto a = alive.lock(); a && *a) answered(seq, std::move(read), now);
    });
  });
}

void CalendarFeed::moveOn() {
  if (!active_) return;
  const double now = clock_.now();
  // A clock set back before the read's start also asks the store. With a 24-hour window a read at
  // 0 s reaches 90,000 s, so a call at 3,600 s still fits and one at 3,660 s does not.
  if (fetching_ || !read_ || !read_->granted || now < read_->from || now + calendarWindowSeconds > read_->to)
    return refresh();
  choose(*read_, now);
}

void CalendarFeed::answered(std::int64_t seq, Read read, double now) {
  // Cleared for a dropped answer too, or every later refresh would merely set dirty_ and no read
  // would start again.
  fetching_ = false;
  if (seq == seq_) {
    read_ = std::move(read);
    choose(*read_, now);
  }
  if (dirty_) refresh();
}

void CalendarFeed::choose(const Read& read, double now) {
  std::vector<EventInfo> events;
  for (const auto& e : read.events)
    if (platform::overlaps(e, now, now + calendarWindowSeconds))
      events.push_back(eventInfo(e.title, e.start, e.end, e.allDay, cgColorHex(e.color)));
  if (refreshUpcoming(upcoming_, active_, read.granted, events, now)) updated.notify();
}

}  // namespace kestrune::services
