#pragma once
// The line a message goes out as, never longer than the iPad keeps (1 MiB with its
// newline): a message that would be longer loses the field that makes it so, and that is
// logged once per message type and field. Main thread.
#include <cstddef>
#include <string>

#include "model/LineCodec.h"
#include "model/Message.h"

namespace kestrune {

std::string sendableLine(const Message& message, std::size_t limit = kLineBufferLimit);

}  // namespace kestrune
