#include "server/ConsentHandler.h"

#include <QPointer>

#include "live/AgentUsageRules.h"
#include "live/ClipboardSource.h"
#include "live/QuoteRules.h"
#include "platform/Background.h"
#include "platform/Logging.h"
#include "server/ConnectorInstall.h"

namespace kestrune {

namespace {

constexpr const char* kClipboardOffText =
    "Clipboard history is off. Turn it on in Edit Deck \u203A Settings (the gear) on your Mac.";

}  // namespace

std::optional<Message> ConsentHandler::clipboardMessage() const {
  auto& n = s_.services();
  if (!hasClipboardWidget(s_.deck().pages)) return std::nullopt;
  Message m("clipboard");
  if (n.clipboard->consent().value_or(false)) {
    if (auto blocked = n.clipboard->blocked())
      m.error = *blocked;
    else
      m.clips = n.clipboard->clipItems();
  } else {
    m.error = kClipboardOffText;
  }
  return m;
}

void ConsentHandler::sendClipboard() {
  if (!s_.hasClients()) return;
  if (auto m = clipboardMessage()) s_.broadcast(*m);
}

void ConsentHandler::toggleClipboardHistory() {
  auto& n = s_.services();
  if (n.clipboard->consent().value_or(false)) {
    s_.settings().set(clipboardHistoryConsentKey, false);
    n.clipboard->clearHistory();
    n.clipboard->updated.notify();
  } else {
    n.clipboard->askConsent();
  }
  sendClipboard();
}

void ConsentHandler::toggleQuote() {
  auto& settings = s_.settings();
  auto stored = settings.flag(fetchQuoteKey);
  bool nowOn = !stored.value_or(true);
  settings.set(fetchQuoteKey, nowOn);
  if (!nowOn) {
    for (const char* key : {quoteTextKey, quoteAuthorKey, quoteDayKey}) settings.remove(key);
    return;
  }
  s_.services().quotes->refresh(s_.now());
}

void ConsentHandler::toggleClaudeUsage() {
  auto& n = s_.services();
  if (n.agents->consent().value_or(false))
    s_.settings().set(claudeUsageConsentKey, false);
  else
    n.agents->askConsent();
  n.agents->refresh(true);
}

void ConsentHandler::connectClaudeCode() {
  auto& n = s_.services();
  if (!n.shell->ask(std::string(connectorQuestion), std::string(connectorQuestionInfo),
                    std::string(connectorConnectButton), std::string(connectorNotNowButton)))
    return;
  const auto deckFile = s_.loadedDeck().files().deckFileURL();
  if (auto error = copyConnector(connectorResourceFolder(), deckFile)) {
    n.shell->showAlert(*error);
    return;
  }
  const auto target = connectorTarget(deckFile);
  std::string commands = connectorCommandsText(target);
  QPointer<QObject> alive(&s_.guard());
  ConsentHandler* handler = this;
  // The runner stays with the install even when the server ends while it runs.
  runInBackground<ConnectorInstallOutcome>(
      [runner = n.processes, target] {
        return runner ? runConnectorInstall(*runner, target) : ConnectorInstallOutcome{};
      },
      [alive, handler, commands](ConnectorInstallOutcome outcome) {
        if (alive) handler->connectorInstalled(outcome.done, commands, outcome.errorOutput);
      });
}

void ConsentHandler::connectorInstalled(bool done, const std::string& commands, const std::string& errorOutput) {
  // The alert is modal: the program may end the server while it is open.
  QPointer<QObject> alive(&s_.guard());
  auto& n = s_.services();
  ShellService& shell = *n.shell;
  if (done) {
    shell.showMessage(std::string(connectorDoneTitle), std::string(connectorDoneInfo), false);
  } else {
    logWarning(lcServer(), "the Claude Code connector could not be installed");
    shell.showMessage(std::string(connectorFailedTitle), connectorFailureInfo(commands, errorOutput), true);
  }
  if (alive) s_.services().agents->refresh(false);
}

void ConsentHandler::offerAfterReload() {
  if (hasClipboardWidget(s_.deck().pages) && !s_.services().clipboard->consent())
    later(&ConsentHandler::offerClipboardHistory);
  offerConnectorIfNeeded();
}

// Questions are modal: they are asked from the event loop, never inside a reload.
void ConsentHandler::later(void (ConsentHandler::*step)()) {
  QPointer<QObject> alive(&s_.guard());
  ConsentHandler* handler = this;
  QMetaObject::invokeMethod(
      &s_.guard(),
      [alive, handler, step] {
        if (alive) (handler->*step)();
      },
      Qt::QueuedConnection);
}

// Asks for the clipboard history consent unless an answer was stored since the offer was
// queued (another reload in the same turn asked already), then sends the clipboard.
void ConsentHandler::offerClipboardHistory() {
  auto& clipboard = *s_.services().clipboard;
  if (clipboard.consent()) return;
  clipboard.askConsent();
  sendClipboard();
}

// The one-time offer of the Claude Code usage connector: made when the deck shows Claude
// usage, no usable usage file is there and Claude is on this computer.
void ConsentHandler::offerConnectorIfNeeded() {
  auto& settings = s_.settings();
  auto& agents = *s_.services().agents;
  if (!usesClaudeAgent(s_.deck().pages) || settings.flag("connectorOffered").value_or(false)) return;
  if (agents.hasClaudeUsageFile() || !agents.isInstalled("claude")) return;
  settings.set("connectorOffered", true);
  later(&ConsentHandler::connectClaudeCode);
}

}  // namespace kestrune
