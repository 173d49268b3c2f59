// Copies a text to the X clipboard as a password manager does (plain text marked with
// "x-kde-passwordManagerHint"), prints "ready" and stays the clipboard's owner until it
// is stopped. Usage: test_server_clipwriter TEXT
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  auto* data = new QMimeData;
  data->setText(QString::fromUtf8(argv[1]));
  data->setData("x-kde-passwordManagerHint", "secret");
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
