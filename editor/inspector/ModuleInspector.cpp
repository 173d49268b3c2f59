/*
 * Turns the selected module into a panel of controls and turns what the user does in them into
 * deck edits. Each rebuild takes down the old panel, copies the module, collects the rows its type
 * needs and lays them out in columns beside the header. The callbacks hold the module's id rather
 * than a pointer, so an edit finds its module in whatever layout it is handed. The recorder and
 * the macro status line come from the action editor and are tracked only while their panel is
 * current, while the macro text and the pending record id are kept between panels.
 */
#include "editor/inspector/ModuleInspector.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editor/Glyphs.h"
#include "editor/ThemeColor.h"
#include "editor/core/EditorTables.h"
#include "editor/core/InspectorChoices.h"
#include "editor/core/ModuleEdits.h"
#include "editor/core/ModuleSettings.h"
#include "editor/inspector/ActionEditor.h"
#include "editor/inspector/HotkeyRecorder.h"
#include "editor/inspector/InspectorControls.h"
#include "editor/inspector/ShortcutTest.h"
#include "editor/window/FocusKeeper.h"
#include "editor/window/TextPrompt.h"
#include "model/Vocabulary.h"

namespace kestrune::editor {

namespace {

constexpr int rowsPerColumn = 4;

// Keyed by module type. A type without an entry, such as "key" or "ai", gets no note row, because
// addNote in rebuild skips a failed lookup.
const std::map<std::string, std::string, std::less<>>& widgetNotes() {
  static const std::map<std::string, std::string, std::less<>> notes = {
      {"clock", "The time follows the 12 or 24 hour setting of the iPad."},
      {"water", "A banner with a chime appears on the iPad at that interval, on any page."},
      {"timer", "Tap Start on the iPad to focus. Choose above whether it opens the full-screen Focus page."},
      {"shortcuts", "Shows the menu shortcuts of the app in front. Choose which ones it may show."},
      {"clipboard",
       "Shows the last texts you copy on this Mac, newest first. Tap one on the iPad to copy it again, then paste it "
       "anywhere. Kept in memory only; texts from password managers are skipped."},
      {"displays", "A circle for every display. Make the module wider for more columns, taller for more rows."},
  };
  return notes;
}

// Both ends are included, so the entry at index i stands for from + i: numbers(2, 4) gives "2",
// "3", "4", and index 1 means 3. The size popups rely on this to turn an index back into a size.
// The list is empty when from is greater than to.
std::vector<std::string> numbers(int from, int to) {
  std::vector<std::string> out;
  for (int n = from; n <= to; ++n) out.push_back(std::to_string(n));
  return out;
}

// Looks on every page, not just the one being shown, and the first match wins. The pointer goes
// into the given layout and is good only while that layout is unchanged, which is why rebuild
// copies the module at once.
const Module* findSelected(const Layout& layout, const std::optional<std::string>& id) {
  if (!id) return nullptr;
  for (const auto& page : layout.pages)
    for (const auto& module : page.modules)
      if (module.id == *id) return &module;
  return nullptr;
}

// The inspector's dark look, inherited by every control in it.
void paintDark(QWidget* widget) {
  // Starts from the widget's present palette, so a role that is not set below keeps its colour.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, themeColor(Theme::inspector));
  palette.setColor(QPalette::WindowText, themeColor(Theme::text));
  palette.setColor(QPalette::Base, themeColor(Theme::emptyCell));
  palette.setColor(QPalette::AlternateBase, themeColor(Theme::keyTop));
  palette.setColor(QPalette::Text, themeColor(Theme::text));
  palette.setColor(QPalette::Button, themeColor(Theme::appKeyBottom));
  palette.setColor(QPalette::ButtonText, themeColor(Theme::text));
  palette.setColor(QPalette::PlaceholderText, themeColor(Theme::muted));
  palette.setColor(QPalette::Light, themeColor(Theme::appKeyTop));
  palette.setColor(QPalette::Midlight, themeColor(Theme::appKeyTop));
  palette.setColor(QPalette::Mid, themeColor(Theme::hairline));
  palette.setColor(QPalette::Dark, themeColor(Theme::widget));
  palette.setColor(QPalette::Shadow, themeColor(Theme::widget));
  palette.setColor(QPalette::Highlight, systemAccentColor());
  palette.setColor(QPalette::HighlightedText, themeColor(Theme::widget));
  palette.setColor(QPalette::ToolTipBase, themeColor(Theme::keyTop));
  palette.setColor(QPalette::ToolTipText, themeColor(Theme::text));
  // The disabled colours have to come last: setting a role without naming a group writes it for
  // every group, so an earlier disabled colour would be overwritten by the general one.
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, themeColor(Theme::muted));
  palette.setColor(QPalette::Disabled, QPalette::Text, themeColor(Theme::muted));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, themeColor(Theme::muted));
  widget->setPalette(palette);
}

