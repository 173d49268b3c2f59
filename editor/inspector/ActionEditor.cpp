/*
 * Builds the inspector rows for a key's action: a popup for the kind of action, then the fields
 * that kind needs. The rows are made from the action as it is at build time, and their callbacks
 * keep copies of the id and values they need. A change by the user goes out through context.commit
 * as a function from deck to deck, which calls a setter of the module settings. The callbacks keep
 * the address of the context, so it must outlive the widgets.
 */
#include "editor/inspector/ActionEditor.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "actions/SystemActions.h"
#include "editor/core/EditorTables.h"
#include "editor/core/MacroStepTables.h"
#include "editor/core/ModuleSettings.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/inspector/InspectorControls.h"
#include "editor/inspector/MenuPathField.h"
#include "editor/inspector/ShortcutChoices.h"
#include "editor/inspector/ShortcutTest.h"
#include "model/DeckQueries.h"
#include "model/Trim.h"
#include "platform/AudioDevices.h"

namespace kestrune::editor {

namespace {

constexpr const char* shortcutNote =
    "Click the box and press the keys. Can't record one? Pick it from Common shortcuts.";

// The optional parts stay absent, so a path or steps from an earlier kind are not carried over.
Action plain(const std::string& type, const std::string& value) {
  return Action{type, value, std::nullopt, std::nullopt, std::nullopt};
}

// The edit is handed over as a function, so it applies to the deck that commit passes in and not
// to one remembered when the rows were built. Id and action are captured by value because the
// references may be gone by the time it runs.
void commitAction(EditorContext& context, const std::string& id, const Action& action) {
  context.commit([id, action](const Layout& deck) { return setAction(deck, id, action); });
}

// appChoiceList puts the current name in the list when it is missing, so the search finds it and
// the popup has a selected row. The callback holds its own copy of the names, which keeps the
// index matched to the rows shown.
QComboBox* makeAppPopup(const InspectorServices& services, const std::string& current,
                        std::function<void(const std::string&)> chosen) {
  auto names = appChoiceList(services, current);
  auto at = std::find(names.begin(), names.end(), current);
  return makePopup(names, static_cast<int>(at - names.begin()),
                   [names, chosen = std::move(chosen)](int index) { chosen(names[static_cast<std::size_t>(index)]); });
}

void addShortcutRows(ActionEditorRows& out, const std::string& id, const Action& action, EditorContext& context,
                     const InspectorServices& services) {
  auto* note = noteLabel(shortcutNote);
  // The recorder and the Test button report into this label from their callbacks. QPointer turns
  // null when the label is destroyed, so a late report is dropped instead of touching a dead
  // widget.
  QPointer<QLabel> watchedNote(note);

  auto* recorder = new HotkeyRecorder;
  recorder->setValue(action.value);
  recorder->onRecord = [ctx = &context, id](const std::string& keys) { commitAction(*ctx, id, plain("hotkey", keys)); };
  recorder->onStatus = [watchedNote](const std::string& text) {
    if (!watchedNote) return;
    // An empty status means there is nothing to report, so the standing hint comes back.
    setNoteText(watchedNote, QString::fromStdString(text.empty() ? std::string(shortcutNote) : text));
  };
  out.recorder = recorder;

  auto* test = new QPushButton(QStringLiteral("Test"));
  // In a dialog an auto-default button can be pressed by Enter, which would send the shortcut by
  // accident.
  test->setAutoDefault(false);
  test->setToolTip(
      QStringLiteral("Sends this shortcut after 3 seconds, so you can click the app you want to try it in"));
  QPointer<QPushButton> watchedTest(test);
  QObject::connect(test, &QPushButton::clicked, test, [keys = action.value, watchedTest, watchedNote, services] {
    if (!watchedNote) return;
    testHotkey(keys, watchedTest, watchedNote, services);
  });

  out.rows.push_back(labelRow("Shortcut", sideBySide({recorder, test})));
  out.rows.push_back(labelRow("", makeCommonShortcutsMenu(context, services.promptForText)));
  out.rows.push_back(note);
}

void addSystemRow(ActionEditorRows& out, const std::string& id, const Action& action, EditorContext& context,
                  const InspectorServices& services) {
  auto rows = systemChoiceList(services, action.value);
  std::vector<std::string> labels;
  int selected = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    labels.push_back(rows[i].label);
    // The first row with the value wins. systemChoiceList adds a row for a value it lacks, so one
    // is found.
    if (selected < 0 && rows[i].value == action.value) selected = static_cast<int>(i);
  }
  // The label shown until now goes along with the edit, so that applySystemChoice can tell a title
  // taken from that choice from one the user typed.
  std::optional<std::string> previous;
  if (selected >= 0) previous = rows[static_cast<std::size_t>(selected)].label;
  out.rows.push_back(labelRow(
      "Does", makePopup(labels, selected, [ctx = &context, id, rows, previous, current = action.value](int index) {
        const auto& row = rows[static_cast<std::size_t>(index)];
        // Picking the row already in force commits nothing, so the title is left alone too.
        if (row.value == current) return;
        ctx->commit([id, row, previous](const Layout& deck) {
          return setSystemAction(deck, id, row.label, row.value, previous);
        });
      })));
}

void addMacroRows(ActionEditorRows& out, const std::string& id, const Action& action, EditorContext& context,
                  const InspectorServices& services, const std::string& statusText) {
  // Kept short so the rows below stay in view; the tool tip has the rest.
  out.rows.push_back(fittedNote(macroSummary(action), 3));
  // The callbacks are copied out of the services so the buttons don't depend on that reference
  // later. Either may be empty, in which case its button does nothing.
  auto editSteps = services.editSteps;
  auto testRun = services.testRun;
  auto* edit = makeButton("Edit Steps…", [editSteps, id] {
    if (editSteps) editSteps(id);
  });
  // Runs the action captured when the rows were built.
  auto* run = makeButton("Test Run", [testRun, id, action] {
    if (testRun) testRun(id, action);
  });
  run->setToolTip(QStringLiteral("Runs the steps once, now"));
  out.rows.push_back(labelRow("Steps", sideBySide({edit, run})));
  auto* status = fittedNote(statusText, 2);
  // Handed out besides being a row, so the caller can reach the status label directly.
  out.macroStatus = status;
  out.rows.push_back(status);
}

}  // namespace

