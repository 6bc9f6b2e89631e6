// The installation's folders as the library finds them again for each job:
// from the per-user settings store, with the library's own work folders
// created below the install folder. Every folder value ends in "/".
#pragma once

#include <string>

namespace dbshape {

struct UpdateFolders {
  std::string server, install, data;
  std::string privateDir;  // install + "private/"
  std::string work;        // install + "update/"
  std::string backup;      // install + "update/backup/"
};

// False when the install or the data folder is not set, the server folder
// cannot be derived, or a folder does not exist at the end.
bool LocateUpdateDirectories(UpdateFolders& folders);

bool DirectoryExists(const std::string& path);
class FolderListings;

// Creates the folder with its missing parents; true when it exists then.
// Each folder made is added to the listing of its parent in `seen`.
bool ForceDirectoryPath(const std::string& path, FolderListings* seen = nullptr);

inline constexpr const char* kFoldersFailure = "Unable to locate (or create) critical directories.";

}  // namespace dbshape
