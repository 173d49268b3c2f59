/*
 * Takes desktop entries from raw text to a running process, then checks how application names are
 * ordered. Locale candidates feed the parser, the parser's rules show up again in the folder scan,
 * and the scan's list is what names and ids are looked up in. Parsed entries are also turned into
 * argument lists and launched. Most checks are tables whose failing row prints its input. The
 * environment and ICU's default locale belong to the whole process, so the tests that change them
 * put them back before they end.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/AppNameOrder.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DesktopLaunch.h"
#include "tests/TestSupport.h"

using namespace kestrune::platform;
namespace fs = std::filesystem;
using kestrune::testing::TempFolder;

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// scan can read it.
void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Supplies the group header and type that an accepted entry needs. Cases about a missing header or
// another type spell out their whole text instead.
std::string entry(const std::string& body) { return "[Desktop Entry]\nType=Application\n" + body; }

}  // namespace

// The encoding is dropped and the rest goes from most to least specific: sr_RS.UTF-8@latin gives
// sr_RS@latin, sr_RS, sr@latin, sr. C, POSIX and an empty locale give no candidates, which leaves
// the parser with the plain Name.
TEST(DesktopEntries, LocaleCandidatesFollowTheMatchOrder) {
  struct Case {
    std::string locale;
    std::vector<std::string> want;
  };
  for (const auto& c : std::vector<Case>{
           {"sr_RS.UTF-8@latin", {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
           {"de_DE.UTF-8", {"de_DE", "de"}},
           {"fr", {"fr"}},
           {"C", {}},
           {"C.UTF-8", {}},
           {"POSIX", {}},
           {"", {}},
       })
    EXPECT_EQ(localeCandidates(c.locale), c.want) << c.locale;
}

TEST(DesktopEntries, ParsesOnlyApplicationEntriesOfTheMainGroup) {
  const std::vector<std::string> de = localeCandidates("de_DE.UTF-8");
  struct Case {
    std::string text;
    // No name means the parser must refuse the text; `localized` is then not looked at.
    std::optional<std::string> name, localized;
  };
  // The first of two equal keys wins, and keys of a later group are ignored. Bytes that are not
  // UTF-8 in Name refuse the entry, but in a translation they just lose that translation. The NUL
  // case needs its explicit length: 16 bytes of header, 17 of type, 8 of "Name=Nul" and the NUL
  // make 42. Without it the string would end before the NUL and look like a good entry.
  for (const auto& c : std::vector<Case>{
           {entry("Name=Files\nName[de]=Dateien\n"), "Files", "Dateien"},
           {entry("Name=Files\nName[de]=Dateien\nName[de_DE]=Dateien DE\n"), "Files", "Dateien DE"},
           {entry("Name[fr]=Fichiers\nName=Files\n"), "Files", "Files"},
           {entry("Name = Spaced \\s Out \n"), "Spaced   Out", "Spaced   Out"},
           {entry("Name=Files\r\nName[de]=Dateien\r\n"), "Files", "Dateien"},
           {"# comment\n[Desktop Entry]\nName=First\nType=Application\nName=Second\n", "First", "First"},
           {entry("Name=Main\n[Desktop Action new]\nName=New Window\n"), "Main", "Main"},
           {"[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n", std::nullopt, std::nullopt},
           {"[Desktop Entry]\nName=No Type\n", std::nullopt, std::nullopt},
           {entry("Exec=foo\n"), std::nullopt, std::nullopt},
           {"Name=Outside\nType=Application\n", std::nullopt, std::nullopt},
           {entry("Name=Bad\xff\xfe\n"), std::nullopt, std::nullopt},
           {entry("Name=Ok\nName[de]=Bad\xc3\n"), "Ok", "Ok"},
           {std::string("[Desktop Entry]\nType=Application\nName=Nul\0\n", 42), std::nullopt, std::nullopt},
           // Names reach the iPad and come back from it: cut once, where they are read.
           {entry("Name=" + std::string(100'000, 'n') + "\nName[de]=" + std::string(300, 'd') + "\n"),
            std::string(200, 'n'), std::string(200, 'd')},
       }) {
    auto e = parseDesktopEntry(c.text, "x", de);
    // Must be an ASSERT: the lines below dereference both optionals once `e` is known to hold a
    // value.
    ASSERT_EQ(e.has_value(), c.name.has_value()) << c.text;
    if (!e) continue;
    EXPECT_EQ(e->name, *c.name) << c.text;
    EXPECT_EQ(e->localizedName, *c.localized) << c.text;
  }
  // NoDisplay alone is enough to make visible() false, as Hidden is false here.
  auto flags =
      parseDesktopEntry(entry("Name=A\nNoDisplay=true\nHidden=false\nTerminal=true\nStartupWMClass=App\n"), "a", {});
  ASSERT_TRUE(flags);
  EXPECT_TRUE(flags->noDisplay);
  EXPECT_FALSE(flags->hidden);
  EXPECT_TRUE(flags->terminal);
  EXPECT_FALSE(flags->visible());
  EXPECT_EQ(flags->startupWMClass, "App");
}

// An id is the path below the applications folder with slashes turned into dashes, so
// kde/editor.desktop becomes kde-editor. Equal ids in two folders are one application, and the
// folder listed earlier provides it.
TEST(DesktopEntries, ScanShadowsByIdAndHidesHiddenEntries) {
  TempFolder dir;
  auto home = dir.path() / "home" / "applications", sys = dir.path() / "sys" / "applications";
  write(sys / "org.example.Files.desktop", entry("Name=Files\nName[de]=Dateien\nExec=files\n"));
  write(home / "org.example.Files.desktop", entry("Name=My Files\nExec=files --mine\n"));  // shadows
  write(sys / "gone.desktop", entry("Name=Gone\n"));
  write(home / "gone.desktop", entry("Name=Gone\nHidden=true\n"));  // the user removed it
  write(sys / "broken.desktop", entry("Name=Broken But Fine\n"));
  write(home / "broken.desktop", "\x01\x02 not an entry");  // shadows nothing
  write(sys / "helper.desktop", entry("Name=Helper\nNoDisplay=true\n"));
  write(sys / "kde" / "editor.desktop", entry("Name=editor\n"));
  write(sys / "zeta.desktop", entry("Name=Alpha\n"));  // a second entry with the same name
  write(sys / "alpha.desktop", entry("Name=Alpha\n"));
  write(sys / "beta.desktop", entry("Name=beta\n"));
  write(sys / "readme.txt", "Name=Not an entry\n");
  write(dir.path() / "missing-is-fine", "");

  // The order of the folders is their precedence, so home comes before sys. The folder "nowhere"
  // does not exist and must not stop the scan from reaching sys.
  auto entries = scanDesktopEntries({home, dir.path() / "nowhere", sys}, localeCandidates("de_DE"));
  // Holds pointers into `entries`, so that vector must not change while the map is in use.
  std::map<std::string, const DesktopEntry*> byId;
  for (const auto& e : entries) byId[e.id] = &e;
  ASSERT_TRUE(byId.count("org.example.Files"));
  EXPECT_EQ(byId["org.example.Files"]->name, "My Files");
  EXPECT_EQ(byId["org.example.Files"]->file, home / "org.example.Files.desktop");
  // The hidden entry stays in the scan's result, where it keeps the system copy of the same id
  // from coming back. Leaving it out is the job of the name list and the lookup below.
  ASSERT_TRUE(byId.count("gone"));
  EXPECT_TRUE(byId["gone"]->hidden);
  EXPECT_EQ(byId["broken"]->name, "Broken But Fine");
  EXPECT_TRUE(byId.count("kde-editor"));

  // The two entries called Alpha give one name, and case does not affect the order, so "beta"
  // stands before "Broken But Fine". Gone and Helper are missing because one is hidden and the
  // other has NoDisplay.
  EXPECT_EQ(installedNames(entries),
            (std::vector<std::string>{"Alpha", "beta", "Broken But Fine", "editor", "My Files"}));

  // A lookup takes either the shown name or the id, and passes over entries that are not visible.
  EXPECT_EQ(findDesktopEntry(entries, "My Files")->id, "org.example.Files");
  EXPECT_EQ(findDesktopEntry(entries, "kde-editor")->name, "editor");
  EXPECT_EQ(findDesktopEntry(entries, "Gone"), nullptr);
  EXPECT_EQ(findDesktopEntry(entries, "Helper"), nullptr);
}

TEST(DesktopEntries, ApplicationFoldersFollowTheEnvironment) {
  struct Env {
    const char* name;
    std::optional<std::string> saved;
  };
  // An empty `saved` records that the variable was not set, so that it is unset again at the end
  // rather than set to an empty string. The value is copied because later setenv calls can
  // invalidate what getenv returned.
  std::vector<Env> env{{"XDG_DATA_HOME", {}}, {"XDG_DATA_DIRS", {}}, {"HOME", {}}};
  for (auto& e : env)
    if (const char* v = std::getenv(e.name)) e.saved = v;
  struct Case {
    std::optional<std::string> dataHome, dataDirs;
    std::vector<fs::path> want;
  };
  ::setenv("HOME", "/home/u", 1);
  // Unset and empty variables both lead to the defaults. Relative paths and empty parts are
  // dropped: "rel:/b::" leaves just /b, and a relative data home falls back to the one under HOME.
  for (const auto& c : std::vector<Case>{
           {std::nullopt,
            std::nullopt,
            {"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}},
           {"/d", "/a:/b", {"/d/applications", "/a/applications", "/b/applications"}},
           {"relative",
            "",
            {"/home/u/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}},
           {"/d", "rel:/b::", {"/d/applications", "/b/applications"}},
       }) {
    // Each row sets or unsets both variables, so no row inherits a value from the one before it.
    if (c.dataHome)
      ::setenv("XDG_DATA_HOME", c.dataHome->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    if (c.dataDirs)
      ::setenv("XDG_DATA_DIRS", c.dataDirs->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_DIRS");
    // An EXPECT, so that a failing row still reaches the loop below that restores the environment.
    EXPECT_EQ(applicationFolders(), c.want);
  }
  for (auto& e : env) {
    if (e.saved)
      ::setenv(e.name, e.saved->c_str(), 1);
    else
      ::unsetenv(e.name);
  }
}

TEST(DesktopEntries, ExecLineQuotingAndFieldCodes) {
  struct Case {
    std::string exec;  // as the file holds it (string escapes still in)
    std::optional<std::vector<std::string>> want;
  };
  // Two layers of escapes are undone in turn. In the raw literal, four backslashes become two by
  // the string rules of the file, then one by the quoting rules of Exec. Codes for files and the
  // outdated %d and %m vanish, %i turns into two arguments, and %% into a percent sign. An
  // unclosed quote, an unknown code, a lone percent sign or a line with no program left gives no
  // arguments.
  for (const auto& c : std::vector<Case>{
           {"files %U", std::vector<std::string>{"files"}},
           {"files --new-window %f", std::vector<std::string>{"files", "--new-window"}},
           {R"("/opt/My App/run" "a b" c)", std::vector<std::string>{"/opt/My App/run", "a b", "c"}},
           {R"x(run "say \\"hi\\"" "\\$(touch x)" "back\\\\slash" "tick\\`")x",
            std::vector<std::string>{"run", "say \"hi\"", "$(touch x)", "back\\slash", "tick`"}},
           {"run $(touch x) ;rm -rf ~ |x", std::vector<std::string>{"run", "$(touch", "x)", ";rm", "-rf", "~", "|x"}},
           {"run 100%% %c %k", std::vector<std::string>{"run", "100%", "Local Name", "/apps/x.desktop"}},
           {"run %i %d %m", std::vector<std::string>{"run", "--icon", "x-icon"}},
           {"run\\sspaced", std::vector<std::string>{"run", "spaced"}},
           {R"(run "unclosed)", std::nullopt},
           {"run %z", std::nullopt},
           {"run 50%", std::nullopt},
           {"%U", std::nullopt},
           {"", std::nullopt},
       }) {
    auto e = parseDesktopEntry(entry("Name=X\nName[de]=Local Name\nIcon=x-icon\nExec=" + c.exec + "\n"), "x", {"de"});
    ASSERT_TRUE(e) << c.exec;
    // The parser sees text and an id but no path, so the file that %k stands for is set by hand.
    e->file = "/apps/x.desktop";
    std::string error;
    auto args = execArguments(*e, &error);
    EXPECT_EQ(args, c.want) << c.exec;
    // A refusal has to come with a reason in `error`.
    if (!c.want) {
      EXPECT_FALSE(error.empty()) << c.exec;
    }
  }
}

TEST(DesktopEntries, LaunchPassesArgumentsWithoutAShell) {
  TempFolder dir;
  // The folder name carries blanks, quotes and a command substitution; only the file of
  // exactly that name may appear.
  auto target = dir.path() / "it's a \"dir\" $(touch pwned)";
  fs::create_directories(target);
  auto file = target / "made by touch";
  auto e = parseDesktopEntry(entry("Name=Toucher\nExec=touch \"" + std::string("made by touch") + "\" %U\n"), "t", {});
  ASSERT_TRUE(e);
  // Serves as the program's working directory: touch gets a relative name, and the file must turn
  // up inside `target`.
  e->path = target.string();
  EXPECT_EQ(launchDesktopEntry(*e), std::nullopt);
  // The launch returns without waiting for the program to finish, so the file is polled for.
  // Unscaled, 400 turns of 25 ms allow ten seconds.
  for (int i = 0; i < kestrune::testing::scaledMs(400) && !fs::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_TRUE(fs::exists(file));
  // A shell expanding the folder's name could have left this file in the target or in the test's
  // own working directory, so both are checked.
  EXPECT_FALSE(fs::exists(target / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));

  auto missing = parseDesktopEntry(entry("Name=Nope\nExec=kestrune-no-such-program-here\n"), "n", {});
  ASSERT_TRUE(missing);
  // A program that cannot be found must be reported to the caller, not lost in the detached child.
  auto err = launchDesktopEntry(*missing);
  ASSERT_TRUE(err);
  EXPECT_NE(err->find("not found"), std::string::npos);
  auto badDir = launchDetached({"true"}, (dir.path() / "no such folder").string());
  ASSERT_TRUE(badDir);
}

TEST(AppNameOrder, IgnoresCaseInThePosixLocale) {
  // The default locale is shared by the process. It is copied here and put back before the result
  // is checked.
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  std::vector<std::string> names{"Zed", "another", "Apple"};
  sortAppNames(names);
  icu::Locale::setDefault(before, status);
  // Plain POSIX order puts capitals first, which would give Apple, Zed, another.
  EXPECT_EQ(names, (std::vector<std::string>{"another", "Apple", "Zed"}));
}

TEST(AppNameOrder, SortsCaseInsensitivelyWithoutRepeats) {
  std::vector<std::string> names{"zed", "Alpha", "beta", "alpha", "Beta", "Zed", "zed", "Émile", "Eve"};
  sortAppNames(names);
  // Nine names go in and eight come out: the second "zed" goes, while "Zed" stays as another
  // spelling.
  ASSERT_EQ(names.size(), 8u);
  // Case never decides the order of different words; repeats of one spelling are gone.
  auto pos = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(pos("alpha"), pos("beta"));
  EXPECT_LT(pos("Alpha"), pos("Beta"));
  EXPECT_LT(pos("beta"), pos("Émile"));
  // By bytes É would come after every ASCII letter; here it sorts as an E.
  EXPECT_LT(pos("Émile"), pos("Eve"));
  EXPECT_LT(pos("Eve"), pos("zed"));
}
