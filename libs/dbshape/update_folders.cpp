/*
 * Finds the installation's folders from the per-user settings, creates the library's own work
 * folders below the install folder, and accepts the result only when the whole set exists.
 */
#include "libs/dbshape/update_folders.h"

#include <sys/stat.h>

#include "libs/dbshape/file_sets.h"
#include "platform/paths/paths.h"
#include "platform/usersettings/user_settings.h"

namespace dbshape {

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectoryPath(const std::string& given, FolderListings* seen) {
  std::string path = platform::toSlashes(given);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty() || DirectoryExists(path)) return true;
  const std::size_t slash = path.find_last_of('/');
  // Parents come first, as mkdir makes one level: "/a/b" asks for "/a", which in turn finds "/"
  // present.
  if (slash != std::string::npos && !ForceDirectoryPath(slash == 0 ? "/" : path.substr(0, slash), seen)) return false;
  // A folder that someone else made since the check above still counts as success, but is not
  // added to the listing.
  if (::mkdir(path.c_str(), 0777) != 0) return DirectoryExists(path);
  if (seen) seen->added(path);
  return true;
}

bool LocateUpdateDirectories(UpdateFolders& f) {
  f = {};
  platform::UserSettings store;
  if (store.status().status == platform::ProfileStatus::unreadable) return false;
  f.server = platform::folderPath(store.readString("General", "ServerDirectory"));
  f.install = platform::folderPath(store.readString("General", "InstallDirectory"));
  f.data = platform::folderPath(store.readString("General", "DataDirectory"));
  if (f.install.empty() || f.data.empty()) return false;
  if (f.server.empty()) {
    // The data folder's parent.
    std::string parent = f.data.substr(0, f.data.size() - 1);
    // With the data folder "/srv/app/data/" the end slash is cut first, so the server folder
    // becomes "/srv/app/".
    const std::size_t slash = parent.find_last_of('/');
    if (slash == std::string::npos) return false;
    f.server = parent.substr(0, slash + 1);
  }
  f.privateDir = f.install + "private/";
  f.work = f.install + "update/";
  f.backup = f.install + "update/backup/";
  // Only these three are created; a missing configured folder is left to fail the check below.
  for (const std::string* own : {&f.privateDir, &f.work, &f.backup})
    if (!DirectoryExists(*own)) ForceDirectoryPath(*own);
  for (const std::string* each : {&f.server, &f.install, &f.data, &f.privateDir, &f.work, &f.backup})
    if (!DirectoryExists(*each)) return false;
  return true;
}

}  // namespace dbshape
