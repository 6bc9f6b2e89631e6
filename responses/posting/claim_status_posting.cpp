/*
 * Runs a helper program that turns an archived 277 file into import lines, matches each response
 * to a claim by trace number and records the outcome on the claim, in a history table and in a
 * working posting table. A Posting object handles one file: Run opens the shared claims table and
 * cleans up, while Post takes the steps in order. Responses are first parsed into memory and
 * flagged, then written as posting rows while their claims are locked; only after that are claims
 * and history changed, with the posting rows as input. The detail copy comes last, once the
 * posting table is closed. A step that cannot go on sets the shared abort flag and reason, or
 * throws to Run.
 */
#include "responses/posting/claim_status_posting.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"
#include "platform/process/command_line.h"
#include "platform/profile/profile.h"
#include "platform/safefile/followed_read.h"
#include "responses/archives/response_archive.h"
#include "responses/posting/response_fields.h"

namespace responses {

namespace {

using common::Trim;
using platform::MessageKind;

constexpr std::size_t kTraceWidth = 20;
constexpr const char* kImportFile = "AI277TMP.TXT";

// Cuts as well as fills: a text longer than the width would lose its tail, so seekTrace checks the
// length first. "12345" at width 20 becomes those five digits and 15 blanks.
std::string padded(const std::string& text, std::size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// A trace number longer than the key never matches: it is no claim's.
bool seekTrace(dbaccess::TCBTable& claims, const std::string& trace) {
  // An empty trace is turned away before the seek, because padding would make it a key of 20
  // blanks. On success the claims table stands on the claim found, which the callers rely on to
  // lock or read it.
  return !trace.empty() && trace.size() <= kTraceWidth && claims.Seek(padded(trace, kTraceWidth));
}

// A missing file is no error. One that is there but cannot be deleted throws, so a caller that
// gets past this call knows the old file is gone.
void removeIfThere(const std::string& path) {
  const std::string resolved = platform::resolvePath(path);
  std::error_code ec;
  if (platform::fileExists(resolved) && !std::filesystem::remove(resolved, ec))
    throw std::runtime_error("Unable to delete " + resolved);
}

// Far more than one response file holds.
constexpr std::size_t kResponseFileReadCap = std::size_t{512} << 20;

// Throws rather than returning a partial or empty text; ArchiveDetail turns that exception into
// its own abort reason.
std::string readWhole(const std::string& path) {
  platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, kResponseFileReadCap);
  if (!read.ok()) throw std::runtime_error("Unable to read " + path);
  return std::move(read.bytes);
}

// The identification text of a response that cannot be posted as it stands.
std::string identificationText(const TAnsi277ResponseInfo& r) {
  // Fields 22 and 28 start the subscriber and patient names, as AppendPostingRow uses them. If the
  // trace and both of these are blank, the response names no claim at all and gets the other
  // wording.
  const bool named = !Trim(r.TraceNumber()).empty() || !Trim(r.Field(22)).empty() || !Trim(r.Field(28)).empty();
  std::string text = named ? "Unable to uniquely identify the claim" : "No claim responses (error at higher level)";
  const std::string& date = r.Field(1);
  const std::string& time = r.Field(2);
  // Rearranges YYYYMMDD to MM/DD/YYYY; a text shorter than 8 characters is shown as it came, since
  // the later substr calls could throw on it.
  const std::string shownDate =
      date.size() >= 8 ? date.substr(4, 2) + "/" + date.substr(6, 2) + "/" + date.substr(0, 4) : date;
  // "0930" is shown as "09:30" and "09" as "09:". The size test also keeps substr(2, 2) from
  // throwing on a text of fewer than two characters.
  text += " ... see report dated " + shownDate + " " + time.substr(0, std::min<std::size_t>(2, time.size())) + ":" +
          (time.size() > 2 ? time.substr(2, 2) : std::string()) + " (ISA: " + r.Field(3) + " ; GS: " + r.Field(4) +
          " ; ST: " + r.Field(5) + ")";
  return text;
}

// The posting of one file: the steps in order, sharing their state.
class Posting {
 public:
  // The core, interaction and services are kept as references and must outlive the object; the
  // archive name is its own copy.
  Posting(core::Core& core, platform::UserInteraction& interaction, const PostingServices& services, bool inst,
          std::string archiveName, bool interactive)
      : core_(core),
        ui_(interaction),
        services_(services),
        inst_(inst),
        archiveName_(std::move(archiveName)),
        interactive_(interactive),
        archive_(core, interaction, archiveServices(), ResponseKind::ClaimStatus277, inst) {}

