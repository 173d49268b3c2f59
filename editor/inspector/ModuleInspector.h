#pragma once
// The editor window's inspector: for the selected module a header (glyph, type name,
// "Remove") and one row per setting of its type, four rows to a column, side by side;
// a key's rows end with its action editor. Every change is one edit committed through
// the window; the window rebuilds the inspector after every reload, so it always shows
// the saved deck. With nothing selected it shows nothing and the window shows its note.
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>

#include "editor/inspector/InspectorServices.h"
#include "editor/window/EditorContext.h"

class QLabel;
class QWidget;

namespace kestrune::editor {

class HotkeyRecorder;

class ModuleInspector : public QObject {
  Q_OBJECT

 public:
  // Fills `host` (laid out side by side from its top left; given a layout when it has
  // none). The host and the context must outlive the inspector.
  ModuleInspector(QWidget* host, EditorContext& context, InspectorServices services, QObject* parent = nullptr);
  ~ModuleInspector() override;

  // Rebuilds from the context's deck, page and selection, stopping a recording in
  // progress. True when a module is shown; false when the window should show its
  // "Select a key to configure its action." note instead.
  bool rebuild();
  bool showsModule() const { return shown_; }

  // A module whose recorder starts recording as soon as the next rebuild shows it (a
  // shortcut key just added without a shortcut). Used up by the next rebuild.
  void setRecordId(std::optional<std::string> id) { recordId_ = std::move(id); }

  // The last macro progress text: shown by the macro key's status line now and when one
  // is built later.
  void setMacroStatusText(const std::string& text);
  const std::string& macroStatusText() const { return macroStatusText_; }

  // The macro key's status line, while one is shown (a test run writes there too).
  QLabel* macroStatusLabel() const;

  // The current shortcut key's recorder, while one is shown.
  HotkeyRecorder* recorder() const { return recorder_; }

  // The header's "Remove": removes the selected module and clears the selection.
  void removeSelected();

 private:
  void focusLengthChosen(const std::string& id, int index, std::int64_t length, int rowCount);
  void startPendingRecording();

  QWidget* host_;
  EditorContext& context_;
  InspectorServices services_;
  QPointer<QWidget> content_;
  QPointer<HotkeyRecorder> recorder_;
  QPointer<QLabel> macroStatus_;
  std::optional<std::string> recordId_;
  std::string macroStatusText_;
  bool shown_ = false;
};

}  // namespace kestrune::editor
