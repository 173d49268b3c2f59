#pragma once
// The direct line codec's own entry for the line framing: a line read into a message in
// place, so a batch of lines fills its list without moving each message again.
#include <string_view>

#include "model/Message.h"

namespace kestrune {

// Reads line into message, which must be a fresh Message; false (message then in some
// state to throw away) when decodeMessage would give nothing. Never throws.
bool decodeMessageInto(std::string_view line, Message& message);

}  // namespace kestrune
