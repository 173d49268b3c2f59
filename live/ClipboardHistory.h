#pragma once
// The clipboard history: the last 20 texts copied, newest first, in memory only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/WireRecords.h"

namespace kestrune {

class ClipboardHistory {
 public:
  struct Item {
    std::string id;    // "c1", "c2", …: fixed for the life of the item
    std::string text;  // exactly as copied
    double time = 0;   // when it was last copied, seconds since 1970
    bool operator==(const Item&) const = default;
  };

  static constexpr std::size_t maxItems = 20;
  static constexpr std::size_t maxCharacters = 100000;
  static constexpr std::size_t previewCharacters = 120;

  // Records a copy; true when the history changed. Blank texts and texts of more than
  // 100,000 characters are not recorded; copying the newest text again changes nothing.
  bool add(const std::string& text, double time);
  // The text of the item with that id.
  std::optional<std::string> text(std::string_view id) const;
  // Empties the items; the counter stays, so ids are never given out twice.
  void clear() { items_.clear(); }
  std::vector<ClipItem> clipItems() const;

  // The short form shown on the iPad: white space runs folded to one space, ends
  // trimmed, cut to 120 characters followed by "…".
  static std::string preview(std::string_view text);

  const std::vector<Item>& items() const { return items_; }
  std::int64_t counter() const { return counter_; }

 private:
  std::vector<Item> items_;
  std::int64_t counter_ = 0;
};

}  // namespace kestrune
