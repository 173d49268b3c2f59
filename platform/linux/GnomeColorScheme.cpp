#include "platform/linux/GnomeColorScheme.h"

#include <gio/gio.h>

#include "platform/linux/GHandles.h"

namespace kestrune::platform {

namespace {

constexpr const char* key = "color-scheme";

// A settings object for the schema, or none when it is not installed or lacks the key
// (GIO would end the process for an unknown schema or key).
GObjectPtr<GSettings> openSettings(const std::string& schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return nullptr;
  const std::unique_ptr<GSettingsSchema, Releaser<g_settings_schema_unref>> found(
      g_settings_schema_source_lookup(source, schema.c_str(), TRUE));
  if (!found || !g_settings_schema_has_key(found.get(), key)) return nullptr;
  return adopt(g_settings_new_full(found.get(), nullptr, nullptr));
}

}  // namespace

GnomeColorScheme::GnomeColorScheme(std::string schema) : schema_(std::move(schema)) {}

bool GnomeColorScheme::available() const { return openSettings(schema_) != nullptr; }

std::optional<bool> GnomeColorScheme::isDark() const {
  const auto settings = openSettings(schema_);
  if (!settings) return std::nullopt;
  const GCharPtr value(g_settings_get_string(settings.get(), key));
  return value && g_strcmp0(value.get(), "prefer-dark") == 0;
}

bool GnomeColorScheme::setDark(bool dark) {
  const auto settings = openSettings(schema_);
  if (!settings) return false;
  const bool ok = g_settings_set_string(settings.get(), key, dark ? "prefer-dark" : "default");
  g_settings_sync();
  return ok;
}

}  // namespace kestrune::platform
