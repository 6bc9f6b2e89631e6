/*
 * Turns the rows of a process table into a claim status request file and notes the outcome in each
 * row. Run passes over the table once, collecting formatted claims and pending row updates in
 * memory, then writes a temporary file, marks the rows and renames the file into place. It works
 * in the caller's database context, so open modes are put back and expected errors cleared. Counts
 * and amounts go straight into the caller's request, and one process-wide flag carries a cancel
 * into the loop.
 */
#include "outside/status_request/status_request_library.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/claim_trace_number.h"
#include "libs/prepcore/flat_file_writer.h"
#include "outside/status_request/request_file.h"
#include "platform/charset/one_line_text.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format_date_time.h"
#include "platform/engine/include/engine4.h"
#include "platform/locks/byte_range_lock.h"
#include "platform/paths/paths.h"
#include "platform/safefile/safe_file.h"

namespace outside::status_request {
namespace {

using responses::status_request::ClaimStatusCallback;
using responses::status_request::TClaimStatusPrepareRequest;
using responses::status_request::TClaimStatusPrepareStatus;

// Atomic because the cancel may come from another thread while a run is going. There is one flag
// for the whole library, so it reaches whichever run reads it.
std::atomic<bool> g_cancel{false};

// The separators of the 276 the translator writes: element, component,
// segment and repetition.
constexpr std::string_view kSeparators = "*:~^";

// Table fields are blank-padded; a field of blanks alone becomes empty, which the checks below
// rely on.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A zero handle stands for a column this kind of claim lacks and reads as empty. The length is
// passed because the field's bytes in the record buffer are not null-terminated.
std::string Text(FIELD4 field) { return field == 0 ? std::string() : Trim({f4ptr(field), f4len(field)}); }

// Thrown to leave a run from any depth with a chosen result code; Run catches it.
struct Failure {
  std::int32_t code;
};

// Open modes of the caller's engine context, put back on every way out:
// the caller's own next open sets what it needs, but nothing should be
// left different from how the library found it.
class ContextModes {
 public:
  // Each setter's return value is kept as the mode to restore. Auto-open brings in the production
  // index with the table, without which the tag lookups would find nothing.
  ContextModes(CODE4 c4, int exclusive, int readOnly)
      : c4_(c4),
        access_(code4accessMode(c4, exclusive)),
        readOnly_(code4readOnly(c4, readOnly)),
        autoOpen_(code4autoOpen(c4, 1)) {}
  ~ContextModes() {
    code4accessMode(c4_, access_);
    code4readOnly(c4_, readOnly_);
    code4autoOpen(c4_, autoOpen_);
  }
  ContextModes(const ContextModes&) = delete;
  ContextModes& operator=(const ContextModes&) = delete;

 private:
  CODE4 c4_;
  int access_, readOnly_, autoOpen_;
};

// Owns one table handle and closes it on every path, exceptions included. The constructor does not
// throw for a table that fails to open, so get() must be checked for 0 before Field is used.
class OpenTable {
 public:
  OpenTable(CODE4 c4, const std::string& path, bool exclusive) : c4_(c4) {
    // In force for the open alone, as the modes are put back when the constructor ends. An
    // exclusive open is also writable; a shared one is read-only.
    ContextModes modes(c4, exclusive ? 1 : 0, exclusive ? 0 : 1);
    d_ = d4open(c4, path.c_str());
    if (d_ == 0) code4errorCode(c4, 0);  // the caller's context keeps no error of ours
  }
  ~OpenTable() {
    if (d_ != 0) d4close(d_);
  }
  OpenTable(const OpenTable&) = delete;
  OpenTable& operator=(const OpenTable&) = delete;
  DATA4 get() const { return d_; }
  // For columns the run cannot do without: a missing one clears the context's error and ends the
  // run as a table that could not be opened.
  FIELD4 Field(const char* name) const {
    const FIELD4 f = d4field(d_, name);
    if (f == 0) {
      code4errorCode(c4_, 0);
      throw Failure{kRequestTableNotOpened};
    }
    return f;
  }

