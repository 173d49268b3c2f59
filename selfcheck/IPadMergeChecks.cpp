/*
 * Sends altered copies of the starter deck's faces through merge and looks at what the deck makes
 * of them. An accepted merge takes places from the faces but keeps what a known module does from
 * the deck; a refused one comes back as nothing, because the fixture turns the exception into an
 * empty optional. Each case starts from fresh faces, so no edit carries over to the next.
 */
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

namespace {

std::vector<PageFace> starterFacesPlus(ModuleFace face) {
  auto pages = starterFaces();
  std::erase_if(pages[0].modules, [](const ModuleFace& m) { return m.id == "agenda"; });
  pages[0].modules.push_back(std::move(face));
  return pages;
}

IPadOffers apps(std::set<std::string> names) {
  IPadOffers offers;
  offers.apps = std::move(names);
  return offers;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(120, iPadMergeModuleChecks) {
  const Layout& deck = starterDeck();

  auto moved = starterFaces();
  std::erase_if(moved[0].modules, [](const ModuleFace& m) { return m.id == "agenda"; });
  for (auto& m : moved[0].modules)
    if (m.id == "mic") {
      m.x = 0;
      m.y = 5;
      // The title is changed along with the place to show that only the place is taken: title,
      // action and state must still be the deck's own afterwards.
      m.title = "Hacked";
    }
  auto merged = merge(deck, moved);
  check(merged.has_value());
  auto mic = findModule(std::string("mic"), merged->pages);
  check(mic && mic->y == 5 && mic->title == "Mic" && mic->action && mic->action->value == "micmute" &&
        mic->state == "mic");
  check(!findModule(std::string("agenda"), merged->pages));

  auto x = faceAt("x", "key", 0, 5, 1, 1);
  x.title = "Terminal";
  x.app = false;
  // Terminal is on offer here, so a missing offer cannot be the reason for the refusal.
  check(!merge(deck, starterFacesPlus(x), apps({"Terminal"})));

  auto xcode = faceAt("ipad-1", "key", 0, 5, 1, 1);
  xcode.title = "Xcode";
  xcode.app = true;
  check(!merge(deck, starterFacesPlus(xcode), apps({"Terminal"})));
  // The same face as before, with only the offer changed: a new app key is accepted when its title
  // is among the offered apps, and its action is then built from that title.
  merged = merge(deck, starterFacesPlus(xcode), apps({"Xcode"}));
  check(merged.has_value());
  auto key = findModule(std::string("ipad-1"), merged->pages);
  check(key && key->action && key->action->type == "app" && key->action->value == "Xcode");

  auto weather = faceAt("ipad-2", "weather", 0, 5, 2, 1);
  weather.title = "x";
  weather.agent = "nope";
  merged = merge(deck, starterFacesPlus(weather));
  if (merged) {
    auto w = findModule(std::string("ipad-2"), merged->pages);
    // Neither the agent nor the title sent with the new widget is kept.
    check(w && !w->agent && !w->title);
  }

  check(!merge(deck, starterFacesPlus(faceAt("__back", "clock", 0, 5, 2, 1))));

  auto deskOnly = starterFaces();
  deskOnly.resize(1);
  check(!merge(deck, deskOnly));

  auto retyped = starterFaces();
  // The id stays "mic" while the type changes, which is refused: a known id cannot come back as
  // another kind of module.
  for (auto& m : retyped[0].modules)
    if (m.id == "mic") m = faceAt("mic", "clock", 0, 2, 2, 1);
  check(!merge(deck, retyped));

  auto onBack = starterFaces();
  onBack[2].modules.push_back(faceAt("ipad-3", "timer", 0, 0, 1, 1));
  check(!merge(deck, onBack));
}

}  // namespace kestrune::selfcheck