  // No exception thrown by the posting leaves this method: it becomes a message and a false
  // result, and the unlocking and closing below still run.
  bool Run() {
    const std::uint8_t slot = inst_ ? core::kSharedBCClaim : core::kSharedBSClaim;
    bool opened = false;
    bool result = false;
    try {
      opened = core::OpenSharedTable(slot);
      claims_ = core::SharedTable(slot);
      result = Post();
    } catch (...) {
      Message("Unexpected exception posting the selected ANSI-277 claim status response file. The selected ANSI-277 "
              "file may be corrupted.");
      result = false;
    }
    // The flag is still set here only when Post was left by an exception after a claim lock was
    // tried; Post's own unlock clears it. A failure to unlock is swallowed so that the table is
    // still closed.
    if (claimsLocked_ && claims_) {
      try {
        claims_->Unlock();
      } catch (...) {
      }
    }
    // Closed only if OpenSharedTable returned true, so a false result leaves the shared table as
    // it is.
    if (opened) core::CloseSharedTable(slot);
    return result;
  }

 private:
  void Log(const std::string& msg) { WriteResponseArchiveLog(core_, inst_, msg); }

  void Message(const std::string& msg, MessageKind kind = MessageKind::error, bool databaseError = false) {
    ShowResponseArchiveMessage(core_, ui_, msg, kind, platform::Button::ok, 0, inst_, interactive_, databaseError);
  }

  // The hook is optional. If it throws, the write it announces does not happen, which lets a
  // caller stop a posting at a chosen point.
  void Before(const char* step) {
    if (services_.beforeWrite) services_.beforeWrite(step);
  }

  std::string PostingTableName() const { return inst_ ? "BCA277PR" : "BSA277PR"; }
  std::string HistoryTableName() const { return inst_ ? "BCRSPNS" : "BSRSPNS"; }

  // Returns false for a reported failure and throws for an unexpected one. Before PostResponses no
  // claim field is changed, so a failure up to there leaves the claims as they were apart from
  // locks.
  bool Post() {
    const std::string persist = core::ComposeSupportPersistText(core_.settings);
    // Taken once, so that all rows of this run, in the posting table and the history alike, carry
    // the same date and time.
    today_ = platform::delphi::Date();
    time_ = platform::delphi::FormatDateTime("hhnnss", platform::delphi::Now());
    Log("");
    Log(std::string("Starting ") + (inst_ ? "Institutional" : "Professional") + " claim status response " +
        "posting operation");
    const std::string archive = archive_.ArchiveFolder(), priv = core_.folders.PrivateDir;
    if (archive.empty() || priv.empty() || !platform::folderExists(archive) || !platform::folderExists(priv)) {
      Message("Unable to locate critical archive directories. " + persist);
      return false;
    }
    // The name is joined to the folder as it stands, so it has to pass as a plain file name before
    // the file is looked for.
    if (!platform::isPlainFileName(archiveName_) || !platform::fileExists(archive + archiveName_)) {
      Message("Unable to locate the selected ANSI-277 claim status response file. Perform a refresh on the claim "
              "status response log to insure that you are viewing an accurate listing of the archived files. " +
              persist);
      return false;
    }
    if (!Import(archive)) return false;
    Preprocess();
    CreatePostingTable();
    FillPostingTable();
    // FillPostingTable must have locked every claim it matched before the first one is changed;
    // one refused lock means that none is posted.
    if (!abort_) PostResponses();
    // Also runs after an abort. The claims table is shared, so its locks are released and the
    // index tag that was selected before FillPostingTable is put back. Clearing the flag keeps Run
    // from unlocking again.
    if (claims_) {
      claims_->Unlock();
      claimsLocked_ = false;
      claims_->SetTag(savedTag_);
    }
    // ArchiveDetail reads the table's DBF as an ordinary file, so the exclusively opened table is
    // closed before that.
    posting_.Close();
    if (!abort_) ArchiveDetail();
    // Tested again because ArchiveDetail can set the flag itself, after the claims have been
    // posted.
    if (abort_) {
      Message("Unable to post responses for the selected ANSI-277 claim status response file. " + reason_,
              MessageKind::error, reasonIsDatabaseError_);
      return false;
    }
    Log("Claim status response posting results:");
    Log("  Posted " + std::to_string(posted_) + " claim status responses");
    Log("  Skipped " + std::to_string(skipped_) + " claim status responses");
    Log("Claim status response posting operation has completed successfully.");
    if (interactive_) {
      std::string text = "The claim status response posting operation has completed successfully. ";
      // With 3 posted and 2 skipped the text reads "only 3 of the total 5 responses".
      if (skipped_ > 0 && posted_ > 0)
        text += "However, only " + std::to_string(posted_) + " of the " + "total " + std::to_string(posted_ + skipped_) +
                " responses could be posted to claims. Refer to " + "the post report for more information.";
      else if (skipped_ > 0)
        text += "However, none of the responses could be posted. Refer to the post report for more information.";
      else
        text += "All responses were posted to their respective claims.";
      ui_.message(text, MessageKind::information);
    }
    return true;
  }

