#include "model/UserTemplates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "model/DeckError.h"
#include "model/FileUtil.h"
#include "model/Log.h"
#include "model/RandomId.h"
#include "model/TextCompare.h"
#include "model/TextOrder.h"
#include "model/TextRules.h"
#include "model/Vocabulary.h"

namespace kestrune {

namespace fs = std::filesystem;

UserTemplate UserTemplate::fromJson(const Json& j) {
  requireObject(j);
  UserTemplate t;
  t.title = required<std::string>(j, "title");
  t.deck = required<Layout>(j, "deck");
  return t;
}

Json UserTemplate::toJson() const {
  Json j = Json::object();
  put(j, "title", title);
  put(j, "deck", deck);
  return j;
}

namespace UserTemplates {

namespace {

struct Cache {
  fs::path folder;
  fs::file_time_type modified;
  std::vector<Item> items;
};

std::mutex cacheMutex;
std::optional<Cache> cache;
std::function<std::string()> idSource;

// Template files are written like deck.json: pretty-printed with the keys sorted.
std::string templateFileBytes(const Json& j) {
  if (!allFinite(j)) throw DeckFileError("the template holds a number that cannot be written");
  try {
    return j.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
  } catch (const Json::exception& e) {
    throw DeckFileError(std::string("the template cannot be written: ") + e.what());
  }
}

std::string randomId() { return randomHexId("user-"); }

// Said to the iPad as deck errors are: what failed and the system's reason, never a
// path of this computer.
[[noreturn]] void failWrite(const std::string& reason) { throw DeckFileError("can't write the template: " + reason); }

// Writes bytes as a new file under the name, never replacing one that exists: the data
// goes to a temporary file first and is then linked in under its name, which fails
// when the name is taken. Gives false when the name is taken.
bool writeNewFile(const fs::path& path, const std::string& bytes) {
  TempFile temp = writeTempFile(path.parent_path(), path.filename().string(), bytes);
  if (temp.path.empty()) failWrite(std::strerror(temp.error));
  const std::string tmpl = temp.path.string();
  auto failWith = [&](int err) {
    ::unlink(tmpl.c_str());
    failWrite(std::strerror(err));
  };
  if (::link(tmpl.c_str(), path.c_str()) == 0) {
    ::unlink(tmpl.c_str());
    return true;
  }
  int err = errno;
  if (err == EEXIST) {
    ::unlink(tmpl.c_str());
    return false;
  }
  // File systems without hard links: rename without replacing.
  if (::renameat2(AT_FDCWD, tmpl.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  if (err == EEXIST) {
    ::unlink(tmpl.c_str());
    return false;
  }
  failWith(err);
  return false;
}

// Reads a regular file of at most the size limit. Never follows a link, never waits on
// a pipe or device, and never reads more than one byte past the limit.
std::optional<std::string> readLimited(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) > fileSizeLimit) {
    ::close(fd);
    return std::nullopt;
  }
  std::string out(fileSizeLimit + 1, '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > fileSizeLimit) return std::nullopt;
  out.resize(got);
  return out;
}

void sortByTitle(std::vector<Item>& items) {
  CaseIgnoringOrder before;
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return before(a.title, b.title); });
}

std::optional<fs::file_time_type> folderDate(const fs::path& folder) {
  std::error_code ec;
  auto t = fs::last_write_time(folder, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

void setIdSource(std::function<std::string()> source) { idSource = std::move(source); }

void clearCache() {
  std::lock_guard lock(cacheMutex);
  cache.reset();
}

std::string save(const std::string& title, const Layout& deck, const fs::path& folder) {
  deck.validate();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) failWrite(ec.message());
  UserTemplate t{title, deck};
  std::string bytes = templateFileBytes(t.toJson());
  // Eight hex digits give about four billion ids; a taken one is simply drawn again.
  for (int attempt = 0; attempt < 64; ++attempt) {
    std::string id = idSource ? idSource() : randomId();
    if (writeNewFile(folder / (id + ".json"), bytes)) {
      clearCache();
      return id;
    }
  }
  failWrite("no free template name");
}

std::optional<Item> readFile(const fs::path& file) {
  auto skip = [&]() -> std::optional<Item> {
    logLine("skipped template file " + file.filename().string());
    return std::nullopt;
  };
  const std::string id = file.stem().string();
  if (!hasTextPrefix(id, "user-") || characterCount(id) > 40) return skip();
  auto bytes = readLimited(file);
  if (!bytes) return skip();
  auto json = parseJson(*bytes);
  if (!json) return skip();
  try {
    UserTemplate t = decodeAs<UserTemplate>(*json);
    auto clean = cleanLimited(t.title, templateNameLimit);
    if (!clean || *clean != t.title) return skip();
    t.deck.validate();
    return Item{id, std::move(t.title), std::move(t.deck)};
  } catch (const std::exception&) {
    return skip();
  }
}

std::vector<Item> readFolder(const fs::path& folder) {
  std::vector<Item> items;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return items;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension() != ".json") continue;
    if (auto item = readFile(p)) items.push_back(std::move(*item));
  }
  sortByTitle(items);
  return items;
}

std::vector<Item> list(const fs::path& folder) {
  auto date = folderDate(folder);
  {
    std::lock_guard lock(cacheMutex);
    if (date && cache && cache->folder == folder && cache->modified == *date) return cache->items;
  }
  auto items = readFolder(folder);
  if (date) {
    std::lock_guard lock(cacheMutex);
    cache = Cache{folder, *date, items};
  }
  return items;
}

bool deleteTemplate(const std::string& id, const fs::path& folder) {
  auto items = list(folder);
  bool listed = std::any_of(items.begin(), items.end(), [&](const Item& i) { return i.id == id; });
  if (!listed) return false;
  clearCache();
  std::error_code ec;
  return fs::remove(folder / (id + ".json"), ec) && !ec;
}

bool isNameTaken(const std::string& name, const fs::path& folder) {
  const std::string key = textKeyIgnoringCase(name);
  for (const auto& layout : starterLayouts())
    if (textKeyIgnoringCase(layout.title) == key) return true;
  for (const auto& item : list(folder))
    if (textKeyIgnoringCase(item.title) == key) return true;
  return false;
}

}  // namespace UserTemplates
}  // namespace kestrune
