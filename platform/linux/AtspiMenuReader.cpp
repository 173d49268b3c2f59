/*
 * Reads other applications' menus through blocking D-Bus calls on the accessibility bus. menuBar
 * and hasWindows first match a RunningApp to an accessible root object; menuBar then searches that
 * application's windows for a menu bar and wraps it in an element. From there the tree is read
 * lazily: asking an element for its children fetches them from the application and wraps them as
 * items or menus. One AtspiConnection serves the reader and its elements, and its mutex covers
 * connecting, not the calls made afterwards.
 */
#include "platform/linux/AtspiMenuReader.h"

#include <cstdlib>
#include <deque>
#include <mutex>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "platform/linux/AtspiKeyBinding.h"

namespace kestrune::platform {

namespace {

// Each call waits this long for the other application at most.
constexpr int callTimeoutMs = 1000;
// Bounds on what an application can make this reader walk.
constexpr int maxChildren = 1000;
// The window itself is depth 0, so objects at depth 6 are still tested for being a menu bar, but
// their children are not queued.
constexpr int searchDepth = 6;
// A budget for one whole search, not for each window: at most 400 role queries and 400 child
// queries.
constexpr int searchNodes = 400;

const QString accessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
const QString actionIface = QStringLiteral("org.a11y.atspi.Action");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

// Roles and states of AT-SPI (AtspiRole, AtspiStateType).
constexpr uint roleDialog = 16, roleFrame = 23, roleMenu = 33, roleMenuBar = 34, rolePopupMenu = 41, roleWindow = 69;
constexpr uint stateActive = 1, stateVisible = 30;

// One accessible object: the bus name of its application and its object path.
struct Ref {
  // Both parts are needed to address an object, because different applications can use the same
  // path, as they do with rootPath.
  QString service;
  QString path;
};

}  // namespace

struct AtspiConnection {
  std::optional<std::string> fixedAddress;
  std::mutex mutex;
  std::optional<QDBusConnection> bus;
  // Qt keeps connections in a process-wide table by name; using this object's address keeps the
  // names of two living readers apart.
  QString connectionName = QStringLiteral("kestrune-atspi-%1").arg(reinterpret_cast<quintptr>(this));

  ~AtspiConnection() {
    // Dropping the handle alone would leave the connection registered in Qt under its name.
    if (bus) QDBusConnection::disconnectFromBus(connectionName);
  }

  std::optional<QString> busAddress() const {
    if (fixedAddress) return QString::fromStdString(*fixedAddress);
    if (const char* env = std::getenv("AT_SPI_BUS_ADDRESS"); env && *env) return QString::fromUtf8(env);
    auto session = QDBusConnection::sessionBus();
    if (!session.isConnected()) return std::nullopt;
    auto msg = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    auto reply = session.call(msg, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    auto address = reply.arguments().first().toString();
    if (address.isEmpty()) return std::nullopt;
    return address;
  }

  // The accessibility bus, connected on first use and again after it went away.
  std::optional<QDBusConnection> connection() {
    // Held through the address lookup and the connecting, so threads arriving together wait for
    // one connection instead of each making their own.
    std::lock_guard lock(mutex);
    if (bus && bus->isConnected()) return bus;
    if (bus) {
      QDBusConnection::disconnectFromBus(connectionName);
      bus.reset();
    }
    auto address = busAddress();
    if (!address) return std::nullopt;
    auto c = QDBusConnection::connectToBus(*address, connectionName);
    if (!c.isConnected()) {
      // The failed connection must be unregistered too: connectToBus returns an existing
      // connection for a known name, so a later attempt would get this dead one back.
      QDBusConnection::disconnectFromBus(connectionName);
      return std::nullopt;
    }
    bus = c;
    return bus;
  }

  std::optional<QList<QVariant>> call(const Ref& ref, const QString& iface, const QString& method,
                                      const QList<QVariant>& args = {}) {
    auto c = connection();
    if (!c) return std::nullopt;
    auto msg = QDBusMessage::createMethodCall(ref.service, ref.path, iface, method);
    msg.setArguments(args);
    auto reply = c->call(msg, QDBus::Block, callTimeoutMs);
    // An error reply and a timeout both end here as no value. A successful reply may still carry
    // no arguments, which is why callers test for an empty list as well.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply.arguments();
  }

  std::vector<Ref> children(const Ref& ref) {
    std::vector<Ref> out;
    auto reply = call(ref, accessibleIface, "GetChildren");
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return out;
    // The const matters: it selects the reading overloads of QDBusArgument, where the non-const
    // beginStructure starts writing.
    const auto arg = reply->first().value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::ArrayType) return out;
    arg.beginArray();
    while (!arg.atEnd() && static_cast<int>(out.size()) < maxChildren) {
      QString service;
      QDBusObjectPath path;
      arg.beginStructure();
      arg >> service >> path;
      arg.endStructure();
      // References with an empty service or path cannot be called, so they are left out and do not
      // count towards maxChildren.
      if (!service.isEmpty() && !path.path().isEmpty()) out.push_back({service, path.path()});
    }
    arg.endArray();
    return out;
  }

