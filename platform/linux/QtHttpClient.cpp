/*
 * Sends one HTTPS request at a time through Qt's network manager and turns each result into a
 * single call of the caller's callback. A request is first moved to this object's thread, then
 * checked, and only then started. From there the reply's signals share one Transfer: arriving data
 * is added to it, while the deadline, the size cap or a bad redirect records a reason in it and
 * aborts. The finished handler reads that record last and builds the HttpReply from it.
 */
#include "platform/linux/QtHttpClient.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

#ifndef KESTRUNE_VERSION
#define KESTRUNE_VERSION "0"
#endif

namespace kestrune::platform {

namespace {

// A request in flight: the body counted so far and why it was stopped, if it was.
struct Transfer {
  QByteArray body;
  std::optional<std::string> error;
  std::size_t cap = 0;
  // Emptied just before it is called, which is how the finished handler knows the answer was
  // already given.
  std::function<void(const HttpReply&)> done;
};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
bool hasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Whether a failed reply still brought a whole HTTP answer (Qt reports 4xx and 5xx
// statuses as errors of the content and server ranges). Below 400 such an error is a
// body that could not be read, such as one whose compression is broken.
bool isStatusOnly(QNetworkReply::NetworkError e, int status) {
  return e == QNetworkReply::NoError ||
         (status >= 400 && ((e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
                            (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError)));
}

}  // namespace

QtHttpClient::QtHttpClient(QObject* parent) : QObject(parent) {}

QtHttpClient::QtHttpClient(QList<QSslCertificate> extraAuthorities, QUrl origin, QObject* parent)
    : QtHttpClient(parent) {
  extraAuthorities_ = std::move(extraAuthorities);
  // Any other origin is dropped, and origin_ stays invalid, so requests go to their own address.
  if (origin.isValid() && origin.scheme() == "https") origin_ = std::move(origin);
}

QByteArray QtHttpClient::userAgent() { return QByteArrayLiteral("Kestrune/" KESTRUNE_VERSION " (Linux)"); }

// Matches parts of names in any case, so "X-Api-Key" counts through "key". A harmless name that
// contains one of the words counts too and merely loses its redirects.
bool QtHttpClient::isCredentialHeader(const std::string& name) {
  const auto n = lower(name);
  for (const char* word : {"auth", "cookie", "token", "key", "secret", "session", "password", "credential"})
    if (n.find(word) != std::string::npos) return true;
  return false;
}

void QtHttpClient::send(const HttpRequest& request, std::function<void(const HttpReply&)> done) {
  // The network manager lives on this object's thread; a request from elsewhere is
  // started there.
  if (QThread::currentThread() != thread()) {
    // The request is copied, since the caller's reference may be gone when the queued call runs.
    QMetaObject::invokeMethod(
        this, [this, request, done = std::move(done)]() mutable { send(request, std::move(done)); },
        Qt::QueuedConnection);
    return;
  }
  // Answers through the event loop, so a refusal arrives after send has returned. It moves the
  // callback away, so send must return right after it.
  auto refuse = [this, &done](std::string why) {
    QTimer::singleShot(0, this, [done = std::move(done), why = std::move(why)] {
      HttpReply reply;
      reply.error = why;
      done(reply);
    });
  };

  QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty())
    return refuse("refused: not an https address");
  bool credential = false;
  for (const auto& [name, value] : request.headers) {
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value)) return refuse("refused: malformed header");
    credential = credential || isCredentialHeader(name);
  }
  // Comes after the https check, so the request's own address must pass even when it is replaced.
  // An origin without a port gives -1, which clears the port of the address.
  if (origin_.isValid()) {
    url.setScheme(origin_.scheme());
    url.setHost(origin_.host());
    url.setPort(origin_.port());
  }

