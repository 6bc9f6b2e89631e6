/*
 * Keeps per-user settings in one INI file and answers registry-like calls on keys and values from
 * a document held in memory. Under the lock of the shared State, the file is compared with what
 * was last loaded and read again when it may have changed. Reads then query the document; writes
 * change it and commit it to the file, unless a batch is open. State's own methods do not lock, so
 * their callers must hold the mutex.
 */
#include "platform/usersettings/user_settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include <pwd.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

bool startsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool lessIgnoreCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(asciiUpper(x)) < static_cast<unsigned char>(asciiUpper(y));
  });
}

// Splits at backslashes and drops empty parts, which is how leading, trailing and doubled
// separators vanish. The parts are views into path and must not outlive it.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('\\', pos);
    if (next == std::string_view::npos) next = path.size();
    if (next > pos) parts.push_back(path.substr(pos, next - pos));
    pos = next + 1;
  }
  return parts;
}

// "\Claim\\Field List UB92\" → "Claim\Field List UB92".
std::string sectionOf(std::string_view subkey) {
  std::string out;
  for (std::string_view part : components(subkey)) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

// Refuses what would leave the config folder or cut the path short: a dot name, a slash inside a
// component, or a NUL, at which system calls stop reading.
bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Tries XDG_CONFIG_HOME, then HOME, then the password database, and last /tmp. A relative path in
// either variable is passed over, since it would depend on the working directory.
std::string configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  std::string base;
  if (home && home[0] == '/') {
    base = home;
  } else {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
      base = found->pw_dir;
    }
  }
  if (base.empty()) base = "/tmp";
  if (base.back() != '/') base += '/';
  return base + ".config";
}

// Creates the folders leading to a file (owner-only, as the config home is).
bool makeParentFolders(const std::string& file) {
  // Starts at 1 to skip the root slash: for "/a/b/c.ini" it makes "/a" and "/a/b". An existing
  // folder is no error, and after a failure errno is left for the caller's message.
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1)) {
    std::string folder = file.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// What stat tells about a file, used to notice that it was replaced or changed. A missing file
// leaves the defaults, so two looks at a missing file compare equal.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  long long ctimeNs = 0;

  bool operator==(const FileIdentity&) const = default;

  static FileIdentity of(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    id.ctimeNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return id;
  }
};

// Accepts a whole decimal number with spaces or tabs around it. "12abc" is refused because parsing
// stops before the end, and so is a number too large for long long.
std::optional<long long> parseInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars takes a minus but no plus, so the plus is removed here; without the test for a
  // minus after it, "+-3" would read as -3.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// File times are coarse (a clock tick, whole seconds on some file systems): a
// file changed in place within that time of our read can keep size, identity
// and time. Such a recent file is read again rather than trusted.
constexpr long long kTimestampSlackNs = 2'000'000'000LL;

long long realTimeNs() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

ProfileResult invalid(std::string message) { return {ProfileStatus::invalidArgument, std::move(message)}; }

}  // namespace

// Drops the two optional prefixes in this order, ignoring case, so "Software\Other Vendor\Tool"
// becomes "Other Vendor/Tool.ini" below the config home. One bad component refuses the whole path.
std::string userSettingsFileFor(std::string_view rootKeyPath) {
  std::vector<std::string_view> parts = components(rootKeyPath);
  if (!parts.empty() && equalsIgnoreCase(parts.front(), "HKEY_CURRENT_USER")) parts.erase(parts.begin());
  if (!parts.empty() && equalsIgnoreCase(parts.front(), "Software")) parts.erase(parts.begin());
  if (parts.empty()) return {};
  std::string path = configHome();
  for (std::string_view part : parts) {
    if (!isPlainName(part)) return {};
    path += '/';
    path += part;
  }
  return path + ".ini";
}

struct UserSettings::State {
  std::mutex mutex;
  std::string path;
  IniDocument doc;
  FileIdentity identity;
  bool loaded = false;
  ProfileResult status;
  int updateDepth = 0;
  long long loadedAtNs = 0;  // when the document last matched the file

  // Brings the document up to date with the file, unless a batch holds
  // changes not yet written.
  void refresh() {
    if (updateDepth > 0 && doc.modified()) return;
    if (path.empty()) {
      status = {ProfileStatus::invalidArgument, "The settings store has no file."};
      return;
    }
    // Taken before the load: a change between the two then shows as a different identity at the
    // next call and causes another load.
    FileIdentity now = FileIdentity::of(path);
    // The held document is reused only if the file was more than two seconds old when read. A file
    // written at 10.0 s and read at 11.0 s is read again at the next call; a read at 12.5 s ends
    // that. A missing file has time 0, so its absence is remembered at once.
    if (loaded && now == identity && now.mtimeNs + kTimestampSlackNs < loadedAtNs) return;
    loadedAtNs = realTimeNs();
    ProfileResult result = doc.load(path);
    if (result.status == ProfileStatus::unreadable) {
      doc = IniDocument();
      loaded = false;  // try again next time
    } else {
      identity = now;
      loaded = true;
    }
    status = std::move(result);
  }

