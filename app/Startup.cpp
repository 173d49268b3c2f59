#include "app/Startup.h"

#include <QCoreApplication>

#include "model/DeckStore.h"
#include "model/Log.h"
#include "platform/AppFolder.h"

namespace kestrune::app {

int runApplication(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto folder = platform::currentAppFolder();
  logLine("application folder " + folder.string());
  removeLeftoverTempFiles(folder);
  // The first start writes the starter deck.
  DeckLoad deck = DeckStore(folder).loadDeck();
  if (deck.ok())
    logLine("deck loaded: " + std::to_string(deck.layout->pages.size()) + " pages");
  else
    logLine("deck.json error: " + deck.error);
  logLine("the desktop shell is not part of this build yet");
  return 0;
}

}  // namespace kestrune::app
