#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "platform/ServiceAdvertiser.h"

namespace kestrune::platform {

namespace {

// Undoes the quoting that hostnamectl and hand edits use in machine-info.
std::string unquote(const std::string& raw) {
  std::string value;
  char quote = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        value += c;
    } else if (c == '\\' && i + 1 < raw.size()) {
      value += raw[++i];
    } else if (quote == '"') {
      if (c == '"')
        quote = 0;
      else
        value += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else {
      value += c;
    }
  }
  auto end = value.find_last_not_of(" \t\r");
  return end == std::string::npos ? std::string() : value.substr(0, end + 1);
}

}  // namespace

std::string prettyHostName(const std::filesystem::path& machineInfo) {
  std::ifstream in(machineInfo);
  std::string line;
  std::string found;
  const std::string key = "PRETTY_HOSTNAME=";
  while (std::getline(in, line)) {
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    found = unquote(line.substr(start + key.size()));  // the last assignment wins
  }
  return found;
}

std::string fitServiceName(const std::string& name) {
  constexpr std::size_t kMaxLabel = 63;
  if (name.size() <= kMaxLabel) return name;
  std::size_t cut = kMaxLabel;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

std::string advertisedHostName() {
  std::string pretty = prettyHostName();
  if (!pretty.empty()) return fitServiceName(pretty);
  char host[HOST_NAME_MAX + 1] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return fitServiceName(host);
  return "Mac";
}

}  // namespace kestrune::platform
