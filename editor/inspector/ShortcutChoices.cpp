/*
 * Builds the pull-down from the table of common shortcuts and turns a chosen entry or a typed text
 * into an edit of the selected key. The selection is read when an entry is triggered, not when the
 * menu is built, and without one nothing happens.
 */
#include "editor/inspector/ShortcutChoices.h"

#include <QMenu>
#include <QPushButton>

#include "editor/core/EditorTables.h"
#include "editor/core/ModuleEdits.h"
#include "editor/core/ModuleSettings.h"
#include "editor/inspector/InspectorControls.h"
#include "editor/window/DarkLook.h"
#include "model/Hotkey.h"

namespace kestrune::editor {

namespace {

const Module* selectedModule(const EditorContext& context) {
  const auto& id = context.selectedId();
  if (!id) return nullptr;
  for (const auto& page : context.layout().pages)
    for (const auto& module : page.modules)
      if (module.id == *id) return &module;
  return nullptr;
}

}  // namespace

QPushButton* makeCommonShortcutsMenu(EditorContext& context, TextPrompt prompt) {
  auto* button = new QPushButton(QStringLiteral("Common shortcuts"));
  button->setAutoDefault(false);
  auto* menu = new QMenu(button);
  followsParentLook(menu);
  bool first = true;
  for (const auto& group : commonShortcuts()) {
    if (!first) menu->addSeparator();
    first = false;
    menu->addAction(literalText(group.title))->setEnabled(false);
    for (const auto& shortcut : group.shortcuts) {
      // Keys that have no display text leave just the title and the gap.
      std::string title = shortcut.title + "   " + hotkeyDisplayText(shortcut.keys).value_or("");
      QAction* item = menu->addAction(literalText(title));
      // The button is the connection's context, so the connection ends with it. The shortcut is
      // copied into the callback, while the editor context is held by address and must outlive the
      // button.
      QObject::connect(item, &QAction::triggered, button,
                       [ctx = &context, shortcut] { commonChosen(*ctx, shortcut.keys, shortcut.title); });
    }
  }
  menu->addSeparator();
  QAction* typed = menu->addAction(QStringLiteral("Type it instead…"));
  QObject::connect(typed, &QAction::triggered, button,
                   [ctx = &context, prompt = std::move(prompt)] { typeShortcut(*ctx, prompt); });
  button->setMenu(menu);
  return button;
}

void commonChosen(EditorContext& context, const std::string& keys, const std::optional<std::string>& title) {
  if (!context.selectedId()) return;
  const std::string id = *context.selectedId();
  context.commit([id, keys, title](const Layout& deck) { return setHotkey(deck, id, keys, title); });
}

void typeShortcut(EditorContext& context, const TextPrompt& prompt) {
  const Module* module = selectedModule(context);
  if (!module || !prompt) return;
  // Id and value are copied before the prompt opens, because the deck may change while it is up
  // and the module pointer would then lead nowhere.
  const std::string id = module->id;
  const std::string value = module->action ? module->action->value : std::string();
  auto typed = prompt("Keyboard shortcut", "cmd+shift+4", value);
  // A cancelled prompt changes nothing, whereas an empty text still goes to the edit.
  if (!typed) return;
  context.commit([id, text = *typed](const Layout& deck) { return setTypedHotkey(deck, id, text); });
}

}  // namespace kestrune::editor