 private:
  CODE4 c4_;
  DATA4 d_ = 0;
};

// The default submitter of the kind names the sender; without one the user does.
void ReadSubmitter(CODE4 c4, const std::string& dataFolder, char type, RequestHeader& header) {
  // A missing table, tag or row is no failure; the fallbacks below then fill the header.
  OpenTable submit(c4, dataFolder + "SUBMIT", false);
  if (submit.get() != 0) {
    const TAG4 tag = d4tag(submit.get(), "BY_TYLOBPY");
    if (tag != 0 && d4tagSelect(submit.get(), tag) == 0) {
      // The kind character and twelve blanks make a 13-character key, and only a seek result of 0,
      // an exact find, is used.
      const std::string key = std::string(1, type) + std::string(12, ' ');
      if (d4seek(submit.get(), key.c_str()) == 0) {
        header.submitterId = Text(d4field(submit.get(), "S_ID"));
        header.submitterName = Text(d4field(submit.get(), "S_NAME"));
      }
    }
  }
  code4errorCode(c4, 0);
  // Needs header.userId set beforehand. With user ANNA and no submitter row, both ID and name
  // become ANNA; with no user either, both become KESTR32.
  if (header.submitterId.empty()) header.submitterId = header.userId.empty() ? "KESTR32" : header.userId;
  if (header.submitterName.empty()) header.submitterName = header.submitterId;
}

std::string DateText(double value, const char* pattern) { return platform::delphi::FormatDateTime(pattern, value); }

// The fields of a row that go into the request file, in the order a
// separator in them is reported.
struct RowFields {
  // These are handles, not values: they read whatever record the table stands on, so one set
  // serves every row.
  FIELD4 lob, payer, billingProvider, billingNpi, typeOfBill, pcn, claim, trace, lastName, firstName, initial,
      birthDate, sex, insured, serviceFrom, serviceThrough, charges, icnDcn, dental, reqDate, locked;
};

// The outcome of one row, kept until the file has been written. The table is not changed during
// the pass, so a cancelled run leaves the rows as they were.
struct RowUpdate {
  long recNo;
  bool requested;
  int errorCode;
  std::string errorText;
  std::string traceNumber;  // empty: unchanged
};

// State of a single call. The claims and updates pile up in members, so an object is good for one
// Run.
class RequestRun {
 public:
  RequestRun(TClaimStatusPrepareRequest& request, const ClaimStatusCallback& callback, bool institutional)
      : request_(request), callback_(callback), institutional_(institutional) {}

  std::int32_t Run() {
    const std::string fileName = request_.RequestFileName.Get();
    // The name is joined to the server folder, so one with a path in it is refused before any file
    // is touched.
    if (!platform::isPlainFileName(fileName)) return kRequestBadFileName;
    const CODE4 c4 = static_cast<CODE4>(static_cast<std::uint32_t>(request_.Head.CodeBaseHandle));
    const std::string install = platform::folderPath(platform::toSlashes(request_.Head.InstallDir.Get()));
    const std::string server = platform::folderPath(platform::toSlashes(request_.Head.ServerDir.Get()));
    const std::string data = platform::folderPath(platform::toSlashes(request_.Head.DataDir.Get()));
    std::string tableName = request_.ProcessTableName.Get();
    if (tableName.empty()) tableName = institutional_ ? "BCSTATPR" : "BSSTATPR";
    if (!platform::isPlainFileName(tableName)) return kRequestTableNotOpened;
    // Joined with a plain +, so the folder text must already end in its slash.
    finalPath_ = server + fileName;
    // What a call killed before its rename left goes first.
    prepcore::RemoveAbandonedOutputFiles(platform::resolvePath(finalPath_));

    // Row adds to these totals in the caller's own structure, so values left from an earlier call
    // must go first. The returns above leave them untouched.
    request_.RequestedCount = std::int32_t{0};
    request_.SkippedCount = std::int32_t{0};
    request_.RequestedAmount = 0.0;
    request_.SkippedAmount = 0.0;

    try {
      OpenTable table(c4, install + "private/" + tableName, true);
      if (table.get() == 0) return kRequestTableNotOpened;
      // This tag sets the order of the rows, and with it the order of the claims in the file.
      const TAG4 clist = d4tag(table.get(), "CLIST");
      if (clist == 0 || d4tagSelect(table.get(), clist) != 0) {
        code4errorCode(c4, 0);
        return kRequestTableNotOpened;
      }
      // Also stores the handles of the result columns that Mark writes, so it must come before
      // Mark.
      const RowFields fields = FieldsOf(table);
      header_.kind = institutional_ ? "U" : "H";
      header_.test = request_.TestSubmission != 0 ? "T" : "P";
      header_.runDate = DateText(request_.RunStart, "yyyymmdd");
      // In Delphi patterns nn means minutes, as mm is the month.
      header_.runTime = DateText(request_.RunStart, "hhnnss");
      header_.userId = request_.UserId.Get();
      header_.productVersion = request_.ProductVersion.Get();
      // Called after userId is set, which it may take as the sender. The kind is 'U' or '1' in
      // this table, not the 'U' or 'H' of the header.
      ReadSubmitter(c4, data, institutional_ ? 'U' : '1', header_);

      // Counts the records of the table without regard to the tag, so the total shown can be
      // higher than the rows visited if the tag filters some out.
      const long total = d4recCount(table.get());
      for (int rc = d4top(table.get()); rc == 0 && !d4eof(table.get()); rc = d4skip(table.get(), 1)) {
        Row(table.get(), fields);
        Progress(total);
        // Looked at once per row, after the progress call, so a cancel made inside the callback
        // takes effect at once. After the last row a cancel no longer stops the run.
        if (g_cancel.load()) {
          Discard();
          return kRequestCancelled;
        }
      }
      // Written before any row is marked, so a file that cannot be written leaves the table
      // unchanged.
      WriteFile();
      if (!Mark(table, fields)) {
        Discard();
        return kRequestTableNotUpdated;
      }
      if (!temp_.Commit()) {
        Discard();
        return kRequestFileNotWritten;
      }
      return kRequestDone;
    } catch (const Failure& failure) {
      Discard();
      return failure.code;
    } catch (...) {
      // A claim value wider than its file field ends up here: FormatClaim throws, and the whole
      // run fails, not just that row.
      Discard();
      return kRequestFailed;
    }
  }

