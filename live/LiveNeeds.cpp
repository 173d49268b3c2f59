/*
 * Derives from the types and states of the pages' modules which live sources are needed; a need is
 * only ever switched on, so the order of modules does not matter.
 */
#include "live/LiveNeeds.h"

#include "model/TextCompare.h"
#include "model/Vocabulary.h"

namespace kestrune {

// These four start false against their true defaults in the header, so an empty list of pages
// needs nothing.
LiveNeeds::LiveNeeds(const std::vector<Page>& pages) : audio(false), stats(false), nowPlaying(false), displays(false) {
  const auto& badgeKinds = badgeApps();
  for (const auto& page : pages) {
    for (const auto& m : page.modules) {
      const std::string state = m.state.value_or("");
      if (m.type == "volume" || state == "mic" || state == "outputMute") audio = true;
      if (m.type == "stats") stats = true;
      if (m.type == "nowplaying") nowPlaying = true;
      if (m.type == "display" || m.type == "displays") displays = true;
      if (m.state && (state == "keepawake" || state == "darkmode" || hasTextPrefix(state, "output:")))
        states.insert(state);
      if (m.type == "todo") todos = true;
      if (badgeKinds.count(m.type)) badges.insert(m.type);
      if (m.type == "weather") weather = true;
      if (m.type == "calendar") calendar = true;
    }
  }
}

}  // namespace kestrune
