#include <gtest/gtest.h>

#include <filesystem>

#include "selfcheck/SelfCheck.h"
#include "selfcheck/TemplatesFolder.h"

using namespace kestrune;

// The whole self-check leaves nothing behind: the template group fills the templates
// folder (junk files and a saved template stay in it), and the end of the run removes it.
TEST(SelfCheckCleanup, TemplatesFolderIsRemovedAtTheEnd) {
  const auto folder = selfcheck::templatesFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(folder.filename().string().rfind("kestrune-templates-", 0), 0u);
  selfcheck::runSelfCheck();
  EXPECT_FALSE(std::filesystem::exists(folder));
}
