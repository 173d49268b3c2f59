// The handle owners first: GLib's headers use names that Qt defines as macros.
#include "platform/linux/GHandles.h"

#include "platform/linux/PulseAudioDevices.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>

#include <sys/inotify.h>
#include <unistd.h>

#include <pulse/pulseaudio.h>

#include "model/Log.h"

namespace kestrune::platform {

namespace {

// How long a write waits for the server's answer.
constexpr auto writeTimeout = std::chrono::seconds(1);
constexpr std::size_t longestUID = 200;
// Failed attempts come further and further apart, up to this (or the first interval if
// that is longer): a machine without a sound server is left alone. While the server's
// socket is watched, its appearance brings the next attempt at once, and the timer only
// covers what the watch cannot see: it may wait much longer, and while the socket is
// not there at all it waits that long from the first failure on.
constexpr auto longestRetry = std::chrono::seconds(30);
constexpr auto longestRetryWatched = std::chrono::minutes(5);
// After the server's socket appears the server may not listen yet: the next attempts
// come this soon.
constexpr auto retryAfterSocket = std::chrono::milliseconds(100);

// The server's socket when it is a local one: PULSE_SERVER as "unix:PATH" or "PATH",
// else the user's socket in the runtime folder. Nothing for any other server.
std::string localSocketPath() {
  if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
    std::string s = server;
    if (s.rfind("unix:", 0) == 0) s.erase(0, 5);
    if (s.empty() || s.front() != '/' || s.find(' ') != std::string::npos) return {};
    return s;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return {};
  return std::string(runtime) + "/pulse/native";
}

struct Device {
  std::string name;
  std::string description;
  double volume = 0;  // the average of the channels, 1 = the server's 100 %
  std::uint8_t channels = 0;
  bool muted = false;
  bool monitor = false;  // a source that records a sink's output, not a microphone
};

using OperationPtr = std::unique_ptr<pa_operation, Releaser<pa_operation_unref>>;
using MainloopPtr = std::unique_ptr<pa_threaded_mainloop, Releaser<pa_threaded_mainloop_free>>;

// The connection to the server: its callbacks are taken off before it is let go, so
// none of them runs for a context on its way out.
struct ContextRelease {
  void operator()(pa_context* context) const {
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};
using ContextPtr = std::unique_ptr<pa_context, ContextRelease>;

// A file descriptor, closed by its owner.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { reset(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::size_t characterCount(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

double volumeFraction(const pa_cvolume& v) {
  if (!pa_cvolume_valid(&v)) return 0;
  return std::clamp(static_cast<double>(pa_cvolume_avg(&v)) / PA_VOLUME_NORM, 0.0, 1.0);
}

// What a write waits on; the success callback runs on the loop thread.
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  bool ok = false;

  static void onSuccess(pa_context*, int success, void* userdata) {
    auto* w = static_cast<Waiter*>(userdata);
    std::lock_guard lock(w->m);
    w->done = true;
    w->ok = success != 0;
    w->cv.notify_all();
  }
};

}  // namespace

struct PulseAudioDevices::Connection {
  MainloopPtr loop;
  pa_mainloop_api* api = nullptr;
  std::chrono::milliseconds retryInterval;
  std::chrono::milliseconds firstReadTimeout;
  std::once_flag started;
  std::chrono::milliseconds nextRetry{0};  // the wait before the next attempt
  std::function<void()> notify;            // hands a change notification to the owner's thread

  // Owned by the loop thread, touched only with the loop lock held.
  ContextPtr context;
  pa_time_event* retry = nullptr;
  // Watches for the server's socket to appear, in its folder and in the folder above
  // (for the socket's folder to appear): a server that starts is connected at once.
  FileDescriptor inotifyFd;
  pa_io_event* socketWatch = nullptr;
  int parentWatch = -1;
  int folderWatch = -1;
  std::string socketFolder, socketName, parentFolder, folderName;
  bool lossLogged = false;
  bool wasConnected = false;
  struct Query {
    bool inFlight = false;
    bool again = false;
  } sinkQuery, sourceQuery, serverQuery;
  std::vector<Device> pendingSinks, pendingSources;

