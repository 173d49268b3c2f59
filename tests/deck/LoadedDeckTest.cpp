// The loaded deck alone, over a temporary application folder: what a reload takes in and
// what it keeps when deck.json does not load, the revision, the check an edit is made
// against, and each change of the files with the reload that follows it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "deck/LoadedDeck.h"
#include "model/DeckError.h"
#include "model/DeckStore.h"
#include "model/FileUtil.h"
#include "model/StarterDeck.h"
#include "tests/TestSupport.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// What a listener saw when it was told of a reload.
struct Heard {
  bool taken;
  std::int64_t rev;
  std::optional<std::string> error;
  bool operator==(const Heard&) const = default;
};

class LoadedDeckTest : public ::testing::Test {
 protected:
  LoadedDeckTest() {
    deck.files().setNow([] { return std::chrono::system_clock::from_time_t(1700000000); });
    heardFollowed = deck.reloaded.subscribe([this](bool taken) { heard.push_back({taken, deck.rev(), deck.error()}); });
  }

  fs::path file(const std::string& name) const { return folder.path() / name; }
  std::optional<std::string> read(const std::string& name) const { return readFileLimited(file(name)); }
  void write(const std::string& name, const std::string& bytes) const { folder.write(name, bytes); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder.path())) out.insert(e.path().filename().string());
    return out;
  }

  // The starter deck with one key renamed: a deck the user made.
  static Layout edited(const std::string& title) {
    Layout l = starterDeck();
    l.pages[0].modules[3].title = title;
    return l;
  }

  testing::TempFolder folder;
  LoadedDeck deck{folder.path()};
  std::vector<Heard> heard;
  platform::Subscription heardFollowed;
};

TEST_F(LoadedDeckTest, TheFirstReloadTakesInTheStarterDeckItWrote) {
  EXPECT_EQ(deck.rev(), 0);
  EXPECT_FALSE(deck.bytes());
  EXPECT_TRUE(heard.empty());  // nothing is read before the first reload

  EXPECT_TRUE(deck.reload());
  EXPECT_EQ(deck.rev(), 1);
  EXPECT_EQ(deck.deck().toJson(), starterDeck().toJson());
  EXPECT_EQ(deck.bytes(), read("deck.json"));
  EXPECT_TRUE(deck.isStarter());
  EXPECT_FALSE(deck.error());
  EXPECT_FALSE(deck.hasUndoCopy());
  EXPECT_EQ(heard, (std::vector<Heard>{{true, 1, std::nullopt}}));
}

TEST_F(LoadedDeckTest, ASaveKeepsTheOldFileAsTheUndoCopyAndReloads) {
  deck.reload();
  const auto starterBytes = read("deck.json");

  deck.save(edited("Microphone"));
  EXPECT_EQ(deck.rev(), 2);
  EXPECT_EQ(deck.deck().toJson(), edited("Microphone").toJson());
  EXPECT_EQ(deck.bytes(), read("deck.json"));
  EXPECT_EQ(read("deck.json.prev"), starterBytes);
  EXPECT_TRUE(deck.hasUndoCopy());
  EXPECT_FALSE(deck.isStarter());
  EXPECT_EQ(heard.back(), (Heard{true, 2, std::nullopt}));

  // The next save keeps only the step before it.
  const auto firstEdit = read("deck.json");
  deck.save(edited("Mic"));
  EXPECT_EQ(deck.rev(), 3);
  EXPECT_EQ(read("deck.json.prev"), firstEdit);

  // The undo copy goes back as deck.json and is used up.
  deck.restoreUndoCopy();
  EXPECT_EQ(deck.rev(), 4);
  EXPECT_EQ(deck.deck().toJson(), edited("Microphone").toJson());
  EXPECT_EQ(read("deck.json"), firstEdit);
  EXPECT_FALSE(deck.hasUndoCopy());
  EXPECT_EQ(heard.size(), 4u);
}

TEST_F(LoadedDeckTest, AChangeThatCannotBeWrittenChangesNothing) {
  deck.reload();
  deck.save(edited("Microphone"));
  const auto before = read("deck.json"), undo = read("deck.json.prev");
  const auto heardBefore = heard.size();

  EXPECT_THROW(deck.save(Layout{}), DeckError);  // a deck without pages breaks a rule
  EXPECT_EQ(read("deck.json"), before);
  EXPECT_EQ(read("deck.json.prev"), undo);
  EXPECT_EQ(deck.rev(), 2);
  EXPECT_EQ(heard.size(), heardBefore);

  deck.restoreUndoCopy();
  EXPECT_THROW(deck.restoreUndoCopy(), std::exception);  // that copy is used up
  EXPECT_EQ(read("deck.json"), undo);
  EXPECT_EQ(deck.rev(), 3);
  EXPECT_EQ(deck.deck().toJson(), starterDeck().toJson());
  EXPECT_EQ(heard.size(), heardBefore + 1);  // only the restore that worked reloaded
}

