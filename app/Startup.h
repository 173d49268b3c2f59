#pragma once

namespace kestrune::app {

// Starts the desktop program (everything but the self-check) and returns its exit status.
int runApplication(int argc, char** argv);

}  // namespace kestrune::app