 private:
  RowFields FieldsOf(const OpenTable& t) {
    // Asks for the field number first, because looking up a missing field directly would leave an
    // error in the caller's context.
    const auto optional = [&](const char* name) {
      return d4fieldNumber(t.get(), name) > 0 ? d4field(t.get(), name) : FIELD4{0};
    };
    RowFields f{};
    f.lob = t.Field("C_LOB");
    f.payer = t.Field("C_PAYER_I");
    f.billingProvider = t.Field("C_BILLPROV");
    f.billingNpi = t.Field("C_BILLNPI");
    // Zero for professional claims, which makes Text return an empty type of bill.
    f.typeOfBill = institutional_ ? t.Field("C_TOB") : 0;
    f.pcn = t.Field("C_PCN");
    f.claim = t.Field("C_CLAIM");
    f.trace = t.Field("C_TRACENO");
    f.lastName = t.Field("C_PATLNAME");
    f.firstName = t.Field("C_PATFNAME");
    f.initial = t.Field("C_PATINIT");
    f.birthDate = t.Field("C_PATDOB");
    f.sex = t.Field("C_PATSEX");
    f.insured = t.Field(institutional_ ? "C_CERT" : "C_INSID");
    f.serviceFrom = t.Field("C_SERVFROM");
    f.serviceThrough = t.Field("C_SERVTHRU");
    f.charges = t.Field("C_TOTCHGS");
    f.icnDcn = t.Field("ICNDCN");
    f.dental = institutional_ ? 0 : optional("C_DENTAL");
    f.reqDate = t.Field("REQDATE");
    f.locked = t.Field("LOCKED");
    // Required here although they are written much later, so a table without them is refused
    // before the first row is read.
    requested_ = t.Field("REQUESTED");
    errCode_ = t.Field("ERRCODE");
    errText_ = t.Field("ERRTEXT");
    return f;
  }