  // The snapshot the readers see.
  mutable std::mutex m;
  std::condition_variable snapshotChanged;
  std::vector<Device> sinks, sources;
  std::string defaultSink, defaultSource;
  bool haveSinks = false, haveSources = false, haveServer = false;
  bool failedOnce = false;  // the first attempt is over, whether or not it worked

  bool ready() const { return haveSinks && haveSources && haveServer; }

  // --- loop thread ---

  // Starts the loop and the first connection, once, and waits a bounded time for the
  // first snapshot. Any thread but the loop's.
  void start() {
    std::call_once(started, [this] {
      loop.reset(pa_threaded_mainloop_new());
      if (!loop) {
        logLine("no sound server: the client library could not start");
        return;
      }
      pa_threaded_mainloop_set_name(loop.get(), "kestrune.sound");
      api = pa_threaded_mainloop_get_api(loop.get());
      pa_threaded_mainloop_lock(loop.get());
      watchSocket();
      connect();
      pa_threaded_mainloop_unlock(loop.get());
      if (pa_threaded_mainloop_start(loop.get()) < 0) {
        pa_threaded_mainloop_lock(loop.get());
        unwatchSocket();
        context.reset();
        pa_threaded_mainloop_unlock(loop.get());
        loop.reset();
        logLine("no sound server: the client library could not start");
        return;
      }
      std::unique_lock lock(m);
      snapshotChanged.wait_for(lock, firstReadTimeout, [this] { return ready() || failedOnce; });
    });
  }

