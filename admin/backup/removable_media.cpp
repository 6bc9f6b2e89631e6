/*
 * Judges backup and restore paths by the mounted file system that holds them. A path is put into
 * slash form, resolved to its real location and matched with the deepest mount point containing
 * it; that mount's removable flag and the enabled setting then choose between the drive-root rule
 * and the plain folder rule. No table is cached: a query that needs one takes a new one from
 * CurrentMountTable, which asks a replaceable, mutex-guarded source or else the system. Overloads
 * without an enabled argument read core::core() and forward.
 */
#include "admin/backup/removable_media.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include "core/core_state.h"
#include "platform/paths/paths.h"

namespace admin::backup {
namespace fs = std::filesystem;

namespace {

// Function-local statics are built on first use, so the mutex and the source are ready even for a
// caller running during static initialization.
std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
std::function<MountTable()>& Source() {
  static std::function<MountTable()> source;
  return source;
}

// "\040" and the other octal escapes of the mount table.
std::string Unescape(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three octal digits must follow the backslash; otherwise it is copied as an ordinary
    // character.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
        field[i + 1] <= '7' && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' &&
        field[i + 3] <= '7') {
      // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. The digits are skipped by i += 3 and the
      // backslash by the loop's own step.
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// A missing, unreadable or empty flag file fails the extraction and so counts as not removable.
bool ReadFlag(const std::string& path) {
  std::ifstream in(path);
  char c = '0';
  return in >> c && c == '1';
}

// path made absolute and normal, through the real location of its deepest
// existing folder, without a trailing "/" (except the root).
std::string RealLocation(const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  fs::path rest;
  std::error_code ec;
  // Climbs to the deepest existing ancestor and gathers the missing names in rest. With only
  // /mnt/usb existing, /mnt/usb/new/sub splits into /mnt/usb and new/sub.
  while (!p.empty() && !fs::exists(p, ec)) {
    rest = p.filename() / rest;
    p = p.parent_path();
  }
  // Resolving symbolic links here means a link into a removable medium is judged by its target,
  // not by where the link lies.
  fs::path real = p.empty() ? fs::path("/") : fs::canonical(p, ec);
  if (ec) real = p;
  // Joining an empty rest leaves a trailing slash, so an existing folder needs the trimming below
  // as much as a missing one.
  std::string text = (real / rest).lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string WithoutSlash(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The mounted file system holding a location (the longest mount point that
// contains it); nullptr when none does.
const MountedFileSystem* MountOf(const MountTable& table, const std::string& location) {
  const MountedFileSystem* best = nullptr;
  std::size_t bestLength = 0;
  for (const MountedFileSystem& m : table) {
    const std::string point = WithoutSlash(m.mountPoint);
    // The character after the prefix must be a slash, or /mnt/usb2 would count as lying inside
    // /mnt/usb.
    const bool inside = point == "/" || location == point ||
                        (location.size() > point.size() && location.compare(0, point.size(), point) == 0 &&
                         location[point.size()] == '/');
    // For /mnt/usb/x the point /mnt/usb (length 8) beats / (length 1). On equal lengths the later
    // entry wins, which is the mount stacked on top.
    if (inside && (best == nullptr || point.size() >= bestLength)) {
      best = &m;
      bestLength = point.size();
    }
  }
  return best;
}

enum class Use { Destination, Source };

// Leaves its verdict in reason, which is cleared first, so empty text at the end means the path
// passed.
void CheckPath(const std::string& path, bool enabled, Use use, std::string& reason) {
  reason.clear();
  try {
    const std::string slashed = platform::toSlashes(path);
    if (slashed.empty()) {
      reason = "must specify a non-null directory";
      return;
    }
    if (slashed.front() != '/') {
      reason = "invalid drive specified";
      return;
    }
    const std::string location = RealLocation(slashed);
    // The table must stay in a named local, because MountOf returns a pointer into it.
    const MountTable table = CurrentMountTable();
    const MountedFileSystem* mount = MountOf(table, location);
    if (mount == nullptr) {
      reason = "unsupported drive type";
      return;
    }
    // With the setting off, a removable mount falls through to the folder rules, where subfolders
    // are allowed.
    if (mount->removable && enabled) {
      if (location != WithoutSlash(mount->mountPoint)) {
        reason = "must not include a subdirectory on removable drive types ('a:\\' is valid, but 'a:\\temp' is not)";
      }
      return;
    }
    // The error code of the creation is not consulted; looking for the folder again decides the
    // outcome.
    if (use == Use::Destination) {
      std::error_code ec;
      if (!platform::folderExists(slashed)) fs::create_directories(slashed, ec);
      if (!platform::folderExists(slashed)) reason = "unable to create specified directory";
    } else if (!platform::folderExists(slashed)) {
      reason = "the specified directory does not exist";
    }
  } catch (...) {
    reason = "unexpected exception during validation";
  }
}

}  // namespace

MountTable ParseMountTable(std::string_view mounts, const std::function<bool(const std::string& device)>& isRemovable) {
  MountTable table;
  std::istringstream lines{std::string(mounts)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string device, point;
    // Just the first two fields are read, and a line with fewer is skipped.
    if (!(fields >> device >> point)) continue;
    MountedFileSystem m;
    // Unescaping must follow the splitting, since a decoded space would otherwise cut a name in
    // two.
    m.device = Unescape(device);
    m.mountPoint = platform::folderPath(Unescape(point));
    m.removable = isRemovable && isRemovable(m.device);
    table.push_back(std::move(m));
  }
  return table;
}

bool IsRemovableBlockDevice(const std::string& device, const std::string& sysRoot) {
  if (device.rfind("/dev/", 0) != 0) return false;
  std::error_code ec;
  // The kernel lists devices by node name, so a link to a device must be followed before its
  // filename is used.
  const fs::path real = fs::canonical(device, ec);
  if (ec) return false;
  struct stat st;
  if (::stat(real.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return false;
  const fs::path block = fs::path(sysRoot) / "class" / "block" / real.filename();
  // Entries below class/block are links themselves. Resolved, sdb1 lies inside the folder of sdb,
  // which is why the parent of a partition is its disk.
  const fs::path node = fs::canonical(block, ec);
  if (ec) return false;
  // A partition's flag is its disk's.
  const fs::path disk = fs::exists(node / "partition", ec) ? node.parent_path() : node;
  return ReadFlag((disk / "removable").string());
}

// If the mounts cannot be read, the text and the table are empty, and CheckPath then reports an
// unsupported drive type for an absolute path.
MountTable SystemMountTable() {
  std::ifstream in("/proc/self/mounts");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMountTable(text, [](const std::string& device) { return IsRemovableBlockDevice(device); });
}

void SetMountTableSource(std::function<MountTable()> source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  Source() = std::move(source);
}

MountTable CurrentMountTable() {
  std::function<MountTable()> source;
  {
    // The source is copied under the lock but called after its release, so it may itself call
    // SetMountTableSource without a deadlock.
    std::lock_guard<std::mutex> lock(SourceMutex());
    source = Source();
  }
  return source ? source() : SystemMountTable();
}

std::string FindFirstRemovableDrive(bool enabled) {
  if (!enabled) return {};
  for (const MountedFileSystem& m : CurrentMountTable()) {
    if (m.removable) return m.mountPoint;
  }
  return {};
}

std::string FindFirstRemovableDrive() {
  return FindFirstRemovableDrive(core::core().settings.EnableRemovableMediaBackups);
}

// Unlike CheckPath, this accepts a subfolder of a removable mount, and it answers false when an
// exception is thrown.
bool IsRemovableBackupPath(const std::string& path, bool enabled) {
  if (!enabled) return false;
  try {
    const std::string slashed = platform::toSlashes(path);
    if (slashed.empty() || slashed.front() != '/') return false;
    const MountTable table = CurrentMountTable();
    const MountedFileSystem* mount = MountOf(table, RealLocation(slashed));
    return mount != nullptr && mount->removable;
  } catch (...) {
    return false;
  }
}

bool IsRemovableBackupPath(const std::string& path) {
  return IsRemovableBackupPath(path, core::core().settings.EnableRemovableMediaBackups);
}

void CheckBackupDestination(const std::string& path, bool enabled, std::string& reason) {
  CheckPath(path, enabled, Use::Destination, reason);
}

void CheckRestoreSource(const std::string& path, bool enabled, std::string& reason) {
  CheckPath(path, enabled, Use::Source, reason);
}

void CheckBackupDestination(const std::string& path, std::string& reason) {
  CheckBackupDestination(path, core::core().settings.EnableRemovableMediaBackups, reason);
}

void CheckRestoreSource(const std::string& path, std::string& reason) {
  CheckRestoreSource(path, core::core().settings.EnableRemovableMediaBackups, reason);
}

void InstallRemovableMediaServices(core::Core& core) {
  // The lambda holds a reference to this core and reads the setting at each call, so a later
  // change of the setting takes effect without installing again.
  core.environment.findFirstRemovableDrive = [&core] {
    return FindFirstRemovableDrive(core.settings.EnableRemovableMediaBackups);
  };
}

}  // namespace admin::backup
