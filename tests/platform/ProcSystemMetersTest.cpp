/*
 * Checks the readings of processor, memory, battery and disk use taken from Linux's proc and sys
 * files. Most tests write such files into a temporary folder, pass it as the root and compare the
 * parsed result, so they do not depend on the machine. A reading that is missing or makes no sense
 * is expected to be nullopt, not zero. The last test puts the same readings behind one
 * ProcSystemMeters object and moves its root.
 */
#include <gtest/gtest.h>

#include "platform/linux/ProcSystemMeters.h"
#include "tests/TestSupport.h"

using namespace kestrune::platform;
using kestrune::testing::TempFolder;

TEST(ProcSystemMeters, ProcStat) {
  TempFolder root;
  EXPECT_EQ(cpuTicks(root.path()), std::nullopt);  // no /proc
  root.write("proc/stat", "cpu  100 5 50 1000 20 3 2 1 0 0\ncpu0 1 2 3 4 5 6 7 8 0 0\nintr 1 2\n");
  // The fields are user, system, idle and nice ticks. System gathers 50 + 3 + 2 + 1 = 56 from the
  // system, interrupt and steal columns, and idle adds the I/O wait: 1000 + 20 = 1020.
  EXPECT_EQ(cpuTicks(root.path()), (CpuTicks{100, 56, 1020, 5}));
  root.write("proc/stat", "cpu\t100 5\t50  1000 20 3 2 1 \n");  // tabs, a trailing blank
  EXPECT_EQ(cpuTicks(root.path()), (CpuTicks{100, 56, 1020, 5}));
  root.write("proc/stat", "cpu  1 2 3 4\n");  // an old kernel's short line
  // Columns that are absent count as 0, so system is just 3 and idle just 4.
  EXPECT_EQ(cpuTicks(root.path()), (CpuTicks{1, 3, 4, 2}));
  root.write("proc/stat", "cpu  1 x 3 4\n");
  // One column that is no number voids the whole reading instead of counting as 0.
  EXPECT_EQ(cpuTicks(root.path()), std::nullopt);
  root.write("proc/stat", "cpu0 1 2 3 4\n");
  // A single core's line is not taken for the total, though its label starts the same way.
  EXPECT_EQ(cpuTicks(root.path()), std::nullopt);
}

TEST(ProcSystemMeters, ProcMeminfo) {
  struct Case {
    const char* text;
    std::optional<double> used;
  };
  // The used share is 1 - MemAvailable / MemTotal: 1 - 250 / 1000 = 0.75. MemFree would give 0.9
  // in the first case, and it does not stand in when MemAvailable is absent. A total of 0 gives no
  // reading, as there is nothing to divide by.
  const Case cases[] = {
      {"MemTotal:  1000 kB\nMemFree: 100 kB\nMemAvailable:   250 kB\n", 0.75},
      {"MemTotal:\t1000 kB\n MemAvailable:\t \t250 kB\n", 0.75},  // tabs and leading blanks
      {"MemTotal:  1000 kB\nMemAvailable:   2000 kB\n", 0.0},     // clamped
      {"MemTotal:  0 kB\nMemAvailable:   0 kB\n", std::nullopt},
      {"MemTotal:  1000 kB\nMemFree: 100 kB\n", std::nullopt},  // no MemAvailable
      {"garbage", std::nullopt},
  };
  for (const auto& c : cases) {
    TempFolder root;
    root.write("proc/meminfo", c.text);
    EXPECT_EQ(memoryUsed(root.path()), c.used) << c.text;
  }
  TempFolder empty;
  EXPECT_EQ(memoryUsed(empty.path()), std::nullopt);
}