  // Ends the loop and lets go of everything it held. The thread that owns the object.
  void stop() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop.get());
    if (retry) api->time_free(retry);
    retry = nullptr;
    unwatchSocket();
    context.reset();
    pa_threaded_mainloop_unlock(loop.get());
    pa_threaded_mainloop_stop(loop.get());
    loop.reset();
  }

  void connect() {
    context.reset();
    context.reset(pa_context_new(api, "Kestrune"));
    if (!context) {
      lost("the client library could not start");
      return;
    }
    pa_context_set_state_callback(context.get(), &Connection::onState, this);
    pa_context_set_subscribe_callback(context.get(), &Connection::onEvent, this);
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
      lost(pa_strerror(pa_context_errno(context.get())));
  }

  // The server is not there (or went away): forget its devices, say so once, and try
  // again later. The context is released from the timer, not from inside its callback.
  void lost(const char* reason) {
    sinkQuery = sourceQuery = serverQuery = Query{};
    pendingSinks.clear();
    pendingSources.clear();
    bool hadDevices;
    {
      std::lock_guard lock(m);
      hadDevices = haveSinks || haveSources || haveServer;
      sinks.clear();
      sources.clear();
      defaultSink.clear();
      defaultSource.clear();
      haveSinks = haveSources = haveServer = false;
      failedOnce = true;
    }
    snapshotChanged.notify_all();
    if (!lossLogged) {
      logLine(std::string(wasConnected ? "the sound server went away (" : "no sound server (") + reason +
              "); trying again until it comes back");
      lossLogged = true;
    }
    if (hadDevices) notify();
    scheduleRetry();
  }

  void scheduleRetry() {
    if (retry) return;
    const bool watched = socketWatch && (parentWatch >= 0 || folderWatch >= 0);
    const std::chrono::milliseconds longest = watched ? longestRetryWatched : longestRetry;
    // With no socket there is no server that is merely slow to answer: its socket's
    // appearance is what to wait for, and quick attempts would only cost wake-ups on a
    // machine without sound. A socket that is there (a server starting, or one that
    // died and left it behind) is tried again soon, further apart each time.
    const bool waitForSocket =
        watched && ::access((socketFolder + "/" + socketName).c_str(), F_OK) != 0 && errno == ENOENT;
    const std::chrono::milliseconds wait = waitForSocket ? std::max(longest, nextRetry) : nextRetry;
    timeval when;
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(wait.count()) * PA_USEC_PER_MSEC);
    retry = api->time_new(api, &when, &Connection::onRetry, this);
    if (!waitForSocket) nextRetry = std::min(nextRetry * 2, std::max(longest, retryInterval));
  }

  void watchSocket() {
    auto path = localSocketPath();
    auto slash = path.rfind('/');
    if (path.empty() || slash == 0 || slash == std::string::npos) return;
    socketFolder = path.substr(0, slash);
    socketName = path.substr(slash + 1);
    auto up = socketFolder.rfind('/');
    parentFolder = up == 0 ? "/" : socketFolder.substr(0, up);
    folderName = socketFolder.substr(up + 1);
    inotifyFd.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotifyFd) return;
    parentWatch = ::inotify_add_watch(inotifyFd.get(), parentFolder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    folderWatch = ::inotify_add_watch(inotifyFd.get(), socketFolder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    socketWatch = api->io_new(api, inotifyFd.get(), PA_IO_EVENT_INPUT, &Connection::onSocketWatch, this);
  }

  void unwatchSocket() {
    if (socketWatch) api->io_free(socketWatch);
    socketWatch = nullptr;
    inotifyFd.reset();
  }

  static void onSocketWatch(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    alignas(inotify_event) char buffer[4096];
    bool appeared = false;
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        std::string name = ev->len ? ev->name : "";
        if (ev->wd == c->folderWatch && (ev->mask & IN_IGNORED)) c->folderWatch = -1;
        if (ev->wd == c->folderWatch && name == c->socketName) appeared = true;
        if (ev->wd != c->folderWatch && name == c->folderName) {
          // The socket's folder is new: watch it, and its socket may be there already.
          c->folderWatch = ::inotify_add_watch(fd, c->socketFolder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
          appeared = appeared || ::access((c->socketFolder + "/" + c->socketName).c_str(), F_OK) == 0;
        }
      }
    }
    if (appeared) c->socketAppeared();
  }

  // Tries at once when waiting for the next attempt; a connection under way or made is
  // left alone.
  void socketAppeared() {
    if (!retry) return;
    api->time_free(retry);
    retry = nullptr;
    nextRetry = std::min<std::chrono::milliseconds>(retryInterval, retryAfterSocket);
    connect();
  }

  static void onRetry(pa_mainloop_api* api, pa_time_event* e, const timeval*, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    api->time_free(e);
    c->retry = nullptr;
    c->connect();
  }

  static void onState(pa_context* context, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY: {
        if (c->wasConnected || c->lossLogged) logLine("connected to the sound server");
        c->wasConnected = true;
        c->lossLogged = false;
        c->nextRetry = c->retryInterval;
        auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                        PA_SUBSCRIPTION_MASK_SERVER);
        OperationPtr(pa_context_subscribe(context, mask, nullptr, nullptr));
        c->querySinks();
        c->querySources();
        c->queryServer();
        break;
      }
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        c->lost(pa_strerror(pa_context_errno(context)));
        break;
      default:
        break;
    }
  }

  static void onEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
      case PA_SUBSCRIPTION_EVENT_SINK:
        c->querySinks();
        break;
      case PA_SUBSCRIPTION_EVENT_SOURCE:
        c->querySources();
        break;
      case PA_SUBSCRIPTION_EVENT_SERVER:
        c->queryServer();
        break;
      default:
        break;
    }
  }

  // One list query of each kind at a time; an event meanwhile asks for one more, which
  // then sees everything the server did before it.
  template <class Start>
  void runQuery(Query& q, Start start) {
    if (q.inFlight) {
      q.again = true;
      return;
    }
    if (!context || pa_context_get_state(context.get()) != PA_CONTEXT_READY) return;
    if (OperationPtr(start())) q.inFlight = true;
  }
  void finishQuery(Query& q, void (Connection::*restart)()) {
    q.inFlight = false;
    if (q.again) {
      q.again = false;
      (this->*restart)();
    }
  }

  void querySinks() {
    runQuery(sinkQuery, [this] { return pa_context_get_sink_info_list(context.get(), &Connection::onSink, this); });
  }
  void querySources() {
    runQuery(sourceQuery,
             [this] { return pa_context_get_source_info_list(context.get(), &Connection::onSource, this); });
  }
  void queryServer() {
    runQuery(serverQuery, [this] { return pa_context_get_server_info(context.get(), &Connection::onServer, this); });
  }

  static void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    if (!eol && info) {
      c->pendingSinks.push_back(Device{info->name ? info->name : "", info->description ? info->description : "",
                                       volumeFraction(info->volume), info->volume.channels, info->mute != 0, false});
      return;
    }
    // eol < 0 is a failed query: keep what was read before.
    if (eol > 0)
      c->publish([&] {
        c->sinks = std::move(c->pendingSinks);
        c->haveSinks = true;
      });
    c->pendingSinks.clear();
    c->finishQuery(c->sinkQuery, &Connection::querySinks);
  }

  static void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    if (!eol && info) {
      c->pendingSources.push_back(Device{info->name ? info->name : "", info->description ? info->description : "",
                                         volumeFraction(info->volume), info->volume.channels, info->mute != 0,
                                         info->monitor_of_sink != PA_INVALID_INDEX});
      return;
    }
    if (eol > 0)
      c->publish([&] {
        c->sources = std::move(c->pendingSources);
        c->haveSources = true;
      });
    c->pendingSources.clear();
    c->finishQuery(c->sourceQuery, &Connection::querySources);
  }

  static void onServer(pa_context*, const pa_server_info* info, void* userdata) {
    auto* c = static_cast<Connection*>(userdata);
    if (info)
      c->publish([&] {
        c->defaultSink = info->default_sink_name ? info->default_sink_name : "";
        c->defaultSource = info->default_source_name ? info->default_source_name : "";
        c->haveServer = true;
      });
    c->finishQuery(c->serverQuery, &Connection::queryServer);
  }

  // Changes the snapshot and tells the owner once everything has been read.
  template <class Change>
  void publish(Change change) {
    bool isReady;
    {
      std::lock_guard lock(m);
      change();
      isReady = ready();
    }
    snapshotChanged.notify_all();
    if (isReady) notify();
  }

  // --- any thread but the loop's ---

  // Starts an operation with the loop locked and waits a bounded time for its answer;
  // an answer that comes too late is cancelled and counts as failure.
  bool write(const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& begin) {
    start();
    if (!loop) return false;
    Waiter waiter;
    pa_threaded_mainloop_lock(loop.get());
    OperationPtr op;
    if (context && pa_context_get_state(context.get()) == PA_CONTEXT_READY)
      op.reset(begin(context.get(), &Waiter::onSuccess, &waiter));
    pa_threaded_mainloop_unlock(loop.get());
    if (!op) return false;
    {
      std::unique_lock lock(waiter.m);
      waiter.cv.wait_for(lock, writeTimeout, [&] { return waiter.done; });
    }
    // The callback only ever runs with the loop locked: after the cancel it cannot
    // touch the waiter any more.
    pa_threaded_mainloop_lock(loop.get());
    if (pa_operation_get_state(op.get()) == PA_OPERATION_RUNNING) pa_operation_cancel(op.get());
    op.reset();
    pa_threaded_mainloop_unlock(loop.get());
    std::lock_guard lock(waiter.m);
    return waiter.done && waiter.ok;
  }

  // The default device of that scope in the snapshot; a monitor is no microphone.
  // Needs `m` held.
  const Device* defaultDevice(AudioScope scope) const {
    const auto& list = scope == AudioScope::output ? sinks : sources;
    const auto& name = scope == AudioScope::output ? defaultSink : defaultSource;
    if (name.empty()) return nullptr;
    for (const auto& d : list)
      if (d.name == name) return scope == AudioScope::input && d.monitor ? nullptr : &d;
    return nullptr;
  }
};

