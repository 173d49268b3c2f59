#pragma once
// Another application's menus as a tree of elements, whatever service reads them: the
// menu bar's children are its items, an item's first child is its menu, a menu's
// children are its items. Reads never fail loudly: what cannot be read is absent.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::platform {

class MenuElement {
 public:
  virtual ~MenuElement() = default;
  // The element's title, absent when it cannot be read or is not text.
  virtual std::optional<std::string> title() const = 0;
  // Its children in order; empty when there are none or they cannot be read.
  virtual std::vector<std::shared_ptr<MenuElement>> children() const = 0;
  // A command's shortcut character and modifier bits (⌃ 4, ⌥ 2, ⇧ 1, 8 = no ⌘).
  virtual std::optional<std::string> commandCharacter() const = 0;
  virtual std::optional<std::int64_t> commandModifiers() const = 0;
  // Performs the item's command; true when the service reports success.
  virtual bool press() = 0;
};

using MenuElementPtr = std::shared_ptr<MenuElement>;

// A menu tree held in memory: for services that hand over a whole menu layout at once,
// and for tests.
class MenuNode : public MenuElement {
 public:
  std::optional<std::string> titleText;
  std::vector<MenuElementPtr> items;
  std::optional<std::string> character;
  std::optional<std::int64_t> modifiers;
  std::function<bool()> onPress;  // none: pressing fails

  std::optional<std::string> title() const override { return titleText; }
  std::vector<MenuElementPtr> children() const override { return items; }
  std::optional<std::string> commandCharacter() const override { return character; }
  std::optional<std::int64_t> commandModifiers() const override { return modifiers; }
  bool press() override { return onPress ? onPress() : false; }

  // A command item.
  static std::shared_ptr<MenuNode> command(std::optional<std::string> title,
                                           std::optional<std::string> character = std::nullopt,
                                           std::optional<std::int64_t> modifiers = std::nullopt,
                                           std::function<bool()> onPress = nullptr);
  // An item holding a menu of `entries` (a menu bar item or a submenu item).
  static std::shared_ptr<MenuNode> submenu(std::optional<std::string> title, std::vector<MenuElementPtr> entries);
  // A menu bar of `menus`, in order.
  static std::shared_ptr<MenuNode> menuBar(std::vector<MenuElementPtr> menus);
};

}  // namespace kestrune::platform
