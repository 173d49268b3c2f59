#pragma once
// Small questions asked about the deck by the server, the live engine and the editor:
// which widgets it holds, which page belongs to which application, which live flag
// lights a key, and readable labels of actions and macros. Pure; none can fail.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune {

// True when some "ai" module shows Claude (its agent is "claude" or absent).
bool usesClaudeAgent(const std::vector<Page>& pages);

// The first module with that id, pages and modules in stored order.
std::optional<Module> findModule(const std::optional<std::string>& id, const std::vector<Page>& pages);

// Application name → page name from every page's `apps`; a later page wins.
std::map<std::string, std::string> pagesByApp(const std::vector<Page>& pages);

// The key of the live `on` map that lights a key with this action, if any.
std::optional<std::string> actionStateKey(const std::optional<Action>& action);

bool hasClipboardWidget(const std::vector<Page>& pages);
bool hasShortcutsWidget(const std::vector<Page>& pages);

// A readable label: "Open Safari", "Press ⇧⌘4", "Run “Focus”", "Volume 40%", …
std::string actionLabel(const Action& action);

// "No steps yet", or "2 steps: Open Safari › Run “Focus”".
std::string macroSummary(const Action& action);

}  // namespace kestrune
