/*
 * Edits the page list of the starter deck the way an iPad may: renaming, adding, dropping and
 * reordering pages, then checks the text rule for names and the trip of such pages through the
 * line codec. A face's "was" ties it to the page it had been, while a face without it is matched
 * by name or taken as new. Most cases compare only the resulting page names through mergedNames,
 * where nothing means that the merge was refused.
 */
#include "model/LineCodec.h"
#include "model/Message.h"
#include "model/TextRules.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

namespace {

using Names = std::vector<std::string>;

std::optional<Names> mergedNames(const std::vector<PageFace>& pages) {
  auto merged = merge(starterDeck(), pages);
  if (!merged) return std::nullopt;
  return pageNames(*merged);
}

std::vector<PageFace> callsFaces() {
  auto faces = starterFaces();
  // The new name and the old one in "was" belong together: with both, the merge sees a rename, and
  // the page's apps and the folder that points to it follow.
  faces[2].name = "Calls";
  faces[2].was = "Meeting";
  return faces;
}

std::vector<PageFace> plusNewPage(std::string name, std::vector<std::string> apps) {
  auto faces = starterFaces();
  // With "was" absent, a name the deck does not have stands for a new page.
  faces.push_back(PageFace{std::move(name), {}, std::move(apps), std::nullopt});
  return faces;
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(147, iPadPageListChecks) {
  const auto faces = starterFaces();
  expectEqual(mergedNames(faces), std::optional<Names>(Names{"Desk", "Media", "Meeting"}));

  auto calls = merge(starterDeck(), callsFaces());
  check(calls && pageNames(*calls) == Names{"Desk", "Media", "Calls"});
  check(calls->pages[2].apps == starterDeck().pages[2].apps);
  auto folder = findModule(std::string("meeting"), calls->pages);
  check(folder && folder->page == "Calls");

  auto extra = merge(starterDeck(), plusNewPage("Extra", {}));
  check(extra && pageNames(*extra) == Names{"Desk", "Media", "Meeting", "Extra"} && !extra->pages[3].apps);
  // Only the app list differs from the accepted page above: a new page may arrive with an empty
  // list, which is stored as absent, but not with apps of its own.
  check(!merge(starterDeck(), plusNewPage("Extra", {"Notes"})));

  expectEqual(mergedNames({faces[0], faces[2]}), std::optional<Names>(Names{"Desk", "Meeting"}));
  // Media could be left out above, but Meeting cannot go while Desk and Media stay; the module
  // "meeting" points to that page.
  check(!mergedNames({faces[0], faces[1]}));
  expectEqual(mergedNames({faces[1], faces[0], faces[2]}), std::optional<Names>(Names{"Media", "Desk", "Meeting"}));
}

KESTRUNE_SELFCHECK_GROUP(160, iPadPageRenameChecks) {
  const auto faces = starterFaces();
  auto replacedMedia = [&](std::string was) {
    auto pages = faces;
    // "was" must name a page of the deck that no other face stands for: "Nope" is no page, and
    // "Desk" is still sent as the first face.
    pages[1] = PageFace{"Other", faces[1].modules, std::nullopt, std::move(was)};
    return pages;
  };
  check(!merge(starterDeck(), replacedMedia("Nope")));
  check(!merge(starterDeck(), replacedMedia("Desk")));

  for (const std::string& name : {std::string(""), std::string("   "), std::string(25, 'x'),
                                  std::string("A\x07"
                                              "B")})
    check(!merge(starterDeck(), plusNewPage(name, {})));
  // The longest name allowed: 24 characters pass, while the 25 in the list above are refused.
  check(merge(starterDeck(), plusNewPage(std::string(24, 'x'), {})).has_value());

  auto many = faces;
  // Eight more make eleven pages. Their names differ and their app lists are empty, as a single
  // new page may have them, so it is the number of pages that is refused.
  for (int i = 0; i < 8; ++i) many.push_back(PageFace{"P" + std::to_string(i), {}, std::vector<std::string>{}, {}});
  check(!merge(starterDeck(), many));
  check(!merge(starterDeck(), {}));
  expectEqual(mergedNames({faces[2]}), std::optional<Names>(Names{"Meeting"}));

  expectEqual(cleanLimited(std::string("  A\tB \n C "), 10), std::optional<std::string>("A B C"));
  check(!cleanLimited(std::string(""), 5));
  // Text over the limit gives nothing; it is not cut down to five characters.
  check(!cleanLimited(std::string("123456"), 5));
  check(!cleanLimited(std::nullopt, 5));

  Message deck("deck");
  deck.pages = callsFaces();
  deck.features = std::vector<std::string>{"pages"};
  std::string buffer = encodeLine(deck);
  // The encoded line is read back from the same buffer, so both directions of the codec must carry
  // "was" and the features.
  auto lines = drainLines(buffer);
  check(!lines.empty() && lines[0].pages && lines[0].pages->size() == 3 &&
        (*lines[0].pages)[2].was == std::optional<std::string>("Meeting") &&
        lines[0].features == std::vector<std::string>{"pages"});

  if (auto j = parseJson(R"({"name":"Desk","modules":[]})")) {
    try {
      check(!decodeAs<PageFace>(*j).was);
    } catch (const DecodeError&) {
    }
  }
}

}  // namespace kestrune::selfcheck
