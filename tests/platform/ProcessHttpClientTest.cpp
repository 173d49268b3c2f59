#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include "TestPaths.h"
#include "platform/linux/FetchProtocol.h"
#include "platform/linux/ProcessHttpClient.h"
#include "tests/TestSupport.h"
#include "tests/platform/QtApp.h"
#include "tests/platform/SourcesTestSupport.h"
#include "tests/platform/TestCertificates.h"

using namespace kestrune::platform;
using kestrune::sourcestest::ChildProcess;
using kestrune::sourcestest::makeCertificates;
using kestrune::sourcestest::pumpUntil;
using kestrune::testing::TempFolder;
namespace fs = std::filesystem;

namespace {

using kestrune::test::app;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether the process is gone and reaped (a zombie still answers the signal 0).
bool gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

class ProcessHttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    ASSERT_TRUE(makeCertificates(dir.path(), "")) << "openssl could not make the test certificates";
    dir.write("files/blob", blob);
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/python3", KESTRUNE_SOURCE_DIR "/tests/platform/tls_test_server.py",
                                 (dir.path() / "leaf.pem").string(), (dir.path() / "leaf.key").string(),
                                 (dir.path() / "files").string()},
        true);
    port = server->line();
    ASSERT_FALSE(port.empty()) << "the test server did not start";
    authorities = readFile(dir.path() / "ca.pem");
  }

  std::string base() const { return "https://127.0.0.1:" + port; }

  // A client of the real fetch program that trusts the test's authority.
  std::unique_ptr<ProcessHttpClient> client() {
    return std::make_unique<ProcessHttpClient>(KESTRUNE_FETCH, authorities, std::string());
  }

  // A program standing in for the fetch program: a shell script that first writes its
  // process id to `<name>.pid`.
  fs::path standIn(const std::string& name, const std::string& body) {
    const auto path = dir.path() / name;
    dir.write(name, "#!/bin/sh\necho $$ > '" + path.string() + ".pid'\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  // The process id a stand-in wrote, once it has.
  pid_t standInPid(const fs::path& program) {
    const auto file = program.string() + ".pid";
    pumpUntil([&] { return readFile(file).find('\n') != std::string::npos; });
    return static_cast<pid_t>(std::atol(readFile(file).c_str()));
  }

  // Sends one request and waits for its reply; a second answer fails the test.
  std::optional<HttpReply> fetch(HttpClient& client, const HttpRequest& request, int waitMs = 20000) {
    std::optional<HttpReply> reply;
    int calls = 0;
    client.send(request, [&](const HttpReply& r) {
      reply = r;
      ++calls;
    });
    pumpUntil([&] { return reply.has_value(); }, waitMs);
    pumpUntil([] { return false; }, 50);
    EXPECT_LE(calls, 1);
    return reply;
  }

  TempFolder dir;
  std::unique_ptr<ChildProcess> server;
  std::string port;
  std::string authorities;
  // A body that is no text: a zero byte, line ends, bytes that are not UTF-8, and
  // something that looks like the next frame.
  const std::string blob = std::string("a\0b\n\xff\xfe\r\n", 8) + "{\"status\":200}\n" + std::string(70000, 'z');
};

TEST_F(ProcessHttpClientTest, RepliesComeBackWithTheirStatusHeadersAndBody) {
  auto http = client();
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  for (const auto& c : std::vector<Case>{{"/ok", 200, "hello"}, {"/fail", 500, "broken"}, {"/files/blob", 200, blob}}) {
    HttpRequest request;
    request.url = base() + c.path;
    auto reply = fetch(*http, request);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_FALSE(reply->error) << c.path << ": " << reply->error.value_or("");
    EXPECT_EQ(reply->status, c.status) << c.path;
    EXPECT_EQ(reply->body, c.body) << c.path;
  }
  HttpRequest ok;
  ok.url = base() + "/ok";
  EXPECT_EQ(fetch(*http, ok)->headers["x-test"], "yes");

  // What the program sends reaches the server as it was given.
  HttpRequest request;
  request.url = base() + "/echo";
  request.method = "POST";
  request.body = "{\"q\":\"\xc3\xa9\"}";
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  auto reply = fetch(*http, request);
  ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->error.value_or("") : "no reply");
  auto echo = QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object();
  EXPECT_EQ(echo["method"].toString(), "POST");
  EXPECT_EQ(echo["body"].toString().toStdString(), *request.body);
  EXPECT_EQ(echo["headers"].toObject()["accept"].toString(), "application/json");
  EXPECT_TRUE(echo["headers"].toObject()["user-agent"].toString().startsWith("Kestrune/"));
}

