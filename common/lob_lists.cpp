/*
 * Turns the fixed-column LOB control files into two lists shared by the whole process and answers
 * code queries from them. A load or lookup takes the one cache mutex, has the list filled from its
 * file if it is still empty, then copies it out or searches it in place. Reading goes from file to
 * lines to column ranges, and the code lists are built from the loaded records. In loads and
 * lookups a failure ends as an empty list or false, so a caller can't tell a missing file from one
 * without codes.
 */
#include "common/lob_lists.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_set>

#include "common/text_util.h"
#include "platform/delphi/number_text.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"
#include "platform/usersettings/user_settings.h"

namespace common {

namespace {

// 1-based column range, empty when the line is shorter than its start.
std::string_view column(std::string_view line, std::size_t first, std::size_t width) {
  // substr throws when its start is past the end, so short lines stop here. A width running past
  // the end is just clipped: columns 4-6 of "HMOXY" give "XY".
  if (line.size() < first) return {};
  return line.substr(first - 1, width);
}

// One mutex guards both lists. There is no "loaded" flag: an empty list means it still has to be
// read.
struct LobCache {
  std::mutex mutex;
  TSystemLOBInfoList institutional;
  TSystemLOBInfoList professional;
};

LobCache& cache() {
  static LobCache instance;
  return instance;
}

std::string dataFolderSetting() {
  const platform::UserSettings store;
  return platform::folderPath(store.readString("General", "DataDirectory"));
}

// Fills one cache when it is empty; the caller holds the mutex.
const TSystemLOBInfoList& filled(bool institutional) {
  LobCache& c = cache();
  TSystemLOBInfoList& list = institutional ? c.institutional : c.professional;
  // A file that yielded no codes leaves the list empty too, so it is read again at the next call.
  if (!list.empty()) return list;
  try {
    const std::string folder = dataFolderSetting();
    // No data folder set: nothing to read (never the current folder).
    if (folder.empty()) return list;
    const auto path = platform::resolveCaseInsensitive(folder, institutional ? "bclob.ctl" : "bslob.ctl");
    if (!path) return list;
    if (auto read = ReadLobControlFile(*path)) list = std::move(*read);
  } catch (...) {
    // Either the whole list or none of it.
    c.institutional.clear();
    c.professional.clear();
  }
  return list;
}

// Goes by the first greater code, not by a sorted list: "ZZ", "A1" becomes "GAP", "ZZ", "A1".
void insertMedigap(TSystemLOBInfoList& list) {
  TSystemLOBInfo gap = MedigapLobInfo();
  auto pos = std::find_if(list.begin(), list.end(), [&](const TSystemLOBInfo& info) { return info.Code > gap.Code; });
  list.insert(pos, std::move(gap));
}

void loadList(TSystemLOBInfoList& list, bool institutional, bool includeMedigap) {
  list.clear();
  try {
    {
      // The reference from filled() is valid only under the lock, so the list is copied here. GAP
      // then goes into the caller's copy and does not reach the cache.
      std::lock_guard lock(cache().mutex);
      list = filled(institutional);
    }
    if (includeMedigap) insertMedigap(list);
  } catch (...) {
    list.clear();
  }
}

void codesOf(const TSystemLOBInfoList& list, std::vector<std::string>& codes) {
  codes.clear();
  codes.reserve(list.size());
  for (const auto& info : list) codes.push_back(info.Code);
}

}  // namespace

TSystemLOBInfo MedigapLobInfo() {
  return TSystemLOBInfo{"GAP", "GAP", "MEDIGAP", "MEDIGAP", kDefaultMaxClaimLines};
}

std::optional<TSystemLOBInfo> ParseLobControlLine(std::string_view rawLine) {
  const std::string line = UpperCase(rawLine);
  TSystemLOBInfo info;
  info.Code = Trim(column(line, 1, 3));
  if (info.Code.empty()) return std::nullopt;
  info.SecondCode = Trim(column(line, 4, 3));
  info.Name = Trim(column(line, 23, 20));
  info.Description = Trim(column(line, 44, 37));
  // The columns go in untrimmed: "  45" gives 45, but "12 " with its trailing blank is no number
  // and gives 23.
  info.MaxClaimLines =
      platform::delphi::TryStrToInt(column(line, 82, 4)).value_or(kDefaultMaxClaimLines);
  return info;
}

std::optional<TSystemLOBInfoList> ReadLobControlFile(const std::string& path) {
  if (!platform::fileExists(path)) return std::nullopt;
  const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap);
  if (!read.ok()) return std::nullopt;
  const std::string& text = read.bytes;