  bool Import(const std::string& archive) {
    const std::string importFile = core_.folders.PrivateDir + kImportFile;
    // The old import file has to go first: its existence after the run is taken as proof that this
    // run produced it.
    removeIfThere(importFile);
    Log("Generating claim status response import file");
    // This value appears in the error message if the run fails without setting an exit code.
    std::uint32_t code = 99;
    const std::vector<std::string> arguments{core_.folders.InstallDir + "STARPT77.EXE",
                                             platform::resolvePath(archive + archiveName_), importFile, "/IMPORT"};
    const bool ran = services_.run(core_, platform::buildCommandLine(arguments), core_.settings.MaxWaitSTARPT77, code);
    // All three are required: the program ran, it returned 0 and the import file exists.
    if (!ran || code != 0 || !platform::fileExists(importFile)) {
      Message("Unable to generate import file for the selected ANSI-277 claim status response file. The selected "
              "ANSI-277 file may be corrupted. [Error Code = " + std::to_string(code) + "]");
      return false;
    }
    Log("Loading claim status response import file to memory");
    std::istringstream in(platform::ReadRegularFileFollowingLinks(importFile, kResponseFileReadCap).bytes);
    std::string line;
    while (std::getline(in, line)) {
      // Blank lines make no response and so take no response number.
      if (Trim(line).empty()) continue;
      responses_.emplace_back();
      ParseResponseLine(line, responses_.back());
    }
    return true;
  }

  // Flags responses whose trace number cannot single out a claim. With traces A, B, A, both A
  // responses lose Unique and the second also loses Postable, while B is untouched. The first A
  // can therefore still reach its claim, but as one needing attention. Must run before
  // FillPostingTable, which copies the flags into the rows.
  void Preprocess() {
    Log("Preprocessing claim status responses");
    std::map<std::string, std::size_t> count;
    // Counted in a pass of its own, because the first of several equal traces must already be
    // known as a duplicate when the second pass reaches it.
    for (const TAnsi277ResponseInfo& r : responses_) ++count[r.TraceNumber()];
    std::map<std::string, bool> seen;
    for (TAnsi277ResponseInfo& r : responses_) {
      if (r.TraceNumber().empty()) r.Postable = false;
      if (count[r.TraceNumber()] > 1) {
        r.Unique = false;
        if (seen[r.TraceNumber()]) r.Postable = false;
        seen[r.TraceNumber()] = true;
      }
    }
  }

