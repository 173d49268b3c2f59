/*
 * Each copy raises the change count, and a read remembers the count of the moment it was asked
 * for; answer compares the two, so a held read whose content was replaced meanwhile comes back
 * without text. Callbacks and notifications run after the mutex is released, because std::mutex is
 * not recursive and they may call back in.
 */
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
  return text_;
}

ClipboardText FakeClipboard::answer(const Read& read) const {
  using Outcome = ClipboardText::Outcome;
  if (read.change != count_) return {};
  if (denied_ || !text_) return {Outcome::refused, {}};
  // Size is in bytes, and the limit itself still fits: at limit 5, "hello" passes and "hello!" is
  // too long.
  if (text_->size() > read.limit) return {Outcome::tooLong, {}};
  return {Outcome::text, *text_};
}

void FakeClipboard::readText(std::size_t limit, std::function<void(ClipboardText)> done) {
  ClipboardText text;
  {
    std::lock_guard lock(mutex_);
    Read read{count_, limit, std::move(done)};
    if (holding_) {
      held_.push_back(std::move(read));
      return;
    }
    text = answer(read);
    done = std::move(read.done);
  }
  done(std::move(text));
}

void FakeClipboard::holdReads(bool on) {
  std::lock_guard lock(mutex_);
  // Turning this off answers nothing; reads already held wait for answerReads.
  holding_ = on;
}

std::size_t FakeClipboard::heldReads() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

void FakeClipboard::answerReads() {
  std::vector<std::pair<std::function<void(ClipboardText)>, ClipboardText>> answers;
  {
    std::lock_guard lock(mutex_);
    // Judged by the present state: setDenied(true) during the hold refuses reads whose change
    // count still matches.
    for (auto& read : held_) answers.emplace_back(std::move(read.done), answer(read));
    held_.clear();
  }
  for (auto& [done, text] : answers) done(std::move(text));
}

void FakeClipboard::writeText(const std::string& text) {
  reportCall(sink_, "Clipboard.writeText", nlohmann::json::array({text}));
  // A write takes the same path as a foreign copy, so it too raises the count and is announced
  // when announcing is on.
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
