#pragma once
// Line framing of the link: each message is one compact JSON object followed by one
// byte 0x0A. These are the pure parts; the sockets live in the server.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Message.h"

namespace kestrune {

// More buffered bytes than this, without a newline in reach, close the connection.
inline constexpr std::size_t kLineBufferLimit = 1'048'576;
// One receive asks for at most this many bytes.
inline constexpr std::size_t kReceiveChunk = 65'536;

// The message as one JSON line ending in "\n". When the message cannot be written (a
// number that is not finite) the line is the lone "\n", which every reader drops.
std::string encodeLine(const Message& message);

// Cuts every complete line off the front of buffer (changed in place) and gives the
// messages that decoded, in line order; lines that do not decode are dropped. The
// bytes after the last newline stay in the buffer. Lines that cannot hold a message
// (blank, or not starting with an object) are dropped without being decoded. At most
// maxDecoded lines are handed to the decoder: the lines after them stay in the buffer,
// so a caller can share its time among several peers.
std::vector<Message> drainLines(std::string& buffer, std::size_t maxDecoded = SIZE_MAX);

struct IdleDecision {
  bool cancel = false;
  std::optional<double> lastActivity;
};

// The idle rule of a connection, on one clock (seconds). A connection that never sent
// an authorized ping is never dropped here; a late tick (more than kLateTickSeconds
// after the one before: a stalled or sleeping computer) resets the activity to now;
// otherwise more than kIdleLimitSeconds without activity drops the connection.
inline constexpr double kIdleLimitSeconds = 10.0;
inline constexpr double kLateTickSeconds = 6.0;
IdleDecision idleCheck(std::optional<double> lastActivity, double lastTick, double now);

// Of the ticks that follow lastTick every `period` seconds, the first at which the idle
// rule could drop the connection (the ticks before it find it alive whatever happens);
// none while it has no activity.
std::optional<double> firstIdleDropTick(std::optional<double> lastActivity, double lastTick, double period);

}  // namespace kestrune
