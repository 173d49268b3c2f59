#pragma once

namespace kestrune::app {

// Starts the desktop program (everything but the self-check) and returns its exit status.
int runApplication(int argc, char** argv);

// True when neither an X display nor a Wayland display is named: the program then runs
// without windows.
bool noDisplay();

}  // namespace kestrune::app
