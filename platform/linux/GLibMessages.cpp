#include "platform/linux/GLibMessages.h"

#include <glib.h>

#include "model/Log.h"

namespace kestrune::platform {
namespace {

// A field's text: GLib marks a nul-terminated one with the length -1.
std::string_view fieldText(const GLogField& field) {
  if (!field.value) return {};
  const auto* text = static_cast<const char*>(field.value);
  return field.length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(field.length));
}

GLogWriterOutput writeToLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  std::string domain;
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key ? fields[i].key : "";
    if (key == "GLIB_DOMAIN")
      domain = fieldText(fields[i]);
    else if (key == "MESSAGE")
      message = fieldText(fields[i]);
  }
  if (g_log_writer_default_would_drop(level, domain.empty() ? nullptr : domain.c_str())) return G_LOG_WRITER_HANDLED;
  logLine(glibMessageLine(domain, message));
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::string glibMessageLine(std::string_view domain, std::string_view message) {
  std::string line;
  if (!domain.empty()) {
    line = domain;
    line += ": ";
  }
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.remove_suffix(1);
  for (char c : message) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  return line;
}

void routeGLibMessagesToLog() { g_log_set_writer_func(writeToLog, nullptr, nullptr); }

}  // namespace kestrune::platform