// The list comes from the service when it is set, otherwise from the built-in table. Output
// devices follow, each with the value "output:" plus its uid.
std::vector<SystemChoiceRow> systemChoiceList(const InspectorServices& services, const std::string& currentValue) {
  std::vector<SystemChoiceRow> rows;
  if (services.systemChoices) {
    rows = services.systemChoices();
  } else {
    for (const auto& choice : actions::systemChoices()) rows.push_back({choice.label, choice.value});
  }
  if (services.outputDevices)
    for (const auto& output : services.outputDevices())
      rows.push_back({"Output: " + output.name, "output:" + output.uid});
  const bool listed =
      std::any_of(rows.begin(), rows.end(), [&](const SystemChoiceRow& row) { return row.value == currentValue; });
  // A stored value that is not offered still gets a row, or the popup could not show what the key
  // does. A key set to "output:abc" while that device is absent shows "Output: (not connected)",
  // and the row keeps "output:abc" as its value.
  if (!listed) {
    const bool output = currentValue.rfind("output:", 0) == 0;
    rows.push_back({output ? "Output: (not connected)" : currentValue, currentValue});
  }
  return rows;
}

std::vector<std::string> appChoiceList(const InspectorServices& services, const std::string& currentName) {
  std::vector<std::string> names;
  if (services.installedAppNames) names = services.installedAppNames();
  // The current name goes in front when the list lacks it, for example when the app is not
  // installed; without a name service it is the only entry.
  if (std::find(names.begin(), names.end(), currentName) == names.end()) names.insert(names.begin(), currentName);
  return names;
}

