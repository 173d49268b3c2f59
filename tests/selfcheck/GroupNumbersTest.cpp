#include <gtest/gtest.h>

#include <algorithm>

#include "selfcheck/SelfCheck.h"

namespace {

// Every group has a number of its own, so the run order never depends on the order in
// which the linker happened to place the groups' files.
TEST(SelfCheckGroups, EachNumberNamesOneGroup) {
  auto numbers = kestrune::selfcheck::groupNumbers();
  ASSERT_FALSE(numbers.empty());
  auto twice = std::adjacent_find(numbers.begin(), numbers.end());
  EXPECT_EQ(twice, numbers.end()) << "group " << *twice << " is registered twice";
  EXPECT_EQ(numbers.front(), 102);
  EXPECT_EQ(numbers.back(), 190);
}

}  // namespace
