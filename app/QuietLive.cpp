/*
 * Gives three state fields definite empty values; the others stay default.
 */
#include "app/QuietLive.h"

namespace kestrune::app {

QuietLive::QuietLive() {
  state_.agents = std::vector<AgentUsage>{};
  state_.locked = false;
  state_.on = std::map<std::string, bool>{};
}

}  // namespace kestrune::app
