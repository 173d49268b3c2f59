/*
 * Carries out key presses that act on other programs, mostly by passing them straight to a
 * platform service. Sound writes are queued on sound_ and return at once, whereas a menu press
 * runs on the caller's thread and reports whether it worked. Opening a badge's application tries a
 * ranked list until one starts.
 */
#include "services/DesktopPresses.h"

#include "actions/MenuKey.h"
#include "actions/MenuWalk.h"
#include "actions/ShortcutUsage.h"
#include "platform/Logging.h"
#include "platform/MainThread.h"
#include "services/LauncherBadges.h"

namespace kestrune::services {

using platform::AudioScope;

DesktopPresses::DesktopPresses(PressPlatform platform) : p_(std::move(platform)) {
  if (!p_.runOnMain) p_.runOnMain = [](const std::function<void()>& job) { platform::runOnMain(job); };
}

void DesktopPresses::sendPlayerCommand(const std::string& command, const std::string& player) {
  p_.players.sendCommand(player, command);
}

void DesktopPresses::seekPlayer(const std::string& player, double seconds) { p_.players.seek(player, seconds); }

void DesktopPresses::forgetTrackRead() {
  if (p_.forgetTrackRead) p_.forgetTrackRead();
}

void DesktopPresses::setOutputMute(bool mute) {
  // The job captures the audio service and the value, not this, so it needs no other member when
  // it runs.
  sound_.async([&audio = p_.audio, mute] { audio.setMuted(AudioScope::output, mute); });
}

void DesktopPresses::setOutputVolume(double level) {
  sound_.async([&audio = p_.audio, level] { audio.setVolume(AudioScope::output, level); });
}

bool DesktopPresses::pressMenuItem(const std::string& app, const std::vector<std::string>& path) {
  std::optional<platform::RunningApp> running;
  // The job fills a local by reference, so runOnMain must wait for it to finish.
  p_.runOnMain([&] { running = actions::runningAppNamed(p_.workspace.runningApps(), app); });
  if (!running) return false;
  return actions::pressMenuItem(p_.menus.menuBar(*running), path);
}

void DesktopPresses::recordShortcutUse(const std::string& key, const std::vector<std::string>& path) {
  actions::recordShortcutUse(p_.settings, key, path);
}

void DesktopPresses::openBadgeApp(const std::string& kind) {
  std::optional<std::string> fallback;
  // Kinds without a default type leave the fallback empty, and the choices then come from the
  // recent senders alone.
  if (auto type = badgeDefaultType(kind)) fallback = p_.launcher.defaultApplication(*type);
  const auto choices = badgeAppChoices(kind, p_.badges.recentSenders(), p_.badges.counts(), fallback);
  // An application that sent a count may have been removed since: the next one is tried.
  std::optional<std::string> firstError;
  for (const auto& id : choices) {
    auto error = p_.launcher.launchApp(id);
    if (!error) return;
    // The first failure is kept because it concerns the best-ranked choice; it is logged only if
    // every later choice fails too. An empty list of choices does nothing and logs nothing.
    if (!firstError) firstError = "couldn't open " + id + ": " + *error;
  }
  if (firstError) logWarning(lcActions(), *firstError);
}

}  // namespace kestrune::services
