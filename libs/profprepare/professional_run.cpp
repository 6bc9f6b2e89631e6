/*
 * Runs the professional prepare: it opens the tables, settles the options, puts the process rows
 * in order and writes each claim inside nested sections and batches. OpenTables must come before
 * Run, as it creates the shared run state that the row hooks and writers work on. For each row the
 * claim is loaded first, then compared with the previous one to decide which envelopes to close
 * and open, and then written. Totals move upward as each level closes, from claim to batch to
 * section. What a row may change is kept in run_.m, so that one copy can take the row back.
 */
#include "libs/profprepare/professional_run.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/text_util.h"
#include "libs/prepcore/alpha_counters.h"
#include "libs/prepcore/claim_row.h"
#include "libs/prepcore/message_table.h"
#include "libs/prepcore/process_order.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/prepcore/row_loop.h"
#include "libs/profprepare/claim_load.h"
#include "libs/profprepare/professional_messages.h"
#include "libs/profprepare/professional_run_state.h"
#include "libs/profprepare/record_writers.h"
#include "libs/profprepare/trailer_records.h"
#include "platform/delphi/clock.h"

namespace profprepare {

// Batch numbers run from 1 to 9999: 9999 is followed by 1, and a negative number also gives 1. A
// stored 0 means that none has been given yet, so the next batch is number 1.
std::int32_t NextBatchNumber(std::int32_t batch) { return batch >= 9999 || batch < 0 ? 1 : batch + 1; }

// Tells the receiver codes for which closeSection starts the batch numbers over.
bool RestartsBatchNumbers(std::string_view code) {
  static constexpr std::string_view kCodes =
      "|00430|00640|88848|88849|88851|88853|88856|00590|09102|09202|09302|00591|NV900|00951|00510|10102|10202|"
      "10302|00720|";
  // The bars on both sides make the search match a whole entry, so "00430" is found and five
  // characters that straddle two entries are not. Other lengths are turned away before the search.
  return code.size() == 5 && kCodes.find("|" + std::string(code) + "|") != std::string_view::npos;
}

// Call it once for a claim, after its trailer, because the claim's counters are cleared here. The
// number of claims in the batch is not raised in this step.
void ProfessionalRunState::AddClaimToBatchTotals() {
  m.Batch.ServiceLines += m.Claim.ServiceLines;
  m.Batch.Records += m.Claim.RecordTotal;
  m.Batch.TotalCharges += m.Claim.TotalCharges;
  m.Claim = ClaimCounters{};
}

// The counters are zeroed one by one because Batch.Number has to survive. The section's number of
// batches is not touched here; writeBatch raises it when a batch opens.
void ProfessionalRunState::AddBatchToFileTotals() {
  m.Section.ServiceLines += m.Batch.ServiceLines;
  m.Section.Records += m.Batch.Records;
  m.Section.Claims += m.Batch.Claims;
  m.Section.TotalCharges += m.Batch.TotalCharges;
  m.Batch.ServiceLines = m.Batch.Records = m.Batch.Claims = 0;
  m.Batch.TotalCharges = 0;
}

namespace {

// The process table's fields, bound once.
struct ProcessFields {
  FIELD4 sort, lob, payer, provider, sequence, pcn, claim, dental, report;

  ProcessFields(const prepcore::PrepareRunContext& ctx, const prepcore::PrepareTable& t)
      : sort(ctx.Field(t, "C_SORT")), lob(ctx.Field(t, "C_LOB")), payer(ctx.Field(t, "C_PAYER_I")),
        provider(ctx.Field(t, "C_BILLPROV")), sequence(ctx.Field(t, "C_BILLSEQ")), pcn(ctx.Field(t, "C_PCN")),
        claim(ctx.Field(t, "C_CLAIM")), dental(ctx.Field(t, "C_DENTAL")), report(ctx.Field(t, "REPORT")) {}
};

// A field that is not bound counts as zero, so callers need no test of their own.
double number(FIELD4 f) { return f != 0 ? f4double(f) : 0.0; }

class ProfessionalRows;

class ProfessionalRun : public prepcore::PrepareRunHooks {
 public:
  int OpenTables(prepcore::PrepareRunContext& ctx) override;
  int Run(prepcore::PrepareRunContext& ctx) override;

