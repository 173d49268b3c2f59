/*
 * Runs DeckStore on real files in a temporary folder: first load, save, undo, reset, template
 * replacement, outside changes and the clearing of leftover files. The deck lives in deck.json,
 * one undo copy in deck.json.prev, and dated backups stand beside them. Tests put files in place,
 * call the store and then compare raw bytes, modes and file names on disk, with the golden starter
 * deck as the reference. Failure cases also check that the files on disk are as they were before
 * the call.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <set>

#include "TestPaths.h"
#include "model/DeckStore.h"
#include "model/FileUtil.h"
#include "model/StarterDeck.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

// The frozen bytes of the starter deck. A wanted change to that deck or to the way decks are
// encoded has to be made in this file as well.
std::string golden() {
  return *readFileLimited(fs::path(KESTRUNE_SOURCE_DIR) / "tests/model/golden/starter-deck.json");
}

// Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends, before the store reads it.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// An empty optional is unequal to every string, so a file that gives no result fails a comparison
// even against empty text.
std::optional<std::string> readText(const fs::path& path) { return readFileLimited(path); }

// Gives each test its own root, with the store's folder two levels below it.
class DeckStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kestrune-deckstore-XXXXXX").string();
    // mkdtemp replaces the X places inside the buffer itself, so the string must be writable and
    // root can be set only after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    // Not created here, so a first load has to make both levels itself. Tests that put files in
    // place beforehand create the folder first.
    folder = root / "data" / "Kestrune";
    // The dated names expected below are written in UTC, so local time is made equal to it. tzset
    // makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    std::error_code ec;
    // With an error code passed in, a failed removal is not thrown out of TearDown. Links inside
    // the root are removed as links, so what they point to stays.
    fs::remove_all(root, ec);
  }

  // Names of the files in the folder.
  std::set<std::string> files() const {
    std::set<std::string> out;
    // Hidden files are listed too, so a temporary file left behind would show up. Subfolders are
    // not entered, and a missing folder throws.
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }

  DeckStore fixedStore() const {
    DeckStore store(folder);
    // With the clock held still, every backup falls in the same second, which makes name clashes
    // certain instead of a matter of luck.
    store.setNow([] { return std::chrono::system_clock::from_time_t(1700000000); });
    return store;
  }

  Layout edited() const {
    Layout l = starterDeck();
    // One changed title is enough to make the encoded bytes differ from the golden ones. Index 3
    // is the first key of the starter page, after three widgets, so it also has an action for the
    // failed-save test to spoil.
    l.pages[0].modules[3].title = "Microphone";
    return l;
  }

  fs::path root;
  fs::path folder;
};

TEST_F(DeckStoreTest, FirstLoadWritesTheStarterDeckFrozenAsGolden) {
  DeckStore store(folder);
  DeckLoad first = store.loadDeck();
  ASSERT_TRUE(first.ok()) << first.error;
  EXPECT_EQ(readText(store.deckFileURL()), golden());
  EXPECT_EQ(first.bytes, golden());
  EXPECT_TRUE(isStarterDeck(first.bytes));
  EXPECT_EQ(files(), std::set<std::string>{"deck.json"});  // no temporary file left behind

  DeckLoad again = store.loadDeck();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(readText(store.deckFileURL()), golden());
  // Decoding and encoding again must give the same bytes, or a save without edits would change the
  // file.
  EXPECT_EQ(encodeDeck(*again.layout), golden());
}

TEST_F(DeckStoreTest, OldFormatAndBadFiles) {
  // Builds a list in the old format, with ids b0, b1 and so on so that no two clash.
  auto buttons = [](int n, const std::string& extra = "") {
    std::string out = "[";
    for (int i = 0; i < n; ++i)
      out += std::string(i ? "," : "") + R"({"id":"b)" + std::to_string(i) +
             R"(","title":"B","color":"red","action":{"type":"app","value":"Finder"}})";
    return out + extra + "]";
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;  // "" when it loads
  };
  // A list at the top level is read as the old format, an object as the current one. The limit of
  // 48 is the 8 by 6 cells of a page, so 49 buttons are refused instead of spilling onto a second
  // page.
  const Case cases[] = {
      {"empty list", "[]", ""},
      {"48 buttons", buttons(48), ""},
      {"49 buttons", buttons(49), "old deck has 49 buttons; one page holds 48"},
      {"list of non-buttons", R"([{"pages":[]}])", "expected an object"},
      {"duplicate ids",
       R"([{"id":"a","title":"A","action":{"type":"app","value":"X"}},{"id":"a","title":"A","action":{"type":"app","value":"X"}}])",
       "id “a” on page “Desk” is used twice"},
      {"sound button", R"([{"id":"s","title":"S","action":{"type":"sound","value":"mute"}}])",
       "“s” on page “Desk”: that action only works as a macro step"},
      {"not JSON", "{", "not valid JSON"},
      {"no pages", R"({"pages":[]})", "no pages"},
      {"mistyped", R"({"pages":[{"name":"P","modules":[{"id":"a","type":"key","x":"0","y":0,"w":1,"h":1}]}]})",
       "pages: modules: x: expected a whole number"},
  };
  DeckStore store(folder);
  fs::create_directories(folder);
  for (const auto& c : cases) {
    writeText(store.deckFileURL(), c.bytes);
    DeckLoad load = store.loadDeck();
    EXPECT_EQ(load.error, c.error) << c.what;
    // This holds for the rows that load as well: reading an old deck does not rewrite it in the
    // new format.
    EXPECT_EQ(readText(store.deckFileURL()), c.bytes) << c.what;  // a failed load touches nothing
  }
  Layout empty = decodeDeck("[]");
  ASSERT_EQ(empty.pages.size(), 1u);
  EXPECT_EQ(empty.pages[0].name, "Desk");
  EXPECT_TRUE(empty.pages[0].modules.empty());

  Layout full = decodeDeck(buttons(48));
  const Module& last = full.pages[0].modules.back();
  // The 48th button lands in the last cell, column 7 and row 5 counted from 0, so a full old deck
  // exactly fills the page.
  EXPECT_EQ(std::make_tuple(last.x, last.y, last.w, last.h), std::make_tuple(7, 5, 1, 1));
  EXPECT_EQ(last.title, "B");
  EXPECT_EQ(last.type, "key");
  EXPECT_EQ(encodeDeck(full)->find("color"), std::string::npos);  // the colour is dropped
}

// Runs the deck load on its own thread so a load that waits forever fails the test
// instead of hanging it; a writer opened on the pipe then frees the load.
TEST_F(DeckStoreTest, DeckThatIsNoRegularFileOrTooLargeIsRefusedUnread) {
  DeckStore store(folder);
  fs::create_directories(folder);
  const fs::path deck = store.deckFileURL();
  auto loadWithin = [&](const std::string& what) {
    // The async policy is needed because a deferred task would not report ready. The future also
    // waits for its task when destroyed, so a stuck load has to be freed before this lambda can
    // return.
    auto pending = std::async(std::launch::async, [&] { return store.loadDeck(); });
    if (pending.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << what << ": the load waits";
      // Non-blocking, so that this open can't wait in turn when nothing has the pipe open for
      // reading.
      int fd = ::open(deck.c_str(), O_WRONLY | O_NONBLOCK);
      pending.wait();
      if (fd >= 0) ::close(fd);
    }
    return pending.get();
  };

  ASSERT_EQ(::mkfifo(deck.c_str(), 0600), 0);
  DeckLoad pipe = loadWithin("named pipe");
  EXPECT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.error, "can't read deck.json: not a regular file");
  // The caller that asks for bytes alone gets the same empty result for a refused file as for an
  // oversized one below.
  EXPECT_EQ(store.readDeckBytes(), std::nullopt);
  EXPECT_EQ(files(), std::set<std::string>{"deck.json"});  // no starter deck written over it
  fs::remove(deck);

  // A link to a device is followed to something that is no file.
  fs::create_symlink("/dev/zero", deck);
  EXPECT_EQ(loadWithin("device").error, "can't read deck.json: not a regular file");
  fs::remove(deck);

  // Sparse files: the size is refused before a byte is read.
  auto sized = [&](std::uintmax_t size) {
    writeText(deck, "");
    // Growing an empty file fills it with zero bytes, which file systems with sparse files don't
    // store, so a large size costs little.
    fs::resize_file(deck, size);
  };
  // One byte over the limit is refused, the limit itself is allowed. The second case fails as bad
  // JSON because zero bytes are no JSON, which shows that the size check let it through.
  sized(deckFileLimit + 1);
  EXPECT_EQ(loadWithin("too large").error, "deck.json is too large");
  EXPECT_EQ(store.readDeckBytes(), std::nullopt);
  EXPECT_THROW(store.saveDeck(edited()), DeckFileError);  // the undo copy is not made of it
  sized(deckFileLimit);
  EXPECT_EQ(loadWithin("at the limit").error, "not valid JSON");  // read, and judged as a deck
}

TEST_F(DeckStoreTest, FilesFollowTheUmaskAndAReplacedFileKeepsItsMode) {
  // The umask belongs to the whole process, so the destructor puts it back even when an ASSERT
  // leaves the test early. With 027, a file asked for as 0666 comes out as 0640.
  struct Umask {
    mode_t old = ::umask(027);
    ~Umask() { ::umask(old); }
  } umaskForTest;
  auto mode = [](const fs::path& p) { return static_cast<unsigned>(fs::status(p).permissions()); };
  DeckStore store = fixedStore();
  ASSERT_TRUE(store.loadDeck().ok());
  EXPECT_EQ(mode(store.deckFileURL()), 0640u);
  store.saveDeck(edited());
  EXPECT_EQ(mode(store.deckFileURL()), 0640u);
  EXPECT_EQ(mode(store.previousFile()), 0640u);

  // The user made the deck private: it stays so, and so do its copies.
  fs::permissions(store.deckFileURL(), fs::perms(0600));
  store.saveDeck(starterDeck());
  EXPECT_EQ(mode(store.deckFileURL()), 0600u);
  // The undo copy was 0640 after the first save, so it takes its mode from the deck being copied
  // and not from the file it replaces.
  EXPECT_EQ(mode(store.previousFile()), 0600u);
  // The deck on disk is the starter deck again. The second argument is not its bytes, and that is
  // what calls for a backup.
  auto backup = store.replaceDeck(*templateDeck("study"), std::string("edited"));
  ASSERT_TRUE(backup);
  EXPECT_EQ(mode(*backup), 0600u);
  EXPECT_EQ(mode(store.deckFileURL()), 0600u);
  fs::permissions(store.deckFileURL(), fs::perms(0644));
  store.restorePreviousDeck();
  // The undo copy is still 0600 here, so the restored deck keeps the mode of the file it replaces,
  // not that of the copy.
  EXPECT_EQ(mode(store.deckFileURL()), 0644u);
}

TEST_F(DeckStoreTest, SaveKeepsOneUndoStep) {
  DeckStore store(folder);
  ASSERT_TRUE(store.loadDeck().ok());
  store.saveDeck(edited());
  EXPECT_EQ(readText(store.deckFileURL()), encodeDeck(edited()));
  EXPECT_EQ(readText(store.previousFile()), golden());

  store.restorePreviousDeck();
  EXPECT_EQ(readText(store.deckFileURL()), golden());
  // Undo uses up its copy, which is why a second one has nothing to restore.
  EXPECT_FALSE(fs::exists(store.previousFile()));
  // Written as try and catch because the message is checked, not just the type.
  try {
    store.restorePreviousDeck();
    FAIL() << "a second undo has nothing to restore";
  } catch (const DeckFileError& e) {
    EXPECT_EQ(std::string(e.what()), "can't read deck.json.prev: No such file or directory");
  }
  EXPECT_EQ(readText(store.deckFileURL()), golden());

  // An invalid undo copy stays where it is and changes nothing.
  writeText(store.previousFile(), R"({"pages":[]})");
  // The copy is validated before it replaces the deck. Bad contents raise DeckError, while a
  // missing copy raised DeckFileError above.
  EXPECT_THROW(store.restorePreviousDeck(), DeckError);
  EXPECT_EQ(readText(store.previousFile()), R"({"pages":[]})");
  EXPECT_EQ(readText(store.deckFileURL()), golden());
  EXPECT_EQ(files(), (std::set<std::string>{"deck.json", "deck.json.prev"}));
}

TEST_F(DeckStoreTest, SaveWithoutDeckLeavesOldUndoCopy) {
  DeckStore store(folder);
  fs::create_directories(folder);
  writeText(store.previousFile(), "old");
  // With no deck.json there is nothing to copy, so the undo copy already there is kept instead of
  // being removed.
  store.saveDeck(edited());
  EXPECT_EQ(readText(store.deckFileURL()), encodeDeck(edited()));
  EXPECT_EQ(readText(store.previousFile()), "old");
}

TEST_F(DeckStoreTest, FailedSaveLeavesBothFilesAsTheyWere) {
  DeckStore store(folder);
  fs::create_directories(folder);
  writeText(store.deckFileURL(), "current");
  writeText(store.previousFile(), "previous");

  Layout unwritable = edited();
  // JSON can't express infinity, so the deck fails to encode. That has to come out before either
  // file is replaced.
  unwritable.pages[0].modules[3].action->wait = std::numeric_limits<double>::infinity();
  EXPECT_THROW(store.saveDeck(unwritable), DeckFileError);
  unwritable = edited();
  // The byte 0xff can't occur in UTF-8 text.
  unwritable.pages[0].name = "bad \xff";  // not UTF-8
  EXPECT_THROW(store.saveDeck(unwritable), DeckFileError);
  EXPECT_EQ(readText(store.deckFileURL()), "current");
  EXPECT_EQ(readText(store.previousFile()), "previous");

  // The undo copy cannot be replaced (a folder stands in its place): nothing changes.
  fs::remove(store.previousFile());
  // The inner folder keeps the one in the way from being empty, so a plain remove can't clear it.
  fs::create_directories(store.previousFile() / "inside");
  EXPECT_THROW(store.saveDeck(edited()), DeckFileError);
  EXPECT_EQ(readText(store.deckFileURL()), "current");
  EXPECT_TRUE(fs::is_directory(store.previousFile() / "inside"));
  EXPECT_EQ(files(), (std::set<std::string>{"deck.json", "deck.json.prev"}));
}

// A deck.json kept elsewhere and linked into the folder stays linked: saves, undo and a
// template write through to the file it names; a reset backs up a copy and leaves that
// file alone; a link that leads nowhere is replaced.
TEST_F(DeckStoreTest, ALinkedDeckStaysLinked) {
  DeckStore store = fixedStore();
  const fs::path kept = root / "dotfiles" / "deck.json";
  fs::create_directories(kept.parent_path());
  fs::create_directories(folder);
  writeText(kept, golden());
  fs::create_symlink(kept, store.deckFileURL());
  ASSERT_TRUE(store.loadDeck().ok());

  store.saveDeck(edited());
  EXPECT_TRUE(fs::is_symlink(store.deckFileURL()));
  EXPECT_EQ(readText(kept), encodeDeck(edited()));
  EXPECT_EQ(readText(store.previousFile()), golden());
  store.restorePreviousDeck();
  EXPECT_TRUE(fs::is_symlink(store.deckFileURL()));
  EXPECT_EQ(readText(kept), golden());
  store.replaceDeck(edited(), golden());
  EXPECT_TRUE(fs::is_symlink(store.deckFileURL()));
  EXPECT_EQ(readText(kept), encodeDeck(edited()));
  EXPECT_EQ(files(), (std::set<std::string>{"deck.json", "deck.json.prev"}));
  EXPECT_EQ(fs::directory_iterator(kept.parent_path())->path(), kept);  // no temporary file left there

  const fs::path backup = store.resetDeck();
  // symlink_status looks at the link itself. A plain exists would follow it to the file it names
  // and could not tell that the link is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(store.deckFileURL())));
  // Moving the link would leave a backup that still points at the kept file and changes with it,
  // so the backup must be a file of its own.
  EXPECT_FALSE(fs::is_symlink(backup));
  EXPECT_EQ(readText(backup), encodeDeck(edited()));
  EXPECT_EQ(readText(kept), encodeDeck(edited()));

  fs::create_symlink(root / "nowhere.json", store.deckFileURL());
  // The undo copy dates from the replaceDeck call above, made while the deck was golden; the reset
  // left it alone. That is why golden comes back here.
  store.restorePreviousDeck();
  EXPECT_FALSE(fs::is_symlink(store.deckFileURL()));
  EXPECT_EQ(readText(store.deckFileURL()), golden());
}

TEST_F(DeckStoreTest, ResetMovesTheDeckToADatedBackupAndNeverOverwrites) {
  DeckStore store = fixedStore();
  // The fixed time 1700000000 is 14 November 2023, 22:13:20 in UTC.
  const std::string stamp = "deck-backup-20231114-221320";
  // Returns the name it would use but creates no file, as the next reset gets the same name
  // without a number.
  EXPECT_EQ(store.resetDeck(), folder / (stamp + ".json"));  // nothing to move yet
  ASSERT_TRUE(store.loadDeck().ok());
  store.saveDeck(edited());
  const std::string editedBytes = *readText(store.deckFileURL());

  EXPECT_EQ(store.resetDeck(), folder / (stamp + ".json"));
  EXPECT_FALSE(fs::exists(store.deckFileURL()));
  ASSERT_TRUE(store.loadDeck().ok());
  EXPECT_EQ(readText(store.deckFileURL()), golden());

  // A second reset within the same second keeps both backups.
  EXPECT_EQ(store.resetDeck(), folder / (stamp + " 2.json"));
  EXPECT_EQ(readText(folder / (stamp + ".json")), editedBytes);
  EXPECT_EQ(readText(folder / (stamp + " 2.json")), golden());
}

TEST_F(DeckStoreTest, BackupNamesIgnoreTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string it returned.
  std::string saved = old ? old : "C";
  // Locales like these can bring their own digits or calendar, while the name must keep plain
  // digits and the year 2023.
  for (const char* locale : {"C", "ar_EG.UTF-8", "th_TH.UTF-8", "fa_IR.UTF-8"}) {
    std::setlocale(LC_ALL, locale);  // a locale that is not installed leaves the old one
    EXPECT_EQ(deckBackupName(std::chrono::system_clock::from_time_t(1700000000)), "deck-backup-20231114-221320.json");
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(DeckStoreTest, TemplateReplace) {
  DeckStore store = fixedStore();
  DeckLoad load = store.loadDeck();
  ASSERT_TRUE(load.ok());

  // Over the untouched starter deck: no backup, but an undo copy.
  auto none = store.replaceDeck(*templateDeck("office"), load.bytes);
  EXPECT_FALSE(none);
  EXPECT_EQ(readText(store.previousFile()), golden());
  EXPECT_EQ(files(), (std::set<std::string>{"deck.json", "deck.json.prev"}));

  // Over an edited deck: a backup and the undo copy both hold the old deck; twice in
  // the same second keeps both backups.
  const std::string office = *readText(store.deckFileURL());
  auto first = store.replaceDeck(*templateDeck("study"), office);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->filename(), "deck-backup-20231114-221320.json");
  EXPECT_EQ(readText(*first), office);
  EXPECT_EQ(readText(store.previousFile()), office);
  const std::string study = *readText(store.deckFileURL());
  auto second = store.replaceDeck(*templateDeck("desk"), study);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename(), "deck-backup-20231114-221320 2.json");
  EXPECT_EQ(readText(*second), study);
  EXPECT_EQ(readText(*first), office);
  // The "desk" template encodes to the same bytes as the starter deck, so the store then treats
  // the deck as untouched.
  EXPECT_TRUE(isStarterDeck(readText(store.deckFileURL())));

  // An invalid template is refused before anything is touched.
  Layout bad;
  EXPECT_THROW(store.replaceDeck(bad, study), DeckError);
  EXPECT_TRUE(isStarterDeck(readText(store.deckFileURL())));
  EXPECT_EQ(readText(store.previousFile()), study);
  // The deck, its undo copy and the two dated backups; the refused call added none.
  EXPECT_EQ(files().size(), 4u);
}

TEST_F(DeckStoreTest, ChangedOnDisk) {
  DeckStore store(folder);
  EXPECT_FALSE(store.changedOnDisk(std::nullopt));  // both absent
  DeckLoad load = store.loadDeck();
  EXPECT_FALSE(store.changedOnDisk(load.bytes));
  // An empty argument means the caller saw no deck, so a file that is there now counts as a
  // change.
  EXPECT_TRUE(store.changedOnDisk(std::nullopt));
  // Bytes are compared, not contents: one added line break is enough.
  EXPECT_TRUE(store.changedOnDisk(load.bytes + "\n"));
  fs::remove(store.deckFileURL());
  fs::create_directory(store.deckFileURL());  // unreadable counts as absent
  EXPECT_TRUE(store.changedOnDisk(load.bytes));
  EXPECT_FALSE(store.changedOnDisk(std::nullopt));
}

TEST_F(DeckStoreTest, StartUpRemovesOnlyItsOwnLeftoverTemporaryFiles) {
  const fs::path outside = root / "outside.json";
  writeText(outside, "keep me");
  // The names to go start with a dot, carry a file name the saves use, then the tmp mark and
  // exactly six letters or digits. An older form ends in ".old." and digits alone. In the
  // templates folder the name needs eight lowercase hex digits after "user-". The other rows each
  // miss such a rule and must stay.
  struct Entry {
    const char* name;
    bool removed;
  } entries[] = {
      {".deck.json.kestrune-tmp-Ab12Cd", true},
      {".deck.json.prev.kestrune-tmp-xY9zQ0", true},
      {".deck-backup.json.kestrune-tmp-aaaaaa", true},
      {".deck.json.prev.old.4242", true},
      {"templates/.user-0a1b2c3d.json.kestrune-tmp-QwErTy", true},
      {"deck.json", false},
      {"deck.json.prev", false},
      {".deck.json.backup", false},  // six letters, but the user's own name
      {".deck.json.Ab12Cd", false},
      {".deck.json.kestrune-tmp-Ab12C", false},    // five random places
      {".deck.json.kestrune-tmp-Ab12Cd7", false},  // seven
      {".deck.json.kestrune-tmp-Ab-2Cd", false},
      {"deck.json.kestrune-tmp-Ab12Cd", false},
      {".deck.jsonXkestrune-tmp-Ab12Cd", false},
      {".settings.json.kestrune-tmp-Ab12Cd", false},  // not a name this folder's saves use
      {".deck.json.prev.old.", false},
      {".deck.json.prev.old.12a", false},
      {"templates/.user-0A1B2C3D.json.kestrune-tmp-QwErTy", false},
      {"templates/.user-0a1b2c3.json.kestrune-tmp-QwErTy", false},
      {"templates/user-0a1b2c3d.json", false},
      {"templates/.deck.json.kestrune-tmp-Ab12Cd", false},
      {"other/.deck.json.kestrune-tmp-Ab12Cd", false},
  };
  for (const auto& e : entries) {
    fs::create_directories((folder / e.name).parent_path());
    writeText(folder / e.name, "x");
  }
  // A link and a folder under a leftover's name stay, and so does what the link names.
  fs::create_symlink(outside, folder / ".deck.json.kestrune-tmp-Zz9Zz9");
  fs::create_directory(folder / ".deck.json.prev.kestrune-tmp-Folder");

  auto removed = removeLeftoverTempFiles(folder);
  std::set<std::string> removedSet(removed.begin(), removed.end());
  // A set drops repeats, so unequal sizes would mean that a name was reported twice.
  EXPECT_EQ(removed.size(), removedSet.size());
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(!fs::exists(fs::symlink_status(folder / e.name)), e.removed);
    // Names are reported relative to the folder, with "templates/" in front for those below it.
    EXPECT_EQ(removedSet.count(e.name), e.removed ? 1u : 0u);
  }
  EXPECT_TRUE(fs::is_symlink(folder / ".deck.json.kestrune-tmp-Zz9Zz9"));
  EXPECT_EQ(readText(outside), "keep me");
  EXPECT_TRUE(fs::is_directory(folder / ".deck.json.prev.kestrune-tmp-Folder"));

  // A missing folder is no error; a second run finds nothing left.
  EXPECT_TRUE(removeLeftoverTempFiles(root / "missing").empty());
  EXPECT_TRUE(removeLeftoverTempFiles(folder).empty());
}

TEST(DeckFolder, NewFolderWinsOverOld) {
  auto pick = [](bool newExists, bool oldExists) {
    // The existence check is passed in, so no real folder is needed. "/K" stands for the new
    // folder and "/O" for the old one.
    return chooseDeckFolder("/K", "/O", [&](const fs::path& p) { return p == "/K" ? newExists : oldExists; });
  };
  EXPECT_EQ(pick(true, true), "/K");
  EXPECT_EQ(pick(false, true), "/O");
  // With neither folder there, the new one is chosen, so a first start does not use the old place.
  EXPECT_EQ(pick(false, false), "/K");
}

}  // namespace
