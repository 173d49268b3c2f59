/*
 * Checks how applications are tied to deck pages: the lookup from application to page, the
 * validation of page lists, and the edits to those lists that a merge accepts. It then sends a
 * page name through the line codec and steps through the page switching rule. The merge cases
 * build on one another, since they edit the same faces in turn, so their order matters.
 */
#include "model/DisplayTexts.h"
#include "model/LineCodec.h"
#include "model/Message.h"
#include "selfcheck/IPadEditFixtures.h"
#include "selfcheck/SelfCheck.h"

namespace kestrune::selfcheck {

using namespace ipad;

KESTRUNE_SELFCHECK_GROUP(122, pageAppChecks) {
  const Layout& deck = starterDeck();
  auto byApp = pagesByApp(deck.pages);
  // The Zoom entry is the first application of the Meeting page, under its name here.
  const std::string zoom = deck.pages[2].apps ? deck.pages[2].apps->front() : std::string();
  check(byApp[zoom] == "Meeting" && byApp["Spotify"] == "Media" && !byApp.count("Finder"));

  // Zoom on two pages is refused, as the lookup from application to page could not tell which of
  // them to show. A name of just a space is refused too.
  Layout shared;
  shared.pages = {Page{"A", {}, std::vector<std::string>{"Zoom"}}, Page{"B", {}, std::vector<std::string>{"Zoom"}}};
  expectThrows([&] { shared.validate(); });
  Layout blank;
  blank.pages = {Page{"A", {}, std::vector<std::string>{" "}}};
  expectThrows([&] { blank.validate(); });

  auto faces = starterFaces();
  // A missing list means no change: the page keeps Music and Spotify. The empty list further down
  // means something else.
  faces[1].apps.reset();
  auto merged = merge(deck, faces);
  check(merged && merged->pages[1].apps == std::vector<std::string>{"Music", "Spotify"});

  // VLC is new to the page, so the merge accepts it only when the offers name it; without offers
  // the same faces are refused. The doubled entry is stored once.
  faces[1].apps = std::vector<std::string>{"Music", "Spotify", "VLC", "VLC"};
  IPadOffers vlc;
  vlc.apps = {"VLC"};
  merged = merge(deck, faces, vlc);
  check(merged && merged->pages[1].apps == std::vector<std::string>{"Music", "Spotify", "VLC"});
  check(!merge(deck, faces));

  // An empty list must not be stored as such: either the merge refuses it or the page ends up with
  // no list at all.
  faces[1].apps = std::vector<std::string>{};
  merged = merge(deck, faces);
  check(!merged || !merged->pages[1].apps);

  if (auto j = parseJson(R"({"name":"P","modules":[]})")) {
    try {
      check(!decodeAs<PageFace>(*j).apps);
    } catch (const DecodeError&) {
    }
  }

  Message live("live");
  live.live = LiveState{};
  live.live->page = "Meeting";
  std::string buffer = encodeLine(live);
  auto lines = drainLines(buffer);
  check(!lines.empty() && lines[0].live && lines[0].live->page == std::optional<std::string>("Meeting"));

  using Opt = std::optional<std::string>;
  // The arguments act as the page wanted for the application, the page showing and the page to
  // return to; the result holds the page to show and the new return page. From Desk, Meeting is
  // shown and Desk remembered.
  expectEqual(appPageSwitch(Opt("Meeting"), Opt("Desk"), Opt()), (PageSwitch{Opt("Meeting"), Opt("Desk")}));
  // With no page wanted, the remembered Desk is shown again and the memory is cleared.
  expectEqual(appPageSwitch(Opt(), Opt("Meeting"), Opt("Desk")), (PageSwitch{Opt("Desk"), Opt()}));
  // Going from one application page to another keeps Desk as the return page; remembering Meeting
  // instead would lose the way back.
  expectEqual(appPageSwitch(Opt("Media"), Opt("Meeting"), Opt("Desk")), (PageSwitch{Opt("Media"), Opt("Desk")}));
  // Nothing happens when the wanted page already shows, nor below, when no page is wanted and none
  // is remembered.
  expectEqual(appPageSwitch(Opt("Meeting"), Opt("Meeting"), Opt()), (PageSwitch{Opt(), Opt()}));
  expectEqual(appPageSwitch(Opt(), Opt("X"), Opt()), (PageSwitch{Opt(), Opt()}));
}

}  // namespace kestrune::selfcheck