// The program's own client trusts the system's authorities alone, and the child keeps
// the client's rules.
TEST_F(ProcessHttpClientTest, TheProgramsClientTrustsOnlyTheSystemAndKeepsTheRules) {
  // The test program lies in the build folder, beside the fetch program, as the program does.
  ProcessHttpClient system;
  auto http = client();
  struct Case {
    HttpClient* client;
    std::string url;
    std::map<std::string, std::string> headers;
  };
  for (const auto& c : std::vector<Case>{
           {&system, base() + "/ok", {}},  // the test authority is not the system's
           {http.get(), "http://127.0.0.1:" + port + "/ok", {}},
           {http.get(), "https://user:pw@127.0.0.1:" + port + "/ok", {}},
           {http.get(), base() + "/ok", {{"X-A", "b\r\nX-Injected: 1"}}},
       }) {
    HttpRequest request;
    request.url = c.url;
    request.headers = c.headers;
    auto reply = fetch(*c.client, request);
    ASSERT_TRUE(reply) << c.url;
    EXPECT_TRUE(reply->error) << c.url;
    EXPECT_TRUE(reply->body.empty()) << c.url;
  }
}

TEST_F(ProcessHttpClientTest, CapsWhatItReads) {
  auto http = client();
  // A child that writes without end is cut off at the cap and killed.
  const auto flood = standIn("flood", "exec cat /dev/zero");
  ProcessHttpClient flooding(flood, "", "");
  struct Case {
    HttpClient* client;
    std::string path;
    bool refused;
  };
  for (const auto& c : std::vector<Case>{{http.get(), "/big?n=1000", false},
                                         {http.get(), "/big?n=1001", true},
                                         {http.get(), "/endless", true},
                                         {&flooding, "/ok", true}}) {
    HttpRequest request;
    request.url = base() + c.path;
    request.maxBodyBytes = 1000;
    request.timeoutSeconds = 60;
    auto reply = fetch(*c.client, request);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->error.has_value(), c.refused) << c.path << ": " << reply->error.value_or("");
    EXPECT_EQ(reply->body.size(), c.refused ? 0u : 1000u) << c.path;
  }
  const auto pid = standInPid(flood);
  EXPECT_TRUE(pumpUntil([&] { return gone(pid); })) << "the flooding child was left running";
}

TEST_F(ProcessHttpClientTest, TimesOutAndKillsAChildThatDoesNotAnswer) {
  const auto hang = standIn("hang", "exec sleep 600");
  ProcessHttpClient hanging(hang, "", "");
  auto http = client();
  struct Case {
    HttpClient* client;
    std::string path;
  };
  // A body that never ends (the child's own deadline), and a child that never answers
  // (killed when its deadline and the headroom have passed).
  for (const auto& c : std::vector<Case>{{http.get(), "/slow"}, {&hanging, "/ok"}}) {
    HttpRequest request;
    request.url = base() + c.path;
    request.timeoutSeconds = 0.5;
    QElapsedTimer t;
    t.start();
    auto reply = fetch(*c.client, request, 30000);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->error.value_or(""), "timed out") << c.path;
    EXPECT_TRUE(reply->body.empty());
    EXPECT_GE(t.elapsed(), 500) << c.path;
  }
  const auto pid = standInPid(hang);
  EXPECT_TRUE(pumpUntil([&] { return gone(pid); })) << "the child past its deadline was left running";
}

TEST_F(ProcessHttpClientTest, AFetchProgramThatFailsGivesAnErrorReply) {
  dir.write("not-executable", "#!/bin/sh\n");
  struct Case {
    const char* what;
    fs::path program;
  };
  const std::vector<Case> cases = {
      {"missing", dir.path() / "no-such-program"},
      {"named without a folder (never looked up in PATH)", "kestrune-fetch"},
      {"not executable", dir.path() / "not-executable"},
      {"crashes", standIn("crash", "kill -SEGV $$")},
      {"ends without a word", standIn("silent", "exit 0")},
      {"answers nonsense", standIn("nonsense", "echo '{\"status\":200,\"bodyBytes\":99}'; echo short")},
  };
  for (const auto& c : cases) {
    ProcessHttpClient http(c.program, "", "");
    HttpRequest request;
    request.url = base() + "/ok";
    auto reply = fetch(http, request);
    ASSERT_TRUE(reply) << c.what;
    EXPECT_TRUE(reply->error) << c.what;
    EXPECT_EQ(reply->status, 0) << c.what;
    EXPECT_TRUE(reply->body.empty()) << c.what;
  }
}

TEST_F(ProcessHttpClientTest, ADestroyedClientKillsItsChildrenAndAnswersNothing) {
  const auto hang = standIn("hang", "exec sleep 600");
  auto http = std::make_unique<ProcessHttpClient>(hang, "", "");
  int answers = 0;
  HttpRequest request;
  request.url = base() + "/ok";
  http->send(request, [&](const HttpReply&) { ++answers; });
  const auto pid = standInPid(hang);
  ASSERT_GT(pid, 0);
  // One more through the real fetch program, on a body that never ends.
  auto real = client();
  request.url = base() + "/slow";
  real->send(request, [&](const HttpReply&) { ++answers; });
  http.reset();
  real.reset();
  EXPECT_TRUE(gone(pid)) << "the child outlived its client";
  // Give an answer, which must never come, a moment to show.
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(answers, 0);
}

