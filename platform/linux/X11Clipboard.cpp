#include "platform/linux/X11Clipboard.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "model/Log.h"
#include "platform/MainThread.h"

namespace kestrune::platform {

namespace {

using SteadyClock = std::chrono::steady_clock;
using Outcome = ClipboardText::Outcome;

// An owner that has not answered a request, or sent the next piece of a transfer, for
// this long is not going to (Qt gives its own transfers as long).
constexpr auto ownerPatience = std::chrono::seconds(5);
// A transfer given up is still taken to its end, unread, so its owner can serve others
// again; one whose owner stays silent this long is dropped.
constexpr auto drainPatience = std::chrono::seconds(10);
// No real owner offers more types than this.
constexpr std::size_t maxTargets = 512;

template <class T>
struct FreeDeleter {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// Qt runs a desktop platform only under a GUI application.
bool hasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

struct X11Clipboard::Seen {
  X11Clipboard* owner = nullptr;
  std::int64_t changes = 0;
  std::vector<std::string> types;
  std::uint64_t lastRead = 0;
  std::map<std::uint64_t, std::function<void(ClipboardText)>> waiting;
  bool lost = false;
  // On Wayland, Qt's notices of changes, counted only.
  QMetaObject::Connection counted;

  ~Seen() { QObject::disconnect(counted); }

  void changed(std::int64_t count, std::vector<std::string> newTypes) {
    changes = count;
    types = std::move(newTypes);
    owner->changed.notify();
  }
  void answered(std::uint64_t id, ClipboardText text) {
    auto it = waiting.find(id);
    if (it == waiting.end()) return;
    auto done = std::move(it->second);
    waiting.erase(it);
    done(std::move(text));
  }
  // The display went: what waits is answered, and nothing changes any more.
  void gone() {
    lost = true;
    auto all = std::move(waiting);
    waiting.clear();
    for (auto& [id, done] : all) done({});
  }
};

// The thread and its connection. Everything below `thread` is the thread's own; the
// main thread reaches it only through `asked` and `wakeFd`.
class X11Clipboard::Reader {
 public:
  // Connects and starts hearing owner changes before it returns (a few round trips to
  // the display, once, as Qt's own connection made at start-up), so that no change after
  // the clipboard is made goes uncounted; everything after that happens on the thread.
  explicit Reader(std::weak_ptr<Seen> seen) : seen_(std::move(seen)) {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const bool connected = connect();
    thread_ = std::thread([this, connected] { run(connected); });
  }
  ~Reader() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    thread_.join();
    ::close(wakeFd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void ask(const Request& request) {
    {
      std::lock_guard lock(mutex_);
      asked_.push_back(request);
    }
    wake();
  }

 private:
  struct Job {
    bool text = false;  // else the types
    xcb_window_t window = XCB_NONE;
    Request request;
    xcb_atom_t target = XCB_NONE;
    bool incremental = false;
    std::string data;
    SteadyClock::time_point deadline;
  };

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  }

  void post(std::function<void(Seen&)> job) {
    postToMain([seen = seen_, job = std::move(job)] {
      if (auto s = seen.lock()) job(*s);
    });
  }
  void answer(std::uint64_t id, ClipboardText text) {
    post([id, text = std::move(text)](Seen& s) mutable { s.answered(id, std::move(text)); });
  }

  void run(bool connected) {
    pthread_setname_np(pthread_self(), "clipboard");
    if (!connected) {
      if (c_) xcb_disconnect(c_);
      post([](Seen& s) { s.gone(); });
      return;
    }
    while (true) {
      while (auto* e = xcb_poll_for_event(c_)) handle(Reply<xcb_generic_event_t>(e));
      if (xcb_connection_has_error(c_)) {
        logLine("the X display's connection broke; clipboard changes are no longer followed");
        post([](Seen& s) { s.gone(); });
        break;
      }
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        for (auto& r : asked_) requests_.push_back(r);
        asked_.clear();
      }
      expire();
      advance();
      // Replies waited for above may have brought events along.
      if (auto* e = xcb_poll_for_queued_event(c_)) {
        handle(Reply<xcb_generic_event_t>(e));
        continue;
      }
      xcb_flush(c_);
      pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
      ::poll(fds, 2, waitMs());
      if (fds[1].revents) {
        std::uint64_t count;
        [[maybe_unused]] auto read = ::read(wakeFd_, &count, sizeof count);
      }
    }
    xcb_disconnect(c_);
  }