  // Writes the document when it changed and no batch is open.
  ProfileResult commit() {
    // Inside a batch, success only means that the change is held in memory; the outcome of the
    // write comes from the outermost endUpdate.
    if (updateDepth > 0 || !doc.modified()) return {};
    if (!makeParentFolders(path)) {
      loaded = false;
      return {ProfileStatus::unwritable,
              "Cannot create the folder of \"" + path + "\": " + std::strerror(errno) + "."};
    }
    ProfileResult saved = doc.save(path, 0600);
    if (!saved) {
      loaded = false;  // drop the unsaved change: the file is the truth
      return saved;
    }
    doc.markSaved();
    // The save has put a new file in place, so its identity is taken over; otherwise the store's
    // own write would look like a foreign change.
    identity = FileIdentity::of(path);
    loadedAtNs = realTimeNs();
    status = {};
    return saved;
  }

  // Common start of every write: fresh document, and a readable file.
  ProfileResult prepareWrite() {
    refresh();
    // A missing file passes, so the first write can create it. An unreadable one is refused,
    // because saving the empty document held for it would wipe the stored settings.
    if (status.status == ProfileStatus::unreadable || status.status == ProfileStatus::invalidArgument) {
      return status;
    }
    return {};
  }

  std::vector<std::string> namesAtOrBelow(std::string_view section) const {
    std::vector<std::string> names;
    // The trailing backslash keeps siblings out: "Claim\Field" must not match "Claim\Field List
    // 1500".
    const std::string prefix = section.empty() ? std::string() : std::string(section) + "\\";
    for (std::string& name : doc.sectionNames()) {
      std::string normal = sectionOf(name);
      if (section.empty() || equalsIgnoreCase(normal, section) || startsWithIgnoreCase(normal, prefix)) {
        names.push_back(std::move(name));
      }
    }
    return names;
  }
};

UserSettings::UserSettings(std::string_view rootKeyPath)
    : UserSettings(File{userSettingsFileFor(rootKeyPath)}) {}

UserSettings::UserSettings(File file) : state_(std::make_unique<State>()) {
  state_->path = std::move(file.path);
}

// Defaulted here because unique_ptr needs the complete State to delete it. It writes nothing, so
// changes of a batch still open are lost.
UserSettings::~UserSettings() = default;

const std::string& UserSettings::filePath() const { return state_->path; }

ProfileResult UserSettings::status() const {
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  return state_->status;
}

std::optional<std::string> UserSettings::readValue(std::string_view subkey, std::string_view name) const {
  std::string section = sectionOf(subkey);
  if (section.empty()) return std::nullopt;
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  return state_->doc.value(section, name);
}

std::string UserSettings::readString(std::string_view subkey, std::string_view name,
                                     std::string_view defaultValue) const {
  std::optional<std::string> value = readValue(subkey, name);
  return value ? std::move(*value) : std::string(defaultValue);
}

int UserSettings::readInteger(std::string_view subkey, std::string_view name, int defaultValue) const {
  std::optional<std::string> text = readValue(subkey, name);
  if (!text) return defaultValue;
  std::optional<long long> value = parseInteger(*text);
  if (!value || *value < INT_MIN || *value > INT_MAX) return defaultValue;
  return static_cast<int>(*value);
}

bool UserSettings::readBool(std::string_view subkey, std::string_view name, bool defaultValue) const {
  std::optional<std::string> text = readValue(subkey, name);
  if (!text) return defaultValue;
  if (std::optional<long long> value = parseInteger(*text)) return *value != 0;
  if (equalsIgnoreCase(*text, "True")) return true;
  if (equalsIgnoreCase(*text, "False")) return false;
  return defaultValue;
}

// prepareWrite refreshes before the change is made, so the change lands on the file's present
// content and not on an older copy. If the document refuses the value, nothing is committed.
ProfileResult UserSettings::writeString(std::string_view subkey, std::string_view name,
                                        std::string_view value) {
  std::string section = sectionOf(subkey);
  if (section.empty()) return invalid("Settings values are stored below a subkey, not on the root key.");
  std::lock_guard lock(state_->mutex);
  if (ProfileResult r = state_->prepareWrite(); !r) return r;
  if (ProfileResult r = state_->doc.setValue(section, name, value); !r) return r;
  return state_->commit();
}

ProfileResult UserSettings::writeInteger(std::string_view subkey, std::string_view name, long long value) {
  return writeString(subkey, name, std::to_string(value));
}

ProfileResult UserSettings::writeBool(std::string_view subkey, std::string_view name, bool value) {
  return writeString(subkey, name, value ? "1" : "0");
}

bool UserSettings::valueExists(std::string_view subkey, std::string_view name) const {
  return readValue(subkey, name).has_value();
}

