// kestrune-fetch: makes one HTTPS request for the program and ends. The program runs it
// for each of its requests (platform/linux/ProcessHttpClient), so that the TLS library and
// the reading of what a server sends stay out of the long-running process. It reads one
// request (FetchProtocol) from standard input to its end, makes it with QtHttpClient (the
// system's certificate authorities, its checks, cap and deadline), writes the reply to
// standard output and exits.
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QSslCertificate>
#include <QUrl>

#include "platform/linux/FetchProtocol.h"
#include "platform/linux/QtHttpClient.h"

namespace {

using namespace kestrune::platform;

// A request is the program's own, small; this only stops a runaway writer.
constexpr std::size_t requestLimit = 64u << 20;

std::optional<std::string> readRequest() {
  std::string input;
  char buffer[64 * 1024];
  for (;;) {
    const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n == 0) return input;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    input.append(buffer, static_cast<std::size_t>(n));
    if (input.size() > requestLimit) return std::nullopt;
  }
}

bool writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Ends with the program that asked: a request nobody waits for is not made.
  const auto parent = ::getppid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) return 1;

  QCoreApplication app(argc, argv);
  auto input = readRequest();
  auto order = input ? decodeFetchRequest(*input) : std::nullopt;
  if (!order) {
    HttpReply refused;
    refused.error = "malformed request";
    writeAll(encodeFetchReply(refused));
    return 2;
  }
  std::optional<HttpReply> reply;
  {
    QtHttpClient client(QSslCertificate::fromData(QByteArray::fromStdString(order->route.authoritiesPem)),
                        QUrl(QString::fromStdString(order->route.origin)));
    client.send(order->request, [&reply](const HttpReply& r) {
      reply = r;
      QCoreApplication::quit();
    });
    // The client answers every request, at the latest when its deadline passes.
    QCoreApplication::exec();
  }
  if (!reply) return 3;
  return writeAll(encodeFetchReply(*reply)) ? 0 : 4;
}
