/*
 * Carries out one macro step by picking a branch on its type and returning either nothing or a
 * sentence for the user. The value is checked first where it has a fixed form, so a malformed
 * address, key or level causes no effect. Work that needs the main thread goes through `onMain`,
 * and the rest runs on the calling thread. Values of type "system" are passed on to
 * runSystemAction together with the caller's memory.
 */
#include "actions/MacroStep.h"

#include "actions/MacroSteps.h"
#include "model/ActionCheck.h"

namespace kestrune::actions {

bool isThisProgramInFront(const platform::Workspace& workspace, std::int64_t ownPid) {
  auto front = workspace.frontApp();
  // An unknown front application, or one without a process id, counts as another program, so keys
  // are still sent.
  return front && front->pid && *front->pid == ownPid;
}

std::optional<std::string> runMacroStep(const Action& step, const LockCheck& isLocked, const ActionPlatform& platform,
                                        ActionMemory& memory) {
  using platform::AudioScope;
  const std::string& type = step.type;
  const std::string& value = step.value;
  if (type == "app") {
    // launchApp gives back an error or nothing; its own text is replaced by a plain sentence.
    if (!platform.launcher.launchApp(value)) return std::nullopt;
    return "Couldn't open " + value + ".";
  }
  if (type == "url") {
    if (!isWebAddress(value)) return "That isn't a web address.";
    std::optional<std::string> error;
    // `onMain` waits for the job, which is why the lambda may write to the local `error` by
    // reference.
    platform.onMain([&] { error = platform.launcher.openURL(value); });
    if (error) return "Couldn't open the address.";
    return std::nullopt;
  }
  if (type == "hotkey") {
    auto hotkey = parseHotkey(value);
    if (!hotkey) return "Kestrune doesn't understand that shortcut.";
    bool inFront = false;
    // Asked right before posting, since an earlier step may have changed which application is in
    // front.
    platform.onMain([&] { inFront = isThisProgramInFront(platform.workspace, platform.ownPid); });
    if (inFront) return "Kestrune was in front, so the keys were not sent.";
    platform.keys.postHotkey(hotkey->keyCode, hotkey->flags);
    return std::nullopt;
  }
  if (type == "media") {
    const auto& codes = mediaKeyCodes();
    auto it = codes.find(value);
    if (it == codes.end()) return "Unknown media key.";
    platform.keys.postMediaKey(it->second);
    return std::nullopt;
  }
  if (type == "shortcut") {
    platform::ProcessSpec spec;
    spec.program = shortcutsTool;
    spec.arguments = {"run", value};
    spec.timeLimit = shortcutStepLimitSeconds;
    // The lock question goes along with the process, so the run can be ended before its 30 seconds
    // are up.
    spec.shouldStop = isLocked;
    auto outcome = platform.processes.run(spec);
    bool ran = outcome.status == 0;
    // Asked before the exit status is judged: a tool stopped by the lock would otherwise be
    // reported as a wrongly named Shortcut.
    if (isLocked && isLocked()) return "The Mac was locked or asleep, so the Shortcut was stopped.";
    if (!ran) {
      return "The Shortcut “" + value + "” didn't run. Check its name in the Shortcuts app.";
    }
    return std::nullopt;
  }
  if (type == "sound") {
    if (value == "pause") {
      platform.players.pauseAll();
    } else if (value == "mute") {
      // Sets a fixed state instead of toggling, so repeating the step changes nothing.
      platform.audio.setMuted(AudioScope::output, true);
    } else if (value == "unmute") {
      platform.audio.setMuted(AudioScope::output, false);
    } else {
      return "Unknown sound step.";
    }
    return std::nullopt;
  }
  if (type == "system") return runSystemAction(value, platform, memory);
  if (type == "volume") {
    auto level = parseVolumeStep(value);
    if (!level) return "Volume is 0 to 100.";
    // The device takes a fraction: a step of 35 becomes 0.35.
    platform.audio.setVolume(AudioScope::output, *level / 100.0);
    return std::nullopt;
  }
  return "That step can't run.";
}

}  // namespace kestrune::actions
