#pragma once
// A list of listeners for one kind of event, so that the server, the tray and the editor
// can each follow the same service. Listeners are called in the order they subscribed,
// on the thread that emits (the main thread for every platform event).
//
// Subscribing answers a Subscription: the listener stays as long as that object does, so
// a listener cannot outlive what it captured. Either side may go first: a Subscription
// that outlives its Subscribers does nothing when it goes.
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kestrune::platform {

class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  // Removes the listener now; it is not called again, not even later in a notify that
  // is under way.
  void reset() {
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }
  explicit operator bool() const { return static_cast<bool>(cancel_); }

 private:
  template <class...>
  friend class Subscribers;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

  std::function<void()> cancel_;
};

template <class... Args>
class Subscribers {
 public:
  using Listener = std::function<void(Args...)>;

  Subscribers() = default;
  Subscribers(const Subscribers&) = delete;
  Subscribers& operator=(const Subscribers&) = delete;

  // Adds a listener until the answer goes.
  [[nodiscard]] Subscription subscribe(Listener listener) {
    auto entry = std::make_shared<Entry>(std::move(listener));
    entries_->push_back(entry);
    return Subscription([list = std::weak_ptr<Entries>(entries_), weakEntry = std::weak_ptr<Entry>(entry)] {
      const auto entry = weakEntry.lock();
      if (!entry) return;
      entry->removed = true;
      if (const auto entries = list.lock()) std::erase(*entries, entry);
    });
  }
  // Calls every listener. One removed meanwhile (itself included) is not called; one
  // added meanwhile is called from the next notify on.
  void notify(Args... args) const {
    const auto round = *entries_;
    for (const auto& entry : round)
      if (!entry->removed && entry->listener) entry->listener(args...);
  }
  bool empty() const { return entries_->empty(); }

 private:
  struct Entry {
    explicit Entry(Listener l) : listener(std::move(l)) {}
    Listener listener;
    bool removed = false;
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;
  // Shared so that a Subscription can tell whether the list is still there.
  std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

}  // namespace kestrune::platform
