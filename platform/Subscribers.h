#pragma once
// A list of listeners for one kind of event, so that the server, the tray and the editor
// can each follow the same service. Listeners are called in the order they subscribed,
// on the thread that emits (the main thread for every platform event).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kestrune::platform {

template <class... Args>
class Subscribers {
 public:
  using Listener = std::function<void(Args...)>;
  using Id = std::uint64_t;

  // Adds a listener; the id removes it again.
  Id subscribe(Listener listener) {
    listeners_.emplace_back(++last_, std::move(listener));
    return last_;
  }
  void unsubscribe(Id id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
  }
  // Calls every listener; one that subscribes or unsubscribes meanwhile takes effect
  // from the next notify.
  void notify(Args... args) const {
    const auto copy = listeners_;
    for (const auto& entry : copy)
      if (entry.second) entry.second(args...);
  }
  bool empty() const { return listeners_.empty(); }

 private:
  std::vector<std::pair<Id, Listener>> listeners_;
  Id last_ = 0;
};

}  // namespace kestrune::platform
