#include <gtest/gtest.h>

#include "model/StarterDeck.h"
#include "model/UserTemplates.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/TemplatesFolder.h"

using namespace kestrune;

// The whole self-check leaves nothing behind: the templates folder a group fills is gone
// after the run.
TEST(SelfCheckCleanup, TemplatesFolderIsRemovedAtTheEnd) {
  const auto folder = selfcheck::templatesFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(folder.filename().string().rfind("kestrune-templates-", 0), 0u);
  UserTemplates::save("Scratch", starterDeck(), folder);
  EXPECT_TRUE(std::filesystem::exists(folder));
  selfcheck::runSelfCheck();
  EXPECT_FALSE(std::filesystem::exists(folder));
}
