#include "testing/FakeClipboard.h"

namespace kestrune::platform {

std::int64_t FakeClipboard::changeCount() const {
  std::lock_guard lock(mutex_);
  ++countReads_;
  return count_;
}

std::int64_t FakeClipboard::countReads() const {
  std::lock_guard lock(mutex_);
  return countReads_;
}

std::vector<std::string> FakeClipboard::types() const {
  std::lock_guard lock(mutex_);
  return types_;
}

bool FakeClipboard::accessDenied() const {
  std::lock_guard lock(mutex_);
  return denied_;
}

std::optional<std::string> FakeClipboard::plainText() const {
  std::lock_guard lock(mutex_);
  if (denied_) return std::nullopt;
  return text_;
}

void FakeClipboard::writeText(const std::string& text) {
  reportCall(sink_, "Clipboard.writeText", nlohmann::json::array({text}));
  copy(text, {"text/plain;charset=utf-8"});
}

void FakeClipboard::copy(std::optional<std::string> text, std::vector<std::string> types) {
  {
    std::lock_guard lock(mutex_);
    ++count_;
    text_ = std::move(text);
    types_ = std::move(types);
  }
  if (announcing_) changed.notify();
}

void FakeClipboard::setDenied(bool denied) {
  std::lock_guard lock(mutex_);
  denied_ = denied;
}

}  // namespace kestrune::platform