TEST_F(LoadedDeckTest, AnOutsideEditIsSeenAndTakenInByTheNextReload) {
  deck.reload();
  EXPECT_FALSE(deck.changedOnDisk());
  EXPECT_TRUE(deck.current(1));

  write("deck.json", *encodeDeck(edited("Outside")));
  EXPECT_TRUE(deck.changedOnDisk());
  EXPECT_FALSE(deck.current(1));  // an edit made from the old file is refused
  EXPECT_EQ(deck.deck().toJson(), starterDeck().toJson());

  EXPECT_TRUE(deck.reload());
  EXPECT_EQ(deck.rev(), 2);
  EXPECT_EQ(deck.deck().toJson(), edited("Outside").toJson());
  EXPECT_FALSE(deck.changedOnDisk());

  struct Case {
    std::optional<std::int64_t> rev;
    bool current;
  } cases[] = {{std::nullopt, false}, {1, false}, {2, true}, {3, false}};
  for (const auto& c : cases) EXPECT_EQ(deck.current(c.rev), c.current) << c.rev.value_or(-1);

  // A removed file is a change too.
  fs::remove(file("deck.json"));
  EXPECT_FALSE(deck.current(2));
}

TEST_F(LoadedDeckTest, ABadFileIsReportedAndNothingIsLost) {
  deck.reload();
  deck.save(edited("Microphone"));
  const auto good = *deck.bytes();

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not JSON", "{\"pages\": ["},
      {"a broken rule", R"({"pages":[]})"},
  };
  for (const auto& c : cases) {
    write("deck.json", c.bytes);
    EXPECT_FALSE(deck.reload()) << c.what;
    ASSERT_TRUE(deck.error()) << c.what;
    EXPECT_FALSE(deck.error()->empty()) << c.what;
    // The deck, its revision and bytes stay in force; the file is left as the user wrote it.
    EXPECT_EQ(deck.rev(), 2) << c.what;
    EXPECT_EQ(deck.deck().toJson(), edited("Microphone").toJson()) << c.what;
    EXPECT_EQ(deck.bytes(), good) << c.what;
    EXPECT_EQ(read("deck.json"), c.bytes) << c.what;
    EXPECT_EQ(heard.back(), (Heard{false, 2, deck.error()})) << c.what;
    // Nothing made from the deck in force overwrites the file unasked.
    EXPECT_TRUE(deck.changedOnDisk()) << c.what;
  }

  // Mended, the file loads and the error goes.
  write("deck.json", good);
  EXPECT_TRUE(deck.reload());
  EXPECT_FALSE(deck.error());
  EXPECT_EQ(deck.rev(), 3);
  EXPECT_EQ(heard.back(), (Heard{true, 3, std::nullopt}));
}

TEST_F(LoadedDeckTest, TemplatesAndTheResetBackUpADeckTheUserMade) {
  deck.reload();
  const Layout& meeting = *templateDeck("meeting");

  // Over the untouched starter deck a template needs no backup.
  EXPECT_FALSE(deck.replace(meeting));
  EXPECT_EQ(deck.deck().toJson(), meeting.toJson());
  EXPECT_EQ(deck.rev(), 2);
  EXPECT_EQ(names(), (std::set<std::string>{"deck.json", "deck.json.prev"}));

  // Over a deck the user made, it is backed up first.
  deck.save(edited("Mine"));
  const auto mine = read("deck.json");
  auto backup = deck.replace(meeting);
  ASSERT_TRUE(backup);
  EXPECT_EQ(readFileLimited(*backup), mine);
  EXPECT_EQ(deck.rev(), 4);

  // The reset moves deck.json aside and takes in the starter deck.
  const auto beforeReset = read("deck.json");
  const fs::path moved = deck.resetToStarter();
  EXPECT_EQ(readFileLimited(moved), beforeReset);
  EXPECT_NE(moved, *backup);
  EXPECT_TRUE(deck.isStarter());
  EXPECT_EQ(deck.deck().toJson(), starterDeck().toJson());
  EXPECT_EQ(deck.rev(), 5);
  EXPECT_EQ(heard.size(), 5u);
}

}  // namespace
}  // namespace kestrune
