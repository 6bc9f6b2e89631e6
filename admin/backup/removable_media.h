// Removable media on Linux: a mounted file system whose block device the
// kernel marks removable plays a removable drive, its mount point the drive
// root. Every other mounted file system counts as a fixed drive. The mount
// table is read behind a seam, so tests can set one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Core;
}

namespace admin::backup {

struct MountedFileSystem {
  std::string mountPoint;  // ends in "/"
  std::string device;
  bool removable = false;
};
using MountTable = std::vector<MountedFileSystem>;

// The lines of /proc/self/mounts (octal escapes undone), each device asked
// of isRemovable.
MountTable ParseMountTable(std::string_view mounts, const std::function<bool(const std::string& device)>& isRemovable);
// The kernel's removable flag of a block device ("/dev/sdb1": the flag of
// sdb), read below sysRoot; false for anything that is no block device.
bool IsRemovableBlockDevice(const std::string& device, const std::string& sysRoot = "/sys");
MountTable SystemMountTable();

// The table the rules below use: the system's, or the one a test set
// (nullptr puts the system's back).
void SetMountTableSource(std::function<MountTable()> source);
MountTable CurrentMountTable();

// The mount point of the first removable file system when enabled (the
// site setting EnableRemovableMediaBackups), else "".
std::string FindFirstRemovableDrive(bool enabled);
std::string FindFirstRemovableDrive();  // core()'s setting

// True when enabled and path lies on a removable file system.
bool IsRemovableBackupPath(const std::string& path, bool enabled);
bool IsRemovableBackupPath(const std::string& path);  // core()'s setting

// The reasons of the path rules; "" means valid. A valid missing backup
// destination on a fixed drive is created with its parents.
void CheckBackupDestination(const std::string& path, bool enabled, std::string& reason);
void CheckRestoreSource(const std::string& path, bool enabled, std::string& reason);
void CheckBackupDestination(const std::string& path, std::string& reason);  // core()'s setting
void CheckRestoreSource(const std::string& path, std::string& reason);      // core()'s setting

// Answers the core's look for the first removable drive (the default of
// empty backup and restore folders).
void InstallRemovableMediaServices(core::Core& core);

}  // namespace admin::backup
