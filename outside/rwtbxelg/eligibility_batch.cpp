// The 270 batch: the process table walked in ELIST order, each request read
// from the request table by its record number with its lines, one
// transaction per LOB and information source, one functional group per ANSI
// version. The file is written whole before any row is marked, so a cancel
// or a failure leaves the rows and an earlier file as they were.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "common/dated_rules.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "eligibility/library/ansi_version.h"
#include "eligibility/library/process_table.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/submitter_info.h"
#include "outside/rwtbxelg/eligibility_library.h"
#include "outside/rwtbxelg/request_segments.h"
#include "outside/rwtbxelg/x12_writer.h"
#include "platform/paths/paths.h"

namespace rwtbxelg {
namespace {

// Shared by CancelEligibilityBatch and the running batch, and atomic so that the cancel may come
// from another thread.
std::atomic<bool> cancelRequested{false};

// What became of one process row, sent or skipped. Outcomes are gathered in walk order and written
// back by markRows only once the file is staged.
struct RowOutcome {
  long processRow = 0;
  long requestNumber = 0;
  bool sent = false;
  std::string trace;
  long subscriberBreak = 0, providerBreak = 0;
  std::int32_t error = 0;
  std::string errorText;
};

// One request ready to go: its segments from the subscriber level down.
struct PreparedRequest {
  // An index into the outcomes, not a pointer, because that vector still grows while requests are
  // prepared.
  std::size_t outcome = 0;
  std::string receiverKey;
  RequestSegments segments;
};

// The requests that share LOB and source, in walk order. The version is worked out from just those
// two values and the run date, so the first request's answer holds for the whole transaction.
struct Transaction {
  std::string lob, source;
  bool ansi5010 = false;
  long sourceRecord = 0;  // the request whose row names the source
  std::vector<PreparedRequest> requests;
};

void report(const eligibility::EligibilityStatusCallback& progress, const std::string& message, int total, int written,
            int skipped) {
  eligibility::TEligibilityPrepareStatus status{};
  status.Message.Set(message);
  status.TotalRows = total;
  status.WrittenCount = written;
  status.SkippedCount = skipped;
  progress(&status);
}

// Without a found row the table's current record is unrelated, so the field counts as empty and
// the caller's default applies.
std::string submitterText(const prepcore::BoundTable& submit, bool found, const char* field) {
  return found ? submit.Text(field) : std::string();
}

// Works out the envelope ids from the first live SUBMIT row that matches, trying the fallback keys
// in order. Each empty field then falls back in steps: an empty S_270ISA06 gives way to S_ID, and
// an empty S_ID to KESTR32.
InterchangeParties partiesFor(DATA4 submitTable, CODE4 session, char type, const std::string& lob,
                              const std::string& payer, const std::string& fallbackReceiver, bool test) {
  InterchangeParties p;
  p.test = test;
  bool found = false;
  prepcore::BoundTable submit(session, submitTable);
  if (submitTable != 0) {
    auto keys = prepcore::SubmitterFallbackKeys(lob, payer);
    // The row with neither LOB nor payer is tried last, after the more specific keys.
    keys.push_back({"", "", false});
    for (const auto& key : keys)
      if (prepcore::SeekLiveRow(submitTable, prepcore::SubmitterKey(type, key.lob, key.payer))) {
        found = true;
        break;
      }
  }
  const auto pick = [](std::string value, const std::string& fallback) { return value.empty() ? fallback : value; };
  const std::string id = submitterText(submit, found, "S_ID");
  p.senderQualifier = pick(submitterText(submit, found, "S_270ISA05"), "ZZ");
  p.senderId = pick(submitterText(submit, found, "S_270ISA06"), pick(id, "KESTR32"));
  p.receiverQualifier = pick(submitterText(submit, found, "S_270ISA07"), "ZZ");
  p.receiverId = pick(submitterText(submit, found, "S_270ISA08"), pick(fallbackReceiver, "RECEIVER"));
  // The group ids fall back to the interchange ids, so those must be settled first.
  p.groupSender = pick(submitterText(submit, found, "S_270GS02"), p.senderId);
  p.groupReceiver = pick(submitterText(submit, found, "S_270GS03"), p.receiverId);
  // Each id is tested on its own after all fallbacks, since a separator inside an element would
  // split the segment. A failing id is replaced whole.
  for (std::string* value : {&p.senderId, &p.receiverId, &p.groupSender, &p.groupReceiver})
    if (HoldsSeparator(*value)) *value = "KESTR32";
  return p;
}

// Writes the outcomes into the process table under one lock and is true only when every row, the
// flush and the unlock succeeded. It stops at the first failing row, leaving earlier rows changed;
// the caller then runs it again with sent cleared to take the marks back.
bool markRows(DATA4 process, const std::vector<RowOutcome>& outcomes, const std::string& serial) {
  if (d4lockAll(process) != 0) return false;
  const FIELD4 requested = d4field(process, "REQUESTED"), trace = d4field(process, "E_TRACENO"),
               serialField = d4field(process, "SERIAL"), subbrk = d4field(process, "SUBBRK"),
               prvbrk = d4field(process, "PRVBRK"), errcode = d4field(process, "ERRCODE"),
               errtext = d4field(process, "ERRTEXT");
  // These four fields must exist, or no row is touched. SERIAL, SUBBRK and PRVBRK may be absent
  // and are then passed over.
  bool ok = requested != 0 && trace != 0 && errcode != 0 && errtext != 0;
  for (const RowOutcome& o : outcomes) {
    if (!ok) break;
    if (d4go(process, o.processRow) != 0) {
      ok = false;
      break;
    }
    if (o.sent) {
      ok = f4assign(requested, "T") == 0 && f4assign(trace, o.trace.c_str()) == 0 &&
           (serialField == 0 || f4assign(serialField, serial.c_str()) == 0) &&
           (subbrk == 0 || f4assignLong(subbrk, o.subscriberBreak) == 0) &&
           (prvbrk == 0 || f4assignLong(prvbrk, o.providerBreak) == 0) && f4assignLong(errcode, 0) == 0 &&
           f4assign(errtext, "") == 0;
    } else {
      // Only the flag and the error are written here; trace, serial and break numbers stay as they
      // are. In a withdrawing pass a row that had been sent has error 0 and an empty text.
      ok = f4assign(requested, "F") == 0 && f4assignLong(errcode, o.error) == 0 &&
           f4assign(errtext, o.errorText.c_str()) == 0;
    }
    ok = ok && d4write(process, o.processRow) == 0;
  }
  // Flush and unlock run even after a failed row, so the table does not stay locked; hence two
  // separate results instead of one && chain.
  const bool flushed = d4flush(process) == 0;
  const bool unlocked = d4unlock(process) == 0;
  return ok && flushed && unlocked;
}

// Checks the names, opens the tables, prepares every row in memory, stages the file, marks the
// rows and lastly renames the file into place. Each step relies on the one before, and the early
// returns ahead of markRows leave the process rows unchanged.
std::int32_t runBatch(eligibility::TEligibilityPrepareRequest& request,
                      const eligibility::EligibilityStatusCallback& progress) {
  const bool institutional = request.Institutional != 0;
  const CODE4 session = static_cast<CODE4>(static_cast<std::int32_t>(request.Head.Head.CodeBaseHandle));
  const std::string dataDir = HeadFolder(request.Head.Head.DataDir);
  const std::string serverDir = HeadFolder(request.Head.Head.ServerDir);
  const std::string installDir = HeadFolder(request.Head.Head.InstallDir);
  const std::string fileName = platform::toSlashes(common::Trim(request.RequestFileName.Get()));
  // Zeroed before the first return, so a failed or cancelled run reports no rows.
  request.WrittenCount = 0;
  request.SkippedCount = 0;
  if (!platform::isPlainFileName(fileName) || serverDir.empty()) return kPrepareBadFileName;

  std::string tableName = common::Trim(request.ProcessTableName.Get());
  if (tableName.empty()) tableName = eligibility::EligibilityProcessTableName(institutional);
  if (!platform::isPlainFileName(tableName)) return kPrepareNoProcessTable;

  prepcore::PrepareTableSet tables;
  DATA4 process = 0;
  try {
    process = prepcore::OpenPrepareTable(session, installDir + "private/", tableName, eligibility::kEligibilityProcessTag,
                                         tables)
                  .data;
  } catch (const prepcore::PrepareAbort&) {
    // CodeBase functions refuse work while the session holds an error code, and the session
    // belongs to the caller, so it is cleared before returning.
    code4errorCode(session, 0);
    return kPrepareNoProcessTable;
  }
  DATA4 requests = 0, lines = 0, submit = 0;
  try {
    requests = prepcore::OpenPrepareTable(session, dataDir, eligibility::EligibilityRequestTableName(institutional),
                                          "ELREQ_ALL", tables)
                   .data;
    lines = prepcore::OpenPrepareTable(session, dataDir, eligibility::EligibilityRequestLinesTableName(institutional),
                                       "EL_REQNUM", tables)
                .data;
    // SUBMIT is optional: without it the handle stays 0 and partiesFor uses its defaults.
    if (prepcore::PrepareTableExists(dataDir, "SUBMIT"))
      submit = prepcore::OpenPrepareTable(session, dataDir, "SUBMIT", "BY_TYLOBPY", tables).data;
  } catch (const prepcore::PrepareAbort&) {
    code4errorCode(session, 0);
    return kPrepareNoRequestTables;
  }

  const common::TRwtIniFile ini(installDir + "KESTR32.INI");
  common::TPrepare5010ControlList rules;
  common::ParsePrepare5010ControlSettings(
      ini.ReadLongString("Claim",
                         institutional ? "MasterUB92Prepare5010ControlSettings270" : "Master1500Prepare5010ControlSettings270",
                         ""),
      rules);
  eligibility::EligibilityVersionSources versions;
  versions.rules = &rules;
  versions.submit = submit;
  versions.submitterType = institutional ? 'U' : '1';
  const double runDate = request.Head.RunDateTime;

  // Taken before the walk because every trace number contains it, so a run that is cancelled or
  // sends nothing uses up a number too.
  const std::int32_t control = NextInterchangeControlNumber(serverDir);
  if (control == 0) return kPrepareFileNotWritten;
  const char kind = institutional ? 'I' : 'P';

  // These read whichever record is current in their table, so each d4go on the request table
  // changes what header returns.
  const prepcore::BoundTable row(session, process);
  const prepcore::BoundTable header(session, requests);
  const prepcore::BoundTable line(session, lines);
  const long total = d4recCount(process);
  std::vector<RowOutcome> outcomes;
  std::vector<Transaction> transactions;
  std::map<std::string, std::size_t> transactionOf;  // LOB + source -> index
  int written = 0, skipped = 0;

  for (int rc = d4top(process); rc == 0; rc = d4skip(process, 1)) {
    if (cancelRequested.load()) return kPrepareCancelled;
    RowOutcome o;
    o.processRow = d4recNo(process);
    o.requestNumber = row.Whole("E_REQNUM");
    const auto skip = [&](std::int32_t code, std::string text) {
      o.error = code;
      o.errorText = std::move(text);
      ++skipped;
    };
    const long recno = row.Whole("E_RECNO");
    const bool locked = f4true(row.Field("LOCKED")) != 0;
    if (!locked) {
      skip(kRowInUse, "Request is in use elsewhere and could not be prepared");
    } else if (recno <= 0 || d4go(requests, recno) != 0 || header.Whole("E_REQNUM") != o.requestNumber) {
      // Reached when the record number is unusable or the record there carries another request
      // number. A failed d4go may leave an error code that would stop the rest of the walk.
      code4errorCode(session, 0);
      skip(kRowRequestMissing, "Request record could not be found");
    } else {
      // Kind, request number and control number: request 1234 under control 98765432 gives
      // I1234-98765432. A ten-digit request with a nine-digit control makes 21 characters, and
      // dropping the kind letter brings it to 20.
      std::string trace = kind + std::to_string(o.requestNumber) + "-" + std::to_string(control);
      if (trace.size() > 20) trace.erase(0, 1);
      const eligibility::TPrepareRequestAnsiInfoRecord version =
          eligibility::RequestAnsiVersion(versions, header.Text("E_LOB"), header.Text("E_ISID01"), runDate);
      const bool ansi5010 = eligibility::IsAnsi5010Version(version.AnsiVersion);
      RequestLines requestLines = ReadRequestLines(line, lines, o.requestNumber);
      PreparedRequest prepared;
      std::string problem;
      const std::int32_t check = BuildRequestSegments(header, requestLines, ansi5010, trace, prepared.segments, problem);
      if (check != 0) {
        skip(check, problem);
      } else {
        o.sent = true;
        o.trace = trace;
        ++written;
        const std::string key = header.Text("E_LOB") + "|" + header.Text("E_ISID01");
        // A new key is given the index its transaction is about to take, so the push_back below
        // must follow at once.
        auto [it, added] = transactionOf.try_emplace(key, transactions.size());
        if (added) {
          Transaction t;
          t.lob = header.Text("E_LOB");
          t.source = header.Text("E_ISID01");
          t.ansi5010 = ansi5010;
          t.sourceRecord = recno;
          transactions.push_back(std::move(t));
        }
        // This row's outcome is appended after this block, so the present size is its index.
        prepared.outcome = outcomes.size();
        prepared.receiverKey = header.Text("E_IRID01") + "|" + header.Text("E_IRIDSEQ");
        transactions[it->second].requests.push_back(std::move(prepared));
      }
    }
    outcomes.push_back(std::move(o));
    report(progress, "Preparing eligibility/benefit request " + std::to_string(outcomes.back().requestNumber),
           static_cast<int>(total), written, skipped);
  }
  // The last look at the flag; a cancel arriving later no longer stops the run.
  if (cancelRequested.load()) return kPrepareCancelled;

  // Declared outside the block below because it must hold the staged file until Commit, after the
  // rows are marked.
  StagedFile staged;
  // What a call killed before its rename left goes first.
  prepcore::RemoveAbandonedOutputFiles(platform::resolvePath(serverDir + fileName));
  // With nothing to send no file is made, yet the skipped rows still get their error codes below.
  if (written > 0) {
    // Stands in for a missing receiver id, cut to the 15 characters the X12 interchange header
    // allows.
    const std::string firstSource = transactions.front().source.substr(0, 15);
    X12Interchange interchange(partiesFor(submit, session, versions.submitterType, common::Trim(request.Lob.Get()),
                                          common::Trim(request.PayerID.Get()), firstSource,
                                          request.TestSubmission != 0),
                               control, X12Date(runDate), X12Time(runDate),
                               [&serverDir] { return NextInterchangeControlNumber(serverDir); });
    // 4010 first, then 5010: each version in one group and one interchange.
    long transactionNumber = 0, providerNumber = 0;
    for (const bool ansi5010 : {false, true}) {
      for (Transaction& t : transactions) {
        if (t.ansi5010 != ansi5010) continue;
        ++transactionNumber;
        // The walk left the request table on another record, and SourceSegments reads the current
        // one.
        if (d4go(requests, t.sourceRecord) != 0) return kPrepareUnexpected;
        if (!interchange.BeginTransaction(ansi5010, std::to_string(control) + "-" + std::to_string(transactionNumber)))
          return kPrepareFileNotWritten;
        // Level numbers restart in each transaction. Source 1, receiver 2, subscriber 3 with
        // dependent 4, then another subscriber of the same receiver is 5, with parent 2.
        int hl = 0;
        const int sourceHl = ++hl;
        interchange.Segment("HL", {std::to_string(sourceHl), "", "20", "1"});
        for (const auto& s : SourceSegments(header)) interchange.Segment(s.id, s.elements);
        std::string receiver;
        int receiverHl = 0;
        for (PreparedRequest& r : t.requests) {
          RowOutcome& o = outcomes[r.outcome];
          // Only neighbouring requests share a receiver level: keys A, B, A in walk order make
          // three levels.
          if (receiverHl == 0 || r.receiverKey != receiver) {
            receiver = r.receiverKey;
            receiverHl = ++hl;
            ++providerNumber;
            interchange.Segment("HL", {std::to_string(receiverHl), std::to_string(sourceHl), "21", "1"});
            for (const auto& s : r.segments.receiver) interchange.Segment(s.id, s.elements);
          }
          const int subscriberHl = ++hl;
          const bool dependent = !r.segments.dependent.empty();
          interchange.Segment("HL",
                              {std::to_string(subscriberHl), std::to_string(receiverHl), "22", dependent ? "1" : "0"});
          for (const auto& s : r.segments.subscriber) interchange.Segment(s.id, s.elements);
          if (dependent) {
            interchange.Segment("HL", {std::to_string(++hl), std::to_string(subscriberHl), "23", "0"});
            for (const auto& s : r.segments.dependent) interchange.Segment(s.id, s.elements);
          }
          // Both numbers run on through the whole file, unlike the level numbers.
          o.subscriberBreak = transactionNumber;
          o.providerBreak = providerNumber;
        }
        interchange.EndTransaction();
      }
    }
    if (!staged.Stage(platform::resolvePath(serverDir + fileName), interchange.Finish())) return kPrepareFileNotWritten;
  }

  char serial[8];
  // The last six digits of the control number, zero-filled: 5000007 becomes 000007.
  std::snprintf(serial, sizeof serial, "%06ld", static_cast<long>(control % 1000000));
  if (!markRows(process, outcomes, serial)) {
    // No row may claim a file that is not there.
    for (RowOutcome& o : outcomes) o.sent = false;
    (void)markRows(process, outcomes, serial);
    code4errorCode(session, 0);
    return kPrepareProcessTableNotUpdated;
  }
  // The rename comes last, so a failure up to here leaves an earlier file in place; if the rename
  // itself fails, the marks are withdrawn.
  if (written > 0 && !staged.Commit()) {
    for (RowOutcome& o : outcomes) o.sent = false;
    (void)markRows(process, outcomes, serial);
    code4errorCode(session, 0);
    return kPrepareFileNotWritten;
  }
  request.WrittenCount = written;
  request.SkippedCount = skipped;
  report(progress, "Eligibility/benefit request file prepared", static_cast<int>(total), written, skipped);
  return kPrepareDone;
}

}  // namespace

// Clears a cancel left from before, then runs the batch. Every exception becomes a result code, so
// none reaches the caller.
std::int32_t PrepareEligibilityBatch(eligibility::TEligibilityPrepareRequest& request,
                                     eligibility::EligibilityStatusCallback progress) {
  cancelRequested.store(false);
  try {
    return runBatch(request, progress);
  } catch (...) {
    return kPrepareUnexpected;
  }
}

void CancelEligibilityBatch() { cancelRequested.store(true); }

}  // namespace rwtbxelg
