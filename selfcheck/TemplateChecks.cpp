/*
 * Checks the built-in decks, the store of user templates, the process runner and the trip of a
 * templates message through one encoded line; the group at the end runs these four parts in order.
 * The store checks share the folder from templatesFolder(), which must hold no templates when they
 * start. Each step there builds on what earlier ones saved or deleted, so the expected counts hold
 * only in this order.
 */
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/DeckFaces.h"
#include "model/LineCodec.h"
#include "model/StarterDeck.h"
#include "model/UserTemplates.h"
#include "platform/linux/PosixProcessRunner.h"
#include "selfcheck/SelfCheck.h"
#include "selfcheck/TemplatesFolder.h"

namespace kestrune::selfcheck {

namespace {

// A plain write straight into the folder; its errors do not matter to the checks.
void writeJunk(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> titles(const std::vector<UserTemplates::Item>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.title);
  return out;
}

// Turns a failed save into an empty result, so that the failure shows in a later check of the id
// and does not leave the group as an exception.
std::optional<std::string> trySave(const std::string& title, const Layout& deck, const std::filesystem::path& folder) {
  try {
    return UserTemplates::save(title, deck, folder);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void builtInTemplateChecks() {
  const auto& decks = templateDecks();
  auto blank = decks.find("blank");
  check(blank != decks.end());
  expectEqual(blank->second.pages.size(), 1u);
  check(blank->second.pages[0].modules.empty());
  expectEqual(layoutCode(blank->second.pages), std::string());
  check(layoutCode(starterDeck().pages).starts_with("0,0,3,2,w;"));
}

void userTemplateChecks() {
  const auto& folder = templatesFolder();
  // Nothing has been saved here yet, so the folder itself may not exist: listing must then give an
  // empty list and not throw.
  check(UserTemplates::list(folder).empty());

  auto firstId = trySave("My desk", starterDeck(), folder);
  auto blank = templateDecks().find("blank");
  check(blank != templateDecks().end());
  (void)trySave("Another", blank->second, folder);
  auto listed = UserTemplates::list(folder);
  // The order counts as well as the titles: the template saved second is expected first.
  expectEqual(titles(listed), std::vector<std::string>{"Another", "My desk"});
  check(firstId.has_value());
  bool foundFirst = false;
  for (const auto& item : listed) {
    check(item.id.starts_with("user-"));
    // True only when the id that save returned is listed again and its deck came back with all
    // three pages of the starter deck.
    if (item.id == *firstId) foundFirst = item.deck.pages.size() == 3;
  }
  check(foundFirst);

  // Names are compared without regard to case, and names not saved here, such as "office" and
  // "Blank", count as taken too.
  check(UserTemplates::isNameTaken("my DESK", folder));
  check(UserTemplates::isNameTaken("office", folder));
  check(UserTemplates::isNameTaken("Blank", folder));
  check(!UserTemplates::isNameTaken("Something else", folder));

  // Each file written below has its own reason to be left out of the list: no JSON, ten bytes over
  // the size limit, a default-made layout, a control character in the title, and a file name
  // without "user-". The count must stay at 2.
  UserTemplate invalid{"Bad deck", Layout{}};
  UserTemplate badTitle{std::string("A\aB"), starterDeck()};
  writeJunk(folder / "user-broken.json", "not json");
  writeJunk(folder / "user-big.json", std::string(UserTemplates::fileSizeLimit + 10, ' '));
  writeJunk(folder / "user-invalid.json", invalid.toJson().dump());
  writeJunk(folder / "user-badtitle.json", badTitle.toJson().dump());
  writeJunk(folder / "other.json", "{}");
  expectEqual(UserTemplates::list(folder).size(), 2u);

  check(!UserTemplates::deleteTemplate("../deck", folder));
  // This file does exist in the folder, but it is not a template that can be read, so the deletion
  // is refused all the same.
  check(!UserTemplates::deleteTemplate("user-broken", folder));
  check(!UserTemplates::deleteTemplate("nope", folder));
  expectEqual(UserTemplates::list(folder).size(), 2u);

  check(UserTemplates::deleteTemplate(*firstId, folder));
  expectEqual(titles(UserTemplates::list(folder)), std::vector<std::string>{"Another"});

  Layout broken = starterDeck();
  // Column 99 lies outside the grid. The save has to throw and must also leave nothing behind that
  // the list would show.
  broken.pages[0].modules[0].x = 99;
  expectThrows([&] { UserTemplates::save("Bad", broken, folder); });
  expectEqual(UserTemplates::list(folder).size(), 1u);

  // The list is cached by the folder's modification time; the pauses let it move on.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto secondId = trySave("Third", starterDeck(), folder);
  expectEqual(UserTemplates::list(folder).size(), 2u);
  // The same question again with the folder unchanged: an answer from the cache has to match the
  // fresh one.
  expectEqual(UserTemplates::list(folder).size(), 2u);

  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  check(secondId.has_value());
  check(UserTemplates::deleteTemplate(*secondId, folder));
  expectEqual(UserTemplates::list(folder).size(), 1u);
}

// A lock seen while a tool runs stops it well before its limit; a tool that ends in
// time gives its status.
void processRunnerChecks() {
  platform::PosixProcessRunner runner;
  platform::ProcessSpec spec;
  spec.program = "/bin/sleep";
  spec.arguments = {"8"};
  spec.timeLimit = 20;
  spec.shouldStop = [] { return true; };
  auto started = std::chrono::steady_clock::now();
  auto stopped = runner.run(spec);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  check(stopped.stopped && !stopped.status.has_value());
  // Left alone, the tool would run for 8 seconds, and its limit is 20, so an end within 3 can only
  // come from shouldStop.
  check(took.count() < 3.0);

  // The same spec is used again, so the arguments and shouldStop must be replaced too, or the
  // second run would be stopped like the first.
  spec.program = "/usr/bin/true";
  spec.arguments = {};
  spec.timeLimit = 5;
  spec.shouldStop = [] { return false; };
  auto finished = runner.run(spec);
  check(finished.status.has_value());
  expectEqual(*finished.status, 0);
}

void templatesMessageChecks() {
  const TemplateFace face{"user-1", "My desk", "0,0,1,1,k"};
  Message message("templates");
  message.templates = std::vector<TemplateFace>{face};
  message.features = std::vector<std::string>{"pages", "templates"};
  // drainLines takes the lines it reads out of the buffer, so it needs a variable that it can
  // change.
  std::string buffer = encodeLine(message);
  auto drained = drainLines(buffer);
  check(!drained.empty());
  expectEqual(drained[0].templates, std::optional<std::vector<TemplateFace>>({face}));
  expectEqual(drained[0].features, std::optional<std::vector<std::string>>({"pages", "templates"}));
}

}  // namespace

KESTRUNE_SELFCHECK_GROUP(161, templateChecks) {
  builtInTemplateChecks();
  userTemplateChecks();
  processRunnerChecks();
  templatesMessageChecks();
}

}  // namespace kestrune::selfcheck
