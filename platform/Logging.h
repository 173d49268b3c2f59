#pragma once
// The program's log by area. Each area has a logging category of its own, so that one
// can be silenced or shown alone with Qt's rules, e.g.
// QT_LOGGING_RULES="kestrune.live.info=false" or "kestrune.*=false;kestrune.pairing=true".
// A line keeps its text: it goes to the one log of model/Log.h, prefixed "Kestrune: ",
// without the category's name. The Qt-free model logs through model/Log.h directly.
//
// The header names QLoggingCategory without including Qt's headers, so that a backend may
// include it after Xlib's, whose macros (Status, Bool) Qt's headers refuse to follow.
#include <string_view>

class QLoggingCategory;

namespace kestrune {

const QLoggingCategory& lcApp();         // kestrune.app: start-up, one instance, the tray, quitting
const QLoggingCategory& lcEditor();      // kestrune.editor: the deck editor
const QLoggingCategory& lcServer();      // kestrune.server: listening, connections, what is sent
const QLoggingCategory& lcPairing();     // kestrune.pairing: pairing codes, the paired iPads
const QLoggingCategory& lcActions();     // kestrune.actions: presses, keys, launches, menus
const QLoggingCategory& lcLive();        // kestrune.live: weather, calendar, reminders
const QLoggingCategory& lcPlatform();    // kestrune.platform: the desktop's services
const QLoggingCategory& lcAdvertiser();  // kestrune.advertiser: the service on the network (Avahi)

// Whether a log category is one of the program's own areas (named "kestrune" or
// "kestrune.…").
bool isProgramCategory(std::string_view name);

// An event worth a line: listening, advertised, found, closed down.
void logInfo(const QLoggingCategory& area, std::string_view text);
// Something failed, was refused or is missing.
void logWarning(const QLoggingCategory& area, std::string_view text);

}  // namespace kestrune