  // Decides one row: either it is skipped with a code and a text, or its claim is added to the
  // file text. The tests form one chain, so only the first reason found is reported.
  void Row(DATA4 d, const RowFields& f) {
    RequestClaim claim;
    claim.lob = Text(f.lob);
    claim.payerId = Text(f.payer);
    claim.billingProvider = Text(f.billingProvider);
    claim.billingNpi = Text(f.billingNpi);
    claim.typeOfBill = Text(f.typeOfBill);
    claim.patientControlNumber = Text(f.pcn);
    claim.claim = Text(f.claim);
    claim.traceNumber = Text(f.trace);
    claim.patientLastName = Text(f.lastName);
    claim.patientFirstName = Text(f.firstName);
    claim.patientInitial = Text(f.initial);
    claim.patientBirthDate = Text(f.birthDate);
    claim.patientSex = Text(f.sex);
    claim.insuredId = Text(f.insured);
    claim.serviceFrom = Text(f.serviceFrom);
    claim.serviceThrough = Text(f.serviceThrough);
    claim.charges = Text(f.charges);
    claim.icnDcn = Text(f.icnDcn);
    claim.dental = Text(f.dental);
    // The amount for the totals is read as a number, while the file gets the field's text as it
    // stands.
    const double amount = f4double(f.charges);

    RowUpdate update{d4recNo(d), false, 0, {}, {}};
    // A row counts as in use when LOCKED is false, not when it is true.
    if (!f4true(f.locked)) {
      update.errorCode = kSkipClaimInUse;
      update.errorText = "The claim is in use by another user or process; its status was not requested.";
    } else if (claim.payerId.empty()) {
      update.errorCode = kSkipNoPayer;
      update.errorText = "The claim has no payer ID; its status was not requested.";
    } else if (const char* field = SeparatorField(f)) {
      update.errorCode = kSkipSeparator;
      update.errorText = std::string("The field ") + field +
                         " holds a character the 276 uses as a separator (* : ~ ^); its status was not requested.";
    } else if (const char* broken = ControlCharacterField(f)) {
      // A reader of the file takes a line break as the end of a segment.
      update.errorCode = kSkipSeparator;
      update.errorText = std::string("The field ") + broken +
                         " holds a line break or other control character; its status was not requested.";
    }
    if (update.errorCode != 0) {
      request_.SkippedCount = request_.SkippedCount + 1;
      request_.SkippedAmount = request_.SkippedAmount + amount;
    } else {
      // A trace number already in the row is kept, so asking again uses the same one. A new one
      // goes both into the claim and into the update, so that Mark stores it in the table.
      if (claim.traceNumber.empty()) {
        claim.traceNumber = common::ClaimTraceNumber(RequestDate(f.reqDate), f4long(f.claim), institutional_ ? 'U' : 'H');
        update.traceNumber = claim.traceNumber;
      }
      update.requested = true;
      // Formatted before the totals are raised, so a claim that is refused for its length is not
      // counted.
      claims_ += FormatClaim(claim);
      request_.RequestedCount = request_.RequestedCount + 1;
      request_.RequestedAmount = request_.RequestedAmount + amount;
    }
    // Skipped rows get an update as well, which replaces the marks an earlier run may have left.
    updates_.push_back(std::move(update));
  }

  // The first field of the row whose value holds a separator, or null.
  static const char* SeparatorField(const RowFields& f) {
    return FirstFieldWhere(f, [](const std::string& text) {
      return text.find_first_of(kSeparators) != std::string::npos;
    });
  }
  static const char* ControlCharacterField(const RowFields& f) {
    return FirstFieldWhere(f, [](const std::string& text) { return platform::HoldsControlCharacter(text); });
  }
  template <class Test>
  static const char* FirstFieldWhere(const RowFields& f, Test holds) {
    // Zero handles are harmless here: they read as empty text, which holds no separator. The
    // result is the name of the first match in this order, taken from the table, so it is good
    // while the table is open.
    const FIELD4 checked[] = {f.payer,     f.billingProvider, f.billingNpi, f.typeOfBill, f.pcn,    f.trace,
                              f.lastName,  f.firstName,       f.initial,    f.sex,        f.insured, f.icnDcn};
    for (FIELD4 field : checked)
      if (holds(Text(field))) return f4name(field);
    return nullptr;
  }

  // The row's REQDATE; a blank one takes the day the run started.
  double RequestDate(FIELD4 reqDate) const {
    // 20240315 is split into 2024, 03 and 15. A text of another length, or a day that does not
    // exist such as 20240230, also falls back to the start of the run, without its time of day.
    const std::string text = Text(reqDate);
    if (text.size() == 8) {
      if (auto date = platform::delphi::TryEncodeDate(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                                                      std::stoi(text.substr(6, 2))))
        return *date;
    }
    return platform::delphi::DateOf(request_.RunStart);
  }

