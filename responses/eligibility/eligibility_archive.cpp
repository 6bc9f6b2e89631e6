/*
 * Moves staged ANSI-271 eligibility responses into the archive, ties them to the requests they
 * answer, and writes readable reports of them. A trace number links the two sides: the report
 * program lists the traces of a file, the load looks each one up in the request table and stores
 * the archive name there, and a later report for a request checks that its trace is still in that
 * file. The trace list and the report have fixed names in the private folder, so old ones are
 * deleted before a program runs. The public functions come in pairs, the short form passing the
 * program's own core, interaction and services to the full one.
 */
#include "responses/eligibility/eligibility_archive.h"

#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace responses {

namespace {

using common::Trim;
using platform::MessageKind;

// Width of the E_TRACENO key. Shorter traces are padded to it and longer ones cannot match a
// request.
constexpr std::size_t kTraceWidth = 20;

// True when the path is free afterwards: a file that was not there counts as removed, while any
// other failure, such as a missing permission, does not. Callers use this so that an old output
// file is not taken for a new one.
bool removeIfThere(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

// The trace numbers of a list, one a line; blank lines name no request.
std::vector<std::string> readTraceList(const std::string& path) {
  // The read is limited to the text file cap. Trimming only decides whether a line is blank; the
  // line itself is kept with its blanks, so a caller that wants it trimmed has to do that itself.
  std::vector<std::string> traces;
  std::istringstream in(platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap).bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Trim(line).empty()) traces.push_back(line);
  }
  return traces;
}

// The E_TRACENO key of a trace number: left-justified in 20 characters.
std::string traceKey(const std::string& trace) {
  // "A1" becomes A1 and 18 blanks. A longer trace comes back uncut, so the caller has to check the
  // length before it seeks.
  std::string key = trace;
  if (key.size() < kTraceWidth) key.resize(kTraceWidth, ' ');
  return key;
}

// The load of one claim type: the requests' table is opened once for the run.
class EligibilityLoad {
 public:
  EligibilityLoad(core::Core& core, platform::UserInteraction& ui, const ArchiveServices& services, bool inst)
      : core_(core), archive_(core, ui, services, ResponseKind::Eligibility271, inst), inst_(inst) {}

  // Returns false only when an exception ended the run. Absent folders and skipped files are
  // written to the log and still give true, so true does not mean that a file was loaded.
  bool Run() {
    try {
      Log("");
      Log(std::string("Starting ") + (inst_ ? "Institutional" : "Professional") +
          " eligibility benefit response archive load operation");
      const std::string staging = archive_.StagingFolder(), archive = archive_.ArchiveFolder();
      if (staging.empty() || !platform::folderExists(staging) || !platform::folderExists(archive)) {
        Log("Unable to locate critical archive directories.");
        return true;
      }
      Log("Scanning staging directory for eligible files");
      // Declared before the table is fetched, in the same scope as the loop, so the use of the
      // shared table covers all the files. The pointer in requests_ is borrowed and is not deleted
      // here.
      const core::SharedTableUse use(inst_ ? core::kSharedBCElgRq : core::kSharedBSElgRq);
      requests_ = core::SharedTable(inst_ ? core::kSharedBCElgRq : core::kSharedBSElgRq);
      int moved = 0;
      for (const ResponseArchive::StagedFile& file : archive_.ScanStaging())
        if (LoadFile(staging, file)) ++moved;
      // The listing is rebuilt once after the last file, and only if the archive has changed.
      if (moved > 0) archive_.RebuildArchiveListing(true, false);
      Log("Eligibility benefit response archive load operation completed.");
      return true;
    } catch (...) {
      return false;
    }
  }

 private:
  // Writes to the institutional or the professional log, following the claim type of the run.
  void Log(const std::string& msg) { WriteResponseArchiveLog(core_, inst_, msg); }

