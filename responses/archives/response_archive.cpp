/*
 * Loads, lists, reports on and purges archives of received response files, for four kinds and two
 * claim types. One table row holds what differs between the kinds, and an external program reads
 * the files and writes its results as text into the private folder. Loading has the program read
 * each staged file, moves it under a dated, numbered name and rebuilds a cached listing. Readers
 * first compare that listing with the names in the archive folder and rebuild it when they differ.
 * Listing fields are addressed by position, so the table's layouts and the conversions to the info
 * records must change together.
 */
#include "responses/archives/response_archive.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "common/response_serial.h"
#include "common/text_util.h"
#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/table_catalogue.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/process/process.h"
#include "platform/profile/profile.h"
#include "platform/safefile/safe_file.h"

namespace responses {

namespace {

using common::Trim;
using common::UpperCase;
using platform::MessageKind;

// The member table: every difference between the four kinds.
struct Member {
  // Index 0 is institutional and 1 professional here, in prefix and in listingFile. The 997 and
  // 824 rows name the same folders, so each of these two kinds meets the other's files when it
  // scans.
  const char* folder[2];  // institutional, professional
  const char* prefix[2];
  const char* program;
  // These are pointers to settings members, not values. The wait is looked up in the core's
  // settings at each run, so a changed setting counts without touching this static table.
  std::uint32_t core::Settings::*reportWait;
  std::uint32_t core::Settings::*listingWait;
  const char* oneLineFile;
  const char* reportFile;
  const char* listingFile[2];
  // A letter's position is also its index in ListingEntry::fields and counts: in "TTTTTTCCC" the
  // first count is number 6.
  const char* fields;  // between the time and the file name: 'T' text, 'C' count
  // When set, a count that cannot be read becomes 0; otherwise it makes the whole line invalid.
  bool countsReadAsZero;
  bool acceptsNothingListed;  // the /DIR_ALL run may end with 9
  bool logs;                  // errors and steps go to the activity log
  const char* directoryWord;
  bool core::Settings::*purgeFiles;
  int core::Settings::*purgeDays;
  const char* fileNoun;     // in the report texts
  const char* corruptNoun;  // "ANSI-997/999"
  const char* refreshText;
};

// The kind's numeric value is the row index, so the rows must keep the order of the enumeration:
// 997, 824, 277, 271. A new kind needs its row at the matching place.
const Member& memberOf(ResponseKind kind) {
  static const Member members[] = {
      {{"ansi997/ackub92", "ansi997/ack1500"}, {"AU", "AH"}, "ACKRPT97.EXE", &core::Settings::MaxWaitACKRPT97,
       &core::Settings::MaxWaitDirACKRPT97, "AD997TMP.DIR", "AR997TMP.TXT", {"ANSI997U.DIR", "ANSI997H.DIR"},
       "TTTTTTCCC", false, false, false, " ANSI-997/999 directory ", &core::Settings::PurgeAnsi997ArchiveFiles,
       &core::Settings::PurgeAnsi997ArchiveDays, "ANSI-997/999 acknowledgment file", "ANSI-997/999",
       "Perform a refresh on the acknowledgment log to insure that you are viewing an accurate listing of the "
       "archived files. "},
      {{"ansi997/ackub92", "ansi997/ack1500"}, {"AU", "AH"}, "ADVRPT24.EXE", &core::Settings::MaxWaitADVRPT24,
       &core::Settings::MaxWaitDirADVRPT24, "AD824TMP.DIR", "AR824TMP.TXT", {"ANSI824U.DIR", "ANSI824H.DIR"},
       "TTTTTTTTTC", false, true, false, " ANSI-824 directory ", &core::Settings::PurgeAnsi824ArchiveFiles,
       &core::Settings::PurgeAnsi824ArchiveDays, "ANSI-824 acknowledgment file", "ANSI-824",
       "Perform a refresh on the acknowledgment log to insure that you are viewing an accurate listing of the "
       "archived files. "},
      {{"ansi277/statub92", "ansi277/stat1500"}, {"RU", "RH"}, "STARPT77.EXE", &core::Settings::MaxWaitSTARPT77,
       &core::Settings::MaxWaitDirSTARPT77, "AD277TMP.DIR", "AR277TMP.TXT", {"ANSI277U.DIR", "ANSI277H.DIR"},
       "TTTTTCCCC", true, false, true, " ANSI-277 directory ", &core::Settings::PurgeAnsi277ArchiveFiles,
       &core::Settings::PurgeAnsi277ArchiveDays, "ANSI-277 claim status response or acknowledgment file",
       "ANSI-277",
       "Perform a refresh on the claim status response and/or acknowledgment log to insure that you are viewing "
       "an accurate listing of the archived files. "},
      {{"ansi271/eligub92", "ansi271/elig1500"}, {"RU", "RH"}, "ELGRPT71.EXE", &core::Settings::MaxWaitELGRPT71,
       &core::Settings::MaxWaitDirELGRPT71, "AD271TMP.DIR", "AR271TMP.TXT", {"ANSI271U.DIR", "ANSI271H.DIR"},
       "TTTTTC", true, false, true, " ANSI-271 directory ", &core::Settings::PurgeAnsi271ArchiveFiles,
       &core::Settings::PurgeAnsi271ArchiveDays, "ANSI-271 eligibility benefit response file", "ANSI-271", ""},
  };
  return members[static_cast<int>(kind)];
}

// The log texts of the two kinds that log their steps.
struct LogTexts {
  const char* purgeStart;
  const char* purgeFile;
  const char* rebuilding;
  const char* purgeDone;
  const char* purgeNothing;
  const char* purgeError;
  const char* rebuildError;
  const char* parseError;
};

// Each kind but eligibility gets the claim status texts, 997 and 824 included. That does no harm
// as long as callers test Member::logs before they use a text, which is false for those two.
const LogTexts& logTextsOf(ResponseKind kind) {
  static const LogTexts status{
      " claim status response and acknowledgment archive purge operation",
      "Purging claim status response or acknowledgment file: ",
      "Rebuilding cached claim status response and acknowledgment archive directory listing.",
      "Claim status response and acknowledgment archive purge operation has completed successfully.",
      "Claim status response and acknowledgment archive purge operation has completed successfully ... No claim "
      "status response or acknowledgment files have been purged.",
      "Unexpected exception purging claim status response archive.",
      "Unexpected exception rebuilding the claim status response file archive directory listing.",
      "Unexpected exception parsing a claim status response file archive directory listing entry."};
  static const LogTexts eligibility{
      " eligibility benefit response archive purge operation",
      "Purging eligibility benefit response file: ",
      "Rebuilding cached eligibility benefit response archive directory listing.",
      "Eligibility benefit response archive purge operation has completed successfully.",
      "Eligibility benefit response archive purge operation has completed successfully ... No eligibility benefit "
      "response files have been purged.",
      "Unexpected exception purging eligibility benefit response archive.",
      "Unexpected exception rebuilding the eligibility benefit response file archive directory listing.",
      "Unexpected exception parsing a eligibility benefit response file archive directory listing entry."};
  return kind == ResponseKind::Eligibility271 ? eligibility : status;
}

const char* claimTypeWord(bool institutional) { return institutional ? "Institutional" : "Professional"; }

// Accepts digits only, with no sign or blank, and refuses an empty text. It does not check for
// overflow, so callers limit the length first: dates and times pass at most four digits, archive
// extensions at most nine, and 999999999 still fits an int. After a failure value may hold the
// digits read so far.
bool parseDigits(std::string_view text, int& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// A decimal 32-bit integer with an optional sign.
bool parseCount(std::string_view text, std::int32_t& value) {
  const std::string_view t = common::TrimView(text);
  std::size_t i = 0;
  bool negative = false;
  // Either sign is stepped over, and only a minus sets negative. A sign with nothing after it is
  // refused by the next line.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) negative = t[i++] == '-';
  if (i >= t.size()) return false;
  std::int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    // Stopping inside the loop keeps the 64-bit sum from overflowing on a long run of digits.
    // 2147483648 itself may pass here, because with a minus it is the smallest 32-bit value;
    // without one the range check below refuses it.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

// A listing name becomes a path in the archive folder: it must name a file
// directly in it, and never look like a full path to the report either.
bool isArchiveFileName(std::string_view name) {
  // A leading dot is refused because plainFilesOf leaves such names out, so a listed one could not
  // be matched with the folder.
  if (!platform::isPlainFileName(name) || name.front() == '.') return false;
  // '|' separates the listing's fields. The cast matters where char is signed: bytes above 127
  // would be negative there and count as control characters.
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < ' ' || c == ':' || c == '|'; });
}

// The plain files of a folder (hidden work files left out), sorted by name.
std::vector<std::string> plainFilesOf(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // If the folder cannot be opened, the iterator is already at its end, the loop does not run, and
  // the check after it throws. An unreadable folder is thus not taken for an empty one.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code fileEc;
    // is_regular_file follows links, so a link to a regular file needs the second test to be left
    // out. An entry whose type cannot be read is skipped.
    if (!entry.is_regular_file(fileEc) || entry.is_symlink(fileEc)) continue;
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name.front() != '.') names.push_back(name);
  }
  // Load, RebuildArchiveListing and Purge turn this exception into a false result.
  if (ec) throw std::filesystem::filesystem_error("scan", folder, ec);
  std::sort(names.begin(), names.end());
  return names;
}

