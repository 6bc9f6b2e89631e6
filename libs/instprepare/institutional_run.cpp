/*
 * Turns the rows of the process table into file groups and batches of institutional claim and
 * attachment records. OpenTables builds the run state and prepareRun fills it with settings and
 * defaults, so Run depends on OpenTables having gone before. For each row, InstitutionalRows reads
 * the fields, has the loaders load the claim, compares it with the values kept from earlier rows
 * to decide on new headers, and then calls the writers. Loaders, writers and rows share one
 * InstitutionalRunState, whose member m holds what a row may change and can be put back. Totals
 * climb from claim to batch to file.
 */
#include "libs/instprepare/institutional_run.h"

#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include "common/text_util.h"
#include "libs/instprepare/claim_load.h"
#include "libs/instprepare/claim_loaders.h"
#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run_state.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/record_writers.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/claim_row.h"
#include "libs/prepcore/message_table.h"
#include "libs/prepcore/payer_id_map.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/process_order.h"
#include "libs/prepcore/row_loop.h"
#include "libs/prepcore/serial_numbers.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace instprepare {

// A restart or a negative number counts on from 0, so the batch becomes 1. The number wraps
// through 0, not 1: 98 gives 99, 99 gives 0, and the batch after that is 1 again.
std::int32_t NextUB92BatchNumber(std::int32_t batch, bool restart) {
  const std::int32_t next = (restart || batch < 0 ? 0 : batch) + 1;
  return next > 99 ? 0 : next;
}

// The length test admits a whole five-character code only, the size of each list entry, so an
// empty text or a piece of the list cannot match.
bool RestartsBatchOnTobChange(std::string_view code) {
  static constexpr std::string_view kCodes = "|00140|00362|88848|88849|88851|88853|88856|";
  return code.size() == 5 && InBarList(kCodes, code);
}

// The reel number carries on only within the day of the last prepare. The time of day is floored
// away first, so 45000.75 matches a last day of 45000; on another day, or outside 1 to 9, the
// result is 1.
std::int32_t CheckedReelSequence(std::int32_t reel, double runDateTime, int lastPrepareDate) {
  const double runDay = std::floor(runDateTime);
  if (runDay != static_cast<double>(lastPrepareDate)) return 1;
  return reel < 1 || reel > 9 ? 1 : reel;
}

// With increment on, 8 gives 9 and 9 goes back to 1, which keeps the result inside the range
// CheckedReelSequence accepts. With it off the result is 1 whatever came in.
std::int32_t NextReelSequence(std::int32_t reel, bool increment) { return increment && reel <= 8 ? reel + 1 : 1; }

// Packs the time of day as decimal hhmmss: 14:05:09 gives 140000 + 500 + 9 = 140509. A time before
// ten o'clock gives fewer than six digits, as 09:05:09 gives 90509.
std::int32_t RunTimeSerial(double runDateTime) {
  const platform::delphi::TimeParts t = platform::delphi::DecodeTime(runDateTime);
  return t.hour * 10000 + t.minute * 100 + t.second;
}

// RecordVersionCode is derived after the version rule because the rule takes the record by
// reference and may change its RecordVersion. The code is kept on the run, so it follows the
// latest lookup, whichever record was passed in.
void InstitutionalRunState::FindSubmitterInfo(prepcore::TSubmitterInfoRecord& info, std::string_view lob,
                                              std::string_view payer) {
  submitters.ReadSubmitterAnsiInfo(info, lob, payer, false);
  ApplyRecordVersionRule(info, RunIntermediary, lob);
  RecordVersionCode = RecordVersionCodeFor(info.RecordVersion, AnsiOutput);
}

// The count goes up after the write, so a write that throws is not counted.
void InstitutionalRunState::WriteRecordLine(const prepcore::FlatRecord& record) {
  ctx.output.WriteFlatRecord(record);
  ++m.FileRecordCount;
}

// Moves the claim's records and amounts up, then clears them so that the next claim starts from
// zero. The claim and attachment counts are not carried here; AddBatchTotalsToFile takes those
// from the batch itself.
void InstitutionalRunState::AddClaimTotalsToBatch() {
  m.Batch.Records += m.Claim.Records;
  for (std::size_t i = 0; i < m.Claim.Amounts.size(); ++i) m.Batch.Amounts[i] += m.Claim.Amounts[i];
  m.Claim = RecordTotals{};
}

