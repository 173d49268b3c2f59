/*
 * Checks what gets opened or launched for a request, and where the user's folders and default
 * applications are found. The launcher is given a small script in place of the real opener; the
 * script records its arguments in a log, which the tests compare exactly. That shows both that a
 * request went through and that no shell split or expanded it. Refused requests must return an
 * error and leave no log. The parsers for user folders and MIME defaults are also tested on plain
 * text, without a launcher.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "platform/linux/DesktopLauncher.h"
#include "platform/linux/MimeApps.h"
#include "platform/linux/XdgUserDirs.h"
#include "tests/TestSupport.h"
#include "tests/platform/TestProcess.h"

using namespace kestrune::platform;
using kestrune::test::eventually;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison.
std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stand-in for xdg-open that writes how many arguments it got, then each on a line.
fs::path fakeOpener(const kestrune::testing::TempFolder& dir, const fs::path& log) {
  // The log is written under a temporary name and then renamed, because opened() waits just for
  // the file to exist and could otherwise read half of it.
  auto script = dir.write("bin/fake-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + log.string() +
                                               ".tmp\"\nmv \"" + log.string() + ".tmp\" \"" + log.string() + "\"\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

// What the stand-in received, once it ran.
std::string opened(const fs::path& log) {
  // The opener runs as a process of its own, so its log may come later than the launcher's answer.
  // After five seconds the wait gives up and the text is empty.
  eventually([&] { return fs::exists(log); }, std::chrono::milliseconds(5000));
  auto text = read(log);
  // Removed so that the next call waits for the next run instead of reading this one again.
  fs::remove(log);
  return text;
}

}  // namespace

TEST(DesktopLauncher, OpensOnlyWebAddressesAsOneArgument) {
  kestrune::testing::TempFolder dir;
  auto log = dir.path() / "opened";
  DesktopLauncher launcher(std::vector<fs::path>{}, fakeOpener(dir, log).string());

  // The address must arrive as it was given: the upper-case scheme is accepted but not rewritten,
  // and $(id) stays plain text.
  for (const char* address : {"https://example.org/a?b=1&c=$(id)", "HTTP://Example.org", "http://127.0.0.1:8080/"}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(launcher.openURL(address), std::nullopt);
    // The leading 1 is the argument count, which shows that the address was not split.
    EXPECT_EQ(opened(log), std::string("1\n") + address + "\n");
  }
  // Besides other schemes, these cover an address without a host, a blank or line break inside,
  // and a leading dash, which an opener could take for an option.
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "mailto:a@example.org",
                              "myapp://open", "https://", "http://exa mple.org/", "https://example.org/\nfile:///x",
                              "-https://example.org", "/etc/passwd", ""}) {
    SCOPED_TRACE(address);
    EXPECT_EQ(launcher.openURL(address), "only http and https addresses are opened");
  }
  // The accepted addresses had their logs removed by opened(), so a log here would come from a
  // refused one.
  EXPECT_FALSE(fs::exists(log));
}

TEST(DesktopLauncher, OpensFoldersAndTheTrash) {
  kestrune::testing::TempFolder dir;
  auto log = dir.path() / "opened";
  DesktopLauncher launcher(std::vector<fs::path>{}, fakeOpener(dir, log).string());
  auto folder = dir.mkdir("Some Folder");

  // The trash is an address, not a path on disk, so it is passed on as it stands.
  EXPECT_EQ(launcher.openFolder("trash:///"), std::nullopt);
  EXPECT_EQ(opened(log), "1\ntrash:///\n");
  EXPECT_EQ(launcher.openFolder(folder.string()), std::nullopt);
  EXPECT_EQ(opened(log), "1\n" + folder.string() + "\n");
  EXPECT_TRUE(launcher.openFolder("Some Folder"));  // relative: refused
  EXPECT_TRUE(launcher.openFolder((dir.path() / "missing").string()));
  // Starting with the trash address is not enough; anything after it is refused.
  EXPECT_TRUE(launcher.openFolder("trash:///../etc"));
  EXPECT_FALSE(fs::exists(log));

  // An opener that does not exist must give an error, even for a request that is otherwise fine.
  DesktopLauncher noOpener(std::vector<fs::path>{}, (dir.path() / "bin/none").string());
  EXPECT_TRUE(noOpener.openFolder("trash:///"));
}

TEST(DesktopLauncher, FindsTheUsersFolders) {
  kestrune::testing::TempFolder dir;
  const auto home = dir.mkdir("home").string();
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", ((dir.path() / "empty").string() + ":" + (dir.path() / "system").string()).c_str(), 1);
  // An applications folder that exists but holds no entries, to show that the search below passes
  // over it.
  dir.mkdir("empty/applications");
  // Built with its defaults, so it depends on the variables set above.
  DesktopLauncher launcher;

  // Without user-dirs.dirs: as xdg-user-dir answers.
  EXPECT_EQ(launcher.folderLocation("desktop"), home + "/Desktop");
  // Without a configured folder, the desktop has a fallback of its own under home, while downloads
  // and music fall back to home itself.
  EXPECT_EQ(launcher.folderLocation("downloads"), home);
  EXPECT_EQ(launcher.folderLocation("home"), home);
  EXPECT_EQ(launcher.folderLocation("trash"), "trash:///");
  EXPECT_EQ(launcher.folderLocation("music"), home);
  EXPECT_EQ(launcher.folderLocation("library"), std::nullopt);
  // No folder has an entry yet, so the answer is the user's own folder, although it has not been
  // created.
  EXPECT_EQ(launcher.folderLocation("applications"), (dir.path() / "data/applications").string());

  // Written after the launcher was built, yet the same launcher must now give new answers:
  // locations are looked up when asked for, not kept from the start.
  dir.write("config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
            "XDG_DOWNLOAD_DIR=\"$HOME/Down loads\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");
  dir.write("system/applications/org.example.App.desktop", "[Desktop Entry]\nType=Application\nName=App\n");
  EXPECT_EQ(launcher.folderLocation("desktop"), home + "/Schreibtisch");
  EXPECT_EQ(launcher.folderLocation("downloads"), home + "/Down loads");
  EXPECT_EQ(launcher.folderLocation("documents"), "/srv/docs");
  // The user's folder and the empty one are passed over for the first folder that holds an entry.
  EXPECT_EQ(launcher.folderLocation("applications"), (dir.path() / "system/applications").string());
}

TEST(XdgUserDirs, ReadsTheFileAsXdgUserDirDoes) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  // A value counts if it is quoted and starts with a slash or with $HOME as a whole word, so
  // $HOMEx/y is refused. The last of several lines wins, an escaped quote loses its backslash, and
  // blanks or a carriage return around the line do no harm.
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/u/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/u/"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/u"},
      {"  XDG_DOWNLOAD_DIR=\"/data/dl\"  \r\n", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"\n", "/home/u/a\"b"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n", "/home/u/two"},
      {"#XDG_DOWNLOAD_DIR=\"$HOME/x\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"relative\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEx/y\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The key is given without its XDG_ and _DIR parts. Home is passed in, so the result does not
    // depend on the environment.
    EXPECT_EQ(userDirFromText(c.text, "DOWNLOAD", "/home/u"), c.expected);
  }
}

TEST(DesktopLauncher, LaunchesAnInstalledApplicationWithoutAShell) {
  kestrune::testing::TempFolder dir;
  auto log = dir.path() / "opened";
  auto program = fakeOpener(dir, log);
  // The Exec line has one quoted argument with a blank and one that starts with a semicolon. A
  // shell would end the command at the semicolon; here the script must count two arguments.
  dir.write("apps/org.example.Notes.desktop",
            "[Desktop Entry]\nType=Application\nName=Notes\nExec=" + program.string() + " \"a b\" ;rm\n");
  DesktopLauncher launcher(std::vector<fs::path>{dir.path() / "apps"});
  EXPECT_EQ(launcher.launchApp("Notes"), std::nullopt);
  EXPECT_EQ(opened(log), "2\na b\n;rm\n");
  // The id works as well as the shown name and must start the same command.
  EXPECT_EQ(launcher.launchApp("org.example.Notes"), std::nullopt);
  EXPECT_EQ(opened(log), "2\na b\n;rm\n");
  EXPECT_EQ(launcher.launchApp("Missing"), "no installed application is called \"Missing\"");
}

TEST(MimeApps, ListsTheIdsOfATypeInOneGroup) {
  const std::string text =
      "# comment\n"
      "[Added Associations]\n"
      "x-scheme-handler/mailto=added.desktop;\n"
      "[Default Applications]\n"
      "text/plain=org.gnome.TextEditor.desktop\n"
      "x-scheme-handler/mailto = org.gnome.Geary.desktop;thunderbird.desktop;notadesktopfile;\n"
      "x-scheme-handler/mailtox=other.desktop\n";
  // The ids come back without their .desktop ending, and an item lacking that ending is skipped.
  // The type must match the whole key, so mailtox does not answer for mailto. An absent group or
  // type gives an empty list.
  struct Case {
    const char* group;
    const char* type;
    std::vector<std::string> ids;
  } cases[] = {
      {"Default Applications", "x-scheme-handler/mailto", {"org.gnome.Geary", "thunderbird"}},
      {"Added Associations", "x-scheme-handler/mailto", {"added"}},
      {"Default Applications", "text/plain", {"org.gnome.TextEditor"}},
      {"Removed Associations", "x-scheme-handler/mailto", {}},
      {"Default Applications", "x-scheme-handler/http", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(mimeAppsEntries(text, c.group, c.type), c.ids) << c.group << " " << c.type;
  // A later line for the same type replaces an earlier one.
  EXPECT_EQ(
      mimeAppsEntries("[Default Applications]\na/b=one.desktop\na/b=two.desktop\n", "Default Applications", "a/b"),
      (std::vector<std::string>{"two"}));
}

TEST(MimeApps, TheDefaultIsTheFirstInstalledOneOfTheMostImportantFile) {
  const std::string type = "x-scheme-handler/mailto";
  // The order here must not matter: thunderbird comes first, yet several cases expect another
  // application.
  const std::vector<std::string> installed = {"thunderbird", "org.gnome.Evolution", "org.gnome.Geary"};
  auto defaults = [](const std::string& ids) {
    return "[Default Applications]\nx-scheme-handler/mailto=" + ids + "\n";
  };
  auto added = [](const std::string& ids) { return "[Added Associations]\nx-scheme-handler/mailto=" + ids + "\n"; };
  auto removed = [](const std::string& ids) { return "[Removed Associations]\nx-scheme-handler/mailto=" + ids + "\n"; };
  struct Case {
    const char* what;
    // Listed from most to least important file. Defaults are searched through all files before any
    // added association counts, so a default in the second file beats an addition in the first. A
    // removal in an earlier file cancels the same addition in a later one.
    std::vector<std::string> texts;
    std::optional<std::string> expected;
  } cases[] = {
      {"no files", {}, std::nullopt},
      {"the user's default", {defaults("thunderbird.desktop"), defaults("org.gnome.Evolution.desktop")}, "thunderbird"},
      {"a default not installed is passed over",
       {defaults("gone.desktop;org.gnome.Geary.desktop"), defaults("org.gnome.Evolution.desktop")},
       "org.gnome.Geary"},
      {"a file without one: the next file's",
       {"[Default Applications]\ntext/plain=x.desktop\n", defaults("org.gnome.Evolution.desktop")},
       "org.gnome.Evolution"},
      {"no default anywhere: an added association", {added("gone.desktop;thunderbird.desktop")}, "thunderbird"},
      {"an added association the user removed",
       {removed("thunderbird.desktop"), added("thunderbird.desktop;org.gnome.Geary.desktop")},
       "org.gnome.Geary"},
      {"a default wins over an added association",
       {added("thunderbird.desktop"), defaults("org.gnome.Geary.desktop")},
       "org.gnome.Geary"},
  };
  for (const auto& c : cases) EXPECT_EQ(defaultApplication(c.texts, type, installed), c.expected) << c.what;
}

TEST(DesktopLauncher, ReadsTheDefaultApplicationOfTheDesktopBeforeTheCommonOne) {
  kestrune::testing::TempFolder dir;
  for (const char* id : {"org.gnome.Geary", "thunderbird", "org.gnome.Evolution"})
    dir.write(std::string("apps/") + id + ".desktop",
              std::string("[Desktop Entry]\nType=Application\nName=") + id + "\nExec=true\n");
  // Installed but not shown, so it must be passed over as a default although config/mimeapps.list
  // names it first.
  dir.write("apps/hidden.desktop", "[Desktop Entry]\nType=Application\nName=H\nExec=true\nNoDisplay=true\n");
  dir.write("config/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/mailto=hidden.desktop;thunderbird.desktop\n");
  // Applies just when the current desktop includes GNOME. XDG_CURRENT_DESKTOP is a list split at
  // colons, so "ubuntu:GNOME" reaches this file through its second name, in lower case.
  dir.write("config/gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=org.gnome.Geary.desktop\n");
  // The list beside the applications ranks below those in the config folder: its mailto line
  // loses, but its sms line is used because no other file has one.
  dir.write("apps/mimeapps.list",
            "[Default Applications]\nx-scheme-handler/mailto=org.gnome.Evolution.desktop\n"
            "x-scheme-handler/sms=org.gnome.Evolution.desktop\n");
  DesktopLauncher launcher(std::vector<fs::path>{dir.path() / "apps"}, "xdg-open",
                           std::vector<fs::path>{dir.path() / "config"});
  const char* before = std::getenv("XDG_CURRENT_DESKTOP");
  // Copied at once, since the text behind `before` may not survive the setenv calls below.
  // Afterwards `before` just tells whether the variable was set.
  const std::string saved = before ? before : "";
  struct Case {
    const char* desktop;
    const char* type;
    std::optional<std::string> expected;
  } cases[] = {
      {"ubuntu:GNOME", "x-scheme-handler/mailto", "org.gnome.Geary"},
      {"KDE", "x-scheme-handler/mailto", "thunderbird"},  // the hidden entry is no application
      {"KDE", "x-scheme-handler/sms", "org.gnome.Evolution"},
      {"KDE", "x-scheme-handler/irc", std::nullopt},
  };
  for (const auto& c : cases) {
    ::setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
    // One launcher answers every row while the variable changes between them, so the desktop must
    // be read at each question.
    EXPECT_EQ(launcher.defaultApplication(c.type), c.expected) << c.desktop << " " << c.type;
  }
  if (before)
    ::setenv("XDG_CURRENT_DESKTOP", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CURRENT_DESKTOP");
}
