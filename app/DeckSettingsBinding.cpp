/*
 * Packs the deck, the server and the settings store into callables for the deck settings, and
 * shows files in the desktop's file manager. The state callable reads its values afresh at each
 * call, so a change made elsewhere appears at the next one.
 */
#include "app/DeckSettingsBinding.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUrl>

#include "app/DesktopOpen.h"
#include "live/AgentUsageRules.h"
#include "live/ClipboardSource.h"
#include "live/QuoteRules.h"
#include "model/TextRules.h"
#include "server/Server.h"

namespace kestrune::app {

DeckSettingsActions deckSettingsActions(const DeckSettingsServices& services) {
  // The callables keep these pointers, not `services`, so the deck, server and settings store must
  // outlive the returned actions. The dialogs are copied into the callables that use them.
  LoadedDeck* deck = &services.deck;
  Server* server = &services.server;
  platform::SettingsStore* settings = &services.settings;
  DeckSettingsActions a;
  a.state = [settings, deck] {
    DeckSettingsState state;
    // A flag never stored means on for the quote, but off for the two that need consent.
    state.quote = settings->flag(fetchQuoteKey).value_or(true);
    state.clip = settings->flag(clipboardHistoryConsentKey).value_or(false);
    state.claude = settings->flag(claudeUsageConsentKey).value_or(false);
    state.undo = deck->hasUndoCopy();
    return state;
  };
  a.openPermissions = services.openPermissions;
  a.connectClaude = [server] { server->connectClaudeCode(); };
  a.toggleClaude = [server] { server->toggleClaudeUsage(); };
  a.toggleClip = [server] { server->toggleClipboardHistory(); };
  a.clearClipboard = [server] { server->clearClipboardHistory(); };
  a.toggleQuote = [server] { server->toggleQuote(); };
  a.undoLayout = [deck, dialogs = services.dialogs] { undoLastChange(*deck, dialogs); };
  a.reset = [deck, dialogs = services.dialogs] { resetToStarterDeck(*deck, dialogs); };
  a.quoteHost = std::string(quoteServiceHost);
  return a;
}

// Returns before the file manager has answered. If the call fails, for example because no such
// service is on the bus, the event loop later runs the handler, which opens the file's folder
// instead.
void revealInFileManager(const std::filesystem::path& file) {
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
  auto call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{url.toString()} << QString();
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
    if (w->isError()) openWithDesktop(folder.toString());
    // The watcher has no parent, so it must free itself; deleteLater puts that off until its own
    // signal has been handled.
    w->deleteLater();
  });
}

}  // namespace kestrune::app
