// The features that need the user's say-so: the clipboard history on the iPad, the
// Claude usage, the quote of the day, and the install of the Claude Code usage
// connector.
#include <QPointer>

#include "live/AgentUsageRules.h"
#include "live/ClipboardSource.h"
#include "live/QuoteRules.h"
#include "model/Log.h"
#include "server/Background.h"
#include "server/ConnectorInstall.h"
#include "server/Server.h"

namespace kestrune {

namespace {

constexpr const char* kClipboardOffText =
    "Clipboard history is off. Turn it on in Edit Deck \u203A Settings (the gear) on your Mac.";

}  // namespace

// Nothing is sent when the deck has no clipboard widget or no iPad is connected. A consent that
// was never answered is treated like a refusal: both send the off text and no clips.
void Server::sendClipboard() {
  if (!hasClipboardWidget(deck_.pages) || clients_.empty()) return;
  Message m("clipboard");
  if (n_.clipboard->consent().value_or(false)) {
    if (auto blocked = n_.clipboard->blocked())
      m.error = *blocked;
    else
      m.clips = n_.clipboard->clipItems();
  } else {
    m.error = kClipboardOffText;
  }
  // The loop runs over a copy, so a change to clients_ during a send does not disturb the
  // iteration.
  auto targets = clients_;
  for (auto* c : targets) c->sendLine(m);
}

void Server::toggleClipboardHistory() {
  if (n_.clipboard->consent().value_or(false)) {
    settings_.set(clipboardHistoryConsentKey, false);
    // The consent is withdrawn first, then the history is emptied and the listener told, if one is
    // set.
    n_.clipboard->clearHistory();
    if (n_.clipboard->onUpdate) n_.clipboard->onUpdate();
  } else {
    n_.clipboard->askConsent();
  }
  sendClipboard();
}

void Server::toggleQuote() {
  auto stored = settings_.flag(fetchQuoteKey);
  // A missing flag counts as on: with nothing stored the first toggle writes false, and the next
  // one turns that false into true.
  bool nowOn = !stored.value_or(true);
  settings_.set(fetchQuoteKey, nowOn);
  if (!nowOn) {
    // Switching off also drops the stored quote, its author and its day, and returns before the
    // refresh.
    for (const char* key : {quoteTextKey, quoteAuthorKey, quoteDayKey}) settings_.remove(key);
    return;
  }
  n_.quotes->refresh(now());
}

void Server::toggleClaudeUsage() {
  if (n_.agents->consent().value_or(false))
    settings_.set(claudeUsageConsentKey, false);
  else
    n_.agents->askConsent();
  // The refresh runs on both paths, whatever the user answered.
  n_.agents->refresh(true);
}

void Server::connectClaudeCode() {
  if (!n_.shell->ask(std::string(connectorQuestion), std::string(connectorQuestionInfo),
                     std::string(connectorConnectButton), std::string(connectorNotNowButton)))
    return;
  const auto deckFile = store_.deckFileURL();
  // The copy must succeed before the install starts, because the install and the commands shown by
  // hand both use the copied folder.
  if (auto error = copyConnector(connectorResourceFolder(), deckFile)) {
    n_.shell->showAlert(*error);
    return;
  }
  const auto target = connectorTarget(deckFile);
  std::string commands = connectorCommandsText(target);
  // The worker gets only its own copy of the target and never touches the server. The completion
  // goes through this QPointer, which turns null when the server is destroyed, so a late result is
  // dropped.
  QPointer<Server> self(this);
  runInBackground<ConnectorInstallOutcome>([target] { return runConnectorInstall(target); },
                                           [self, commands](ConnectorInstallOutcome outcome) {
                                             if (self)
                                               self->connectorInstalled(outcome.done, commands, outcome.errorOutput);
                                           });
}

void Server::connectorInstalled(bool done, const std::string& commands, const std::string& errorOutput) {
  // The alert is modal: the program may end the server while it is open.
  QPointer<Server> self(this);
  if (done) {
    n_.shell->showMessage(std::string(connectorDoneTitle), std::string(connectorDoneInfo), false);
  } else {
    logLine("the Claude Code connector could not be installed");
    n_.shell->showMessage(std::string(connectorFailedTitle), connectorFailureInfo(commands, errorOutput), true);
  }
  // n_ belongs to the server, so it is read again only if the server outlived the alert.
  if (self) n_.agents->refresh(false);
}

}  // namespace kestrune