  // True when the file moved into the archive.
  bool LoadFile(const std::string& staging, const ResponseArchive::StagedFile& file) {
    // Without an archive name the file stays in staging and nothing is logged for it.
    const std::string archiveName = archive_.ArchiveNameFor(file);
    if (archiveName.empty()) return false;
    const std::string staged = staging + file.name;
    Log("Processing eligibility benefit response file: " + file.name);
    // Each staged file uses the same list path, so what one file left there has to be gone before
    // the next is read. Otherwise its traces could be posted to the wrong archive file.
    const std::string list = core_.folders.PrivateDir + kTraceListFile;
    std::uint32_t code = 0;
    // The checks run from left to right: if the old list cannot be removed, the program is not
    // started. A failed start and an exit code other than 0 both leave the file in staging for a
    // later run.
    if (!removeIfThere(list) || !archive_.RunReport(staged, list, "/TRACE_LIST", nullptr, code) || code != 0) {
      Log("Unable to obtain list of trace numbers ... skipping file.");
      return false;
    }
    const std::vector<std::string> traces = readTraceList(list);
    // A file without traces is still archived. No request has to be changed, so the table is not
    // needed and the check for it comes after this.
    if (traces.empty()) {
      Log("No trace numbers found in response file ... nothing to post.");
      return Move(staged, archiveName);
    }
    // Ends the whole run, not just this file, because the later files would need the same table.
    // Run turns the exception into false.
    if (!requests_ || !requests_->IsOpen()) throw std::runtime_error("The request table is not open");
    std::string savedTag;
    // Seeks below go by trace number. The former order is kept in savedTag, and Release puts it
    // back on every way out from here on.
    requests_->SetTag("E_TRACENO", savedTag);
    // The requests are locked first, the file is moved next, and only a
    // moved file's name is written: a request never names an archive file
    // that is not there.
    bool moved = false;
    try {
      // Record numbers are kept because each seek moves the table to another record. The writing
      // loop returns to them one by one after the move.
      std::vector<std::int32_t> found;
      bool proceed = true;
      for (const std::string& trace : traces) {
        const std::string key = traceKey(trace);
        // The tag compares 20 characters: a longer trace is no request's.
        if (trace.size() > kTraceWidth || !requests_->Seek(key)) {
          // An unknown trace costs only itself. The file is archived even when none of its traces
          // has a request, and then no record is written.
          Log("Unable to locate eligibility benefit request record ... skipping single response. [Trace No = " +
              key + "]");
          continue;
        }
        // One request that is locked elsewhere holds back the whole file. Nothing has been written
        // yet, so the locks taken so far are released, the file stays in staging and a later run
        // can start over.
        if (!core::LockTableRecord(*requests_, "")) {
          Log("Unable to lock eligibility benefit request record. [Trace No = " + key + "]");
          Log("Skipping response file: " + file.name);
          Log("Please attempt this response posting operation at a later time.");
          proceed = false;
          break;
        }
        found.push_back(requests_->RecNo());
      }
      if (proceed && Move(staged, archiveName)) {
        moved = true;
        for (std::int32_t recNo : found) {
          // Each record is flushed after its write and the table once after the loop, all before
          // Release gives up the locks, so other users do not get a record whose change is still
          // pending.
          requests_->Go(recNo);
          requests_->ReplaceString("E_RESPRPT", archiveName);
          requests_->FlushRecord();
        }
        requests_->Flush();
      }
    } catch (...) {
      // The locks and the order are given back before the exception goes on to Run, which ends the
      // load.
      Release(savedTag);
      throw;
    }
    Release(savedTag);
    return moved;
  }

  // Unlocks and restores the order. Its own exceptions are swallowed, since it also runs while
  // another exception is being handled and must not replace that one.
  void Release(const std::string& savedTag) {
    try {
      requests_->Unlock();
      requests_->SetTag(savedTag);
    } catch (...) {
    }
  }

  // Moves the file and logs the outcome. The result decides whether LoadFile may write the archive
  // name into the requests.
  bool Move(const std::string& staged, const std::string& archiveName) {
    if (!archive_.MoveIntoArchive(staged, archiveName)) {
      Log("Unable to load eligibility benefit response file.");
      return false;
    }
    Log("Loaded eligibility benefit response file to archive.");
    return true;
  }