  void Progress(long total) {
    TClaimStatusPrepareStatus status{};
    const std::int32_t requested = request_.RequestedCount, skipped = request_.SkippedCount;
    // Requested and skipped together are the rows done so far: 3 requested and 1 skipped of 10
    // reads "4 of 10".
    status.StatusMessage.Set("Requesting claim status (" + std::to_string(requested + skipped) + " of " +
                             std::to_string(total) + ")");
    status.StatusTotal = static_cast<std::int32_t>(total);
    status.RequestedCount = requested;
    status.SkippedCount = skipped;
    callback_(&status);
  }

  // The records go to a new file under a temporary name of the request
  // file's own pattern, held under a lock until it is renamed over the
  // request file once the rows are marked: a reader never sees half a
  // request, and one whose writer is gone is what a killed call left.
  void WriteFile() {
    // Known only after the pass, which is why the claims wait in memory while the header is
    // written first. The reader compares this count as text, so it carries no padding.
    header_.claimCount = std::to_string(static_cast<std::int32_t>(request_.RequestedCount));
    if (!temp_.Create(finalPath_, 0600)) throw Failure{kRequestFileNotWritten};
    if (!temp_.Write(FormatHeader(header_) + claims_)) throw Failure{kRequestFileNotWritten};
  }

  // Goes back to each row by record number, so the selected order plays no part. The first failure
  // stops it, and the caller then drops the file.
  bool Mark(const OpenTable& table, const RowFields& f) {
    const DATA4 d = table.get();
    for (const RowUpdate& u : updates_) {
      if (d4go(d, u.recNo) != 0) return false;
      // Negative results are errors. Error code and text are set for requested rows too, as 0 and
      // empty, which clears old ones.
      if (f4assign(requested_, u.requested ? "T" : "F") < 0 || f4assignLong(errCode_, u.errorCode) < 0 ||
          f4assign(errText_, u.errorText.c_str()) < 0)
        return false;
      if (!u.traceNumber.empty() && f4assign(f.trace, u.traceNumber.c_str()) < 0) return false;
    }
    // Pushes the marks out before the caller renames the file into place.
    return d4flush(d) >= 0;
  }

  // Removes the file under its final name too, so after a failure no request from an earlier run
  // can be taken for this one. The error code keeps a missing file from throwing.
  void Discard() {
    std::error_code ec;
    temp_.Discard();
    if (!finalPath_.empty()) std::filesystem::remove(finalPath_, ec);
  }

  TClaimStatusPrepareRequest& request_;
  const ClaimStatusCallback& callback_;
  bool institutional_;
  RequestHeader header_;
  // CLM records only, each with its CR LF; the header goes in front when the file is written.
  std::string claims_;
  std::vector<RowUpdate> updates_;
  // Set by FieldsOf and valid only while Run has the table open.
  FIELD4 requested_ = 0, errCode_ = 0, errText_ = 0;
  std::string finalPath_;
  platform::SafeTemporary temp_;
};

}  // namespace

std::int32_t PrepareClaimStatusRequest(TClaimStatusPrepareRequest& request, const ClaimStatusCallback& callback,
                                       bool institutional) {
  // Clears what an earlier cancel left, so a cancel made before this point does not stop the new
  // run.
  g_cancel.store(false);
  return RequestRun(request, callback, institutional).Run();
}

// Only raises the flag; the run cleans up and returns kRequestCancelled itself when it next looks.
void CancelClaimStatusRequest() { g_cancel.store(true); }

// Every path returns a literal, also for unknown codes, so the result is never null and needs no
// freeing.
const char* ClaimStatusRequestMessage(std::int32_t code) {
  switch (code) {
    case kRequestDone:
      return "The claim status request file has been prepared.";
    case kRequestCancelled:
      return "The claim status request was cancelled at the user's request.";
    case kRequestTableNotOpened:
      return "The claim status request process table could not be opened.";
    case kRequestBadFileName:
      return "The claim status request file name is not a plain file name.";
    case kRequestFileNotWritten:
      return "The claim status request file could not be written.";
    case kRequestTableNotUpdated:
      return "The claim status request process table could not be updated.";
    case kRequestFailed:
      return "An unexpected error occurred while preparing the claim status request file.";
    default:
      return "Unknown claim status request result code.";
  }
}

}  // namespace outside::status_request
