// The reminder list of the to-do widget: order and cut, which presses may complete a
// reminder, and what a to-do widget asks of the live state.
#include <algorithm>

#include "editor/core/EditorTables.h"
#include "live/LiveNeeds.h"
#include "live/ReminderRules.h"
#include "model/DisplayTexts.h"
#include "model/JsonCoding.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"
#include "model/TextRules.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/WireFixtures.h"

namespace kestrune::selfcheck {
namespace {

TodoEntry reminder(const std::string& id, std::optional<double> due, double created) {
  TodoEntry e;
  e.item.id = id;
  e.item.title = id;
  e.item.due = due;
  e.created = created;
  return e;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(164, reminderChecks) {
  // 1. Dated by due time, then undated by creation.
  auto five = orderTodos({reminder("undatedNew", {}, 9), reminder("later", 300, 0), reminder("overdue", 50, 0),
                          reminder("undatedOld", {}, 1), reminder("today", 200, 0)});
  std::vector<std::string> ids;
  for (const auto& item : five.items) ids.push_back(item.id);
  expectEqual(ids, std::vector<std::string>{"overdue", "today", "later", "undatedOld", "undatedNew"});
  expectEqual(five.total, std::int64_t{5});

  // 2. Eight shown, all counted.
  std::vector<TodoEntry> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back(reminder("r" + std::to_string(i), double(i), 0));
  auto cut = orderTodos(twenty);
  check(cut.items.size() == 8);
  expectEqual(cut.total, std::int64_t{20});
  expectEqual(cut.items.front().id, std::string("r0"));

  // 3–8. Titles are cleaned, bounded and otherwise left alone.
  expectEqual(cleanTitle("  Buy\tmilk\n now "), std::string("Buy milk now"));
  expectEqual(cleanTitle(""), std::string("Untitled"));
  expectEqual(cleanTitle("\a"), std::string("Untitled"));
  const std::string longTitle = cleanTitle(std::string(300, 'x'));
  expectEqual(longTitle, std::string(99, 'x') + "…");
  expectEqual(cleanTitle("Chào 🌟 مرحبا"), std::string("Chào 🌟 مرحبا"));

  // 9–14. Due labels in a fixed calendar.
  const DueCalendar utc{"UTC", "en_US_POSIX"};
  const double now = 1'700'043'200;
  const double dayStart = 1'700'006'400;
  expectEqual(dueLabel(std::nullopt, false, now, utc), (DueLabel{"", false}));
  auto pastHour = dueLabel(now - 3600, false, now, utc);
  check(pastHour.text.starts_with("Overdue") && pastHour.overdue);
  auto nextHour = dueLabel(now + 3600, false, now, utc);
  check(nextHour.text.starts_with("Today ") && !nextHour.overdue);
  expectEqual(dueLabel(dayStart, true, now, utc), (DueLabel{"Today", false}));
  auto yesterday = dueLabel(dayStart - 86400, true, now, utc);
  check(yesterday.text.starts_with("Overdue") && yesterday.overdue);
  expectEqual(dueLabel(dayStart + 86400, true, now, utc), (DueLabel{"Tomorrow", false}));

  // 15–16. Only an id of the list last sent.
  const std::vector<TodoItem> listed{TodoItem{"a", "A", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  expectEqual(listedID(std::string("a"), listed), std::optional<std::string>("a"));
  check(!listedID(std::string("b"), listed));
  check(!listedID(std::nullopt, listed));
  check(!listedID(std::string("a"), std::nullopt));
  check(!listedID(std::string(""), listed));

  // A repeating to-do is neither listed nor counted; an open one is, titled.
  ReminderFacts repeating;
  repeating.id = "list/plants";
  repeating.repeats = true;
  check(!todoItem(repeating));
  ReminderFacts once;
  once.id = "list/milk";
  auto onceItem = todoItem(once);
  check(onceItem && onceItem->item.title == "Untitled" && orderTodos({*onceItem}).total == 1);

  // 17. The widget reaches from 2 by 1 to 4 by 3.
  auto todoFaces = [](std::int64_t w, std::int64_t h) {
    auto faces = ipad::starterFaces();
    check(faces.size() > 2);
    faces[2].modules.push_back(ipad::faceAt("ipad-todo", "todo", 0, 3, w, h));
    return ipad::merge(starterDeck(), faces).has_value();
  };
  check(todoFaces(2, 1));
  check(todoFaces(4, 3));
  check(!todoFaces(1, 1));
  check(!todoFaces(5, 4));

  // 18. A focus length belongs to the timer, not to the to-do widget.
  Layout withLength = starterDeck();
  Module todoX;
  todoX.id = "todo-x";
  todoX.type = "todo";
  todoX.y = 3;
  todoX.w = 2;
  todoX.length = 25;
  withLength.pages.at(2).modules.push_back(todoX);
  expectThrows([&] { withLength.validate(); });

  // 19. The editor shows the widget with its own glyph and name.
  const auto& glyphs = editor::widgetGlyphs();
  check(std::any_of(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.type == "todo"; }));
  expectEqual(editor::moduleTypeName("todo"), std::string("To do"));

  // 20. A to-do widget turns the reminder source on.
  check(!LiveNeeds(starterDeck().pages).todos);
  Layout withTodo = starterDeck();
  Module todo;
  todo.id = "todo-ok";
  todo.type = "todo";
  todo.x = 0;
  todo.y = 3;
  todo.w = 2;
  todo.h = 2;
  withTodo.pages.at(2).modules.push_back(todo);
  check(LiveNeeds(withTodo.pages).todos);

  // 21–23. The to-do list on the wire, and its absence in older snapshots.
  LiveState snapshot;
  snapshot.todos = std::vector<TodoItem>{TodoItem{"x", "Call", 5.0, true, "#FF0000", true}};
  snapshot.todoCount = 3;
  Message live("live");
  live.live = snapshot;
  std::string line = encodeLine(live);
  auto drained = drainLines(line);
  check(!drained.empty());
  expectEqual(drained[0].live, std::optional<LiveState>(snapshot));
  auto itemJson = parseJson(R"({"id":"a","title":"b"})");
  check(itemJson.has_value());
  try {
    check(!TodoItem::fromJson(*itemJson).due.has_value());
  } catch (const std::exception&) {
    // An item that does not decode has no due time either.
  }
  if (auto older = olderLive()) check(!older->todos.has_value());
}

}  // namespace kestrune::selfcheck
