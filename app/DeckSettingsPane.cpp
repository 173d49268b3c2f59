/*
 * Lays out one fixed-width column of sections and joins its controls to the callbacks in actions_.
 * A click goes through run(), which queues the callback on the event loop and afterwards calls
 * refresh() to read the state anew. The checkboxes hold no setting of their own: whatever a click
 * did to the mark, that refresh() overwrites it with the stored value.
 */
#include "app/DeckSettingsPane.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SettingsRows.h"

namespace kestrune::app {

DeckSettingsPane::DeckSettingsPane(DeckSettingsActions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
  setFixedWidth(kSettingsPaneWidth);
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(24, 24, 24, 24);
  stack_->setSpacing(18);
  stack_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  auto& s = *stack_;
  // The constructor's parameter was moved from in the initializer list, so quoteHost below has to
  // be read through the member.
  auto& a = actions_;

  addSection(s, "Mac permissions");
  addButtonRow(s, "Open Permissions\u2026",
               "Keys, Calendar, Weather and music need your OK on this Mac. See what is still missing and allow it.",
               [this] { run(actions_.openPermissions); });
  addSeparator(s);

  addSection(s, "AI usage widget");
  addButtonRow(s, "Connect Claude Code\u2026",
               "Shows your Claude limits on the iPad. Adds a small plugin to Claude Code; nothing is sent over the "
               "network. Codex needs nothing.",
               [this] { run(actions_.connectClaude); });
  claude_ = addCheckboxRow(s, "Or read Claude usage from the Keychain",
                           "No plugin needed: Kestrune uses your Claude Code login to ask Anthropic for your limits.",
                           [this] { run(actions_.toggleClaude); });
  addSeparator(s);

  addSection(s, "Clipboard widget");
  clip_ = addCheckboxRow(s, "Keep a clipboard history",
                         "Lists what you copied recently on the iPad. Hidden while the Mac is locked.",
                         [this] { run(actions_.toggleClip); });
  clearClip_ = new QPushButton("Clear History");
  // Inside a dialog Qt makes push buttons auto-default, and Enter could then press this one and
  // clear the history.
  clearClip_->setAutoDefault(false);
  connect(clearClip_, &QPushButton::clicked, this, [this] { run(actions_.clearClipboard); });
  s.addWidget(clearClip_, 0, Qt::AlignLeft);
  addSeparator(s);

  addSection(s, "Motto widget");
  quote_ = addCheckboxRow(
      s, "Get a new quote online each day",
      "From " + QString::fromStdString(a.quoteHost) + "; nothing about you is sent. Off, the iPad uses its own quotes.",
      [this] { run(actions_.toggleQuote); });
  addSeparator(s);

  addSection(s, "Deck");
  undo_ = addButtonRow(s, "Undo Last Change\u2026",
                       "Puts the deck back as it was before the last change saved from the iPad.",
                       [this] { run(actions_.undoLayout); });
  addButtonRow(s, "Reset to Starter Deck\u2026",
               "Starts over with the starter deck. Your current deck is kept as a backup.",
               [this] { run(actions_.reset); });
  refresh();
}

void DeckSettingsPane::refresh() {
  // Without a state callback the defaults apply: the quote box is on, the other two are off, and
  // Clear History and Undo are disabled.
  const DeckSettingsState state = actions_.state ? actions_.state() : DeckSettingsState{};
  if (quote_) quote_->setChecked(state.quote);
  if (clip_) clip_->setChecked(state.clip);
  if (clearClip_) clearClip_->setEnabled(state.clip);
  if (claude_) claude_->setChecked(state.claude);
  if (undo_) undo_->setEnabled(state.undo);
}

void DeckSettingsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
}

void DeckSettingsPane::run(const std::function<void()>& work) {
  // The work may open a modal dialog, and the pane may be deleted before it returns; self is null
  // then and refresh() is skipped. The work is captured by value because the caller's reference
  // points into actions_, which goes with the pane. If the pane is gone before the queued call
  // starts, Qt drops the call.
  QPointer<DeckSettingsPane> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, work] {
        if (work) work();
        if (self) self->refresh();
      },
      Qt::QueuedConnection);
}

}  // namespace kestrune::app
