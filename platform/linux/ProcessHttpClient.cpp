#include "platform/linux/ProcessHttpClient.h"

#include <algorithm>
#include <limits>
#include <system_error>
#include <utility>

#include <QMetaObject>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include "platform/Logging.h"
#include "platform/linux/FetchProtocol.h"

// Where an installed fetch program lies, from the folder of the installed program.
#ifndef KESTRUNE_FETCH_FROM_BINDIR
#define KESTRUNE_FETCH_FROM_BINDIR "../libexec/kestrune"
#endif

namespace kestrune::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* fetchProgramName = "kestrune-fetch";

std::optional<fs::path> runningFetchProgram() {
  // The link names the program itself, with any symbolic links on the way resolved.
  std::error_code ec;
  auto self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return ProcessHttpClient::fetchProgramFor(self);
}

}  // namespace

std::optional<fs::path> ProcessHttpClient::fetchProgramFor(const fs::path& executable) {
  if (!executable.is_absolute()) return std::nullopt;
  const auto folder = executable.parent_path();
  std::error_code ec;
  for (const auto& candidate : {folder / KESTRUNE_FETCH_FROM_BINDIR / fetchProgramName, folder / fetchProgramName})
    if (fs::is_regular_file(candidate, ec)) return candidate.lexically_normal();
  return std::nullopt;
}

ProcessHttpClient::ProcessHttpClient(QObject* parent) : QObject(parent), program_(runningFetchProgram()) {
  if (!program_) logWarning(lcPlatform(), "no fetch program (kestrune-fetch) beside the program: HTTPS requests fail");
}

ProcessHttpClient::ProcessHttpClient(fs::path program, std::string authoritiesPem, std::string origin, QObject* parent)
    : QObject(parent), authoritiesPem_(std::move(authoritiesPem)), origin_(std::move(origin)) {
  if (program.is_absolute()) program_ = std::move(program);
}

ProcessHttpClient::~ProcessHttpClient() {
  // Each child still running is killed and waited for (a killed child ends at once), so
  // none is left behind unreaped, and none of its signals reaches this client any more.
  auto processes = std::move(killed_);
  for (auto& [process, job] : jobs_) processes.insert(process);
  jobs_.clear();
  for (auto* process : processes) {
    process->disconnect(this);
    process->kill();
    process->waitForFinished();
    delete process;
  }
}

void ProcessHttpClient::send(const HttpRequest& request, std::function<void(const HttpReply&)> done) {
  // The children are watched from this object's thread; a request from elsewhere is
  // started there.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, request, done = std::move(done)]() mutable { send(request, std::move(done)); },
        Qt::QueuedConnection);
    return;
  }
  if (!program_) {
    QTimer::singleShot(0, this, [done = std::move(done)] {
      HttpReply reply;
      reply.error = "no fetch program (kestrune-fetch)";
      done(reply);
    });
    return;
  }

  // No parent: the process is deleted here, once it has ended or been killed.
  auto* process = new QProcess;
  auto& job = jobs_[process];
  job.done = std::move(done);
  job.limit = request.maxBodyBytes > std::numeric_limits<std::size_t>::max() - replyHeadroomBytes
                  ? std::numeric_limits<std::size_t>::max()
                  : request.maxBodyBytes + replyHeadroomBytes;

  process->setProgram(QString::fromStdString(program_->string()));
  // What the child says on standard error (Qt's warnings) is nothing the program reports;
  // a failure arrives in its reply.
  process->setStandardErrorFile(QProcess::nullDevice());

  auto* deadline = new QTimer(process);
  deadline->setSingleShot(true);
  job.deadline = deadline;
  const double timeoutMs = std::clamp(request.timeoutSeconds * 1000.0, 1.0, 3'600'000.0);
  deadline->setInterval(static_cast<int>(timeoutMs + deadlineHeadroomSeconds * 1000));
  connect(deadline, &QTimer::timeout, this, [this, process] {
    HttpReply reply;
    reply.error = "timed out";
    finish(process, reply);
  });
  connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
    auto it = jobs_.find(process);
    if (it == jobs_.end()) return;
    it->second.output += process->readAllStandardOutput();
    if (static_cast<std::size_t>(it->second.output.size()) > it->second.limit) {
      HttpReply reply;
      reply.error = "body over the size limit";
      finish(process, reply);
    }
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    // A crash is followed by `finished`, which tells it; a child that closes its input
    // early is no failure of its own.
    if (error == QProcess::FailedToStart)
      fail(process, "the fetch program did not start: " + process->errorString().toStdString());
  });
  connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
    auto it = jobs_.find(process);
    if (it == jobs_.end()) return;
    it->second.output += process->readAllStandardOutput();
    if (static_cast<std::size_t>(it->second.output.size()) <= it->second.limit) {
      // A whole reply is the answer, however the child ended after writing it.
      if (auto reply = decodeFetchReply(std::string_view(it->second.output.constData(), it->second.output.size())))
        return finish(process, std::move(*reply));
    }
    if (status == QProcess::CrashExit)
      fail(process, "the fetch program crashed");
    else
      fail(process, "the fetch program ended without a reply (exit status " + std::to_string(code) + ")");
  });

  process->start(QIODevice::ReadWrite);
  if (!jobs_.count(process)) return;
  deadline->start();
  process->write(QByteArray::fromStdString(encodeFetchRequest(request, {authoritiesPem_, origin_})));
  process->closeWriteChannel();
}

void ProcessHttpClient::fail(QProcess* process, const std::string& why) {
  logWarning(lcPlatform(), "HTTPS request failed: " + why);
  HttpReply reply;
  reply.error = why;
  finish(process, std::move(reply));
}

void ProcessHttpClient::finish(QProcess* process, HttpReply reply) {
  auto it = jobs_.find(process);
  if (it == jobs_.end()) return;
  auto done = std::move(it->second.done);
  it->second.deadline->stop();
  jobs_.erase(it);
  // Called from the process's own signals, so it is deleted only once they have returned;
  // a child still running is killed, and deleted when it has ended (without waiting here).
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
  } else {
    killed_.insert(process);
    connect(process, &QProcess::finished, this, [this, process] {
      killed_.erase(process);
      process->deleteLater();
    });
    process->kill();
  }
  // Never inside `send`, and never once this client is gone.
  QTimer::singleShot(0, this, [done = std::move(done), reply = std::move(reply)] { done(reply); });
}

}  // namespace kestrune::platform