  core::Core& core_;
  ResponseArchive archive_;
  bool inst_;
  // Null until Run fetches the table, and not owned.
  dbaccess::TCBTable* requests_ = nullptr;
};

std::string fileNoun(bool hets) {
  return hets ? "ANSI-271 (HETS) eligibility benefit response file" : "ANSI-271 eligibility benefit response file";
}

}  // namespace

bool LoadEligibilityResponseArchive(core::Core& core, platform::UserInteraction& interaction,
                                    const ArchiveServices& services, bool isInstitutional) {
  return EligibilityLoad(core, interaction, services, isInstitutional).Run();
}

bool PurgeEligibilityResponseArchive(core::Core& core, platform::UserInteraction& interaction,
                                     const ArchiveServices& services, bool isInstitutional) {
  // No requests are touched here. One that still names a purged file is noticed when its report is
  // asked for, through responseGone.
  return ResponseArchive(core, interaction, services, ResponseKind::Eligibility271, isInstitutional).Purge();
}

// Writes the report of an archived file to the private folder and returns true when it is there.
// With a trace number it covers that one response, without it the whole file. responseGone becomes
// true in two cases, when the file is no longer in the archive and when the file no longer holds
// the trace; both need a trace number. On other failures it stays false, so a damaged file or a
// program that fails does not count as a lost response.
bool ReportEligibilityResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                   const ArchiveServices& services, bool isInstitutional,
                                   const std::string& archiveName, const std::string& traceNumber, bool interactive,
                                   bool& responseGone) {
  // Set before anything can fail, so the caller does not see a value from an earlier call.
  responseGone = false;
  const auto message = [&](const std::string& msg, MessageKind kind = MessageKind::error) {
    ShowResponseArchiveMessage(core, interaction, msg, kind, platform::Button::ok, 0, isInstitutional, interactive,
                               false);
  };
  const std::string corrupt = "The selected ANSI-271 file may be corrupted.";
  try {
    ResponseArchive archive(core, interaction, services, ResponseKind::Eligibility271, isInstitutional);
    const std::string folder = archive.ArchiveFolder(), priv = core.folders.PrivateDir;
    const std::string persist = core::ComposeSupportPersistText(core.settings);
    if (folder.empty() || priv.empty() || !platform::folderExists(folder) || !platform::folderExists(priv)) {
      message("Unable to locate critical directories. " + persist);
      return false;
    }
    const std::string trace = Trim(traceNumber);
    // The name comes from a request or a listing: only a plain name in the
    // archive folder counts, anything else is gone.
    const std::string name = Trim(archiveName);
    if (!platform::isPlainFileName(name) || !platform::fileExists(folder + name)) {
      // With a trace the call comes from a request, which can be updated. Without one there is no
      // request to correct, so the user is asked to refresh the log.
      if (!trace.empty()) {
        message("Unable to locate the ANSI-271 eligibility benefit response file associated with the selected "
                "request. The file has either been manually deleted or automatically purged from the archive. The "
                "selected request will be updated to reflect this result.",
                MessageKind::warning);
        responseGone = true;
      } else {
        message("Unable to locate the selected ANSI-271 eligibility benefit response file. Perform a refresh on the "
                "eligibility benefit response log to insure that you are viewing an accurate listing of the archived "
                "files. " +
                persist);
      }
      return false;
    }
    const std::string list = priv + kTraceListFile, report = priv + kEligibilityReportFile;
    // Old output is removed before the programs run, so that a report of an earlier file is not
    // left to be shown as this one.
    removeIfThere(list);
    removeIfThere(report);
    const std::string path = platform::resolvePath(folder + name);
    std::uint32_t code = 0;
    // An archive name can be used again, so finding the file does not prove that it answers this
    // request. Its traces are listed and checked before a report is made.
    if (!trace.empty()) {
      if (!archive.RunReport(path, list, "/TRACE_LIST", nullptr, code) || code != 0) {
        message("Unable to retrieve the trace number list for the selected ANSI-271 eligibility benefit response "
                "file. " + corrupt + " [Error Code = " + std::to_string(code) + "]");
        return false;
      }
      bool present = false;
      // Both sides are trimmed, so blanks around a trace in the list do not matter.
      for (const std::string& line : readTraceList(list))
        if (common::CompareTextAscii(Trim(line), trace) == 0) present = true;
      if (!present) {
        message("An eligibility benefit response for the selected request was not present in the expected archive "
                "file. The archive filename may have been reused for a subsequent ANSI-271  response file. The "
                "selected request will be updated to reflect this result.");
        responseGone = true;
        return false;
      }
    }
    // The pointer refers to the trimmed local trace, which outlives the call.
    const bool ran = trace.empty() ? archive.RunReport(path, report, "", nullptr, code)
                                   : archive.RunReport(path, report, "/REPORT_ONE", &trace, code);
    if (!ran || code != 0) {
      message("Unable to generate report for the selected " + fileNoun(false) + ". " + corrupt + " [Error Code = " +
              std::to_string(code) + "]");
      return false;
    }
    return true;
  } catch (...) {
    message("Unexpected exception generating report for the selected " + fileNoun(false) + ". " + corrupt);
    return false;
  }
}