  void CreatePostingTable() {
    const std::string name = PostingTableName();
    posting_.DataBaseName = core::kMainDataBaseName;
    posting_.SetFileAlias(name);
    // Set before the table is opened, for the check on an earlier run's table as well as for this
    // run's own use.
    posting_.Exclusive = dbaccess::TExclusive::exTrue;
    posting_.ResolveFileNames();
    // An earlier run's table goes through the engine, opened exclusively
    // first: one another handle still has open is refused, not pulled from
    // under it.
    if (platform::fileExists(platform::resolvePath(core_.folders.DataDir + name + ".DBF"))) {
      try {
        posting_.Open();
      } catch (const std::exception&) {
        throw std::runtime_error("Unable to delete the claim status response posting process table " + name +
                                 " (it may be in use)");
      }
      posting_.RemoveFile();
    }
    Log("Creating claim status response posting process table");
    dbaccess::TCBDataDictionary dictionary("cbdClaimStatusPosting");
    dictionary.SetDataBaseName(core::kMainDataBaseName);
    dictionary.LoadDictionary();
    const dbaccess::TFileNode* entry = nullptr;
    for (const auto& node : dictionary.FileList())
      if (platform::equalsIgnoringAsciiCase(node.Name, name)) entry = &node;
    // The table's layout comes from the dictionary entry alone, matched by name without regard to
    // case, so nothing can be created without it.
    if (!entry) throw std::runtime_error("The structure dictionary has no entry " + name);
    for (const auto& field : entry->Fields) posting_.AddFieldDef(field.Name, field.FieldType, field.Len, field.Dec);
    posting_.CreateFile();
    if (!posting_.IsOpen()) posting_.Open();
    for (const ResponseFieldSpec& f : ResponseFieldTable()) {
      // Pushed in the order of ResponseFieldTable, so that index i means the same field in both. A
      // missing field stops the run here, before any row is written.
      postingFields_.push_back(d4field(posting_.DataHandle(), f.postingField.c_str()));
      if (postingFields_.back() == 0) throw std::runtime_error("The posting table has no field " + f.postingField);
    }
    Log("Loading claim status response posting process table");
  }

  // Writes one posting row per response and locks the matched claims as it goes. The locks are
  // held until Post releases them, so the claims stay reserved between matching and posting.
  void FillPostingTable() {
    claims_->SetTag("C_TRACENO", savedTag_);
    std::int32_t number = 0;
    for (TAnsi277ResponseInfo& r : responses_) {
      // Counts from 1 over all responses, postable or not, so R_RESPNUM gives the response's place
      // in the import file.
      ++number;
      if (r.Postable && seekTrace(*claims_, r.TraceNumber())) {
        r.Matched = true;
        r.Locked = core::LockTableRecord(*claims_, "");
        // Set even when the lock is refused, since claims locked for earlier responses still have
        // to be released.
        claimsLocked_ = true;
        if (!r.Locked) {
          abort_ = true;
          reason_ = "Unable to lock all required claims. Please attempt this response posting operation at later time.";
          // Leaves without a row for this response; the abort flag makes Post skip both the
          // posting and the detail copy, so the incomplete table is not archived.
          return;
        }
      }
      AppendPostingRow(r, number);
    }
  }

