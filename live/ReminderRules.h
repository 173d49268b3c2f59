#pragma once
// The rules of the to-do widget that need no reminder store: how a reminder becomes an
// item, which items are shown in which order, which presses may complete one, and the
// bookkeeping that keeps one read in flight at a time.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/LiveState.h"
#include "platform/CalendarStore.h"

namespace kestrune {

using platform::ReminderFacts;

inline constexpr std::size_t todoListLimit = 8;

struct TodoEntry {
  TodoItem item;
  double created = 0;  // for ordering only
};

// The item of a reminder; nothing for a repeating one (neither listed nor counted).
std::optional<TodoEntry> todoItem(const ReminderFacts& reminder);

struct TodoList {
  std::vector<TodoItem> items;  // at most 8
  std::int64_t total = 0;       // every open reminder given
};
// Dated items by due time (ties by creation), then undated ones by creation; the first 8.
TodoList orderTodos(const std::vector<TodoEntry>& entries);

// The id when an item of the list has exactly that id; nothing otherwise.
std::optional<std::string> listedID(const std::optional<std::string>& id,
                                    const std::optional<std::vector<TodoItem>>& items);

// The source's state between reads: at most one read in flight; any number of requests
// during a read make exactly one more; answers of earlier reads, and answers after a
// stop, are dropped.
class ReminderBook {
 public:
  struct Fetch {
    std::optional<std::int64_t> read;  // start a read with this number
    bool notify = false;               // the items were cleared: tell the owner
  };
  struct Applied {
    bool notify = false;      // items or total changed
    bool fetchAgain = false;  // a read was asked for meanwhile
  };

  void setActive(bool active) { active_ = active; }
  bool active() const { return active_; }

  Fetch fetch(bool fullAccess);
  Applied apply(std::int64_t seq, const std::vector<TodoEntry>& entries);
  // The answer of a read that found no access (a store that can only tell so while
  // reading): the items go as they would at the fetch.
  Applied refused(std::int64_t seq);
  void stop();

  const std::optional<std::vector<TodoItem>>& items() const { return items_; }
  std::int64_t total() const { return total_; }
  bool fetching() const { return fetching_; }
  bool dirty() const { return dirty_; }
  std::int64_t seq() const { return seq_; }

 private:
  std::optional<std::vector<TodoItem>> items_;
  std::int64_t total_ = 0;
  bool fetching_ = false;
  bool dirty_ = false;
  std::int64_t seq_ = 0;
  bool active_ = false;
};

}  // namespace kestrune
