/*
 * Keeps secrets in a map ordered by service, then account, under one mutex. The switches stop
 * different calls: failWrites stops save, remove and removeAll, failReads stops find and list, and
 * locked stops only find.
 */
#include "testing/MemorySecretStore.h"

namespace kestrune::platform {

bool MemorySecretStore::save(const std::string& service, const std::string& account, const std::string& label,
                             const SecretBytes& secret) {
  std::lock_guard lock(mutex_);
  if (failWrites) return false;
  if (!isStorableText(service) || !isStorableText(account) || !isStorableText(label)) return false;
  items_[{service, account}] = Stored{label, secret};
  return true;
}

std::optional<SecretBytes> MemorySecretStore::find(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (failReads || locked) return std::nullopt;
  auto it = items_.find({service, account});
  if (it == items_.end()) return std::nullopt;
  return it->second.secret;
}

bool MemorySecretStore::remove(const std::string& service, const std::string& account) {
  std::lock_guard lock(mutex_);
  if (failWrites) return false;
  if (!keepOnDelete) items_.erase({service, account});
  return true;
}

std::optional<std::vector<SecretItem>> MemorySecretStore::list(const std::string& service) {
  std::lock_guard lock(mutex_);
  if (failReads) return std::nullopt;
  std::vector<SecretItem> found;
  // An empty account sorts first, so the walk starts at the service's first item and ends at the
  // next service: for "b" among (a,x), (b,y), (c,z) it gives only y.
  for (auto it = items_.lower_bound({service, std::string()}); it != items_.end() && it->first.first == service; ++it) {
    found.push_back({it->first.second, it->second.label});
  }
  return found;
}

bool MemorySecretStore::removeAll(const std::string& service) {
  {
    std::lock_guard lock(mutex_);
    if (failWrites) return false;
    if (!keepOnDelete) std::erase_if(items_, [&](const auto& item) { return item.first.first == service; });
  }
  // list() takes the same mutex, so the block above must have released it. Items kept by
  // keepOnDelete, or a failed read, give false.
  auto left = list(service);
  return left && left->empty();
}

}  // namespace kestrune::platform