  bool connect() {
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
      logLine("cannot connect to the X display; clipboard changes are not followed");
      return false;
    }
    const auto* ext = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (!ext || !ext->present) {
      logLine("the X display has no XFixes extension; clipboard changes are not followed");
      return false;
    }
    xfixesEvent_ = ext->first_event;
    // XFixes answers nothing else before it is told the version its client speaks.
    Reply<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
        c_, xcb_xfixes_query_version(c_, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const char* names[] = {"CLIPBOARD",  "TARGETS",           "UTF8_STRING", "INCR", "TEXT", "text/plain;charset=utf-8",
                           "text/plain", "KESTRUNE_SELECTION"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
      cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
      Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
      if (!reply) return false;
      atoms[i] = reply->atom;
    }
    clipboard_ = atoms[0];
    targetsAtom_ = atoms[1];
    utf8_ = atoms[2];
    incr_ = atoms[3];
    textAtom_ = atoms[4];
    plainUtf8_ = atoms[5];
    plain_ = atoms[6];
    property_ = atoms[7];
    watcher_ = newWindow();
    xcb_xfixes_select_selection_input(c_, watcher_, clipboard_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // A round trip: once it is answered, the display has taken all of the above, and
    // every owner change from then on is heard.
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return !xcb_connection_has_error(c_);
  }

  // A window of our own that hears its property changes; each transfer has one, so
  // the pieces of a transfer given up never mix with the next.
  xcb_window_t newWindow() {
    const xcb_window_t window = xcb_generate_id(c_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return window;
  }

  void handle(Reply<xcb_generic_event_t> e) {
    const auto type = e->response_type & 0x7f;
    if (type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
      const auto* n = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(e.get());
      if (n->selection != clipboard_) return;
      ++count_;
      noticed_ = true;
      ownerTime_ = n->selection_timestamp;
      owned_ = n->owner != XCB_NONE;
      // What was being read is no longer the content.
      if (job_) {
        if (job_->text) answer(job_->request.id, {});
        giveUp(job_->window, job_->incremental);
        job_.reset();
      }
    } else if (type == XCB_SELECTION_NOTIFY) {
      const auto* s = reinterpret_cast<const xcb_selection_notify_event_t*>(e.get());
      if (job_ && s->requestor == job_->window)
        selectionNotified(s->property);
      else if (draining_.count(s->requestor))
        drainAnswered(s->requestor, s->property);
    } else if (type == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
      if (p->state != XCB_PROPERTY_NEW_VALUE || p->atom != property_) return;
      if (job_ && job_->incremental && p->window == job_->window)
        nextPiece();
      else if (draining_.count(p->window))
        drainPiece(p->window);
    }
    // Errors (a window an owner destroyed, a property gone) end nothing here: the
    // deadlines do.
  }

  // Starts the next piece of work when none is under way: the types of a new owner
  // first, then the reads asked for.
  void advance() {
    while (!job_) {
      if (noticed_) {
        noticed_ = false;
        targets_.clear();
        if (!owned_) {
          post([count = count_](Seen& s) { s.changed(count, {}); });
          continue;
        }
        start(false, targetsAtom_, {});
        return;
      }
      if (requests_.empty()) return;
      const Request request = requests_.front();
      requests_.pop_front();
      const xcb_atom_t target = textTarget();
      if (request.change != count_ || target == XCB_NONE) {
        answer(request.id, {});
        continue;
      }
      start(true, target, request);
    }
  }

  void start(bool text, xcb_atom_t target, const Request& request) {
    Job job;
    job.text = text;
    job.window = newWindow();
    job.request = request;
    job.target = target;
    job.deadline = SteadyClock::now() + ownerPatience;
    // The time the owner took the selection: an owner refuses requests from before it.
    xcb_convert_selection(c_, job.window, clipboard_, target, property_, ownerTime_);
    job_ = std::move(job);
  }

  // The plain text type to ask for, best first.
  xcb_atom_t textTarget() const {
    for (xcb_atom_t wanted : {utf8_, plainUtf8_, plain_, static_cast<xcb_atom_t>(XCB_ATOM_STRING)})
      if (std::find(targets_.begin(), targets_.end(), wanted) != targets_.end()) return wanted;
    return XCB_NONE;
  }

  Reply<xcb_get_property_reply_t> property(xcb_window_t window, bool remove, std::uint32_t words) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c_, xcb_get_property(c_, remove, window, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, words), nullptr));
  }