 private:
  friend class ProfessionalRows;
  std::unique_ptr<ProfessionalRunState> state_;
  prepcore::PrepareTable process_;
};

// Holds references to the run state, the process table and the writers, all of which must outlive
// it. The row loop calls the hooks; the private methods form the section and batch levels, and
// each opening method first closes what is still open at its level.
class ProfessionalRows : public prepcore::ProcessRowHooks {
 public:
  ProfessionalRows(ProfessionalRunState& run, const prepcore::PrepareTable& process, RecordWriters& writers)
      : run_(run), process_(process), f_(run.ctx, process), rowFields_(run.ctx, process), writers_(writers) {}

  void BeforeRows(prepcore::PrepareRunContext&) override { SortProcessTable(); }
  prepcore::RowOutcome ProcessRow(prepcore::PrepareRunContext& ctx) override;
  prepcore::BreakCounts CurrentBreakCounts() const override {
    return {run_.m.SectionBreakCount, run_.m.BatchBreakCount};
  }
  void SaveRowState() override;
  // Copies back the whole state, the submitter record included, so saved_ must already hold the
  // record that was in force before the row.
  void RestoreRowState() override { run_.m = saved_; }
  // The last section has no following row to close it. If no section was opened, no trailer is
  // written.
  void AfterRows(prepcore::PrepareRunContext&) override {
    if (run_.m.SectionOpen) closeSection();
  }

  void SortProcessTable();

 private:
  void readRow();
  int loadClaim();
  // Clearing the flag makes the next SaveRowState copy the new submitter record. Until then saved_
  // keeps the earlier one, which is what a restore of the current row needs.
  void reload() {
    submitterSaved_ = false;
    run_.submitters.ReadSubmitterAnsiInfo(run_.m.CurrentSubmitter, run_.row.Lob, run_.row.Payer,
                                          run_.row.ClaimFormatCode == "200");
  }
  void writeSubmitter();
  void writeBatch();
  void closeBatch();
  void closeSection();
  // The submitter record is read before writeSubmitter, so that the new section opens with the
  // record for this row's LOB and payer.
  void newSection() {
    reload();
    writeSubmitter();
    writeBatch();
  }
  void applyBreaks();

