/*
 * Stands in for the windows when there is no display: pairing texts and deck errors are printed to
 * the stream given at construction, while alerts, messages and unanswerable questions become log
 * warnings. The shell hands out two panels. The pairing panel prints its content once on show()
 * and then runs a one-second timer that watches for expiry; the permissions panel shows nothing
 * and only passes row changes on. The stream is borrowed, never closed here, and must outlive the
 * shell and its pairing panels.
 */
#include "app/TerminalShell.h"

#include <QPointer>
#include <QTimer>

#include "app/PairingTexts.h"
#include "app/QrCode.h"
#include "platform/Clock.h"
#include "platform/Logging.h"
#include "server/PairingCodes.h"

namespace kestrune::app {

namespace {

// Flushed after each text, because a stream that goes to a pipe or file is fully buffered and the
// code would otherwise sit in the buffer while it runs out.
void print(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

class TerminalPairingPanel : public QObject, public PairingPanelView {
 public:
  TerminalPairingPanel(std::FILE* out, const PairWindow& window, std::function<void()> onClose)
      : out_(out), code_(window.code), expires_(window.expires), onClose_(std::move(onClose)) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
  }
  ~TerminalPairingPanel() override { timer_.stop(); }

  void show() override {
    const std::string payload = kPairPayloadPrefix + code_;
    std::string text = std::string("\n") + kPairTitle + "\n\n" + kPairScan + "\n\n";
    // Without a QR code the panel is still usable, since the typed form of the code follows in
    // either case.
    if (auto qr = encodeQr(payload))
      text += qrHalfBlocks(*qr);
    else
      text += "(no QR code could be made)\n";
    text += std::string("\n") + kPairType + "\n" + groupedCode(code_) + "\n\n";
    last_ = countdownText(secondsLeft(expires_, platform::SystemClock::shared().monotonic()));
    text += last_ + "\n" + kPairFooter + "\n";
    print(out_, text);
    timer_.start();
  }

  // The countdown stops first, so that no expiry text can follow the success text. The panel is
  // the context object of the delayed close, so destroying it within those 1.5 seconds cancels the
  // call.
  void showPaired(const std::string& name) override {
    timer_.stop();
    print(out_, pairedText(withoutControls(name)) + "\n");
    QTimer::singleShot(1500, this, [this] { close(); });
  }

  // May be called more than once, for instance by the owner and then by the delayed call from
  // showPaired(); onClose_ runs only the first time. It comes last, after the state is settled,
  // and no member is touched after it.
  void close() override {
    if (closed_) return;
    closed_ = true;
    timer_.stop();
    if (onClose_) onClose_();
  }

 private:
  // Only the change to the expired state is printed: a line every second would bury
  // the code.
  void tick() {
    // At zero the timer stops itself, which is what keeps the expiry text from being printed again
    // each second.
    const int s = secondsLeft(expires_, platform::SystemClock::shared().monotonic());
    if (s > 0) return;
    timer_.stop();
    print(out_, std::string(kPairExpired) + "\n" + kPairRenewOnTerminal + "\n");
  }

  std::FILE* out_;
  std::string code_;
  double expires_;
  std::function<void()> onClose_;
  QTimer timer_;
  std::string last_;
  bool closed_ = false;
};

// Nobody can look at a permissions panel without a display: it keeps its rows, reports
// their changes to the iPads and is never visible.
class HiddenPermsPanel : public PermsPanelView {
 public:
  // Equal rows return early, so onChange means a real difference. The new rows are stored before
  // the call.
  void setRows(const std::vector<std::string>& rows) override {
    if (rows == rows_) return;
    rows_ = rows;
    if (onChange) onChange();
  }
  void show(const std::optional<std::string>&) override {}
  void close() override {
    if (onClose) onClose();
  }
  bool isVisible() const override { return false; }

 private:
  std::vector<std::string> rows_;
};

}  // namespace

// The renew callback is dropped, as this panel reads no input and has nothing that could trigger
// it.
std::unique_ptr<PairingPanelView> TerminalShell::makePairingPanel(const PairWindow& window,
                                                                  std::function<void()> onClose,
                                                                  std::function<void()>) {
  return std::make_unique<TerminalPairingPanel>(out_, window, std::move(onClose));
}

std::unique_ptr<PermsPanelView> TerminalShell::makePermsPanel(
    std::function<void(const std::string&, std::function<void()>)>) {
  return std::make_unique<HiddenPermsPanel>();
}

void TerminalShell::pairingNotStored() {
  logWarning(lcPairing(), "a right pairing code was refused: the secret store did not keep the pairing");
  print(out_, std::string(kPairNoKeyring) + "\n");
}

// Acts on transitions only. A first error is printed, the same error again is ignored, a different
// one is printed, and its end gives one "loads again" line; no error at startup prints nothing.
void TerminalShell::deckErrorChanged(const std::optional<std::string>& error) {
  if (error == deckError_) return;
  // Must be read before deckError_ is overwritten, or the end of an error could not be told.
  const bool had = deckError_.has_value();
  deckError_ = error;
  std::string text;
  if (error)
    text = "deck.json error: " + withoutControls(*error);
  else if (had)
    text = "deck.json loads again: the deck error is gone.";
  else
    return;
  logWarning(lcApp(), text);
  print(out_, text + "\n");
}

void TerminalShell::showAlert(const std::string& text) { logWarning(lcApp(), withoutControls(text)); }

// False stands for the second button, whose title goes into the log line as the answer given.
bool TerminalShell::ask(const std::string& message, const std::string&, const std::string&,
                        const std::string& secondButton) {
  logWarning(lcApp(), "no display to ask \u201C" + withoutControls(message) + "\u201D: answered \u201C" + secondButton +
                          "\u201D");
  return false;
}

void TerminalShell::showMessage(const std::string& message, const std::string& info, bool) {
  logWarning(lcApp(), withoutControls(message) + " " + withoutControls(info));
}

}  // namespace kestrune::app