  void AppendPostingRow(const TAnsi277ResponseInfo& r, std::int32_t number) {
    using T = ResponseValueType;
    Before("posting");
    posting_.AppendStart();
    posting_.ReplaceInteger("R_RESPNUM", number);
    posting_.ReplaceInteger("R_LINE", 0);
    posting_.ReplaceInteger("R_LINESQ", 0);
    // The fields of the table through handles found once: a row has 177.
    const std::vector<ResponseFieldSpec>& table = ResponseFieldTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::string& value = r.Field(table[i].position);
      const FIELD4 field = postingFields_[i];
      if (table[i].type == T::Date) {
        // A text that does not convert to a date is not assigned at all, rather than storing
        // something unreadable in the date field.
        if (ResponseDateToDateTime(value) != 0) f4assign(field, value.c_str());
      } else if (table[i].type == T::Number) {
        f4assignDouble(field, ResponseTextToFloat(value));
      } else {
        f4assignN(field, value.data(), static_cast<unsigned>(value.size()));
      }
    }
    std::string provider = r.Field(18);
    // Fields 18, 19 and 20 holding A, B and C give "A, B C"; with field 19 empty, field 18 is used
    // alone.
    if (!r.Field(19).empty()) provider = Trim(r.Field(18)) + ", " + r.Field(19) + " " + r.Field(20);
    posting_.ReplaceString("R_PROVNM", provider);
    posting_.ReplaceString("R_SUBSCNM", ResponseName(r, 22));
    // With no patient name in field 28, the subscriber's name from field 22 stands for the patient
    // too.
    posting_.ReplaceString("R_PATNAME", ResponseName(r, r.Field(28).empty() ? 22 : 28));
    posting_.ReplaceString("R_SERVDT", FormatResponseDateRange(r.Field(42)));
    // Stored as the combination of both flags, so PostResponses passes over a response without a
    // claim by this one field.
    posting_.ReplaceBoolean("POSTABLE", r.Postable && r.Matched);
    posting_.ReplaceBoolean("UNIQUE", r.Unique);
    posting_.ReplaceBoolean("LOCKED", r.Locked);
    posting_.ReplaceDate("POSTDATE", today_);
    posting_.ReplaceString("POSTTIME", time_);
    posting_.ReplaceBoolean("POSTED", false);
    // Gives 0 with an empty text for a unique response with a claim, 3 for a unique one without,
    // and 2 for a blank or repeated trace. The first of several equal traces can thus have code 2
    // and still be POSTABLE.
    int code = 2;
    std::string text;
    if (r.Postable && r.Unique) {
      code = r.Matched ? 0 : 3;
      if (code == 3) ClaimStatusPostingResultText(3, text);
    } else {
      text = identificationText(r);
    }
    posting_.ReplaceInteger("ERRCODE", code);
    posting_.ReplaceString("ERRTEXT", text);
    if (!posting_.AppendEnd()) throw std::runtime_error("Unable to append to the posting table");
  }

  // The history row this file already gave the claim for this response,
  // when a posting that stopped part way wrote it: its type, else '\0'. A
  // file may hold several responses for one claim; each wrote its row in
  // file order, so the response that is the claim's `ordinal`-th in the
  // file (from 0) is answered by the claim's `ordinal`-th row of the file.
  char ExistingHistoryRow(dbaccess::TCBTable& history, std::int32_t claim, int ordinal) {
    // Needs the history on its CR_CLAIM tag and posting_ on the row being posted. Entries of one
    // claim lie together under that tag, so the walk stops at the first other claim.
    if (!history.Seek(std::to_string(claim))) return '\0';
    std::vector<std::pair<std::int32_t, char>> rows;  // record number, type
    for (; !history.Eof() && history.FieldAsInteger("CR_CLAIM") == claim; history.Skip(1)) {
      // The file name alone does not settle it: the creation date and time and the three control
      // numbers must agree with the posting row as well.
      if (Trim(history.FieldAsString("CR_FILENM")) != archiveName_) continue;
      if (history.FieldAsDate("CR_CREATDT") != posting_.FieldAsDate("R_CREATDT")) continue;
      bool same = true;
      for (const char* f : {"CREATTM", "ISACTL", "GSCTL", "STCTL"})
        same = same && Trim(history.FieldAsString(std::string("CR_") + f)) ==
                           Trim(posting_.FieldAsString(std::string("R_") + f));
      if (same) rows.emplace_back(history.RecNo(), history.FieldAsChar("CR_TYPE"));
    }
    if (ordinal >= static_cast<int>(rows.size())) return '\0';
    // The index need not return one claim's rows in the order they were appended, but record
    // numbers show it. Rows 12 'S' and 9 'A' sort to 9, 12, so ordinal 0 answers 'A' and ordinal 1
    // answers 'S'; ordinal 2 has already returned '\0'.
    std::sort(rows.begin(), rows.end());
    return rows[static_cast<std::size_t>(ordinal)].second;
  }