  std::optional<uint> role(const Ref& ref) {
    auto reply = call(ref, accessibleIface, "GetRole");
    if (!reply || reply->isEmpty()) return std::nullopt;
    bool ok = false;
    uint r = reply->first().toUInt(&ok);
    return ok ? std::optional<uint>(r) : std::nullopt;
  }

  bool hasState(const Ref& ref, uint state) {
    auto reply = call(ref, accessibleIface, "GetState");
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>()) return false;
    const auto arg = reply->first().value<QDBusArgument>();
    QList<uint> words;
    arg >> words;
    // The states arrive as a bit set in 32-bit words: state 30 is bit 30 of word 0, and state 40
    // would be bit 8 of word 1. A state beyond the words sent counts as not set.
    return static_cast<int>(state / 32) < words.size() && (words[state / 32] >> (state % 32)) & 1u;
  }

  std::optional<std::string> name(const Ref& ref) {
    auto reply = call(ref, "org.freedesktop.DBus.Properties", "Get", {accessibleIface, QStringLiteral("Name")});
    if (!reply || reply->isEmpty()) return std::nullopt;
    // Properties.Get wraps its result in a variant, so the string has to be unwrapped first; any
    // other reply yields a value that fails the type test below.
    auto value = reply->first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
  }

  std::optional<std::string> keyBinding(const Ref& ref) {
    auto reply = call(ref, actionIface, "GetKeyBinding", {0});
    if (!reply || reply->isEmpty() || reply->first().typeId() != QMetaType::QString) return std::nullopt;
    return reply->first().toString().toStdString();
  }

  bool press(const Ref& ref) {
    auto reply = call(ref, actionIface, "DoAction", {0});
    // False also covers a call that timed out, after which the application may still carry out the
    // action.
    return reply && !reply->isEmpty() && reply->first().toBool();
  }

  // The application's root object: by process id when it is known, else by name.
  std::optional<Ref> application(const RunningApp& app) {
    auto c = connection();
    if (!c) return std::nullopt;
    auto apps = children({QStringLiteral("org.a11y.atspi.Registry"), rootPath});
    if (app.pid) {
      // The process id is asked of the accessibility bus itself, as the service names in the
      // references belong to that bus and not to the session bus.
      auto* iface = c->interface();
      for (const auto& a : apps) {
        auto pid = iface->servicePid(a.service);
        if (pid.isValid() && static_cast<std::int64_t>(pid.value()) == *app.pid) return a;
      }
    }
    // Reached also when the process id is known but matched no application. The candidates are
    // equal in rank: the first application in the registry's order that matches one of them wins.
    std::vector<std::string> wanted;
    for (const auto& n : {app.name, app.localizedName, app.bundleId})
      if (n && !n->empty()) wanted.push_back(*n);
    if (!app.windowClass.empty()) wanted.push_back(app.windowClass);
    if (wanted.empty()) return std::nullopt;
    for (const auto& a : apps) {
      auto n = name(a);
      if (!n) continue;
      for (const auto& w : wanted)
        if (QString::fromStdString(*n).compare(QString::fromStdString(w), Qt::CaseInsensitive) == 0) return a;
    }
    return std::nullopt;
  }

