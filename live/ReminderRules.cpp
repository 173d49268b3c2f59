#include "live/ReminderRules.h"

#include <algorithm>

#include "live/CalendarRules.h"
#include "model/DesktopText.h"
#include "model/TextRules.h"

namespace kestrune {

namespace {
constexpr std::size_t todoTitleReadLimit = 1000;
}  // namespace

std::optional<TodoEntry> todoItem(const ReminderFacts& r) {
  if (r.repeats) return std::nullopt;
  TodoEntry e;
  e.item.id = r.id;
  // Cut before cleaning, so a title of millions of characters is never walked whole; the
  // cut is far past the hundred characters cleanTitle keeps.
  e.item.title = cleanTitle(cutDesktopText(r.title.value_or(""), todoTitleReadLimit));
  e.item.due = r.due;
  if (r.due && !r.dueHasTime) e.item.allDay = true;
  e.item.color = cgColorHex(r.listColor);
  // Priorities 1 to 4 count as high; 0 and anything from 5 up leave the default.
  if (r.priority >= 1 && r.priority <= 4) e.item.high = true;
  e.created = r.created.value_or(0);
  return e;
}

TodoList orderTodos(const std::vector<TodoEntry>& entries) {
  // Pointers into entries avoid copying items while sorting; they hold because entries is not
  // changed here.
  std::vector<const TodoEntry*> dated, undated;
  for (const auto& e : entries) (e.item.due ? dated : undated).push_back(&e);
  std::stable_sort(dated.begin(), dated.end(), [](const TodoEntry* a, const TodoEntry* b) {
    if (*a->item.due != *b->item.due) return *a->item.due < *b->item.due;
    return a->created < b->created;
  });
  std::stable_sort(undated.begin(), undated.end(),
                   [](const TodoEntry* a, const TodoEntry* b) { return a->created < b->created; });
  TodoList list;
  for (const auto* group : {&dated, &undated})
    for (const TodoEntry* e : *group)
      if (list.items.size() < todoListLimit) list.items.push_back(e->item);
  // Counts all entries, not just those listed: 12 entries give 8 items and a total of 12.
  list.total = static_cast<std::int64_t>(entries.size());
  return list;
}

std::optional<std::string> listedID(const std::optional<std::string>& id,
                                    const std::optional<std::vector<TodoItem>>& items) {
  if (!id || !items) return std::nullopt;
  for (const auto& item : *items)
    if (item.id == *id) return id;
  return std::nullopt;
}

ReminderBook::Fetch ReminderBook::fetch(bool fullAccess) {
  Fetch f;
  if (!active_) return f;
  if (!fullAccess) {
    // The owner is told only if there was a list to clear, so repeated calls without access stay
    // quiet.
    if (items_) {
      items_.reset();
      total_ = 0;
      f.notify = true;
    }
    return f;
  }
  if (fetching_) {
    // However many calls arrive during a read, they leave just this one mark.
    dirty_ = true;
    return f;
  }
  fetching_ = true;
  dirty_ = false;
  f.read = ++seq_;
  return f;
}

ReminderBook::Applied ReminderBook::apply(std::int64_t seq, const std::vector<TodoEntry>& entries) {
  Applied a;
  // Done even for an outdated answer; otherwise fetch would go on marking dirty_ and start no read
  // again.
  fetching_ = false;
  if (seq == seq_ && active_) {
    auto list = orderTodos(entries);
    // An unset list differs from an empty one, so a first answer with no reminders still notifies.
    if (!(items_ && *items_ == list.items && total_ == list.total)) {
      items_ = std::move(list.items);
      total_ = list.total;
      a.notify = true;
    }
  }
  // With read 1 running, two more fetch calls set dirty_; its answer returns fetchAgain, and the
  // next fetch starts read 2 and clears the mark.
  a.fetchAgain = dirty_;
  return a;
}

ReminderBook::Applied ReminderBook::refused(std::int64_t seq) {
  Applied a;
  fetching_ = false;
  if (seq == seq_ && active_ && items_) {
    items_.reset();
    total_ = 0;
    a.notify = true;
  }
  a.fetchAgain = dirty_;
  return a;
}

void ReminderBook::stop() {
  // Makes a running read outdated: if read 3 is out, seq_ becomes 4 and answer 3 is dropped.
  // fetching_ stays set until that answer arrives, so no second read overlaps it.
  ++seq_;
  if (items_) {
    items_.reset();
    total_ = 0;
  }
}

}  // namespace kestrune
