/*
 * Decides for each service whether a real Linux backend or a fake answers, and offers the mix as
 * one set of interfaces. The list from the command line is first checked against the known names.
 * The constructor then builds the real backends that were chosen and links those that depend on
 * each other, and backends() falls back to the fake wherever none was built. What it hands out
 * refers to objects held elsewhere, so the fakes and the SelectedBackends object must both outlive
 * its use.
 */
#include "tools/testhost/Backends.h"

#include <QFile>
#include <QSslCertificate>
#include <QUrl>

#include <sstream>

#include "platform/linux/AtspiMenuReader.h"
#include "platform/linux/DesktopLauncher.h"
#include "platform/linux/EdsCalendarStore.h"
#include "platform/linux/GeoClueLocation.h"
#include "platform/linux/LauncherEntryBadges.h"
#include "platform/linux/LinuxAccessibilityTrust.h"
#include "platform/linux/LogindSession.h"
#include "platform/linux/MprisPlayers.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/PosixProcessRunner.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/QtHttpClient.h"
#include "platform/linux/X11Clipboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeyPoster.h"

namespace kestrune::testhost {

// The names that parseRealServices accepts and from which realDesktopNames is derived. A name
// added here also needs its own isReal line in the constructor, or it would be accepted and still
// run over the fake. The Accessibility trust has no name, because it follows from keys and menus.
const std::set<std::string>& realServiceNames() {
  static const std::set<std::string> names = {"keys",      "menus",     "session",  "appearance", "launcher",
                                              "workspace", "processes", "audio",    "players",    "badges",
                                              "http",      "location",  "calendar", "clipboard"};
  return names;
}

std::set<std::string> realDesktopNames() {
  // auto makes a copy, so the erasing below leaves the shared set whole. Of the 14 names 10
  // remain. A new service counts as a desktop one unless it is added to the names erased here.
  auto names = realServiceNames();
  for (const char* source : {"http", "location", "calendar", "clipboard"}) names.erase(source);
  return names;
}

// Gives the set, or nothing with error set to the first problem found. On success error is left as
// it was.
std::optional<std::set<std::string>> parseRealServices(const std::string& list, std::string& error) {
  std::set<std::string> out;
  std::istringstream in(list);
  // Splits at commas without trimming: "keys, menus" fails on " menus" with its blank.
  // "keys,,menus" fails on the empty name in the middle, but "keys," passes, since getline finds
  // nothing after the last comma.
  for (std::string name; std::getline(in, name, ',');) {
    if (!realServiceNames().count(name)) {
      error = name.empty() ? "empty name in --real" : "unknown service in --real: " + name;
      return std::nullopt;
    }
    // A name given twice counts once.
    out.insert(name);
  }
  // Reached when the list is an empty text, which yields no name at all. A lone "," yields one
  // empty name and has already been refused above.
  if (out.empty()) {
    error = "--real needs a list of services";
    return std::nullopt;
  }
  return out;
}

// The services in this text are written out by hand, and no code ties them to realServiceNames, so
// a change to one needs the same change in the other.
const char* const realBackendsHelp =
    "  --real LIST            run these services over the real Linux backends of this\n"
    "                         environment, the rest over fakes; LIST is comma-separated:\n"
    "                           keys        XTest on $DISPLAY\n"
    "                           menus       AT-SPI ($AT_SPI_BUS_ADDRESS, else the\n"
    "                                       session bus's org.a11y.Bus)\n"
    "                           session     logind on the system bus\n"
    "                                       ($DBUS_SYSTEM_BUS_ADDRESS), the screen\n"
    "                                       saver on the session bus, DPMS on $DISPLAY\n"
    "                           appearance  the desktop portal and GNOME's setting\n"
    "                           launcher    desktop entries of $XDG_DATA_DIRS and\n"
    "                                       $XDG_DATA_HOME, xdg-open from $PATH\n"
    "                           workspace   EWMH on $DISPLAY\n"
    "                           processes   the POSIX process runner\n"
    "                           audio       PulseAudio ($PULSE_SERVER)\n"
    "                           players     MPRIS players on the session bus\n"
    "                           badges      LauncherEntry signals on the session bus\n"
    "                           http        the HTTPS client, sending every request to\n"
    "                                       --test-origin and trusting --test-ca too\n"
    "                           location    GeoClue2 on the system bus\n"
    "                           calendar    Evolution Data Server on the session bus\n"
    "                           clipboard   the X11 clipboard of $DISPLAY (needs\n"
    "                                       QT_QPA_PLATFORM=xcb); \"copy\" and \"clips\"\n"
    "                                       then only poll\n"
    "                         With keys or menus real, the Accessibility trust is the\n"
    "                         real rule over the chosen keys and menus. With session\n"
    "                         real, the screen lock follows the session's (logind's\n"
    "                         LockedHint, Lock and Unlock), and logind's\n"
    "                         PrepareForSleep wakes the server unless the\n"
    "                         workspace is real too (it hears it itself).\n"
    "                         Commands that set a fake (front, apps, menubar, trust,\n"
    "                         keys, session, badge ...) only change the fakes.\n"
    "  --real-desktop         every desktop service of --real over its real backend (not\n"
    "                         the data sources http, location, calendar, clipboard)\n"
    "  --test-ca FILE         with http real: also trust this PEM certificate authority\n"
    "  --test-origin URL      with http real: the https origin every request goes to\n";

namespace {

// The real backend when one was made, else the fake.
template <class Interface, class Real, class Fake>
Interface& pick(const std::unique_ptr<Real>& real, Fake& fake) {
  // The pointer is empty both for a service that was not chosen and for one whose setup was
  // refused, as can happen with http; the fake serves in either case.
  if (real) return *real;
  return fake;
}

}  // namespace

// Owns the real backends; an empty pointer means that the fake is in use. The order of the members
// matters, because they are destroyed from last to first: trust is built over keys and menus and
// so has to stand after them.
struct SelectedBackends::Real {
  std::unique_ptr<platform::XTestKeyPoster> keys;
  std::unique_ptr<platform::AtspiMenuReader> menus;
  std::unique_ptr<platform::LogindSession> session;
  std::unique_ptr<platform::PortalAppearance> appearance;
  std::unique_ptr<platform::DesktopLauncher> launcher;
  std::unique_ptr<platform::X11Workspace> workspace;
  std::unique_ptr<platform::PosixProcessRunner> processes;
  std::unique_ptr<platform::PulseAudioDevices> audio;
  std::unique_ptr<platform::MprisPlayers> players;
  std::unique_ptr<platform::LauncherEntryBadges> badges;
  std::unique_ptr<platform::LinuxAccessibilityTrust> trust;
  std::unique_ptr<platform::QtHttpClient> http;
  std::unique_ptr<platform::GeoClueLocation> location;
  std::unique_ptr<platform::EdsCalendarStore> calendar;
  std::unique_ptr<platform::X11Clipboard> clipboard;
  // Stands last so that it is destroyed first, while the session it subscribed to still exists.
  platform::Subscription wakeFollowed;
};

// Starts with all pointers empty and fills those whose service is named in real. A problem with
// the http settings does not throw; it is left as a text in error_, and the other backends are
// still built.
SelectedBackends::SelectedBackends(platform::FakeDesktop& fakes, const std::set<std::string>& real,
                                   const TestHttps& https)
    : fakes_(fakes), real_(real), d(std::make_unique<Real>()) {
  using namespace platform;
  if (isReal("keys")) d->keys = std::make_unique<XTestKeyPoster>();
  if (isReal("menus")) d->menus = std::make_unique<AtspiMenuReader>();
  if (isReal("session")) d->session = std::make_unique<LogindSession>();
  if (isReal("appearance")) d->appearance = std::make_unique<PortalAppearance>();
  if (isReal("launcher")) d->launcher = std::make_unique<DesktopLauncher>();
  if (isReal("workspace")) d->workspace = std::make_unique<X11Workspace>();
  if (isReal("processes")) d->processes = std::make_unique<PosixProcessRunner>();
  if (isReal("audio")) d->audio = std::make_unique<PulseAudioDevices>();
  if (isReal("players")) d->players = std::make_unique<MprisPlayers>();
  if (isReal("http")) {
    QFile file(QString::fromStdString(https.caFile));
    // A file that can't be opened gives an empty list, so it ends in the same error as a file
    // without a certificate.
    auto authorities =
        file.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(file.readAll()) : QList<QSslCertificate>{};
    const QUrl origin(QString::fromStdString(https.origin));
    if (authorities.isEmpty() || origin.scheme() != "https" || origin.host().isEmpty())
      error_ = "http needs --test-ca with a PEM certificate and an https --test-origin";
    else
      d->http = std::make_unique<QtHttpClient>(authorities, origin);
  }
  if (isReal("location")) d->location = std::make_unique<GeoClueLocation>();
  if (isReal("calendar")) d->calendar = std::make_unique<EdsCalendarStore>();
  if (isReal("clipboard")) d->clipboard = std::make_unique<X11Clipboard>();
  if (isReal("badges")) d->badges = std::make_unique<LauncherEntryBadges>();
  // The program's workspace hears logind's wake itself; over the fake one the real
  // session's wake stands in for it.
  if (d->session && !d->workspace)
    d->wakeFollowed = d->session->didWake.subscribe([&workspace = fakes.workspace] { workspace.wake(); });
  // One real side is enough for the real trust rule. With keys alone real, the rule looks at the
  // real keys and the fake menus; with neither, the pointer stays empty and the fake trust is
  // used.
  if (d->keys || d->menus) {
    // The cast to the interface gives both branches a common type, since the real and the fake
    // class are not otherwise convertible to each other. The result is a reference to the very
    // object that backends() hands out, not a copy.
    const KeyPoster& keys = d->keys ? static_cast<KeyPoster&>(*d->keys) : fakes_.keys;
    const MenuReader& menus = d->menus ? static_cast<MenuReader&>(*d->menus) : fakes_.menus;
    d->trust = std::make_unique<LinuxAccessibilityTrust>(keys, menus);
  }
}

// Defined here and not in the header, because deleting a Real needs its full definition, which
// stands in this source file.
SelectedBackends::~SelectedBackends() = default;

platform::DesktopBackends SelectedBackends::backends() const {
  using namespace platform;
  // Builds no backends, so repeated calls refer to the same objects. The interface is spelled out
  // in each pick because it can't be deduced from the arguments. The designated fields must keep
  // the order in which DesktopBackends declares them, or the code won't compile.
  return DesktopBackends{
      .keys = pick<KeyPoster>(d->keys, fakes_.keys),
      .launcher = pick<Launcher>(d->launcher, fakes_.launcher),
      .audio = pick<AudioDevices>(d->audio, fakes_.audio),
      .players = pick<MediaPlayers>(d->players, fakes_.players),
      .session = pick<Session>(d->session, fakes_.session),
      .appearance = pick<Appearance>(d->appearance, fakes_.appearance),
      .workspace = pick<Workspace>(d->workspace, fakes_.workspace),
      .menus = pick<MenuReader>(d->menus, fakes_.menus),
      .processes = pick<ProcessRunner>(d->processes, fakes_.processes),
      .trust = pick<AccessibilityTrust>(d->trust, fakes_.trust),
      .badges = pick<BadgeWatcher>(d->badges, fakes_.badges),
      .http = pick<HttpClient>(d->http, fakes_.http),
      .calendar = pick<CalendarStore>(d->calendar, fakes_.calendar),
      .location = pick<Location>(d->location, fakes_.location),
      .clipboard = pick<Clipboard>(d->clipboard, fakes_.clipboard),
  };
}

}  // namespace kestrune::testhost