  void selectionNotified(xcb_atom_t answered) {
    Job& job = *job_;
    if (answered == XCB_NONE) return finish({}, false);
    if (!job.text) {
      auto reply = property(job.window, true, maxTargets);
      if (reply && reply->format == 32 && reply->type != incr_) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        const int n = xcb_get_property_value_length(reply.get()) / 4;
        targets_.assign(atoms, atoms + n);
      }
      return finish({}, false);
    }
    // Never more than one word past the limit is taken from the server.
    auto reply = property(job.window, true, wordsFor(job.request.limit));
    if (!reply) return finish({}, false);
    if (reply->type == incr_) {
      // Reading the INCR property deleted it, which asks the owner for the first piece.
      job.incremental = true;
      job.deadline = SteadyClock::now() + ownerPatience;
      return;
    }
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    if (reply->bytes_after > 0 || length > job.request.limit) {
      xcb_delete_property(c_, job.window, property_);
      return finish({Outcome::tooLong, {}}, false);
    }
    job.data.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    finish({Outcome::text, decoded(job.target, job.data)}, false);
  }

  void nextPiece() {
    Job& job = *job_;
    const std::size_t room = job.request.limit - std::min(job.request.limit, job.data.size());
    // Deleting the piece read (bytes_after 0) asks the owner for the next one.
    auto reply = property(job.window, true, wordsFor(room));
    if (!reply) return finish({}, false);
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    if (length == 0 && reply->bytes_after == 0) return finish({Outcome::text, decoded(job.target, job.data)}, false);
    job.data.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    if (reply->bytes_after > 0 || job.data.size() > job.request.limit) {
      // Past the limit: the owner is let go on, unread, and nothing is kept.
      xcb_delete_property(c_, job.window, property_);
      return finish({Outcome::tooLong, {}}, true);
    }
    job.deadline = SteadyClock::now() + ownerPatience;
  }

  // Ends the job under way with that answer (types: the change, with the types found).
  void finish(ClipboardText text, bool drain) {
    Job job = std::move(*job_);
    job_.reset();
    giveUp(job.window, drain);
    if (job.text) return answer(job.request.id, std::move(text));
    post([count = count_, types = typeNames()](Seen& s) mutable { s.changed(count, std::move(types)); });
  }

  // A transfer window no longer wanted: destroyed, or first taken to its end unread.
  void giveUp(xcb_window_t window, bool drain) {
    if (drain)
      draining_[window] = SteadyClock::now() + drainPatience;
    else
      xcb_destroy_window(c_, window);
  }

  void drainAnswered(xcb_window_t window, xcb_atom_t answered) {
    if (answered == XCB_NONE) return endDrain(window);
    auto reply = property(window, false, 0);
    xcb_delete_property(c_, window, property_);
    if (!reply || reply->type != incr_) return endDrain(window);
    draining_[window] = SteadyClock::now() + drainPatience;
  }
  void drainPiece(xcb_window_t window) {
    auto reply = property(window, false, 0);
    if (!reply || reply->bytes_after == 0) return endDrain(window);
    xcb_delete_property(c_, window, property_);
    draining_[window] = SteadyClock::now() + drainPatience;
  }
  void endDrain(xcb_window_t window) {
    draining_.erase(window);
    xcb_destroy_window(c_, window);
  }

  void expire() {
    const auto now = SteadyClock::now();
    if (job_ && job_->deadline <= now) finish({}, false);
    for (auto it = draining_.begin(); it != draining_.end();) {
      if (it->second <= now) {
        xcb_destroy_window(c_, it->first);
        it = draining_.erase(it);
      } else {
        ++it;
      }
    }
  }

