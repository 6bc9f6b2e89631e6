/*
 * Maps archive names to folder paths, lists the archives on disk and decides which names are
 * allowed. Paths are built from the data folder down, through the root for the claim type to the
 * archive, matching existing folders without regard to case at both steps. Nothing is created
 * here, so a returned path may not exist yet.
 */
#include "claims/operations/archives/archive_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/paths/paths.h"

namespace claims::operations::archives {

namespace {

// Plain ASCII ranges, so accented letters are refused whatever the locale.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Prefers the spelling on disk. With no such folder, or only a file of that name, the path keeps
// the given spelling, which lets New create it.
std::string ResolvedFolder(const std::string& parent, const std::string& name) {
  if (auto found = platform::resolveCaseInsensitive(parent, name); found && platform::folderExists(*found))
    return platform::folderPath(*found);
  return platform::folderPath(platform::joinPath(parent, name));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Cuts spaces and control characters from both ends but keeps inner spaces. Without the unsigned
// cast, bytes above 127 could count as negative and be cut too.
std::string TrimArchiveName(std::string_view name) {
  std::size_t b = 0, e = name.size();
  while (b < e && static_cast<unsigned char>(name[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(name[e - 1]) <= 32) --e;
  return std::string(name.substr(b, e - b));
}

// "Q1_2020" passes and "2020 Q1" fails. Dots and slashes are refused, so a valid name stays one
// folder below the root.
bool IsValidArchiveName(std::string_view name) {
  if (name.empty() || !IsLetter(static_cast<unsigned char>(name.front()))) return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return IsLetter(c) || IsDigit(c) || c == '_' || c == ' ';
  });
}

std::string ArchiveRootFolder(const std::string& dataDir, bool institutional) {
  return ResolvedFolder(platform::folderPath(dataDir),
                        institutional ? kInstitutionalArchiveRoot : kProfessionalArchiveRoot);
}

std::string ArchiveFolder(const std::string& dataDir, bool institutional, const std::string& name) {
  return ResolvedFolder(ArchiveRootFolder(dataDir, institutional), name);
}

std::vector<std::string> ListArchives(const std::string& dataDir, bool institutional) {
  std::vector<std::string> names;
  std::error_code ec;
  // A missing root sets ec, which gives an empty list instead of an exception.
  for (std::filesystem::directory_iterator it(ArchiveRootFolder(dataDir, institutional), ec), end;
       !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // Names equal but for case fall back to byte order, so "ABC" comes before "abc" on each
    // listing.
    return la != lb ? la < lb : a < b;
  });
  return names;
}

}  // namespace claims::operations::archives
