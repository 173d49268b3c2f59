/*
 * Installs a process-wide Qt message handler that writes each message to the log as one line,
 * whatever its severity.
 */
#include "app/QtMessages.h"

#include <cstring>

#include "model/Log.h"
#include "platform/Logging.h"

namespace kestrune::app {

std::string qtMessageLine(const char* category, const QString& message) {
  std::string line;
  if (category && *category && std::strcmp(category, "default") != 0 && !isProgramCategory(category)) {
    line = category;
    line += ": ";
  }
  std::string text = message.trimmed().toStdString();
  // Trimming came first, so a final newline leaves no trailing space; an inner "\r\n" becomes two.
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return line + text;
}

void routeQtMessagesToLog() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
    logLine(qtMessageLine(context.category, message));
  });
}

}  // namespace kestrune::app
