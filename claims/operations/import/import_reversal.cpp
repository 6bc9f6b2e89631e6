/*
 * Undoes a claim import by turning the STATUS of its claims from "UNP" to "DEL" in the kind's
 * header table. The recorded run read from the settings file goes into ReversalChoice, whose
 * parameters let the ClaimImportReversal constructor pick the list's source: the process table or
 * the filtered header table. Rows feeds the list, the check marks collect claim numbers in
 * checked_, and DeleteChecked works through that set. Its journal is written before the first
 * claim changes and removed after the last, so FinishInterruptedReversal can repeat the same
 * markDeleted step for whatever was left.
 */
#include "claims/operations/import/import_reversal.h"

#include <cmath>
#include <string_view>

#include "claims/operations/import/import_kind.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "platform/profile/profile.h"

namespace claims::operations::import {
namespace {

constexpr std::string_view kReverseJournal = "REVERSE";
constexpr const char* kCharges = "$#,##0.00;($#,##0.00)";

// Cuts off the time of day and treats day 0 like unreadable text, so callers can use 0 for "no
// date".
std::optional<platform::delphi::TDateTime> dateOf(const std::string& text) {
  const auto date = platform::delphi::TryStrToDate(text);
  if (!date || std::floor(*date) == 0) return std::nullopt;
  return std::floor(*date);
}

// The whole trimmed value has to be a number: "120x" stops after 3 of 4 characters and yields -1,
// as do a missing key, an empty value and one too large for a long.
long numberOf(const platform::IniDocument& ini, const char* key) {
  const std::string text = common::Trim(ini.readString("Claim", key, "-1"));
  try {
    std::size_t used = 0;
    const long n = std::stol(text, &used);
    return used == text.size() ? n : -1;
  } catch (...) {
    return -1;
  }
}

// Gives the same text form as DTOS in the table filter, where comparing strings then orders by
// date: 5 March 2024 becomes "20240305".
std::string dtos(platform::delphi::TDateTime date) { return platform::delphi::FormatDateTime("yyyymmdd", date); }

bool openTable(dbaccess::TCBTable& t, const char* alias, const char* tag) {
  try {
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(alias);
    t.Open();
    t.SetTag(tag);
    return t.IsOpen();
  } catch (...) {
    return false;
  }
}

bool unprocessed(dbaccess::TCBTable& claims) { return common::Trim(claims.FieldAsString("STATUS")) == "UNP"; }

// DeleteChecked and FinishInterruptedReversal must build the journal from the same folder, table
// and name, or the second would not find what the first wrote.
core::recordsets::RecordSetJournal reversalJournal(const core::Core& core, const ClaimImportKind& kind) {
  core::recordsets::RecordSetContext ctx;
  ctx.dataDir = core.folders.DataDir;
  return core::recordsets::RecordSetJournal(ctx, kind.HeaderTable, kReverseJournal, 0);
}

// Marks the claim at the table's current row deleted; the lock read it again.
enum class Marked { deleted, locked, processed, stopped };
Marked markDeleted(dbaccess::TCBTable& claims) {
  if (!core::LockTableRecord(claims, "")) return Marked::locked;
  // The status is judged under the lock because another user may have processed the claim since it
  // was listed. From here on every path has to unlock before it returns.
  if (!unprocessed(claims)) {
    claims.Unlock();
    return Marked::processed;
  }
  // Kept apart from the other refusals: on "stopped" the callers return at once and leave the
  // journal in place, so the claim can still be finished later.
  if (!core::recordsets::RowChangeAllowed()) {
    claims.Unlock();
    return Marked::stopped;
  }
  claims.ReplaceString("STATUS", "DEL");
  claims.Unlock();
  return Marked::deleted;
}

}  // namespace

RecordedImportRun ReadRecordedImportRun(const core::Core& core, const ClaimImportKind& kind) {
  RecordedImportRun run;
  try {
    platform::IniDocument ini;
    if (!ini.load(core.folders.ServerDir + core::kSiteSettingsFileName).ok()) return run;
    const auto date = dateOf(common::Trim(ini.readString("Claim", kind.StartDateKey, "")));
    run.firstClaim = numberOf(ini, kind.FirstClaimKey);
    run.lastClaim = numberOf(ini, kind.LastClaimKey);
    run.date = date.value_or(0);
    // A stored -1 fails this test, while equal numbers pass: 120 to 120 is a run of one claim.
    run.usable = date && run.firstClaim >= 0 && run.lastClaim >= 0 && run.lastClaim >= run.firstClaim;
  } catch (...) {
    run.usable = false;
  }
  return run;
}

std::string ReversalChoice::RunLabel() const {
  if (!run_.usable) return {};
  return "(Imported: " + platform::delphi::FormatDateTime("mm/dd/yyyy", run_.date) + ")";
}

bool ReversalChoice::ContinueEnabled(ReversalOption option, const std::string& from, const std::string& thru) const {
  switch (option) {
    case ReversalOption::none: return false;
    case ReversalOption::mostRecent: return run_.usable;
    case ReversalOption::dateRange: {
      const auto first = dateOf(from), last = dateOf(thru);
      // Both dates must parse; equal dates are accepted and mean a single day.
      return first && last && *first <= *last;
    }
  }
  return false;
}

ReversalParameters ReversalChoice::Parameters(ReversalOption option, const std::string& from,
                                              const std::string& thru) const {
  ReversalParameters p;
  p.institutional = institutional_;
  // Claim numbers travel with the recorded run alone. A date range leaves them at -1, which keeps
  // the ClaimImportReversal constructor from using the process table.
  if (option == ReversalOption::mostRecent) {
    p.startDate = p.endDate = run_.date;
    p.firstClaim = run_.firstClaim;
    p.lastClaim = run_.lastClaim;
  } else {
    p.startDate = dateOf(from).value_or(0);
    p.endDate = dateOf(thru).value_or(0);
  }
  return p;
}

ClaimImportReversal::ClaimImportReversal(const core::Core& core, const ReversalParameters& parameters,
                                         platform::UserInteraction& interaction)
    : core_(core),
      kind_(ImportKindOf(parameters.institutional)),
      parameters_(parameters),
      ui_(interaction),
      claims_(std::make_unique<dbaccess::TCBTable>()),
      process_(std::make_unique<dbaccess::TCBTable>()) {
  // A failed open is not an error yet: Rows then returns an empty list and DeleteChecked returns
  // false.
  openTable(*claims_, kind_.HeaderTable, "CL_ONLY");
  bool usable = openTable(*process_, kind_.ProcessTable, "C_CLAIM");
  if (usable) {
    try {
      process_->GoTop();
      // An empty process table counts as unusable, so a recorded run falls back to the filtered
      // header table.
      usable = !process_->Eof() && process_->ValidRecord();
    } catch (...) {
      usable = false;
    }
  }
  // Both conditions matter: a date range must not list the process table even when one is there,
  // since that table belongs to a run and not to the dates.
  fromProcessTable_ = parameters_.firstClaim >= 0 && usable;
  if (fromProcessTable_) {
    process_->SetFilter("C_CLAIM<>0");
    return;
  }
  claimFilter_ = "(STATUS='UNP').AND.(DTOS(DT_ENTERED)>='" + dtos(parameters_.startDate) +
                 "').AND.(DTOS(DT_ENTERED)<='" + dtos(parameters_.endDate) + "')";
  // Narrows the fallback for a recorded run. Claims 120 to 135 add
  // .AND.(CLAIM>=120).AND.(CLAIM<=135), so unprocessed claims entered the same day outside the run
  // stay off the list.
  if (parameters_.firstClaim != -1)
    claimFilter_ += ".AND.(CLAIM>=" + std::to_string(parameters_.firstClaim) +
                    ").AND.(CLAIM<=" + std::to_string(parameters_.lastClaim) + ")";
  if (claims_->IsOpen()) claims_->SetFilter(claimFilter_);
}

ClaimImportReversal::~ClaimImportReversal() = default;

ReversalRow ClaimImportReversal::rowOf(dbaccess::TCBTable& t) const {
  ReversalRow r;
  r.claim = fromProcessTable_ ? t.FieldAsInteger("C_CLAIM") : t.FieldAsInteger("CLAIM");
  // Rows of the process table all show the run's own date, as they belong to one run.
  r.importDate = fromProcessTable_ ? parameters_.startDate : t.FieldAsDate("DT_ENTERED");
  r.lob = t.FieldAsString("C_LOB");
  r.provider = t.FieldAsString("C_BILLPROV");
  r.pcn = t.FieldAsString("C_PCN");
  r.patient = t.FieldAsString("C_PATLNAME");
  r.servFrom = t.FieldAsDate("C_SERVFROM");
  r.servThru = t.FieldAsDate("C_SERVTHRU");
  r.charges = t.FieldAsFloat("C_TOTCHGS");
  return r;
}

std::vector<ReversalRow> ClaimImportReversal::Rows() {
  std::vector<ReversalRow> rows;
  dbaccess::TCBTable& source = fromProcessTable_ ? *process_ : *claims_;
  if (!source.IsOpen()) return rows;
  for (source.GoTop(); !source.Eof(); source.Skip(1))
    if (source.ValidRecord()) rows.push_back(rowOf(source));
  return rows;
}

void ClaimImportReversal::Toggle(long claim) {
  if (claim == 0) return;
  // erase returns 0 when the claim was not checked, and then it is added; otherwise the erase
  // itself was the toggle.
  if (!checked_.erase(claim)) checked_.insert(claim);
}

void ClaimImportReversal::CheckAll() {
  checked_.clear();
  // Reads the source again, so the marks match its present rows and marks of vanished claims are
  // gone.
  for (const ReversalRow& row : Rows()) checked_.insert(row.claim);
}

std::string ClaimImportReversal::description(long claim, dbaccess::TCBTable& claims) {
  // From the process table the claim is looked up by number, which works even when it is missing
  // from the header table. Otherwise the passed table must already stand on the claim's row.
  dbaccess::TCBTable& t = fromProcessTable_ ? *process_ : claims;
  if (fromProcessTable_ && !t.Seek(std::to_string(claim))) return "for patient '' with total charges of $0.00";
  return "for patient '" + std::string(common::TrimRightView(t.FieldAsString("C_PATLNAME"))) + "' with total charges of " +
         platform::delphi::FormatFloat(kCharges, t.FieldAsFloat("C_TOTCHGS"));
}

bool ClaimImportReversal::DeleteChecked() {
  if (checked_.empty() || !claims_->IsOpen()) return false;
  if (ui_.confirm("Ready to delete the selected claims?", platform::MessageKind::confirmation, platform::kOkCancel,
                  platform::Button::ok) != platform::ModalResult::ok)
    return false;
  ui_.processPendingMessages();
  ui_.beginBusy();
  // Ends the busy state on every way out, including the early returns and an exception.
  struct Busy {
    platform::UserInteraction& ui;
    ~Busy() { ui.endBusy(); }
  } busy{ui_};
  auto journal = reversalJournal(core_, kind_);
  std::vector<std::string> lines;
  // The journal holds the full set of checked claims, one number per line, so it need not be
  // updated as the loop advances.
  for (const long claim : checked_) lines.push_back(std::to_string(claim));
  if (!journal.write(lines)) {
    ui_.message("The list of claims to delete could not be written. No claim has been deleted.",
                platform::MessageKind::error);
    return false;
  }
  // The list's filter admits just "UNP" rows; the loop looks claims up by number and leaves the
  // status test to markDeleted.
  claims_->ClearFilter();
  for (const long claim : checked_) {
    if (!claims_->Seek(std::to_string(claim))) {
      // Transmitted or gone: from a date range that is no longer a candidate.
      if (fromProcessTable_)
        ui_.message("Unprocessed claim " + description(claim, *claims_) + " no longer exists.",
                    platform::MessageKind::warning);
      continue;
    }
    const std::string desc = description(claim, *claims_);
    switch (markDeleted(*claims_)) {
      case Marked::deleted: break;
      case Marked::locked:
        ui_.message("Claim " + desc + " is locked by another user and cannot be deleted.",
                    platform::MessageKind::warning);
        break;
      case Marked::processed:
        // Also from a date range: the claim may have been processed since the list was built.
        ui_.message("Claim " + desc + " has been processed and cannot be deleted.", platform::MessageKind::warning);
        break;
      // The journal stays behind on this return, which is what lets the remaining claims be
      // finished later.
      case Marked::stopped: return false;
    }
  }
  // Locked and processed claims have been reported and count as dealt with, so nothing is left to
  // repeat.
  journal.remove();
  return true;
}

bool ReversalJournalExists(const core::Core& core, const ClaimImportKind& kind) {
  return reversalJournal(core, kind).exists();
}

bool FinishInterruptedReversal(const core::Core& core, const ClaimImportKind& kind) {
  auto journal = reversalJournal(core, kind);
  const auto lines = journal.read();
  if (!lines) return true;
  dbaccess::TCBTable claims;
  if (!openTable(claims, kind.HeaderTable, "CL_ONLY")) return false;
  // Repeating the whole list does no harm: a claim that already became "DEL" is no longer "UNP",
  // and markDeleted leaves it alone.
  for (const std::string& line : *lines) {
    if (!claims.Seek(common::Trim(line))) continue;
    // A claim locked now was locked then too, or is being worked on: left as is.
    if (markDeleted(claims) == Marked::stopped) return false;
  }
  claims.Close();
  return journal.remove();
}

}  // namespace claims::operations::import
