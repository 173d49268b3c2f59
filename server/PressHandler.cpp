/*
 * Turns one "press" or "set" from an iPad into work on the computer, chosen by the module's type.
 * handle() bundles the services and the current deck into a Press for that one message; display
 * switches get a notice and a refresh at most, the other types go through press(). Menu items and
 * system actions other than "micmute" run in the background, and their results are used only while
 * the server's guard object still exists.
 */
#include "server/PressHandler.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "live/ReminderRules.h"
#include "live/SystemStats.h"
#include "model/Log.h"
#include "model/Vocabulary.h"
#include "platform/Background.h"
#include "platform/Logging.h"

namespace kestrune {

namespace {

constexpr int kRefreshDelayMs = 150;
constexpr const char* kDisplayNotice = "Turning displays off needs a Mac with Apple silicon.";
constexpr const char* kEmptyMacroNotice = "This macro has no steps yet. Add them in Edit Deck on your Mac.";

Message notice(const std::string& text) {
  Message m("notice");
  m.error = text;
  return m;
}

// A clipboard entry id as the history gives them: "c" and a decimal number.
bool isClipboardEntryId(const std::string& id) {
  // One to 19 digits may follow the letter: "c42" passes, "c" and "c4x" do not.
  if (id.size() < 2 || id.size() > 20 || id[0] != 'c') return false;
  for (std::size_t i = 1; i < id.size(); ++i)
    if (id[i] < '0' || id[i] > '9') return false;
  return true;
}

}  // namespace

namespace {

// The work behind each press, with the services at hand.
struct Press {
  // Mostly references, meant for the one handle() call that builds this. Background jobs and
  // timers take their own copies or pointers instead of capturing the struct.
  ServerContext& s;
  LiveService& live;
  PressService& device;
  std::shared_ptr<PressService> deviceShared;
  std::shared_ptr<ActionService> actions;
  MacroRunnerService& macros;
  ClipboardService& clipboard;
  ReminderService& reminders;
  const std::optional<OfferedShortcuts>& offered;
  const Layout& deck;

  void refreshSoon() {
    // The timer fires after this Press is gone, so it captures the service pointer and not this.
    // With the guard as context object, Qt drops the call once the guard is destroyed.
    LiveService* service = &live;
    QTimer::singleShot(kRefreshDelayMs, Qt::PreciseTimer, &s.guard(), [service] { service->refresh(); });
  }

