/*
 * Builds the constant decks in code and hands out references to them. Small helpers make single
 * modules, the page functions place them by column, row, width and height, and singlePage joins a
 * template's own modules with a shared bottom row. The public functions keep what they build in
 * function-local statics, so a deck is made at the first call that needs it. The "desk" template,
 * the default favorites and isStarterDeck all derive from starterDeck, so an edit to its pages
 * changes them too.
 */
#include "model/StarterDeck.h"

#include "model/DeckStore.h"

namespace kestrune {
namespace {

// Makes a key with a single action, given as a type and a value, such as "hotkey" with
// "cmd+space". Only the microphone and mute keys pass a state, "mic" or "outputMute".
Module key(const char* id, int x, int y, int w, int h, const char* title, const char* actionType,
           const char* actionValue, const char* state = nullptr) {
  Module m = placedModule(id, "key", x, y, w, h);
  m.title = title;
  // Without a state the field stays as placedModule made it; a string must not be built from a
  // null pointer.
  if (state) m.state = state;
  Action a;
  a.type = actionType;
  a.value = actionValue;
  m.action = a;
  return m;
}

// A folder gets a page name in place of an action. The name has to be spelled as in the page it
// stands for: "Meeting" on the Desk page matches the name in meetingPage.
Module folder(const char* id, int x, int y, int w, int h, const char* title, const char* page) {
  Module m = placedModule(id, "folder", x, y, w, h);
  m.title = title;
  m.page = page;
  return m;
}

// The modules fill eight columns and six rows without a gap or an overlap. In row 2, four single
// keys take columns 0 to 3 and the volume, 4 wide from x = 4, takes 4 to 7. Making one module
// larger means making a neighbor smaller or moving it.
Page deskPage() {
  return {"Desk",
          {
              placedModule("clock", "clock", 0, 0, 3, 2),
              placedModule("playing", "nowplaying", 3, 0, 3, 2),
              placedModule("weather", "weather", 6, 0, 2, 2),
              key("mic", 0, 2, 1, 1, "Mic", "system", "micmute", "mic"),
              key("spotlight", 1, 2, 1, 1, "Spotlight", "hotkey", "cmd+space"),
              key("capture", 2, 2, 1, 1, "Capture", "hotkey", "cmd+shift+4"),
              key("lock", 3, 2, 1, 1, "Lock", "hotkey", "ctrl+cmd+q"),
              placedModule("volume", "volume", 4, 2, 4, 1),
              key("finder", 0, 3, 1, 1, "Finder", "app", "Finder"),
              key("safari", 1, 3, 1, 1, "Safari", "app", "Safari"),
              key("notes", 2, 3, 1, 1, "Notes", "app", "Notes"),
              key("mail", 3, 3, 1, 1, "Mail", "app", "Mail"),
              placedModule("focus", "timer", 4, 3, 2, 2),
              folder("meeting", 6, 3, 2, 2, "Meeting", "Meeting"),
              key("terminal", 0, 4, 1, 1, "Terminal", "app", "Terminal"),
              key("spaces", 1, 4, 1, 1, "Spaces", "hotkey", "ctrl+up"),
              key("calculator", 2, 4, 1, 1, "Calculator", "app", "Calculator"),
              key("messages", 3, 4, 1, 1, "Messages", "app", "Messages"),
              placedModule("agenda", "calendar", 0, 5, 4, 1),
              placedModule("stats", "stats", 4, 5, 4, 1),
          },
          std::nullopt};
}

// No id here repeats one from the other starter pages, hence "playing2", "volume2" and "agenda2"
// beside the Desk page's "playing", "volume" and "agenda". Columns 0 to 3 are free from row 3
// down, and row 5 is free throughout.
Page mediaPage() {
  return {"Media",
          {
              placedModule("playing2", "nowplaying", 0, 0, 4, 2),
              placedModule("volume2", "volume", 4, 0, 4, 1),
              key("prev", 4, 1, 1, 1, "Previous", "media", "previous"),
              key("play", 5, 1, 1, 1, "Play / Pause", "media", "playpause"),
              key("next", 6, 1, 1, 1, "Next", "media", "next"),
              key("mute", 7, 1, 1, 1, "Mute", "media", "mute", "outputMute"),
              key("music", 0, 2, 1, 1, "Music", "app", "Music"),
              key("photos", 1, 2, 1, 1, "Photos", "app", "Photos"),
              key("calendar", 2, 2, 1, 1, "Calendar", "app", "Calendar"),
              key("settings", 3, 2, 1, 1, "Settings", "app", "System Settings"),
              placedModule("agenda2", "calendar", 4, 2, 4, 3),
          },
          std::vector<std::string>{"Music", "Spotify"}};
}

// Its top-left cell stays free for the Back key of folder pages.
Page meetingPage() {
  // The "m-" keeps these ids apart from "mic", "mute" and "volume", which serve in the other decks
  // or pages. All three keys repeat actions of the Desk and Media pages, so defaultFavorites
  // passes over them.
  return {"Meeting",
          {
              key("m-mic", 1, 0, 1, 1, "Mic", "system", "micmute", "mic"),
              key("m-mute", 2, 0, 1, 1, "Speaker mute", "media", "mute", "outputMute"),
              placedModule("m-volume", "volume", 3, 0, 4, 1),
              key("m-shot", 1, 1, 1, 1, "Capture", "hotkey", "cmd+shift+4"),
          },
          std::vector<std::string>{kZoomAppName, "Microsoft Teams", "FaceTime", "Webex"}};
}

// The eight keys every single-page template ends with, on the bottom row.
std::vector<Module> bottomRow() {
  // Eight keys of width 1 at x = 0 to 7 fill the row at y = 5, the sixth. That row and these eight
  // ids are therefore taken in each deck made by singlePage.
  return {
      key("spotlight", 0, 5, 1, 1, "Spotlight", "hotkey", "cmd+space"),
      key("spaces", 1, 5, 1, 1, "Spaces", "hotkey", "ctrl+up"),
      key("capture", 2, 5, 1, 1, "Capture", "hotkey", "cmd+shift+4"),
      key("record", 3, 5, 1, 1, "Record screen", "hotkey", "cmd+shift+5"),
      key("finder", 4, 5, 1, 1, "Finder", "app", "Finder"),
      key("safari", 5, 5, 1, 1, "Safari", "app", "Safari"),
      key("notes", 6, 5, 1, 1, "Notes", "app", "Notes"),
      key("lock", 7, 5, 1, 1, "Lock", "hotkey", "ctrl+cmd+q"),
  };
}

// Makes a deck of one page, with the bottom row last in the module order. The caller's modules
// must end above y = 5 and use none of the ids in bottomRow; a volume at y = 4 with height 1 just
// fits.
Layout singlePage(const char* name, std::vector<Module> own) {
  // bottomRow builds a new vector at each call, so its modules can be moved out without touching
  // anything shared.
  for (auto& m : bottomRow()) own.push_back(std::move(m));
  Layout l;
  l.pages.push_back(Page{name, std::move(own), std::nullopt});
  return l;
}

// The two large mute keys cover columns 0 to 3 of rows 2 and 3. Beside them, four single keys in
// row 2 sit above the now-playing module, 4 wide and 1 high at y = 3.
Layout meetingTemplate() {
  return singlePage("Meeting", {
                                   placedModule("agenda", "calendar", 0, 0, 4, 2),
                                   placedModule("clock", "clock", 4, 0, 2, 2),
                                   placedModule("focus", "timer", 6, 0, 2, 2),
                                   key("mic", 0, 2, 2, 2, "Mic", "system", "micmute", "mic"),
                                   key("mute", 2, 2, 2, 2, "Speaker mute", "media", "mute", "outputMute"),
                                   key("messages", 4, 2, 1, 1, "Messages", "app", "Messages"),
                                   key("mail", 5, 2, 1, 1, "Mail", "app", "Mail"),
                                   key("facetime", 6, 2, 1, 1, "FaceTime", "app", "FaceTime"),
                                   key("calendar", 7, 2, 1, 1, "Calendar", "app", "Calendar"),
                                   placedModule("playing", "nowplaying", 4, 3, 4, 1),
                                   placedModule("volume", "volume", 0, 4, 4, 1),
                                   placedModule("water", "water", 4, 4, 2, 1),
                                   placedModule("weather", "weather", 6, 4, 2, 1),
                               });
}

// Ids such as "terminal" and "clock" also occur in the starter deck; they need not differ, since
// each template is a deck of its own.
Layout developerTemplate() {
  return singlePage("Dev", {
                               placedModule("ai", "ai", 0, 0, 4, 2),
                               placedModule("stats", "stats", 4, 0, 4, 2),
                               key("terminal", 0, 2, 2, 2, "Terminal", "app", "Terminal"),
                               placedModule("focus", "timer", 2, 2, 2, 2),
                               placedModule("playing", "nowplaying", 4, 2, 4, 2),
                               placedModule("volume", "volume", 0, 4, 4, 1),
                               key("mic", 4, 4, 1, 1, "Mic", "system", "micmute", "mic"),
                               key("mute", 5, 4, 1, 1, "Speaker mute", "media", "mute", "outputMute"),
                               placedModule("clock", "clock", 6, 4, 2, 1),
                           });
}

// Rows 3 and 4 are four blocks of 2 by 2: the microphone key, then four single keys at columns 2
// and 3, the timer and the water module, so 2 + 2 + 2 + 2 gives the eight columns.
Layout creatorTemplate() {
  return singlePage("Studio", {
                                  placedModule("playing", "nowplaying", 0, 0, 4, 2),
                                  placedModule("clock", "clock", 4, 0, 2, 2),
                                  placedModule("stats", "stats", 6, 0, 2, 2),
                                  placedModule("volume", "volume", 0, 2, 4, 1),
                                  key("prev", 4, 2, 1, 1, "Previous", "media", "previous"),
                                  key("play", 5, 2, 1, 1, "Play / Pause", "media", "playpause"),
                                  key("next", 6, 2, 1, 1, "Next", "media", "next"),
                                  key("mute", 7, 2, 1, 1, "Mute", "media", "mute", "outputMute"),
                                  key("mic", 0, 3, 2, 2, "Mic", "system", "micmute", "mic"),
                                  key("photos", 2, 3, 1, 1, "Photos", "app", "Photos"),
                                  key("music", 3, 3, 1, 1, "Music", "app", "Music"),
                                  key("mail", 2, 4, 1, 1, "Mail", "app", "Mail"),
                                  key("calendar", 3, 4, 1, 1, "Calendar", "app", "Calendar"),
                                  placedModule("focus", "timer", 4, 3, 2, 2),
                                  placedModule("water", "water", 6, 3, 2, 2),
                              });
}

// The clock is 4 wide here, so the top rows add up as 2 + 4 + 2 columns.
Layout studyTemplate() {
  return singlePage("Study", {
                                 placedModule("focus", "timer", 0, 0, 2, 2),
                                 placedModule("clock", "clock", 2, 0, 4, 2),
                                 placedModule("water", "water", 6, 0, 2, 2),
                                 placedModule("agenda", "calendar", 0, 2, 4, 2),
                                 placedModule("playing", "nowplaying", 4, 2, 4, 2),
                                 placedModule("volume", "volume", 0, 4, 4, 1),
                                 key("mic", 4, 4, 1, 1, "Mic", "system", "micmute", "mic"),
                                 key("calculator", 5, 4, 1, 1, "Calculator", "app", "Calculator"),
                                 key("reminders", 6, 4, 1, 1, "Reminders", "app", "Reminders"),
                                 key("calendar", 7, 4, 1, 1, "Calendar", "app", "Calendar"),
                             });
}

// Four keys of 2 by 2 at x = 0, 2, 4 and 6 fill rows 2 and 3.
Layout officeTemplate() {
  return singlePage("Office", {
                                  placedModule("agenda", "calendar", 0, 0, 4, 2),
                                  placedModule("weather", "weather", 4, 0, 2, 2),
                                  placedModule("focus", "timer", 6, 0, 2, 2),
                                  key("mail", 0, 2, 2, 2, "Mail", "app", "Mail"),
                                  key("messages", 2, 2, 2, 2, "Messages", "app", "Messages"),
                                  key("calendar", 4, 2, 2, 2, "Calendar", "app", "Calendar"),
                                  key("reminders", 6, 2, 2, 2, "Reminders", "app", "Reminders"),
                                  placedModule("volume", "volume", 0, 4, 4, 1),
                                  placedModule("water", "water", 4, 4, 2, 1),
                                  key("mic", 6, 4, 1, 1, "Mic", "system", "micmute", "mic"),
                                  key("mute", 7, 4, 1, 1, "Speaker mute", "media", "mute", "outputMute"),
                              });
}

}  // namespace

const Layout& starterDeck() {
  // The page order counts: defaultFavorites walks the pages in this order and keeps the first key
  // it meets for an action. The two fields after the pages stay empty.
  static const Layout deck{{deskPage(), mediaPage(), meetingPage()}, std::nullopt, std::nullopt};
  return deck;
}

const std::map<std::string, Layout>& templateDecks() {
  // The map is filled inside the initializer, so no caller can see it half built, and it is const
  // from then on.
  static const std::map<std::string, Layout> decks = [] {
    std::map<std::string, Layout> m;
    Layout blank;
    // The blank deck still has one page, only without modules.
    blank.pages.push_back(Page{"Page 1", {}, std::nullopt});
    m.emplace("blank", std::move(blank));
    // This stores a copy, and the call builds the starter deck first if nothing has asked for it
    // yet.
    m.emplace("desk", starterDeck());
    m.emplace("meeting", meetingTemplate());
    m.emplace("developer", developerTemplate());
    m.emplace("creator", creatorTemplate());
    m.emplace("study", studyTemplate());
    m.emplace("office", officeTemplate());
    return m;
  }();
  return decks;
}

// The pointer leads into the static map, whose entries never move or change, so it stays good
// until the program ends and is not the caller's to delete.
const Layout* templateDeck(const std::string& id) {
  const auto& decks = templateDecks();
  auto it = decks.find(id);
  return it == decks.end() ? nullptr : &it->second;
}

// Walks the starter pages in order and copies each key whose action has not been seen before. Only
// the action decides: id, title, place and state are not compared. The media mute key is thus kept
// as "Mute" from the Media page, and "Speaker mute" on the Meeting page is dropped as its repeat.
// Of the 15 keys on the three pages' lists beyond the first 8, none is treated differently.
const std::vector<Module>& defaultFavorites() {
  static const std::vector<Module> favorites = [] {
    std::vector<Module> out;
    std::vector<std::string> seen;
    // A control character between the parts keeps their borders visible; without it, "ab" with "c"
    // and "a" with "bc" would give the same identity.
    const std::string sep = "\x1f";
    for (const auto& page : starterDeck().pages) {
      for (const auto& m : page.modules) {
        if (m.type != "key" || !m.action) continue;
        // For the microphone key this gives "system", the separator, "micmute" and the separator
        // again. The parts of a path, if there is one, follow.
        std::string identity = m.action->type + sep + m.action->value + sep;
        if (m.action->path) {
          for (size_t i = 0; i < m.action->path->size(); ++i) {
            if (i) identity += sep;
            identity += (*m.action->path)[i];
          }
        }
        bool dup = false;
        // A linear search is enough for the few keys of one deck, and the vector needs no ordering
        // or hashing.
        for (const auto& s : seen) dup = dup || s == identity;
        if (dup) continue;
        seen.push_back(identity);
        // The whole module is copied, so a favorite still carries the position and size it has on
        // its starter page.
        out.push_back(m);
      }
    }
    return out;
  }();
  return favorites;
}

// The starter deck is encoded once and kept for later calls. Missing bytes answer false, and so
// does a starter deck that could not be encoded. The comparison is of text, not meaning: the same
// deck with other spacing or key order does not count as the starter deck.
bool isStarterDeck(const std::optional<std::string>& bytes) {
  static const std::optional<std::string> starterBytes = encodeDeck(starterDeck());
  return bytes && starterBytes && *bytes == *starterBytes;
}

}  // namespace kestrune
