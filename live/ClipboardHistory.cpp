#include "live/ClipboardHistory.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "model/TextRules.h"

namespace kestrune {

namespace {

// The next code point of UTF-8 text; a malformed sequence reads as U+FFFD.
UChar32 nextCodePoint(std::string_view text, size_t& at) {
  UChar32 c;
  int32_t i = static_cast<int32_t>(at);
  U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
  at = static_cast<size_t>(i);
  return c < 0 ? 0xFFFD : c;
}

bool isBlank(std::string_view text) {
  for (size_t at = 0; at < text.size();)
    if (!u_isUWhiteSpace(nextCodePoint(text, at))) return false;
  return true;
}

void appendUtf8(std::string& out, UChar32 c) {
  char buf[U8_MAX_LENGTH];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, U8_MAX_LENGTH, c, error);
  if (!error) out.append(buf, static_cast<size_t>(n));
}

}  // namespace

bool ClipboardHistory::add(const std::string& text, double time) {
  // Copies are polled every second, so large texts must stay cheap: a copy of 50 MB is
  // judged on its first characters, never walked whole.
  if (characterCountUpTo(text, maxCharacters) > maxCharacters) return false;
  if (isBlank(text)) return false;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].text != text) continue;
    if (i == 0) return false;
    Item item = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    item.time = time;
    items_.insert(items_.begin(), std::move(item));
    return true;
  }
  ++counter_;
  items_.insert(items_.begin(), Item{"c" + std::to_string(counter_), text, time});
  if (items_.size() > maxItems) items_.pop_back();
  return true;
}

std::optional<std::string> ClipboardHistory::text(std::string_view id) const {
  for (const auto& item : items_)
    if (item.id == id) return item.text;
  return std::nullopt;
}

std::vector<ClipItem> ClipboardHistory::clipItems() const {
  std::vector<ClipItem> out;
  out.reserve(items_.size());
  for (const auto& item : items_) out.push_back(ClipItem{item.id, preview(item.text), item.time});
  return out;
}

std::string ClipboardHistory::preview(std::string_view text) {
  // Folds white space while reading, and stops once the folded text surely holds more
  // characters than are shown: then the first 120 are settled, since only the last
  // boundary of a cut text can move when more follows.
  std::string folded;
  bool pendingSpace = false;
  size_t nextCheck = 1024;
  for (size_t at = 0; at < text.size();) {
    UChar32 c = nextCodePoint(text, at);
    if (u_isUWhiteSpace(c)) {
      pendingSpace = !folded.empty();
      continue;
    }
    if (pendingSpace) folded.push_back(' ');
    pendingSpace = false;
    appendUtf8(folded, c);
    if (folded.size() >= nextCheck) {
      if (characterCount(folded) > previewCharacters + 1) break;
      nextCheck *= 2;
    }
  }
  if (characterCount(folded) > previewCharacters) return prefixCharacters(folded, previewCharacters) + "…";
  return folded;
}

}  // namespace kestrune
