/*
 * Sets up the revenue code list for the shared list controller and adds what is special to it:
 * codes of four digits, deletion together with the REVL assignments, and the upkeep of the stored
 * REV_DETAIL flag. Dialog entries pass through ReadCode and are formatted before the general
 * checks, and the dialog repeats until they pass or the user cancels. Attach has to come first, as
 * the delete and detail routines reach the data set through the controller it stores. Both change
 * the code row only under its record lock and release it with PostAndUnlock, also when an error
 * passes through.
 */
#include "reference/codes/revenue/revenue_codes.h"

#include <cstdio>

#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/interaction/interaction.h"

namespace reference::codes {

using frame::CodeMember;
using frame::DialogField;
using frame::FieldKind;
using frame::MakeDialogField;

namespace {

constexpr const char* kLockLabel = "Revenue Code";
constexpr const char* kAssignmentLockLabel = "Revenue Code Assignment";

// A code is one to four digits and nothing else: a sign, a space inside or
// a fifth digit would not survive being formatted into the 4-character field.
std::optional<long> ReadCode(std::string_view text) {
  const std::string t = dbaccess::TrimBlanks(text);
  // Four digits at most also keep the value at 9999 or below, so the sum in the loop cannot
  // overflow.
  if (t.empty() || t.size() > 4) return std::nullopt;
  long value = 0;
  for (const char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// Pads with zeros to four digits: 45 becomes "0045".
std::string Formatted(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%4.4ld", value);
  return text;
}

// The rows of REVL for the code as stored, every line of business and type
// of bill (BY_REVCD: code, then LOB and TOB).
void OpenAssignments(dbaccess::TCBTable& revl, const std::string& storedCode) {
  revl.DataBaseName = core::kMainDataBaseName;
  revl.SetFileAlias("REVL");
  revl.Open();
  revl.SetTag("BY_REVCD");
  // The bounds fill the five key characters after the code with the lowest and highest values
  // expected: for 0450 from "0450" and five blanks to "0450ZZZZZ". The tag is set first because
  // the scope is given in its keys.
  revl.SetScope(storedCode + std::string(5, ' '), storedCode + "ZZZZZ");
  revl.GoTop();
}

// Closes the table on every way out of a block. It must be declared after the table so that it is
// destroyed first, and it swallows errors because an exception leaving a destructor would end the
// program.
struct TableCloser {
  dbaccess::TCBTable& t;
  ~TableCloser() {
    try {
      t.Close();
    } catch (...) {
    }
  }
};

}  // namespace

CodeMember MakeRevenueCodeMember() {
  CodeMember m;
  m.Prefix = "RevCode";
  m.GridName = "RevCodeGrid";
  m.ListClass = "TfrmRevCDList";
  m.DialogClass = "TfrmRevCodeUp";
  m.FileAlias = "RevCode";
  m.CodeField = "REV_CODE";
  m.CodeWidth = 4;
  m.CodeTag = "BY_CODE";
  m.OrderTag = "BY_CODE";
  m.DescTag = "BY_DEF5";
  m.Panel = frame::FilterPanel::FourOptions;
  m.ContainingExpr = "REVCODE->REV_DESC";
  m.ContainingByQuery = true;
  m.QuerySortExpr = "REV_CODE";
  m.CodeFilterMaxLength = 0;
  m.DescFilterMaxLength = 5;
  m.RowHeightPercent = 120;
  frame::GridColumn detail{"REV_DETAIL", "Detail?", 7, true};
  detail.Sources = {"REV_DETAIL"};
  // The column shows Yes or No worked out from the stored flag; a missing source counts as blank
  // and gives No.
  detail.Compute = [](const std::vector<std::string>& s) { return DetailText(s.empty() ? "" : s[0]); };
  m.Columns = {{"REV_CODE", "Code", 6, false}, {"REV_DESC", "Description", 58, false}, detail,
               {"DUMMY", "", 1, false, {"REV_CODE"}, [](const std::vector<std::string>&) { return std::string(); }}};
  DialogField charges = MakeDialogField("cbnCharges", "Charges:", FieldKind::Number, "REV_CHGS", 11);
  charges.Decimals = 2;
  // The order matters: CheckRevenueEntries finds the code at position kRevCode, so a field moved
  // or inserted here has to agree with that constant.
  m.DialogFields = {
      MakeDialogField("cbeCode", "Code: ", FieldKind::Code, "REV_CODE", 4, kNumericRevenueCodeMessage),
      MakeDialogField("cbeDesc", "Description:", FieldKind::Text, "REV_DESC", 40,
                      "You must specify a description for the revenue code."),
      charges,
      MakeDialogField("cbdEffDt", "Effective Date:", FieldKind::Date, "REV_EFF_DT", 0, "",
                      "You must specify a valid Effective Date (or leave it blank)."),
      MakeDialogField("cbdTerDt", "Termination Date:", FieldKind::Date, "REV_TER_DT", 0, "",
                      "You must specify a valid Termination Date (or leave it blank).")};
  m.Texts.ListCaption = "Revenue Codes";
  m.Texts.DialogCaption = "Revenue Code Information";
  m.Texts.CodeExists =
      "The specified revenue code already exists. Please specify a unique code or cancel the operation. Use the "
      "'View/Update' option to modify an existing revenue code.";
  m.Texts.DeleteConfirm = "Ready to delete the selected revenue code and all associated TOB details?";
  m.Texts.LockLabel = kLockLabel;
  m.AuditFields = true;
  m.FalseWhenAdded = {"REV_DETAIL"};  // no assignments yet
  m.UserField = "REV_USERID";
  m.AddDateField = "REV_ADD_DT";
  m.ChangeDateField = "REV_CHG_DT";
  m.HelpContext = 56;
  m.ListMinHeight = 360;
  m.ListMinWidth = 460;
  m.HasSelectRoutine = false;
  m.AutoTabAllEdits = true;  // the description and the charges too
  return m;
}

std::string DetailText(std::string_view stored) {
  const std::string t = dbaccess::TrimBlanks(stored);
  // The test for empty comes before t[0], so a blank flag reads as No.
  return !t.empty() && dbaccess::IsTrueChar(t[0]) ? "Yes" : "No";
}

std::optional<std::string> FourDigitCode(std::string_view text) {
  const std::optional<long> value = ReadCode(text);
  if (!value) return std::nullopt;
  return Formatted(*value);
}

// Text that is no valid code comes back exactly as typed, so the user can correct it: "45" becomes
// "0045", "45A" stays "45A".
std::string CodeOnLeaving(std::string_view text) {
  const std::optional<std::string> code = FourDigitCode(text);
  return code ? *code : std::string(text);
}

// The code is checked before all other fields. The formatted code is written back into values, so
// what the caller goes on to store has four digits; if the code is refused, values is unchanged.
std::optional<frame::EntryProblem> CheckRevenueEntries(const CodeMember& member,
                                                       std::vector<frame::FieldValue>& values) {
  const std::optional<long> value = ReadCode(values[kRevCode].Text);
  if (!value) return frame::EntryProblem{kRevCode, kNumericRevenueCodeMessage};
  values[kRevCode].Text = Formatted(*value);
  return frame::CheckEntries(member, values);
}

RevenueCodeList::RevenueCodeList(const CodeMember& member, core::Core& core, frame::CodeEditDialog& dialog)
    : member_(member), core_(core), dialog_(dialog) {
  Notice = core.settings.CopyrightAHA_UB04;
}

void RevenueCodeList::Attach(frame::CodeListController& controller) {
  // The controller is kept by pointer and not owned, and its DeleteAction captures this object, so
  // each must live as long as the other uses it.
  controller_ = &controller;
  controller.DeleteAction = [this] { DeleteCode(); };
}

bool RevenueCodeList::TOBDetailEnabled() { return controller_->HasRow(); }

bool RevenueCodeList::Execute(frame::EditRequest& request) {
  while (dialog_.Execute(request)) {
    // A read-only showing has nothing to check, so even a stored code that would fail the check
    // can be closed normally.
    if (request.ReadOnly) return true;
    if (const auto problem = CheckRevenueEntries(member_, request.Values)) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      // The same request goes back to the dialog, so the user's entries are still there to
      // correct.
      continue;
    }
    return true;
  }
  return false;
}

void RevenueCodeList::DeleteCode() {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  if (!controller_->HasRow()) {
    if (ds.Active()) ds.Refresh();
    return;
  }
  // Asked before any lock is taken, so no record is held while the question stands on the screen.
  if (platform::currentInteraction().confirm(member_.Texts.DeleteConfirm, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  // The code row first: while it is held no station deletes or changes it,
  // and a refused lock leaves the assignments alone.
  if (!core::LockDataSetRecord(ds, kLockLabel)) return;
  // Read under the lock and untrimmed, because the scope over REVL is built from the code as
  // stored.
  const std::string code = ds.FieldAsStringRaw("REV_CODE");
  bool remaining = false;
  try {
    dbaccess::TCBTable revl;
    OpenAssignments(revl, code);
    TableCloser closer{revl};
    // The rows are named first: a deleted row leaves the tag under the walk.
    std::vector<std::int32_t> rows;
    for (; !revl.Eof() && !revl.OutOfScope(); revl.Skip(1)) rows.push_back(revl.RecNo());
    for (const std::int32_t row : rows) {
      revl.Go(row);
      if (!revl.ValidRecord()) continue;  // deleted meanwhile
      if (!core::LockTableRecord(revl, kAssignmentLockLabel)) {
        // The walk goes on with the other assignments; one refused lock is enough to keep the code
        // row.
        remaining = true;
        continue;
      }
      try {
        revl.Delete();
      } catch (...) {
        revl.Unlock();
        throw;
      }
      revl.Unlock();
    }
    if (!remaining) ds.Delete();
  } catch (...) {
    // Without this an error in REVL would leave the code row locked.
    ds.PostAndUnlock();
    throw;
  }
  // An assignment that stays keeps its code (the lock message has told the
  // user), so no row is left behind that a new code of that number takes over.
  ds.PostAndUnlock();
  ds.Refresh();
}

bool RevenueCodeList::HasAssignments(const std::string& storedCode) {
  dbaccess::TCBTable revl;
  revl.DataBaseName = core::kMainDataBaseName;
  revl.SetFileAlias("REVL");
  revl.Open();
  TableCloser closer{revl};
  revl.SetTag("BY_REVCD");
  revl.GoTop();
  // The soft seek stops at the next higher key when the code has none: with only 0460 on file, a
  // search for 0450 lands on 0460. The comparison below turns that into false.
  if (!revl.SoftSeek(storedCode) || revl.Eof()) return false;
  return dbaccess::TrimTrailingBlanks(revl.FieldAsString("REVL_REVCD")) == dbaccess::TrimTrailingBlanks(storedCode);
}

void RevenueCodeList::TOBDetail(
    const std::function<void(const std::string& code, const std::string& description)>& showAssignments) {
  if (controller_->Busy()) return;
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  if (!controller_->HasRow()) {
    if (ds.Active()) ds.Refresh();
    return;
  }
  // Copied before the callback, since the assignments shown there may change and the data set is
  // refreshed afterwards.
  const std::string code = ds.FieldAsStringRaw("REV_CODE");
  showAssignments(code, dbaccess::TrimTrailingBlanks(ds.FieldAsString("REV_DESC")));
  ds.Refresh();
  // The code row may have been deleted while the assignments were open; then there is no flag to
  // set.
  if (!ds.IsValidRecord()) return;
  const bool has = HasAssignments(code);
  // The row is locked and written only if the flag is out of date. If the lock is refused, the old
  // flag stays until the next visit finds the difference again.
  if (ds.FieldAsBoolean("REV_DETAIL") != has && core::LockDataSetRecord(ds, kLockLabel)) {
    try {
      ds.ReplaceBoolean("REV_DETAIL", has);
    } catch (...) {
      ds.PostAndUnlock();
      throw;
    }
    ds.PostAndUnlock();
    ds.Refresh();
  }
  if (controller_->OnViewChanged) controller_->OnViewChanged();
}

}  // namespace reference::codes
