#pragma once
// A key press that runs at once and is not waited for: which effect each action type
// starts over the desktop's services, and the log lines of the ones that cannot run.
// The caller learns nothing back.
#include "actions/ActionPlatform.h"
#include "actions/MicrophoneSwitch.h"
#include "model/Deck.h"

namespace kestrune::actions {

// Starts the action's effect by its type. Other system values than "micmute" belong to
// the system-action runner and are logged here as an unknown type. A menu key goes to
// the background (openAppAndPressMenuItem). Main thread.
void runAction(const Action& action, const ActionPlatform& platform, MicrophoneSwitch& microphone);

}  // namespace kestrune::actions
