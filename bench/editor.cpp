// Speed of the editor canvas: a full page of 48 tiles drawn off screen at the editor
// window's size. The canvas redraws on every step of a drag, so this bounds how smooth
// moving and resizing feel (aim: well under 4 ms a frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "editor/GridView.h"

using namespace kestrune;

namespace {

Page fullPageOfKeys() {
  Page page;
  page.name = "Full";
  int n = 0;
  const char* icons[] = {"mic", "speaker", "play", "search", "lock", "globe", "gear", "moon"};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      Module m = placedModule("k" + std::to_string(n), "key", x, y);
      m.title = "Key " + std::to_string(n);
      m.icon = icons[n % 8];
      m.action = Action{"media", "playpause", {}, {}, {}};
      page.modules.push_back(m);
      ++n;
    }
  return page;
}

// Keys and widgets mixed, as a real page: every face kind once, keys in the rest.
Page mixedPage() {
  Page page;
  page.name = "Mixed";
  const char* widgets[] = {"clock", "weather",    "calendar", "volume", "stats",     "timer",    "water",
                           "ai",    "nowplaying", "todo",     "motto",  "clipboard", "messages", "displays"};
  int n = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool widget = (x % 2 == 0) && n < 14 * 2;
      Module m = placedModule("m" + std::to_string(n), widget ? widgets[(n / 2) % 14] : "key", x, y);
      m.title = "M" + std::to_string(n);
      if (!widget) m.action = Action{"hotkey", "cmd+c", {}, {}, {}};
      page.modules.push_back(m);
      ++n;
    }
  return page;
}

void drawPage(benchmark::State& state, const Page& page) {
  editor::GridView view;
  view.resize(1240, 880);
  view.page = page;
  view.selectedId = page.modules.front().id;
  QImage image(1240, 880, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    view.paintGrid(painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void drawFullPageOfKeys(benchmark::State& state) { drawPage(state, fullPageOfKeys()); }
BENCHMARK(drawFullPageOfKeys)->Unit(benchmark::kMillisecond);

void drawFullMixedPage(benchmark::State& state) { drawPage(state, mixedPage()); }
BENCHMARK(drawFullMixedPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
