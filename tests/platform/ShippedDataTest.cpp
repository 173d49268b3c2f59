#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "TestPaths.h"
#include "platform/ShippedData.h"
#include "tests/TestSupport.h"

using kestrune::platform::shippedDataFolder;
using kestrune::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Where the program looks for its data, for each layout it may find itself in.
TEST(ShippedData, FoundBesideOrInsideTheProgramsFolder) {
  TempFolder dir;
  dir.write("prefix/bin/kestrune", "");
  dir.mkdir("prefix/share/kestrune");
  dir.write("build/kestrune", "");
  dir.mkdir("build/share/kestrune");
  dir.write("both/bin/kestrune", "");
  dir.mkdir("both/share/kestrune");
  dir.mkdir("both/bin/share/kestrune");
  dir.write("none/bin/kestrune", "");
  dir.write("file/bin/kestrune", "");
  dir.write("file/share/kestrune", "not a folder");

  const fs::path root = dir.path();
  struct Case {
    const char* program;
    std::optional<fs::path> found;
  } cases[] = {
      {"prefix/bin/kestrune", root / "prefix/share/kestrune"},
      {"build/kestrune", root / "build/share/kestrune"},
      {"both/bin/kestrune", root / "both/share/kestrune"},  // an installed copy wins
      {"none/bin/kestrune", std::nullopt},
      {"file/bin/kestrune", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shippedDataFolder(root / c.program), c.found) << c.program;
  EXPECT_EQ(shippedDataFolder(fs::path()), std::nullopt);
}

// The test program itself runs from the build folder, which carries its data.
TEST(ShippedData, TheRunningProgramFindsTheBuildFoldersData) {
  auto found = shippedDataFolder();
  ASSERT_TRUE(found);
  EXPECT_TRUE(fs::equivalent(*found, fs::path(KESTRUNE_BINARY_DIR) / "share" / "kestrune"));
}

}  // namespace
