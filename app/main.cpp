#include <cstdio>
#include <cstring>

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
  return kestrune::app::runApplication(argc, argv);
}
