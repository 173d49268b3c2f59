// libecal first: GLib's headers use names that Qt defines as macros.
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>

#include "platform/linux/EdsCalendarStore.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <mutex>

#include "model/DesktopText.h"
#include "platform/MainThread.h"
#include "platform/linux/GHandles.h"

namespace kestrune::platform {

namespace {

// Clients open without waiting for a remote calendar to connect: they read what the
// store has kept, and the store's own refresh reports its changes.
constexpr guint32 kNoWait = static_cast<guint32>(-1);

// Separates the task list from the to-do in an id; a list's uid is a file name, so it
// never holds one.
constexpr char kIdSeparator = '/';

double localEpoch(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));
}

// Seconds since 1970 of a calendar time: in its own zone, else the zone `tzid` names,
// else (dates and floating times) the computer's.
double epoch(ECalClient* client, const ICalTime* t, const char* tzid = nullptr) {
  if (i_cal_time_is_date(t))
    return localEpoch(i_cal_time_get_year(t), i_cal_time_get_month(t), i_cal_time_get_day(t), 0, 0, 0);
  if (i_cal_time_is_utc(t)) return static_cast<double>(i_cal_time_as_timet(t));
  ICalTimezone* zone = i_cal_time_get_timezone(t);
  if (!zone && tzid && client) {
    if (!e_cal_client_get_timezone_sync(client, tzid, &zone, nullptr, nullptr)) zone = nullptr;
  }
  if (!zone && tzid) zone = i_cal_timezone_get_builtin_timezone(tzid);
  if (zone) return static_cast<double>(i_cal_time_as_timet_with_zone(t, zone));
  return localEpoch(i_cal_time_get_year(t), i_cal_time_get_month(t), i_cal_time_get_day(t), i_cal_time_get_hour(t),
                    i_cal_time_get_minute(t), i_cal_time_get_second(t));
}

std::optional<std::vector<double>> sourceColor(ESource* source, const char* extension) {
  if (!e_source_has_extension(source, extension)) return std::nullopt;
  GCharPtr text(e_source_selectable_dup_color(E_SOURCE_SELECTABLE(e_source_get_extension(source, extension))));
  return EdsCalendarStore::colorComponents(text ? text.get() : "");
}

// Calls `use` with a connected client of every enabled source of the kind; sources that
// cannot be opened are left out.
template <class Use>
void forEachClient(ESourceRegistry* registry, const char* extension, ECalClientSourceType type, Use&& use) {
  GObjectList sources(e_source_registry_list_enabled(registry, extension));
  for (GList* l = sources.get(); l; l = l->next) {
    auto* source = E_SOURCE(l->data);
    GErrorSlot error;
    auto client = adopt(e_cal_client_connect_sync(source, type, kNoWait, nullptr, error.out()));
    if (!client) continue;
    if (ICalTimezone* local = e_cal_util_get_system_timezone())
      e_cal_client_set_default_timezone(E_CAL_CLIENT(client.get()), local);
    use(source, E_CAL_CLIENT(client.get()));
  }
}

struct InstanceSink {
  ECalClient* client;
  std::vector<CalendarEvent>* events;
  std::optional<std::vector<double>> color;
  double from, to;
};

gboolean addInstance(ICalComponent* component, ICalTime* start, ICalTime* end, gpointer data, GCancellable*, GError**) {
  auto* sink = static_cast<InstanceSink*>(data);
  CalendarEvent event;
  // Cut here, once per occurrence: a repeating event hands its whole title to each.
  if (const gchar* summary = i_cal_component_get_summary(component)) event.title = cutDesktopText(summary);
  if (auto dtstart = adopt(i_cal_component_get_dtstart(component))) event.allDay = i_cal_time_is_date(dtstart.get());
  event.start = epoch(sink->client, start);
  event.end = end && !i_cal_time_is_null_time(end) ? epoch(sink->client, end) : event.start;
  event.color = sink->color;
  if (overlaps(event, sink->from, sink->to)) sink->events->push_back(std::move(event));
  return TRUE;
}

// The registry's start makes its D-Bus proxies on a thread of its own, and a reader on
// a worker and the main thread's views may start at once: two threads registering the
// same GLib types can deadlock inside GLib's type system (seen as a hang at start that
// not even SIGTERM ends). Whoever comes first registers them; the other waits here.
void registerTypes() {
  static std::once_flag types;
  std::call_once(types, [] {
    g_type_ensure(G_TYPE_DBUS_PROXY);
    g_type_ensure(G_TYPE_DBUS_OBJECT_MANAGER_CLIENT);
    g_type_ensure(E_TYPE_SOURCE_REGISTRY);
    g_type_ensure(E_TYPE_SOURCE);
  });
}

}  // namespace

