/*
 * Runs the roster list without a window: the location, status and sort choices become filter and
 * order expressions for one query over the roster table, and the row under its cursor together
 * with the user's rights decides which actions are offered. Actions on an existing roster note the
 * selected row, then test the stored record again through a table of their own, because the list
 * may be out of date. Changes are made under a record lock, after which the list is usually
 * rebuilt near the old row. The busy flag keeps a second action from starting while one is still
 * running a form or a message. Open comes before use, and Close or the destructor releases the
 * query and the shared table.
 */
#include "roster/list/roster_list.h"

#include <algorithm>
#include <cstdlib>

#include "common/system_counters.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "core/record_lock.h"
#include "core/recordsets/document_record_sets.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/global_lists.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/engine/include/engine4.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "roster/document/roster_document.h"
#include "roster/entry/roster_entry.h"
#include "roster/roster_billing.h"
#include "roster/lines/roster_line_fields.h"
#include "roster/reports/roster_report.h"

namespace rosterbilling::list {

namespace {

// The first two characters are cut out as the R_LOCATION value, so the code must stay at the front
// of the text.
constexpr const char* kLocationGRChoice = "GR -- generated";

// Holds a bool true for the length of a scope, so every early return clears it. It clears to false
// and does not restore an earlier value, so two of them must not overlap on one flag; the actions
// test busy_ before taking it.
class Flag {
 public:
  explicit Flag(bool& f) : f_(f) { f_ = true; }
  ~Flag() { f_ = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& f_;
};

std::string supportAdvice() {
  std::string text = core::globalLists().SupportPersistText;
  return text.empty() ? core::ComposeSupportPersistText(core::settings()) : text;
}

void warn(std::string_view text) { platform::currentInteraction().message(text, platform::MessageKind::warning); }

// The texts are trimmed so that blank padding from fixed-width fields cannot spoil the comparisons
// in TestRoster.
RosterRowState stateOf(dbaccess::TCBTable& t) {
  return {true, t.FieldAsInteger("R_ROSTER"), TrimText(t.FieldAsString("R_LOCATION")),
          TrimText(t.FieldAsString("R_STATUS"))};
}

}  // namespace

// The order here is the grid's column order: Total Chgs is column 7. The last entry names no field
// and must keep the Filler kind, which yields empty text.
const std::vector<RosterListColumn>& RosterListColumns() {
  using K = RosterCell;
  static const std::vector<RosterListColumn> columns = {
      {"Loc", "R_LOCATION", 4, K::Text},           {"Status", "R_STATUS", 6, K::Text},
      {"Service Date", "R_SERVDATE", 11, K::Date}, {"Type", "R_TYPE", 4, K::Centred},
      {"Payer ID", "R_PAYERID", 11, K::Text},      {"Provider ID", "R_PROVID", 15, K::Text},
      {"# Claims", "R_TOTCNT", 8, K::Count},       {"Total Chgs ", "R_TOTCHG", 12, K::Money},
      {"Entry Date", "R_ENTERED", 11, K::Date},    {"Generated", "R_PROCESS", 11, K::Date},
      {" ", "", 200, K::Filler}};
  return columns;
}

// Turns stored field text into what the grid shows. Blank counts and amounts stay blank instead of
// turning into zero. For money, 1234.50 becomes $1,234.50, and -12.5 becomes $(12.50), since the
// dollar sign is put before the formatted number.
std::string RosterListCellText(RosterCell kind, std::string_view stored) {
  const std::string text = TrimText(stored);
  switch (kind) {
    case RosterCell::Date: return RosterReportDate(text);
    case RosterCell::Count:
      return text.empty() ? text : platform::delphi::FormatFloat("#####", std::atof(text.c_str()));
    case RosterCell::Money:
      return text.empty() ? text
                          : "$" + platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", std::atof(text.c_str()));
    case RosterCell::Filler: return {};
    case RosterCell::Text:
    case RosterCell::Centred: break;
  }
  return text;
}

std::vector<std::string> RosterLocationChoices() { return {kAllChoice, kLocationRLChoice, kLocationGRChoice}; }

// Deleted and fatal-error rosters can be picked only at RL. As the lists differ, SetLocation
// resets the status so that no choice missing from the new list stays in force.
std::vector<std::string> RosterStatusChoices(std::string_view location) {
  if (location == kLocationRLChoice)
    return {kAllChoice, "CLN -- clean/ready", "DEL -- deleted", "ERR -- has errors", "ERF -- has fatal errors"};
  return {kAllChoice, "CLN -- clean/ready", "ERR -- has errors"};
}

bool GenerateDateSortShown(std::string_view location) { return location != kLocationRLChoice; }

// RL with all statuses gives (R_LOCATION='RL').AND.(R_ROSTER>0).AND..NOT.R_STATUS='DEL'. The all
// choice therefore still hides deleted rosters; they show only when DEL is picked. Choices are cut
// to their leading codes, two characters for the location and three for the status.
std::string RosterListFilterExpression(std::string_view location, std::string_view status) {
  std::string e;
  if (location != kAllChoice) e = "(R_LOCATION='" + std::string(location.substr(0, 2)) + "').AND.";
  e += "(R_ROSTER>0).AND.";
  if (status == kAllChoice)
    e += ".NOT.R_STATUS='DEL'";
  else
    e += "(R_STATUS='" + std::string(status.substr(0, 3)) + "')";
  return e;
}

// DTOS turns a date into yyyymmdd text, so it sorts by time and can be joined to the character
// fields that break ties. With no sort chosen the order is by roster number.
std::string RosterListSortExpression(RosterSort sort) {
  switch (sort) {
    case RosterSort::ServiceDate: return "DTOS(R_SERVDATE)+R_PROVID+R_TYPE";
    case RosterSort::Provider: return "R_PROVID+R_TYPE+DTOS(R_SERVDATE)";
    case RosterSort::Type: return "R_TYPE+DTOS(R_SERVDATE)";
    case RosterSort::EntryDate: return "DTOS(R_ENTERED)+R_PROVID+R_TYPE";
    case RosterSort::GenerateDate: return "DTOS(R_PROCESS)+R_PROVID+R_TYPE";
    case RosterSort::None: break;
  }
  return "R_ROSTER";
}

RosterRights SignedOnRosterRights() {
  const core::Core& c = core::core();
  return {core::HasSessionRight(c, core::kRightEnterProfessionalClaims),
          core::HasSessionRight(c, core::kRightDeleteProfessionalClaims)};
}

// Decides from one row and the rights what may be done, for both the list's row and the stored
// one. With both rights, a clean roster at GR may be purged and its report viewed, but not
// updated, deleted or generated. Undelete looks at the status alone, whatever the location, and
// the report needs no right.
RosterTests TestRoster(const RosterRowState& row, RosterRights rights) {
  RosterTests t;
  if (!row.valid) return t;
  const bool deleted = row.status == kStatusDeleted;
  const bool rl = row.location == kLocationRosterList;
  const bool both = rights.enter && rights.remove;
  t.notDeleted = !deleted;
  t.mayUpdate = rights.enter && rl && !deleted;
  t.mayDelete = both && rl && !deleted;
  t.mayUndelete = both && deleted;
  t.mayPurge = both && (deleted || row.location == kLocationGenerated);
  t.mayGenerate = rights.enter && rl && (row.status == kStatusClean || row.status == kStatusErrors);
  t.mayViewReport = row.location == kLocationGenerated;
  return t;
}

// Update stays enabled for a row that is merely not deleted, because the same action opens it for
// viewing. The captions change from their defaults only when the tests allow updating or
// undeleting.
RosterActionStates RosterActionStatesOf(const RosterRowState& row, RosterRights rights) {
  const RosterTests t = TestRoster(row, rights);
  RosterActionStates s;
  s.create = rights.enter;
  s.copy = t.notDeleted && rights.enter;
  s.update = t.notDeleted;
  if (t.mayUpdate) {
    s.updateCaption = "&View/Update";
    s.updateItem = "View/Update Selected Roster";
  }
  s.remove = t.mayDelete || t.mayUndelete;
  if (t.mayUndelete) {
    s.deleteCaption = "&Undelete";
    s.deleteItem = "Undelete Selected Roster";
  }
  s.purge = t.mayPurge;
  s.generate = t.mayGenerate;
  s.report = t.mayViewReport;
  return s;
}

// Picks the row to select after a rebuild; -1 means there is none, and that test comes before the
// others. If the roster is gone, a former first or last row stays first or last, and otherwise the
// old position is kept within range: old row 7 with 5 rows left gives 4.
int RepositionRow(int foundRow, int rowCount, int oldRow, bool wasFirst, bool wasLast) {
  if (rowCount <= 0) return -1;
  if (foundRow >= 0) return foundRow;
  if (wasFirst) return 0;
  if (wasLast) return rowCount - 1;
  return std::clamp(oldRow, 0, rowCount - 1);
}

// The forms, the generation, the printer check and the rights are replaceable functions. Rights
// are asked for at each use and not stored, so a change takes effect at the next test.
RosterList::RosterList()
    : enterNewRoster([] { return rosterbilling::EnterNewRoster(); }),
      showRoster([](int n, bool ro, bool discard) { return rosterbilling::ShowRoster(n, ro, discard); }),
      generateClaims([](std::int32_t number, std::int32_t handle) {
        roster::TRosterClaimsRequest request{};
        request.RosterNumber = number;
        request.RosterTableHandle = handle;
        return rosterbilling::GenerateRosterClaims(request);
      }),
      checkPrinter([] { return true; }),
      rights(SignedOnRosterRights) {
  query_.Name = "RosterQuerySet";
}

RosterList::~RosterList() { Close(); }

// Remembers whether the shared table was opened, so that Close gives back only what was obtained
// here.
void RosterList::Open() {
  opened_ = core::OpenSharedTable(core::kSharedBSRoster);
  query_.SetDataBaseName(core::kMainDataBaseName);
  query_.SetFileAlias(std::string(kRosterTable));
  ApplyFilter(true);
}

// The query goes before the shared table under it. Calling this again does nothing, which lets the
// destructor call it after an explicit Close.
void RosterList::Close() {
  if (query_.Active()) query_.Close();
  if (opened_) core::CloseSharedTable(core::kSharedBSRoster);
  opened_ = false;
}

void RosterList::ApplyFilter(bool force) {
  platform::BusyScope hourglass;
  // While this is set ActionStates answers with its defaults, so nothing is offered for a cursor
  // that is still moving.
  Flag building(loading_);
  if (!query_.Active()) {
    query_.Open();
    // Other opens of the table find it by its own name: the list's handle
    // takes the list's name only while another handle keeps that one.
    const DATA4 data = query_.GetDataHandle();
    d4aliasSet(data, kRosterListAlias);
    if (!code4data(query_.DataSource()->EngineHandle(), std::string(kRosterTable).c_str()))
      d4aliasSet(data, std::string(kRosterTable).c_str());
    // A newly opened query has no filter yet, even if lastExpression_ still holds the same text
    // from an earlier opening.
    force = true;
  }
  const std::string expression = RosterListFilterExpression(location, status);
  if (force || expression != lastExpression_) {
    query_.SetQueryExpr(expression);
    lastExpression_ = expression;
  }
  // The sort is set on every call, so a change of sort alone can leave the filter as it is. The
  // cursor then ends on the first row.
  query_.SetSortExpr(RosterListSortExpression(sort));
  query_.First();
}

void RosterList::SetLocation(const std::string& choice) {
  location = choice;
  status = kAllChoice;
  // The generate date sort is not offered at RL, so it falls back to the service date.
  if (sort == RosterSort::GenerateDate && !GenerateDateSortShown(location)) sort = RosterSort::ServiceDate;
  ApplyFilter(true);
}

// With a closed query, an empty list or a cursor off any record, this returns an empty state,
// which the actions take as no selection.
RosterRowState RosterList::CurrentRowState() {
  if (!query_.Active() || query_.IsEmpty() || !query_.IsValidRecord()) return {};
  return {true, query_.FieldAsInteger("R_ROSTER"), TrimText(query_.FieldAsString("R_LOCATION")),
          TrimText(query_.FieldAsString("R_STATUS"))};
}

RosterActionStates RosterList::ActionStates() {
  if (loading_) return {};
  return RosterActionStatesOf(CurrentRowState(), rights());
}

// Must run before a rebuild, which moves the cursor: the grid row and the first and last marks are
// what the rebuild uses if the roster has left the list.
RosterList::Selected RosterList::select() {
  Selected s;
  s.row = CurrentRowState();
  if (!s.row.valid) return s;
  s.gridRow = currentRow ? currentRow() : 0;
  s.first = query_.IsFirstInFile();
  s.last = query_.IsLastInFile();
  return s;
}

void RosterList::rebuildOn(const Selected& s, std::int32_t number) { RebuildOn(number, s.gridRow, s.first, s.last); }

// Applies the filter afresh, because the action may have changed which rows belong, then walks the
// list for the roster. A number of zero or less matches nothing, so the walk counts all rows and
// the old position decides.
void RosterList::RebuildOn(std::int32_t number, int oldRow, bool wasFirst, bool wasLast) {
  ApplyFilter(true);
  int found = -1, count = 0;
  {
    platform::BusyScope hourglass;
    for (query_.First(); !query_.Eof() && !query_.IsEmpty(); query_.Next(), ++count) {
      if (number > 0 && query_.FieldAsInteger("R_ROSTER") == number) {
        found = count;
        break;
      }
    }
  }
  const int row = RepositionRow(found, count, oldRow, wasFirst, wasLast);
  // The walk has run to the end without a match, so the cursor is brought back to the chosen row
  // by stepping from the top.
  if (found < 0 && row >= 0) {
    query_.First();
    for (int i = 0; i < row; ++i) query_.Next();
  }
  if (rebuilt) rebuilt(row);
}

// Tests the record as stored now. If another user deleted the roster since the list was read,
// notDeleted fails, the user is warned and the result is false. On success the table is left open
// on the record, ready for the caller to lock. The tests are handed out even when the check fails,
// but not when the roster is not found.
bool RosterList::recheck(dbaccess::TCBTable& table, std::int32_t number, bool (*test)(const RosterTests&),
                         RosterTests* tests) {
  table.DataBaseName = core::kMainDataBaseName;
  table.SetFileAlias(std::string(kRosterTable));
  table.Open();
  // Seek searches by the selected tag, so the roster number tag has to be set first.
  table.SetTag(kTagRoster);
  if (table.Seek(std::to_string(number))) {
    const RosterTests t = TestRoster(stateOf(table), rights());
    if (tests) *tests = t;
    if (test(t)) return true;
  }
  warn(kNoLongerEligibleText);
  return false;
}

// Anything other than OK counts as a refusal, including closing the message.
bool RosterList::confirm(std::string_view text) {
  return platform::currentInteraction().confirm(text, platform::MessageKind::confirmation,
                                                platform::Buttons(platform::Button::ok) | platform::Button::cancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

void RosterList::New() {
  if (busy_) return;
  Flag guard(busy_);
  const int number = enterNewRoster();
  // The selection is read after the entry form, so it is the row the cursor is on once the form
  // has returned.
  const Selected s = select();
  rebuildOn(s, number);
}

void RosterList::ViewUpdate() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  if (!s.row.valid) return;
  // Filled by recheck and used after the table's block has ended, so the table is gone before the
  // form opens.
  RosterTests stored;
  {
    dbaccess::TCBTable table;
    if (!recheck(table, s.row.number, [](const RosterTests& t) { return t.notDeleted; }, &stored)) {
      rebuildOn(s, s.row.number);
      return;
    }
  }
  // May update is decided on the stored row: a roster generated or moved
  // elsewhere since the list was read opens read-only.
  showRoster(s.row.number, !stored.mayUpdate, false);
  rebuildOn(s, s.row.number);
}

// The lock on the source roster is held while numbers are drawn and the rows are duplicated, and
// each way out after it unlocks. The copy then opens in the form, and the list is rebuilt on the
// new number only if the form returns true.
void RosterList::Copy() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  if (!s.row.valid || !confirm("Ready to copy the selected roster?")) return;
  int number = 0;
  {
    dbaccess::TCBTable table;
    if (!recheck(table, s.row.number, [](const RosterTests& t) { return t.notDeleted; })) {
      rebuildOn(s, s.row.number);
      return;
    }
    if (!core::LockTableRecord(table, "")) {
      platform::currentInteraction().message(
          "Unable to copy the selected roster. This roster record may be locked by another user. " + supportAdvice(),
          platform::MessageKind::error);
      return;
    }
    core::Core& c = core::core();
    const CODE4 engine = table.EngineHandle();
    number = common::GetNextID(engine, c.folders.DataDir, kRosterNumberCounter);
    // No sequence number is drawn once the roster number has failed; -1 sends both failures to the
    // same message.
    const int sequence = number < 0 ? -1 : common::GetNextID(engine, c.folders.DataDir, kRosterSequenceCounter);
    if (number < 0 || sequence < 0) {
      table.Unlock();
      core::LogAndShowDatabaseError("Unable to generate a unique Roster Number or Roster Sequence Number.");
      return;
    }
    if (!core::DuplicateRoster1500(s.row.number, number, sequence, true)) {
      table.Unlock();
      core::LogAndShowDatabaseError("Unable to copy the selected roster.");
      return;
    }
    table.Unlock();
  }
  if (showRoster(number, false, true)) rebuildOn(s, number);
}

void RosterList::DeleteOrUndelete() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  if (!s.row.valid) return;
  // The direction is fixed from the list's row before the question, so the user gets what was
  // asked about or a warning, but not the opposite.
  const bool undelete = s.row.status == kStatusDeleted;
  if (!confirm(undelete ? "All undeleted rosters will be considered 'unprocessed'. Ready to undelete the selected "
                          "roster?"
                        : "Ready to delete the selected roster?"))
    return;
  {
    dbaccess::TCBTable table;
    // The stored row must still allow what the list offered: one deleted
    // elsewhere is not undeleted by a Delete click.
    const bool ok = undelete ? recheck(table, s.row.number, [](const RosterTests& t) { return t.mayUndelete; })
                             : recheck(table, s.row.number, [](const RosterTests& t) { return t.mayDelete; });
    if (ok && core::LockTableRecord(table, "Roster")) {
      // Undelete writes the unprocessed status; the status held before the deletion is not brought
      // back.
      table.ReplaceString("R_STATUS", std::string(undelete ? kStatusUnprocessed : kStatusDeleted));
      // Written out before the unlock, so the next user to lock the record finds the new status.
      table.FlushRecord();
      table.Unlock();
    }
  }
  // Under the all choice a deleted roster drops out. Deleting row 2 of 5 (counted from 0) leaves 4
  // rows and no match, so row 2 is selected again and now holds the next roster.
  rebuildOn(s, s.row.number);
}

void RosterList::Purge() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  if (!s.row.valid ||
      !confirm("Purged rosters cannot be recovered using the 'Undelete' option. Ready to permanently delete the "
               "selected roster?"))
    return;
  {
    dbaccess::TCBTable table;
    if (recheck(table, s.row.number, [](const RosterTests& t) { return t.mayPurge; }) &&
        core::LockTableRecord(table, "Roster")) {
      const bool purged = core::DeleteRoster1500(s.row.number, table.DataHandle(), false);
      // The delete call works on this table's own handle, so the table is checked for being open
      // before it is unlocked.
      if (table.IsOpen()) table.Unlock();
      if (!purged) core::LogAndShowDatabaseError("Unable to purge the selected roster.");
    }
  }
  rebuildOn(s, s.row.number);
}

