// The archives of staged ANSI response files (997/999 and 824
// acknowledgments, 277 claim status responses and acknowledgments, 271
// eligibility responses): one engine for the four kinds, driven by the
// member table, over the outside report programs that read the files.
// Everything the system knows of a file comes from the listing line and the
// report text those programs write.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/usage_statistics.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/interaction.h"

namespace core {
class Core;
}

namespace responses {

using platform::delphi::TDateTime;

enum class ResponseKind { Ack997, Ack824, ClaimStatus277, Eligibility271 };

// One parsed listing line: the date-time, the fields between the time and
// the file name in line order (a count field as its text, or "0" where the
// kind reads a bad count as 0) with their values, and the file name.
struct ListingEntry {
  TDateTime DateTime = 0;
  std::vector<std::string> fields;
  std::vector<std::int32_t> counts;  // by field; 0 for text fields
  std::string FileName;
};

struct TAnsi997DirectoryListingInfo {
  TDateTime DateTime = 0;
  std::string SerialNumber;
  std::string NotUsed;
  std::string Sender, Receiver, TransactionSetControlNumber, FunctionalGroupStatus;
  std::int32_t TransactionSetsIncluded = 0, TransactionSetsReceived = 0, TransactionSetsAccepted = 0;
  std::string FileName;
};

struct TAnsi824DirectoryListingInfo {
  TDateTime DateTime = 0;
  std::string Sender, Receiver;
  std::string NotUsed5, NotUsed6, NotUsed7;
  std::string ActionCode, AcknowledgmentCode, GroupControlNumber, TransactionSetControlNumber;
  std::int32_t AcknowledgedItemCount = 0;
  std::string FileName;
  std::string SerialNumber;  // from the group control number
};

struct TAnsi277DirectoryListingInfo {
  TDateTime DateTime = 0;
  std::string Sender, Receiver, InterchangeControlNumber, GroupControlNumber, TransactionSetControlNumber;
  std::int32_t ResponseCount = 0, TotalResponseCount = 0, AcknowledgmentCount = 0, TotalAcknowledgmentCount = 0;
  std::string FileName;
};

struct TAnsi271DirectoryListingInfo {
  TDateTime DateTime = 0;
  std::string Sender, Receiver, InterchangeControlNumber, GroupControlNumber, TransactionSetControlNumber;
  std::int32_t ResponseCount = 0;
  std::string FileName;
};

// The text before the first "|" into field and the text after it into
// line; false (both unchanged) when line holds no "|".
bool TakeListingField(std::string& line, std::string& field);

// A listing line of the kind. False when it is invalid: no date or time,
// too few or too many fields, a bad count where the kind refuses one, or a
// file name that is not a plain name in the archive folder. badDateTime
// (when given) tells that the date or the time could not be read.
bool ParseListingLine(ResponseKind kind, std::string_view line, ListingEntry& entry, bool* badDateTime = nullptr);
bool ParseListingLine(std::string_view line, TAnsi997DirectoryListingInfo& info);
bool ParseListingLine(std::string_view line, TAnsi824DirectoryListingInfo& info);
bool ParseListingLine(std::string_view line, TAnsi277DirectoryListingInfo& info);
bool ParseListingLine(std::string_view line, TAnsi271DirectoryListingInfo& info);
void ToListingInfo(const ListingEntry& entry, TAnsi997DirectoryListingInfo& info);
void ToListingInfo(const ListingEntry& entry, TAnsi824DirectoryListingInfo& info);
void ToListingInfo(const ListingEntry& entry, TAnsi277DirectoryListingInfo& info);
void ToListingInfo(const ListingEntry& entry, TAnsi271DirectoryListingInfo& info);

// The name of the 277 posting detail of an archive name: upper-cased, the
// first character after its "." replaced by "D"; "" without a ".".
std::string PostingDetailName(std::string_view archiveName);

// The highest numeric extension among the files of folder whose name before
// the first "." is baseName (case ignored), plus one, as three digits; "001"
// when there is none or the folder is missing; "" when 999 is taken.
std::string NextArchiveExtension(const std::string& archiveFolder, std::string_view baseName);

// What the operations use of the world; tests stand in for parts of it.
struct ArchiveServices {
  // Runs one command line of a report program (split again by the
  // platform's rules, never through a shell) and waits; the default is
  // core::RunHiddenAndWait.
  std::function<bool(const core::Core& core, const std::string& commandLine, std::uint32_t timeoutMs,
                     std::uint32_t& exitCode)>
      run;
  // Moves a file to a name that must not exist: 0, or the errno.
  std::function<int(const std::string& from, const std::string& to)> moveNoReplace;
  // Removes a file; false when it is still there.
  std::function<bool(const std::string& path)> removeFile;
  // Posts an archived 277 file that holds responses (the archive name),
  // without a window. Until the posting fills it, nothing is posted.
  std::function<void(bool institutional, const std::string& archiveName)> postClaimStatusResponseFile;
};
ArchiveServices& archiveServices();
void ResetArchiveServices();

// One kind's archive of one claim type.
class ResponseArchive {
 public:
  ResponseArchive(core::Core& core, platform::UserInteraction& interaction, const ArchiveServices& services,
                  ResponseKind kind, bool institutional);
  // On the process's state, interaction and services.
  ResponseArchive(ResponseKind kind, bool institutional);

