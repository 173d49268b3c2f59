#pragma once
// Owners for the C handles of GLib and the libraries built on it (libsecret, GIO) and of
// other C libraries (Avahi): each handle is released once, by its owner, whichever way
// the code leaves. Include the library's own headers first (GLib's headers use names
// that Qt defines as macros).
#include <memory>
#include <utility>

#include <glib-object.h>

namespace kestrune::platform {

// A deleter that calls a C release function; the handle type is the function's argument.
template <auto release>
struct Releaser {
  template <class T>
  void operator()(T* handle) const {
    if (handle) release(handle);
  }
};

// One reference of a GObject (or of a type derived from it).
template <class T>
using GObjectPtr = std::unique_ptr<T, Releaser<g_object_unref>>;

// Takes over a reference the caller was given (a `_new`, `_ref`, `_dup` or `_finish`).
template <class T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// A string GLib allocated.
using GCharPtr = std::unique_ptr<gchar, Releaser<g_free>>;

// An error a GLib call may fill in: pass `out()` as the GError** argument.
class GErrorSlot {
 public:
  GErrorSlot() = default;
  ~GErrorSlot() { g_clear_error(&error_); }
  GErrorSlot(const GErrorSlot&) = delete;
  GErrorSlot& operator=(const GErrorSlot&) = delete;

  GError** out() {
    g_clear_error(&error_);
    return &error_;
  }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : nullptr; }

 private:
  GError* error_ = nullptr;
};

// A list of GObject references (what `secret_password_search_sync` and the like
// return): the list and every reference in it.
struct GObjectListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using GObjectList = std::unique_ptr<GList, GObjectListFree>;

}  // namespace kestrune::platform