PulseAudioDevices::PulseAudioDevices(std::chrono::milliseconds retryInterval,
                                     std::chrono::milliseconds firstReadTimeout)
    : connection_(std::make_unique<Connection>()) {
  auto* c = connection_.get();
  c->retryInterval = std::max(retryInterval, std::chrono::milliseconds(10));
  c->nextRetry = c->retryInterval;
  c->firstReadTimeout = firstReadTimeout;
  auto queued = std::make_shared<std::atomic<bool>>(false);
  c->notify = [this, queued] {
    // Many server events in a row make one notification.
    if (queued->exchange(true)) return;
    QMetaObject::invokeMethod(
        &relay_,
        [this, queued] {
          queued->store(false);
          changed.notify();
        },
        Qt::QueuedConnection);
  };
}

PulseAudioDevices::~PulseAudioDevices() {
  connection_->stop();
  // Gone before the relay, so the loop thread can no longer post to it.
  connection_.reset();
}

bool PulseAudioDevices::connected() const {
  connection_->start();
  std::lock_guard lock(connection_->m);
  return connection_->ready();
}

std::vector<AudioOutput> PulseAudioDevices::outputDevices() const {
  connection_->start();
  std::lock_guard lock(connection_->m);
  std::vector<AudioOutput> out;
  std::set<std::string> seen;
  for (const auto& d : connection_->sinks) {
    if (d.name.empty() || characterCount(d.name) > longestUID || !seen.insert(d.name).second) continue;
    out.push_back({d.name, d.description.empty() ? d.name : d.description});
  }
  return out;
}

