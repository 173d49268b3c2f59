#pragma once
// The pairing window and code that the pairing-code checks open and the
// pairing-window checks then try codes against.
#include <optional>
#include <string>

#include "server/PairingCodes.h"

namespace kestrune::selfcheck {

struct PairingCheckWindow {
  std::string code;
  std::optional<PairWindow> window;
};

PairingCheckWindow& pairingCheckWindow();

}  // namespace kestrune::selfcheck
