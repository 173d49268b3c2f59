/*
 * Checks time zone names, the city shown for a zone, and the clock widget's zone and seconds
 * settings. As with other settings, an edit merged into a stored deck must not let an unfit value
 * through, while validate() throws when a deck itself holds one.
 */
#include "model/DisplayTexts.h"
#include "model/TextRules.h"
#include "model/Vocabulary.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

KESTRUNE_SELFCHECK_GROUP(105, zoneSettingChecks) {
  check(validZone(std::string("Europe/London")));
  check(validZone(std::string("Asia/Ho_Chi_Minh")));
  check(!validZone(std::string("Mars/Base")));
  check(!validZone(std::string("")));
  check(!validZone(std::nullopt));
  check(!validZone(std::string(70, 'A')));

  expectEqual(zoneCity("Europe/London"), std::string("London"));
  // The city is what follows the last slash, so a name in three parts gives "Knox" and not
  // "Indiana/Knox".
  expectEqual(zoneCity("America/Indiana/Knox"), std::string("Knox"));
  // A choice on offer that failed this test would be lost as soon as an edit with it was merged.
  for (const auto& choice : zoneChoices()) check(validZone(choice.id));

  const Layout waterDeck = oneWidgetDeck("w", "water", 2, 1);
  const Layout clockDeck = oneWidgetDeck("c", "clock", 2, 1);
  auto widgetAfterIPadEdit = [](std::optional<std::string> zone, std::optional<bool> seconds, std::string id,
                                std::string type, const Layout& deck) {
    auto f = faceAt(std::move(id), std::move(type), 0, 0, 2, 1);
    f.zone = std::move(zone);
    f.seconds = seconds;
    return firstMerged(deck, onePage(f));
  };
  auto london = std::optional<std::string>("Europe/London");
  auto m = widgetAfterIPadEdit(london, true, "c", "clock", clockDeck);
  check(m && m->zone == london && m->seconds == true);
  m = widgetAfterIPadEdit(london, false, "c", "clock", clockDeck);
  check(!m || !m->seconds);
  m = widgetAfterIPadEdit(std::nullopt, std::nullopt, "c", "clock", clockDeck);
  check(!m || !m->zone);
  m = widgetAfterIPadEdit(std::string("Mars/Base"), std::nullopt, "c", "clock", clockDeck);
  check(!m || !m->zone);
  // A clock added by the edit, with an id the deck does not know, keeps its zone too.
  m = widgetAfterIPadEdit(london, std::nullopt, "ipad-x", "clock", clockDeck);
  check(m && m->zone == london);
  // Both values are good in themselves, but a water widget may carry neither.
  m = widgetAfterIPadEdit(london, true, "w", "water", waterDeck);
  check(!m || (!m->zone && !m->seconds));

  Layout tokyo = clockDeck;
  tokyo.pages[0].modules[0].zone = "Asia/Tokyo";
  tokyo.pages[0].modules[0].seconds = true;
  tokyo.validate();
  Layout mars = clockDeck;
  mars.pages[0].modules[0].zone = "Mars/Base";
  expectThrows([&] { mars.validate(); });
  Layout wet = waterDeck;
  wet.pages[0].modules[0].seconds = true;
  expectThrows([&] { wet.validate(); });
}

}  // namespace kestrune::selfcheck
