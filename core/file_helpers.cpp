/*
 * Small routines that inspect and clean folders, find free names and shape short texts. Directory
 * walks and file operations put their errors into an error_code, and a missing folder counts as
 * empty or already done. The routines that delete or move several files collect the names first,
 * so the folder does not change while it is being read. Results handed back through a reference
 * are cleared or overwritten, so no old content survives.
 */
#include "core/file_helpers.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/delphi/clock.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace core {
namespace fs = std::filesystem;
namespace {

// Control characters count as blanks, so the '\r' of a Windows line end goes too. The cast keeps
// bytes from 0x80 up from looking negative and being cut off.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The local calendar day of a file's last change; nullopt when unreadable.
std::optional<double> dayOfChange(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  std::tm local{};
  const std::time_t t = st.st_mtime;
  if (::localtime_r(&t, &local) == nullptr) return std::nullopt;
  return platform::delphi::TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool moveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // rename fails across file systems, so the file is copied and then removed; copy_options::none
  // refuses to overwrite a file already there.
  if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
  if (!fs::remove(from, ec)) {
    // The original could not be removed, so the copy is taken back rather than leaving the file in
    // both places.
    fs::remove(to, ec);
    return false;
  }
  return true;
}

}  // namespace

void ReadFirstWordOfFile(const std::string& fileName, std::string& word) {
  word.clear();
  const platform::ReadResult read =
      platform::ReadRegularFileFollowingLinks(platform::resolvePath(fileName), platform::kTextFileReadCap);
  std::istringstream in(read.bytes);
  std::string line;
  if (!read.ok() || !std::getline(in, line)) return;
  std::string_view text = trimmed(line);
  // For a single word find gives npos and the whole text is kept.
  text = text.substr(0, text.find(' '));
  word.assign(text);
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

bool IsDirectoryEmpty(const std::string& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  fs::directory_iterator it(platform::toSlashes(folder), ec);
  // A folder that cannot be opened, such as a missing one, sets ec and counts as empty.
  return ec || it == fs::directory_iterator();
}

bool FolderHasNoFiles(const std::string& folder) {
  if (folder.empty()) return true;
  std::error_code ec;
  for (fs::directory_iterator it(platform::toSlashes(folder), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_directory(ec)) return false;
  }
  return true;
}

bool DeleteFolderFiles(std::string_view folder, std::string_view mask) {
  const std::string dir = platform::folderPath(trimmed(folder));
  if (dir.empty() || !platform::folderExists(dir)) return true;
  // fnmatch would demand a dot for "*.*" and pass over a name such as README, so it becomes "*".
  std::string pattern(mask.empty() || mask == "*.*" ? std::string_view("*") : mask);
  std::vector<std::string> matches;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; it != end; it.increment(ec)) {
    if (ec) return false;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.' || !it->is_regular_file(ec)) continue;
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) matches.push_back(dir + name);
  }
  if (ec) return false;
  for (const std::string& path : matches) {
    // The first failure ends the work and leaves the remaining matches in place.
    if (!fs::remove(path, ec) || ec) return false;
  }
  return true;
}

void CleanUpTempFiles(const std::string& folder, const std::string& moveFolder) {
  const std::string dir = platform::folderPath(folder);
  if (dir.empty()) return;
  const std::string target = platform::folderPath(moveFolder);
  std::error_code ec;
  if (!target.empty()) {
    fs::create_directories(target, ec);
    // Without a target folder nothing is moved or deleted.
    if (!platform::folderExists(target)) return;
  }
  const double today = platform::delphi::Date();
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    names.push_back(it->path().filename().string());
  }
  for (const std::string& name : names) {
    // The length of 12 is 4 letters, 4 digits, a dot at index 8 and 3 characters of extension; it
    // also keeps the index accesses below in range.
    if (name.size() != 12 || !platform::equalsIgnoringAsciiCase(name.substr(0, 4), "temp") || name[8] != '.') {
      continue;
    }
    if (!isDigit(name[4]) || !isDigit(name[5]) || !isDigit(name[6]) || !isDigit(name[7])) continue;
    const std::string extension = name.substr(9);
    const bool tmp = platform::equalsIgnoringAsciiCase(extension, "tmp");
    const std::string path = dir + name;
    if (target.empty()) {
      if (!tmp && !(isDigit(extension[0]) && isDigit(extension[1]) && isDigit(extension[2]))) continue;
      const auto changed = dayOfChange(path);
      // Whole days are compared: a change 90 days ago is kept, one 91 days ago is deleted. A file
      // whose day cannot be read stays.
      if (changed && *changed < today - 90) fs::remove(path, ec);
      continue;
    }
    if (!tmp) continue;
    std::string destination = target + name;
    // Tries temp0001.tmp, then temp0001.001 up to temp0001.999; when all are taken, the
    // destination is emptied and the file stays where it is.
    for (int n = 1; platform::fileExists(destination); ++n) {
      if (n > 999) {
        destination.clear();
        break;
      }
      destination = target + name.substr(0, 9) + platform::delphi::Format("%.3d", n);
    }
    if (!destination.empty()) moveFile(path, destination);
  }
}

void GetFreeDynaTableName(const std::string& folder, std::string& name) {
  name.clear();
  const std::string dir = platform::folderPath(folder);
  for (int n = 1; n <= 9999; ++n) {
    const std::string candidate = platform::delphi::Format("dyna%.4d", n);
    if (platform::fileExists(dir + candidate + ".dbf")) continue;
    const std::string index = dir + candidate + ".mdx";
    // A leftover index would otherwise lie beside the new table of the same name.
    if (platform::fileExists(index)) {
      std::error_code ec;
      fs::remove(platform::resolvePath(index), ec);
    }
    name = candidate;
    return;
  }
}

void StripAmpersands(std::string_view text, std::string& result) {
  result.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      // Pairs are taken from the left: in "&&&" the first two give one '&' and the third, without
      // a partner, is dropped.
      result.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      result.push_back('&');
      ++i;
    }
  }
}

void FormatDateYYYYMMDD(std::string& text, platform::delphi::TDateTime date) {
  // Only the day part decides, so a bare time such as 0.75 gives blanks too.
  if (std::trunc(date) == 0) {
    text.assign(8, ' ');
    return;
  }
  text = platform::delphi::FormatDateTime("yyyymmdd", date);
}

}  // namespace core