  TSystemLOBInfoList list;
  // Codes are upper-cased by the parser, so "mca" and "MCA" count as the same code here.
  std::unordered_set<std::string> seen;
  // A file saved as UTF-8 by an editor may start with a byte-order mark.
  std::size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    // In "BC\r\nZZ" the first line ends at 2 and the next starts at 4. A last line without an end
    // mark puts start past the size, which ends the loop.
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // CR LF, LF and CR all end a line.
    start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    auto info = ParseLobControlLine(line);
    if (!info) continue;
    if (seen.insert(info->Code).second) list.push_back(std::move(*info));
  }
  return list;
}

void LoadInstitutionalLobInfoList(TSystemLOBInfoList& list) { loadList(list, true, false); }

void LoadProfessionalLobInfoList(TSystemLOBInfoList& list, bool includeMedigap) {
  loadList(list, false, includeMedigap);
}

void ClearInstitutionalLobInfoList(TSystemLOBInfoList& list) { list.clear(); }
void ClearProfessionalLobInfoList(TSystemLOBInfoList& list) { list.clear(); }

void GetInstitutionalLobCodes(std::vector<std::string>& codes) {
  TSystemLOBInfoList list;
  LoadInstitutionalLobInfoList(list);
  codesOf(list, codes);
}

void GetProfessionalLobCodes(std::vector<std::string>& codes, bool includeMedigap) {
  TSystemLOBInfoList list;
  LoadProfessionalLobInfoList(list, includeMedigap);
  codesOf(list, codes);
}

void GetAllLobCodes(std::vector<std::string>& codes, bool includeMedigap) {
  std::vector<std::string> institutional;
  std::vector<std::string> professional;
  GetInstitutionalLobCodes(institutional);
  GetProfessionalLobCodes(professional, includeMedigap);
  std::vector<std::string> all = std::move(institutional);
  all.insert(all.end(), std::make_move_iterator(professional.begin()),
             std::make_move_iterator(professional.end()));
  const auto less = [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; };
  const auto same = [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) == 0; };
  // unique drops equal neighbours only, so the sort must come first. Being stable, it keeps the
  // institutional entry ahead of an equal professional one, and that one survives.
  std::stable_sort(all.begin(), all.end(), less);
  all.erase(std::unique(all.begin(), all.end(), same), all.end());
  codes = std::move(all);
}

bool IsActiveLob(std::string_view lob, bool institutional) {
  const std::string_view code = TrimView(lob);
  if (code.empty()) return false;
  try {
    // Held through the search, since the list is the cache itself and a reset could empty it
    // meanwhile.
    std::lock_guard lock(cache().mutex);
    const auto& list = filled(institutional);
    return std::any_of(list.begin(), list.end(),
                       [&](const TSystemLOBInfo& info) { return CompareTextAscii(info.Code, code) == 0; });
  } catch (...) {
    return false;
  }
}

bool IsDefinedLob(std::string_view lob, bool institutional) { return IsActiveLob(lob, institutional); }

void ResetLobInfoCaches() {
  std::lock_guard lock(cache().mutex);
  cache().institutional.clear();
  cache().professional.clear();
}

std::string BluesTruncated(std::string_view lob, std::string_view family, bool inhibit) {
  std::string code = Trim(lob);
  // With family "BC", "BCA" becomes "BC". The comparison is case-sensitive, so "bca" stays whole.
  if (!inhibit && code.size() == 3 && code.compare(0, family.size(), family) == 0) code = std::string(family);
  return code;
}

}  // namespace common
