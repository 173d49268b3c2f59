#pragma once
// Whether a key's action is one Kestrune can run and whether its value has the form its
// type needs, with one sentence per failure written for the user. Macros get a few
// further limits per step. Pure; safe on any thread.
#include <optional>
#include <string_view>

#include "model/Deck.h"
#include "model/DeckError.h"

namespace kestrune {

inline constexpr int kMacroMaxSteps = 12;
inline constexpr std::size_t kMacroUrlLimit = 2048;
inline constexpr std::size_t kMacroValueLimit = 200;
inline constexpr double kMacroStepWaitMax = 10;
inline constexpr double kMacroTotalWaitMax = 60;

// Throws DeckError with the first failure; an absent action fails ("A key needs an
// action.").
void validateAction(const std::optional<Action>& action);

// The macro rules: no wait of its own, at most 12 steps, each step a plain action of a
// type a macro can run, values and waits within their limits, the lock-screen shortcut
// only last. A macro with no steps passes. Throws DeckError.
void validateMacro(const Action& macro);

// True when text parses as an absolute web address with an "http" or "https" scheme (any
// case) and a non-empty host.
bool isWebAddress(std::string_view text);

}  // namespace kestrune
