/*
 * Carries a signal into the Qt event loop over a socket pair: onSignal writes the signal number as
 * one byte, and the notifier's slot reads it, logs it and quits. The descriptors are shared by the
 * whole process, so only one QuitSignals may live at a time.
 */
#include "app/QuitSignals.h"

#include <QCoreApplication>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Logging.h"

namespace kestrune::app {

namespace {
// The handler may only write a byte; the event loop reads it.
int wakeFds[2] = {-1, -1};

void onSignal(int signo) {
  // write can change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] auto n = ::write(wakeFds[0], &byte, 1);
  errno = saved;
}
}  // namespace

QuitSignals::QuitSignals() {
  // On failure no handler is installed, and both signals keep their previous action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, wakeFds) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(wakeFds[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [] {
    char byte = 0;
    if (::read(wakeFds[1], &byte, 1) == 1)
      logInfo(lcApp(), std::string(byte == SIGINT ? "SIGINT" : "SIGTERM") + " received: closing down");
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // The handlers go first, then the notifier, so that neither uses a closed descriptor.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  notifier_.reset();
  if (wakeFds[0] >= 0) {
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
  }
}

}  // namespace kestrune::app
