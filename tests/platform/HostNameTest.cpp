/*
 * Reads pretty host names from small machine-info texts in a temporary file, and checks that
 * service names are cut to 63 bytes without splitting a UTF-8 character.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ServiceAdvertiser.h"

using namespace kestrune::platform;
namespace fs = std::filesystem;

TEST(HostName, PrettyHostNameReadsMachineInfo) {
  struct Case {
    const char* file;
    const char* expected;
  };
  // Quotes are stripped and backslash escapes undone, comment lines are skipped, and the last
  // assignment wins. A missing or empty value gives an empty name.
  const Case cases[] = {
      {"PRETTY_HOSTNAME=Studio\n", "Studio"},
      {"PRETTY_HOSTNAME=\"Anna's Desk\"\nCHASSIS=desktop\n", "Anna's Desk"},
      {"PRETTY_HOSTNAME='Büro \"2\"'\n", "Büro \"2\""},
      {"PRETTY_HOSTNAME=\"a \\\"b\\\" \\\\c\"\n", "a \"b\" \\c"},
      {"# PRETTY_HOSTNAME=Old\nICON_NAME=computer\n", ""},
      {"PRETTY_HOSTNAME=\n", ""},
      {"PRETTY_HOSTNAME=One\nPRETTY_HOSTNAME=Two\n", "Two"},
  };
  auto file = fs::temp_directory_path() / ("kestrune-machine-info-" + std::to_string(::getpid()));
  for (const auto& c : cases) {
    // The temporary stream replaces the previous case's text and closes at the end of the
    // statement, so the text is on file before it is read.
    std::ofstream(file) << c.file;
    EXPECT_EQ(prettyHostName(file), c.expected) << c.file;
  }
  fs::remove(file);
  EXPECT_EQ(prettyHostName(file), "");  // no file
}

TEST(HostName, LongNamesAreCutToOneLabelAtACharacterBoundary) {
  EXPECT_EQ(fitServiceName("Desk"), "Desk");
  EXPECT_EQ(fitServiceName(std::string(63, 'a')), std::string(63, 'a'));
  EXPECT_EQ(fitServiceName(std::string(70, 'a')), std::string(63, 'a'));
  // 62 ASCII bytes, then a two-byte "é" that would straddle the limit.
  EXPECT_EQ(fitServiceName(std::string(62, 'a') + "é"), std::string(62, 'a'));
  EXPECT_FALSE(advertisedHostName().empty());
}
