#include "platform/linux/GnomeColorScheme.h"

#include <gio/gio.h>

namespace kestrune::platform {

namespace {

constexpr const char* key = "color-scheme";

// A settings object for the schema, or none when it is not installed or lacks the key
// (GIO would end the process for an unknown schema or key).
GSettings* openSettings(const std::string& schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  GSettingsSchema* found = g_settings_schema_source_lookup(source, schema.c_str(), TRUE);
  if (!found) return nullptr;
  GSettings* settings = nullptr;
  if (g_settings_schema_has_key(found, key)) settings = g_settings_new_full(found, nullptr, nullptr);
  g_settings_schema_unref(found);
  return settings;
}

}  // namespace

GnomeColorScheme::GnomeColorScheme(std::string schema) : schema_(std::move(schema)) {}

bool GnomeColorScheme::available() const {
  GSettings* settings = openSettings(schema_);
  if (!settings) return false;
  g_object_unref(settings);
  return true;
}

std::optional<bool> GnomeColorScheme::isDark() const {
  GSettings* settings = openSettings(schema_);
  if (!settings) return std::nullopt;
  gchar* value = g_settings_get_string(settings, key);
  bool dark = value && g_strcmp0(value, "prefer-dark") == 0;
  g_free(value);
  g_object_unref(settings);
  return dark;
}

bool GnomeColorScheme::setDark(bool dark) {
  GSettings* settings = openSettings(schema_);
  if (!settings) return false;
  bool ok = g_settings_set_string(settings, key, dark ? "prefer-dark" : "default");
  g_settings_sync();
  g_object_unref(settings);
  return ok;
}

}  // namespace kestrune::platform
