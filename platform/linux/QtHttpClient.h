#pragma once
// HTTPS over Qt Network. Certificates are always checked (against the system's
// authorities, plus any given to one client); there is no way to turn that off. Each
// request runs under a total deadline, its body is counted while it arrives and the
// request aborted as soon as it passes the cap, and a redirect is followed only when the
// request asks for it, carries no credential, and the target is https too. Cookies are
// neither stored nor sent. Nothing is logged: the caller decides what a failure says.
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include "platform/HttpClient.h"

namespace kestrune::platform {

class QtHttpClient : public QObject, public HttpClient {
  Q_OBJECT

 public:
  // Trusts the system's certificate authorities.
  explicit QtHttpClient(QObject* parent = nullptr);
  // Also trusts `extraAuthorities` (for this client only), and, when `origin` is set
  // (an https address), sends every request to that scheme, host and port instead of
  // the one in its address, keeping path and query. Tests use it for a local server
  // with a certificate of their own.
  QtHttpClient(QList<QSslCertificate> extraAuthorities, QUrl origin, QObject* parent = nullptr);

  void send(const HttpRequest& request, std::function<void(const HttpReply&)> done) override;

  // The User-Agent sent unless a request names its own.
  static QByteArray userAgent();
  // True for a header name that carries a credential (such requests never follow a
  // redirect).
  static bool isCredentialHeader(const std::string& name);

 private:
  QNetworkAccessManager manager_;
  QList<QSslCertificate> extraAuthorities_;
  QUrl origin_;
};

}  // namespace kestrune::platform
