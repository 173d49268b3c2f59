#include "server/SentLine.h"

#include <set>
#include <utility>
#include <vector>

#include "platform/Logging.h"

namespace kestrune {

namespace {

std::size_t encodedSize(const Json& j) { return j.dump().size(); }

// The member of an object that takes the most room; nothing when it has none.
std::optional<std::string> largestMember(const Json& object, std::size_t* size) {
  std::optional<std::string> key;
  *size = 0;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::size_t s = encodedSize(*it) + it.key().size();
    if (!key || s > *size) {
      key = it.key();
      *size = s;
    }
  }
  return key;
}

// The path of the field to leave out so that about `excess` bytes go: down through the
// largest members while the largest one inside alone is as large as the excess, so
// that as little as possible goes. Lists are left out whole.
std::vector<std::string> fieldToLeaveOut(const Json& message, std::size_t excess) {
  std::vector<std::string> path;
  const Json* node = &message;
  for (;;) {
    std::size_t size = 0;
    auto key = largestMember(*node, &size);
    if (!key) return path;
    path.push_back(*key);
    const Json& member = (*node)[*key];
    if (!member.is_object()) return path;
    std::size_t inner = 0;
    if (!largestMember(member, &inner) || inner < excess) return path;
    node = &member;
  }
}

std::string pathText(const std::vector<std::string>& path) {
  std::string out;
  for (const auto& key : path) out += (out.empty() ? "" : ".") + key;
  return out;
}

// Leaves the field at path out of j. When the message no longer reads without it (a
// required field of a record), the record holding it goes instead. False when only the
// message's type is left.
bool leaveOut(Json& j, std::vector<std::string>& path) {
  while (!path.empty()) {
    if (path.size() == 1 && path[0] == "type") return false;
    Json candidate = j;
    Json* parent = &candidate;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) parent = &(*parent)[path[i]];
    parent->erase(path.back());
    try {
      (void)Message::fromJson(candidate);
      j = std::move(candidate);
      return true;
    } catch (const std::exception&) {
      path.pop_back();
    }
  }
  return false;
}

}  // namespace

std::string sendableLine(const Message& message, std::size_t limit) {
  std::string line = encodeLine(message);
  if (line.size() <= limit) return line;
  static std::set<std::pair<std::string, std::string>> logged;
  Json j = message.toJson();
  while (line.size() > limit) {
    std::vector<std::string> path = fieldToLeaveOut(j, line.size() - limit);
    if (!leaveOut(j, path)) return "\n";  // nothing left to leave out: an empty line, which readers drop
    if (logged.emplace(message.type, pathText(path)).second)
      logWarning(lcServer(), "left out " + pathText(path) + " of a \"" + message.type +
                                 "\" message: its line would be " + std::to_string(line.size()) +
                                 " bytes, more than an iPad keeps");
    line = encodeLine(Message::fromJson(j));
  }
  return line;
}

}  // namespace kestrune
