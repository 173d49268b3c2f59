#pragma once
// GNOME's own light/dark setting: the "color-scheme" key of the GSettings schema
// "org.gnome.desktop.interface", read and written in-process through GIO. Kept apart
// from Qt code: GIO's headers and Qt's keywords do not mix.
#include <optional>
#include <string>

namespace kestrune::platform {

class GnomeColorScheme {
 public:
  // The schema to use; tests name one that does not exist to see the refusal.
  explicit GnomeColorScheme(std::string schema = "org.gnome.desktop.interface");

  // True when the schema is installed and has the key.
  bool available() const;
  // True for "prefer-dark", false for any other value; nothing without the setting.
  std::optional<bool> isDark() const;
  // Writes "prefer-dark" or "default" (GNOME's light) and waits until it is stored.
  bool setDark(bool dark);

 private:
  std::string schema_;
};

}  // namespace kestrune::platform