void RosterList::Generate() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  if (!s.row.valid) return;
  {
    dbaccess::TCBTable table;
    if (recheck(table, s.row.number, [](const RosterTests& t) { return t.mayGenerate; }) &&
        core::LockTableRecord(table, "Roster")) {
      // The record stays locked for the whole generation, which receives the handle of the locked
      // table.
      generateClaims(s.row.number, static_cast<std::int32_t>(table.DataHandle()));
      table.Unlock();
    }
  }
  rebuildOn(s, s.row.number);
}

void RosterList::ViewReport() {
  if (busy_ || reportRunning_) return;
  Flag guard(busy_);
  const Selected s = select();
  // The list's row is tested first without a message; only a stored row that no longer qualifies
  // brings the warning.
  if (!s.row.valid || !TestRoster(s.row, rights()).mayViewReport) return;
  {
    dbaccess::TCBTable table;
    if (!recheck(table, s.row.number, [](const RosterTests& t) { return t.mayViewReport; })) {
      rebuildOn(s, s.row.number);
      return;
    }
  }
  if (!checkPrinter()) return;
  // A separate flag from busy_, set only once the checks have passed and cleared when showReport
  // returns.
  Flag running(reportRunning_);
  if (showReport) showReport(s.row.number);
}

void RosterList::Refresh() {
  if (busy_) return;
  Flag guard(busy_);
  const Selected s = select();
  // With no row selected, zero is passed, which matches no roster.
  rebuildOn(s, s.row.valid ? s.row.number : 0);
}

}  // namespace rosterbilling::list
