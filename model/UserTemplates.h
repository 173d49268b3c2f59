#pragma once
// User templates: whole decks the user saved under a name from the iPad, one JSON file
// each ("user-xxxxxxxx.json") in the templates folder. Saving, listing (with a cache
// keyed by the folder's modification time), reading and vetting one file, deleting, and
// telling whether a name is taken. The callers always pass the templates folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/Deck.h"

namespace kestrune {

// The content of one template file.
struct UserTemplate {
  std::string title;
  Layout deck;

  static UserTemplate fromJson(const Json& j);
  Json toJson() const;
};

namespace UserTemplates {

inline constexpr std::uintmax_t fileSizeLimit = 262144;

struct Item {
  std::string id;  // the file name without ".json"
  std::string title;
  Layout deck;
};

// Validates the deck and writes it as a new template; gives the new id. Never replaces
// an existing file: a drawn id that is taken is drawn again. Throws the validation's
// DeckError, or DeckFileError when the folder or file cannot be written.
std::string save(const std::string& title, const Layout& deck, const std::filesystem::path& folder);

// The templates of the folder sorted by title; empty when the folder cannot be read.
std::vector<Item> list(const std::filesystem::path& folder);

// The uncached reading behind list.
std::vector<Item> readFolder(const std::filesystem::path& folder);

// One file, or nothing (with one log line) when it is no acceptable template.
std::optional<Item> readFile(const std::filesystem::path& file);

// True when the id was listed and its file removed.
bool deleteTemplate(const std::string& id, const std::filesystem::path& folder);

// True when the name equals, ignoring case, a built-in or a listed user template title.
bool isNameTaken(const std::string& name, const std::filesystem::path& folder);

// Forgets the cached list.
void clearCache();

// Where new ids come from: "user-" and eight random lowercase hex digits. Tests replace
// it to force a taken id; an empty function restores the random source.
void setIdSource(std::function<std::string()> source);

}  // namespace UserTemplates
}  // namespace kestrune