  // Takes its input from the posting table, not from responses_. Claims must still be on the
  // C_TRACENO tag and locked by FillPostingTable.
  void PostResponses() {
    Log("Posting status responses to claims");
    dbaccess::TCBTable history;
    try {
      history.DataBaseName = core::kMainDataBaseName;
      history.SetFileAlias(HistoryTableName());
      history.Open();
      history.SetTag("CR_CLAIM");
      // A field with no history counterpart gets a 0 handle instead of being left out, which keeps
      // the indexes in step with postingFields_.
      for (const ResponseFieldSpec& f : ResponseFieldTable())
        historyFields_.push_back(f.historyField.empty() ? 0 : d4field(history.DataHandle(), f.historyField.c_str()));
    } catch (...) {
      // Nothing has been posted at this point, so giving up here leaves the claims and the history
      // unchanged.
      abort_ = true;
      reason_ = "Unable to open the claim status response support table.";
      reasonIsDatabaseError_ = true;
      return;
    }
    std::string text;
    // How many of the file's responses so far sought each claim.
    std::map<std::int32_t, int> responsesOfClaim;
    for (posting_.GoTop(); !posting_.Eof(); posting_.Skip(1)) {
      if (!posting_.FieldAsBoolean("POSTABLE")) {
        ++skipped_;
        continue;
      }
      const bool unique = posting_.FieldAsBoolean("UNIQUE");
      // The row holds only the trace number, so the claim is sought again to make it the current
      // record. The value is trimmed because seekTrace does its own padding.
      if (!seekTrace(*claims_, Trim(posting_.FieldAsString("R_TRACENO")))) {
        ClaimStatusPostingResultText(3, text);
        posting_.ReplaceInteger("ERRCODE", 3);
        posting_.ReplaceString("ERRTEXT", text);
        Before("posting");
        posting_.FlushRecord();
        ++skipped_;
        continue;
      }
      const std::int32_t claim = claims_->FieldAsInteger("CLAIM");
      // A nonzero code on a row that got this far means that its trace was not unique; it makes
      // the history type 'A' instead of 'S'.
      const bool attention = posting_.FieldAsInteger("ERRCODE") != 0;
      // The increment comes after the value is used, so a claim's first response asks for ordinal
      // 0 and its second for 1. It must happen whether or not a history row is found, or later
      // responses would be compared with the wrong row.
      const char existing = ExistingHistoryRow(history, claim, responsesOfClaim[claim]++);
      if (existing == '\0') {
        // The claim's mark first: a posting stopped after it and before the
        // history row is completed by the next one; the other order would
        // leave a history row whose claim never says it was answered.
        Before("claim");
        claims_->ReplaceString("C_STREQIND", "A");
        claims_->ReplaceDate("C_STREQDT", posting_.FieldAsDate("POSTDATE"));
        claims_->FlushRecord();
        // Flushed before the history row is begun, so that the order described above also holds
        // for what has been written out.
        claims_->Flush();
        Before("history");
        AppendHistoryRow(history, claim, attention);
      }
      // Done for a response found in the history too, because the posting table is built anew on
      // each run and would otherwise lack the mark.
      posting_.ReplaceBoolean("POSTED", unique);
      Before("posting");
      posting_.FlushRecord();
      // A row from an earlier run counts as posted only if its type is 'S', the type
      // AppendHistoryRow gives a response without error. A completed posting so arrives at the
      // totals an uninterrupted one would have had.
      const bool countsPosted = existing == '\0' ? unique : unique && existing == 'S';
      ++(countsPosted ? posted_ : skipped_);
    }
    history.Unlock();
    history.Close();
  }

  // Copies the current posting row, so posting_ must not move until this returns.
  void AppendHistoryRow(dbaccess::TCBTable& history, std::int32_t claim, bool attention) {
    history.AppendStart();
    history.ReplaceInteger("CR_CLAIM", claim);
    history.ReplaceDate("CR_POSTDT", posting_.FieldAsDate("POSTDATE"));
    history.ReplaceString("CR_POSTTM", posting_.FieldAsString("POSTTIME"));
    history.ReplaceInteger("CR_LINE", posting_.FieldAsInteger("R_LINE"));
    history.ReplaceInteger("CR_LINESQ", posting_.FieldAsInteger("R_LINESQ"));
    // ExistingHistoryRow hands this letter back on a later run, where PostResponses uses it for
    // the counts.
    history.ReplaceString("CR_TYPE", attention ? "A" : "S");
    for (std::size_t i = 0; i < historyFields_.size(); ++i)
      if (historyFields_[i] != 0) f4assignField(historyFields_[i], postingFields_[i]);
    // ExistingHistoryRow compares this name, so without it a repeated posting would not recognise
    // its own rows and would append them twice.
    history.ReplaceString("CR_FILENM", archiveName_);
    if (!history.AppendEnd()) throw std::runtime_error("Unable to append to the claim status history");
    history.Unlock();
  }

