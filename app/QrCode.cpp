/*
 * Turns bytes into a square grid of dark and light modules and draws that grid as a grayscale
 * image or as lines of block characters. encodeQr fills the QrMatrix that both drawing functions
 * read. Both surround it with kQuiet light modules on each side.
 */
#include "app/QrCode.h"

#include <qrencode.h>

namespace kestrune::app {

namespace {
constexpr int kQuiet = 4;
}

std::optional<QrMatrix> encodeQr(const std::string& text) {
  // The 8-bit mode keeps the bytes exactly as given (no kanji or case guessing).
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                   0, QR_ECLEVEL_M);
  if (!code) return std::nullopt;
  QrMatrix m;
  m.size = code->width;
  m.dark.resize(static_cast<std::size_t>(m.size) * m.size);
  // libqrencode keeps the colour in the lowest bit of each byte; the higher bits describe the
  // module's role and must be masked off.
  for (int i = 0; i < m.size * m.size; ++i) m.dark[i] = code->data[i] & 1;
  QRcode_free(code);
  return m;
}

QImage qrImage(const QrMatrix& qr, int scale) {
  // A size of 21 at scale 4 gives (21 + 8) * 4 = 116 pixels.
  const int side = (qr.size + 2 * kQuiet) * scale;
  QImage image(side, side, QImage::Format_Grayscale8);
  image.fill(255);
  for (int y = 0; y < qr.size; ++y)
    for (int x = 0; x < qr.size; ++x) {
      if (!qr.at(x, y)) continue;
      for (int dy = 0; dy < scale; ++dy) {
        uchar* line = image.scanLine((y + kQuiet) * scale + dy);
        for (int dx = 0; dx < scale; ++dx) line[(x + kQuiet) * scale + dx] = 0;
      }
    }
  return image;
}

std::string qrHalfBlocks(const QrMatrix& qr) {
  const int from = -kQuiet, to = qr.size + kQuiet;
  std::string out;
  for (int y = from; y < to; y += 2) {
    for (int x = from; x < to; ++x) {
      const bool top = !qr.at(x, y);
      // For size 21, y runs from -4 to 24; that last line has no second row, so its lower half
      // stays blank.
      const bool bottom = y + 1 < to && !qr.at(x, y + 1);
      if (top && bottom)
        out += "\u2588";  // full block
      else if (top)
        out += "\u2580";  // upper half
      else if (bottom)
        out += "\u2584";  // lower half
      else
        out += ' ';
    }
    out += '\n';
  }
  return out;
}

}  // namespace kestrune::app