  QNetworkRequest req(url);
  auto ssl = QSslConfiguration::defaultConfiguration();
  if (!extraAuthorities_.isEmpty()) ssl.addCaCertificates(extraAuthorities_);
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  req.setSslConfiguration(ssl);
  // With the manual policy a redirect ends the reply, and the finished handler reports it as
  // refused. With the other, Qt waits at each hop until the redirected handler allows it.
  const bool follow = request.followRedirects && !credential;
  req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   follow ? QNetworkRequest::UserVerifiedRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
  req.setMaximumRedirectsAllowed(5);
  req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // Set before the request's headers, so that a User-Agent among them replaces it.
  req.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
  for (const auto& [name, value] : request.headers)
    req.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));

  const auto verb = QByteArray::fromStdString(request.method);
  QNetworkReply* reply = nullptr;
  if (verb == "GET" && !request.body)
    reply = manager_.get(req);
  else
    reply = manager_.sendCustomRequest(req, verb, QByteArray::fromStdString(request.body.value_or("")));
  // Bounds Qt's own buffer, so that what is held never exceeds the cap by more than a
  // chunk.
  reply->setReadBufferSize(64 * 1024);

  auto transfer = std::make_shared<Transfer>();
  transfer->cap = request.maxBodyBytes;
  transfer->done = std::move(done);
  // The first reason wins. It is recorded before the abort because abort can emit finished before
  // it returns.
  auto stop = [reply, transfer](const char* why) {
    if (transfer->error) return;
    transfer->error = why;
    reply->abort();
  };
  auto drain = [reply, transfer, stop] {
    if (transfer->error) return;
    // A body of exactly the cap passes. With a cap of 1000 and 900 bytes held, a chunk of 200
    // makes 1100 and stops the transfer.
    transfer->body += reply->readAll();
    if (static_cast<std::size_t>(transfer->body.size()) > transfer->cap) stop("body over the size limit");
  };

  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  connect(deadline, &QTimer::timeout, reply, [stop] { stop("timed out"); });
  // Zero or negative timeouts become 1 ms and long ones end at an hour; 0.25 seconds gives 250 ms.
  deadline->start(static_cast<int>(std::clamp(request.timeoutSeconds * 1000.0, 1.0, 3'600'000.0)));

  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, stop] {
    // A declared length over the cap is refused before any of the body is read.
    bool ok = false;
    const auto length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (ok && length > 0 && static_cast<unsigned long long>(length) > transfer->cap) stop("body over the size limit");
  });
  connect(reply, &QNetworkReply::readyRead, reply, drain);
  connect(reply, &QNetworkReply::redirected, reply, [reply, transfer, stop](const QUrl& target) {
    if (target.scheme() != "https") return stop("redirect refused");
    // The body of the redirecting answer must not be mixed into, or counted against, the final
    // one.
    transfer->body.clear();
    emit reply->redirectAllowed();
  });
  connect(reply, &QNetworkReply::finished, this, [reply, transfer, drain] {
    reply->deleteLater();
    if (!transfer->done) return;
    // Takes what is still buffered. This can itself pass the cap, so it must come before the error
    // is looked at.
    drain();
    HttpReply out;
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.status = status.isValid() ? status.toInt() : 0;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
      // Names are lowercased and repeated headers joined: "a" and then "b" become "a, b".
      auto& slot = out.headers[lower(name.toStdString())];
      slot = slot.empty() ? value.toStdString() : slot + ", " + value.toStdString();
    }
    // Our own reason goes before Qt's, which would only report a cancelled operation. A 404 is no
    // error here and keeps its body.
    if (transfer->error) {
      out.error = transfer->error;
    } else if (out.status == 0 || !isStatusOnly(reply->error(), out.status)) {
      out.error = reply->errorString().toStdString();
    } else if (reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
      out.error = "redirect refused";
    }
    if (!out.error) out.body = transfer->body.toStdString();
    auto done = std::move(transfer->done);
    transfer->done = nullptr;
    done(out);
  });
}

}  // namespace kestrune::platform