// Reports a file given by its path, not by an archive name, so there is no archive folder to check
// and no request to match. The archive object is made only to run the report program with the HETS
// switch.
bool ReportMedicareHETSResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                    const ArchiveServices& services, const std::string& fileName, bool showErrors) {
  // Always the institutional log.
  const auto message = [&](const std::string& msg) {
    ShowResponseArchiveMessage(core, interaction, msg, MessageKind::error, platform::Button::ok, 0, true, showErrors,
                               false);
  };
  const std::string corrupt = "The selected ANSI-271 file may be corrupted.";
  try {
    const std::string priv = core.folders.PrivateDir;
    const std::string persist = core::ComposeSupportPersistText(core.settings);
    if (priv.empty() || !platform::folderExists(priv)) {
      message("Unable to locate critical directories. " + persist);
      return false;
    }
    const std::string path = platform::resolvePath(platform::toSlashes(fileName));
    // The blank test looks at the name as it was given, not at the resolved path.
    if (Trim(fileName).empty() || !platform::fileExists(path)) {
      message("Unable to locate the selected " + fileNoun(true) + ". " + persist);
      return false;
    }
    ResponseArchive archive(core, interaction, services, ResponseKind::Eligibility271, true);
    const std::string report = priv + kEligibilityReportFile;
    removeIfThere(report);
    std::uint32_t code = 0;
    if (!archive.RunReport(path, report, "/REPORT_HETS", nullptr, code) || code != 0) {
      message("Unable to generate report for the selected " + fileNoun(true) + ". " + corrupt + " [Error Code = " +
              std::to_string(code) + "]");
      return false;
    }
    return true;
  } catch (...) {
    // An exception ends here as a message and false, so callers need no handler of their own.
    message("Unexpected exception generating report for the selected " + fileNoun(true) + ". " + corrupt);
    return false;
  }
}

// Runs the load with the program's own core, interaction and services.
bool LoadEligibilityResponseArchive(bool isInstitutional) {
  return LoadEligibilityResponseArchive(core::core(), platform::currentInteraction(), archiveServices(),
                                        isInstitutional);
}

bool PurgeEligibilityResponseArchive(bool isInstitutional) {
  return PurgeEligibilityResponseArchive(core::core(), platform::currentInteraction(), archiveServices(),
                                         isInstitutional);
}

// The claim type comes first here but fourth in the full form, after the three services it adds.
bool ReportEligibilityResponseFile(bool isInstitutional, const std::string& archiveName,
                                   const std::string& traceNumber, bool interactive, bool& responseGone) {
  return ReportEligibilityResponseFile(core::core(), platform::currentInteraction(), archiveServices(),
                                       isInstitutional, archiveName, traceNumber, interactive, responseGone);
}

bool ReportMedicareHETSResponseFile(const std::string& fileName, bool showErrors) {
  return ReportMedicareHETSResponseFile(core::core(), platform::currentInteraction(), archiveServices(), fileName,
                                        showErrors);
}

}  // namespace responses
