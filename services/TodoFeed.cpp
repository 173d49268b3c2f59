/*
 * Moves to-dos from a blocking store to the main thread: fetch takes a sequence number from the
 * book, the queue reads the store and converts the entries, and answered hands them back with that
 * number. The book decides whether subscribers hear of it and whether another read follows.
 */
#include "services/TodoFeed.h"

#include "platform/MainThread.h"

namespace kestrune::services {

TodoFeed::TodoFeed(platform::CalendarStore& store) : store_(store) {}

TodoFeed::~TodoFeed() {
  *alive_ = false;
  following_.reset();
}

void TodoFeed::setActive(bool active) {
  if (active == book_.active()) return;
  book_.setActive(active);
  if (active) {
    following_ = store_.changed.subscribe([this] { fetch(); });
    if (polling_) timer_.start();
    fetch();
    return;
  }
  timer_.stop();
  following_.reset();
  book_.stop();
}

void TodoFeed::setPolling(bool on) {
  if (on == polling_) return;
  polling_ = on;
  // While stopped only the choice is kept; setActive starts the timer by it.
  if (!book_.active()) return;
  if (!on) return timer_.stop();
  timer_.start();
  fetch();
}

void TodoFeed::fetch() {
  // Whether the store can be read is found out by the read itself: asking blocks.
  auto f = book_.fetch(true);
  if (!f.read) return;
  const std::int64_t seq = *f.read;
  std::weak_ptr<bool> alive = alive_;
  queue_.async([this, alive, seq, &store = store_] {
    const bool granted = store.access() == platform::CalendarAccess::granted;
    std::vector<TodoEntry> entries;
    if (granted)
      for (const auto& facts : store.openTodos())
        if (auto entry = todoItem(facts)) entries.push_back(std::move(*entry));
    // The flag is looked at on the main thread, where the destructor clears it, so the feed cannot
    // go away between the check and the call.
    platform::postToMain([this, alive, seq, granted, entries = std::move(entries)] {
      if (auto a = alive.lock(); a && *a) answered(seq, granted, entries);
    });
  });
}

void TodoFeed::answered(std::int64_t seq, bool granted, const std::vector<TodoEntry>& entries) {
  auto a = granted ? book_.apply(seq, entries) : book_.refused(seq);
  if (a.notify) updated.notify();
  if (a.fetchAgain) fetch();
}

}  // namespace kestrune::services