  // Copies the closed posting table into the detail folder. Since the copy marks the file as
  // posted, it may only follow the claims and history.
  void ArchiveDetail() {
    Log("Archiving response posting process table");
    const std::string detailFolder = archive_.DetailFolder();
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, the write below fails and is
    // reported there.
    std::filesystem::create_directories(detailFolder, ec);
    bool copied = false;
    try {
      const std::string bytes = readWhole(platform::resolvePath(core_.folders.DataDir + PostingTableName() + ".DBF"));
      Before("detail");
      copied = platform::replaceFileAtomically(detailFolder + PostingDetailName(archiveName_), bytes).ok();
    } catch (const std::runtime_error&) {
      copied = false;
    }
    if (!copied) {
      // The claims already posted are not undone, which is why the reason states the totals.
      // Another run finds their history rows and does not post them again.
      abort_ = true;
      reason_ = "Unable to save archive copy of claim status response detail process table files. " +
                core::ComposeSupportPersistText(core_.settings) + " A total of " + std::to_string(posted_) +
                " responses have " + "already been posted to their respective claims (with " +
                std::to_string(skipped_) + " skipped responses).";
    }
  }

  core::Core& core_;
  platform::UserInteraction& ui_;
  const PostingServices& services_;
  bool inst_;
  std::string archiveName_;
  bool interactive_;
  ResponseArchive archive_;
  // Not owned: it points to the shared table that Run opens and closes.
  dbaccess::TCBTable* claims_ = nullptr;
  dbaccess::TCBTable posting_;
  std::vector<FIELD4> postingFields_, historyFields_;  // by the rows of ResponseFieldTable()
  std::vector<TAnsi277ResponseInfo> responses_;
  // The claims table's index tag from before FillPostingTable, kept so that Post can restore it.
  std::string savedTag_;
  TDateTime today_ = 0;
  std::string time_;
  bool claimsLocked_ = false;
  bool abort_ = false;
  bool reasonIsDatabaseError_ = false;
  std::string reason_;
  int posted_ = 0, skipped_ = 0;
};

}  // namespace

// Overwrites whatever text held. Code 2 would fall to the default here, so AppendPostingRow takes
// that code's text from identificationText instead.
void ClaimStatusPostingResultText(int code, std::string& text) {
  switch (code) {
    case 0: text = "Claim status response posting completed successfully."; break;
    case 1: text = "Claim status response posting cancelled by user."; break;
    case 3: text = "Unable to locate claim record for status response."; break;
    default: text = "Unknown error during claim status response posting."; break;
  }
}

// Leaves beforeWrite empty, which Before accepts.
PostingServices DefaultPostingServices() {
  PostingServices s;
  s.run = [](const core::Core& c, const std::string& line, std::uint32_t timeoutMs, std::uint32_t& exitCode) {
    return core::RunHiddenAndWait(c, line, timeoutMs, exitCode);
  };
  return s;
}

bool PostClaimStatusResponseFile(core::Core& core, platform::UserInteraction& interaction,
                                 const PostingServices& services, bool isInstitutional,
                                 const std::string& archiveName, bool interactive) {
  // A new object for each file, so counts, flags and responses start out empty; it lives just long
  // enough for Run to finish.
  return Posting(core, interaction, services, isInstitutional, archiveName, interactive).Run();
}

bool PostClaimStatusResponseFile(bool isInstitutional, const std::string& archiveName, bool interactive) {
  // Static because Posting keeps only a reference to the services; they are built once, on the
  // first call.
  static const PostingServices services = DefaultPostingServices();
  return PostClaimStatusResponseFile(core::core(), platform::currentInteraction(), services, isInstitutional,
                                     archiveName, interactive);
}

void InstallClaimStatusPosting() {
  // Runs without interaction and drops the result, so the caller of this hook is not told whether
  // the posting succeeded.
  archiveServices().postClaimStatusResponseFile = [](bool institutional, const std::string& archiveName) {
    PostClaimStatusResponseFile(institutional, archiveName, false);
  };
}

}  // namespace responses
