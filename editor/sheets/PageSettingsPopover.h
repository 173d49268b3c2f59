#pragma once
// The page settings popover: the current page's name and the applications whose coming
// to the front shows the page on the iPad. Every change is one committed edit; the
// window calls refresh() after each of its refreshes, so the popover always shows the
// saved page (the current one, also after the page changed).
#include <QFrame>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "editor/window/EditorContext.h"

namespace kestrune::editor {

struct PageSettingsNeeds {
  // The installed applications' names, read each time the content is built.
  std::function<std::vector<std::string>()> installedAppNames{};
};

// The content for the window's current page, 340 wide: "Page", the name field, the
// page's applications with "Remove", "Add app…" and the note. Empty without a page. The
// screenshot mode draws it alone.
QWidget* makePageSettingsView(EditorContext& context, const PageSettingsNeeds& needs);

class PageSettingsPopover : public QFrame {
  Q_OBJECT

 public:
  PageSettingsPopover(EditorContext& context, PageSettingsNeeds needs, QWidget* parent = nullptr);

  // The page settings button: closes the popover when it is shown, else builds its
  // content and shows it next to the button (above it when there is room).
  void toggle(QWidget* button);
  // Rebuilds the content for the current page while shown.
  void refresh();

  QWidget* content() const { return content_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void rebuild();
  EditorContext& context_;
  PageSettingsNeeds needs_;
  QPointer<QWidget> button_;
  QWidget* content_ = nullptr;
};

}  // namespace kestrune::editor
