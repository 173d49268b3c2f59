#pragma once

namespace kestrune::app {

// "--render-deck-window PREFIX": draws eight states of the editor window and its two
// settings views into PREFIX-….png, offscreen, without a listener, a tray icon or any
// window on the screen, and returns 0 whatever happened to the files. index is the
// position of "--render-deck-window" in argv; the prefix follows it.
int runScreenshotMode(int argc, char** argv, int index);

}  // namespace kestrune::app
