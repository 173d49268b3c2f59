/*
 * Answers clipboard requests from a thread that is the sole user of the X connection from its
 * start until it is joined. A text that fits one piece goes into the requestor's property at once.
 * A longer one is announced with INCR, then advances by one piece each time the requestor deletes
 * the property, until an empty piece ends it. Tests follow the progress through atomic counters
 * and can hold it at a gate guarded by a mutex.
 */
#pragma once
// Another X client that owns the CLIPBOARD selection: a connection and a thread of its
// own, serving TARGETS and UTF8_STRING, a text longer than one piece in INCR pieces. The
// text is made piece by piece as it is sent (a repeated letter), so a copy of any size
// costs this process one piece. Before a chosen piece it can wait until `open` is
// called, which lets a test hold a transfer half-way.
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <poll.h>

namespace kestrune::test {

class SelectionOwner {
 public:
  // `gateBefore`: the number of pieces sent before the wait for `open` (none: never).
  SelectionOwner(const std::string& display, std::size_t size, std::size_t piece = 256 * 1024, int gateBefore = -1,
                 std::chrono::milliseconds gatePatience = std::chrono::seconds(30))
      : size_(size), piece_(piece), gateBefore_(gateBefore), gatePatience_(gatePatience), text_(piece, 'x') {
    c_ = xcb_connect(display.c_str(), nullptr);
    // With no connection there is no thread and `owns` stays false, so a test must look at `owns`
    // before relying on the clipboard.
    if (xcb_connection_has_error(c_)) return;
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    utf8_ = atom("UTF8_STRING");
    incr_ = atom("INCR");
    window_ = xcb_generate_id(c_);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
    // Taking a selection has no reply of its own, so the server is asked who owns it now.
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
    owns = owner && owner->owner == window_;
    // Started last: the thread reads the atoms and the window without a lock.
    thread_ = std::thread([this] { run(); });
  }
  ~SelectionOwner() {
    stop_ = true;
    // Wakes a thread waiting at the gate, which would otherwise hold up the join for as long as
    // gatePatience_.
    open();
    if (thread_.joinable()) thread_.join();
    xcb_disconnect(c_);
  }
  SelectionOwner(const SelectionOwner&) = delete;
  SelectionOwner& operator=(const SelectionOwner&) = delete;

  void open() {
    std::lock_guard lock(mutex_);
    // Stays open for good, so a call made before the gate is reached is not lost.
    gateOpen_ = true;
    gateChanged_.notify_all();
  }

  // Set once by the constructor; losing the selection later does not change it.
  bool owns = false;
  std::atomic<int> piecesSent{0};
  std::atomic<int> transfersEnded{0};
  std::atomic<bool> gateWaitedOut{false};

 private:
  template <class T>
  struct Free {
    // XCB allocates replies with malloc, so they need free rather than delete.
    void operator()(T* p) const { std::free(p); }
  };
  template <class T>
  using Reply = std::unique_ptr<T, Free<T>>;

  xcb_atom_t atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
  }

  void run() {
    while (!stop_) {
      // XCB buffers requests; this sends what the last round of events queued. The short poll
      // below lets the loop notice stop_ even when no event comes.
      xcb_flush(c_);
      pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&p, 1, 50);
      while (auto* e = xcb_poll_for_event(c_)) {
        handle(e);
        std::free(e);
      }
      if (xcb_connection_has_error(c_)) return;
    }
  }

  void notify(const xcb_selection_request_event_t* r, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = property;
    xcb_send_event(c_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  }

  void handle(xcb_generic_event_t* e) {
    // The top bit marks events sent by another client and is not part of the type.
    const auto type = e->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
      const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(e);
      if (r->target == targets_) {
        const xcb_atom_t offered[] = {targets_, utf8_};
        // The property is written before the notify, because the requestor reads it as soon as it
        // is told.
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, XCB_ATOM_ATOM, 32, 2, offered);
        notify(r, r->property);
      } else if (r->target == utf8_ && size_ <= piece_) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8_, 8,
                            static_cast<std::uint32_t>(size_), text_.data());
        notify(r, r->property);
      } else if (r->target == utf8_ && !requestor_) {
        // One transfer at a time is enough here.
        requestor_ = r->requestor;
        property_ = r->property;
        sent_ = 0;
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Deletions of the property are reported only to clients that asked for them, so this must
        // come before the INCR property is written, or the first deletion could be missed.
        xcb_change_window_attributes(c_, requestor_, XCB_CW_EVENT_MASK, &events);
        const auto length = static_cast<std::uint32_t>(size_);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, incr_, 32, 1, &length);
        notify(r, r->property);
      } else {
        // A property of none is a refusal: an unsupported target, or a long text asked for while
        // another transfer runs.
        notify(r, XCB_NONE);
      }
    } else if (type == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      // Writing a piece raises a property event as well; only a deletion shows that the requestor
      // has taken the last one.
      if (!requestor_ || p->window != requestor_ || p->atom != property_ || p->state != XCB_PROPERTY_DELETE) return;
      // Blocks the whole thread, so no other request is answered while the gate is shut.
      if (piecesSent == gateBefore_) waitForGate();
      // With 600000 bytes and the default piece of 262144, the sizes are 262144, 262144, 75712 and
      // then 0. The empty one tells the requestor that the text is complete, and is not counted in
      // piecesSent.
      const std::size_t n = std::min(piece_, size_ - sent_);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, static_cast<std::uint32_t>(n),
                          text_.data());
      sent_ += n;
      if (n == 0) {
        requestor_ = XCB_NONE;
        ++transfersEnded;
      } else {
        ++piecesSent;
      }
    }
  }

  void waitForGate() {
    std::unique_lock lock(mutex_);
    // When patience runs out the transfer goes on anyway, and the flag tells the test that the
    // hold was not kept.
    if (!gateChanged_.wait_for(lock, gatePatience_, [&] { return gateOpen_; })) gateWaitedOut = true;
  }

  const std::size_t size_;
  const std::size_t piece_;
  // Compared with piecesSent, which counts over all transfers and is not reset for a new one.
  const int gateBefore_;
  const std::chrono::milliseconds gatePatience_;
  const std::string text_;  // one piece, sent again and again
  xcb_connection_t* c_ = nullptr;
  xcb_atom_t clipboard_ = XCB_NONE, targets_ = XCB_NONE, utf8_ = XCB_NONE, incr_ = XCB_NONE;
  xcb_window_t window_ = XCB_NONE;
  xcb_window_t requestor_ = XCB_NONE;
  xcb_atom_t property_ = XCB_NONE;
  std::size_t sent_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable gateChanged_;
  bool gateOpen_ = false;
  std::thread thread_;
};

}  // namespace kestrune::test
