#include "live/ClipboardHistory.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "model/TextRules.h"

namespace kestrune {

namespace {

icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool isBlank(std::string_view text) {
  icu::UnicodeString u = unicode(text);
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1))
    if (!u_isUWhiteSpace(u.char32At(i))) return false;
  return true;
}

}  // namespace

bool ClipboardHistory::add(const std::string& text, double time) {
  // A text of at most 100,000 bytes cannot hold more characters; only longer ones are
  // counted.
  if (text.size() > maxCharacters && characterCount(text) > maxCharacters) return false;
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
  icu::UnicodeString u = unicode(text);
  icu::UnicodeString folded;
  bool pendingSpace = false;
  for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
    UChar32 c = u.char32At(i);
    if (u_isUWhiteSpace(c)) {
      pendingSpace = !folded.isEmpty();
      continue;
    }
    if (pendingSpace) folded.append(u' ');
    pendingSpace = false;
    folded.append(c);
  }
  std::string out;
  folded.toUTF8String(out);
  if (characterCount(out) > previewCharacters) return prefixCharacters(out, previewCharacters) + "…";
  return out;
}

}  // namespace kestrune
