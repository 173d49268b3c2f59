#pragma once
// QR codes of short texts (libqrencode, error correction level M, 8-bit bytes), drawn as
// an image for the pairing window and as Unicode half blocks for a terminal.
#include <QImage>

#include <optional>
#include <string>
#include <vector>

namespace kestrune::app {

struct QrMatrix {
  int size = 0;            // modules per side, without the quiet zone
  std::vector<bool> dark;  // row by row
  bool at(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size && dark[y * size + x]; }
};

// Nothing when the text cannot be encoded (too long, or the encoder failed).
std::optional<QrMatrix> encodeQr(const std::string& text);

// Black modules on white with a 4-module quiet zone, each module scale pixels wide.
QImage qrImage(const QrMatrix& qr, int scale);

// The code for a terminal with a dark background: light modules (and the quiet zone) are
// drawn, dark ones are left blank; each character holds two rows, so the code stays
// about square. Lines end with "\n".
std::string qrHalfBlocks(const QrMatrix& qr);

}  // namespace kestrune::app