  // The application's windows, the active one first.
  std::vector<Ref> windows(const Ref& app) {
    // Two lists keep the reported order within each group while moving active windows ahead, so
    // findMenuBar tries those first.
    std::vector<Ref> active, others;
    for (const auto& w : children(app)) {
      auto r = role(w);
      if (!r || (*r != roleFrame && *r != roleWindow && *r != roleDialog)) continue;
      (hasState(w, stateActive) ? active : others).push_back(w);
    }
    active.insert(active.end(), others.begin(), others.end());
    return active;
  }

  // Breadth first through each window, within bounds, for a menu bar.
  std::optional<Ref> findMenuBar(const Ref& app) {
    // Counted across all windows, so a large window searched early leaves less of the budget to
    // the later ones.
    int visited = 0;
    for (const auto& window : windows(app)) {
      std::deque<std::pair<Ref, int>> queue{{window, 0}};
      while (!queue.empty() && visited < searchNodes) {
        // Copies the entry, because pop_front destroys the one in the queue.
        auto [ref, depth] = queue.front();
        queue.pop_front();
        ++visited;
        // An object whose role cannot be read is not taken for a menu bar, but its children are
        // still searched.
        auto r = role(ref);
        if (r && *r == roleMenuBar) return ref;
        // Menus hold no menu bar; their items need not be walked.
        if (depth >= searchDepth || (r && (*r == roleMenu || *r == rolePopupMenu))) continue;
        for (const auto& child : children(ref)) queue.emplace_back(child, depth + 1);
      }
    }
    return std::nullopt;
  }
};

namespace {

using ImplPtr = std::shared_ptr<AtspiConnection>;

// A menu: its children are its items.
class AtspiMenu : public MenuElement {
 public:
  // Holding a share of the connection lets the element go on making calls after the reader is
  // gone.
  AtspiMenu(ImplPtr d, Ref ref) : d_(std::move(d)), ref_(std::move(ref)) {}
  std::optional<std::string> title() const override { return d_->name(ref_); }
  std::vector<MenuElementPtr> children() const override;
  // Shortcuts and pressing belong to the items, so a menu reports neither and refuses to be
  // pressed.
  std::optional<std::string> commandCharacter() const override { return std::nullopt; }
  std::optional<std::int64_t> commandModifiers() const override { return std::nullopt; }
  bool press() override { return false; }

 private:
  ImplPtr d_;
  Ref ref_;
};

// An item of a menu or the menu bar: a command, or the holder of a submenu (its one
// child). AT-SPI toolkits show a submenu item either as a menu object holding the items
// itself (GTK) or as an item whose child is the menu; both read the same here.
class AtspiItem : public MenuElement {
 public:
  AtspiItem(ImplPtr d, Ref ref) : d_(std::move(d)), ref_(std::move(ref)) {}
  std::optional<std::string> title() const override { return d_->name(ref_); }
  std::vector<MenuElementPtr> children() const override {
    // An object without children is a plain command. This call also returns nothing when it fails,
    // so an unanswered query looks the same.
    auto kids = d_->children(ref_);
    if (kids.empty()) return {};
    auto r = d_->role(ref_);
    // Tested before the single-child case: a menu whose only entry is a submenu would otherwise be
    // taken for that entry's holder, and one level would be lost. A "File" menu holding "Open" and
    // "Save" becomes one AtspiMenu on the same object, with those two as its items.
    if (r && *r == roleMenu) return {std::make_shared<AtspiMenu>(d_, ref_)};
    auto first = d_->role(kids.front());
    if (kids.size() == 1 && first && (*first == roleMenu || *first == rolePopupMenu))
      return {std::make_shared<AtspiMenu>(d_, kids.front())};
    // With several children, or one that is not a menu, the item itself stands in as the menu so
    // that its children still show as items.
    return {std::make_shared<AtspiMenu>(d_, ref_)};
  }
  std::optional<std::string> commandCharacter() const override {
    auto s = shortcut();
    return s ? std::optional<std::string>(s->character) : std::nullopt;
  }
  std::optional<std::int64_t> commandModifiers() const override {
    auto s = shortcut();
    return s ? std::optional<std::int64_t>(s->modifiers) : std::nullopt;
  }
  bool press() override { return d_->press(ref_); }

