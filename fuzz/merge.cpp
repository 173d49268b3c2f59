// Arbitrary iPad edits over the starter deck: the input is a "layout" message (pages and
// favorites) followed, after a line break, by the offered applications, menus and
// displays as JSON. Every merge must end in a deck or a DeckError, and every accepted
// deck must pass validation and survive writing and reading back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "model/DeckError.h"
#include "model/DeckStore.h"
#include "model/IPadEdits.h"
#include "model/JsonCoding.h"
#include "model/Message.h"
#include "model/StarterDeck.h"

using namespace kestrune;

namespace {

IPadOffers offersFrom(const std::string& text) {
  IPadOffers offers;
  auto j = parseJson(text);
  if (!j || !j->is_object()) return offers;
  try {
    if (auto apps = optional<std::vector<std::string>>(*j, "apps")) offers.apps.insert(apps->begin(), apps->end());
    if (auto menus = optional<std::vector<std::vector<std::string>>>(*j, "menus"))
      for (const auto& path : *menus) offers.menus[path] = path.empty() ? "" : path.back();
    if (auto displays = optional<std::map<std::string, std::string>>(*j, "displays")) offers.displays = *displays;
  } catch (const DecodeError&) {
  }
  return offers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\n');
  const std::string line = input.substr(0, split);
  const std::string offered = split == std::string::npos ? "" : input.substr(split + 1);

  // The deck decoder on the same bytes: a deck or an error, never a crash.
  try {
    decodeDeck(line).validate();
  } catch (const std::exception&) {
  }

  auto message = decodeMessage(line);
  if (!message) return 0;
  std::optional<Layout> merged;
  try {
    merged = mergeIPadLayout(starterDeck(), message->pages.value_or(std::vector<PageFace>{}), message->favorites,
                             offersFrom(offered));
  } catch (const DeckError&) {
    return 0;  // a refusal
  }
  // An accepted deck is valid and can be written and read back.
  try {
    merged->validate();
    auto bytes = encodeDeck(*merged);
    if (!bytes) std::abort();
    decodeDeck(*bytes);
  } catch (...) {
    std::abort();
  }
  return 0;
}