  void runKeyAction(const Action& action, const std::string& id, const std::optional<std::string>& title);
  void display(Connection& c, const Message& m, const Module& module);
  void press(const Message& m, const Module& module);
  void shortcuts(const Message& m);
};

void Press::display(Connection& c, const Message& m, const Module& module) {
  if (m.type != "set" || !m.value || (*m.value != 0 && *m.value != 1)) return;
  // A "display" module must carry its own display, while a "displays" module needs the name in the
  // message; a set that lacks it gets no notice.
  if (module.type == "display" ? !module.display : m.name.has_value()) return;
  c.sendLine(notice(kDisplayNotice));
  live.refresh();
}

void Press::runKeyAction(const Action& action, const std::string& id, const std::optional<std::string>& title) {
  if (action.type == "system" && action.value != "micmute") {
    // System actions may wait for child processes: never on the main thread.
    QPointer<QObject> alive(&s.guard());
    ServerContext* server = &s;
    LiveService* service = &live;
    std::shared_ptr<ActionService> actions = this->actions;
    std::string value = action.value;
    runInBackground<std::optional<std::string>>([actions, value] { return actions->runSystemAction(value); },
                                                [alive, server, service](std::optional<std::string> error) {
                                                  // server and service are raw pointers, so the guard
                                                  // is tested before either is used.
                                                  if (!alive) return;
                                                  if (error) server->broadcast(notice(*error));
                                                  service->refresh();
                                                });
    return;
  }
  if (action.type != "macro") {
    actions->runAction(action);
    return;
  }
  // Missing and empty steps are treated alike: the notice goes out, and no macro is named or run.
  if (!action.steps || action.steps->empty()) {
    s.broadcast(notice(kEmptyMacroNotice));
    return;
  }
  s.nameMacro(id, title.value_or("Macro"));
  macros.run(id, *action.steps);
}

void Press::press(const Message& m, const Module& module) {
  const std::string& type = module.type;
  const bool isPress = m.type == "press";
  const LiveState& state = live.state();
  auto player = [&]() -> std::optional<std::string> {
    if (state.track && state.track->app) return state.track->app;
    return std::nullopt;
  };

  if (type == "key") {
    if (!isPress) return;
    if (module.action) runKeyAction(*module.action, module.id, module.title);
    refreshSoon();
  } else if (type == "todo") {
    if (!isPress) return;
    if (auto id = listedID(m.name, state.todos)) {
      reminders.completeReminder(*id);
      refreshSoon();
    }
  } else if (dockBadgeNames().count(type)) {
    if (!isPress) return;
    device.openBadgeApp(type);
    refreshSoon();
  } else if (type == "clipboard") {
    if (isPress) {
      // Only an id of the history's own form is looked up; anything else names nothing.
      if (m.name && isClipboardEntryId(*m.name))
        if (auto text = clipboard.entryText(*m.name)) clipboard.write(*text);
    } else if (m.value && *m.value == 0) {
      clipboard.clearHistory();
      clipboard.updated.notify();
    }
    // Also reached when the id was not usable or the value was not 0: the clipboard is untouched
    // then, but the refresh still follows.
    refreshSoon();
  } else if (type == "nowplaying") {
    auto app = player();
    // Past this check state.track is set, which the seek branch below relies on.
    if (!app) return;
    if (isPress) {
      device.sendPlayerCommand("playpause", *app);
    } else if (m.name) {
      if (!skipActions().count(*m.name)) return;
      device.sendPlayerCommand(*m.name, *app);
    } else {
      double duration = state.track->duration;
      // A position outside the track is dropped, not clamped: with a duration of 200, 200 passes
      // and 200.5 does not. Written as !(duration > 0), the test also turns away a NaN duration.
      if (!m.value || !std::isfinite(*m.value) || !(duration > 0) || *m.value < 0 || *m.value > duration) return;
      device.seekPlayer(*app, *m.value);
    }
    device.forgetTrackRead();
    refreshSoon();
  } else if (type == "volume") {
    if (isPress) {
      if (!m.name || !muteActions().count(*m.name)) return;
      device.setOutputMute(*m.name == "mute");
    } else {
      // NaN compares false with both bounds, so std::clamp would not catch it; it is dropped
      // first. A finite 1.4 becomes 1.0.
      if (!m.value || !std::isfinite(*m.value)) return;
      device.setOutputVolume(std::clamp(*m.value, 0.0, 1.0));
    }
    refreshSoon();
  } else if (type == "shortcuts") {
    if (isPress) shortcuts(m);
  }
}

void Press::shortcuts(const Message& m) {
  if (!m.name || !m.path) return;
  // Application and path must both be in the current offer, so a message cannot name a menu item
  // that was not offered.
  if (!offered || offered->app != *m.name || !offered->paths.count(*m.path)) return;
  // The user may have switched applications since the offer was made, so the front one is read
  // again at the moment of the press.
  auto front = s.workspace().frontApp();
  bool finder = front && isFileManager(*front);
  std::optional<std::string> frontName = front ? front->localizedName : std::nullopt;
  if (!shortcutPressAllowed(offered->app, offered->paths, frontName, *m.name, *m.path, finder)) return;

  if (*m.name == kFavoritesListName && finder) {
    if (m.path->empty()) return;
    const auto& favorites = deck.favorites ? *deck.favorites : defaultFavorites();
    for (const auto& f : favorites) {
      // In the favorites list the path's first element is a favorite's id, not a menu title. The
      // first match ends the search, even when it has no action.
      if (f.id != m.path->front()) continue;
      if (f.action) runKeyAction(*f.action, f.id, f.title);
      return;
    }
    return;
  }
  // The application that was offered is still in front: press its menu item off the
  // main thread, and count the use back on it.
  std::string key = front->bundleId.value_or(*m.name);
  // The job may still run after this call has returned, so it gets copies and no references into
  // the message.
  std::string app = *m.name;
  std::vector<std::string> path = *m.path;
  // The job keeps the service; what the service uses outlives every background job
  // (the program finishes them before its services go).
  std::shared_ptr<PressService> service = deviceShared;
  QPointer<QObject> alive(&s.guard());
  runInBackground<bool>([service, app, path] { return service->pressMenuItem(app, path); },
                        [alive, service, key, path](bool pressed) {
                          // A menu item that could not be pressed does not count as a use.
                          if (pressed && alive) service->recordShortcutUse(key, path);
                        });
}

}  // namespace

void PressHandler::handle(Connection& c, const Message& m, const Module& module) {
  auto& n = s_.services();
  if (!n.presses || !n.reminders) {
    logWarning(lcServer(), "presses are not served: no desktop services");
    return;
  }
  // The press service goes in twice: as a reference for calls made right here, and as a shared
  // pointer that a background job can hold on to.
  Press p{s_,           *n.live,      *n.presses,
          n.presses,    n.actions,    *n.macros,
          *n.clipboard, *n.reminders, s_.offers().offeredShortcuts,
          s_.deck()};
  if (module.type == "display" || module.type == "displays")
    p.display(c, m, module);
  else
    p.press(m, module);
}

}  // namespace kestrune
