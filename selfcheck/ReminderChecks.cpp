// The reminder list of the to-do widget: order and cut, which presses may complete a
// reminder, and what a to-do widget asks of the live state.
#include "live/LiveNeeds.h"
#include "live/ReminderRules.h"
#include "model/StarterDeck.h"
#include "selfcheck/SelfCheck.h"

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

  // 15–16. Only an id of the list last sent.
  const std::vector<TodoItem> listed{TodoItem{"a", "A", std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
  expectEqual(listedID(std::string("a"), listed), std::optional<std::string>("a"));
  check(!listedID(std::string("b"), listed));
  check(!listedID(std::nullopt, listed));
  check(!listedID(std::string("a"), std::nullopt));
  check(!listedID(std::string(""), listed));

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
}

}  // namespace kestrune::selfcheck
