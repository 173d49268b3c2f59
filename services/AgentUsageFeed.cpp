/*
 * Collects the agents' usage on a serial queue and publishes it on the main thread. refresh queues
 * a collection, whose result is posted back, applied to the board and announced through
 * `collected`. When the collector needs the Claude endpoint, its worker thread posts the request
 * to the main thread and waits for the answer. A shared flag, cleared by the destructor, tells
 * work still under way that the feed is gone.
 */
#include "services/AgentUsageFeed.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "live/ConsentQuestion.h"
#include "model/FileUtil.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/MainThread.h"
#include "platform/SettingsStore.h"

namespace kestrune::services {

namespace {

// The Claude Code login: a regular file of this user, never followed through a link.
std::optional<std::string> readClaudeLogin(const std::filesystem::path& home) {
  constexpr std::uintmax_t kLoginLimit = 64 * 1024;
  const auto path = home / ".claude" / ".credentials.json";
  struct stat st {};
  // lstat describes a link itself rather than its target, so a link fails the regular-file test. A
  // file owned by another user is refused too.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  return readFileLimited(path, kLoginLimit);
}

// Runs on the main thread, where the HTTPS client lives, and waits for its reply; the
// wait ends at the latest a little after the request's own time-out.
std::optional<std::pair<int, std::string>> getOnMainThread(platform::HttpClient& http,
                                                           const platform::HttpRequest& request,
                                                           const std::shared_ptr<bool>& alive) {
  // Shared with the callbacks because the wait below may give up first; a late reply then still
  // has a promise to write to.
  auto reply = std::make_shared<std::promise<std::optional<std::pair<int, std::string>>>>();
  auto answer = reply->get_future();
  // Without an application object there is no main event loop to run the posted request.
  if (!QCoreApplication::instance()) return std::nullopt;
  platform::postToMain([&http, request, reply, alive] {
    // Tested on the main thread, where the destructor clears the flag, so a request posted before
    // the feed went away is not sent.
    if (!*alive) return reply->set_value(std::nullopt);
    http.send(request, [reply](const platform::HttpReply& r) {
      if (r.error)
        reply->set_value(std::nullopt);
      else
        reply->set_value(std::make_pair(r.status, r.body));
    });
  });
  // The main thread may be the one waiting for this worker to end: the wait gives up
  // then too.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(request.timeoutSeconds + 5);
  // Waits in steps of 20 ms so that a stopping worker is noticed soon, not only at the time limit.
  while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
    if (platform::workerStopping() || std::chrono::steady_clock::now() >= limit) return std::nullopt;
  }
  return answer.get();
}

}  // namespace

// Kept apart from the feed and shared with each queued task, so a running collection still has its
// collector after the feed is destroyed.
struct AgentUsageFeed::Worker {
  // `paths` is copied into the collector, not moved, because the lambda in the same argument list
  // reads `paths.home` and the order of evaluation is not fixed.
  Worker(AgentUsagePaths paths, const platform::SettingsStore& settings, const platform::Clock& clock,
         platform::HttpClient& http, std::shared_ptr<bool> alive)
      : collector(paths, settings, clock, [home = paths.home, &clock, &http, alive] {
          ClaudeEndpoint endpoint;
          endpoint.readLogin = [home] { return readClaudeLogin(home); };
          endpoint.get = [&http, alive](const ClaudeLogin& login) {
            platform::HttpRequest request;
            request.url = claudeUsageURL();
            request.timeoutSeconds = claudeUsageTimeout;
            for (const auto& [name, value] : claudeUsageHeaders(login)) request.headers[name] = value;
            return getOnMainThread(http, request, alive);
          };
          return fetchClaudeUsage(endpoint, clock.now());
        }) {}
  AgentUsageCollector collector;
};

AgentUsageFeed::AgentUsageFeed(AgentUsagePaths paths, platform::SettingsStore& settings, const platform::Clock& clock,
                               platform::HttpClient& http, QuestionAsker& shell)
    : paths_(paths),
      settings_(settings),
      shell_(shell),
      worker_(std::make_shared<Worker>(std::move(paths), settings, clock, http, alive_)) {}

AgentUsageFeed::~AgentUsageFeed() { *alive_ = false; }

bool AgentUsageFeed::hasClaudeUsageFile() const { return readClaudeUsageFile(paths_).has_value(); }

bool AgentUsageFeed::isInstalled(const std::string& agent) const { return isAgentInstalled(agent, paths_.home); }

std::optional<bool> AgentUsageFeed::consent() const { return claudeUsageConsent(settings_); }

// Stores either answer, so a refusal is recorded as false. It starts no collection; the caller
// does that with refresh.
bool AgentUsageFeed::askConsent() {
  bool on = shell_.ask(claudeUsageQuestion, claudeUsageQuestionInfo(), consentTurnOnButton, consentNotNowButton);
  settings_.set(claudeUsageConsentKey, on);
  return on;
}

// With `dropCached` the cached endpoint answer is cleared on the queue, in turn with other
// collections, since the collector is not meant for two threads at once.
void AgentUsageFeed::refresh(bool dropCached) {
  std::weak_ptr<bool> alive = alive_;
  queue_.async([this, worker = worker_, alive, dropCached] {
    if (dropCached) worker->collector.clearClaudeCache();
    // collect() runs here on the queue, while the capture is built; only the finished list travels
    // to the main thread.
    platform::postToMain([this, alive, list = worker->collector.collect()]() mutable {
      auto live = alive.lock();
      // The flag's value matters as well as its lifetime: the worker also holds it, so the lock
      // can succeed after the feed is gone.
      if (!live || !*live) return;
      bool changed = board_.apply(std::move(list));
      // Sent even when nothing changed, so listeners learn that the collection ended.
      collected.notify(changed);
    });
  });
}

}  // namespace kestrune::services
