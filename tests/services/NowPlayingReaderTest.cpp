// The artwork as the iPad gets it: decoded, shrunk and written as JPEG, from downloaded
// bytes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>

#include "live/NowPlayingRules.h"
#include "services/NowPlayingReader.h"

using namespace kestrune;
using namespace kestrune::services;

namespace {

std::string png(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // Fifty stripes with rising red cover the whole width. Each is one pixel wider than w / 50, so
  // rounding leaves no gap of unset pixels when w is not a multiple of 50; the next stripe paints
  // over the overlap.
  for (int n = 0; n < 50; ++n) painter.fillRect(n * w / 50, 0, w / 50 + 1, h, QColor::fromRgbF(n / 50.0f, 0.3f, 0.6f));
  // The painter has to let go of the image before it is saved.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

QImage decoded(const std::string& base64) {
  return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)));
}

}  // namespace

TEST(NowPlayingReader, ArtworkEncoding) {
  auto large = artworkBase64(png(1000, 1000));
  ASSERT_TRUE(large);
  EXPECT_LE(large->size(), artworkTextLimit);
  QImage image = decoded(*large);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 300);
  EXPECT_EQ(image.height(), 300);

  // The longer side is brought to 300 and the other follows: 900 by 300 shrinks by three to 300 by
  // 100.
  QImage wide = decoded(artworkBase64(png(900, 300)).value());
  EXPECT_EQ(wide.size(), QSize(300, 100));
  QImage small = decoded(artworkBase64(png(50, 40)).value());  // never enlarged
  EXPECT_EQ(small.size(), QSize(50, 40));

  EXPECT_EQ(artworkBase64("not an image"), std::nullopt);
  EXPECT_EQ(artworkBase64(""), std::nullopt);

  std::string body = png(100, 100);
  EXPECT_TRUE(artworkFromDownload(200, body));
  // The body is the one accepted above, so the status alone turns it down.
  EXPECT_EQ(artworkFromDownload(304, body), std::nullopt);
  EXPECT_EQ(artworkFromDownload(200, std::nullopt), std::nullopt);
  // The padding brings the size to one byte over the limit, while the image at the front could
  // still be decoded.
  std::string oversized = body + std::string(artworkDownloadLimit + 1 - body.size(), '\0');
  EXPECT_EQ(artworkFromDownload(200, oversized), std::nullopt);
  std::string atLimit = body + std::string(artworkDownloadLimit - body.size(), '\0');
  EXPECT_TRUE(artworkFromDownload(200, atLimit));  // trailing bytes after the image are ignored
}
