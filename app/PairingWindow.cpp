/*
 * Shows one pairing code until it is used, expires or is closed. The constructor lays out the QR
 * picture, the code as text and a hidden renewal button; show() makes the first countdown step,
 * starts the one-second timer and centres the window. Each tick() works out the time left afresh
 * and, once none is left, stops the timer and shows the button. showPaired() puts a success line
 * in place of the countdown and closes the window 1.5 seconds later. Closing goes through
 * closeEvent(), which reports it once.
 */
#include "app/PairingWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "app/PairingTexts.h"
#include "app/QrCode.h"

namespace kestrune::app {

namespace {
QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Texts are never markup here: Qt would otherwise guess.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}
// A wrapping label of fixed width gets the height its text needs: the window's fixed
// size follows the size hints, which do not ask for it.
void fitHeight(QLabel* label) { label->setFixedHeight(std::max(0, label->heightForWidth(label->width()))); }
}  // namespace

// The clock is kept by reference and must outlive the window. The expiry time has to be on the
// scale of its monotonic(), since tick() subtracts one from the other.
PairingWindow::PairingWindow(const PairWindow& window, std::function<void()> onClose, std::function<void()> onRenew,
                             platform::Clock& clock)
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      onClose_(std::move(onClose)),
      onRenew_(std::move(onRenew)),
      expires_(window.expires),
      clock_(clock) {
  setWindowTitle(kPairTitle);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(12);

  auto* scan = plainLabel(kPairScan, this);
  QFont heading = scan->font();
  heading.setPixelSize(15);
  heading.setWeight(QFont::DemiBold);
  scan->setFont(heading);
  layout->addWidget(scan);

  auto* qr = new QLabel(this);
  qr->setFixedSize(240, 240);
  qr->setAlignment(Qt::AlignCenter);
  // Scaling without smoothing keeps the edges of the squares sharp for the camera. If no matrix
  // comes back, the typed code below still works.
  if (auto matrix = encodeQr(kPairPayloadPrefix + window.code))
    qr->setPixmap(
        QPixmap::fromImage(qrImage(*matrix, 10)).scaled(240, 240, Qt::KeepAspectRatio, Qt::FastTransformation));
  else
    qr->setText("No QR code could be made: type the code below.");
  layout->addWidget(qr, 0, Qt::AlignHCenter);

  auto* type = plainLabel(kPairType, this);
  type->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(type);

  auto* code = plainLabel(QString::fromStdString(groupedCode(window.code)), this);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(17);
  mono.setWeight(QFont::DemiBold);
  code->setFont(mono);
  code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(code);

  status_ = plainLabel(QString(), this);
  status_->setWordWrap(true);
  status_->setFixedWidth(300);
  status_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(status_, 0, Qt::AlignHCenter);

  renew_ = new QPushButton(kPairRenew, this);
  renew_->hide();
  connect(renew_, &QPushButton::clicked, this, [this] {
    if (onRenew_) onRenew_();
  });
  layout->addWidget(renew_, 0, Qt::AlignHCenter);

  auto* footer = plainLabel(kPairFooter, this);
  QFont small = footer->font();
  small.setPixelSize(11);
  footer->setFont(small);
  footer->setWordWrap(true);
  footer->setFixedWidth(300);
  footer->setForegroundRole(QPalette::PlaceholderText);
  fitHeight(footer);
  layout->addWidget(footer, 0, Qt::AlignHCenter);

  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &PairingWindow::tick);
  // 340 wide; as tall as the texts need (about 470), growing when "Get a New Code" shows.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

PairingWindow::~PairingWindow() { timer_.stop(); }

// The seconds are rounded up: 74.2 left shows 1:15, and 0.2 still shows 0:01. A late timer event
// does not skew the countdown, because nothing is counted down here.
void PairingWindow::tick() {
  const int s = secondsLeft(expires_, clock_.monotonic());
  status_->setText(QString::fromStdString(countdownText(s)));
  fitHeight(status_);
  if (s > 0) return;
  timer_.stop();
  renew_->show();
  adjustSize();
}

void PairingWindow::show() {
  tick();
  // The step above may already have found the code expired; starting the timer then would undo its
  // stop.
  if (secondsLeft(expires_, clock_.monotonic()) > 0) timer_.start();
  // Placed once laid out: before that its size is Qt's default, not its own.
  layout()->activate();
  adjustSize();
  if (auto* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  QWidget::show();
  raise();
  activateWindow();
}

void PairingWindow::showPaired(const std::string& name) {
  // Stopped first, or the next tick would write the countdown over the success line.
  timer_.stop();
  status_->setText(QString::fromStdString(pairedText(name)));
  fitHeight(status_);
  QPalette palette = status_->palette();
  palette.setColor(QPalette::WindowText, QColor(0x28, 0xA7, 0x45));
  status_->setPalette(palette);
  // The label was set to draw in the placeholder colour, so the green shows only once its role is
  // WindowText.
  status_->setForegroundRole(QPalette::WindowText);
  QPointer<PairingWindow> self(this);
  QTimer::singleShot(1500, this, [self] {
    if (self) self->close();
  });
}

void PairingWindow::close() { QWidget::close(); }

void PairingWindow::closeEvent(QCloseEvent* event) {
  timer_.stop();
  event->accept();
  if (closed_) return;
  // Set before the callback runs, so a close() made from inside it, or the delayed one from
  // showPaired(), is not reported again.
  closed_ = true;
  if (onClose_) onClose_();
}

}  // namespace kestrune::app