// The readers' connection to the registry of calendars. Made by the first reader on
// whatever thread that is, with a context of its own so that the registry's signals
// never wait on a thread that does not run a loop; readers only ask it for sources.
struct EdsCalendarStore::Registry {
  std::mutex mutex;
  GMainContextPtr context;  // outlives the registry made in it
  GObjectPtr<ESourceRegistry> registry;

  // A reference of the caller's own, or null when the registry cannot be reached.
  GObjectPtr<ESourceRegistry> get() {
    std::lock_guard lock(mutex);
    if (!registry) {
      registerTypes();
      if (!context) context.reset(g_main_context_new());
      ThreadDefaultContext ownContext(context.get());
      GErrorSlot error;
      registry = adopt(e_source_registry_new_sync(nullptr, error.out()));
    }
    return share(registry.get());
  }
};

// Views on every enabled calendar and task list, opened on the main thread without
// blocking; any change they or the registry report reaches `changed` once per burst.
struct EdsCalendarStore::Watch {
  struct View {
    std::string source;
    GObjectPtr<ECalClient> client;
    GObjectPtr<ECalClientView> view;
  };

  explicit Watch(Subscribers<>& changed) : changed(changed), cancellable(g_cancellable_new()) {
    g_object_set_data(G_OBJECT(cancellable.get()), "kestrune-watch", this);
    registerTypes();
    e_source_registry_new(cancellable.get(), &Watch::registryReady, token());
  }
  ~Watch() {
    g_cancellable_cancel(cancellable.get());
    if (idle) g_source_remove(idle);
    for (auto& v : views) close(v);
    if (registry) g_signal_handlers_disconnect_by_data(registry.get(), this);
  }

  // Each pending call holds the cancellable; its answer finds the watch through it
  // unless the watch has gone meanwhile.
  gpointer token() { return g_object_ref(cancellable.get()); }
  static Watch* alive(gpointer token) {
    auto held = adopt(G_CANCELLABLE(token));
    return g_cancellable_is_cancelled(held.get())
               ? nullptr
               : static_cast<Watch*>(g_object_get_data(G_OBJECT(held.get()), "kestrune-watch"));
  }

  static void registryReady(GObject*, GAsyncResult* result, gpointer data) {
    GErrorSlot error;
    auto registry = adopt(e_source_registry_new_finish(result, error.out()));
    auto* self = alive(data);
    if (!registry || !self) return;
    self->registry = std::move(registry);
    ESourceRegistry* r = self->registry.get();
    for (const char* signal : {"source-added", "source-enabled"})
      g_signal_connect(r, signal, G_CALLBACK(+[](ESourceRegistry*, ESource* source, gpointer w) {
                         static_cast<Watch*>(w)->open(source);
                         static_cast<Watch*>(w)->schedule();
                       }),
                       self);
    for (const char* signal : {"source-removed", "source-disabled"})
      g_signal_connect(r, signal, G_CALLBACK(+[](ESourceRegistry*, ESource* source, gpointer w) {
                         static_cast<Watch*>(w)->drop(e_source_get_uid(source));
                         static_cast<Watch*>(w)->schedule();
                       }),
                       self);
    g_signal_connect(r, "source-changed",
                     G_CALLBACK(+[](ESourceRegistry*, ESource*, gpointer w) { static_cast<Watch*>(w)->schedule(); }),
                     self);
    for (const char* extension : {E_SOURCE_EXTENSION_CALENDAR, E_SOURCE_EXTENSION_TASK_LIST}) {
      GObjectList sources(e_source_registry_list_enabled(r, extension));
      for (GList* l = sources.get(); l; l = l->next) self->open(E_SOURCE(l->data));
    }
  }

  void open(ESource* source) {
    const bool calendar = e_source_has_extension(source, E_SOURCE_EXTENSION_CALENDAR);
    if (!calendar && !e_source_has_extension(source, E_SOURCE_EXTENSION_TASK_LIST)) return;
    if (!e_source_registry_check_enabled(registry.get(), source)) return;
    e_cal_client_connect(source, calendar ? E_CAL_CLIENT_SOURCE_TYPE_EVENTS : E_CAL_CLIENT_SOURCE_TYPE_TASKS, kNoWait,
                         cancellable.get(), &Watch::clientReady, token());
  }

