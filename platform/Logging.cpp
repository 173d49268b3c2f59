/*
 * Defines the log areas and hands a line to logLine only when its area has that level enabled; the
 * area decides whether the line appears and is not added to its text.
 */
#include "platform/Logging.h"

#include <QLoggingCategory>

#include "model/Log.h"

namespace kestrune {

// Debug lines are off unless a rule turns them on.
Q_LOGGING_CATEGORY(lcApp, "kestrune.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEditor, "kestrune.editor", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServer, "kestrune.server", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPairing, "kestrune.pairing", QtInfoMsg)
Q_LOGGING_CATEGORY(lcActions, "kestrune.actions", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLive, "kestrune.live", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kestrune.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAdvertiser, "kestrune.advertiser", QtInfoMsg)

bool isProgramCategory(std::string_view name) {
  constexpr std::string_view program = "kestrune";
  // The size test comes first so that the index stays in range: "kestrune" passes on its size,
  // "kestrune.live" on its dot, and "kestrunex" fails at its ninth character.
  return name.starts_with(program) && (name.size() == program.size() || name[program.size()] == '.');
}

void logInfo(const QLoggingCategory& area, std::string_view text) {
  if (area.isInfoEnabled()) logLine(text);
}

void logWarning(const QLoggingCategory& area, std::string_view text) {
  if (area.isWarningEnabled()) logLine(text);
}

}  // namespace kestrune
