#include "actions/SystemActions.h"
#include "selfcheck/SelfCheck.h"

using namespace kestrune::selfcheck;
using namespace kestrune::actions;

namespace {

// A value that is refused must not reach any service.
struct UntouchedServices : SystemServices {
  void toggleMicrophone() override { fail(); }
  void toggleKeepAwake() override { fail(); }
  bool sleepMac() override { fail(); }
  bool sleepDisplay() override { fail(); }
  bool startScreenSaver() override { fail(); }
  std::optional<std::string> toggleDarkMode() override { fail(); }
  std::optional<std::string> folderLocation(const std::string&) override { fail(); }
  bool openFolder(const std::string&) override { fail(); }
  bool setDefaultOutput(const std::string&) override { fail(); }
};

}  // namespace

// System values that are not actions are refused with a sentence, before anything runs.
KESTRUNE_SELFCHECK_GROUP(162, systemActionRefusalChecks) {
  UntouchedServices services;
  for (const char* value : {"bogus", "folder:nope"}) {
    auto error = runSystemAction(value, services);
    check(error.has_value());
    expectEqual(*error, std::string("Unknown system action."));
  }
  expectEqual(systemChoices().size(), std::size_t{11});
  for (const auto& choice : systemChoices()) check(acceptsSystemValue(choice.value));
}