  std::string StagingFolder() const;
  std::string ArchiveFolder() const;
  std::string DetailFolder() const;  // 277: the posting details
  std::string ListingFile() const;   // the cached listing in the private folder
  std::string ReportFile() const;    // the report text in the private folder

  // Accepting one staged file: the report run and the one-line listing run
  // must succeed and the line must parse.
  bool TestResponseFile(const std::string& fileName);
  bool ReadResponseFileListing(const std::string& fileName, ListingEntry& entry);

  std::string NextArchiveExtension(std::string_view baseName) const;

  // The staged files the kind's program accepts, in scan order, each that
  // could be made writable.
  struct StagedFile {
    std::string name;
    ListingEntry entry;
  };
  std::vector<StagedFile> ScanStaging();
  // The archive name of a staged file: prefix, listing date, next sequence;
  // "" (logged) when the day's 999 names are taken.
  std::string ArchiveNameFor(const StagedFile& file);
  // Moves a staged file into the archive under a name that must not exist.
  bool MoveIntoArchive(const std::string& staged, const std::string& archiveName);
  // One run of the kind's program: input, output in the private folder,
  // the option ("/TRACE_LIST", "" for none) and, when given, its argument
  // as one element of the argument vector.
  bool RunReport(const std::string& input, const std::string& output, std::string_view option,
                 const std::string* argument, std::uint32_t& exitCode);

  // Moves every acceptable staged file into the archive. False only on an
  // unexpected error. autoPost: 277 files holding responses are posted.
  bool Load(bool autoPost = false);
  bool RebuildArchiveListing(bool force, bool showErrors);
  bool Purge();
  // The report text of one file into ReportFile(). A 997/999 name holding
  // ":" or beginning with "/" is a full path; every other name is an
  // archive name. option: " /ERR_ONLY" and the like, or "".
  bool Report(const std::string& fileName, bool showErrors, std::string_view option = {});

  // The valid lines of the cached listing (after a rebuild when needed).
  bool ReadArchiveListing(std::vector<ListingEntry>& entries);

 private:
  bool NeedsRebuild() const;
  bool RunProgram(const std::string& input, const std::string& output, std::string_view option, bool listingRun,
                  std::uint32_t& exitCode, const std::string* argument = nullptr);
  void Log(std::string_view msg) const;
  bool ParseLogged(std::string_view line, ListingEntry& entry) const;
  void ReportError(const std::string& msg, bool showErrors);

  core::Core& core_;
  platform::UserInteraction& interaction_;
  const ArchiveServices& services_;
  ResponseKind kind_;
  bool institutional_;
};

// The operations the callers know by name.
bool LoadAnsi997AcknowledgmentArchive(bool isInstitutional);
bool LoadAnsi824AcknowledgmentArchive(bool isInstitutional);
bool LoadClaimStatusResponseArchive(bool isInstitutional, bool autoPost);
bool PurgeAnsi997AcknowledgmentArchive(bool isInstitutional);
bool PurgeAnsi824AcknowledgmentArchive(bool isInstitutional);
bool PurgeClaimStatusResponseArchive(bool isInstitutional);
bool ReportAnsi997AcknowledgmentFile(bool isInstitutional, const std::string& fileName, bool showErrors);
bool ReportAnsi824AcknowledgmentFile(bool isInstitutional, const std::string& archiveName, bool showErrors);
bool ReportClaimStatusResponseFile(bool isInstitutional, const std::string& archiveName, bool showErrors,
                                   bool errorsOnly);
bool RebuildArchiveListing(ResponseKind kind, bool isInstitutional, bool force, bool showErrors);

// The 997/999 counters of STATDATA: "AAK" archived, "RAK" reported.
using core::FirstDayOfMonth;
using core::LastDayOfMonth;
bool AddAcknowledgmentStatistic(char claimType, int count, bool archived, TDateTime date);
// The 277 counters: "ACA" archived, "RCA" reported.
bool AddClaimStatusStatistic(char claimType, int count, bool archived, TDateTime date);

// One line to BCCLMACT.LOG or BSCLMACT.LOG; an empty message writes the
// time stamp alone.
void WriteResponseArchiveLog(const core::Core& core, bool isInstitutional, std::string_view msg);
void WriteResponseArchiveLog(bool isInstitutional, std::string_view msg);

// Writes msg to the claim type's log, shows it when show (returning the
// button, as its ModalResult number, else 0) and marks a database error
// when asked.
int ShowResponseArchiveMessage(core::Core& core, platform::UserInteraction& interaction, std::string_view msg,
                               platform::MessageKind dlgType, platform::Buttons buttons, int helpCtx,
                               bool isInstitutional, bool show, bool markDatabaseError);
int ShowResponseArchiveMessage(std::string_view msg, platform::MessageKind dlgType, platform::Buttons buttons,
                               int helpCtx, bool isInstitutional, bool show, bool markDatabaseError);

}  // namespace responses
