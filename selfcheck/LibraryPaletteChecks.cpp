// The library palette's catalogue and search over fixed application names, with no
// screens and no sound outputs; the brightness media keys; and a key turned into the mute
// key lighting on the output's mute state.
#include <algorithm>

#include "actions/SystemActions.h"
#include "editor/Glyphs.h"
#include "editor/core/LibraryCatalog.h"
#include "editor/core/ModuleSettings.h"
#include "model/ActionCheck.h"
#include "model/Hotkey.h"
#include "model/Vocabulary.h"
#include "selfcheck/EditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

namespace {

using namespace kestrune::editor;

std::vector<LibrarySystemChoice> offeredSystemChoices() {
  std::vector<LibrarySystemChoice> choices;
  for (const auto& c : actions::systemChoices()) choices.push_back({c.label, c.value});
  return choices;
}

const LibraryCategory& category(const std::vector<LibraryCategory>& catalog, const std::string& name) {
  auto it = std::find_if(catalog.begin(), catalog.end(), [&](const LibraryCategory& c) { return c.name == name; });
  check(it != catalog.end());
  return *it;
}

std::string infoEntry(const LibraryItem& item, const char* key) {
  auto it = item.info.find(key);
  return it != item.info.end() ? it->second : "";
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(143, libraryPaletteChecks) {
  const auto sampleCatalog = libraryCatalog({"Safari", "Notes"}, {}, {}, offeredSystemChoices());

  // 1–4. The search.
  check(filterLibrary(sampleCatalog, "").size() == sampleCatalog.size());
  auto clo = filterLibrary(sampleCatalog, "CLO");
  check(clo.size() == 1 && clo[0].name == "Widgets" && clo[0].items.size() == 1 && clo[0].items[0].title == "Clock");
  auto saf = filterLibrary(sampleCatalog, "saf");
  check(!saf.empty() && !saf[0].items.empty());
  expectEqual(infoEntry(saf[0].items[0], "app"), std::string("Safari"));
  check(filterLibrary(sampleCatalog, "zzz").empty());

  // 5. The key categories.
  check(category(sampleCatalog, "Keys").items.size() == 8);
  check(category(sampleCatalog, "Function Row").items.size() == 10);
  check(category(sampleCatalog, "Function Keys").items.size() == 12);

  // 6. Every function key is a valid key with a title and a key icon.
  const auto& icons = iconNames();
  for (const auto& c : sampleCatalog) {
    if (c.name != "Function Row" && c.name != "Function Keys") continue;
    for (const auto& item : c.items) {
      validateAction(
          Action{infoEntry(item, "action"), infoEntry(item, "value"), std::nullopt, std::nullopt, std::nullopt});
      check(item.info.count("title") == 1);
      const std::string glyph = item.glyph.value_or("keyboard");
      check(std::find(icons.begin(), icons.end(), glyph) != icons.end());
      auto path = glyphPath(glyph);
      check(path && !path->isEmpty());
    }
  }

  // 7. The brightness keys.
  expectEqual(mediaKeyCodes().at("brightnessup"), 2);
  expectEqual(mediaKeyCodes().at("brightnessdown"), 3);

  // 8. A trailing blank is trimmed, and the key name that begins a title matches.
  auto f1 = filterLibrary(sampleCatalog, "F1 ");
  check(std::any_of(f1.begin(), f1.end(), [](const LibraryCategory& c) { return c.name == "Function Row"; }));

  // 9. The mute key lights on the output's mute state.
  const Layout& deck = noClockDeck();
  Layout muted = setPlainAction(deck, firstKeyId(deck), "media", "mute");
  check(!muted.pages.empty());
  const auto& modules = muted.pages[0].modules;
  auto mute = std::find_if(modules.begin(), modules.end(),
                           [](const Module& m) { return m.action && m.action->value == "mute"; });
  check(mute != modules.end() && mute->state == "outputMute");
}

}  // namespace kestrune::selfcheck
