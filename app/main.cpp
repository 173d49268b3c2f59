#include <cstdio>
#include <cstring>

#include "app/ScreenshotMode.h"
#include "app/Startup.h"
#include "selfcheck/SelfCheck.h"

int main(int argc, char** argv) {
  // The self-check comes before anything else: no migration, no settings, no server.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--self-check") == 0) {
      kestrune::selfcheck::runSelfCheck();
      std::fputs("self-check ok\n", stdout);
      std::fflush(stdout);
      return 0;
    }
  }
  // The first "--render-deck-window" counts, and the argument after it is the prefix
  // whatever it looks like; as the last argument it is ignored.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--render-deck-window") == 0) {
      if (i + 1 < argc) return kestrune::app::runScreenshotMode(argc, argv, i);
      break;
    }
  }
  return kestrune::app::runApplication(argc, argv);
}