// The header has no parent yet; it gets one when rebuild adds it to the columns layout. The remove
// callback moves into the button and lives as long as the button does.
QWidget* makeHeader(const Module& module, std::function<void()> remove) {
  auto* header = new QWidget;
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

  auto* glyph = new QLabel;
  // The screen's pixel ratio goes into the drawing, while the label keeps its 30 by 30 size in
  // logical pixels.
  const qreal ratio = header->devicePixelRatioF();
  glyph->setPixmap(QPixmap::fromImage(glyphImage(moduleGlyph(module), themeColor(Theme::text), 30, ratio)));
  glyph->setFixedSize(30, 30);
  glyph->setAccessibleName(QStringLiteral("Module glyph"));

  auto* name = plainLabel(moduleTypeName(module.type));
  QFont bold = name->font();
  bold.setPixelSize(16);
  bold.setBold(true);
  name->setFont(bold);

  column->addWidget(glyph, 0, Qt::AlignLeft);
  column->addWidget(name, 0, Qt::AlignLeft);
  column->addWidget(makeButton("Remove", std::move(remove)), 0, Qt::AlignLeft);
  return header;
}

}  // namespace

// Keeps its own copy of the services, so filling in a default below leaves the caller's set
// unchanged.
ModuleInspector::ModuleInspector(QWidget* host, EditorContext& context, InspectorServices services, QObject* parent)
    : QObject(parent), host_(host), context_(context), services_(std::move(services)) {
  // With a default in place, focusLengthChosen can call the prompt without testing it first. The
  // default captures the context and not the inspector, so a copy of the services handed on does
  // not depend on this object, and the dialog's parent is asked for at the time of each prompt.
  if (!services_.promptForText) {
    services_.promptForText = [ctx = &context](const std::string& title, const std::string& placeholder,
                                               const std::string& value) {
      return promptForText(ctx->dialogParent(), title, placeholder, value);
    };
  }
  // A widget can have one layout only, so one already on the host is kept. It need not be a box
  // layout; rebuild handles both kinds.
  if (!host_->layout()) {
    auto* layout = new QHBoxLayout(host_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
}

// The panel is a child of the host, which outlives the inspector, so it must be deleted here; its
// callbacks hold this object. The recording is stopped first, while the recorder still exists.
ModuleInspector::~ModuleInspector() {
  if (recorder_) recorder_->stopRecording();
  delete content_;
}

// Null when no macro key is shown, and also once the label has been destroyed, since the guarded
// pointer clears itself.
QLabel* ModuleInspector::macroStatusLabel() const { return macroStatus_.data(); }

// The text is stored even when no label exists: rebuild passes it to the action editor, so a
// status line built later starts with it.
void ModuleInspector::setMacroStatusText(const std::string& text) {
  macroStatusText_ = text;
  if (macroStatus_) setNoteText(macroStatus_, QString::fromStdString(text));
}

bool ModuleInspector::rebuild() {
  // The focus stays on the control the user was on (see FocusKeeper).
  const auto spot = focusSpotIn(host_);
  // The focus is noted and parked before the old controls are hidden, because Qt moves the focus
  // by itself when the widget holding it is hidden.
  if (spot) parkFocus(host_);
  if (recorder_) recorder_->stopRecording();
  // Cleared by hand: the old widgets live on until the event loop deletes them, so the guarded
  // pointers would still lead to them, and the accessors would hand out controls of a panel that
  // is gone.
  recorder_ = nullptr;
  macroStatus_ = nullptr;
  if (content_) {
    // The old controls may be the ones whose signal led here: silenced and hidden now,
    // deleted once the event loop is back.
    for (QObject* child : content_->findChildren<QObject*>()) child->blockSignals(true);
    // findChildren returns the descendants without the panel itself, so the panel is silenced
    // separately.
    content_->blockSignals(true);
    content_->hide();
    // Taken out of the layout now, as the deferred delete would otherwise leave the old panel
    // taking up space beside the new one.
    host_->layout()->removeWidget(content_);
    content_->deleteLater();
    content_ = nullptr;
  }
  shown_ = false;

  const Layout& layout = context_.layout();
  const Module* found = findSelected(layout, context_.selectedId());
  // The page index can lie past the last page. The check is needed because the current page's name
  // is read below, and the selected module may have been found on a different page.
  const bool hasPage = context_.pageIndex() < layout.pages.size();
  if (found && hasPage) {
    const Module module = *found;  // the deck may change under a commit; rows keep their copy
    const std::string id = module.id;
    const std::string currentPage = layout.pages[context_.pageIndex()].name;

    auto* content = new QWidget;
    paintDark(content);
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(32);
    columns->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    std::vector<QWidget*> rows;
    EditorContext& context = context_;
    // Copied into each callback, which runs long after this function has returned. It therefore
    // captures the context's address by value and no local variable.
    auto commitEdit = [ctx = &context](DeckEdit edit) { ctx->commit(edit); };

    // Size
    QWidget* sizeRow = nullptr;
    // A row appears when at least one side can vary. A type whose smallest and largest sizes agree
    // in both directions, or that has no bounds, gets none.
    if (auto bounds = moduleSize(module.type);
        bounds && (bounds->minW != bounds->maxW || bounds->minH != bounds->maxH)) {
      const int minW = bounds->minW, minH = bounds->minH;
      // The index counts from the smallest width: with a minimum of 2, a width of 3 selects index
      // 1, and choosing index 2 asks for 4. The height sent along is the one the module had when
      // this row was built; the height popup below works the same way round.
      auto* width = makePopup(numbers(bounds->minW, bounds->maxW), static_cast<int>(module.w - minW),
                              [commitEdit, id, minW, h = module.h](int index) {
                                commitEdit([=](const Layout& d) { return resizeModule(d, id, minW + index, h); });
                              });
      width->setAccessibleName(QStringLiteral("Width"));
      auto* times = plainLabel("×");
      QPalette mutedText = times->palette();
      mutedText.setColor(QPalette::WindowText, themeColor(Theme::muted));
      times->setPalette(mutedText);
      auto* height = makePopup(numbers(bounds->minH, bounds->maxH), static_cast<int>(module.h - minH),
                               [commitEdit, id, minH, w = module.w](int index) {
                                 commitEdit([=](const Layout& d) { return resizeModule(d, id, w, minH + index); });
                               });
      height->setAccessibleName(QStringLiteral("Height"));
      sizeRow = labelRow("Size", sideBySide({width, times, height}, 6));
    }
    // Each branch below has to call this, since the row is already built by now and would
    // otherwise never reach a layout.
    auto addSize = [&] {
      if (sizeRow) rows.push_back(sizeRow);
    };
    auto addTitle = [&] {
      rows.push_back(
          labelRow("Title", makeTextField(module.title.value_or(""), "", [commitEdit, id](const std::string& t) {
                     commitEdit([=](const Layout& d) { return setTitle(d, id, t); });
                   })));
    };
    auto addNote = [&] {
      auto it = widgetNotes().find(module.type);
      if (it != widgetNotes().end()) rows.push_back(noteLabel(it->second));
    };

    const std::string& type = module.type;
    if (type == "key") {
      addTitle();
      addSize();
      rows.push_back(labelRow("Hint", makeTextField(module.hint.value_or(""), "Small text under the title",
                                                    [commitEdit, id](const std::string& t) {
                                                      commitEdit([=](const Layout& d) { return setHint(d, id, t); });
                                                    })));
      rows.push_back(labelRow(
          "Icon",
          makePopup(iconChoiceTitles(), static_cast<int>(iconChoiceIndex(module.icon)), [commitEdit, id](int index) {
            commitEdit([=](const Layout& d) { return setIcon(d, id, static_cast<std::size_t>(index)); });
          })));
      // The action editor returns its rows together with pointers to the recorder and the status
      // line inside them, either of which may be null. They are kept so that startPendingRecording
      // and setMacroStatusText can reach them later.
      auto action = makeActionEditor(module, context_, services_, macroStatusText_);
      rows.insert(rows.end(), action.rows.begin(), action.rows.end());
      recorder_ = action.recorder;
      macroStatus_ = action.macroStatus;
    } else if (type == "folder") {
      addTitle();
      addSize();
      // The callback keeps this very list, so the index it receives names the page the user saw
      // even if the deck's pages have changed since.
      auto names = folderTargetChoices(layout, currentPage);
      // Stays at the first row when the folder has no page or its page is not among the choices.
      int selected = 0;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (module.page && names[i] == *module.page) {
          selected = static_cast<int>(i);
          break;
        }
      rows.push_back(labelRow("Opens", makePopup(names, selected, [commitEdit, id, names](int index) {
                                commitEdit([=](const Layout& d) {
                                  return setFolderPage(d, id, static_cast<std::size_t>(index), names);
                                });
                              })));
    } else if (type == "display") {
      addTitle();
      addSize();
    } else if (type == "ai") {
      addSize();
      const auto& agents = agentChoiceRows();
      std::vector<std::string> titles;
      for (const auto& row : agents) titles.push_back(row.title);
      rows.push_back(labelRow("Agent", makePopup(titles, static_cast<int>(textChoiceIndex(agents, module.agent)),
                                                 [commitEdit, id](int index) {
                                                   commitEdit([=](const Layout& d) {
                                                     return setAgent(d, id, static_cast<std::size_t>(index),
                                                                     textChoiceValues(agentChoiceRows()));
                                                   });
                                                 })));
    } else if (type == "clock") {
      addSize();
      // Row 1 is selected when the stored value is true, and row 0 in every other case.
      rows.push_back(labelRow(
          "Seconds", makePopup(secondsChoiceTitles(), module.seconds == true ? 1 : 0, [commitEdit, id](int index) {
            commitEdit([=](const Layout& d) { return setSeconds(d, id, static_cast<std::size_t>(index)); });
          })));
      // The module's own zone goes into building the choices. Titles, values and the selected row
      // are then taken from this one list in step, so an index means the same row in all three.
      auto zones = zoneChoiceRows(module.zone);
      std::vector<std::string> cities;
      // Copied into the callback, so setZone resolves the index against the rows that were shown.
      std::vector<std::pair<std::optional<std::string>, std::string>> zoneRows;
      int selected = 0;
      for (std::size_t i = 0; i < zones.size(); ++i) {
        cities.push_back(zones[i].title);
        zoneRows.emplace_back(zones[i].value, zones[i].title);
        if (zones[i].value == module.zone) selected = static_cast<int>(i);
      }
      rows.push_back(labelRow("Second time zone", makePopup(cities, selected, [commitEdit, id, zoneRows](int index) {
                                commitEdit([=](const Layout& d) {
                                  return setZone(d, id, static_cast<std::size_t>(index), zoneRows);
                                });
                              })));
      addNote();
    } else if (type == "water") {
      addSize();
      std::vector<std::string> titles;
      for (int minutes : waterIntervals()) titles.push_back(waterIntervalTitle(minutes));
      rows.push_back(
          labelRow("Remind every",
                   makePopup(titles, static_cast<int>(waterIntervalIndex(module.every)), [commitEdit, id](int index) {
                     commitEdit([=](const Layout& d) { return setEvery(d, id, static_cast<std::size_t>(index)); });
                   })));
      addNote();
    } else if (type == "timer") {
      addSize();
      // A module without a stored length counts as having the default one, both for the selected
      // row and as the starting text of the prompt.
      const std::int64_t length = module.length.value_or(defaultFocusLength);
      auto titles = focusLengthTitles(module.length);
      int selected = static_cast<int>(focusPresets().size());  // the extra row of a length off the presets
      for (std::size_t i = 0; i < focusPresets().size(); ++i)
        if (focusPresets()[i] == length) selected = static_cast<int>(i);
      // The number of rows depends on whether the length is a preset, and the last row is the one
      // that asks for a length. The callback needs the count to recognise it.
      const int count = static_cast<int>(titles.size());
      // Captures the inspector itself, since the handler also needs the prompt and rebuild. The
      // destructor deletes the panel, so the popup does not outlive it.
      rows.push_back(labelRow("Focus length", makePopup(titles, selected, [this, id, length, count](int index) {
                                focusLengthChosen(id, index, length, count);
                              })));
      const auto& starts = timerStartChoices();
      std::vector<std::string> startTitles;
      for (const auto& row : starts) startTitles.push_back(row.title);
      rows.push_back(labelRow(
          "When you press Start",
          makePopup(startTitles, static_cast<int>(textChoiceIndex(starts, module.start)), [commitEdit, id](int index) {
            commitEdit([=](const Layout& d) {
              return setStart(d, id, static_cast<std::size_t>(index), textChoiceValues(timerStartChoices()));
            });
          })));
      addNote();
    } else if (type == "shortcuts") {
      addSize();
      addNote();
      // The button holds its own copy of the function; when none was supplied, a click does
      // nothing.
      auto choose = services_.chooseShortcuts;
      rows.push_back(makeButton("Choose Shortcuts…", [choose] {
        if (choose) choose();
      }));
    } else if (type == "clipboard" || type == "displays") {
      addSize();
      addNote();
    } else {
      // A type not named above can still be resized, if it has bounds that allow it.
      addSize();
    }

    columns->addWidget(makeHeader(module, [this] { removeSelected(); }), 0, Qt::AlignTop | Qt::AlignLeft);
    // The header stands in a column of its own and does not count. Nine rows give starts of 0, 4
    // and 8, so columns of 4, 4 and 1; the min below keeps the last one from reading past the end.
    // No rows give no column.
    for (std::size_t start = 0; start < rows.size(); start += rowsPerColumn) {
      auto* column = new QWidget;
      auto* stack = new QVBoxLayout(column);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(12);
      stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      for (std::size_t i = start; i < std::min(rows.size(), start + rowsPerColumn); ++i) {
        // A wrapping note gets its height for its width only when the layout sizes it.
        auto* label = qobject_cast<QLabel*>(rows[i]);
        stack->addWidget(rows[i], 0, label && label->wordWrap() ? Qt::Alignment() : Qt::AlignLeft);
      }
      columns->addWidget(column, 0, Qt::AlignTop | Qt::AlignLeft);
    }
    // Takes up the spare width, so the columns stay together at the left.
    columns->addStretch(1);

    content_ = content;
    // Stretch and alignment can be given only through a box layout; a layout of another kind
    // brought by the host takes the bare widget.
    if (auto* box = qobject_cast<QBoxLayout*>(host_->layout()))
      box->addWidget(content, 1, Qt::AlignTop | Qt::AlignLeft);
    else
      host_->layout()->addWidget(content);
    // Made visible before the focus is put back, because a hidden widget cannot hold the keyboard
    // focus.
    content->show();
    shown_ = true;
  }
  if (spot) restoreFocus(host_, *spot);
  // Reached on every path, also when no module is shown, so a pending id is used up by this
  // rebuild and cannot start a recording in a later one.
  startPendingRecording();
  return shown_;
}

// Two empty ids would compare equal, but that does no harm: a recorder exists only when rebuild
// found a selected module. An id that does not match is dropped all the same.
void ModuleInspector::startPendingRecording() {
  if (recorder_ && recordId_ == context_.selectedId()) recorder_->startRecording();
  recordId_.reset();
}

// The id is copied out first, so the edit does not depend on the selection staying as it is. The
// second function gives the commit an empty id as the selection to follow the removal.
void ModuleInspector::removeSelected() {
  if (!context_.selectedId()) return;
  const std::string id = *context_.selectedId();
  context_.commit([id](const Layout& d) { return removeModule(d, id); }, [] { return std::optional<std::string>(); });
}

// Rows are the presets, then perhaps the module's own length, then the row that prompts. With 3
// presets and a length off them there are 5 rows: 0 to 2 commit a preset, 3 does nothing and 4
// prompts. With a preset length there are 4 rows, and row 3 prompts.
void ModuleInspector::focusLengthChosen(const std::string& id, int index, std::int64_t length, int rowCount) {
  const int presets = static_cast<int>(focusPresets().size());
  if (index < presets) {
    context_.commit([id, index](const Layout& d) { return setFocusPreset(d, id, static_cast<std::size_t>(index)); });
    return;
  }
  if (index != rowCount - 1) return;  // the module's own length, already stored
  auto typed = services_.promptForText("Focus length", "Minutes, 1 to 180", std::to_string(length));
  if (!typed) {
    // Nothing was committed, so no reload follows; rebuilding sets the popup back from the prompt
    // row to the stored length.
    rebuild();
    return;
  }
  if (auto minutes = parseFocusMinutes(*typed)) {
    context_.commit([id, m = *minutes](const Layout& d) { return setFocusLength(d, id, m); });
    return;
  }
  // The typed text gave no usable number of minutes. The message is shown and the popup goes back
  // to the stored length, as after a cancel.
  context_.showError(focusLengthRangeMessage());
  rebuild();
}

}  // namespace kestrune::editor
