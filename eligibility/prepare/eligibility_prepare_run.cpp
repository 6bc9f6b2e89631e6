/*
 * Turns the requests waiting in location EL into a request file and moves them to TR.
 * RunEligibilityRequestPrepare leads: it rolls back a run that died, copies and locks the chosen
 * requests through a process table, has the library write the file from that table, then updates
 * the request rows the library marked. A journal opened before the library call keeps each row's
 * former fields, so a failed update or a later run can undo the moves. The record locks last from
 * the building of the table until the run finishes with it.
 */
#include "eligibility/prepare/eligibility_prepare_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "common/text_util.h"
#include "eligibility/library/eligibility_library.h"
#include "eligibility/library/process_table.h"
#include "eligibility/prepare/prepare_restrictions.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/prepare_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"

namespace eligibility {
namespace {

using platform::MessageKind;

// What differs between the claim kinds is read from these two records, so the run has no branch on
// the kind. EligibilityPrepareKindOf returns references to them, which is why they must live as
// long as the program.
const EligibilityPrepareKind kInstitutional{true, "Institutional", "BCELGRQ", "BCELIGPR", "BCCLMACT.LOG", 'U', "MCA"};
const EligibilityPrepareKind kProfessional{false, "Professional", "BSELGRQ", "BSELIGPR", "BSCLMACT.LOG", '1', "MCB"};

constexpr const char* kAbortText = "Eligibility/benefit request prepare operation aborted";

// The copied request fields of a process row, in the table's order.
const char* const kCopiedFields[] = {"E_REQTYPE", "E_TRNTYPE", "E_LOB",      "E_ISIDCD",   "E_ISIDQ01", "E_ISID01",
                                     "E_IRID01",  "E_IRIDSEQ", "E_PCN",      "E_REQNUM",   "E_LOCATION", "E_STATUS",
                                     "E_PTLNAME", "E_PTFNAME", "E_PTMI",     "E_PTDOB",    "E_PTGEN",   "E_SERVFROM",
                                     "E_SERVTHRU", "E_SBLNAME", "E_SBFNAME", "E_SBMI",     "E_SBID01"};

// Used only in the choice between versions. The set of versions still compares whole texts, so
// 005010 and 005010A1 count as two.
bool is5010(const std::string& v) { return v == "005010" || v == "005010A1" || v == "005010A2"; }

// Gives eight digits, such as 20240131; the time of day is dropped.
std::string dateText(double value) { return platform::delphi::FormatDateTime("yyyymmdd", value); }

// A file that is not there is no error, and the result of unlink is not passed on.
void removeFile(const std::string& path) {
  const std::string resolved = platform::resolvePath(path);
  if (platform::fileExists(resolved)) ::unlink(resolved.c_str());
}

// One request that passed the filters of the first pass. The texts are copies because the table's
// record buffer changes with every skip, and the record number lets the second pass return to the
// row without the tag.
struct Selected {
  long record = 0;
  long number = 0;
  std::string lob, source;
  std::string payer;  // the source ID when it is a payer, else empty
  bool isPayer = false;
  TPrepareRequestAnsiInfoRecord ansi;
};

// The fields a move to "TR" changes, in the order a journal note keeps them.
const char* const kMovedFields[] = {"E_LOCATION", "E_PROCDATE", "E_TRACENO"};

// Returns the field at its full width, blanks included, so that a put-back restores it exactly.
// The length has to be given because f4ptr points into the record buffer, where no terminator
// follows the field.
std::string rawText(DATA4 d, const char* name) {
  const FIELD4 f = d4field(d, name);
  return f == 0 ? std::string() : std::string(f4ptr(f), f4len(f));
}

// A note: record, request number, the trace the move writes, then the moved
// fields as they were.
std::string moveNote(long rec, long number, const std::string& trace, const std::vector<std::string>& before) {
  // Six parts with five tabs between them. putBackMovedRequests reads them by position: 0 record,
  // 1 request number, 2 trace, 3 to 5 the fields in the order of kMovedFields.
  std::string note = std::to_string(rec) + "\t" + std::to_string(number) + "\t" + trace;
  for (const std::string& value : before) note += "\t" + value;
  return note;
}

// Puts back, newest first, each noted request the move reached and nothing
// has moved on since. False when one cannot be written now.
bool putBackMovedRequests(CODE4 session, DATA4 requests, const common::RequestFileRun& run, const std::string& word,
                          const std::function<void(std::string_view)>& log) {
  for (auto it = run.notes.rbegin(); it != run.notes.rend(); ++it) {
    const std::vector<std::string> parts = common::NoteFields(*it);
    // A note without exactly six parts cannot be matched to the fields, so it is passed over and
    // the others are still put back.
    if (parts.size() != 3 + std::size(kMovedFields)) continue;
    const long rec = std::atol(parts[0].c_str()), number = std::atol(parts[1].c_str());
    // atol gives 0 for text that is no number, so such a note is skipped here together with a
    // record that cannot be reached.
    if (rec <= 0 || d4go(requests, rec) != 0) {
      // CodeBase keeps an error code in the session and later calls fail while it is set, so it is
      // cleared before going on.
      code4errorCode(session, 0);
      continue;
    }
    // True only while the row still carries this request number, location TR and the trace of this
    // very move. A note written just before the run died, with its row still in EL, fails the test
    // and needs no work.
    const auto moved = [&] {
      return static_cast<long>(f4double(d4field(requests, "E_REQNUM"))) == number &&
             common::Trim(rawText(requests, "E_LOCATION")) == "TR" &&
             common::Trim(rawText(requests, "E_TRACENO")) == parts[2];
    };
    if (!moved()) continue;
    // The row is read again once the lock is held, since another workstation may have changed it
    // after the first look. A lock that cannot be had ends the put-back with false.
    if (d4lock(requests, rec) != 0 || d4go(requests, rec) != 0) {
      code4errorCode(session, 0);
      return false;
    }
    // The same test on the fresh row: only now can no other workstation change it before the
    // write.
    if (!moved()) continue;
    for (std::size_t i = 0; i < std::size(kMovedFields); ++i) {
      const std::string& value = parts[3 + i];
      if (f4assignN(d4field(requests, kMovedFields[i]), value.data(), static_cast<unsigned>(value.size())) < 0)
        return false;
    }
    common::JournalStep();
    if (d4write(requests, rec) != 0) {
      code4errorCode(session, 0);
      return false;
    }
    // rollBackRun passes no log function, so this may be empty and must be tested before the call.
    if (log)
      log(word + " eligibility/benefit request [Request = " + std::to_string(number) +
          "] put back in location EL: the prepare run that sent it to TR did not finish.");
  }
  // True tells the journal code that the moves are undone, so the rows have to be written out
  // first.
  if (d4flush(requests) != 0) {
    code4errorCode(session, 0);
    return false;
  }
  return true;
}

}  // namespace

std::string EligibilityPrepareJournalPath(const EligibilityPrepareKind& kind, const std::string& dataDir) {
  // The folder must end with its separator, as the name is simply appended: "data/" and BCELGRQ
  // give "data/BCELGRQ.JNL". Each claim kind has a journal of its own.
  return dataDir + kind.requestTable + ".JNL";
}

// The journal decides whether there is a dead run; the callback then puts its requests back and
// clears a half-written file. Damaged and failed results are logged here, while a live result is
// left to the caller, who must not start a second run beside it.
common::DeadRunRecovery RecoverInterruptedEligibilityPrepare(const EligibilityPrepareKind& kind, CODE4 session,
                                                             DATA4 requestTable, const std::string& dataDir,
                                                             const std::string& serverDir,
                                                             const std::function<void(std::string_view)>& log) {
  std::string found;
  const common::DeadRunRecovery result = common::RecoverDeadRequestFileRun(
      EligibilityPrepareJournalPath(kind, dataDir), serverDir, [&](const common::RequestFileRun& run) {
        if (log)
          log(std::string("Rolling back an unfinished ") + kind.word +
              " eligibility/benefit request prepare operation (request file " + run.requestFile + ")");
        const bool done = putBackMovedRequests(session, requestTable, run, kind.word, log);
        // A file the library was still writing when the run died.
        prepcore::RemoveAbandonedOutputFiles(run.requestFile, "");
        // The locks the put-back took; a run with no move took none.
        if (!run.notes.empty()) d4unlock(requestTable);
        // The session goes on being used after the recovery, so no error from the put-back or the
        // unlock may stay set in it.
        code4errorCode(session, 0);
        return done;
      }, &found);
  if (result == common::DeadRunRecovery::damaged && log)
    log(std::string("ERROR: The journal of an unfinished ") + kind.word +
        " eligibility/benefit request prepare operation is damaged. " + found);
  if (result == common::DeadRunRecovery::failed && log)
    log(std::string("ERROR: Unable to roll back an unfinished ") + kind.word +
        " eligibility/benefit request prepare operation; it is tried again at the next run.");
  return result;
}

const EligibilityPrepareKind& EligibilityPrepareKindOf(bool institutional) {
  return institutional ? kInstitutional : kProfessional;
}

// Works on the caller's session and open request table; no method here closes that handle. The
// table's selected tag, position and locks are therefore shared with whoever else uses it.
EligibilityPrepareRun::EligibilityPrepareRun(const EligibilityPrepareKind& kind,
                                             const EligibilityPrepareSettings& settings, EligibilityPrepareHost& host,
                                             CODE4 session, DATA4 requestTable, EligibilityPrepareFolders folders)
    : kind_(kind),
      settings_(settings),
      host_(host),
      session_(session),
      requests_(requestTable),
      folders_(std::move(folders)) {}

// Without an extension, as d4create takes it; the other users add .DBF or .MDX themselves.
std::string EligibilityPrepareRun::ProcessTablePath() const {
  return folders_.install + "private/" + kind_.processTable;
}

// The run tests for this file, ties it to the journal and removes it by this path, so all three
// must use the same result.
std::string EligibilityPrepareRun::RequestFilePath(const TEligibilityPrepareRequest& request) const {
  return platform::resolvePath(folders_.server + common::Trim(request.RequestFileName.Get()));
}

void EligibilityPrepareRun::abortText() { host_.Status(kAbortText); }

// The effect depends on the phase. Before the library starts, only the flag is set, and the run
// looks at it before opening the journal. While the library works, it is also asked to stop, and
// its result code then decides whether the run counts as cancelled.
void EligibilityPrepareRun::Cancel() {
  // Once the library has written the file, the run goes on to its end.
  if (libraryDone_) return;
  if (libraryRunning_) CancelRunningEligibilityPrepare();
  cancelled_ = true;
}

// Fills the process table in two passes: the first walks the EL tag and only collects, the second
// locks and copies what is left after the version choice. The out parameters are reset first, and
// a violation or several Medicare payers do not make it return false; the caller judges those.
// False means that the table could not be built.
bool EligibilityPrepareRun::BuildEligibilityProcessTable(TEligibilityPrepareRequest& request,
                                                         bool& multipleMedicarePayers,
                                                         TRestrictedPrepareViolationInfo& violation,
                                                         TSeparateFilePrepareAnsiVersionInfo& versionChoice) {
  multipleMedicarePayers = false;
  violation = {};
  versionChoice = {};
  host_.Log(std::string("Creating ") + kind_.word + " eligibility/benefit request prepare process table");
  const std::string path = ProcessTablePath();
  // An earlier run may have kept its table, and this one has to start empty.
  removeFile(path + ".DBF");
  removeFile(path + ".MDX");
  const DATA4 created = d4create(session_, path.c_str(), EligibilityProcessFields(), EligibilityProcessTags());
  if (created == 0 || d4close(created) != 0) return false;
  // Opened exclusive without its index: the appends leave the tag alone until the one reindex.
  const int autoOpen = code4autoOpen(session_, 0);
  // Both settings belong to the whole session, so the former values are put back straight after
  // the open, before its result is tested.
  const int access = code4accessMode(session_, 1);
  const DATA4 process = d4open(session_, (path + ".DBF").c_str());
  code4autoOpen(session_, autoOpen);
  code4accessMode(session_, access);
  if (process == 0) return false;

  // An empty filter lets everything through.
  const std::string lobFilter = common::Trim(request.Lob.Get());
  const std::string payerFilter = common::Trim(request.PayerID.Get());
  const bool includeErrors = request.IncludeErrors != 0;

  // First pass: the requests of location "EL" in number order.
  const TAG4 elOnly = d4tag(requests_, "EL_ONLY");
  if (elOnly == 0) {
    d4close(process);
    return false;
  }
  d4tagSelect(requests_, elOnly);
  // The shared handle may have been open since before other workstations' appends.
  d4refresh(requests_);
  const prepcore::BoundTable header(session_, requests_);
  std::vector<Selected> selected;
  for (int rc = d4top(requests_); rc == 0; rc = d4skip(requests_, 1)) {
    const std::string status = header.Text("E_STATUS");
    if (!(status == "CLN" || (includeErrors && status == "ERR"))) continue;
    const std::string lob = header.Text("E_LOB");
    if (!lobFilter.empty() && lob != lobFilter) continue;
    const std::string source = header.Text("E_ISID01");
    const bool isPayer = IsPayerInformationSource(header.Text("E_ISIDCD"), header.Text("E_ISIDQ01"));
    // A source that is no payer never passes a payer filter. With the extension ignored, filter
    // 11111 also takes source 11111AB, because only the first five characters are compared.
    if (!payerFilter.empty() &&
        !(isPayer && (source == payerFilter ||
                      (settings_.ignorePayerExtension && source.substr(0, 5) == payerFilter))))
      continue;
    Selected s;
    s.record = d4recNo(requests_);
    s.number = header.Whole("E_REQNUM");
    s.lob = lob;
    s.isPayer = isPayer;
    s.source = source;
    // Left empty for other kinds of source, so that their IDs cannot match the payer of a
    // restriction.
    s.payer = isPayer ? source : std::string();
    selected.push_back(std::move(s));
  }

  // Each request's ANSI information, and the version choice over them.
  prepcore::PrepareTableSet tables;
  // Stays 0 when the table is missing or cannot be opened. That does not stop the run: the
  // versions are then worked out without a submitter table.
  DATA4 submit = 0;
  try {
    if (prepcore::PrepareTableExists(folders_.data, "SUBMIT"))
      submit = prepcore::OpenPrepareTable(session_, folders_.data, "SUBMIT", "BY_TYLOBPY", tables).data;
  } catch (const prepcore::PrepareAbort&) {
    code4errorCode(session_, 0);
  }
  EligibilityVersionSources sources;
  sources.rules = &settings_.versionRules;
  sources.separateFile = settings_.separateFile;
  sources.separateAddenda = settings_.separateAddenda;
  sources.submit = submit;
  sources.submitterType = kind_.submitterType;
  for (Selected& s : selected) s.ansi = RequestAnsiVersion(sources, s.lob, s.source, request.Head.RunDateTime);
  tables.CloseAll();
  d4tagSelect(requests_, elOnly);

  std::set<std::string> versions;
  for (const Selected& s : selected) versions.insert(s.ansi.AnsiVersion);
  // Only two mixes are narrowed to one version. 004010A1 beside a 5010 version keeps 004010A1 if
  // some request wants a separate file; otherwise, with a 5010 version present, the first request
  // wanting separate addenda decides. A mix that fits neither case goes on whole.
  if (versions.size() >= 2) {
    std::vector<const Selected*> byText;
    for (const Selected& s : selected) byText.push_back(&s);
    // The numbers are compared as text, so request 10 comes before request 9, and of these two the
    // version of request 10 would be kept.
    std::stable_sort(byText.begin(), byText.end(), [](const Selected* a, const Selected* b) {
      return std::to_string(a->number) < std::to_string(b->number);
    });
    const bool any5010 = std::any_of(versions.begin(), versions.end(), is5010);
    std::string kept;
    if (versions.count("004010A1") != 0 && any5010 &&
        std::any_of(byText.begin(), byText.end(), [](const Selected* s) { return s->ansi.SeparateFile; }))
      kept = "004010A1";
    if (kept.empty() && any5010)
      for (const Selected* s : byText)
        if (s->ansi.SeparateAddenda) {
          kept = s->ansi.AnsiVersion;
          break;
        }
    if (!kept.empty()) {
      versionChoice.Chosen = true;
      versionChoice.AnsiVersion = kept;
      // Nothing has been locked or changed yet, so the requests dropped here simply stay in EL for
      // a later run. The pointers in byText no longer hold after this.
      std::erase_if(selected, [&](const Selected& s) { return s.ansi.AnsiVersion != kept; });
    }
  }

  // The restricted list: the setting and the separate-prepare submitters joined, then direct-to-CMS.
  std::string restricted = settings_.restrictedLobsAndPayers;
  // The lists open and close with a bar. Dropping the closing one lets the two share a bar:
  // "|COM|22222|A|" and "|MCB||A|" become "|COM|22222|A|MCB||A|".
  if (!restricted.empty() && !settings_.separatePrepareSubmitters.empty()) restricted.pop_back();
  restricted += settings_.separatePrepareSubmitters;
  // Adds the whole Medicare line of business, with an empty payer, unless it is the only one
  // configured and there is nothing to separate it from. For the institutional kind an empty list
  // becomes "|MCA||A|".
  if (settings_.directToCms &&
      !(settings_.lobCodes.size() == 1 && settings_.lobCodes.front() == kind_.medicareLob)) {
    if (restricted.empty()) restricted = "|";
    restricted += std::string(kind_.medicareLob) + "||A|";
  }
  const std::vector<PrepareRestriction> restrictions = ParsePrepareRestrictions(restricted);

  // Second pass: each request locked (held until the run ends) and appended.
  const std::string runDate = dateText(request.Head.RunDateTime);
  std::string firstMedicarePayer;
  long rows = 0;
  bool ok = true;
  for (const Selected& s : selected) {
    if (d4go(requests_, s.record) != 0) {
      ok = false;
      break;
    }
    // A request held by another workstation does not fail the build: its row is still added, with
    // LOCKED set to F.
    const bool locked = d4lock(requests_, s.record) == 0;
    if (!locked) code4errorCode(session_, 0);
    // The row as it stands under the lock.
    d4go(requests_, s.record);
    // From here on ok is chained with &&, so the first failed assignment skips the rest and
    // d4append is not reached.
    ok = d4appendStart(process, 0) == 0 && d4blank(process) == 0 && f4assign(d4field(process, "E_SORT"), "000") == 0;
    for (const char* name : kCopiedFields)
      ok = ok && f4assignField(d4field(process, name), d4field(requests_, name)) == 0;
    // E_RECNO keeps the way back to the request row. REQUESTED starts as F and the trace as blank;
    // UpdateEligibilityRequestDetails reads both again after the library call and moves only rows
    // whose REQUESTED has become true.
    ok = ok && f4assignLong(d4field(process, "E_RECNO"), s.record) == 0 &&
         f4assign(d4field(process, "ISPAYER"), s.isPayer ? "T" : "F") == 0 &&
         f4assign(d4field(process, "E_TRACENO"), "") == 0 && f4assign(d4field(process, "E_PROCDATE"), "") == 0 &&
         f4assign(d4field(process, "REQDATE"), runDate.c_str()) == 0 &&
         f4assign(d4field(process, "LOCKED"), locked ? "T" : "F") == 0 &&
         f4assign(d4field(process, "REQUESTED"), "F") == 0 && f4assignLong(d4field(process, "SUBBRK"), 0) == 0 &&
         f4assignLong(d4field(process, "PRVBRK"), 0) == 0 && f4assignLong(d4field(process, "ERRCODE"), 0) == 0 &&
         d4append(process) == 0;
    if (!ok) break;
    ++rows;

    if (s.isPayer && s.lob == kind_.medicareLob) {
      // With the extension ignored, 11111AB and 11111CD count as one Medicare payer; otherwise
      // they are two and set the flag.
      const std::string id = settings_.ignorePayerExtension ? s.payer.substr(0, 5) : s.payer;
      if (firstMedicarePayer.empty())
        firstMedicarePayer = id;
      else if (id != firstMedicarePayer)
        multipleMedicarePayers = true;
    }

    // Looks from narrow to wide: the full payer ID, then its first five characters, then an entry
    // for the line of business alone.
    const PrepareRestriction* hit = FindPrepareRestriction(restrictions, s.lob, s.payer);
    if (hit == nullptr && s.payer.size() > 5) hit = FindPrepareRestriction(restrictions, s.lob, s.payer.substr(0, 5));
    if (hit == nullptr) hit = FindPrepareRestriction(restrictions, s.lob, "");
    // A hit is no violation if the filters already single it out. For an entry MCA with payer
    // 11111, the filters MCA and 11111 pass, while MCA alone does not, as the other payers would
    // then share the file. Among several violations the one with the longer payer is reported.
    if (hit != nullptr &&
        (s.lob != lobFilter || (!hit->payer.empty() && hit->payer != payerFilter.substr(0, hit->payer.size()))) &&
        (!violation.Found || hit->payer.size() > violation.PayerID.size())) {
      violation.Found = true;
      violation.LOB = hit->lob;
      violation.PayerID = hit->payer;
    }
    // Gives the host a turn every 50 rows, so a long build does not hold it up; a cancel arriving
    // here only sets the flag, and the build runs on.
    if (rows % 50 == 0) host_.Breathe();
  }
  // Closing writes out what is still buffered, so a failure here counts as a failed build.
  if (d4close(process) != 0) ok = false;
  if (!ok) return false;

  // With its production index, whatever the session's own habit.
  const int accessAgain = code4accessMode(session_, 1);
  const int autoAgain = code4autoOpen(session_, 1);
  const DATA4 indexed = d4open(session_, (path + ".DBF").c_str());
  code4autoOpen(session_, autoAgain);
  code4accessMode(session_, accessAgain);
  if (indexed == 0) return false;
  // No index here means that the production index did not come with the table, and there would be
  // nothing to rebuild.
  if (d4index(indexed, nullptr) == 0) {
    d4close(indexed);
    return false;
  }
  const bool reindexed = d4reindex(indexed) == 0;
  if (d4close(indexed) != 0 || !reindexed) return false;
  // Set only once the table is complete. The caller takes a count of 0 as nothing to prepare and
  // then skips the library.
  request.ProcessRowCount = static_cast<std::int32_t>(rows);
  request.ProcessTableName.Set(kind_.processTable);
  return true;
}

// Runs the library over the process table, passes its progress to the host and turns its failures
// into messages. Only the code is returned: undoing the journal and cleaning up remain the
// caller's work.
std::int32_t EligibilityPrepareRun::CallEligibilityRequestLibrary(TEligibilityPrepareRequest& request) {
  host_.Log(std::string("Calling ") + kind_.word + " eligibility/benefit request library routine ...");
  EligibilityStatusCallback progress;
  progress.user = this;
  // The lambda captures nothing, so the run reaches it through the user pointer. Its Breathe call
  // is where a user's cancel can arrive while the library is at work.
  progress.code = [](void* user, TEligibilityPrepareStatus* status) {
    auto* run = static_cast<EligibilityPrepareRun*>(user);
    run->host_.Progress(*status);
    run->host_.Status(common::Trim(status->Message.Get()));
    run->host_.Breathe();
  };
  // Set exactly around the call, because Cancel uses it to tell whether there is a library run to
  // stop.
  libraryRunning_ = true;
  const EligibilityLibraryResult result = CallPrepareEligibilityRequest(request, progress);
  libraryRunning_ = false;
  const std::string& support = settings_.supportSentence;
  switch (result.failure) {
    case EligibilityLibraryFailure::NotLoaded:
      host_.Show("Unable to load eligibility/benefit request prepare library. The request file has not been created. " +
                     support,
                 MessageKind::error);
      // The load failures differ only in their message and share this code, so the caller handles
      // them alike.
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::NoExports:
      host_.Show("Unable to retrieve function addresses from eligibility/benefit request prepare library. The "
                 "eligibility/benefit request file has not been created. " +
                     support,
                 MessageKind::error);
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::Unexpected:
      host_.Show("Unable to locate and/or load the eligibility/benefit request prepare library. The request file has "
                 "not been created. " +
                     support,
                 MessageKind::error);
      return kEligibilityLibraryMissing;
    case EligibilityLibraryFailure::None:
      break;
  }
  // Done and cancelled get no message here; RunEligibilityRequestPrepare reports both at its end.
  if (result.code != kEligibilityDone && result.code != kEligibilityCancelled)
    host_.Show("Error during eligibility/benefit request file preparation [" + result.message + "]. " +
                   "The eligibility/benefit request file has not been created. " + support,
               MessageKind::error);
  return result.code;
}

// Moves the requests the library marked from EL to TR. It stops at the first failure and may leave
// some rows moved already; the caller undoes those from the journal, so false must be followed by
// rollBackRun.
bool EligibilityPrepareRun::UpdateEligibilityRequestDetails(TEligibilityPrepareRequest& request) {
  host_.Log(std::string("Updating ") + kind_.word + " prepared eligibility/benefit request details");
  host_.Status("Updating prepared eligibility/benefit requests ...");
  const DATA4 process = d4open(session_, (ProcessTablePath() + ".DBF").c_str());
  if (process == 0) {
    code4errorCode(session_, 0);
    host_.Log("ERROR: Unable to open process requests table.");
    return false;
  }
  bool ok = true;
  try {
    const TAG4 elOnly = d4tag(requests_, "EL_ONLY");
    d4tagSelect(requests_, elOnly);
    const std::string procDate = dateText(request.Head.RunDateTime);
    const prepcore::BoundTable row(session_, process);
    for (int rc = d4top(process); ok && rc == 0; rc = d4skip(process, 1)) {
      // A request the library did not take stays in EL unchanged and can be prepared again.
      if (f4true(row.Field("REQUESTED")) == 0) continue;
      const long number = row.Whole("E_REQNUM");
      // The search goes through the EL tag, so a request that has left EL since the build is not
      // found, and the whole update fails.
      if (elOnly == 0 || d4seekDouble(requests_, static_cast<double>(number)) != 0) {
        code4errorCode(session_, 0);
        host_.Log(std::string("ERROR: Unable to locate ") + kind_.word + " eligibility/benefit record [Request = " +
                  std::to_string(number) + "].");
        ok = false;
        break;
      }
      const long rec = d4recNo(requests_);
      const std::string trace = row.Text("E_TRACENO");
      std::vector<std::string> before;
      // Read before any assignment, as the assignments below overwrite the same record buffer.
      for (const char* name : kMovedFields) before.push_back(rawText(requests_, name));
      const std::string note = moveNote(rec, number, trace, before);
      // A note the journal cannot hold (a tab in a field) fails the update as a whole.
      ok = std::count(note.begin(), note.end(), '\t') == static_cast<long>(2 + std::size(kMovedFields)) &&
           journal_.Note(note);
      // The note comes before the write. A run that dies between the two leaves a note whose row
      // is still in EL, which the put-back skips; the other way round, a moved row could not be
      // undone. The trace written is the one in the note, by which the put-back knows its move.
      ok = ok && f4assign(d4field(requests_, "E_LOCATION"), "TR") == 0 &&
           f4assign(d4field(requests_, "E_PROCDATE"), procDate.c_str()) == 0 &&
           f4assign(d4field(requests_, "E_TRACENO"), trace.c_str()) == 0 && d4write(requests_, rec) == 0;
    }
    // The caller commits the journal on success, and after that nothing can be undone, so the rows
    // are flushed first.
    if (ok && d4flush(requests_) != 0) ok = false;
    if (!ok && code4errorCode(session_, -5) != 0) {
      host_.Log(std::string("ERROR: Unexpected exception updating ") + kind_.word +
                " eligibility/benefit request table records [rc = " + std::to_string(code4errorCode(session_, 0)) +
                "].");
    }
  } catch (...) {
    host_.Log(std::string("ERROR: Unexpected exception updating ") + kind_.word +
              " eligibility/benefit request table records [rc = " + std::to_string(code4errorCode(session_, 0)) + "].");
    ok = false;
  }
  d4close(process);
  return ok;
}

// Does nothing and returns true when no journal is open. Otherwise it puts back the moves noted so
// far, without logging each one.
bool EligibilityPrepareRun::rollBackRun() {
  if (!journal_.Active()) return true;
  const bool done = journal_.RollBack([&](const common::RequestFileRun& run) {
    return putBackMovedRequests(session_, requests_, run, kind_.word, nullptr);
  });
  code4errorCode(session_, 0);
  return done;
}

// Gives up the request locks held since the build in either case; keepTable decides only whether
// the table and its index are deleted.
bool EligibilityPrepareRun::FinishEligibilityProcessTable(TEligibilityPrepareRequest&, bool keepTable) {
  host_.Log(std::string("Removing ") + kind_.word + " eligibility/benefit request prepare process table");
  bool ok = d4unlock(requests_) == 0;
  if (!keepTable) {
    removeFile(ProcessTablePath() + ".DBF");
    removeFile(ProcessTablePath() + ".MDX");
  }
  code4errorCode(session_, 0);
  return ok;
}

// True means that the run came to its end, even with nothing to prepare or every request skipped;
// false means that it was cancelled, refused or failed. The order matters: recovery, the check for
// an existing file, the build, the journal, the library, the moves, the commit.
bool EligibilityPrepareRun::RunEligibilityRequestPrepare(TEligibilityPrepareRequest& request) {
  cancelled_ = false;
  libraryDone_ = false;
  // Taken once and used for the version choice, REQDATE and E_PROCDATE, so a run that passes
  // midnight still carries one date.
  request.Head.RunDateTime = platform::delphi::Now();
  request.ProcessRowCount = 0;
  request.WrittenCount = 0;
  request.SkippedCount = 0;
  const TAG4 rememberedTag = d4tagSelected(requests_);
  const auto restoreTag = [&] { d4tagSelect(requests_, rememberedTag); };

  // A run that died half-way is rolled back first: its file goes, its requests wait again.
  const auto log = [this](std::string_view text) { host_.Log(text); };
  // Done before the test for an existing file, because recovery may remove the file of the dead
  // run and the user need not be asked about it. Only a live run stops this one.
  if (RecoverInterruptedEligibilityPrepare(kind_, session_, requests_, folders_.data, folders_.server, log) ==
      common::DeadRunRecovery::live) {
    host_.Show("Another eligibility/benefit request prepare operation is still in progress. Please try again "
               "later.",
               MessageKind::warning);
    return false;
  }

  // A file still waiting to be sent would be lost with the requests it holds.
  const std::string file = RequestFilePath(request);
  if (platform::fileExists(file)) {
    if (!host_.AskYesNo("The eligibility/benefit request file [" + common::Trim(request.RequestFileName.Get()) +
                        "] already exists in the server folder and may not have been transmitted yet. Replace it "
                        "with a new request file?"))
      return false;
    // The library writes a new file and renames it over this one: the old
    // file's mode does not matter, and a link under its name is replaced,
    // never followed.
  }

  host_.Log("");
  host_.Log(std::string("Starting ") + kind_.word + " eligibility/benefit request prepare operation");
  host_.Log(request.TestSubmission != 0 ? "  Status: TEST" : "  Status: PRODUCTION");
  host_.Log(request.IncludeErrors != 0 ? "  Include Error Requests: YES" : "  Include Error Requests: NO");
  const std::string lob = common::Trim(request.Lob.Get()), payer = common::Trim(request.PayerID.Get());
  host_.Log(lob.empty() && payer.empty() ? "  LOB/Payer: INCLUDE ALL" : "  LOB/Payer: " + lob + "/" + payer);

  host_.Status("Building eligibility/benefit request process table ...");
  host_.Breathe();
  bool multiple = false;
  TRestrictedPrepareViolationInfo violation;
  TSeparateFilePrepareAnsiVersionInfo choice;
  bool built = false;
  try {
    built = BuildEligibilityProcessTable(request, multiple, violation, choice);
  } catch (...) {
    host_.MarkDatabaseError();
    host_.Show("An unexpected exception error has occurred during prepare process table creation. " +
                   settings_.consistencySentence + " " + settings_.exitAdvice + " " + settings_.supportSentence +
                   " No eligibility/benefit requests have been prepared for transmission.",
               MessageKind::error);
  }
  // Every way out after the build passes through here, so that the locks are released and the
  // caller's tag is selected again. An exception is caught, to let the tag still be restored.
  const auto finish = [&](bool keep) {
    try {
      FinishEligibilityProcessTable(request, keep);
    } catch (...) {
      host_.MarkDatabaseError();
      host_.Show("An unexpected exception error has occurred during prepare process table removal. " +
                     settings_.consistencySentence + " " + settings_.exitAdvice + " " + settings_.supportSentence +
                     " Eligibility/benefit request preparation was completed prior to this error.",
                 MessageKind::error);
    }
    restoreTag();
  };
  if (!built) {
    abortText();
    finish(false);
    return false;
  }
  if (violation.Found) {
    abortText();
    // Called before the message, so other workstations are not kept from the records while it
    // waits for the user.
    finish(false);
    std::string text = "Requests for LOB = \"" + violation.LOB + "\"";
    if (!violation.PayerID.empty()) text += " and Payer = \"" + violation.PayerID + "\"";
    text +=
        " are currently eligible for preparation. These eligibility/benefit requests must be prepared and sent in a "
        "separate transmission. Please use the 'Include Eligibility/Benefit Requests Matching' filter options to "
        "prepare these requests separately. Once this request file is sent, a separate file may be prepared for the "
        "remaining eligible requests. The eligibility/benefit request file has not been prepared.";
    host_.Show(text, MessageKind::warning);
    return false;
  }
  if (multiple && settings_.disallowMultipleMedicarePayers) {
    abortText();
    finish(false);
    host_.Show(
        "Requests from multiple Medicare payers are currently eligible for preparation. Requests for only a single "
        "Medicare payer are permitted in each request file. Please use the 'Include Eligibility/Benefit Requests "
        "Matching' filter options to prepare requests for each Medicare payer separately. The eligibility/benefit "
        "request file has not been prepared.",
        MessageKind::error);
    return false;
  }
  // Only a notice: the other versions have already been taken out of the table, and the run goes
  // on with the rest.
  if (choice.Chosen)
    host_.Show("The requests eligible for preparation represent multiple ANSI versions which cannot be included in the "
               "same physical transmission file. Only requests to be prepared in ANSI version " +
                   choice.AnsiVersion +
                   " will be included in this transmission file. After submitting this file, perform this operation "
                   "again to prepare the remaining eligible requests.",
               MessageKind::warning);

  bool complete = false;
  bool updateFailed = false;
  std::int32_t result = kEligibilityDone;
  // With no rows the run counts as complete, and neither the journal nor the library is touched.
  if (request.ProcessRowCount == 0) {
    complete = true;
  } else {
    host_.Breathe();
    const auto updateError = [&] {
      host_.Show("An error has occurred during eligibility/benefit request processing. " +
                     settings_.consistencySentence + " " + settings_.exitAdvice + " " + settings_.supportSentence +
                     "The eligibility/benefit request file has not been prepared.",
                 MessageKind::error);
    };
    // From before the file is written until every move to "TR" is on disk,
    // the journal ties them: a run that dies between is rolled back.
    if (!cancelled_ && !journal_.Begin(EligibilityPrepareJournalPath(kind_, folders_.data), file)) {
      host_.Log("ERROR: Unable to write the eligibility/benefit request prepare journal.");
      abortText();
      updateError();
      updateFailed = true;
    } else if (!cancelled_) {
      host_.ArmLibraryCancel(true);
      result = CallEligibilityRequestLibrary(request);
      // From now on Cancel has no effect. The file is written, and stopping halfway through the
      // moves would part it from its requests.
      libraryDone_ = true;
      host_.ArmLibraryCancel(false);
      // The library's answer replaces the flag: a cancel that came too late for it is dropped, and
      // the run carries on to the end.
      cancelled_ = result == kEligibilityCancelled;
      if (result != kEligibilityDone) {
        // No request has been moved yet, so this only ends the journal and has no rows to put
        // back.
        rollBackRun();
      } else {
        // A file without requests is not left in the server folder. No row will move, so the
        // journal can be closed at once.
        if (request.WrittenCount == 0) {
          removeFile(file);
          complete = journal_.Commit();
        } else {
          // The commit comes last, after the flushed update, and counts as part of it: if it
          // fails, the moves are rolled back as well.
          complete = UpdateEligibilityRequestDetails(request) && journal_.Commit();
          if (!complete) {
            // The file goes, and so does every move to "TR": the next run sends them all.
            updateFailed = true;
            abortText();
            // Runs while the record locks are still held; they are released only afterwards, and
            // before the error message waits for the user.
            rollBackRun();
            d4unlock(requests_);
            updateError();
          }
          host_.Log(std::string(kind_.word) + " eligibility/benefit request prepare results:");
          // WrittenCount still holds the library's figure after a rollback, so a failed update has
          // to be logged as 0.
          host_.Log("  Submitted " + std::to_string(complete ? static_cast<int>(request.WrittenCount) : 0) +
                    " eligibility/benefit requests");
          host_.Log("  Skipped " + std::to_string(static_cast<int>(request.SkippedCount)) +
                    " eligibility/benefit requests");
        }
      }
    }
  }

  if (complete) {
    const int written = request.WrittenCount;
    host_.Status(written == 0   ? "Eligibility/benefit request complete (no requests processed)"
                 : written == 1 ? "Eligibility/benefit request complete (1 request processed)"
                                : "Eligibility/benefit request complete (" + std::to_string(written) +
                                      " requests processed)");
    // The table also stays after a success; the next build removes it.
    finish(true);
  } else {
    // A library failure or a failed update keeps the table for the error report.
    finish(!cancelled_ && (updateFailed || result != kEligibilityDone));
  }

  if (cancelled_) {
    host_.Status("Eligibility/benefit request operation cancelled");
    host_.Progress(TEligibilityPrepareStatus{});
    host_.Show("The eligibility/benefit request prepare operation has been cancelled at the user's request. No "
               "requests have been prepared for transmission.",
               MessageKind::information);
    return false;
  }
  if (!complete) return false;
  const int written = request.WrittenCount, skipped = request.SkippedCount;
  // The empty table comes first, since its skipped count is 0 too and would otherwise be reported
  // as a success.
  if (request.ProcessRowCount == 0)
    host_.Show("There are no eligibility/benefit requests meeting the specified criteria that are eligible for "
               "preparation.",
               MessageKind::warning);
  else if (skipped == 0)
    host_.Show("The eligibility/benefit request prepare operation has completed successfully.",
               MessageKind::information);
  else if (written > 0)
    host_.Show("The eligibility/benefit request prepare operation has completed successfully, however, not all "
               "eligible requests were prepared. Review the error report for more information.",
               MessageKind::warning);
  else
    host_.Show("None of the eligible requests could be prepared. Review the error report for more information.",
               MessageKind::error);
  return true;
}

}  // namespace eligibility
