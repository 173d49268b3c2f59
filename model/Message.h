#pragma once
// The envelope of every line between the computer and an iPad, in both directions: a
// required `type` and 26 optional fields, of which each message type uses a few.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DeckFaces.h"
#include "model/JsonCoding.h"
#include "model/LiveState.h"
#include "model/WireRecords.h"

namespace kestrune {

struct Message {
  std::string type;
  std::optional<std::string> deviceId;
  std::optional<std::string> name;
  std::optional<std::string> id;
  std::optional<double> value;
  std::optional<std::vector<PageFace>> pages;
  std::optional<LiveState> live;
  std::optional<std::int64_t> rev;
  std::optional<std::vector<std::string>> apps;
  std::optional<std::string> error;
  std::optional<std::int64_t> total;
  std::optional<std::vector<MenuEntry>> menu;
  std::optional<bool> truncated;
  std::optional<std::vector<std::string>> path;
  std::optional<std::vector<ModuleFace>> favorites;
  std::optional<std::vector<ModuleFace>> favoriteDefaults;
  std::optional<bool> confirm;
  std::optional<std::vector<ClipItem>> clips;
  std::optional<std::string> code;
  std::optional<std::string> token;
  std::optional<std::string> quote;
  std::optional<std::string> art;
  std::optional<std::string> author;
  std::optional<std::string> day;
  std::optional<std::vector<TemplateFace>> templates;
  std::optional<std::vector<std::string>> features;
  std::optional<std::vector<PermRow>> perms;

  Message() = default;
  explicit Message(std::string type) : type(std::move(type)) {}

  // Strict: a missing or mistyped field anywhere fails the whole message (DecodeError).
  static Message fromJson(const Json& j);
  Json toJson() const;
};

// Reads one line (without its newline) as a message; nothing when the line is not one
// JSON object that reads as a message. Never throws.
std::optional<Message> decodeMessage(std::string_view line);

// Writes a message as one compact JSON object (every "/" escaped, no newline inside);
// nothing when some number in it is not finite. Never throws.
std::optional<std::string> encodeMessage(const Message& message);

// encodeMessage written onto the end of out; false, and out as it was, when it cannot
// be written.
bool appendMessage(const Message& message, std::string& out);

// The same reading and writing through a general JSON tree (readJson and fromJson, toJson
// and the library's writer): several times slower, kept as the reference the direct
// codec above is checked against.
std::optional<Message> decodeMessageViaTree(std::string_view line);
std::optional<std::string> encodeMessageViaTree(const Message& message);

}  // namespace kestrune
