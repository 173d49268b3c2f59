#include <gtest/gtest.h>

#include "live/ReminderRules.h"

using namespace kestrune;

namespace {

TodoEntry entry(const std::string& id, std::optional<double> due, double created) {
  TodoEntry e;
  e.item.id = id;
  e.item.title = id;
  e.item.due = due;
  e.created = created;
  return e;
}

std::vector<std::string> ids(const std::vector<TodoItem>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.id);
  return out;
}

}  // namespace

TEST(ReminderRules, TodoItemFromFacts) {
  ReminderFacts r;
  r.id = "r1";
  EXPECT_EQ(todoItem(r)->item, (TodoItem{"r1", "Untitled", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  r.title = "  Buy\tmilk ";
  r.due = 500;
  r.listColor = std::vector<double>{1, 0, 0};
  r.created = 7;
  auto e = todoItem(r);
  EXPECT_EQ(e->item, (TodoItem{"r1", "Buy milk", 500.0, true, "#FF0000", std::nullopt}));
  EXPECT_EQ(e->created, 7);
  r.dueHasTime = true;
  EXPECT_EQ(todoItem(r)->item.allDay, std::nullopt);  // never false
  const std::pair<std::int64_t, std::optional<bool>> priorities[] = {
      {0, std::nullopt}, {1, true}, {4, true}, {5, std::nullopt}, {9, std::nullopt}};
  for (const auto& [p, high] : priorities) {
    r.priority = p;
    EXPECT_EQ(todoItem(r)->item.high, high) << p;
  }
  r.repeats = true;
  EXPECT_EQ(todoItem(r), std::nullopt);
}

TEST(ReminderRules, OrderAndCut) {
  auto five = orderTodos({entry("undatedNew", {}, 9), entry("later", 300, 0), entry("overdue", 50, 0),
                          entry("undatedOld", {}, 1), entry("today", 200, 0)});
  EXPECT_EQ(ids(five.items), (std::vector<std::string>{"overdue", "today", "later", "undatedOld", "undatedNew"}));
  EXPECT_EQ(five.total, 5);

  std::vector<TodoEntry> many;
  for (int i = 0; i < 10; ++i) many.push_back(entry("d" + std::to_string(9 - i), 9 - i, 0));
  for (int i = 0; i < 3; ++i) many.push_back(entry("u" + std::to_string(i), {}, i));
  auto cut = orderTodos(many);
  EXPECT_EQ(ids(cut.items), (std::vector<std::string>{"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"}));
  EXPECT_EQ(cut.total, 13);

  // Same due time: by creation; no creation date counts as 0; equal in both keep order.
  auto ties = orderTodos({entry("b", 10, 5), entry("a", 10, 0), entry("c", 10, 0)});
  EXPECT_EQ(ids(ties.items), (std::vector<std::string>{"a", "c", "b"}));
}

TEST(ReminderRules, ListedID) {
  std::vector<TodoItem> list{{"a", "A", {}, {}, {}, {}}};
  EXPECT_EQ(listedID("a", list), "a");
  EXPECT_EQ(listedID("b", list), std::nullopt);
  EXPECT_EQ(listedID(std::nullopt, list), std::nullopt);
  EXPECT_EQ(listedID("a", std::nullopt), std::nullopt);
  EXPECT_EQ(listedID("", list), std::nullopt);
}

TEST(ReminderRules, OneReadInFlight) {
  ReminderBook book;
  EXPECT_FALSE(book.fetch(true).read);  // inactive: nothing
  book.setActive(true);
  auto first = book.fetch(true);
  ASSERT_TRUE(first.read);
  // Three notifications during the read make one more read after it.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(book.fetch(true).read);
  EXPECT_TRUE(book.dirty());
  auto applied = book.apply(*first.read, {entry("x", 1, 0)});
  EXPECT_TRUE(applied.notify);
  EXPECT_TRUE(applied.fetchAgain);
  auto second = book.fetch(true);
  ASSERT_TRUE(second.read);
  EXPECT_FALSE(book.dirty());
  applied = book.apply(*second.read, {entry("x", 1, 0)});
  EXPECT_FALSE(applied.notify);  // same list and total
  EXPECT_FALSE(applied.fetchAgain);
  EXPECT_EQ(book.total(), 1);

  // Stop while a read is in flight: its answer is dropped.
  auto third = book.fetch(true);
  book.stop();
  book.setActive(false);
  EXPECT_FALSE(book.items());
  EXPECT_FALSE(book.apply(*third.read, {entry("y", 1, 0)}).notify);
  EXPECT_FALSE(book.fetching());
  EXPECT_FALSE(book.items());

  // Stop and start again while a read is in flight: the start only marks dirty, the old
  // answer is dropped, and the read that follows is applied.
  book.setActive(true);
  auto fourth = book.fetch(true);
  book.stop();
  book.setActive(true);
  EXPECT_FALSE(book.fetch(true).read);
  applied = book.apply(*fourth.read, {entry("old", 1, 0)});
  EXPECT_FALSE(applied.notify);
  EXPECT_TRUE(applied.fetchAgain);
  auto fifth = book.fetch(true);
  EXPECT_TRUE(book.apply(*fifth.read, {}).notify);  // an empty answer: an empty list
  EXPECT_EQ(book.items(), std::vector<TodoItem>{});

  // Losing access clears the items once.
  book.apply(*book.fetch(true).read, {entry("z", 1, 0)});
  EXPECT_TRUE(book.fetch(false).notify);
  EXPECT_EQ(book.total(), 0);
  EXPECT_FALSE(book.fetch(false).notify);
}