  ProfessionalRunState& run_;
  const prepcore::PrepareTable& process_;
  ProcessFields f_;
  prepcore::ClaimRowFields rowFields_;
  RecordWriters& writers_;
  MutableRunState saved_;
  // Whether saved_ holds the submitter record in force.
  bool submitterSaved_ = false;
};

// The submitter record changes only where reload() reads it again: the kept
// copy is taken anew only then, not row after row.
void ProfessionalRows::SaveRowState() {
  // The cast limits the assignment to the base part, which leaves saved_.CurrentSubmitter as it
  // was; the test below decides whether that is copied too.
  static_cast<MutableRowState&>(saved_) = run_.m;
  if (!submitterSaved_) {
    saved_.CurrentSubmitter = run_.m.CurrentSubmitter;
    submitterSaved_ = true;
  }
}

// Rewrites the sort field in up to three steps, each working on what the one before it left. base
// carries the count of sort values given out so far, so that the dental step can place its rows
// after them.
void ProfessionalRows::SortProcessTable() {
  const DATA4 data = process_.data;
  using prepcore::SortCounter;
  using prepcore::SortValue;

  // With the option off the sequence is made zero in each row, so it no longer tells two rows of
  // one provider apart.
  if (!run_.options.On<"Break_On_Provider_Record_Sequence">()) prepcore::ZeroFieldInEveryRow(data, f_.sequence);

  int base = 0;
  // Each row gets the rank of its claim number, counted from 1, and equal numbers share the first
  // rank. Claims 30, 10, 30 sort to 10, 30, 30: the row with 10 gets 1, both rows with 30 get 2,
  // and base becomes 3.
  if (run_.options.On<"Debug_Sort_Claims_By_Claim_Number">()) {
    std::vector<long long> claims;
    prepcore::ForEachRowInNaturalOrder(data, [&] { claims.push_back(static_cast<long long>(number(f_.claim))); });
    std::sort(claims.begin(), claims.end());
    // Refuses the run before any row is rewritten when the ranks would go past the last value the
    // counter text can express.
    if (static_cast<long long>(claims.size()) > prepcore::kAlphaCounterLast)
      throw prepcore::RunRefused(prepcore::kTooManyClaimsToOrder);
    prepcore::ForEachRowInNaturalOrder(data, [&] {
      const auto first = std::lower_bound(claims.begin(), claims.end(), static_cast<long long>(number(f_.claim)));
      prepcore::AssignProcessText(f_.sort, SortCounter(1 + static_cast<int>(first - claims.begin())));
      prepcore::FlushProcessRow(data);
    });
    base = static_cast<int>(claims.size());
  }

  if (run_.options.On<"Presort_Claims_By_Ansi_Version">()) {
    // Rows mostly come in runs of one LOB and payer: the last answer serves.
    struct Last {
      bool Valid = false, Dental = false;
      std::string Lob, Payer, Version;
    } last;
    // The current base goes in and the result is added to it, so base covers both steps
    // afterwards.
    base += prepcore::PresortRowsByKey(
        data, f_.sort,
        [&] {
          std::string lob = prepcore::GetFieldText(f_.lob), payer = prepcore::GetFieldText(f_.payer);
          const bool dental = prepcore::GetFieldText(f_.dental) == "Y";
          // The cached version holds for one combination of dental mark, LOB and payer. Valid is
          // needed for the first row, whose values could happen to equal the empty initial ones.
          if (!last.Valid || last.Dental != dental || last.Lob != lob || last.Payer != payer) {
            last.Version = run_.submitters.LookupAnsiVersionWithFallback(lob, payer, dental,
                                                                         run_.DefaultSubmitter.AnsiVersion);
            last.Valid = true;
            last.Dental = dental;
            last.Lob = std::move(lob);
            last.Payer = std::move(payer);
          }
          return last.Version;
        },
        base);
  }

  if (run_.options.On<"Dental_Claims_In_Separate_AA0">())
    prepcore::ForEachRowInNaturalOrder(data, [&] {
      const bool dental = prepcore::GetFieldText(f_.dental) == "Y";
      const std::string report = prepcore::GetFieldText(f_.report);
      // Most rows: not dental and no report, so nothing to write.
      if (!dental && report.empty()) return;
      const std::string sort = prepcore::GetFieldText(f_.sort);
      // Dental rows move up by base + 1 and keep their order among themselves. With base 4, a
      // dental row of sort value 2 gets 4 + 1 + 2 = 7, and one of value 0 gets 5, still above 4.
      const std::string newSort = dental ? SortCounter(base + 1 + SortValue(sort)) : sort;
      const std::string newReport = dental ? "(DENTAL)" : "";
      // Rows that are not dental keep their sort value but lose an old report text. A row that
      // already holds both values is not written again.
      if (newSort != sort || newReport != report) {
        prepcore::AssignProcessText(f_.sort, newSort);
        prepcore::AssignProcessText(f_.report, newReport);
        prepcore::FlushProcessRow(data);
      }
    });
}

void ProfessionalRows::readRow() {
  ProcessRowValues& row = run_.row;
  row.Sort = prepcore::GetFieldText(f_.sort);
  row.Lob = prepcore::GetFieldText(f_.lob);
  row.Payer = prepcore::GetFieldText(f_.payer);
  row.BillingProvider = prepcore::GetFieldText(f_.provider);
  row.BillingSequence = static_cast<std::int32_t>(number(f_.sequence));
  row.Pcn = prepcore::GetFieldText(f_.pcn);
  row.Claim = number(f_.claim);
  row.Dental = prepcore::GetFieldText(f_.dental) == "Y";
  // Both are cleared so that nothing of the previous claim remains. The load has to fill them
  // before applyBreaks, which uses LobIndex as an array index. Until then the dental mark of the
  // row stands in for the format code, which is why loadClaim looks up the version by row.Dental.
  row.ClaimFormatCode.clear();
  row.LobIndex = -1;
}

// Loads the row's claim into run_.claim and returns the loader's code, 0 for success. The settings
// point into the run state and are used for this one call.
int ProfessionalRows::loadClaim() {
  ProcessRowValues& row = run_.row;
  ClaimLoadSettings settings;
  settings.Options = &run_.options;
  settings.Lobs = &run_.lobs;
  settings.Triggers = &run_.Triggers;
  settings.Switches = &run_.m.Npi.Current();
  settings.Request = &run_.ctx.request;
  settings.AnsiOutput = run_.AnsiOutput;
  // The claim goes out in the envelope of its own version.
  settings.Level = prepcore::AnsiVersionOrdinal(run_.submitters.LookupAnsiVersionWithFallback(
      row.Lob, row.Payer, row.Dental, run_.DefaultSubmitter.AnsiVersion));
  settings.IntermediaryCode = run_.m.ClaimIntermediaryCode;
  ClaimLoader loader(run_.tables, run_.claim);
  const int code = loader.LoadClaimForPrepare(row, settings);
  if (code == kLoadRunTimeMessage) run_.ctx.library.SetRuntimeMessage(run_.claim.RunTimeMessage);
  // Totals are taken over for a loaded claim alone. They must be in place before applyBreaks,
  // whose overflow test adds this claim's charges to the batch.
  if (code == 0) {
    run_.m.Claim.ServiceLines = run_.claim.LineCount;
    run_.m.Claim.TotalCharges = run_.claim.TotalCharge;
    run_.m.Claim.AmountPaid = run_.claim.AmountPaid;
  }
  return code;
}

// Opens a section. The open one is closed first because closing its batch moves the serial number
// on, and the new section must start from the moved number.
void ProfessionalRows::writeSubmitter() {
  if (run_.m.SectionOpen) closeSection();
  auto& request = run_.ctx.request;
  request.SerialNumber = prepcore::CheckedSerialNumber(request.SerialNumber);
  // Reported once for the run. The flag is part of run_.m, so restoring a row that opened the
  // first section also clears it, and the next section reports again.
  if (!run_.m.FirstSerialReported) {
    request.FirstSerialNumber = request.SerialNumber;
    run_.m.FirstSerialReported = true;
  }
  writers_.WriteSubmitterRecords(run_);
  ++run_.m.SectionBreakCount;
  run_.m.SectionOpen = true;
}

// Opens a batch in the section already open. The number is fixed before the header is written, and
// closing the old batch first keeps its trailer on the old number.
void ProfessionalRows::writeBatch() {
  if (run_.m.BatchOpen) closeBatch();
  run_.m.BatchNumber = NextBatchNumber(run_.m.BatchNumber);
  run_.m.Batch.Number = run_.m.BatchNumber;
  ++run_.m.Section.Batches;
  writers_.WriteBatchHeader(run_);
  ++run_.m.BatchBreakCount;
  writers_.WriteBatchProvider(run_);
  run_.m.BatchOpen = true;
}

// The trailer goes first because AddBatchToFileTotals zeroes the batch counters. The serial number
// moves once for each closed batch, so a section of three batches moves it three times.
void ProfessionalRows::closeBatch() {
  writers_.WriteBatchTrailer(run_);
  run_.AddBatchToFileTotals();
  run_.ctx.request.SerialNumber = prepcore::NextSerialNumber(run_.ctx.request.SerialNumber);
  run_.m.BatchOpen = false;
}

// The batch closes before the file trailer is written, so the section totals include it. The
// section counters are cleared after that.
void ProfessionalRows::closeSection() {
  if (run_.m.BatchOpen) closeBatch();
  writers_.WriteFileTrailer(run_);
  run_.m.Section = SectionCounters{};
  // Zero makes NextBatchNumber give 1 for the next batch. On a break the code tested is that of
  // the row that forced it, as ProcessRow looks it up before the breaks.
  if (RestartsBatchNumbers(run_.m.ClaimIntermediaryCode)) run_.m.BatchNumber = 0;
  run_.m.SectionOpen = false;
}

// Compares the loaded claim with the previous values in m and opens at most one new section or
// batch for it. The tests run from the widest reason to the narrowest, and the two flags stop a
// later one from breaking again. The previous values are updated even when a break has already
// been made, so the next row is compared with this one.
void ProfessionalRows::applyBreaks() {
  MutableRunState& m = run_.m;
  const ProcessRowValues& row = run_.row;
  const prepcore::TLOBEntry& entry = run_.lobs[static_cast<std::size_t>(row.LobIndex)];
  bool sectionDone = false, batchDone = false;
  const auto section = [&] {
    newSection();
    sectionDone = batchDone = true;
  };
  const auto batch = [&] {
    writeBatch();
    batchDone = true;
  };

  m.DentalIsaMark = false;
  // The answer is kept until the end, because a break made for another reason already covers a
  // change of the NPI switches.
  const bool npiChanged = run_.AnsiOutput && m.Npi.ApplyMandatedNpiControl(row.Lob, row.Payer);
  // The first claim has no open section to compare with. Without the LOB break option the default
  // submitter, put in place by Run, opens the file. There is no early return, as the previous
  // values below still have to be set.
  if (m.FirstClaimPending) {
    if (run_.options.On<"Create_AA0_on_LOB_Break">()) reload();
    writeSubmitter();
    writeBatch();
    sectionDone = batchDone = true;
    m.FirstClaimPending = false;
  }
  const std::string key = run_.submitters.LookupAnsiVersionWithFallback(row.Lob, row.Payer, row.ClaimFormatCode == "200",
                                                                        run_.DefaultSubmitter.AnsiVersion);
  if (key != m.PrevVersionKey && !m.PrevVersionKey.empty() && !sectionDone) section();
  m.PrevVersionKey = key;

  if (row.Sort != m.PrevSort) {
    // True when exactly one of the two formats is "200". PrevFormat must still be the previous
    // row's here, which is why it is updated near the end.
    const bool dentalChange =
        (row.ClaimFormatCode == "200" || m.PrevFormat == "200") && row.ClaimFormatCode != m.PrevFormat;
    // Set before section() is called, so the mark is in place when the new section's records are
    // written.
    m.DentalIsaMark = run_.options.On<"Force_Dental_To_Separate_ISA_Segment">() && dentalChange;
    m.PrevSort = row.Sort;
    if (run_.options.On<"Dental_Claims_In_Separate_AA0">() && dentalChange && !sectionDone) section();
  }

  const bool lobChanged = row.Lob != m.PrevLob;
  if (lobChanged) {
    m.PrevLob = row.Lob;
    if (run_.options.On<"Create_AA0_on_LOB_Break">() && !sectionDone) section();
  }

  const bool ignoreExtension = run_.options.On<"Ignore_Payer_Extension_On_Breaks">();
  // With the option on, "12345A" and "12345B" count as one payer, since just the first five
  // characters are compared.
  const bool payerChanged = ignoreExtension ? row.Payer.substr(0, 5) != m.PrevPayer.substr(0, 5) : row.Payer != m.PrevPayer;
  if (payerChanged) {
    m.PrevPayer = row.Payer;
    if (!sectionDone && entry.PayerBreak) section();
  }

  const bool providerChanged = row.BillingProvider != m.PrevProvider ||
                               (run_.options.On<"Break_On_Provider_Record_Sequence">() && row.BillingSequence != m.PrevSequence);
  if (providerChanged) {
    m.PrevProvider = row.BillingProvider;
    m.PrevSequence = row.BillingSequence;
    // The section starts again with the submitter record already in force; nothing is read anew
    // because the change is of provider alone.
    if (!sectionDone && entry.ProviderBreak) {
      writeSubmitter();
      writeBatch();
      batchDone = true;
    }
    if (!batchDone) batch();
  } else if (!batchDone && (lobChanged || payerChanged) && run_.options.On<"Insure_Provider_Break_On_Lob_Or_Payer_Transition">()) {
    // Same provider but a new LOB or payer, and no section was opened for it: this option still
    // gives the claim a batch of its own.
    batch();
  }

  // A change of format needs its own batch even where the sort value stayed the same and the
  // dental test above was skipped.
  if (row.ClaimFormatCode != m.PrevFormat) {
    m.PrevFormat = row.ClaimFormatCode;
    if (!batchDone) batch();
  }
  if (npiChanged && !batchDone) batch();
  // A batch total too large for its trailer would be written wrong: the
  // claim opens a batch of its own instead.
  if (!batchDone && m.Batch.Claims > 0 && BatchTotalWouldOverflow(run_, m.Claim.TotalCharges)) batch();
}

// The row is read before the shared claim steps start. The callbacks depend on each other in this
// order: the load uses the intermediary code, and the writing uses the loaded claim.
prepcore::RowOutcome ProfessionalRows::ProcessRow(prepcore::PrepareRunContext& ctx) {
  readRow();
  return prepcore::ProcessClaimRow(
      ctx, rowFields_,
      {[this] {
         run_.m.ClaimIntermediaryCode = run_.submitters.LookupSubmitterCodeWithFallback(
             run_.row.Lob, run_.row.Payer, run_.DefaultSubmitter.IntermediaryCode);
       },
       [this] { return loadClaim(); },
       [this] {
         // Breaks come first, so that the claim lands in the batch opened for it. The claim
         // trailer needs the claim's counters, so adding them to the batch, which clears them,
         // comes last.
         applyBreaks();
         writers_.WriteClaimGroups(run_);
         writers_.WriteClaimTrailer(run_);
         run_.AddClaimToBatchTotals();
         return run_.m.BatchNumber;
       }});
}

int ProfessionalRun::OpenTables(prepcore::PrepareRunContext& ctx) {
  state_ = std::make_unique<ProfessionalRunState>(ctx);
  ProfessionalRunState& run = *state_;
  run.tables = BindClaimTables(ctx.session, [&](const char* name, const char* tag) {
    // An optional claim table that does not exist gets a zero handle instead of being opened.
    if (IsOptionalClaimTable(name) && !prepcore::PrepareTableExists(ctx.dataDir, name)) return DATA4{0};
    return ctx.OpenTable(name, tag).data;
  });
  run.ProcedureCodes = prepcore::BoundTable(ctx.session, ctx.OpenTable("HCPCS", "BY_CODE").data);
  run.LocalProcedureCodes = prepcore::BoundTable(ctx.session, ctx.OpenTable("HCPCSL", "BY_CODE").data);
  process_ = ctx.OpenTable(kProcessTableName, "CLIST");
  const prepcore::PrepareTable submit = ctx.OpenTable("SUBMIT", "BY_TYLOBPY");
  run.submitters = prepcore::SubmitterTable(ctx.session, submit.data, '1', ProfessionalSwitchGroups(), ctx.serverDir);
  // The default row is the one with blank LOB and payer, and the run cannot start without it. It
  // is read here before the dated version rules are known, so Run reads it a second time.
  run.submitters.ReadSubmitterAnsiInfo(run.DefaultSubmitter, "", "", false);
  if (!run.DefaultSubmitter.Found) return prepcore::kPrepareNoDefaultSubmitter;
  run.m.CurrentSubmitter = run.DefaultSubmitter;
  run.m.CurrentSubmitter.ExactMatch = false;
  const prepcore::PrepareTable comm = ctx.OpenTable("COMM", "BY_TYLOBPY");
  run.comms = prepcore::CommTable(ctx.session, comm.data, '1', ctx.serverDir);
  // The request's own data folder, never the program's cached list.
  run.lobs.Load(ctx.dataDir + "bslob.ctl");
  return prepcore::kPrepareSuccess;
}

int ProfessionalRun::Run(prepcore::PrepareRunContext& ctx) {
  ProfessionalRunState& run = *state_;
  auto& request = ctx.request;
  run.AnsiOutput = request.OutputFormat == 'A';
  const std::string lob = common::Trim(request.Lob.Get());
  const std::string payer = common::Trim(request.PayerID.Get());

  run.ini = ReadPrepareIniSettings(ctx.installDir);
  ReadPrepareOptions(run.options, run.lobs, ctx.dataDir, run.AnsiOutput);

  // The run state from scratch.
  run.m = MutableRunState{};
  request.FileSequence = std::int32_t{1};
  common::ParseMandatedNPIControlSettings(run.ini.MandateNpiControl, run.npiRules);
  common::ParsePrepare5010ControlSettings(run.ini.Prepare5010Control, run.versionRules);
  // The control keeps a pointer to run.npiRules, so the rules are parsed before it and must live
  // as long as the run state.
  run.m.Npi = prepcore::MandatedNpiControl(
      &run.npiRules,
      prepcore::DefaultNpiSwitches(run.options.On<"Ansi_Mask_Main_Billing_Provider_ID_with_NPI">(),
                                   run.options.On<"Ansi_Mask_Main_PayTo_Provider_ID_with_NPI">(),
                                   run.options.On<"Ansi_Mask_Main_Rendering_Provider_ID_with_NPI">(),
                                   run.options.On<"Ansi_Mask_Alternate_Provider_IDs">()),
      platform::delphi::Now());
  run.submitters.SetDatedRules(&run.versionRules, static_cast<double>(request.RunDateTime));

  // The default row again, now with the dated version rules.
  prepcore::TSubmitterInfoRecord fresh;
  run.submitters.ReadSubmitterAnsiInfo(fresh, "", "", false);
  // The version and its ordinal are taken over; the rest of the default row stays as OpenTables
  // read it.
  run.DefaultSubmitter.AnsiVersion = fresh.AnsiVersion;
  run.DefaultSubmitter.AnsiVersionOrdinal = fresh.AnsiVersionOrdinal;
  run.m.CurrentSubmitter = run.DefaultSubmitter;
  run.m.CurrentSubmitter.ExactMatch = false;

  prepcore::TSubmitterInfoRecord own;
  run.submitters.ReadSubmitterAnsiInfo(own, lob, payer, false);
  if (ApplySubmitterRecordSwitches(run.options, own, run.AnsiOutput)) {
    for (const char* key : {"Create_AA0_on_LOB_Break", "Create_AA0_on_Payer_Break",
                            "New_Ansi_ISA_Segment_On_Submitter_Break", "New_Ansi_GS_Segment_On_Submitter_Break",
                            "Force_Dental_To_Separate_ISA_Segment"})
      run.options.Set(key, true);
    // applyBreaks tests the payer break of the LOB entry, so setting the option alone would not
    // reach it.
    for (std::size_t i = 0; i < run.lobs.size(); ++i) run.lobs[i].PayerBreak = true;
  }

  run.DefaultIntermediaryCode = run.submitters.LookupSubmitterCodeWithFallback("", "", run.DefaultSubmitter.IntermediaryCode);
  // A forced code replaces the looked-up default, whatever the submitter table gave.
  if (const std::string& forced = run.options.Text("Force_Default_Intermediary"); !forced.empty())
    run.DefaultIntermediaryCode = forced;
  run.comms.ReadCommInfo(run.Comm, lob, payer);
  // Puts the switches for the requested LOB and payer in force ahead of the first row, because
  // loadClaim reads the current switches before applyBreaks handles that row.
  run.m.Npi.ApplyMandatedNpiControl(lob, payer);

  // Both failures return before the row loop, so no claim has been written by then.
  if (!ReadMainProgramVersion(ctx.installDir, run.ProgramVersion)) return kProgramVersionUnknown;
  if (!run.Triggers.Load(ctx.dataDir + "BSPRCCTL.CTL")) return kAttachmentTriggersCorrupt;
  run.PayerIds.LoadPayerIdMap(ctx.dataDir + prepcore::kProfessionalPayerIdMapFile);

  // Declared before rows, which keeps a reference to it, and therefore destroyed after it.
  const std::unique_ptr<RecordWriters> writers = MakeRecordWriters();
  ProfessionalRows rows(run, process_, *writers);
  // The record writers move their records into the file: each is built
  // where the file takes it.
  ctx.output.LendRoomInRows(true);
  const int result = prepcore::RunProcessRows(ctx, process_, rows);
  // The triggers are freed after the loop, because each claim load is handed a pointer to them.
  run.Triggers.Free();
  return result;
}

}  // namespace

std::unique_ptr<prepcore::PrepareRunHooks> MakeProfessionalRun() { return std::make_unique<ProfessionalRun>(); }

}  // namespace profprepare
