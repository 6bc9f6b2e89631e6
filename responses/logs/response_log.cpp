/*
 * Drives the acknowledgment log and the claim status log without touching a widget: it lists
 * archived response files in a work table and carries out view, post, delete and refresh on the
 * current row. Loading optionally runs the report manager, lets ResponseArchive take in what is
 * waiting, then rebuilds the listing and copies it into a LogWorkTable; the view is told through
 * RowsChanged. Create must come before Load, because filling a closed table does nothing. The two
 * controllers share the services and the flags running_ and busy_, which keep one action from
 * starting inside another.
 */
#include "responses/logs/response_log.h"

#include <filesystem>

#include "common/flag_scope.h"
#include "common/text_util.h"
#include "core/access_lock.h"
#include "core/core_state.h"
#include "core/program_command.h"
#include "core/table_catalogue.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "reference/codes/assignments/dyna_work_table.h"
#include "responses/posting/claim_status_posting.h"

namespace responses::logs {

using common::FlagScope;
using platform::MessageKind;
using platform::ModalResult;

// The titles begin with a blank because the product name goes in front, as in "KESTR32 ANSI-824
// ACKNOWLEDGMENT REPORT". A 277 file with both responses and acknowledgments, or with neither,
// gets the neutral title.
std::string ResponseReportTitle(const ResponseReportRequest& r) {
  switch (r.kind) {
    case ResponseKind::Ack997:
      return " ANSI-997/999 ACKNOWLEDGMENT REPORT";
    case ResponseKind::Ack824:
      return " ANSI-824 ACKNOWLEDGMENT REPORT";
    case ResponseKind::ClaimStatus277:
      if (r.hasResponses && !r.hasAcknowledgments) return " ANSI-277 CLAIM STATUS RESPONSE REPORT";
      if (r.hasAcknowledgments && !r.hasResponses) return " ANSI-277 CLAIM ACKNOWLEDGMENT REPORT";
      return " ANSI-277 CLAIM REPORT";
    case ResponseKind::Eligibility271:
      break;
  }
  return " ANSI-271 ELIGIBILITY BENEFIT REPORT";
}

namespace {
// substr throws when the start lies beyond the end; here a text that is too short gives an empty
// piece instead.
std::string piece(const std::string& s, std::size_t at, std::size_t n) { return at < s.size() ? s.substr(at, n) : ""; }
}  // namespace

// Cuts by position: "20240604" and "0815" give "06/04/2024 08:15:00". The stored time has no
// seconds, so they are fixed at 00. Short input leaves gaps and does not fail; two empty texts
// give "// ::00".
std::string ResponseFileDateTime(const std::string& d, const std::string& t) {
  return piece(d, 4, 2) + "/" + piece(d, 6, 2) + "/" + piece(d, 0, 4) + " " + piece(t, 0, 2) + ":" + piece(t, 2, 2) +
         ":00";
}

// Unlike ResponseFileDateTime, a text of any other length gives an empty cell and no half-filled
// date. Only the length is checked, not that the characters are digits.
std::string LogDateText(const std::string& s) {
  return s.size() == 8 ? s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(0, 4) : "";
}

// "0815" becomes "08:15"; a length other than four gives an empty text.
std::string LogTimeText(const std::string& s) { return s.size() == 4 ? s.substr(0, 2) + ":" + s.substr(2, 2) : ""; }

// ---------------------------------------------------------------------------

LogWorkTable::LogWorkTable(const char* name, std::vector<LogField> fields)
    : set_(std::make_unique<dbaccess::TwwCBTSet>()), fields_(std::move(fields)) {
  // Construction only names the set and its database. The table file comes with Create, so IsOpen
  // is the test for whether the log can be used.
  set_->Name = name;
  set_->SetDataBaseName(reference::codes::assignments::kPrivateDataBaseName);
}

// An exception leaving a destructor would end the program, so a failed removal is swallowed here.
LogWorkTable::~LogWorkTable() {
  try {
    Remove();
  } catch (...) {
  }
}

void LogWorkTable::Create() {
  // A table left from an earlier Create is dropped first, so calling Create again starts with an
  // empty one.
  Remove();
  reference::codes::assignments::WorkTableShape shape;
  for (const LogField& f : fields_) shape.Fields.push_back({f.name, f.type, f.width, 0});
  dbaccess::TagNode tag;
  tag.Name = "BY_DATTIM";
  // Both parts are fixed-width digits, so text order is time order: "202406040815" sorts before
  // "202406050700". This order puts the newest file last.
  tag.Expression = "A_DATE+A_TIME";
  shape.Tags.push_back(tag);
  shape.OpenTag = "BY_DATTIM";
  reference::codes::assignments::CreateDynaTable(*set_, shape);
  fileName_ = set_->GetDataFileName();
}

void LogWorkTable::Remove() {
  reference::codes::assignments::RemoveDynaTable(*set_);
  fileName_.clear();
}

bool LogWorkTable::IsOpen() const { return set_->IsFileOpen(); }

// False for a closed table as well as for an empty one. Text, Number and the actions lean on this
// test, so they need no separate check for a disabled log.
bool LogWorkTable::HasRow() { return IsOpen() && set_->IsValidRecord(); }

// Character fields can come back padded to their width, so the blanks are trimmed. Without that,
// file names would not match those on disk.
std::string LogWorkTable::Text(const char* field) { return HasRow() ? common::Trim(set_->FieldAsString(field)) : ""; }

std::int32_t LogWorkTable::Number(const char* field) { return HasRow() ? set_->FieldAsInteger(field) : 0; }

// Replaces the whole content from the archive's listing. The fill callback adds the fields of one
// report kind; date, time and file name are common to all kinds. If the listing cannot be rebuilt,
// found or read, the table ends up empty and keeps no old rows.
void LogWorkTable::Fill(ResponseArchive& archive,
                        const std::function<void(dbaccess::TwwCBTSet&, const ListingEntry&)>& fill) {
  if (!IsOpen()) return;
  // The range runs from record 1 to the largest signed 32-bit number, so it covers the table
  // whatever its size.
  set_->Zap(1, 0x7FFFFFFF);
  std::vector<ListingEntry> entries;
  // Errors of the rebuild are shown; the read then finds the listing current.
  if (archive.RebuildArchiveListing(false, true) && platform::fileExists(archive.ListingFile()) &&
      archive.ReadArchiveListing(entries)) {
    for (const ListingEntry& e : entries) {
      // Each entry is one append that ends in Post or, on an exception, in Cancel, so no
      // half-filled row stays. Rows posted earlier remain, and the exception goes on to the
      // caller.
      set_->Append();
      try {
        FillCommonFields(*set_, e);
        fill(*set_, e);
        set_->Post();
      } catch (...) {
        set_->Cancel();
        throw;
      }
    }
  }
  set_->Refresh();
  // The last record in date and time order is the newest file, which thereby becomes the current
  // row.
  set_->Last();
}

// Removes the row only; DeleteRow deals with the files on disk.
void LogWorkTable::DeleteCurrent() {
  if (!HasRow()) return;
  set_->Delete();
  set_->Refresh();
}

void FillCommonFields(dbaccess::TwwCBTSet& set, const ListingEntry& e) {
  // In Delphi format strings "mm" is the month and "nn" the minutes, so 08:15 on June 4, 2024 is
  // stored as "20240604" and "0815".
  set.ReplaceString("A_DATE", platform::delphi::FormatDateTime("yyyymmdd", e.DateTime));
  set.ReplaceString("A_TIME", platform::delphi::FormatDateTime("hhnn", e.DateTime));
  // The file name links the row to the archive: viewing, posting and deleting find their file
  // through it.
  set.ReplaceString("A_FILE", e.FileName);
}

// ---------------------------------------------------------------------------

LogServices DefaultLogServices() {
  // The report manager and posting functions stay empty here; the ResponseLogBase constructor
  // fills them in with calls bound to its own core.
  LogServices s;
  s.core = &core::core();
  s.interaction = &platform::currentInteraction();
  s.archive = &archiveServices();
  return s;
}

// Missing services are replaced by the program-wide ones. core_, ui_ and view_ are references, so
// whatever the caller passes must outlive the controller.
ResponseLogBase::ResponseLogBase(const LogServices& services, bool institutional, ResponseLogView& view)
    : services_(services),
      core_(services.core ? *services.core : core::core()),
      ui_(services.interaction ? *services.interaction : platform::currentInteraction()),
      institutional_(institutional),
      view_(view) {
  if (!services_.archive) services_.archive = &archiveServices();
  // The default functions capture this and use its core_ and ui_, so they must not be called after
  // this object is gone.
  if (!services_.runSilentReportArchive)
    services_.runSilentReportArchive = [this](const std::string& program, bool checkMailbox, bool inst) {
      core::RunSilentReportArchive(core_, program, checkMailbox, inst);
    };
  if (!services_.post)
    services_.post = [this](bool inst, const std::string& name) {
      return PostClaimStatusResponseFile(core_, ui_, DefaultPostingServices(), inst, name, true);
    };
}

bool ResponseLogBase::Activate() {
  if (!firstActivation_) return false;
  // Cleared before the view is told, so that an activation caused by the redraw does not count as
  // the first one again.
  firstActivation_ = false;
  view_.RowsChanged();
  return true;
}

// Makes a new archive object on each call. A caller that needs the path of a report must ask the
// same object that produced it.
ResponseArchive ResponseLogBase::Archive(ResponseKind kind) const {
  return ResponseArchive(core_, ui_, *services_.archive, kind, institutional_);
}

void ResponseLogBase::RunReportManager(bool run, bool checkMailbox) {
  if (!run) return;
  const core::Settings& s = core_.settings;
  // The institutional and professional sides have their own launch paths; the same flag is also
  // handed on to the program.
  services_.runSilentReportArchive(institutional_ ? s.ReportManagerLaunchPathUB92 : s.ReportManagerLaunchPath1500,
                                   checkMailbox, institutional_);
}

// Shared by both logs: asks, removes the files, then removes the row. Does nothing while another
// action is running or when no row is current.
void ResponseLogBase::DeleteRow(LogWorkTable& table, const std::string& question,
                                const std::vector<std::string>& files) {
  if (running_ || busy_ || !table.HasRow()) return;
  // Set before the question, since a dialog can let further clicks through while it waits.
  FlagScope running(running_);
  if (ui_.confirm(question, MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) != ModalResult::ok)
    return;
  for (const std::string& path : files) {
    // An empty path stands for a name the caller would not turn into a path. It is skipped like a
    // missing file, and the row still goes.
    if (path.empty() || !platform::fileExists(path)) continue;
    // On Windows a read-only file cannot be deleted until the attribute is cleared.
    core::ClearReadOnlyAttribute(path);
    std::error_code ec;
    // This form of remove() reports through ec and does not throw, so the remaining files and the
    // row are still handled.
    std::filesystem::remove(path, ec);
  }
  table.DeleteCurrent();
  view_.RowsChanged();
}

// Runs show only while the operation lock is held. A negative result from the acquire call means
// no lock: the user sees lockedText, show is not called and the result is false. lockType is cast
// unchecked, so it must be a valid AccessLockType value.
bool RunUnderOperationLock(core::UserAccessControl& access, int lockType, const char* lockedText,
                           const std::function<void()>& show) {
  const auto type = static_cast<core::AccessLockType>(lockType);
  if (access.AcquireOperationLock(type, true) < 0) {
    platform::currentInteraction().message(lockedText, MessageKind::error);
    return false;
  }
  // The destructor gives the lock back even when show throws.
  struct Release {
    core::UserAccessControl& access;
    core::AccessLockType type;
    ~Release() { access.ReleaseOperationLock(type); }
  } release{access, type};
  show();
  return true;
}

// ---------------------------------------------------------------------------
// Acknowledgment file log

namespace {

// These names are also used as plain strings in Fill997 and in the view and delete actions, so a
// rename has to be made in all of them.
std::vector<LogField> Fields997() {
  return {{"A_DATE", 'C', 8},    {"A_TIME", 'C', 4},     {"A_SERIAL", 'C', 6},  {"A_GRPSTAT", 'C', 1},
          {"A_SUBMIT", 'C', 40}, {"A_RECEIVE", 'C', 40}, {"A_TSCTRL", 'C', 20}, {"A_SETINC", 'N', 6},
          {"A_SETREC", 'N', 6},  {"A_SETACC", 'N', 6},   {"A_FILE", 'C', 40}};
}

std::vector<LogField> Fields824() {
  return {{"A_DATE", 'C', 8},     {"A_TIME", 'C', 4},    {"A_SERIAL", 'C', 6},  {"A_ACTION", 'C', 2},
          {"A_AAC", 'C', 2},      {"A_SUBMIT", 'C', 40}, {"A_RECEIVE", 'C', 40}, {"A_TSCTRL", 'C', 20},
          {"A_GRCTRL", 'C', 20},  {"A_OTICNT", 'N', 6},  {"A_FILE", 'C', 40}};
}

// The two response counts serve different ends: A_RSPCNT decides whether there is anything to
// post, while A_TRSPCNT, with A_TACKCNT, picks the captions and the report title.
std::vector<LogField> Fields277() {
  return {{"A_DATE", 'C', 8},     {"A_TIME", 'C', 4},    {"A_SUBMIT", 'C', 40}, {"A_RECEIVE", 'C', 40},
          {"A_ISACTRL", 'C', 9},  {"A_GSCTRL", 'C', 9},  {"A_STCTRL", 'C', 9},  {"A_RSPCNT", 'N', 7},
          {"A_TRSPCNT", 'N', 7},  {"A_ACKCNT", 'N', 7},  {"A_TACKCNT", 'N', 7}, {"A_FILE", 'C', 40}};
}

// Runs between Append and Post in LogWorkTable::Fill, with the common fields already written; it
// must neither post nor move the record.
void Fill997(dbaccess::TwwCBTSet& set, const ListingEntry& e) {
  TAnsi997DirectoryListingInfo i;
  ToListingInfo(e, i);
  set.ReplaceString("A_SERIAL", i.SerialNumber);
  set.ReplaceString("A_GRPSTAT", i.FunctionalGroupStatus);
  set.ReplaceString("A_SUBMIT", i.Sender);
  set.ReplaceString("A_RECEIVE", i.Receiver);
  set.ReplaceString("A_TSCTRL", i.TransactionSetControlNumber);
  set.ReplaceInteger("A_SETINC", i.TransactionSetsIncluded);
  set.ReplaceInteger("A_SETREC", i.TransactionSetsReceived);
  set.ReplaceInteger("A_SETACC", i.TransactionSetsAccepted);
}

void Fill824(dbaccess::TwwCBTSet& set, const ListingEntry& e) {
  TAnsi824DirectoryListingInfo i;
  ToListingInfo(e, i);
  set.ReplaceString("A_SERIAL", i.SerialNumber);
  set.ReplaceString("A_ACTION", i.ActionCode);
  set.ReplaceString("A_AAC", i.AcknowledgmentCode);
  set.ReplaceString("A_SUBMIT", i.Sender);
  set.ReplaceString("A_RECEIVE", i.Receiver);
  set.ReplaceString("A_TSCTRL", i.TransactionSetControlNumber);
  set.ReplaceString("A_GRCTRL", i.GroupControlNumber);
  set.ReplaceInteger("A_OTICNT", i.AcknowledgedItemCount);
}

void Fill277(dbaccess::TwwCBTSet& set, const ListingEntry& e) {
  // ToListingInfo picks the fields for this kind by the type of its second argument, so each fill
  // function declares its own info type.
  TAnsi277DirectoryListingInfo i;
  ToListingInfo(e, i);
  set.ReplaceString("A_SUBMIT", i.Sender);
  set.ReplaceString("A_RECEIVE", i.Receiver);
  set.ReplaceString("A_ISACTRL", i.InterchangeControlNumber);
  set.ReplaceString("A_GSCTRL", i.GroupControlNumber);
  set.ReplaceString("A_STCTRL", i.TransactionSetControlNumber);
  set.ReplaceInteger("A_RSPCNT", i.ResponseCount);
  set.ReplaceInteger("A_TRSPCNT", i.TotalResponseCount);
  set.ReplaceInteger("A_ACKCNT", i.AcknowledgmentCount);
  set.ReplaceInteger("A_TACKCNT", i.TotalAcknowledgmentCount);
}

}  // namespace

AckLogController::AckLogController(const LogServices& services, bool institutional, ResponseLogView& view)
    : ResponseLogBase(services, institutional, view),
      table997_("DynaTableSet997", Fields997()),
      table824_("DynaTableSet824", Fields824()) {}

void AckLogController::Create() {
  enabled997_ = core_.settings.EnableAnsi997FileArchiveSupport;
  enabled824_ = core_.settings.EnableAnsi824FileArchiveSupport;
  // Only an enabled kind gets a table. The other stays closed, and Current then returns null if it
  // is selected.
  if (enabled997_) table997_.Create();
  if (enabled824_) table824_.Create();
  // The 997 list comes up first when it is enabled, otherwise the 824 list.
  SelectReportType(enabled997_);
}

// Fills both enabled tables whichever is selected, so switching the type later needs no new load.
// For each kind the report manager runs first, because it can stage files that the archive then
// takes in.
void AckLogController::Load() {
  const core::Settings& s = core_.settings;
  if (enabled997_) {
    RunReportManager(s.RunReportManagerSilentAnsi99X, s.SkipRunReportManagerSilentEmptyMailboxAnsi99X);
    Archive(ResponseKind::Ack997).Load();
    Fill(true);
  }
  if (enabled824_) {
    RunReportManager(s.RunReportManagerSilentAnsi824, s.SkipRunReportManagerSilentEmptyMailboxAnsi824);
    Archive(ResponseKind::Ack824).Load();
    Fill(false);
  }
}

void AckLogController::Fill(bool ansi997) {
  ResponseArchive archive = Archive(ansi997 ? ResponseKind::Ack997 : ResponseKind::Ack824);
  (ansi997 ? table997_ : table824_).Fill(archive, ansi997 ? Fill997 : Fill824);
  view_.RowsChanged();
}

// Changes the selection only; no table is refilled.
void AckLogController::SelectReportType(bool ansi997) {
  selected997_ = ansi997;
  view_.RowsChanged();
}

// The pointer refers to a member and is not owned. Null means the selected kind has no open table.
LogWorkTable* AckLogController::Current() {
  LogWorkTable& t = selected997_ ? table997_ : table824_;
  return t.IsOpen() ? &t : nullptr;
}

AckLogButtons AckLogController::Buttons() {
  AckLogButtons b;
  LogWorkTable* t = Current();
  b.View = b.Delete = t && t->HasRow();
  return b;
}

void AckLogController::ViewReport() {
  LogWorkTable* t = Current();
  if (running_ || busy_ || !t || !t->HasRow()) return;
  FlagScope running(running_);
  // A refused printer check ends the action before a report is produced or the preview geometry is
  // touched.
  if (!view_.CheckDefaultPrinter()) return;
  FlagScope busy(busy_);
  view_.RestorePreviewGeometry();
  // Saves the geometry on every way out from here, including a failed report and an exception.
  struct Save {
    ResponseLogView& v;
    ~Save() { v.SavePreviewGeometry(); }
  } save{view_};
  const ResponseKind kind = selected997_ ? ResponseKind::Ack997 : ResponseKind::Ack824;
  ResponseArchive archive = Archive(kind);
  // Without a report there is nothing to show, and no statistic is counted either.
  if (!archive.Report(t->Text("A_FILE"), true)) return;
  ResponseReportRequest r;
  r.kind = kind;
  r.institutional = institutional_;
  // Taken from the same archive object that has just written the report.
  r.reportFile = archive.ReportFile();
  r.fileDateTime = ResponseFileDateTime(t->Text("A_DATE"), t->Text("A_TIME"));
  r.serialNumber = t->Text("A_SERIAL");
  view_.ShowResponseReport(r);
  // Counted once the report has been shown, and for 997/999 reports only; viewing an 824 report
  // adds nothing.
  if (kind == ResponseKind::Ack997)
    AddAcknowledgmentStatistic(institutional_ ? 'I' : 'P', 1, false, platform::delphi::Date());
}

void AckLogController::Delete() {
  LogWorkTable* t = Current();
  if (!t || !t->HasRow()) return;
  const std::string name = t->Text("A_FILE");
  // Both kinds live in the 997/999 archive folder.
  const std::string folder = Archive(ResponseKind::Ack997).ArchiveFolder();
  // The name is joined to the archive folder only if it is a plain file name. Otherwise the path
  // stays empty, DeleteRow skips it, and just the row is removed.
  const bool plain = platform::isPlainFileName(name);
  DeleteRow(*t,
            "Deleted acknowledgment files cannot be recovered. Ready to permanantly delete the selected "
            "acknowledgment file [" +
                name + "]?",
            {plain ? folder + name : std::string()});
}

void AckLogController::Refresh() {
  if (running_ || busy_) return;
  FlagScope running(running_);
  platform::BusyScope hourglass;
  const core::Settings& s = core_.settings;
  // The selection is copied once, so every step below works on the same kind even if the user
  // switches types meanwhile.
  const bool ansi997 = selected997_;
  if (!(ansi997 ? enabled997_ : enabled824_)) return;
  if (ansi997)
    RunReportManager(s.RunReportManagerSilentAnsi99X, s.SkipRunReportManagerSilentEmptyMailboxAnsi99X);
  else
    RunReportManager(s.RunReportManagerSilentAnsi824, s.SkipRunReportManagerSilentEmptyMailboxAnsi824);
  ResponseArchive archive = Archive(ansi997 ? ResponseKind::Ack997 : ResponseKind::Ack824);
  archive.Load();
  // Must come after Load, which can add files, and before Fill, which reads the listing into the
  // table.
  archive.RebuildArchiveListing(true, false);
  Fill(ansi997);
}

void AckLogController::GridEnter() {
  if (Buttons().View) ViewReport();
}

// ---------------------------------------------------------------------------
// Claim status response log

StatusLogController::StatusLogController(const LogServices& services, bool institutional, ResponseLogView& view)
    : ResponseLogBase(services, institutional, view), table_("DynaTableSet", Fields277()) {}

// Three cases by what the log can hold: acknowledgments only, responses only, or both. Without
// claim status support the first test decides, before the column is looked at.
std::string StatusLogController::Caption() const {
  if (!core_.settings.EnableAnsi276ClaimStatusSupport) return "Claim Acknowledgment Log";
  if (!AcksColumnVisible()) return "Claim Status Response Log";
  return "Claim Status Response & Acknowledgment Log";
}

// Follows the same cases as Caption, so change the two together. The doubled ampersand shows as
// one in a menu.
std::string StatusLogController::RefreshItem() const {
  if (!core_.settings.EnableAnsi276ClaimStatusSupport) return "Refresh Claim Acknowledgment File Log";
  if (!AcksColumnVisible()) return "Refresh Claim Status Response File Log";
  return "Refresh Claim Status Response && Acknowledgment File Log";
}

bool StatusLogController::ResponsesColumnVisible() const { return core_.settings.EnableAnsi276ClaimStatusSupport; }

// Without claim status support acknowledgments are all the log holds, so the column stays whatever
// the other switches say. Otherwise both acknowledgment support and 5010 production for this claim
// type are needed: an institutional log with AllowUB92Ansi5010Production off hides it.
bool StatusLogController::AcksColumnVisible() const {
  const core::Settings& s = core_.settings;
  if (!s.EnableAnsi276ClaimStatusSupport) return true;
  const bool production = institutional_ ? s.AllowUB92Ansi5010Production : s.Allow1500Ansi5010Production;
  return s.EnableAnsi277ClaimAcknowledgmentSupport && production;
}

bool StatusLogController::AutoPost() const {
  return core_.settings.EnableAnsi277ResponsePosting && core_.settings.AutoPostAnsi277ToClaimsOnLoad;
}

void StatusLogController::Create() { table_.Create(); }

void StatusLogController::Load() {
  const core::Settings& s = core_.settings;
  RunReportManager(s.RunReportManagerSilentAnsi277, s.SkipRunReportManagerSilentEmptyMailboxAnsi277);
  // With AutoPost on, the responses can be posted as the files are taken in. Filling afterwards
  // lets the list show the result.
  Archive(ResponseKind::ClaimStatus277).Load(AutoPost());
  Fill();
}

void StatusLogController::Fill() {
  ResponseArchive archive = Archive(ResponseKind::ClaimStatus277);
  table_.Fill(archive, Fill277);
  view_.RowsChanged();
}

// Where the posting detail of an archive file belongs, whether or not it exists. The name must be
// plain and have something after its first dot: "AU240605.001" gives a path, "AU240605" and
// "AU240605." give an empty text, which callers treat as not posted.
std::string StatusLogController::DetailPath(const std::string& archiveName) const {
  const std::size_t dot = archiveName.find('.');
  if (dot == std::string::npos || dot + 1 >= archiveName.size() || !platform::isPlainFileName(archiveName))
    return "";
  return Archive(ResponseKind::ClaimStatus277).DetailFolder() + PostingDetailName(archiveName);
}

// Nothing in the table records posting; the detail file on disk is the record. It is checked
// first, so a file with a detail reads "YES" even with no responses; without one, 0 responses give
// "N/A" and 3 give "NO".
std::string StatusLogController::PostedText(const std::string& archiveName, std::int32_t responses) const {
  const std::string detail = DetailPath(archiveName);
  if (!detail.empty() && platform::fileExists(detail)) return "YES";
  return responses <= 0 ? "N/A" : "NO";
}

std::string StatusLogController::PostedText() {
  return table_.HasRow() ? PostedText(table_.Text("A_FILE"), table_.Number("A_RSPCNT")) : "";
}

// The defaults of StatusLogButtons fit a posted file with responses only, so the code sets just
// what differs. Without a row only those defaults come back, with view and delete off.
StatusLogButtons StatusLogController::Buttons() {
  StatusLogButtons b;
  const bool row = table_.HasRow();
  b.View = b.Delete = row;
  if (!row) return b;
  const std::int32_t responses = table_.Number("A_RSPCNT");
  b.Post = b.PostItems = responses > 0;
  const std::string detail = DetailPath(table_.Text("A_FILE"));
  if (!detail.empty() && platform::fileExists(detail)) {
    // Once a file is posted the button opens the post report, so it is enabled whatever the
    // response count.
    b.Post = true;
  } else {
    b.PostCaption = "&Post Response File";
    b.PostItem = "Post Claim Status Response File";
    b.FilteredItemsVisible = false;
  }
  const bool totalResponses = table_.Number("A_TRSPCNT") > 0, totalAcks = table_.Number("A_TACKCNT") > 0;
  // Only responses: the default captions already fit. Only acknowledgments get their own wording;
  // a file with both, or with neither, gets the neutral one.
  if (totalResponses && !totalAcks) return b;
  if (totalAcks && !totalResponses) {
    b.ViewCaption = "&View Ack Report";
    b.ViewItem = "View Claim Acknowledgment Report";
    b.DeleteItem = "Delete Selected Claim Acknowledgment Entry";
  } else {
    b.ViewCaption = "&View Report";
    b.ViewItem = "View ANSI-277 Claim Report";
    b.DeleteItem = "Delete Selected ANSI-277 Claim Entry";
  }
  return b;
}

void StatusLogController::ViewReport() {
  if (running_ || busy_ || !table_.HasRow()) return;
  FlagScope running(running_);
  if (!view_.CheckDefaultPrinter()) return;
  FlagScope busy(busy_);
  const core::Settings& s = core_.settings;
  const bool acks = table_.Number("A_TACKCNT") > 0;
  // The question about rejected claims is asked only if the file has acknowledgments and both
  // settings are on; otherwise the report is complete.
  bool errorsOnly = false;
  if (acks && s.EnablePromptForClaimAckRejectsOnlyReport && s.PromptForClaimAckRejectsOnlyReport)
    errorsOnly = ui_.confirm("Do you want the Claim Acknowledgment report to include only rejected claims?",
                             MessageKind::confirmation, platform::kYesNo, platform::Button::yes) == ModalResult::yes;
  view_.RestorePreviewGeometry();
  // Set up after the question, so from here on the geometry is saved even when the report fails.
  struct Save {
    ResponseLogView& v;
    ~Save() { v.SavePreviewGeometry(); }
  } save{view_};
  ResponseArchive archive = Archive(ResponseKind::ClaimStatus277);
  if (!archive.Report(table_.Text("A_FILE"), true, errorsOnly ? " /ERR_ONLY" : "")) return;
  ResponseReportRequest r;
  r.kind = ResponseKind::ClaimStatus277;
  r.institutional = institutional_;
  r.reportFile = archive.ReportFile();
  r.fileDateTime = ResponseFileDateTime(table_.Text("A_DATE"), table_.Text("A_TIME"));
  // These two flags choose the title: responses without acknowledgments give the response title,
  // the reverse gives the acknowledgment title.
  r.hasResponses = table_.Number("A_TRSPCNT") > 0;
  r.hasAcknowledgments = acks;
  view_.ShowResponseReport(r);
  AddClaimStatusStatistic(institutional_ ? 'I' : 'P', 1, false, platform::delphi::Date());
}

// Serves two purposes: a file that already has its detail gets the post report shown, another is
// posted after a question. choice matters only in the first case.
void StatusLogController::Post(PostChoice choice) {
  if (running_ || !table_.HasRow()) return;
  FlagScope running(running_);
  const std::string name = table_.Text("A_FILE");
  const std::string detail = DetailPath(name);
  if (!detail.empty() && platform::fileExists(detail)) {
    if (busy_) return;
    FlagScope busy(busy_);
    // The post report checks the printer and keeps the preview geometry itself.
    const int mode = choice == PostChoice::posted ? 0 : choice == PostChoice::skipped ? 1 : 2;
    view_.ShowPostReport(institutional_, name, table_.Text("A_DATE"), table_.Text("A_TIME"), mode);
    return;
  }
  if (ui_.confirm("Ready to post all responses from the selected ANSI-277 claim status response file?",
                  MessageKind::confirmation, platform::kOkCancel, platform::Button::ok) != ModalResult::ok)
    return;
  {
    // The inner block ends the hourglass before the list is redrawn.
    platform::BusyScope hourglass;
    services_.post(institutional_, name);
  }
  // The posted column comes from the detail file and not from a table field, so the view has to be
  // told to ask again.
  table_.Set().Refresh();
  view_.RowsChanged();
}

void StatusLogController::Delete() {
  if (!table_.HasRow()) return;
  const std::string name = table_.Text("A_FILE");
  const bool plain = platform::isPlainFileName(name);
  const std::string archive = plain ? Archive(ResponseKind::ClaimStatus277).ArchiveFolder() + name : "";
  DeleteRow(table_,
            "Deleted ANSI-277 claim status response and acknowledgment files cannot be recovered. Ready to "
            "permanantly delete the selected ANSI-277 claim status response or acknowledgment file [" +
                name + "]?",
            {archive, DetailPath(name)});
}

void StatusLogController::Refresh() {
  if (running_ || busy_) return;
  FlagScope running(running_);
  platform::BusyScope hourglass;
  const core::Settings& s = core_.settings;
  RunReportManager(s.RunReportManagerSilentAnsi277, s.SkipRunReportManagerSilentEmptyMailboxAnsi277);
  ResponseArchive archive = Archive(ResponseKind::ClaimStatus277);
  archive.Load(AutoPost());
  // Rebuilds the listing after new files have been taken in and perhaps posted, and before Fill
  // copies it into the table.
  archive.RebuildArchiveListing(true, false);
  Fill();
}

// Enter counts as View, and does nothing when no row is current.
void StatusLogController::GridEnter() {
  if (Buttons().View) ViewReport();
}

}  // namespace responses::logs
