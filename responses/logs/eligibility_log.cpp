/*
 * Drives the log of 271 eligibility responses: it keeps a work table with one row per archive
 * listing entry, and lets the selected row be viewed or deleted. Create has to prepare the table
 * before Load or Refresh fills it. Both run the report manager, load the archive and end in Fill,
 * which copies the listing into the table and tells the view that the rows changed. The running_
 * and busy_ flags keep ViewReport and Refresh from starting inside one another.
 */
#include "responses/logs/eligibility_log.h"

#include "common/flag_scope.h"
#include "core/core_state.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "responses/eligibility/eligibility_archive.h"

namespace responses::logs {

namespace {

std::vector<LogField> Fields271() {
  return {{"A_DATE", 'C', 8},    {"A_TIME", 'C', 4},    {"A_SUBMIT", 'C', 40}, {"A_RECEIVE", 'C', 40},
          {"A_ISACTRL", 'C', 9}, {"A_GSCTRL", 'C', 9},  {"A_STCTRL", 'C', 9},  {"A_RSPCNT", 'N', 7},
          {"A_FILE", 'C', 40}};
}

// Sets only the 271-specific fields of a row. A_DATE, A_TIME and A_FILE belong to Fields271 but
// are not written here. The names must match Fields271 exactly.
void Fill271(dbaccess::TwwCBTSet& set, const ListingEntry& e) {
  TAnsi271DirectoryListingInfo i;
  ToListingInfo(e, i);
  set.ReplaceString("A_SUBMIT", i.Sender);
  set.ReplaceString("A_RECEIVE", i.Receiver);
  set.ReplaceString("A_ISACTRL", i.InterchangeControlNumber);
  set.ReplaceString("A_GSCTRL", i.GroupControlNumber);
  set.ReplaceString("A_STCTRL", i.TransactionSetControlNumber);
  set.ReplaceInteger("A_RSPCNT", i.ResponseCount);
}

}  // namespace

EligibilityLogController::EligibilityLogController(const LogServices& services, bool institutional,
                                                   ResponseLogView& view)
    : ResponseLogBase(services, institutional, view), table_("DynaTableSet", Fields271()) {}

void EligibilityLogController::Create() { table_.Create(); }

void EligibilityLogController::Load() {
  const core::Settings& s = core_.settings;
  // The report manager and the load come before Fill, so the rows show the archive as both have
  // left it.
  RunReportManager(s.RunReportManagerSilentAnsi271, s.SkipRunReportManagerSilentEmptyMailboxAnsi271);
  LoadEligibilityResponseArchive(core_, ui_, *services_.archive, institutional_);
  Fill();
}

void EligibilityLogController::Fill() {
  ResponseArchive archive = Archive(ResponseKind::Eligibility271);
  table_.Fill(archive, Fill271);
  view_.RowsChanged();
}

EligibilityLogButtons EligibilityLogController::Buttons() {
  EligibilityLogButtons b;
  b.View = b.Delete = table_.HasRow();
  return b;
}

void EligibilityLogController::ViewReport() {
  if (running_ || busy_ || !table_.HasRow()) return;
  // Set before the printer check, so a second view or refresh is refused from that point on. Both
  // flags are released on each way out.
  common::FlagScope running(running_);
  if (!view_.CheckDefaultPrinter()) return;
  common::FlagScope busy(busy_);
  view_.RestorePreviewGeometry();
  // Saves the preview geometry on every return below, also when no report could be made. It is
  // destroyed before the two flag scopes, so the save still runs with the flags set.
  struct Save {
    ResponseLogView& v;
    ~Save() { v.SavePreviewGeometry(); }
  } save{view_};
  bool gone = false;
  if (!ReportEligibilityResponseFile(core_, ui_, *services_.archive, institutional_, table_.Text("A_FILE"), "", true,
                                     gone))
    return;
  ResponseReportRequest r;
  r.kind = ResponseKind::Eligibility271;
  r.institutional = institutional_;
  r.reportFile = core_.folders.PrivateDir + kEligibilityReportFile;
  view_.ShowResponseReport(r);
}

void EligibilityLogController::Delete() {
  if (!table_.HasRow()) return;
  const std::string name = table_.Text("A_FILE");
  // Only a name that passes isPlainFileName is joined to the archive folder. For another name
  // DeleteRow gets an empty path in its list.
  const bool plain = platform::isPlainFileName(name);
  DeleteRow(table_,
            "Deleted ANSI-271 eligibility benefit response files cannot be recovered. Ready to permanantly delete "
            "the selected ANSI-271 eligibility benefit response file [" +
                name + "]?",
            {plain ? Archive(ResponseKind::Eligibility271).ArchiveFolder() + name : std::string()});
}

void EligibilityLogController::Refresh() {
  if (running_ || busy_) return;
  common::FlagScope running(running_);
  platform::BusyScope hourglass;
  const core::Settings& s = core_.settings;
  RunReportManager(s.RunReportManagerSilentAnsi271, s.SkipRunReportManagerSilentEmptyMailboxAnsi271);
  LoadEligibilityResponseArchive(core_, ui_, *services_.archive, institutional_);
  // Load does not rebuild the listing. Here it must happen before Fill, which reads that listing.
  Archive(ResponseKind::Eligibility271).RebuildArchiveListing(true, false);
  Fill();
}

void EligibilityLogController::GridEnter() {
  if (Buttons().View) ViewReport();
}

}  // namespace responses::logs
