/*
 * Each test on the fixture sends requests over TLS to a local Python server and checks the one
 * reply that comes back. SetUp makes two sets of certificates, starts the server on the first and
 * loads its authority, which the tests hand to the client so that the handshake succeeds. fetch()
 * turns the client's callback into a return value by running the event loop until the reply
 * arrives. A failure shows as a set error and an empty body, while an HTTP error status is an
 * ordinary reply.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>

#include "TestPaths.h"
#include "platform/linux/QtHttpClient.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/SourcesTestSupport.h"
#include "tests/platform/TestCertificates.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::makeCertificates;
using kestrune::sourcestest::pumpUntil;

namespace {

using kestrune::test::app;

class QtHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    // Both sets land in the same folder and only the prefix keeps them apart: "" gives leaf.pem,
    // "other-" gives other-leaf.pem. Only the first set's ca.pem is loaded below, so a server
    // using the second is signed by a stranger.
    ASSERT_TRUE(makeCertificates(dir.path(), "")) << "openssl could not make the test certificates";
    ASSERT_TRUE(makeCertificates(dir.path(), "other-"));
    server = start("");
    ASSERT_TRUE(server && !port.empty()) << "the test server did not start";
    authorities = QSslCertificate::fromPath(QString::fromStdString((dir.path() / "ca.pem").string()));
    ASSERT_EQ(authorities.size(), 1);
  }

  // Starts a server with the prefix's certificate and takes the first line it prints as its port:
  // "" fills port, "other-" fills otherPort. The pointer is not null even if the script failed, so
  // callers check the port for being empty. The caller has to hold the result for as long as it
  // sends requests there.
  std::unique_ptr<ChildProcess> start(const std::string& prefix) {
    auto child = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", KESTRUNE_SOURCE_DIR "/tests/platform/tls_test_server.py",
                                 (dir.path() / (prefix + "leaf.pem")).string(),
                                 (dir.path() / (prefix + "leaf.key")).string()},
        true);
    (prefix.empty() ? port : otherPort) = child->line();
    return child;
  }

  std::string base() const { return "https://127.0.0.1:" + port; }

  // Sends one request and waits for its reply.
  std::optional<HttpReply> fetch(HttpClient& client, HttpRequest request, int waitMs = 15000) {
    // Stays empty if nothing arrives within waitMs, which callers assert on. That is why the check
    // on calls below allows zero as well as one.
    std::optional<HttpReply> reply;
    int calls = 0;
    client.send(request, [&](const HttpReply& r) {
      reply = r;
      ++calls;
    });
    pumpUntil([&] { return reply.has_value(); }, waitMs);
    // Give a second call, which must never come, a moment to show.
    pumpUntil([] { return false; }, 50);
    EXPECT_LE(calls, 1);
    return reply;
  }

  kestrune::testing::TempFolder dir;
  // Declared after dir, so it is destroyed first, while the folder with its certificate and key
  // still exists.
  std::unique_ptr<ChildProcess> server;
  std::string port, otherPort;
  QList<QSslCertificate> authorities;
};

TEST_F(QtHttpClientTest, AnswersWithStatusBodyAndHeaders) {
  QtHttpClient client(authorities, QUrl());
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  // A 500 or 404 still counts as an answer: status and body come through and error stays unset.
  for (const auto& c : std::vector<Case>{{"/ok", 200, "hello"}, {"/fail", 500, "broken"}, {"/missing", 404, ""}}) {
    HttpRequest request;
    request.url = base() + c.path;
    auto reply = fetch(client, request);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->status, c.status) << c.path;
    EXPECT_EQ(reply->body, c.body) << c.path;
    EXPECT_FALSE(reply->error) << c.path << ": " << reply->error.value_or("");
  }
  HttpRequest request;
  request.url = base() + "/ok";
  EXPECT_EQ(fetch(client, request)->headers["x-test"], "yes");
}

TEST_F(QtHttpClientTest, ABodyThatCannotBeDecodedIsAFailure) {
  QtHttpClient client(authorities, QUrl());
  HttpRequest request;
  request.url = base() + "/gzip-broken";
  auto reply = fetch(client, request);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->error);
  EXPECT_EQ(reply->body, "");
}

TEST_F(QtHttpClientTest, SendsMethodBodyHeadersAndItsUserAgent) {
  QtHttpClient client(authorities, QUrl());
  HttpRequest request;
  request.url = base() + "/echo";
  request.method = "POST";
  request.body = R"({"q":1})";
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  auto reply = fetch(client, request);
  ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->error.value_or("") : "no reply");
  // The server answers with the request it received as JSON, so these checks see what went over
  // the wire. Header names are looked up there in lower case.
  auto echo = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
  EXPECT_EQ(echo["method"].toString(), "POST");
  EXPECT_EQ(echo["body"].toString(), R"({"q":1})");
  auto headers = echo["headers"].toObject();
  EXPECT_TRUE(headers["user-agent"].toString().startsWith("Kestrune/"))
      << headers["user-agent"].toString().toStdString();
  EXPECT_TRUE(headers["user-agent"].toString().endsWith("(Linux)"));
  EXPECT_EQ(headers["accept"].toString(), "application/json");
  EXPECT_FALSE(headers.contains("cookie"));
}

TEST_F(QtHttpClientTest, RedirectsOnlyWhenAskedAndNeverWithACredential) {
  QtHttpClient client(authorities, QUrl());
  struct Case {
    std::string path;
    bool follow;
    std::map<std::string, std::string> headers;
    bool followed;
  };
  // Following needs the flag and no credential among the headers. The last row has both in order
  // and must still fail, so there the redirect itself is what is refused. A redirect not followed
  // is reported as an error with no body.
  const std::vector<Case> cases = {
      {"/redirect", true, {}, true},
      {"/redirect", false, {}, false},
      {"/redirect", true, {{"Authorization", "Bearer secret-token"}}, false},
      {"/redirect", true, {{"Cookie", "a=b"}}, false},
      {"/redirect", true, {{"x-api-key", "k"}}, false},
      {"/redirect-http", true, {}, false},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = base() + c.path;
    request.followRedirects = c.follow;
    request.headers = c.headers;
    auto reply = fetch(client, request);
    ASSERT_TRUE(reply);
    const std::string label = c.path + (c.headers.empty() ? "" : " with " + c.headers.begin()->first);
    if (c.followed) {
      EXPECT_EQ(reply->status, 200) << label;
      EXPECT_EQ(reply->body, "hello") << label;
      EXPECT_FALSE(reply->error) << label;
    } else {
      EXPECT_TRUE(reply->error) << label;
      EXPECT_TRUE(reply->body.empty()) << label;
    }
  }
}

TEST_F(QtHttpClientTest, CapsTheBodyWhileItArrives) {
  QtHttpClient client(authorities, QUrl());
  struct Case {
    std::string path;
    // The limit is inclusive: 1000 bytes pass and 1001 do not. A refused body is dropped whole, so
    // its size is 0 and not a cut-off 1000.
    bool refused;
  };
  // An endless body can only end through the cap: a client that read it whole before
  // checking would never answer.
  for (const auto& c : std::vector<Case>{{"/big?n=1000", false},
                                         {"/big?n=1001", true},
                                         {"/declared?n=1000", false},
                                         {"/declared?n=5000", true},
                                         {"/endless", true}}) {
    HttpRequest request;
    request.url = base() + c.path;
    request.maxBodyBytes = 1000;
    // Longer than the 20 seconds fetch() waits, so the request's own timeout cannot pass for the
    // cap: if the cap failed on the endless body, fetch() would return nothing and the assertion
    // below would stop the test.
    request.timeoutSeconds = 60;
    auto reply = fetch(client, request, 20000);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->error.has_value(), c.refused) << c.path << ": " << reply->error.value_or("");
    EXPECT_EQ(reply->body.size(), c.refused ? 0u : 1000u) << c.path;
  }
}

TEST_F(QtHttpClientTest, TimesOutABodyThatNeverEnds) {
  QtHttpClient client(authorities, QUrl());
  HttpRequest request;
  request.url = base() + "/slow";
  request.timeoutSeconds = 1;
  QElapsedTimer t;
  t.start();
  auto reply = fetch(client, request, 20000);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->error);
  EXPECT_TRUE(reply->body.empty());
  // The request's limit is 1 second and fetch() would wait 20, so ending below 10 shows that the
  // client's timeout ended it, with room for a slow machine.
  EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(QtHttpClientTest, RefusesOtherAuthoritiesAndPlainHttp) {
  auto other = start("other-");
  ASSERT_FALSE(otherPort.empty());
  QtHttpClient trusting(authorities, QUrl());
  QtHttpClient systemOnly;
  struct Case {
    QtHttpClient* client;
    std::string url;
  };
  // The first two rows fail on the certificate's authority. The others use the client that trusts
  // the test authority, so it is the address that must be refused; the one with user:pw differs
  // from a working request only in that part.
  for (const auto& c : std::vector<Case>{
           {&trusting, "https://127.0.0.1:" + otherPort + "/ok"},  // signed by an authority not trusted
           {&systemOnly, base() + "/ok"},                          // the test authority is not the system's
           {&trusting, "http://127.0.0.1:" + port + "/ok"},
           {&trusting, "ftp://127.0.0.1/ok"},
           {&trusting, "https://user:pw@127.0.0.1:" + port + "/ok"},
           {&trusting, "not an address"},
       }) {
    HttpRequest request;
    request.url = c.url;
    auto reply = fetch(*c.client, request);
    ASSERT_TRUE(reply) << c.url;
    EXPECT_TRUE(reply->error) << c.url;
    EXPECT_TRUE(reply->body.empty()) << c.url;
  }
  // A header that would smuggle a line into the request is refused.
  HttpRequest request;
  request.url = base() + "/ok";
  request.headers = {{"X-A", "b\r\nX-Injected: 1"}};
  auto reply = fetch(trusting, request);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->error);
}

TEST_F(QtHttpClientTest, AnOriginSendsEveryHostToTheTestServer) {
  QtHttpClient client(authorities, QUrl(QString::fromStdString(base())));
  HttpRequest request;
  // Names under .invalid never resolve, so a 200 can only come from the test server, reached
  // through the origin given to the client. The path still counts, since "hello" is what /ok
  // answers.
  request.url = "https://api.example.invalid/ok?x=1";
  auto reply = fetch(client, request);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200) << reply->error.value_or("");
  EXPECT_EQ(reply->body, "hello");
}

TEST(QtHttpClient, KnowsCredentialHeaders) {
  // Upper and lower case make no difference. The vendor prefix alone does not decide either:
  // anthropic-session is a credential, anthropic-beta below is not.
  for (const char* name : {"Authorization", "authorization", "Proxy-Authorization", "Cookie", "x-api-key",
                           "X-Auth-Token", "anthropic-session"})
    EXPECT_TRUE(QtHttpClient::isCredentialHeader(name)) << name;
  for (const char* name : {"Accept", "Content-Type", "User-Agent", "anthropic-beta"})
    EXPECT_FALSE(QtHttpClient::isCredentialHeader(name)) << name;
}

}  // namespace