// Clears the batch after adding it, so a batch trailer that needs these totals has to be written
// before this call, as closeBatch does.
void InstitutionalRunState::AddBatchTotalsToFile() {
  m.File.Records += m.Batch.Records;
  m.File.Claims += m.Batch.Claims;
  m.File.Attachments += m.Batch.Attachments;
  for (std::size_t i = 0; i < m.Batch.Amounts.size(); ++i) m.File.Amounts[i] += m.Batch.Amounts[i];
  m.Batch = RecordTotals{};
}

namespace {

// The process table's fields of the breaks, bound once.
struct ProcessFields {
  // Declared in the order the constructor initializes them. These raw handles serve the ordering
  // of the table and the run's RowIpOp and RowCertificate; readRow reads through row_ instead.
  FIELD4 sort, lob, payer, provider, sequence, tob, pcn, claim, charges, ipOp, cert;

  ProcessFields(const prepcore::PrepareRunContext& ctx, const prepcore::PrepareTable& t)
      : sort(ctx.Field(t, "C_SORT")), lob(ctx.Field(t, "C_LOB")), payer(ctx.Field(t, "C_PAYER_I")),
        provider(ctx.Field(t, "C_BILLPROV")), sequence(ctx.Field(t, "C_PROVID")), tob(ctx.Field(t, "C_TOB")),
        pcn(ctx.Field(t, "C_PCN")), claim(ctx.Field(t, "C_CLAIM")), charges(ctx.Field(t, "C_TOTCHGS")),
        ipOp(ctx.Field(t, "IP_OP")), cert(ctx.Field(t, "CP_CERT")) {}
};

// The process row's fields read before the load, bound once: read in place.
inline constexpr std::array<std::string_view, 11> kProcessRowFields{
    "C_SORT", "C_LOB", "C_PAYER_I", "C_BILLPROV", "C_PROVID", "C_TOB", "C_PCN", "C_CLAIM", "C_TOTCHGS", "IP_OP",
    "CP_CERT"};

// Stored text with its trailing blanks (the type of bill "3M ").
std::string storedText(FIELD4 f) {
  // A field that was not found reads as empty text. Leading blanks are dropped and trailing ones
  // stay, so " 3M " becomes "3M "; a field of blanks alone becomes empty.
  if (f == 0) return {};
  std::string text = f4str(f);
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

// The same text of a bound field, kept in `to`.
void keepStoredText(std::string& to, const prepcore::BoundField& f) {
  // With no stored bytes to view, the text is fetched through the field handle instead, with the
  // same result for blanks.
  std::string_view text = f.StoredBytes();
  if (text.empty()) {
    to = storedText(f.field());
    return;
  }
  // The view may run past the text's end, so it is cut at the first NUL; without one, find gives
  // npos and substr keeps the whole view.
  text = text.substr(0, text.find('\0'));
  const std::size_t start = text.find_first_not_of(' ');
  prepcore::KeepText(to, start == std::string_view::npos ? std::string_view() : text.substr(start));
}

// This decides the row's whole path: load picks the loader by it, and ProcessRow picks
// writeAttachment or writeClaim.
bool isAttachmentKind(const std::string& ipOp) {
  return ipOp == "01" || ipOp == "02" || ipOp == "03" || ipOp == "04";
}

class InstitutionalRows;

// Owns the loaders, the writers and the run state for the length of a run; the InstitutionalRows
// made in Run holds references to them, so they must outlive it.
class InstitutionalRun : public prepcore::PrepareRunHooks {
 public:
  // A null argument selects the standard loaders or writers, so a caller can replace one and leave
  // the other.
  InstitutionalRun(std::unique_ptr<ClaimLoaders> loaders, std::unique_ptr<RecordWriters> writers)
      : loaders_(loaders != nullptr ? std::move(loaders) : MakeClaimLoaders()),
        writers_(writers != nullptr ? std::move(writers) : MakeRecordWriters()) {}
  int OpenTables(prepcore::PrepareRunContext& ctx) override;
  int Run(prepcore::PrepareRunContext& ctx) override;

 private:
  void prepareRun();

  std::unique_ptr<ClaimLoaders> loaders_;
  std::unique_ptr<RecordWriters> writers_;
  // Made by OpenTables; prepareRun and Run use it without a null test.
  std::unique_ptr<InstitutionalRunState> state_;
  prepcore::PrepareTable process_;
};

// Handles one process row at a time and keeps the nesting of the output: a batch lies inside a
// file group, and closing the group closes its batch first.
class InstitutionalRows : public prepcore::ProcessRowHooks {
 public:
  InstitutionalRows(InstitutionalRunState& run, const prepcore::PrepareTable& process, RecordWriters& writers,
                    ClaimLoaders& loaders)
      : run_(run), process_(process), f_(run.ctx, process), rowFields_(run.ctx, process), writers_(writers),
        loaders_(loaders) {
    // The run gets the handles of these two fields, not their values, so they read whatever row
    // the table stands on.
    run_.RowIpOp = f_.ipOp;
    run_.RowCertificate = f_.cert;
    row_.BindTo(prepcore::BoundTable(run.ctx.session, process.data));
  }

  void BeforeRows(prepcore::PrepareRunContext&) override { OrderProcessTable(); }
  prepcore::RowOutcome ProcessRow(prepcore::PrepareRunContext& ctx) override;
  prepcore::BreakCounts CurrentBreakCounts() const override {
    return {run_.m.SubmitterBreakNumber, run_.m.ProviderBreakNumber};
  }
  void SaveRowState() override;
  void RestoreRowState() override { run_.m = saved_; }
  // The last group has no following header to close it, so its trailers are written here. With no
  // group open, nothing is written.
  void AfterRows(prepcore::PrepareRunContext&) override {
    if (run_.m.FileGroupOpen) closeFileGroup();
  }

  void OrderProcessTable();

 private:
  void readRow();
  int load();
  void applyBreaks();
  void writeClaim();
  void writeAttachment();

  // A new file group: the claim's submitter and COMM records, its 01, a 10.
  void newFileGroup();
  void fileHeader();
  void batchHeader();
  void closeBatch();
  void closeFileGroup();

  InstitutionalRunState& run_;
  const prepcore::PrepareTable& process_;
  ProcessFields f_;
  prepcore::BoundFieldSet<kProcessRowFields> row_;
  prepcore::ClaimRowFields rowFields_;
  RecordWriters& writers_;
  ClaimLoaders& loaders_;
  // The copy of run_.m that RestoreRowState puts back whole; SaveRowState must therefore keep it
  // complete.
  MutableRunState saved_;
  // The row's submitter record was found again since the state was saved.
  bool submitterFound_ = true;
  // Code here that changes CurrentSubmitter has to set submitterFound_ too, or the next save would
  // skip the new record and a restore would bring back an older one.
  void findSubmitter() {
    run_.FindSubmitterInfo(run_.m.CurrentSubmitter, run_.claim.Lob, run_.claim.Payer);
    submitterFound_ = true;
  }
  // Cleared at the start of applyBreaks and set by fileHeader and batchHeader, so that several
  // breaks on one row still give one header of each kind.
  bool fileHeaderDone_ = false, batchDone_ = false;
};

void InstitutionalRows::SaveRowState() {
  // The submitter record is copied only after a new lookup. The flag starts true, so the first
  // save has a full copy; after a restore it may still be true, which costs one extra copy and no
  // more.
  if (submitterFound_) saved_.CurrentSubmitter = run_.m.CurrentSubmitter;
  submitterFound_ = false;
  saved_.KeepFrom(run_.m);
}

void InstitutionalRows::OrderProcessTable() {
  const DATA4 data = process_.data;
  // With the switch off, every row gets the same sequence, 0, so the field cannot tell two rows of
  // one provider apart.
  if (!run_.options.On("Break_On_Provider_Record_Sequence")) prepcore::ZeroFieldInEveryRow(data, f_.sequence);
  // Sorting by version brings claims of one version together, which matters because applyBreaks
  // opens a new file group at each change of version.
  if (run_.options.On("Presort_Claims_By_Ansi_Version"))
    prepcore::PresortRowsByKey(
        data, f_.sort,
        [&] { return run_.FindAnsiVersion(prepcore::GetFieldText(f_.lob), prepcore::GetFieldText(f_.payer)); }, 0);
}

void InstitutionalRows::readRow() {
  ProcessRowValues& row = run_.row;
  const auto& f = row_;
  // Rows mostly repeat the texts of the row before.
  prepcore::KeepText(row.Sort, f.Get<"C_SORT">().TextView());
  prepcore::KeepText(row.Lob, f.Get<"C_LOB">().TextView());
  prepcore::KeepText(row.Payer, f.Get<"C_PAYER_I">().TextView());
  prepcore::KeepText(row.BillingProvider, f.Get<"C_BILLPROV">().TextView());
  // The cast drops any fraction, so 12.7 would be kept as 12.
  row.ProviderSequence = static_cast<std::int32_t>(f.Get<"C_PROVID">().Number());
  // The type of bill keeps its trailing blanks, so code that tests it against a bare code trims it
  // first, as applyBreaks does for "3M".
  keepStoredText(row.Tob, f.Get<"C_TOB">());
  prepcore::KeepText(row.Pcn, f.Get<"C_PCN">().TextView());
  prepcore::KeepText(row.IpOp, f.Get<"IP_OP">().TextView());
  prepcore::KeepText(row.Certificate, f.Get<"CP_CERT">().TextView());
  row.Claim = f.Get<"C_CLAIM">().Number();
  row.TotalCharges = f.Get<"C_TOTCHGS">().Number();
  row.IsAttachment = isAttachmentKind(row.IpOp);
}

int InstitutionalRows::load() {
  const int code = run_.row.IsAttachment ? loaders_.LoadMedicalAttachment(run_) : loaders_.LoadPrepareClaim(run_);
  // Only the line limit result hands the claim's own error text to the library; other codes are
  // returned without a message from here.
  if (code == kLoadLineLimit) run_.ctx.library.SetRuntimeMessage(run_.claim.RunErrorText);
  return code;
}

void InstitutionalRows::fileHeader() {
  MutableRunState& m = run_.m;
  // The old group is closed before the serial number is set, because closeFileGroup writes its
  // trailer under the old number and then advances it.
  if (m.FileGroupOpen) closeFileGroup();
  auto& request = run_.ctx.request;
  if (!run_.AnsiOutput && common::TrimView(m.ClaimIntermediary) == "00370")
    request.SerialNumber = RunTimeSerial(static_cast<double>(request.RunDateTime));
  else
    request.SerialNumber = prepcore::CheckedSerialNumber(request.SerialNumber);
  // The request keeps the serial number of the run's first group; later groups change SerialNumber
  // alone.
  if (!m.FirstSerialReported) {
    request.FirstSerialNumber = request.SerialNumber;
    m.FirstSerialReported = true;
  }
  writers_.WriteFileHeader(run_);
  ++m.SubmitterBreakNumber;
  m.FileGroupOpen = true;
  // Batch 0 makes the following batchHeader number its batch 1.
  if (run_.options.On("Reset_Batch_Number_On_01_Break")) m.BatchNumber = 0;
  fileHeaderDone_ = true;
}

void InstitutionalRows::batchHeader() {
  MutableRunState& m = run_.m;
  // Closing first writes the old batch's trailer while BatchNumber still holds the old number.
  if (m.BatchOpen) closeBatch();
  m.BatchNumber = NextUB92BatchNumber(m.BatchNumber, m.RestartBatchNumber);
  writers_.WriteBatchHeader(run_);
  ++m.ProviderBreakNumber;
  m.BatchOpen = true;
  // Remembered so that applyBreaks can compare later claims with the claim that opened this batch.
  m.BatchHasFacility = run_.claim.HasFacility;
  batchDone_ = true;
}

// The trailer comes before the totals move up, since AddBatchTotalsToFile leaves the batch at
// zero.
void InstitutionalRows::closeBatch() {
  writers_.WriteBatchTrailer(run_);
  run_.AddBatchTotalsToFile();
  run_.m.BatchOpen = false;
}

void InstitutionalRows::closeFileGroup() {
  // The open batch must close first so that its totals are in the file totals when the file
  // trailer is written.
  if (run_.m.BatchOpen) closeBatch();
  writers_.WriteFileTrailer(run_);
  run_.m.File = RecordTotals{};
  run_.ctx.request.SerialNumber = prepcore::NextSerialNumber(run_.ctx.request.SerialNumber);
  run_.m.FileGroupOpen = false;
}

// The submitter and COMM records are looked up before the headers are written, so the writers find
// this claim's records in the run state.
void InstitutionalRows::newFileGroup() {
  findSubmitter();
  run_.comms.ReadCommInfo(run_.m.CurrentComm, run_.claim.Lob, run_.claim.Payer);
  fileHeader();
  batchHeader();
}

// Tests the breaks from the widest to the narrowest. A file group brings its own batch, so once
// one is opened the later tests update their kept values but write no further header.
void InstitutionalRows::applyBreaks() {
  MutableRunState& m = run_.m;
  const LoadedClaim& claim = run_.claim;
  const auto on = [&](const char* key) { return run_.options.On(key); };
  // A negative index means the claim's LOB has no entry; the payer, provider and type of bill
  // breaks set per LOB then do not apply.
  const prepcore::TLOBEntry* entry =
      claim.LobIndex >= 0 ? &run_.lobs[static_cast<std::size_t>(claim.LobIndex)] : nullptr;
  fileHeaderDone_ = batchDone_ = false;

  // Applied for every ANSI claim before any header is written, but the change is acted on at the
  // end, when it is known whether another break already opened a batch.
  const bool npiChanged = run_.AnsiOutput && m.Npi.ApplyMandatedNpiControl(claim.Lob, claim.Payer);

  // The first row opens the first group. Unless files break on LOB, it goes out under the
  // submitter and COMM records prepareRun left in place rather than the claim's own.
  if (m.FirstFileHeaderPending) {
    if (on("Create_01_on_LOB_Break")) {
      findSubmitter();
      run_.comms.ReadCommInfo(m.CurrentComm, claim.Lob, claim.Payer);
    }
    fileHeader();
    batchHeader();
    m.FirstFileHeaderPending = false;
  }

  const std::string version = run_.FindAnsiVersion(claim.Lob, claim.Payer);
  if (version != m.PrevVersion && m.PreviousClaim && !fileHeaderDone_) newFileGroup();
  m.PrevVersion = version;
  m.PreviousClaim = true;

  // Worked out before PrevTob is updated below, so that a batch opened by one of the following
  // breaks starts again at 1.
  m.RestartBatchNumber = RestartsBatchOnTobChange(m.ClaimIntermediary) && common::Trim(claim.Lob) == "COM" &&
                         claim.TypeOfBill != m.PrevTob;

  // PrevLob is updated even when no file is opened, so the same change is not seen again on the
  // next row.
  if (claim.Lob != m.PrevLob) {
    m.PrevLob = claim.Lob;
    if (on("Create_01_on_LOB_Break") && !fileHeaderDone_) newFileGroup();
  }

  // With the switch on, "12345A" and "12345B" count as one payer because only the first five
  // characters are compared; substr also accepts shorter texts.
  const bool ignoreExtension = on("Ignore_Payer_Extension_On_Breaks");
  const bool payerChanged =
      ignoreExtension ? claim.Payer.substr(0, 5) != m.PrevPayer.substr(0, 5) : claim.Payer != m.PrevPayer;
  if (payerChanged) {
    m.PrevPayer = claim.Payer;
    if (on("Create_01_on_Payer_Break") && !fileHeaderDone_) newFileGroup();
    if (!batchDone_ && entry != nullptr && entry->PayerBreak) batchHeader();
  }

  // PrevProviderSequence is updated inside this branch, so with the switch off a change of
  // sequence alone is neither a break nor recorded.
  if (claim.BillingProvider != m.PrevProvider ||
      (on("Break_On_Provider_Record_Sequence") && claim.ProviderSequence != m.PrevProviderSequence)) {
    m.PrevProvider = claim.BillingProvider;
    m.PrevProviderSequence = claim.ProviderSequence;
    if (!batchDone_ && entry != nullptr && entry->ProviderBreak) batchHeader();
  }

  if (claim.TypeOfBill != m.PrevTob) {
    m.PrevTob = claim.TypeOfBill;
    const bool tobBreak = entry != nullptr && entry->TobBreak;
    // "3M" opens a batch even where the LOB does not break on type of bill; the text is trimmed
    // because it is stored with trailing blanks.
    if (!batchDone_ && (tobBreak || common::Trim(claim.TypeOfBill) == "3M")) batchHeader();
  }

  // The comparison is with the claim that opened the batch, not the previous row, and batchHeader
  // renews that value, so no separate Prev field is needed.
  if (run_.AnsiOutput && m.CurrentSubmitter.AnsiVersionOrdinal < 2 && !batchDone_ &&
      claim.HasFacility != m.BatchHasFacility)
    batchHeader();

  if (run_.AnsiOutput && on("Report_Non_Submission_Provider_IDs_From_Claim") &&
      claim.PayerProviderKey != m.PrevPayerProviderKey) {
    // Kept even if the batch is already open; otherwise the next claim with the same key would
    // open one needlessly.
    m.PrevPayerProviderKey = claim.PayerProviderKey;
    if (!batchDone_) batchHeader();
  }

  if (npiChanged && !batchDone_) batchHeader();
}

void InstitutionalRows::writeClaim() {
  const LoadedClaim& claim = run_.claim;
  // Cleared before the claim's writers run, so a mark left by an earlier claim cannot bring a
  // remarks record into this one. It is tested again after the claim trailer.
  run_.m.RemarksDue = false;
  writers_.WritePatientRecords(run_);
  writers_.WritePayerRecords(run_);
  writers_.WriteClaimDataRecords(run_);
  if (claim.TobUse == "IP") {
    // Non-ANSI output gets the accommodation records for every inpatient claim; ANSI output gets
    // them only where the list answers "Y" for the LOB and payer. The ancillary records follow in
    // both cases.
    if (!run_.AnsiOutput ||
        prepcore::IsLobPayerInList(claim.Lob, claim.Payer,
                                   run_.options.Text("Ansi_Report_Accommodations_In_50_Record_List")) == "Y")
      writers_.WriteAccommodationRecords(run_);
    writers_.WriteAncillaryRecords(run_);
  } else {
    writers_.WriteOutpatientRecords(run_);
  }
  writers_.WriteDiagnosisRecords(run_);
  if (claim.HomeHealth) writers_.WriteHomeHealthRecord(run_);
  writers_.WritePhysicianRecords(run_);
  writers_.WriteClaimTrailer(run_);
  if (run_.m.RemarksDue) writers_.WriteRemarksRecord(run_);
}

// Kinds "01" and "02" call the therapy writer for parts 1, 2 and 3, and "04" calls the medication
// writer for parts 1 and 2. Another kind gets just the header and the trailer.
void InstitutionalRows::writeAttachment() {
  writers_.WriteAttachmentHeader(run_);
  const std::string& kind = run_.claim.AttachmentKind;
  if (kind == "01" || kind == "02") {
    for (int part = 1; part <= 3; ++part) writers_.WriteTherapyPlanRecords(run_, part);
  } else if (kind == "03") {
    writers_.WriteAmbulanceRecords(run_);
  } else if (kind == "04") {
    for (int part = 1; part <= 2; ++part) writers_.WriteMedicationRecords(run_, part);
  }
  writers_.WriteClaimTrailer(run_);
}

prepcore::RowOutcome InstitutionalRows::ProcessRow(prepcore::PrepareRunContext& ctx) {
  // The row is read first because the steps passed below take the LOB, payer and kind from
  // run_.row.
  readRow();
  return prepcore::ProcessClaimRow(
      ctx, rowFields_,
      {[this] {
         // Uses the row's own LOB and payer, not run_.claim, which the load step fills. fileHeader
         // and applyBreaks read the result.
         run_.m.ClaimIntermediary = run_.submitters.LookupSubmitterCodeWithFallback(
             run_.row.Lob, run_.row.Payer, run_.DefaultSubmitter.IntermediaryCode);
       },
       [this] { return load(); },
       [this] {
         // Breaks come before the claim's records, so an old batch closes with its own totals and
         // this claim is counted in the batch that holds it.
         applyBreaks();
         if (run_.row.IsAttachment) writeAttachment();
         else writeClaim();
         run_.AddClaimTotalsToBatch();
         return run_.m.BatchNumber;
       }});
}

int InstitutionalRun::OpenTables(prepcore::PrepareRunContext& ctx) {
  state_ = std::make_unique<InstitutionalRunState>(ctx);
  InstitutionalRunState& run = *state_;
  SessionTables& t = run.tables;
  const auto open = [&](SessionTable& table, const char* name, const char* tag, bool optional) {
    // A missing optional table is passed over without an error and its open flag is not set; a
    // required one goes straight to OpenTable.
    if (optional && !prepcore::PrepareTableExists(ctx.dataDir, name)) return;
    table.table = ctx.OpenTable(name, tag);
    table.open = true;
    table.fields = BoundFields(ctx.session, table.table.data, SessionFieldNames(name));
  };
  open(t.Claim, "BCCLAIM", "CL_ONLY", false);
  open(t.ClaimPayer, "BCCPAYER", "CP_CLAIM", false);
  open(t.Lines, "BCLINES", "L_CLAIM", false);
  open(t.Codes, "BCCCODES", "BY_TYPESEQ", false);
  open(t.Cob, "BCCOB", "BY_CLMTYP", true);
  open(t.LinesCob, "BCLINESC", "BY_CLMLN", true);
  open(t.RecRn, "BCRECRN", "BY_CLMTYP", true);
  open(t.RecNm, "BCRECNM", "BY_TYPE", true);
  open(t.RecId, "BCRECID", "BY_TYPE", true);
  open(t.MedicalAttachment, "BCMEDAT", "CL_ONLY", false);
  open(t.MedicalAttachmentLines, "BCMEDATL", "ML_MEDNUM", false);
  open(t.Payer, "PAYER", "BY_IDLOB", false);
  open(t.Provider, "BCPROV", "P_RECSEQ", false);
  open(t.RevenueCode, "REVCODE", "BY_CODE", false);
  open(t.RevenueCodeByLob, "REVL", "BY_REVLKEY", false);
  process_ = ctx.OpenTable(kProcessTableName, "CLIST");
  const prepcore::PrepareTable submit = ctx.OpenTable("SUBMIT", "BY_TYLOBPY");
  run.submitters =
      prepcore::SubmitterTable(ctx.session, submit.data, 'U', InstitutionalSubmitterLayout(), ctx.serverDir);
  // The blank LOB and payer select the default submitter row. Without it the run stops here with
  // its own code, before COMM and the lists are read.
  run.submitters.ReadSubmitterAnsiInfo(run.DefaultSubmitter, "", "", false);
  if (!run.DefaultSubmitter.Found) return prepcore::kPrepareNoDefaultSubmitter;
  run.m.CurrentSubmitter = run.DefaultSubmitter;
  run.m.CurrentSubmitter.ExactMatch = false;
  const prepcore::PrepareTable comm = ctx.OpenTable("COMM", "BY_TYLOBPY");
  run.comms = prepcore::CommTable(ctx.session, comm.data, 'U', ctx.serverDir);
  run.comms.ReadCommInfo(run.DefaultComm, "", "");
  run.m.CurrentComm = run.DefaultComm;
  run.m.CurrentComm.ExactMatch = false;

  // The request's own data folder, never the program's cached list; TOB is
  // open only while the lists are built.
  run.lobs.Load(ctx.dataDir + "bclob.ctl");
  prepcore::PrepareTableSet tobOnly;
  const prepcore::PrepareTable tob = prepcore::OpenPrepareTable(ctx.session, ctx.dataDir, "TOB", "BY_LOB", tobOnly);
  // The LOB list has to be loaded by now, since the type of bill lists are built against it.
  run.tobs = BuildTobLists(ctx.session, tob.data, run.lobs);
  if (!tobOnly.CloseAll()) throw prepcore::PrepareAbort("Unable to close the TOB table.");
  return prepcore::kPrepareSuccess;
}

void InstitutionalRun::prepareRun() {
  InstitutionalRunState& run = *state_;
  prepcore::PrepareRunContext& ctx = run.ctx;
  auto& request = ctx.request;
  run.AnsiOutput = request.OutputFormat == 'A';
  const std::string lob = common::Trim(request.Lob.Get());
  const std::string payer = common::Trim(request.PayerID.Get());

  run.ini = ReadPrepareSettings(ctx.installDir, ctx.serverDir);
  LoadPrepareSwitches(run.options, run.lobs, ctx.dataDir, run.AnsiOutput);
  // Reads the intermediary from CurrentSubmitter, which OpenTables set to the default row.
  ApplyIntermediaryBreakRule(run.options, run.m.CurrentSubmitter.IntermediaryCode, run.AnsiOutput);

  // Counters and the per-run lists from scratch.
  const prepcore::TSubmitterInfoRecord current = run.m.CurrentSubmitter;
  const prepcore::TCommInfoRecord currentComm = run.m.CurrentComm;
  // Resetting m also wipes the submitter and COMM records, hence the copies taken before and put
  // back after.
  run.m = MutableRunState{};
  run.m.CurrentSubmitter = current;
  run.m.CurrentComm = currentComm;
  common::ParseMandatedNPIControlSettings(run.ini.MandateNpiControl, run.npiRules);
  common::ParsePrepare5010ControlSettings(run.ini.Prepare5010Control, run.versionRules);
  run.PayerIds.LoadPayerIdMap(ctx.dataDir + prepcore::kInstitutionalPayerIdMapFile);
  // Holds a pointer to run.npiRules, so the rules are parsed first and must stay in place as long
  // as this control is used.
  run.m.Npi = prepcore::MandatedNpiControl(
      &run.npiRules,
      prepcore::DefaultNpiSwitches(run.options.On("Ansi_Mask_Main_Billing_Provider_ID_with_NPI"),
                                   run.options.On("Ansi_Mask_Main_PayTo_Provider_ID_with_NPI"), false,
                                   run.options.On("Ansi_Mask_Alternate_Provider_IDs")),
      platform::delphi::Now());

  request.FileSequence =
      CheckedReelSequence(request.FileSequence, static_cast<double>(request.RunDateTime), run.ini.LastPrepareDate);

  // The default row again, now with the dated version rules.
  run.submitters.SetDatedRules(&run.versionRules, static_cast<double>(request.RunDateTime));
  prepcore::TSubmitterInfoRecord fresh;
  // OpenTables read the default row before the dated rules were set. Only the version fields are
  // taken from this second reading, so CurrentSubmitter keeps its cleared ExactMatch.
  run.FindSubmitterInfo(fresh, "", "");
  for (prepcore::TSubmitterInfoRecord* info : {&run.DefaultSubmitter, &run.m.CurrentSubmitter}) {
    info->AnsiVersion = fresh.AnsiVersion;
    info->AnsiVersionOrdinal = fresh.AnsiVersionOrdinal;
  }

  prepcore::TSubmitterInfoRecord own;
  run.FindSubmitterInfo(own, lob, payer);
  // When the overrides for the request's own LOB and payer return true, all four break switches
  // are turned on, whatever the settings loaded earlier say.
  if (ApplySubmitterOverrides(run.options, run.lobs, own, lob, run.AnsiOutput))
    for (const char* key : {"Create_01_on_LOB_Break", "Create_01_on_Payer_Break",
                            "New_Ansi_ISA_Segment_On_Submitter_Break", "New_Ansi_GS_Segment_On_Submitter_Break"})
      run.options.Set(key, true);

  run.RunIntermediary =
      run.submitters.LookupSubmitterCodeWithFallback("", "", run.DefaultSubmitter.IntermediaryCode);
  // A forced intermediary replaces the looked-up one for the run, but not RunLobPayerIntermediary,
  // which is still looked up below.
  if (const std::string& forced = run.options.Text("Force_Default_Intermediary"); !forced.empty())
    run.RunIntermediary = prepcore::IntermediaryCodeText(forced);
  run.RunLobPayerIntermediary =
      run.submitters.LookupSubmitterCodeWithFallback(lob, payer, run.DefaultSubmitter.IntermediaryCode);
  run.comms.ReadCommInfo(run.RunComm, lob, payer);
  run.m.Npi.ApplyMandatedNpiControl(lob, payer);
}

int InstitutionalRun::Run(prepcore::PrepareRunContext& ctx) {
  InstitutionalRunState& run = *state_;
  prepareRun();
  if (!prepcore::ReadMainProgramVersion(ctx.installDir, run.ProgramVersion)) return kProgramVersionUnknown;

  // Built after prepareRun, so the rows start from the reset state and the final switches.
  InstitutionalRows rows(run, process_, *writers_, *loaders_);
  const int result = prepcore::RunProcessRows(ctx, process_, rows);
  // Advanced only where the loop ended normally or by cancel, as the counts are.
  if (result == prepcore::kPrepareSuccess || result == prepcore::kPrepareCancelled)
    ctx.request.FileSequence =
        NextReelSequence(ctx.request.FileSequence, run.options.On("Increment_Reel_Sequence_Number"));
  run.PayerIds.FreePayerIdMap();
  return result;
}

}  // namespace

std::unique_ptr<prepcore::PrepareRunHooks> MakeInstitutionalRun() { return MakeInstitutionalRunWith(nullptr, nullptr); }

std::unique_ptr<prepcore::PrepareRunHooks> MakeInstitutionalRunWith(std::unique_ptr<ClaimLoaders> loaders,
                                                                    std::unique_ptr<RecordWriters> writers) {
  return std::make_unique<InstitutionalRun>(std::move(loaders), std::move(writers));
}

}  // namespace instprepare
