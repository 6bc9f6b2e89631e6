// Where claim archives live and what they may be called: one folder per
// archive under "archub92" (institutional) or "arch1500" (professional) in
// the data folder, named after the archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace claims::operations::archives {

inline constexpr const char* kInstitutionalArchiveRoot = "archub92";
inline constexpr const char* kProfessionalArchiveRoot = "arch1500";

// Trimmed of the characters 0..32 at both ends.
std::string TrimArchiveName(std::string_view name);
// A trimmed name that starts with a letter and holds only letters, digits,
// '_' and blanks. Since only these characters pass, a valid name is always a
// plain file name inside its root.
bool IsValidArchiveName(std::string_view trimmedName);

// dataDir + the root of the kind, ending in '/'; an existing folder of that
// name in another case is taken as it is spelled on disk.
std::string ArchiveRootFolder(const std::string& dataDir, bool institutional);
// The root + name + '/', the name resolved ignoring case when such a folder
// exists (data copied from elsewhere keeps its spelling).
std::string ArchiveFolder(const std::string& dataDir, bool institutional, const std::string& name);
// The archive names of the kind: every subfolder of the root, sorted
// ignoring case. Empty when the root does not exist.
std::vector<std::string> ListArchives(const std::string& dataDir, bool institutional);

}  // namespace claims::operations::archives