// "File > Export > PDF" gives "File", "Export", "PDF". The result has at least one title: an empty
// text gives one empty title, and "File >" gives "File" and an empty one. Empty titles are kept,
// not skipped.
std::vector<std::string> splitMenuPath(const std::string& text) {
  std::vector<std::string> titles;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('>', start);
    titles.push_back(trimWhitespace(
        std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    // After a trailing '>' the start equals the text's length, which substr accepts and answers
    // with an empty view.
    start = end + 1;
  }
  return titles;
}

ActionEditorRows makeActionEditor(const Module& key, EditorContext& context, const InspectorServices& services,
                                  const std::string& macroStatusText) {
  ActionEditorRows out;
  const std::string id = key.id;
  // A key without an action is shown as the default app action; nothing is stored until the user
  // changes something.
  const Action action = key.action.value_or(defaultAction("app"));

  std::vector<std::string> kindTitles;
  // Stays at the first kind when the action's type is not among the choices.
  int kindIndex = 0;
  const auto& kinds = actionKindChoices();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    kindTitles.push_back(kinds[i].title);
    if (kinds[i].type == action.type) kindIndex = static_cast<int>(i);
  }
  out.rows.push_back(
      labelRow("Action", makePopup(kindTitles, kindIndex, [ctx = &context, id, current = action.type](int index) {
                 const auto& kind = actionKindChoices()[static_cast<std::size_t>(index)];
                 // Choosing a kind commits its default action, so picking the current kind again
                 // would wipe the value already set.
                 if (kind.type == current) return;
                 commitAction(*ctx, id, defaultAction(kind.type));
               })));

  const std::string& type = action.type;
  if (type == "app") {
    out.rows.push_back(
        labelRow("App", makeAppPopup(services, action.value, [ctx = &context, id](const std::string& name) {
                   commitAction(*ctx, id, plain("app", name));
                 })));
  } else if (type == "url") {
    out.rows.push_back(
        labelRow("Address", makeTextField(action.value, "https://…", [ctx = &context, id](const std::string& text) {
                   commitAction(*ctx, id, plain("url", text));
                 })));
  } else if (type == "hotkey") {
    addShortcutRows(out, id, action, context, services);
  } else if (type == "media") {
    std::vector<std::string> titles;
    std::vector<std::string> values;
    int selected = 0;
    for (const auto& choice : mediaKeyChoices()) {
      if (choice.value == action.value) selected = static_cast<int>(titles.size());
      titles.push_back(choice.title);
      values.push_back(choice.value);
    }
    out.rows.push_back(labelRow("Key", makePopup(titles, selected, [ctx = &context, id, values](int index) {
                                  commitAction(*ctx, id, plain("media", values[static_cast<std::size_t>(index)]));
                                })));
  } else if (type == "shortcut") {
    out.rows.push_back(labelRow("Shortcut", makeTextField(action.value, "Name in the Shortcuts app",
                                                          [ctx = &context, id](const std::string& text) {
                                                            commitAction(*ctx, id, plain("shortcut", text));
                                                          })));
  } else if (type == "system") {
    addSystemRow(out, id, action, context, services);
  } else if (type == "menu") {
    const std::vector<std::string> path = action.path.value_or(std::vector<std::string>{});
    // Changing the app keeps the menu path, and a missing path becomes "File". The path is
    // captured as an optional so that absent and empty stay distinct.
    out.rows.push_back(labelRow(
        "App", makeAppPopup(services, action.value, [ctx = &context, id, path = action.path](const std::string& name) {
          Action menu = plain("menu", name);
          menu.path = path.value_or(std::vector<std::string>{"File"});
          commitAction(*ctx, id, menu);
        })));
    std::string joined;
    // Joined with " > ", the form splitMenuPath takes apart again once the separators' spaces are
    // trimmed.
    for (std::size_t i = 0; i < path.size(); ++i) joined += (i ? " > " : "") + path[i];
    auto* field = makeMenuPathField(joined, action.value, services.menus,
                                    [ctx = &context, id, app = action.value](const std::string& text) {
                                      // The field edits only the path, so the app is taken from
                                      // the action the rows were built for.
                                      Action menu = plain("menu", app);
                                      menu.path = splitMenuPath(text);
                                      commitAction(*ctx, id, menu);
                                    });
    out.rows.push_back(labelRow("Menu path", field));
  } else if (type == "macro") {
    addMacroRows(out, id, action, context, services, macroStatusText);
  }
  return out;
}

}  // namespace kestrune::editor