TEST(ProcSystemMeters, PowerSupplyBatteries) {
  using Files = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    // Paths relative to sys/class/power_supply, each with its file's text.
    Files files;
    std::optional<BatteryState> state;
  };
  // The level is now / full, from energy or charge, or else capacity / 100: 30000 / 60000 = 0.5,
  // while 5100 / 5000 = 1.02 is cut to 1. Of the states here only "Charging" sets the flag. A
  // negative capacity is refused, not raised to 0.
  const Case cases[] = {
      {"no supplies", {}, std::nullopt},
      {"mains only", {{"AC/type", "Mains\n"}, {"AC/online", "1\n"}}, std::nullopt},
      {"energy",
       {{"BAT0/type", "Battery\n"},
        {"BAT0/energy_now", "30000\n"},
        {"BAT0/energy_full", "60000\n"},
        {"BAT0/status", "Charging\n"}},
       BatteryState{0.5, true}},
      {"charge over full gives 1, full is not charging",
       {{"BAT0/type", "Battery"}, {"BAT0/charge_now", "5100"}, {"BAT0/charge_full", "5000"}, {"BAT0/status", "Full"}},
       BatteryState{1.0, false}},
      {"capacity only, no status", {{"BAT1/type", "Battery"}, {"BAT1/capacity", "42"}}, BatteryState{0.42, false}},
      {"full of 0 is skipped for the next",
       {{"BAT0/type", "Battery"},
        {"BAT0/energy_now", "1"},
        {"BAT0/energy_full", "0"},
        {"BAT1/type", "Battery"},
        {"BAT1/capacity", "80"},
        {"BAT1/status", "Discharging"}},
       BatteryState{0.8, false}},
      {"a mouse's battery is not the machine's",
       {{"hidpp_battery_0/type", "Battery"}, {"hidpp_battery_0/scope", "Device"}, {"hidpp_battery_0/capacity", "90"}},
       std::nullopt},
      {"not present", {{"BAT0/type", "Battery"}, {"BAT0/present", "0"}, {"BAT0/capacity", "50"}}, std::nullopt},
      {"unreadable numbers", {{"BAT0/type", "Battery"}, {"BAT0/capacity", "-5"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new root for each case, or a BAT0 left by an earlier one would be read again.
    TempFolder root;
    // Made even when a case has no files, so "no supplies" means an empty folder, not a missing
    // one.
    root.mkdir("sys/class/power_supply");
    for (const auto& [file, text] : c.files) root.write("sys/class/power_supply/" + file, text);
    EXPECT_EQ(batteryState(root.path()), c.state) << c.name;
  }
}

TEST(ProcSystemMeters, Disk) {
  EXPECT_EQ(diskUsedFraction(0.0, 0.0), std::nullopt);  // a volume of no capacity
  EXPECT_EQ(diskUsedFraction(std::nullopt, 1.0), std::nullopt);
  EXPECT_EQ(diskUsedFraction(100.0, std::nullopt), std::nullopt);
  // Capacity comes first, then free space: 1 - 25 / 100 = 0.75. More free than capacity, as in the
  // next line, would be negative and is raised to 0.
  EXPECT_EQ(diskUsedFraction(100.0, 25.0), 0.75);
  EXPECT_EQ(diskUsedFraction(100.0, 150.0), 0.0);
  TempFolder folder;
  // This asks the real volume, whose fill is unknown, so only the range can be checked.
  auto used = diskUsed(folder.path());
  ASSERT_TRUE(used.has_value());
  EXPECT_GE(*used, 0.0);
  EXPECT_LE(*used, 1.0);
  EXPECT_EQ(diskUsed(folder.path() / "missing"), std::nullopt);
}

TEST(ProcSystemMeters, TheMetersReadTheirRootAndFollowItWhenMoved) {
  TempFolder first, second;
  first.write("proc/stat", "cpu  1 2 3 4\n");
  first.write("proc/meminfo", "MemTotal: 1000 kB\nMemAvailable: 250 kB\n");
  first.write("sys/class/power_supply/BAT0/type", "Battery");
  first.write("sys/class/power_supply/BAT0/capacity", "42");
  // The second root has no memory or battery files, so a value kept from the first would show up
  // below.
  second.write("proc/stat", "cpu  5 6 7 8\n");
  // The root and the disk path are separate settings, which is why both are moved further down.
  ProcSystemMeters meters(first.path(), first.path());
  EXPECT_EQ(meters.cpuTicks(), (CpuTicks{1, 3, 4, 2}));
  EXPECT_EQ(meters.memoryUsed(), 0.75);
  EXPECT_EQ(meters.battery(), (BatteryState{0.42, false}));
  EXPECT_TRUE(meters.diskUsed().has_value());

  meters.setRoot(second.path());
  meters.setDiskPath(second.path() / "missing");
  EXPECT_EQ(meters.cpuTicks(), (CpuTicks{5, 7, 8, 6}));
  EXPECT_EQ(meters.memoryUsed(), std::nullopt);
  EXPECT_EQ(meters.battery(), std::nullopt);
  EXPECT_EQ(meters.diskUsed(), std::nullopt);
}
