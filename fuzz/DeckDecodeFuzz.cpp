// Any bytes as deck.json: reading never crashes, and a deck that reads writes bytes that
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/DeckStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kestrune::Layout layout;
  try {
    layout = kestrune::decodeDeck(bytes);
  } catch (const std::exception&) {
    return 0;
  }
  std::optional<std::string> encoded = kestrune::encodeDeck(layout);
  if (!encoded) return 0;  // text that is not UTF-8 cannot be written
  kestrune::Layout again = kestrune::decodeDeck(*encoded);
  if (kestrune::encodeDeck(again) != encoded) std::abort();
  return 0;
}