// A file that is already gone counts as removed, since callers need it absent and do not care who
// deleted it.
bool removeIfThere(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// The most of a listing or response file read: far more than an archive's
// listing or one interchange holds, and a bound for a file without end.
constexpr std::size_t kReadCap = std::size_t{512} << 20;

// The lines of a text file; false when it exists but cannot be read. Only a
// regular file is read (never waited on, never through a link).
bool readLines(const std::string& path, std::vector<std::string>& lines, bool& exists) {
  // A missing file is no failure: the result is true, with exists false and no lines. Callers that
  // must tell "no listing" from "empty listing" have to look at exists.
  lines.clear();
  const platform::ReadResult read = platform::ReadRegularFile(path, kReadCap);
  exists = read.status != platform::ReadStatus::missing;
  if (!exists) return true;
  if (!read.ok()) return false;
  std::istringstream in(read.bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// Copies a file into a hidden temporary file of folder, made exclusively
// under a fresh name and written through the descriptor that made it,
// synced; its path or "".
std::string copyToTemporary(const std::string& from, const std::string& folder) {
  const platform::ReadResult read = platform::ReadRegularFile(from, kReadCap);
  if (!read.ok()) return {};
  platform::SafeTemporary temp;
  // The name starts with a dot, so plainFilesOf does not pick up a copy that is still being
  // written.
  if (!temp.Create(folder + ".~arc.TMP") || !temp.Write(read.bytes)) return {};
  // From here the caller owns the file: MoveIntoArchive either renames it or removes it.
  return temp.Release();
}

}  // namespace

// ---------------------------------------------------------------------------
// Listing lines

bool TakeListingField(std::string& line, std::string& field) {
  // Cuts off the text before the first '|' and leaves the rest in line: "20240115|0930|X.001"
  // gives "20240115" and leaves "0930|X.001". The last part has no '|' behind it and is not taken,
  // which is how the file name remains for ParseListingLine. On false both strings are unchanged.
  const std::size_t at = line.find('|');
  if (at == std::string::npos) return false;
  field = line.substr(0, at);
  line.erase(0, at + 1);
  return true;
}

// Expects date, time, the fields laid out in the Member row, and the file name. The result is
// built in a local entry and handed over at the end, so a refused line leaves the caller's entry
// as it was. badDateTime becomes true for an unreadable date or time only; a missing separator or
// a bad count gives a plain false.
bool ParseListingLine(ResponseKind kind, std::string_view text, ListingEntry& entry, bool* badDateTime) {
  const Member& m = memberOf(kind);
  if (badDateTime) *badDateTime = false;
  ListingEntry e;
  std::string line = Trim(text);
  std::string field;
  if (!TakeListingField(line, field)) return false;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  const std::string date = Trim(field);
  // Exactly eight digits as yyyymmdd. Digits alone do not make a date: 20240230 passes here and is
  // refused when it is encoded.
  const bool dateRead = date.size() == 8 && parseDigits(date.substr(0, 4), year) &&
                        parseDigits(date.substr(4, 2), month) && parseDigits(date.substr(6, 2), day);
  const auto encodedDate = dateRead ? platform::delphi::TryEncodeDate(year, month, day) : std::nullopt;
  if (!encodedDate) {
    if (badDateTime) *badDateTime = true;
    return false;
  }
  if (!TakeListingField(line, field)) return false;
  const std::string time = Trim(field);
  const bool timeRead = time.size() == 4 && parseDigits(time.substr(0, 2), hour) && parseDigits(time.substr(2, 2), minute);
  const auto encodedTime = timeRead ? platform::delphi::TryEncodeTime(hour, minute, 0, 0) : std::nullopt;
  if (!encodedTime) {
    if (badDateTime) *badDateTime = true;
    return false;
  }
  // The date is a whole number of days and the time a fraction of one, so 0930 adds about 0.3958.
  // Purge drops that fraction again with floor.
  e.DateTime = *encodedDate + *encodedTime;
  for (const char* type = m.fields; *type; ++type) {
    if (!TakeListingField(line, field)) return false;
    std::int32_t count = 0;
    if (*type == 'C' && !parseCount(field, count)) {
      if (!m.countsReadAsZero) return false;
      count = 0;
    }
    // Both vectors grow at each position, so one index serves either. A text field gets the count
    // 0, and a count's text is rewritten from its value, so " 007" becomes "7".
    e.fields.push_back(*type == 'C' ? std::to_string(count) : field);
    e.counts.push_back(count);
  }
  e.FileName = Trim(line);
  // A '|' left in the rest means the line has more fields than this kind's layout, for example a
  // line written for another kind.
  if (e.FileName.empty() || e.FileName.find('|') != std::string::npos || !isArchiveFileName(e.FileName))
    return false;
  entry = std::move(e);
  return true;
}

// The indexes follow "TTTTTTCCC" and are not checked, so the entry must come from a successful
// parse of this same kind. The overloads below depend on their own layouts in the same way.
void ToListingInfo(const ListingEntry& e, TAnsi997DirectoryListingInfo& info) {
  info = {e.DateTime, e.fields[0], e.fields[1], e.fields[2], e.fields[3], e.fields[4], e.fields[5],
          e.counts[6], e.counts[7], e.counts[8], e.FileName};
}

// The last member is not in the listing; it is derived from the text at position 7.
void ToListingInfo(const ListingEntry& e, TAnsi824DirectoryListingInfo& info) {
  info = {e.DateTime,  e.fields[0], e.fields[1], e.fields[2], e.fields[3], e.fields[4], e.fields[5],
          e.fields[6], e.fields[7], e.fields[8], e.counts[9], e.FileName,  common::SerialFromGroupControl(e.fields[7])};
}

void ToListingInfo(const ListingEntry& e, TAnsi277DirectoryListingInfo& info) {
  info = {e.DateTime, e.fields[0], e.fields[1], e.fields[2], e.fields[3], e.fields[4],
          e.counts[5], e.counts[6], e.counts[7], e.counts[8], e.FileName};
}

void ToListingInfo(const ListingEntry& e, TAnsi271DirectoryListingInfo& info) {
  info = {e.DateTime, e.fields[0], e.fields[1], e.fields[2], e.fields[3], e.fields[4], e.counts[5], e.FileName};
}

namespace {
template <class Info>
bool parseInto(ResponseKind kind, std::string_view line, Info& info) {
  // The kind picks the layout and the type of info picks the conversion, so the two must belong
  // together; the four overloads below are where they are paired. info is not touched when the
  // line is refused.
  ListingEntry e;
  if (!ParseListingLine(kind, line, e)) return false;
  ToListingInfo(e, info);
  return true;
}
}  // namespace

bool ParseListingLine(std::string_view line, TAnsi997DirectoryListingInfo& info) {
  return parseInto(ResponseKind::Ack997, line, info);
}
bool ParseListingLine(std::string_view line, TAnsi824DirectoryListingInfo& info) {
  return parseInto(ResponseKind::Ack824, line, info);
}
bool ParseListingLine(std::string_view line, TAnsi277DirectoryListingInfo& info) {
  return parseInto(ResponseKind::ClaimStatus277, line, info);
}
bool ParseListingLine(std::string_view line, TAnsi271DirectoryListingInfo& info) {
  return parseInto(ResponseKind::Eligibility271, line, info);
}

// Turns the first character of the extension into D and the name into upper case: "ru240115.001"
// becomes "RU240115.D01". A name without a dot, or with nothing after it, gives an empty string.
std::string PostingDetailName(std::string_view archiveName) {
  std::string name = UpperCase(archiveName);
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return {};
  name[dot + 1] = 'D';
  return name;
}

// Returns one more than the highest number in use for this base name, compared without regard to
// case. Gaps are not filled: with .001 and .7 in the folder the answer is "008". A folder that
// does not exist yet gives "001".
std::string NextArchiveExtension(const std::string& archiveFolder, std::string_view baseName) {
  if (!platform::folderExists(archiveFolder)) return "001";
  const std::string base = UpperCase(Trim(baseName));
  int highest = 0;
  for (const std::string& file : plainFilesOf(archiveFolder)) {
    const std::string name = UpperCase(file);
    const std::size_t dot = name.find('.');
    if (name.substr(0, dot) != base || dot == std::string::npos) continue;
    // Every numeric extension counts, so a stray ".1" or a name sorting out
    // of order never hands out a number already taken.
    int n = 0;
    const std::string ext = name.substr(dot + 1);
    // The limit of nine digits keeps parseDigits within an int; a longer or non-numeric extension
    // is passed over.
    if (ext.size() <= 9 && parseDigits(ext, n)) highest = std::max(highest, n);
  }
  // An empty result means that the three-digit numbers are used up. It depends on the highest
  // number alone, even when lower ones are free.
  if (highest >= 999) return {};
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%03d", highest + 1);
  return buffer;
}

// ---------------------------------------------------------------------------
// Services

namespace {
ArchiveServices defaultServices() {
  ArchiveServices s;
  s.run = [](const core::Core& c, const std::string& commandLine, std::uint32_t timeoutMs, std::uint32_t& exitCode) {
    return core::RunHiddenAndWait(c, commandLine, timeoutMs, exitCode);
  };
  // The result is 0 or an error number; MoveIntoArchive depends on getting EXDEV for a move
  // between file systems.
  s.moveNoReplace = [](const std::string& from, const std::string& to) { return platform::renameNoReplace(from, to); };
  s.removeFile = [](const std::string& path) { return removeIfThere(path); };
  // Does nothing until a posting routine is put in its place, so loading with autoPost works
  // without one.
  s.postClaimStatusResponseFile = [](bool, const std::string&) {};
  return s;
}
}  // namespace

// One set for the whole process, changed through the returned reference. Whoever replaces a
// service has to call ResetArchiveServices to get the defaults back.
ArchiveServices& archiveServices() {
  static ArchiveServices services = defaultServices();
  return services;
}

void ResetArchiveServices() { archiveServices() = defaultServices(); }

// ---------------------------------------------------------------------------
// Logs, messages, statistics

void WriteResponseArchiveLog(const core::Core& core, bool isInstitutional, std::string_view msg) {
  core::WriteActivityLog(core, isInstitutional ? core::kInstitutionalActivityLog : core::kProfessionalActivityLog,
                         msg);
}

void WriteResponseArchiveLog(bool isInstitutional, std::string_view msg) {
  WriteResponseArchiveLog(core::core(), isInstitutional, msg);
}

int ShowResponseArchiveMessage(core::Core& core, platform::UserInteraction& interaction, std::string_view msg,
                               platform::MessageKind dlgType, platform::Buttons buttons, int /*helpCtx*/,
                               bool isInstitutional, bool show, bool markDatabaseError) {
  // Logging comes before the test of show, so a silent run still leaves the message in the
  // activity log.
  WriteResponseArchiveLog(core, isInstitutional, msg);
  if (markDatabaseError) core.DatabaseErrorOccurred = true;
  // 0 stands for "not shown"; otherwise the caller gets the value of the button chosen.
  if (!show) return 0;
  if (buttons.empty()) buttons = platform::Button::ok;
  // A lone OK leaves nothing to decide, so it is shown as a message; other button sets are asked
  // as a question.
  if (buttons == platform::Buttons(platform::Button::ok)) {
    interaction.message(msg, dlgType);
    return static_cast<int>(platform::ModalResult::ok);
  }
  return static_cast<int>(interaction.confirm(msg, dlgType, buttons, platform::Button::ok));
}

int ShowResponseArchiveMessage(std::string_view msg, platform::MessageKind dlgType, platform::Buttons buttons,
                               int helpCtx, bool isInstitutional, bool show, bool markDatabaseError) {
  return ShowResponseArchiveMessage(core::core(), platform::currentInteraction(), msg, dlgType, buttons, helpCtx,
                                    isInstitutional, show, markDatabaseError);
}

bool AddAcknowledgmentStatistic(char claimType, int count, bool archived, TDateTime date) {
  return core::AddMonthlyUsageStatistic(archived ? "AAK" : "RAK", claimType, count, date);
}

bool AddClaimStatusStatistic(char claimType, int count, bool archived, TDateTime date) {
  return core::AddMonthlyUsageStatistic(archived ? "ACA" : "RCA", claimType, count, date);
}

// ---------------------------------------------------------------------------
// The archive of one kind and claim type

ResponseArchive::ResponseArchive(core::Core& core, platform::UserInteraction& interaction,
                                 const ArchiveServices& services, ResponseKind kind, bool institutional)
    : core_(core), interaction_(interaction), services_(services), kind_(kind), institutional_(institutional) {}

ResponseArchive::ResponseArchive(ResponseKind kind, bool institutional)
    : ResponseArchive(core::core(), platform::currentInteraction(), archiveServices(), kind, institutional) {}

std::string ResponseArchive::StagingFolder() const {
  const std::string& server = core_.folders.ServerDir;
  // Without a server folder the result is empty, and callers test for that. Joining anyway would
  // give a path relative to the working directory.
  if (server.empty()) return {};
  return platform::folderPath(server + memberOf(kind_).folder[institutional_ ? 0 : 1]);
}

std::string ResponseArchive::ArchiveFolder() const {
  const std::string staging = StagingFolder();
  // The empty path is passed on for the same reason: "archive/" alone would be a relative folder.
  return staging.empty() ? std::string() : staging + "archive/";
}

std::string ResponseArchive::DetailFolder() const {
  const std::string archive = ArchiveFolder();
  return archive.empty() ? std::string() : archive + "detail/";
}

// Each claim type has its own listing, so rebuilding one leaves the other valid.
std::string ResponseArchive::ListingFile() const {
  return core_.folders.PrivateDir + memberOf(kind_).listingFile[institutional_ ? 0 : 1];
}

// One name serves both claim types, and testing a staged file writes it too. A report has to be
// read before the next run, which deletes it.
std::string ResponseArchive::ReportFile() const { return core_.folders.PrivateDir + memberOf(kind_).reportFile; }

void ResponseArchive::Log(std::string_view msg) const { WriteResponseArchiveLog(core_, institutional_, msg); }

// Of the lines that cannot be read, only those with a bad date or time are logged, and only for
// kinds that log; the others are refused silently.
bool ResponseArchive::ParseLogged(std::string_view line, ListingEntry& entry) const {
  bool badDateTime = false;
  if (ParseListingLine(kind_, line, entry, &badDateTime)) return true;
  if (badDateTime && memberOf(kind_).logs) Log(logTextsOf(kind_).parseError);
  return false;
}

bool ResponseArchive::RunReport(const std::string& input, const std::string& output, std::string_view option,
                                const std::string* argument, std::uint32_t& exitCode) {
  return RunProgram(input, output, option, false, exitCode, argument);
}

// The return value tells whether the run itself worked, and the program's own verdict is in
// exitCode, so callers must test both.
bool ResponseArchive::RunProgram(const std::string& input, const std::string& output, std::string_view option,
                                 bool listingRun, std::uint32_t& exitCode, const std::string* argument) {
  const Member& m = memberOf(kind_);
  // The output is deleted first, so a program that writes nothing leaves nothing.
  if (!removeIfThere(output)) {
    // If the old output cannot be deleted the program is not started, because its stale text could
    // be taken for the new result.
    exitCode = platform::kRunNotStarted;
    return false;
  }
  std::vector<std::string> arguments{core_.folders.InstallDir + m.program, input, output};
  // Trimmed, so " /ERR_ONLY" reaches the program as "/ERR_ONLY". The extra argument after it is
  // passed exactly as given.
  if (!option.empty()) arguments.push_back(Trim(option));
  if (argument) arguments.push_back(*argument);
  const std::uint32_t wait = core_.settings.*(listingRun ? m.listingWait : m.reportWait);
  return services_.run(core_, platform::buildCommandLine(arguments), wait, exitCode);
}

// Runs the program twice on the file. The full report comes first and serves only as a test that
// the file can be read; the second run writes the single listing line that is parsed. A failed
// run, a nonzero code or a blank line means the file is not accepted.
bool ResponseArchive::ReadResponseFileListing(const std::string& fileName, ListingEntry& entry) {
  const Member& m = memberOf(kind_);
  const std::string& priv = core_.folders.PrivateDir;
  if (!platform::fileExists(fileName) || priv.empty() || !platform::folderExists(priv)) return false;
  std::uint32_t code = 0;
  if (!RunProgram(fileName, ReportFile(), {}, false, code) || code != 0) return false;
  const std::string oneLine = priv + m.oneLineFile;
  if (!RunProgram(fileName, oneLine, "/DIR_ONE", true, code) || code != 0) return false;
  std::vector<std::string> lines;
  bool exists = false;
  if (!readLines(oneLine, lines, exists) || lines.empty() || Trim(lines.front()).empty()) return false;
  return ParseLogged(lines.front(), entry);
}

bool ResponseArchive::TestResponseFile(const std::string& fileName) {
  ListingEntry entry;
  return ReadResponseFileListing(fileName, entry);
}

std::string ResponseArchive::NextArchiveExtension(std::string_view baseName) const {
  return responses::NextArchiveExtension(ArchiveFolder(), baseName);
}

bool ResponseArchive::MoveIntoArchive(const std::string& staged, const std::string& archiveName) {
  const std::string target = ArchiveFolder() + archiveName;
  const int moved = services_.moveNoReplace(staged, target);
  if (moved == 0) return true;
  // Any other error, such as a target name already taken, leaves the staged file where it is.
  // EXDEV means a rename cannot cross file systems and a copy is needed.
  if (moved != EXDEV) return false;
  // The archive lies on another file system: a synced copy under a hidden
  // name, given its archive name without replacing, and only then is the
  // staged file removed; when it cannot be, the copy goes, so the file is
  // never archived twice.
  const std::string temp = copyToTemporary(staged, ArchiveFolder());
  if (temp.empty()) return false;
  // The copy already lies in the archive folder, so this step is a rename within one folder, and
  // the archive name appears only with complete contents behind it.
  if (services_.moveNoReplace(temp, target) != 0) {
    services_.removeFile(temp);
    return false;
  }
  if (services_.removeFile(staged)) return true;
  services_.removeFile(target);
  Log("Unable to remove the staged response file " + platform::fileNameOf(staged) +
      " after archiving it; it stays in the staging directory.");
  return false;
}

// Files the program does not accept are left out without a message and stay in staging. For the
// folders shared by 997 and 824 this is what leaves the other kind's files to their own load.
std::vector<ResponseArchive::StagedFile> ResponseArchive::ScanStaging() {
  const std::string staging = StagingFolder();
  std::vector<StagedFile> kept;
  for (const std::string& name : plainFilesOf(staging)) {
    const std::string path = staging + name;
    if (!core::ClearReadOnlyAttribute(path)) continue;
    ListingEntry entry;
    if (ReadResponseFileListing(path, entry)) kept.push_back({name, std::move(entry)});
  }
  return kept;
}

// The date is the one the program read from the file, not today's. An institutional 997 file dated
// 15 January 2024 becomes AU240115.001. The number is looked up in the archive at the time of the
// call, so each file must be moved before the next is named, or two files of one day would get the
// same name.
std::string ResponseArchive::ArchiveNameFor(const StagedFile& file) {
  const std::string base = std::string(memberOf(kind_).prefix[institutional_ ? 0 : 1]) +
                           platform::delphi::FormatDateTime("yymmdd", file.entry.DateTime);
  const std::string extension = NextArchiveExtension(base);
  if (extension.empty()) {
    Log("The archive holds 999 files named " + base + "; " + file.name + " stays in the staging directory.");
    return {};
  }
  return base + "." + extension;
}

// False is returned only after an exception. Missing folders, or single files that cannot be
// moved, still give true, so the result does not tell whether anything was loaded.
bool ResponseArchive::Load(bool autoPost) {
  // Narrower than Member::logs, which is also set for 271: the steps of a load are logged for 277
  // alone.
  const bool logs = kind_ == ResponseKind::ClaimStatus277;
  try {
    if (logs) {
      Log("");
      Log(std::string("Starting ") + claimTypeWord(institutional_) + " claim status response " +
          "and acknowledgment archive load operation");
    }
    const std::string staging = StagingFolder(), archive = ArchiveFolder();
    if (staging.empty() || !platform::folderExists(staging) || !platform::folderExists(archive)) {
      if (logs) Log("Unable to locate critical archive directories.");
      return true;
    }
    if (logs) Log("Scanning staging directory for eligible files");
    int moved = 0;
    for (const StagedFile& k : ScanStaging()) {
      const std::string archiveName = ArchiveNameFor(k);
      if (archiveName.empty()) continue;
      if (!MoveIntoArchive(staging + k.name, archiveName)) {
        if (logs) Log("Unable to load claim status response or acknowledgment file: " + k.name);
        continue;
      }
      if (logs) {
        if (autoPost && moved > 0) Log("");
        Log("Loaded claim status response or acknowledgment file: " + k.name);
      }
      ++moved;
      // Position 5 is the first count in the 277 layout, and a file where it is zero is not
      // posted. Posting follows the move and uses the archive name, since the staged name no
      // longer exists.
      if (logs && autoPost && k.entry.counts[5] > 0 && services_.postClaimStatusResponseFile)
        services_.postClaimStatusResponseFile(institutional_, archiveName);
    }
    if (moved > 0) {
      // Done once after the last move rather than per file. The result can be ignored: a failed
      // rebuild deletes the listing, and the next reader then finds files it does not account for
      // and tries again.
      RebuildArchiveListing(true, false);
      const char letter = institutional_ ? 'I' : 'P';
      // moved counts files. Only 997 and 277 loads enter the monthly statistics.
      if (kind_ == ResponseKind::Ack997)
        AddAcknowledgmentStatistic(letter, moved, true, platform::delphi::Date());
      else if (kind_ == ResponseKind::ClaimStatus277)
        AddClaimStatusStatistic(letter, moved, true, platform::delphi::Date());
    }
    if (logs) {
      if (autoPost) Log("");
      Log("Claim status response and acknowledgment archive load operation completed.");
    }
    return true;
  } catch (...) {
    // Files moved before the exception stay in the archive; nothing is rolled back.
    return false;
  }
}

// Compares names only, in upper case, and not sizes or dates. With A.001 and B.001 in the listing
// and A.001 and C.001 in the folder, C.001 is unaccounted for and the answer is true.
bool ResponseArchive::NeedsRebuild() const {
  // Names the listing accounts for: its own files and those of the folder's
  // other kind that the last rebuild saw and left out.
  std::multiset<std::string> accounted;
  std::vector<std::string> lines;
  bool exists = false;
  if (!readLines(ListingFile(), lines, exists)) return true;
  for (const std::string& line : lines) {
    if (Trim(line).empty()) continue;
    ListingEntry entry;
    // One unreadable line is enough: its file name is unknown, so the listing cannot be matched
    // with the folder.
    if (!ParseLogged(line, entry)) return true;
    accounted.insert(UpperCase(entry.FileName));
  }
  // The names left out belong to one particular listing and mean nothing without it.
  if (exists) {
    std::vector<std::string> others;
    bool othersExist = false;
    if (readLines(ListingFile() + ".SKP", others, othersExist))
      for (const std::string& name : others)
        if (!Trim(name).empty()) accounted.insert(UpperCase(Trim(name)));
  }
  for (const std::string& name : plainFilesOf(ArchiveFolder())) {
    const auto at = accounted.find(UpperCase(name));
    if (at == accounted.end()) return true;
    // Each file uses up one entry. What remains at the end was listed but is gone from the folder,
    // which also calls for a rebuild.
    accounted.erase(at);
  }
  return !accounted.empty();
}

// Missing folders give true without writing a listing. With force false, a listing that still
// matches the folder is kept and the program is not run.
bool ResponseArchive::RebuildArchiveListing(bool force, bool showErrors) {
  const Member& m = memberOf(kind_);
  const std::string archive = ArchiveFolder(), priv = core_.folders.PrivateDir;
  if (archive.empty() || priv.empty() || !platform::folderExists(archive) || !platform::folderExists(priv))
    return true;
  try {
    if (!force && !NeedsRebuild()) return true;
    const std::string listing = ListingFile(), skipped = listing + ".SKP";
    // Removed before the run, so that a new listing is not paired with the names left out of an
    // older one.
    removeIfThere(skipped);
    // Read before the program runs. A file that arrives during the run is then not recorded as
    // left out, and if the program missed it too, the next NeedsRebuild finds it.
    const std::vector<std::string> before = plainFilesOf(archive);
    std::uint32_t code = 0;
    const bool ran = RunProgram(archive, listing, "/DIR_ALL", true, code);
    // Code 9 passes only for 824, whose row allows an archive with nothing to list.
    if (!ran || !(code == 0 || (m.acceptsNothingListed && code == 9))) {
      const std::string msg = std::string("Unable to rebuild ") + claimTypeWord(institutional_) + m.directoryWord +
                              "listing [Error = " + std::to_string(code) + "]. " +
                              core::ComposeSupportContactText(core_.settings);
      if (m.logs) Log(msg);
      if (showErrors) interaction_.message(msg, MessageKind::error);
      // Leaving no listing is better than a partial one, since readers would take what it holds as
      // the archive's contents.
      removeIfThere(listing);
      return false;
    }
    // The folder's files of the other kind, so that an unchanged folder
    // shared by two kinds is not rebuilt at every fill.
    std::vector<std::string> lines;
    bool exists = false;
    std::set<std::string> listed;
    if (readLines(listing, lines, exists))
      for (const std::string& line : lines) {
        ListingEntry entry;
        // Parsed without logging; ReadArchiveListing and Purge go over the same lines and log the
        // bad ones themselves.
        if (ParseListingLine(kind_, line, entry)) listed.insert(UpperCase(entry.FileName));
      }
    // The line ends are CRLF, which readLines strips again. A failed write of this list is
    // ignored, as it costs only another rebuild at the next read.
    std::string others;
    for (const std::string& name : before)
      if (!listed.count(UpperCase(name))) others += name + "\r\n";
    (void)platform::replaceFileAtomically(skipped, others);
    return true;
  } catch (...) {
    if (m.logs) Log(logTextsOf(kind_).rebuildError);
    return false;
  }
}

// Brings the cached listing up to date first, then reads it. True with no entries is possible, for
// an empty archive as well as for a missing listing; lines that cannot be read are skipped.
bool ResponseArchive::ReadArchiveListing(std::vector<ListingEntry>& entries) {
  entries.clear();
  if (!RebuildArchiveListing(false, false)) return false;
  std::vector<std::string> lines;
  bool exists = false;
  if (!readLines(ListingFile(), lines, exists)) return false;
  for (const std::string& line : lines) {
    ListingEntry entry;
    if (!Trim(line).empty() && ParseLogged(line, entry)) entries.push_back(std::move(entry));
  }
  return true;
}

bool ResponseArchive::Purge() {
  const Member& m = memberOf(kind_);
  const LogTexts& texts = logTextsOf(kind_);
  if (!(core_.settings.*m.purgeFiles)) return true;
  try {
    if (m.logs) {
      Log("");
      Log(std::string("Starting ") + claimTypeWord(institutional_) + texts.purgeStart);
    }
    const std::string archive = ArchiveFolder(), priv = core_.folders.PrivateDir;
    if (archive.empty() || priv.empty() || !platform::folderExists(archive) || !platform::folderExists(priv)) {
      if (m.logs) Log("Unable to locate critical archive directories.");
      return true;
    }
    // Whole days only. On 31 January with 30 days set the cutoff is 1 January: a file of 1 January
    // is kept whatever its time, and one of 31 December goes.
    const double cutoff = std::floor(platform::delphi::Date()) - (core_.settings.*m.purgeDays);
    // Purging works from the listing, so it is rebuilt first regardless of its state. If that
    // fails nothing is deleted, and the result is still true.
    if (!RebuildArchiveListing(true, false)) return true;
    std::vector<std::string> lines;
    bool exists = false;
    if (!readLines(ListingFile(), lines, exists)) throw std::runtime_error("listing unreadable");
    if (kind_ == ResponseKind::Ack824 && !exists) return true;
    int deleted = 0;
    for (const std::string& line : lines) {
      ListingEntry entry;
      if (Trim(line).empty() || !ParseLogged(line, entry)) continue;
      if (std::floor(entry.DateTime) >= cutoff) continue;
      // The name has passed isArchiveFileName during parsing, so this path stays directly inside
      // the archive folder.
      const std::string path = archive + entry.FileName;
      if (m.logs) Log(texts.purgeFile + entry.FileName);
      core::ClearReadOnlyAttribute(path);
      // A file that cannot be removed is skipped, and its posting details stay with it.
      if (!services_.removeFile(path)) continue;
      ++deleted;
      // Posting details are looked up for claim status files alone.
      if (kind_ != ResponseKind::ClaimStatus277) continue;
      const std::string detail = DetailFolder() + PostingDetailName(entry.FileName);
      if (platform::fileExists(detail)) {
        Log("Purging claim status response posting details file");
        core::ClearReadOnlyAttribute(detail);
        services_.removeFile(detail);
      }
    }
    if (deleted > 0) {
      if (m.logs) Log(texts.rebuilding);
      // Takes the deleted files out of the cached listing. Skipped when nothing was deleted, as
      // the listing made above still fits.
      RebuildArchiveListing(true, false);
      if (m.logs) Log(texts.purgeDone);
    } else if (m.logs) {
      Log(texts.purgeNothing);
    }
    return true;
  } catch (...) {
    if (m.logs) Log(texts.purgeError);
    return false;
  }
}

// For kinds that log, the text reaches the log even when showErrors is false. For the others a
// quiet call leaves only the false result.
void ResponseArchive::ReportError(const std::string& msg, bool showErrors) {
  if (memberOf(kind_).logs)
    ShowResponseArchiveMessage(core_, interaction_, msg, MessageKind::error, platform::Button::ok, 0, institutional_,
                               showErrors, false);
  else if (showErrors)
    interaction_.message(msg, MessageKind::error);
}

// On true the finished report is in ReportFile. The option goes to the program ahead of nothing
// else, so an empty one gives the full default run.
bool ResponseArchive::Report(const std::string& fileName, bool showErrors, std::string_view option) {
  const Member& m = memberOf(kind_);
  const std::string persist = core::ComposeSupportPersistText(core_.settings);
  try {
    std::string folder = ArchiveFolder(), name = fileName;
    // Only 997 accepts a path from outside the archive, recognised by a ':' or a leading '/'. For
    // the other kinds such a name fails the name check below.
    const bool fullPath = kind_ == ResponseKind::Ack997 &&
                          (fileName.find(':') != std::string::npos || (!fileName.empty() && fileName[0] == '/'));
    if (fullPath) {
      const std::string path = platform::toSlashes(fileName);
      folder = platform::folderOf(path);
      name = platform::fileNameOf(path);
    }
    const std::string& priv = core_.folders.PrivateDir;
    if (folder.empty() || priv.empty() || !platform::folderExists(folder) || !platform::folderExists(priv)) {
      ReportError("Unable to locate critical directories. " + persist, showErrors);
      return false;
    }
    // An archive name is a name inside the archive folder, nothing else.
    const bool nameOk = fullPath ? platform::isPlainFileName(name) : isArchiveFileName(name);
    if (!nameOk || !platform::fileExists(folder + name)) {
      ReportError(std::string("Unable to locate the selected ") + m.fileNoun + ". " + m.refreshText + persist,
                  showErrors);
      return false;
    }
    std::uint32_t code = 0;
    // A failed start and a nonzero code end in the same message; the number in it tells them
    // apart.
    if (!RunProgram(platform::resolvePath(folder + name), ReportFile(), option, false, code) || code != 0) {
      ReportError(std::string("Unable to generate report for the selected ") + m.fileNoun + ". The selected " +
                      m.corruptNoun + " file may be corrupted. [Error Code = " + std::to_string(code) + "]",
                  showErrors);
      return false;
    }
    return true;
  } catch (...) {
    ReportError(std::string("Unexpected exception generating report for the selected ") + m.fileNoun +
                    ". The selected " + m.corruptNoun + " file may be corrupted.",
                showErrors);
    return false;
  }
}

// ---------------------------------------------------------------------------
// The named operations

bool LoadAnsi997AcknowledgmentArchive(bool isInstitutional) {
  // Like the functions after it, this builds an archive object for one call from the process-wide
  // core, interaction and services.
  return ResponseArchive(ResponseKind::Ack997, isInstitutional).Load();
}
bool LoadAnsi824AcknowledgmentArchive(bool isInstitutional) {
  return ResponseArchive(ResponseKind::Ack824, isInstitutional).Load();
}
bool LoadClaimStatusResponseArchive(bool isInstitutional, bool autoPost) {
  // autoPost has an effect for this kind only; Load ignores it for the others.
  return ResponseArchive(ResponseKind::ClaimStatus277, isInstitutional).Load(autoPost);
}
bool PurgeAnsi997AcknowledgmentArchive(bool isInstitutional) {
  return ResponseArchive(ResponseKind::Ack997, isInstitutional).Purge();
}
bool PurgeAnsi824AcknowledgmentArchive(bool isInstitutional) {
  return ResponseArchive(ResponseKind::Ack824, isInstitutional).Purge();
}
bool PurgeClaimStatusResponseArchive(bool isInstitutional) {
  return ResponseArchive(ResponseKind::ClaimStatus277, isInstitutional).Purge();
}
bool ReportAnsi997AcknowledgmentFile(bool isInstitutional, const std::string& fileName, bool showErrors) {
  // fileName may be a full path here, while the 824 and 277 functions below take a name inside the
  // archive.
  return ResponseArchive(ResponseKind::Ack997, isInstitutional).Report(fileName, showErrors);
}
bool ReportAnsi824AcknowledgmentFile(bool isInstitutional, const std::string& archiveName, bool showErrors) {
  return ResponseArchive(ResponseKind::Ack824, isInstitutional).Report(archiveName, showErrors);
}
bool ReportClaimStatusResponseFile(bool isInstitutional, const std::string& archiveName, bool showErrors,
                                   bool errorsOnly) {
  return ResponseArchive(ResponseKind::ClaimStatus277, isInstitutional)
      .Report(archiveName, showErrors, errorsOnly ? " /ERR_ONLY" : "");
}
bool RebuildArchiveListing(ResponseKind kind, bool isInstitutional, bool force, bool showErrors) {
  return ResponseArchive(kind, isInstitutional).RebuildArchiveListing(force, showErrors);
}

}  // namespace responses