  static void clientReady(GObject*, GAsyncResult* result, gpointer data) {
    GErrorSlot error;
    auto client = adopt(e_cal_client_connect_finish(result, error.out()));
    auto* self = alive(data);
    if (!client || !self) return;
    // The pending call holds the client from here.
    e_cal_client_get_view(E_CAL_CLIENT(client.get()), "#t", self->cancellable.get(), &Watch::viewReady, self->token());
  }

  static void viewReady(GObject* object, GAsyncResult* result, gpointer data) {
    GErrorSlot error;
    ECalClientView* made = nullptr;
    const bool ok = e_cal_client_get_view_finish(E_CAL_CLIENT(object), result, &made, error.out());
    auto view = adopt(made);
    auto* self = alive(data);
    if (!ok || !view || !self) return;
    View v;
    v.source = e_source_get_uid(e_client_get_source(E_CLIENT(object)));
    v.client = share(E_CAL_CLIENT(object));
    v.view = std::move(view);
    self->drop(v.source);  // a source enabled twice keeps one view
    auto changedCallback =
        G_CALLBACK(+[](ECalClientView*, gpointer, gpointer w) { static_cast<Watch*>(w)->schedule(); });
    for (const char* signal : {"objects-added", "objects-modified", "objects-removed"})
      g_signal_connect(v.view.get(), signal, changedCallback, self);
    e_cal_client_view_set_flags(v.view.get(), E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
    e_cal_client_view_start(v.view.get(), nullptr);
    self->views.push_back(std::move(v));
  }

  void drop(const std::string& source) {
    std::erase_if(views, [&](View& v) {
      if (v.source != source) return false;
      close(v);
      return true;
    });
  }

  // Stops the view; the view and its client go with the entry.
  void close(View& v) {
    g_signal_handlers_disconnect_by_data(v.view.get(), this);
    e_cal_client_view_stop(v.view.get(), nullptr);
  }

  void schedule() {
    if (idle) return;
    idle = g_idle_add(
        +[](gpointer w) -> gboolean {
          auto* self = static_cast<Watch*>(w);
          self->idle = 0;
          self->changed.notify();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  Subscribers<>& changed;
  GObjectPtr<GCancellable> cancellable;
  GObjectPtr<ESourceRegistry> registry;
  std::vector<View> views;
  guint idle = 0;
};

EdsCalendarStore::EdsCalendarStore() : registry_(std::make_unique<Registry>()) {}

EdsCalendarStore::~EdsCalendarStore() { *alive_ = false; }

void EdsCalendarStore::watchFromFirstUse() const {
  if (watchAsked_.exchange(true)) return;
  // The views belong to the main thread's loop; a reader on a worker has them opened there.
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    watch_ = std::make_unique<Watch>(*changes_);
    return;
  }
  postToMain([this, alive = std::weak_ptr<bool>(alive_)] {
    if (auto a = alive.lock(); a && *a && !watch_) watch_ = std::make_unique<Watch>(*changes_);
  });
}

CalendarAccess EdsCalendarStore::access() const {
  watchFromFirstUse();
  return registry_->get() ? CalendarAccess::granted : CalendarAccess::denied;
}

std::vector<CalendarEvent> EdsCalendarStore::events(double from, double to) {
  watchFromFirstUse();
  std::vector<CalendarEvent> events;
  auto registry = registry_->get();
  if (!registry || !(from < to)) return events;
  forEachClient(registry.get(), E_SOURCE_EXTENSION_CALENDAR, E_CAL_CLIENT_SOURCE_TYPE_EVENTS,
                [&](ESource* source, ECalClient* client) {
                  InstanceSink sink{client, &events, sourceColor(source, E_SOURCE_EXTENSION_CALENDAR), from, to};
                  // Whole seconds around the range; the exact edges are checked per instance.
                  e_cal_client_generate_instances_sync(client, static_cast<time_t>(from) - 1,
                                                       static_cast<time_t>(to) + 1, nullptr, &addInstance, &sink);
                });
  return events;
}

std::vector<ReminderFacts> EdsCalendarStore::openTodos() {
  watchFromFirstUse();
  std::vector<ReminderFacts> todos;
  auto registry = registry_->get();
  if (!registry) return todos;
  forEachClient(
      registry.get(), E_SOURCE_EXTENSION_TASK_LIST, E_CAL_CLIENT_SOURCE_TYPE_TASKS,
      [&](ESource* source, ECalClient* client) {
        GSList* found = nullptr;
        GErrorSlot error;
        if (!e_cal_client_get_object_list_as_comps_sync(client, "(not is-completed?)", &found, nullptr, error.out()))
          return;
        GObjectSList components(found);
        const auto color = sourceColor(source, E_SOURCE_EXTENSION_TASK_LIST);
        const std::string list = e_source_get_uid(source);
        for (GSList* l = components.get(); l; l = l->next) {
          auto* component = E_CAL_COMPONENT(l->data);
          const gchar* uid = e_cal_component_get_uid(component);
          // A cancelled to-do is no longer open.
          if (!uid || e_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED) continue;
          ReminderFacts facts;
          facts.id = list + kIdSeparator + uid;
          if (const gchar* summary = i_cal_component_get_summary(e_cal_component_get_icalcomponent(component)))
            facts.title = summary;
          using DueDate = std::unique_ptr<ECalComponentDateTime, Releaser<e_cal_component_datetime_free>>;
          if (DueDate due{e_cal_component_get_due(component)}) {
            const ICalTime* value = e_cal_component_datetime_get_value(due.get());
            if (value && !i_cal_time_is_null_time(value)) {
              facts.due = epoch(client, value, e_cal_component_datetime_get_tzid(due.get()));
              facts.dueHasTime = !i_cal_time_is_date(value);
            }
          }
          if (auto created = adopt(e_cal_component_get_created(component)))
            if (!i_cal_time_is_null_time(created.get())) facts.created = epoch(client, created.get());
          facts.priority = std::max(0, e_cal_component_get_priority(component));
          facts.listColor = color;
          facts.repeats = e_cal_component_has_recurrences(component) || e_cal_component_is_instance(component);
          todos.push_back(std::move(facts));
        }
      });
  return todos;
}

std::optional<std::string> EdsCalendarStore::completeTodo(const std::string& id) {
  watchFromFirstUse();
  const auto cut = id.find(kIdSeparator);
  if (cut == std::string::npos || cut == 0 || cut + 1 == id.size()) return std::nullopt;
  const std::string list = id.substr(0, cut), uid = id.substr(cut + 1);
  auto registry = registry_->get();
  if (!registry) return std::string("the calendar store cannot be reached");
  auto source = adopt(e_source_registry_ref_source(registry.get(), list.c_str()));
  if (!source || !e_source_has_extension(source.get(), E_SOURCE_EXTENSION_TASK_LIST)) return std::nullopt;
  GErrorSlot error;
  auto client =
      adopt(e_cal_client_connect_sync(source.get(), E_CAL_CLIENT_SOURCE_TYPE_TASKS, kNoWait, nullptr, error.out()));
  if (!client) return std::string(error ? error.message() : "the task list cannot be opened");
  ECalClient* tasks = E_CAL_CLIENT(client.get());
  ICalComponent* stored = nullptr;
  if (!e_cal_client_get_object_sync(tasks, uid.c_str(), nullptr, &stored, nullptr, nullptr)) return std::nullopt;
  auto found = adopt(stored);
  if (!found || i_cal_component_isa(found.get()) != I_CAL_VTODO_COMPONENT) return std::nullopt;
  auto todo = adopt(e_cal_component_new_from_icalcomponent(found.release()));  // takes the component
  if (!todo || e_cal_component_get_status(todo.get()) == I_CAL_STATUS_COMPLETED) return std::nullopt;
  e_cal_component_set_status(todo.get(), I_CAL_STATUS_COMPLETED);
  e_cal_component_set_percent_complete(todo.get(), 100);
  {
    auto now = adopt(i_cal_time_new_current_with_zone(i_cal_timezone_get_utc_timezone()));
    e_cal_component_set_completed(todo.get(), now.get());
  }
  if (!e_cal_client_modify_object_sync(tasks, e_cal_component_get_icalcomponent(todo.get()), E_CAL_OBJ_MOD_THIS,
                                       E_CAL_OPERATION_FLAG_NONE, nullptr, error.out()))
    return std::string(error ? error.message() : "the to-do could not be saved");
  return std::nullopt;
}

std::optional<std::vector<double>> EdsCalendarStore::colorComponents(const std::string& text) {
  if (text.size() < 4 || text[0] != '#' || (text.size() - 1) % 3 != 0 || text.size() > 13) return std::nullopt;
  const std::size_t digits = (text.size() - 1) / 3;
  const double max = static_cast<double>((1ull << (4 * digits)) - 1);
  std::vector<double> out;
  for (std::size_t i = 0; i < 3; ++i) {
    unsigned long value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = text[1 + i * digits + k];
      int v = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (v < 0) return std::nullopt;
      value = value * 16 + static_cast<unsigned long>(v);
    }
    out.push_back(static_cast<double>(value) / max);
  }
  return out;
}

}  // namespace kestrune::platform