  int waitMs() const {
    std::optional<SteadyClock::time_point> next;
    if (job_) next = job_->deadline;
    for (const auto& [window, deadline] : draining_)
      if (!next || deadline < *next) next = deadline;
    if (!next) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*next - SteadyClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60000));
  }

  static std::uint32_t wordsFor(std::size_t bytes) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(bytes / 4 + 1, UINT32_MAX));
  }

  std::string decoded(xcb_atom_t target, std::string& data) const {
    if (target != XCB_ATOM_STRING) return std::move(data);
    // STRING is Latin-1.
    std::string out;
    out.reserve(data.size());
    for (unsigned char ch : data) {
      if (ch < 0x80) {
        out.push_back(static_cast<char>(ch));
      } else {
        out.push_back(static_cast<char>(0xc0 | (ch >> 6)));
        out.push_back(static_cast<char>(0x80 | (ch & 0x3f)));
      }
    }
    return out;
  }

  // The types of the owner's targets, by the names Qt gives them: the plain text atoms
  // are "text/plain", and every other type keeps its atom's name.
  std::vector<std::string> typeNames() {
    std::vector<xcb_atom_t> unknown;
    for (xcb_atom_t atom : targets_)
      if (atom != XCB_NONE && !names_.count(atom) && std::find(unknown.begin(), unknown.end(), atom) == unknown.end())
        unknown.push_back(atom);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(unknown.size());
    for (xcb_atom_t atom : unknown) cookies.push_back(xcb_get_atom_name(c_, atom));
    for (std::size_t i = 0; i < unknown.size(); ++i) {
      Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c_, cookies[i], nullptr));
      if (reply)
        names_[unknown[i]] = std::string(xcb_get_atom_name_name(reply.get()),
                                         static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    std::vector<std::string> out;
    for (xcb_atom_t atom : targets_) {
      std::string name;
      if (atom == XCB_ATOM_STRING || atom == utf8_ || atom == textAtom_)
        name = "text/plain";
      else if (atom == XCB_ATOM_PIXMAP)
        name = "image/ppm";
      else if (auto it = names_.find(atom); it != names_.end())
        name = it->second == "text/x-moz-url" ? "text/uri-list" : it->second;
      if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    }
    return out;
  }

  std::weak_ptr<Seen> seen_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::deque<Request> asked_;
  int wakeFd_ = -1;
  std::thread thread_;

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t watcher_ = XCB_NONE;
  std::uint8_t xfixesEvent_ = 0;
  xcb_atom_t clipboard_ = XCB_NONE, targetsAtom_ = XCB_NONE, utf8_ = XCB_NONE, incr_ = XCB_NONE, textAtom_ = XCB_NONE,
             plainUtf8_ = XCB_NONE, plain_ = XCB_NONE, property_ = XCB_NONE;
  std::int64_t count_ = 0;
  bool noticed_ = false;
  bool owned_ = false;
  xcb_timestamp_t ownerTime_ = XCB_CURRENT_TIME;
  std::vector<xcb_atom_t> targets_;
  std::deque<Request> requests_;
  std::optional<Job> job_;
  std::map<xcb_window_t, SteadyClock::time_point> draining_;
  std::unordered_map<xcb_atom_t, std::string> names_;
};

X11Clipboard::X11Clipboard() : seen_(std::make_shared<Seen>()) {
  seen_->owner = this;
  const QString platform = hasGuiApplication() ? QGuiApplication::platformName() : QString();
  if (platform.startsWith("wayland"))
    kind_ = Kind::refused;
  else if (platform == "xcb")
    kind_ = Kind::x11;
  else
    kind_ = Kind::none;  // no display, or drawn off the screen: that clipboard is this process's own
  if (kind_ == Kind::x11) reader_ = std::make_unique<Reader>(seen_);
  // Refused on Wayland, but its changes still count (Qt hears them while a window of
  // this program has focus), so that a copy shows the history as blocked.
  if (kind_ == Kind::refused)
    seen_->counted = QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed,
                                      [seen = seen_.get()](QClipboard::Mode mode) {
                                        if (mode == QClipboard::Clipboard) seen->changed(seen->changes + 1, {});
                                      });
}

X11Clipboard::~X11Clipboard() { reader_.reset(); }

std::int64_t X11Clipboard::changeCount() const { return seen_->changes; }

std::vector<std::string> X11Clipboard::types() const { return seen_->types; }

bool X11Clipboard::accessDenied() const { return kind_ != Kind::x11; }

// Without a clipboard nothing ever changes, so there is nothing to poll either.
bool X11Clipboard::announcesChanges() const { return kind_ != Kind::refused; }

void X11Clipboard::readText(std::size_t limit, std::function<void(ClipboardText)> done) {
  if (kind_ != Kind::x11) return done({Outcome::refused, {}});
  if (seen_->lost) return done({});
  const std::uint64_t id = ++seen_->lastRead;
  seen_->waiting.emplace(id, std::move(done));
  reader_->ask({id, seen_->changes, limit});
}

void X11Clipboard::writeText(const std::string& text) {
  if (kind_ == Kind::x11) QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

}  // namespace kestrune::platform
