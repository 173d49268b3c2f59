#pragma once
// HTTPS through a child program: each request runs in a kestrune-fetch process of its
// own, which makes it with QtHttpClient (the same checks, cap and deadline) and ends after
// its one reply. The program itself so never loads the TLS library, and the reading of
// what a server sends stays out of the long-running process.
//
// The fetch program is found by its place beside the running program, never through
// PATH. The child's deadline is backed by one here: a child still running a little after
// its request's timeout is killed and the reply says "timed out". What is read from it is
// bounded by the body cap plus room for the status and headers. A fetch program that is
// missing, does not start, crashes or answers something that is no reply gives an error
// reply (and a line in the log). Replies arrive on the client's thread, each once; a
// client destroyed with children running kills and reaps them and answers none of their
// requests.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "platform/HttpClient.h"

class QProcess;
class QTimer;

namespace kestrune::platform {

class ProcessHttpClient : public QObject, public HttpClient {
  Q_OBJECT

 public:
  // How long a child may take beyond its request's timeout (to start, and to answer
  // "timed out" itself) before it is killed.
  static constexpr double deadlineHeadroomSeconds = 2;
  // What a reply may hold beside its body: the status, the headers, an error.
  static constexpr std::size_t replyHeadroomBytes = 1u << 20;

  // Runs the fetch program of the running program (fetchProgramFor).
  explicit ProcessHttpClient(QObject* parent = nullptr);
  // Runs `program` (an absolute path) and passes `authoritiesPem` (certificates in PEM)
  // and `origin` on to the child's QtHttpClient constructor. Tests use it for a local
  // server with a certificate of its own, and for programs that misbehave.
  ProcessHttpClient(std::filesystem::path program, std::string authoritiesPem, std::string origin,
                    QObject* parent = nullptr);
  ~ProcessHttpClient() override;

  void send(const HttpRequest& request, std::function<void(const HttpReply&)> done) override;

  // The fetch program of the program at `executable`: <prefix>/libexec/kestrune/
  // kestrune-fetch for an installed copy (<prefix>/bin/kestrune), else kestrune-fetch
  // beside it, which is how a build folder is laid out. Nothing when neither exists.
  static std::optional<std::filesystem::path> fetchProgramFor(const std::filesystem::path& executable);

 private:
  struct Job {
    QByteArray output;
    std::size_t limit = 0;
    std::function<void(const HttpReply&)> done;
    QTimer* deadline = nullptr;  // a child of the process
  };

  void finish(QProcess* process, HttpReply reply);
  void fail(QProcess* process, const std::string& why);

  std::optional<std::filesystem::path> program_;
  std::string authoritiesPem_;
  std::string origin_;
  std::map<QProcess*, Job> jobs_;
  // Children killed before their end, until they have ended.
  std::set<QProcess*> killed_;
};

}  // namespace kestrune::platform
