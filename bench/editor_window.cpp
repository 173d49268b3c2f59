// Speed of the deck editor window over the real server (fake desktop backends, deck.json
// in a temporary folder): opening the window on the starter deck, up to its first
// picture (aim: under 300 ms), and one committed edit, from the module dropped on the
// canvas to the new deck.json renamed into place and the window following the reload.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "editor/GridView.h"
#include "editor/window/DeckWindowController.h"
#include "server/Server.h"
#include "testing/FakeDesktop.h"
#include "testing/MemorySettingsStore.h"
#include "testing/StandIns.h"

using namespace kestrune;

namespace {

// A server over the fakes with the starter deck in a fresh folder, removed at the end.
struct ServerOnDisk {
  ServerOnDisk() {
    std::random_device rd;
    folder = std::filesystem::temp_directory_path() / ("kestrune-bench-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    desktop.workspace.installed = {"Finder", "Safari", "Notes", "Terminal", "Calculator"};
    auto neighbours = standin::makeStandIns(nullptr, settings);
    platform::addDesktopServices(neighbours, desktop, settings);
    deck = std::make_unique<LoadedDeck>(folder);
    server = std::make_unique<Server>(std::move(neighbours), *deck, settings, desktop.workspace);
    deck->reload();
  }
  ~ServerOnDisk() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  editor::DeckWindowController::Sources sources() {
    return {.installedApps = [this] { return desktop.workspace.installed; },
            .soundOutputs =
                [] {
                  return std::vector<editor::LibraryOutput>{{"speakers", "Speakers"}};
                }};
  }

  std::filesystem::path folder;
  platform::MemorySettingsStore settings;
  platform::FakeDesktop desktop{nullptr};
  std::unique_ptr<LoadedDeck> deck;
  std::unique_ptr<Server> server;
};

void openEditorWindow(benchmark::State& state) {
  ServerOnDisk setup;
  for (auto _ : state) {
    auto window =
        std::make_unique<editor::DeckWindowController>(*setup.deck, setup.server->macroProgressed, setup.sources());
    window->showWindow();
    QImage first = window->centralWidget()->grab().toImage();
    benchmark::DoNotOptimize(first.constBits());
    state.PauseTiming();
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(openEditorWindow)->Unit(benchmark::kMillisecond);

void commitOneEdit(benchmark::State& state) {
  ServerOnDisk setup;
  editor::DeckWindowController window(*setup.deck, setup.server->macroProgressed, setup.sources());
  editor::GridView* canvas = window.grid();
  bool right = true;
  for (auto _ : state) {
    // The microphone key dropped one cell over and back: each drop is one saved edit.
    canvas->onMove("mic", right ? 1 : 0, 2);
    right = !right;
  }
  if (!window.errorLabel()->text().isEmpty()) state.SkipWithError(window.errorLabel()->text().toStdString().c_str());
}
BENCHMARK(commitOneEdit)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