// Where the program finds its fetch program, for each layout it may find itself in.
TEST(ProcessHttpClient, FindsTheFetchProgramByItsOwnPlace) {
  TempFolder dir;
  dir.write("prefix/bin/kestrune", "");
  dir.write("prefix/libexec/kestrune/kestrune-fetch", "");
  dir.write("build/kestrune", "");
  dir.write("build/kestrune-fetch", "");
  dir.write("both/bin/kestrune", "");
  dir.write("both/bin/kestrune-fetch", "");
  dir.write("both/libexec/kestrune/kestrune-fetch", "");
  dir.write("none/bin/kestrune", "");
  dir.write("folder/bin/kestrune", "");
  dir.mkdir("folder/bin/kestrune-fetch");
  const fs::path root = dir.path();
  struct Case {
    fs::path program;
    std::optional<fs::path> found;
  } cases[] = {
      {root / "prefix/bin/kestrune", root / "prefix/libexec/kestrune/kestrune-fetch"},
      {root / "build/kestrune", root / "build/kestrune-fetch"},
      {root / "both/bin/kestrune", root / "both/libexec/kestrune/kestrune-fetch"},  // an installed copy wins
      {root / "none/bin/kestrune", std::nullopt},
      {root / "folder/bin/kestrune", std::nullopt},
      {"build/kestrune", std::nullopt},  // never relative to the working folder
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessHttpClient::fetchProgramFor(c.program), c.found) << c.program;
}

// A request and a reply cross to the fetch program and back unchanged, and a frame that
// is cut short, too long or malformed is none.
TEST(FetchProtocol, CarriesEveryFieldAndRefusesBrokenFrames) {
  HttpRequest request;
  request.url = "https://example.org/a?b=c";
  request.method = "PUT";
  request.headers = {{"Accept", "*/*"}, {"X-Key", "k"}};
  request.body = std::string("\0\n\xff", 3);
  request.timeoutSeconds = 2.5;
  request.maxBodyBytes = 1234;
  request.followRedirects = true;
  auto order = decodeFetchRequest(encodeFetchRequest(request, {"PEM", "https://127.0.0.1:1"}));
  ASSERT_TRUE(order);
  EXPECT_EQ(order->request.url, request.url);
  EXPECT_EQ(order->request.method, "PUT");
  EXPECT_EQ(order->request.headers, request.headers);
  EXPECT_EQ(order->request.body, request.body);
  EXPECT_EQ(order->request.timeoutSeconds, 2.5);
  EXPECT_EQ(order->request.maxBodyBytes, 1234u);
  EXPECT_TRUE(order->request.followRedirects);
  EXPECT_EQ(order->route.authoritiesPem, "PEM");
  EXPECT_EQ(order->route.origin, "https://127.0.0.1:1");
  // Without a body, and without a test route: the program's own requests.
  request.body.reset();
  order = decodeFetchRequest(encodeFetchRequest(request));
  ASSERT_TRUE(order);
  EXPECT_FALSE(order->request.body);
  EXPECT_TRUE(order->route.authoritiesPem.empty() && order->route.origin.empty());

  HttpReply reply;
  reply.status = 404;
  reply.headers = {{"content-type", "text/plain"}};
  reply.body = std::string("x\0\ny", 4);
  auto back = decodeFetchReply(encodeFetchReply(reply));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 404);
  EXPECT_EQ(back->headers, reply.headers);
  EXPECT_EQ(back->body, reply.body);
  EXPECT_FALSE(back->error);
  reply = HttpReply{};
  reply.error = "timed out";
  back = decodeFetchReply(encodeFetchReply(reply));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->error, "timed out");

  const std::string whole = R"({"status":200,"headers":{},"bodyBytes":2})"
                            "\nab";
  ASSERT_TRUE(decodeFetchReply(whole));
  for (const std::string& broken : {
           whole.substr(0, whole.size() - 1),               // cut short
           whole + "c",                                     // more than it says
           std::string(R"({"status":200,"bodyBytes":0})"),  // no line end
           std::string("[1,2]\n"),
           std::string(R"({"status":"200","bodyBytes":0})"
                       "\n"),
           std::string(R"({"status":200,"bodyBytes":-1})"
                       "\n"),
           std::string(R"({"status":99999,"bodyBytes":0})"
                       "\n"),
           std::string(R"({"status":200,"headers":{"a":1},"bodyBytes":0})"
                       "\n"),
           std::string(R"({"status":200,"error":false,"bodyBytes":0})"
                       "\n"),
           std::string(),
       })
    EXPECT_FALSE(decodeFetchReply(broken)) << broken;
  EXPECT_FALSE(decodeFetchRequest(R"({"method":"GET","bodyBytes":0})"
                                  "\n"))
      << "no address";
}

}  // namespace
