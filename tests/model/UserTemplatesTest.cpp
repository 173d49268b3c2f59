/*
 * Runs saving, listing, naming and deleting of user templates against real files in a temporary
 * folder. Some tests go through save, while others write raw bytes beside it to give the listing
 * files that save would not produce. The list cache, log sink, id source, default locale and umask
 * are shared by the whole process, so the tests that change them put them back. Whatever is listed
 * comes back as titles, which most tests compare in order.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include <unicode/locid.h>

#include "model/DeckError.h"
#include "model/DeckStore.h"
#include "model/Log.h"
#include "model/StarterDeck.h"
#include "model/UserTemplates.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder, an empty list cache and a log sink that collects lines in the
// fixture.
class UserTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test programs running at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() / ("kestrune-test-templates-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    // The cache outlives a test, so a list read by an earlier one could otherwise be reused.
    UserTemplates::clearCache();
    setLogSink([this](std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and must be removed before the fixture is
    // destroyed.
    setLogSink(nullptr);
    fs::remove_all(folder);
  }
  // Writes the bytes directly, without the checks made by save. An existing file is truncated and
  // rewritten in place.
  void write(const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  // Serializes without validating, so a deck that save refuses can still be put into a file.
  std::string templateJson(const std::string& title, const Layout& deck) {
    return UserTemplate{title, deck}.toJson().dump();
  }
  // Keeps the order given by list, so comparisons check sorting as well as content.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& i : UserTemplates::list(folder)) out.push_back(i.title);
    return out;
  }
  fs::path folder;
  std::vector<std::string> logged;
};

TEST_F(UserTemplatesTest, SaveListDeleteAndNames) {
  EXPECT_TRUE(UserTemplates::list(folder).empty());  // missing folder
  auto first = UserTemplates::save("My desk", starterDeck(), folder);
  auto second = UserTemplates::save("Another", starterDeck(), folder);
  EXPECT_NE(first, second);
  // "user-" takes 5 characters and leaves 8 for the drawn part, as in "user-0000beef".
  EXPECT_EQ(first.size(), 13u);
  EXPECT_EQ(first.rfind("user-", 0), 0u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Another", "My desk"}));

  // Written like deck.json: sorted keys, "deck" before "title".
  std::ifstream in(folder / (first + ".json"));
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_LT(bytes.find("\"deck\""), bytes.find("\"title\""));

  struct NameCase {
    const char* name;
    bool taken;
  };
  // "office" and "Blank" are taken although nothing here saved them. " my desk" is free because
  // the comparison does not trim spaces.
  for (auto c : {NameCase{"my DESK", true}, NameCase{"office", true}, NameCase{"Blank", true},
                 NameCase{"Something else", false}, NameCase{" my desk", false}})
    EXPECT_EQ(UserTemplates::isNameTaken(c.name, folder), c.taken) << c.name;

  // An id that leads out of the folder and ids without a file all return false instead of
  // throwing.
  for (const char* id : {"../deck", "user-broken", "user-never"})
    EXPECT_FALSE(UserTemplates::deleteTemplate(id, folder)) << id;
  EXPECT_TRUE(UserTemplates::deleteTemplate(first, folder));
  EXPECT_EQ(titles(), (std::vector<std::string>{"Another"}));
}

// Names compare by canonical equivalence with case ignored; ids count characters.
TEST_F(UserTemplatesTest, NamesInAnyFormAndIdsOfFortyCharacters) {
  const std::string composed = "Caf\xC3\xA9", decomposed = "Cafe\xCC\x81";
  UserTemplates::save(composed, starterDeck(), folder);
  for (const std::string& name : {decomposed, std::string("CAFE\xCC\x81"), std::string("caf\xC3\x89")})
    EXPECT_TRUE(UserTemplates::isNameTaken(name, folder)) << name;
  EXPECT_FALSE(UserTemplates::isNameTaken("Cafe", folder));

  std::string accents;  // 35 characters, 70 bytes
  for (int i = 0; i < 35; ++i) accents += "\xC3\xA9";
  // "user-" and 35 accented letters make 40 characters in 75 bytes, so a limit counted in bytes
  // would wrongly drop this file. The extra x below makes 41 and keeps that file off the list.
  write("user-" + accents + ".json", templateJson("Forty", starterDeck()));
  write("user-" + accents + "x.json", templateJson("Forty-one", starterDeck()));
  EXPECT_EQ(titles(), (std::vector<std::string>{composed, "Forty"}));
}

// The C and POSIX locales map to ICU's "en_US_POSIX", whose collation keeps case apart;
// titles still sort ignoring case there.
TEST_F(UserTemplatesTest, TitlesSortIgnoringCaseInThePosixLocale) {
  for (const char* title : {"Zed", "another", "Apple", "apple"}) UserTemplates::save(title, starterDeck(), folder);
  // The default locale belongs to the whole process, so it is remembered here and restored before
  // the checks on the sorted titles, which may leave the test early.
  const icu::Locale before = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Forces a new listing, so the titles are sorted under the locale just set.
  UserTemplates::clearCache();
  auto sorted = titles();
  icu::Locale::setDefault(before, status);
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0], "another");
  // The two spellings of one word keep the folder's listing order, whatever it is.
  EXPECT_TRUE((sorted[1] == "Apple" && sorted[2] == "apple") || (sorted[1] == "apple" && sorted[2] == "Apple"));
  EXPECT_EQ(sorted[3], "Zed");
}

TEST_F(UserTemplatesTest, BadFilesAreSkippedWithALogLine) {
  UserTemplates::save("Good", starterDeck(), folder);
  Layout outside = starterDeck();
  // The grid has columns 0 to 7, so this module lies outside it.
  outside.pages[0].modules[0].x = 9;
  std::string padded = templateJson("Big", starterDeck());
  // Trailing spaces leave the JSON valid, so the file is refused for its size alone.
  padded += std::string(262154 - padded.size(), ' ');
  write("user-broken.json", "{not json");
  write("user-big.json", padded);
  write("user-invalid.json", templateJson("Invalid", outside));
  // The literal is split because B is a hex digit and would otherwise become part of the \x07
  // escape.
  write("user-control.json", templateJson("A\x07"
                                          "B",
                                          starterDeck()));
  write("user-notitle.json", R"({"deck":{"pages":[]}})");
  write("other.json", templateJson("Other", starterDeck()));
  write("user-upper.JSON", templateJson("Upper", starterDeck()));  // not listed at all
  ::mkfifo((folder / "user-pipe.json").c_str(), 0600);             // must not block
  // The target holds a valid template, so it is the link itself that must be refused.
  fs::create_symlink(folder / "other.json", folder / "user-link.json");
  fs::create_directory(folder / "user-dir.json");

  EXPECT_EQ(titles(), (std::vector<std::string>{"Good"}));
  for (const char* name : {"user-broken.json", "user-big.json", "user-invalid.json", "user-control.json",
                           "user-notitle.json", "other.json", "user-pipe.json", "user-link.json", "user-dir.json"}) {
    EXPECT_NE(std::find(logged.begin(), logged.end(), std::string("skipped template file ") + name), logged.end())
        << name;
  }
  // One line for each name above: neither the good file nor the one ending in ".JSON" may be
  // logged.
  EXPECT_EQ(logged.size(), 9u);
}

TEST_F(UserTemplatesTest, AFileOfExactlyTheLimitIsRead) {
  std::string bytes = templateJson("Edge", starterDeck());
  // Pads to the limit exactly, which shows that the limit itself is still allowed.
  bytes += std::string(UserTemplates::fileSizeLimit - bytes.size(), ' ');
  write("user-edge.json", bytes);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Edge"}));
}

TEST_F(UserTemplatesTest, SavingRefusesABadDeckAndNeverOverwrites) {
  Layout outside = starterDeck();
  outside.pages[0].modules[0].x = 9;
  EXPECT_THROW(UserTemplates::save("Bad", outside, folder), DeckError);
  // Passes if the folder was not created or is empty; either way the refused deck left no file.
  EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));

  // Many saves: every one gets its own file, and no temporary file stays behind.
  std::set<std::string> ids;
  for (int i = 0; i < 50; ++i) ids.insert(UserTemplates::save("T" + std::to_string(i), starterDeck(), folder));
  EXPECT_EQ(ids.size(), 50u);
  EXPECT_EQ(UserTemplates::list(folder).size(), 50u);
  std::size_t hidden = 0;
  // Reads the folder directly to count names that begin with a dot, which the list of templates
  // would not show.
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string()[0] == '.') ++hidden;
  EXPECT_EQ(hidden, 0u);  // no temporary files left behind
}

// The reason goes to the iPad as deck errors do: what failed and the system's words, never
// a path of this computer.
TEST_F(UserTemplatesTest, AFailedSaveSaysWhyWithoutAPath) {
  fs::create_directories(folder);
  std::ofstream(folder / "file") << "x";
  const fs::path proc = "/proc/self";  // a folder where no file can be made, even by root
  struct Case {
    fs::path templates;
    std::string reason;  // empty: any reason of the system
  } cases[] = {
      {folder / "file" / "templates", "Not a directory"},
      {proc, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templates.string());
    try {
      UserTemplates::save("Mine", starterDeck(), c.templates);
      // Reached only if save did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "saved";
    } catch (const DeckFileError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("can't write the template: ", 0), 0u) << text;
      if (!c.reason.empty()) {
        EXPECT_EQ(text, "can't write the template: " + c.reason);
      }
      EXPECT_EQ(text.find('/'), std::string::npos) << text;
    }
  }
}

TEST_F(UserTemplatesTest, NewTemplatesFollowTheUmask) {
  // Initializing the member sets the mask and stores the old one. The destructor restores it on
  // every way out of the test, because the mask applies to the whole process.
  struct Umask {
    mode_t old = ::umask(077);
    ~Umask() { ::umask(old); }
  } umaskForTest;
  auto id = UserTemplates::save("Private", starterDeck(), folder);
  // A new file's 0666 without the bits of 077 leaves 0600; with 022 below it leaves 0644.
  EXPECT_EQ(static_cast<unsigned>(fs::status(folder / (id + ".json")).permissions()), 0600u);
  ::umask(022);
  id = UserTemplates::save("Shared", starterDeck(), folder);
  EXPECT_EQ(static_cast<unsigned>(fs::status(folder / (id + ".json")).permissions()), 0644u);
}

TEST_F(UserTemplatesTest, ATakenIdIsDrawnAgain) {
  auto first = UserTemplates::save("First", starterDeck(), folder);
  // The first two draws are already in use, so save has to ask a third time. Further calls would
  // repeat the last id instead of reading past the end.
  std::vector<std::string> draws{first, first, "user-0000beef"};
  std::size_t next = 0;
  UserTemplates::setIdSource([&] { return draws[std::min(next++, draws.size() - 1)]; });
  auto second = UserTemplates::save("Second", starterDeck(), folder);
  // The source refers to local variables and must be reset before they go out of scope.
  UserTemplates::setIdSource(nullptr);
  EXPECT_EQ(second, "user-0000beef");
  EXPECT_EQ(next, 3u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"First", "Second"}));  // the first file is untouched
}

TEST_F(UserTemplatesTest, ListIsCachedByFolderDate) {
  UserTemplates::save("One", starterDeck(), folder);
  EXPECT_EQ(titles().size(), 1u);
  // A file changed in place does not change the folder's date: the cached list stays.
  auto item = UserTemplates::list(folder).front();
  auto date = fs::last_write_time(folder);
  write(item.id + ".json", templateJson("Renamed", starterDeck()));
  // Puts the folder's date back in case the write changed it, so the cache sees no difference and
  // keeps the old title.
  fs::last_write_time(folder, date);
  EXPECT_EQ(titles(), (std::vector<std::string>{"One"}));
  UserTemplates::clearCache();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Renamed"}));
}

}  // namespace
