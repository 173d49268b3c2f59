#pragma once
// The "Menu path" field of a menu-command key: the path typed as titles joined by " > ".
// When the key's application runs, its menu commands are read in the background and
// offered as completions while typing.
#include <functional>
#include <string>

class QLineEdit;

namespace kestrune {
class MenuService;
}

namespace kestrune::editor {

// `menus` may be none (nothing is offered); it must outlive the program's main loop.
QLineEdit* makeMenuPathField(const std::string& text, const std::string& app, MenuService* menus,
                             std::function<void(const std::string& text)> ended);

}  // namespace kestrune::editor