ProfileResult UserSettings::deleteValue(std::string_view subkey, std::string_view name) {
  std::string section = sectionOf(subkey);
  if (section.empty()) return {};
  std::lock_guard lock(state_->mutex);
  if (ProfileResult r = state_->prepareWrite(); !r) return r;
  state_->doc.removeKey(section, name);
  return state_->commit();
}

std::vector<std::string> UserSettings::valueNames(std::string_view subkey) const {
  std::string section = sectionOf(subkey);
  std::vector<std::string> names;
  if (section.empty()) return names;
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  // Of names that differ only in case, the first is listed, in its own spelling.
  std::unordered_set<std::string> seen;
  for (std::string& key : state_->doc.sectionKeys(section)) {
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
    if (seen.insert(std::move(upper)).second) names.push_back(std::move(key));
  }
  return names;
}

bool UserSettings::keyExists(std::string_view subkey) const {
  std::string section = sectionOf(subkey);
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  // In an open batch the root can exist before its file does, through changes not yet written.
  if (section.empty()) return state_->identity.exists || state_->doc.modified();
  return !state_->namesAtOrBelow(section).empty();
}

std::vector<std::string> UserSettings::subkeyNames(std::string_view subkey) const {
  std::string section = sectionOf(subkey);
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  std::vector<std::string> names;
  // Length of the parent path and its backslash. For "Claim" it is 6, so "Claim\Field List
  // UB92\Paid Claims" has its next backslash at 21 and yields the 15 characters "Field List UB92".
  const std::size_t skip = section.empty() ? 0 : section.size() + 1;
  for (const std::string& name : state_->namesAtOrBelow(section)) {
    std::string normal = sectionOf(name);
    if (normal.size() <= skip) continue;  // the key itself
    std::string child = normal.substr(skip, normal.find('\\', skip) - skip);
    names.push_back(std::move(child));
  }
  // unique drops only neighbours, so equal names must be sorted together first; the stable sort
  // keeps the spelling that was listed first.
  std::stable_sort(names.begin(), names.end(), lessIgnoreCase);
  names.erase(std::unique(names.begin(), names.end(),
                          [](const std::string& a, const std::string& b) { return equalsIgnoreCase(a, b); }),
              names.end());
  return names;
}

ProfileResult UserSettings::createKey(std::string_view subkey) {
  std::string section = sectionOf(subkey);
  if (section.empty()) return {};
  std::lock_guard lock(state_->mutex);
  if (ProfileResult r = state_->prepareWrite(); !r) return r;
  if (state_->namesAtOrBelow(section).empty()) {
    if (ProfileResult r = state_->doc.addSection(section); !r) return r;
  }
  return state_->commit();
}

ProfileResult UserSettings::eraseKey(std::string_view subkey) {
  std::string section = sectionOf(subkey);
  std::lock_guard lock(state_->mutex);
  if (ProfileResult r = state_->prepareWrite(); !r) return r;
  for (const std::string& name : state_->namesAtOrBelow(section)) state_->doc.eraseSection(name);
  return state_->commit();
}

// Exports the document rather than the file, so changes pending in a batch are included.
ProfileResult UserSettings::exportTo(const std::string& path) const {
  std::lock_guard lock(state_->mutex);
  state_->refresh();
  if (!state_->status) return state_->status;
  return replaceFileAtomically(path, state_->doc.text(), 0600);
}

// Reads the source before taking the lock, so a failed read leaves the store untouched and a slow
// one does not hold up other threads.
ProfileResult UserSettings::importFrom(const std::string& path) {
  std::string bytes;
  ProfileResult read = readWholeFile(path, bytes);
  // A missing store counts as empty, but a missing source is an error, hence the other status.
  if (read.status == ProfileStatus::missing) {
    return {ProfileStatus::unreadable, "Cannot read \"" + path + "\": the file does not exist."};
  }
  if (!read) return read;
  std::lock_guard lock(state_->mutex);
  if (state_->path.empty()) return {ProfileStatus::invalidArgument, "The settings store has no file."};
  if (!makeParentFolders(state_->path)) {
    return {ProfileStatus::unwritable,
            "Cannot create the folder of \"" + state_->path + "\": " + std::strerror(errno) + "."};
  }
  ProfileResult saved = replaceFileAtomically(state_->path, bytes, 0600);
  if (!saved) return saved;
  // The parsed bytes take the place of the whole document, including changes a batch still held.
  state_->doc = IniDocument::fromText(bytes);
  state_->identity = FileIdentity::of(state_->path);
  state_->loadedAtNs = realTimeNs();
  state_->loaded = true;
  state_->status = {};
  return saved;
}

// The depth belongs to the store, not to a thread: while it is above zero, writes from other
// threads are held back too.
void UserSettings::beginUpdate() {
  std::lock_guard lock(state_->mutex);
  ++state_->updateDepth;
}

ProfileResult UserSettings::endUpdate() {
  std::lock_guard lock(state_->mutex);
  // A call without a matching beginUpdate is ignored, which keeps the depth from going below zero.
  if (state_->updateDepth == 0) return {};
  --state_->updateDepth;
  return state_->commit();
}

}  // namespace platform