std::optional<std::string> PulseAudioDevices::defaultOutputUID() const {
  connection_->start();
  std::lock_guard lock(connection_->m);
  if (const auto* d = connection_->defaultDevice(AudioScope::output)) return d->name;
  return std::nullopt;
}

bool PulseAudioDevices::setDefaultOutput(const std::string& uid) {
  const auto outputs = outputDevices();
  if (std::none_of(outputs.begin(), outputs.end(), [&](const AudioOutput& o) { return o.uid == uid; })) return false;
  const bool ok = connection_->write([&](pa_context* context, pa_context_success_cb_t done, void* waiter) {
    return pa_context_set_default_sink(context, uid.c_str(), done, waiter);
  });
  if (ok) {
    // The server's own event follows; until then the readers already see the switch.
    std::lock_guard lock(connection_->m);
    connection_->defaultSink = uid;
  }
  return ok;
}

std::optional<double> PulseAudioDevices::volume(AudioScope scope) const {
  connection_->start();
  std::lock_guard lock(connection_->m);
  const auto* d = connection_->defaultDevice(scope);
  if (!d || d->channels == 0) return std::nullopt;
  return d->volume;
}

std::optional<bool> PulseAudioDevices::muted(AudioScope scope) const {
  connection_->start();
  std::lock_guard lock(connection_->m);
  if (const auto* d = connection_->defaultDevice(scope)) return d->muted;
  return std::nullopt;
}

bool PulseAudioDevices::hasMute(AudioScope scope) const {
  connection_->start();
  // Every sink and source of the server has a mute switch.
  std::lock_guard lock(connection_->m);
  return connection_->defaultDevice(scope) != nullptr;
}

void PulseAudioDevices::setVolume(AudioScope scope, double level) {
  connection_->start();
  if (!std::isfinite(level)) return;
  std::string name;
  std::uint8_t channels;
  {
    std::lock_guard lock(connection_->m);
    const auto* d = connection_->defaultDevice(scope);
    if (!d || d->channels == 0) return;
    name = d->name;
    channels = d->channels;
  }
  const auto raw = static_cast<pa_volume_t>(std::lround(std::clamp(level, 0.0, 1.0) * PA_VOLUME_NORM));
  pa_cvolume cv;
  pa_cvolume_set(&cv, channels, raw);
  const bool ok = connection_->write([&](pa_context* context, pa_context_success_cb_t done, void* waiter) {
    return scope == AudioScope::output ? pa_context_set_sink_volume_by_name(context, name.c_str(), &cv, done, waiter)
                                       : pa_context_set_source_volume_by_name(context, name.c_str(), &cv, done, waiter);
  });
  if (!ok) return;
  std::lock_guard lock(connection_->m);
  auto& list = scope == AudioScope::output ? connection_->sinks : connection_->sources;
  for (auto& d : list)
    if (d.name == name) d.volume = static_cast<double>(raw) / PA_VOLUME_NORM;
}

void PulseAudioDevices::setMuted(AudioScope scope, bool muted) {
  connection_->start();
  std::string name;
  {
    std::lock_guard lock(connection_->m);
    const auto* d = connection_->defaultDevice(scope);
    if (!d) return;
    name = d->name;
  }
  const bool ok = connection_->write([&](pa_context* context, pa_context_success_cb_t done, void* waiter) {
    return scope == AudioScope::output
               ? pa_context_set_sink_mute_by_name(context, name.c_str(), muted ? 1 : 0, done, waiter)
               : pa_context_set_source_mute_by_name(context, name.c_str(), muted ? 1 : 0, done, waiter);
  });
  if (!ok) return;
  std::lock_guard lock(connection_->m);
  auto& list = scope == AudioScope::output ? connection_->sinks : connection_->sources;
  for (auto& d : list)
    if (d.name == name) d.muted = muted;
}

}  // namespace kestrune::platform