 private:
  std::optional<MenuShortcut> shortcut() const {
    // Character and modifiers come from this one read, even with several threads asking. The
    // outcome is kept for the element's life, including a failed read. An accelerator
    // "<Primary><Shift>t" gives "t" with modifiers 4 + 1 + 8 = 13.
    std::call_once(shortcutRead_, [this] {
      if (auto binding = d_->keyBinding(ref_)) shortcut_ = menuShortcutFromKeyBinding(*binding);
    });
    return shortcut_;
  }

  ImplPtr d_;
  Ref ref_;
  mutable std::once_flag shortcutRead_;
  mutable std::optional<MenuShortcut> shortcut_;
};

// Defined after AtspiItem because it creates items, while AtspiItem in turn creates menus. The
// children are fetched again on each call, so the list follows changes in the application.
std::vector<MenuElementPtr> AtspiMenu::children() const {
  std::vector<MenuElementPtr> items;
  for (auto& kid : d_->children(ref_)) items.push_back(std::make_shared<AtspiItem>(d_, kid));
  return items;
}

// The menu bar: the application's menus, in their order.
class AtspiMenuBar : public MenuElement {
 public:
  AtspiMenuBar(ImplPtr d, Ref ref) : d_(std::move(d)), ref_(std::move(ref)) {}
  std::optional<std::string> title() const override { return std::nullopt; }
  std::vector<MenuElementPtr> children() const override {
    std::vector<MenuElementPtr> items;
    // Top-level menus are wrapped as items, not menus, so each shows its title and then a single
    // AtspiMenu below it.
    for (auto& kid : d_->children(ref_)) items.push_back(std::make_shared<AtspiItem>(d_, kid));
    return items;
  }
  std::optional<std::string> commandCharacter() const override { return std::nullopt; }
  std::optional<std::int64_t> commandModifiers() const override { return std::nullopt; }
  bool press() override { return false; }

 private:
  ImplPtr d_;
  Ref ref_;
};

}  // namespace

// Nothing is contacted here; the first call that needs the bus connects.
AtspiMenuReader::AtspiMenuReader(std::optional<std::string> busAddress) : d(std::make_shared<AtspiConnection>()) {
  d->fixedAddress = std::move(busAddress);
}

AtspiMenuReader::~AtspiMenuReader() = default;

// Connects when there is no live connection yet, so this can block on the address lookup.
bool AtspiMenuReader::available() const { return d->connection().has_value(); }

// Gives null when the bus is unreachable, the application is not matched, or no menu bar turns up
// within the search bounds.
MenuElementPtr AtspiMenuReader::menuBar(const RunningApp& app) {
  auto root = d->application(app);
  if (!root) return nullptr;
  auto bar = d->findMenuBar(*root);
  if (!bar) return nullptr;
  return std::make_shared<AtspiMenuBar>(d, *bar);
}

bool AtspiMenuReader::hasWindows(const RunningApp& app) {
  auto root = d->application(app);
  if (!root) return false;
  // Only frames, windows and dialogs are considered, as windows filters by role; active ones come
  // first, which tends to end the loop early.
  for (const auto& w : d->windows(*root))
    if (d->hasState(w, stateVisible)) return true;
  return false;
}

}  // namespace kestrune::platform
