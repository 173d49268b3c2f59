#include "platform/linux/LibsecretStore.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "model/Log.h"

namespace kestrune::platform {

namespace {

const SecretSchema* schema() {
  static const SecretSchema kSchema = [] {
    SecretSchema s{};
    s.name = "app.kestrune.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &kSchema;
}

// Logs the error (its message names the failure, never a secret) and frees it.
bool failed(GError* error, const char* what) {
  if (error == nullptr) return false;
  logLine(std::string("secret store: ") + what + " failed: " + error->message);
  g_error_free(error);
  return true;
}

std::string attribute(GHashTable* attributes, const char* name) {
  auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
  return value != nullptr ? value : "";
}

bool storable(std::initializer_list<std::string_view> texts) {
  for (auto text : texts) {
    if (!isStorableText(text)) {
      logLine("secret store: refused a name that is not valid text");
      return false;
    }
  }
  return true;
}

}  // namespace

bool LibsecretStore::save(const std::string& service, const std::string& account, const std::string& label,
                          const SecretBytes& secret) {
  if (!storable({service, account, label})) return false;
  // A failed delete shows in the store below; storing replaces an item of the same
  // attributes anyway.
  remove(service, account);
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                        static_cast<gssize>(secret.size()), "application/octet-stream");
  GError* error = nullptr;
  gboolean stored =
      secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
                                        "service", service.c_str(), "account", account.c_str(), nullptr);
  secret_value_unref(value);
  if (failed(error, "saving an item")) return false;
  return stored != FALSE;
}

std::optional<SecretBytes> LibsecretStore::find(const std::string& service, const std::string& account) {
  if (!storable({service, account})) return std::nullopt;
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service", service.c_str(),
                                                          "account", account.c_str(), nullptr);
  if (failed(error, "reading an item") || value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  SecretBytes secret(reinterpret_cast<const std::uint8_t*>(bytes),
                     reinterpret_cast<const std::uint8_t*>(bytes) + length);
  secret_value_unref(value);
  return secret;
}

bool LibsecretStore::remove(const std::string& service, const std::string& account) {
  if (!storable({service, account})) return false;
  GError* error = nullptr;
  // False without an error only means there was nothing to delete.
  secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                             nullptr);
  return !failed(error, "deleting an item");
}

std::optional<std::vector<SecretItem>> LibsecretStore::list(const std::string& service) {
  if (!storable({service})) return std::nullopt;
  GError* error = nullptr;
  GList* found =
      secret_password_search_sync(schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                  nullptr, &error, "service", service.c_str(), nullptr);
  if (failed(error, "listing items")) return std::nullopt;
  std::vector<SecretItem> items;
  for (GList* node = found; node != nullptr; node = node->next) {
    auto* item = static_cast<SecretRetrievable*>(node->data);
    GHashTable* attributes = secret_retrievable_get_attributes(item);
    gchar* label = secret_retrievable_get_label(item);
    items.push_back({attribute(attributes, "account"), label != nullptr ? label : ""});
    g_free(label);
    g_hash_table_unref(attributes);
  }
  g_list_free_full(found, g_object_unref);
  std::sort(items.begin(), items.end(), [](const SecretItem& a, const SecretItem& b) { return a.account < b.account; });
  return items;
}

bool LibsecretStore::removeAll(const std::string& service) {
  if (!storable({service})) return false;
  GError* error = nullptr;
  secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), nullptr);
  if (failed(error, "deleting items")) return false;
  auto left = list(service);
  if (!left) return false;
  if (!left->empty()) {
    logLine("secret store: " + std::to_string(left->size()) + " items are still there after deleting them");
    return false;
  }
  return true;
}

}  // namespace kestrune::platform
