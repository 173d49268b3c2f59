#include "platform/linux/LibsecretStore.h"

#include <libsecret/secret.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/Logging.h"
#include "platform/linux/GHandles.h"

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

using SecretValuePtr = std::unique_ptr<SecretValue, Releaser<secret_value_unref>>;
using GHashTablePtr = std::unique_ptr<GHashTable, Releaser<g_hash_table_unref>>;

// Logs the error, if there is one (its message names the failure, never a secret).
bool failed(const GErrorSlot& error, const char* what) {
  if (!error) return false;
  logWarning(lcPlatform(), std::string("secret store: ") + what + " failed: " + error.message());
  return true;
}

std::string attribute(GHashTable* attributes, const char* name) {
  auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, name));
  return value != nullptr ? value : "";
}

bool storable(std::initializer_list<std::string_view> texts) {
  for (auto text : texts) {
    if (!isStorableText(text)) {
      logWarning(lcPlatform(), "secret store: refused a name that is not valid text");
      return false;
    }
  }
  return true;
}

}  // namespace

struct LibsecretStore::Cancel {
  GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
  GCancellable* get() const { return cancellable.get(); }
};

LibsecretStore::LibsecretStore() : cancel_(std::make_unique<Cancel>()) {}

LibsecretStore::~LibsecretStore() = default;

void LibsecretStore::stop() { g_cancellable_cancel(cancel_->get()); }

bool LibsecretStore::save(const std::string& service, const std::string& account, const std::string& label,
                          const SecretBytes& secret) {
  if (!storable({service, account, label})) return false;
  // A failed delete shows in the store below; storing replaces an item of the same
  // attributes anyway.
  remove(service, account);
  const SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                              static_cast<gssize>(secret.size()), "application/octet-stream"));
  GErrorSlot error;
  gboolean stored =
      secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), cancel_->get(),
                                        error.out(), "service", service.c_str(), "account", account.c_str(), nullptr);
  if (failed(error, "saving an item")) return false;
  return stored != FALSE;
}

std::optional<SecretBytes> LibsecretStore::find(const std::string& service, const std::string& account) {
  if (!storable({service, account})) return std::nullopt;
  GErrorSlot error;
  const SecretValuePtr value(secret_password_lookup_binary_sync(schema(), cancel_->get(), error.out(), "service",
                                                                service.c_str(), "account", account.c_str(), nullptr));
  if (failed(error, "reading an item") || value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  return SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes),
                     reinterpret_cast<const std::uint8_t*>(bytes) + length);
}

bool LibsecretStore::remove(const std::string& service, const std::string& account) {
  if (!storable({service, account})) return false;
  GErrorSlot error;
  // False without an error only means there was nothing to delete.
  secret_password_clear_sync(schema(), cancel_->get(), error.out(), "service", service.c_str(), "account",
                             account.c_str(), nullptr);
  return !failed(error, "deleting an item");
}

std::optional<std::vector<SecretItem>> LibsecretStore::list(const std::string& service) {
  if (!storable({service})) return std::nullopt;
  GErrorSlot error;
  const GObjectList found(
      secret_password_search_sync(schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                  cancel_->get(), error.out(), "service", service.c_str(), nullptr));
  if (failed(error, "listing items")) return std::nullopt;
  std::vector<SecretItem> items;
  for (GList* node = found.get(); node != nullptr; node = node->next) {
    auto* item = static_cast<SecretRetrievable*>(node->data);
    const GHashTablePtr attributes(secret_retrievable_get_attributes(item));
    const GCharPtr label(secret_retrievable_get_label(item));
    items.push_back({attribute(attributes.get(), "account"), label ? label.get() : ""});
  }
  std::sort(items.begin(), items.end(), [](const SecretItem& a, const SecretItem& b) { return a.account < b.account; });
  return items;
}

bool LibsecretStore::removeAll(const std::string& service) {
  if (!storable({service})) return false;
  GErrorSlot error;
  secret_password_clear_sync(schema(), cancel_->get(), error.out(), "service", service.c_str(), nullptr);
  if (failed(error, "deleting items")) return false;
  auto left = list(service);
  if (!left) return false;
  if (!left->empty()) {
    logWarning(lcPlatform(),
               "secret store: " + std::to_string(left->size()) + " items are still there after deleting them");
    return false;
  }
  return true;
}

}  // namespace kestrune::platform
