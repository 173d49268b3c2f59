#pragma once
// One macro step carried out and waited for: the step's rules and its sentences for the
// user, over the desktop's services.
#include <cstdint>
#include <optional>
#include <string>

#include "actions/ActionPlatform.h"
#include "actions/MacroSteps.h"
#include "actions/SystemActions.h"
#include "model/Deck.h"

namespace kestrune::actions {

// Time limit of a "shortcut" step, and the tool that runs a Shortcut by name (absent
// where there is no Shortcuts app, so such a step fails).
inline constexpr double shortcutStepLimitSeconds = 30;
inline constexpr const char* shortcutsTool = "/usr/bin/shortcuts";

// True while this program is the application in front (keys would go to itself).
bool isThisProgramInFront(const platform::Workspace& workspace, std::int64_t ownPid);

// Runs one step by its type; nothing on success, else the sentence for the user. Runs
// on the macro queue: the front-application question and the opening of web addresses
// go to the main thread, waited for.
std::optional<std::string> runMacroStep(const Action& step, const LockCheck& isLocked, const ActionPlatform& platform,
                                        ActionMemory& memory);

}  // namespace kestrune::actions
