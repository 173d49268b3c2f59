#pragma once
// The one log of the program: a line per event on standard error, each beginning
// "Kestrune: ". Never log a token, a pairing code, clipboard text or a credential.
#include <functional>
#include <string_view>

namespace kestrune {

void logLine(std::string_view text);

// Replaces where log lines go (tests capture them); an empty function restores
// standard error. The sink receives the text without the "Kestrune: " prefix. Answers
// the sink it replaced, so a capture can put it back.
std::function<void(std::string_view)> setLogSink(std::function<void(std::string_view)> sink);

}  // namespace kestrune
