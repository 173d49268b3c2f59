#include "editor/inspector/MenuPathField.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QStringListModel>

#include "editor/inspector/InspectorControls.h"
#include "platform/MainThread.h"
#include "services/MenuService.h"

namespace kestrune::editor {

QLineEdit* makeMenuPathField(const std::string& text, const std::string& app, MenuService* menus,
                             std::function<void(const std::string& text)> ended) {
  QLineEdit* field = makeTextField(text, "File > New Tab", std::move(ended));
  if (!menus || app.empty()) return field;
  QPointer<QLineEdit> watched(field);
  // Reading another program's menus blocks on it: off the main thread, and the answer
  // is dropped when the field is gone by then.
  platform::runInPool([menus, app, watched] {
    auto read = menus->readMenus(app);
    QStringList paths;
    for (const auto& entry : read.entries) {
      QStringList titles;
      for (const auto& title : entry.path) titles << QString::fromStdString(title);
      paths << titles.join(QStringLiteral(" > "));
    }
    platform::postToMain([watched, paths] {
      if (!watched || paths.isEmpty()) return;
      auto* completer = new QCompleter(new QStringListModel(paths, watched), watched);
      completer->setCaseSensitivity(Qt::CaseInsensitive);
      completer->setFilterMode(Qt::MatchContains);
      watched->setCompleter(completer);
      // Its list is a window of its own: the field's dark palette, like every pop-up here.
      completer->popup()->setPalette(watched->palette());
    });
  });
  return field;
}

}  // namespace kestrune::editor
