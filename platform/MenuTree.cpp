/*
 * Builds menu trees in memory from the bottom up: finished entries are moved into the node that
 * holds them, and shared pointers keep them alive with it.
 */
#include "platform/MenuTree.h"

namespace kestrune::platform {

std::shared_ptr<MenuNode> MenuNode::command(std::optional<std::string> title, std::optional<std::string> character,
                                            std::optional<std::int64_t> modifiers, std::function<bool()> onPress) {
  auto node = std::make_shared<MenuNode>();
  node->titleText = std::move(title);
  node->character = std::move(character);
  node->modifiers = modifiers;
  node->onPress = std::move(onPress);
  return node;
}

std::shared_ptr<MenuNode> MenuNode::submenu(std::optional<std::string> title, std::vector<MenuElementPtr> entries) {
  // Makes two nodes: the titled item gets one child, an untitled menu, and that menu holds the
  // entries, so a walk goes down two levels from item to entry.
  auto menu = std::make_shared<MenuNode>();
  menu->items = std::move(entries);
  auto item = std::make_shared<MenuNode>();
  item->titleText = std::move(title);
  item->items = {menu};
  return item;
}

std::shared_ptr<MenuNode> MenuNode::menuBar(std::vector<MenuElementPtr> menus) {
  auto bar = std::make_shared<MenuNode>();
  bar->items = std::move(menus);
  return bar;
}

}  // namespace kestrune::platform
