#pragma once
// Whether an X11 tray (the XEmbed system tray of the freedesktop specification) runs on
// this display: the selection _NET_SYSTEM_TRAY_S<screen> has an owner. Asked without
// going through Qt's tray, whose first answer about the D-Bus tray is kept for good.

namespace kestrune::app {

bool xembedTrayRuns();

}  // namespace kestrune::app
