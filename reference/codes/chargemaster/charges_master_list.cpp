/*
 * Runs the charges master list: it checks and normalises entries, adds, changes and deletes
 * CHGMAST rows, and returns the picked one. The list shows either CHGMAST itself or, when opened
 * for a LOB, a private work table whose CM_RECNO points back at the CHGMAST row; changes made
 * there go to both tables. OnWorkTable tells the two cases apart by the set's database name, which
 * CloseList puts back. Attach must come first, since the other methods use controller_ unchecked.
 */
#include "reference/codes/chargemaster/charges_master_list.h"

#include <cctype>

#include "common/lob_lists.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/assignments/dyna_work_table.h"
#include "reference/codes/chargemaster/chgmast_work_table.h"
#include "reference/codes/lookups/code_lookups.h"

namespace reference::codes {

using dbaccess::TrimBlanks;
using dbaccess::TrimTrailingBlanks;

namespace {

std::string Upper(std::string text) {
  // The cast matters: toupper on a negative char, as a non-ASCII letter can be, is undefined.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

struct TableCloser {
  dbaccess::TCBTable& t;
  ~TableCloser() {
    try {
      t.Close();
    } catch (...) {
    }
  }
};

void OpenMaster(dbaccess::TCBTable& master) {
  master.DataBaseName = core::kMainDataBaseName;
  master.SetFileAlias(kChargesMasterAlias);
  master.Open();
  // CombinationOnFile and LocateMasterRow seek with ChargesMasterKey, which needs this order.
  master.SetTag("BY_CDLOBPY");
}

// The stored form of the dialog's entries: codes upper case without blanks
// around, and no payer on an all-LOB row.
struct StoredEntry {
  std::string Code, LOB, PayerID, Description;
};
StoredEntry Stored(const ChgMastEntry& e) {
  StoredEntry s;
  s.Code = Upper(TrimBlanks(e.Code));
  s.LOB = TrimBlanks(e.LOB) == kAllLobsItem ? std::string() : Upper(TrimBlanks(e.LOB));
  // The payer follows the LOB just worked out: LOB ab with payer x1 is stored as AB and X1, while
  // the all-LOBs item with payer x1 stores both as empty.
  s.PayerID = s.LOB.empty() ? std::string() : Upper(TrimBlanks(e.PayerID));
  s.Description = Upper(TrimBlanks(e.Description));
  return s;
}

// Forgets a change that could not be written and releases the row.
void DropPendingWrite(dbaccess::TCBDataSet& ds) {
  try {
    // Cancel comes first, for a set still editing or inserting; then what the source still holds
    // is dropped and its lock released. Errors are swallowed because the callers go on to rethrow
    // the one that matters.
    if (ds.State() == dbaccess::TDataSetState::dsEdit || ds.State() == dbaccess::TDataSetState::dsInsert) ds.Cancel();
    if (dbaccess::TCBDataSource* source = ds.DataSource(); source && source->IsOpen()) {
      source->AbandonEdits();
      source->Unlock();
    }
  } catch (...) {
  }
}

// A blank charge is written as blank and not as 0, so EntryFromRow can tell the two apart later.
void WriteCharge(dbaccess::TCBTable& t, const ChgMastEntry& entry) {
  if (entry.ChargeBlank)
    t.ReplaceBlank("CM_CHARGE");
  else
    t.ReplaceFloat("CM_CHARGE", entry.Charge);
}

}  // namespace

// Gives the first problem only, code before description, and done() puts the focus on that field.
// The code must also be known to RetrieveHCPCSCode, which is asked in the upper case that will be
// stored: a1234 is looked up as A1234.
std::optional<ChgMastProblem> CheckChgMastEntry(const ChgMastEntry& entry) {
  const std::string code = TrimBlanks(entry.Code);
  if (code.empty()) return ChgMastProblem{ChgMastControl::Code, "You must specify a Charges Master code."};
  THCPCSSelection found;
  if (!RetrieveHCPCSCode(Upper(code), found)) return ChgMastProblem{ChgMastControl::Code, kInvalidChargesMasterCode};
  if (TrimBlanks(entry.Description).empty())
    return ChgMastProblem{ChgMastControl::Description, "You must specify a Charges Master description."};
  return std::nullopt;
}

// Three cases: a read-only payer is disabled but keeps its text; an editable one without a LOB is
// disabled and emptied; an editable one with a LOB is enabled.
PayerFieldState PayerField(bool readOnly, const std::string& lob) {
  PayerFieldState s;
  const bool all = lob.empty() || TrimBlanks(lob) == kAllLobsItem;
  s.Enabled = !readOnly && !all;
  s.Emptied = !s.Enabled && !readOnly;
  return s;
}

// The all-LOBs item is always first. With a LOB given only that one can join it, and an unknown
// LOB leaves the item alone; an empty argument lets in all the codes fetched.
std::vector<std::string> ChargesMasterLobChoices(const std::string& optionsLob) {
  std::vector<std::string> codes;
  common::GetProfessionalLobCodes(codes, false);
  std::vector<std::string> choices{kAllLobsItem};
  const std::string only = TrimBlanks(optionsLob);
  for (const std::string& code : codes)
    if (only.empty() || TrimBlanks(code) == only) choices.push_back(code);
  return choices;
}

frame::CodeMember MakeChargesMasterMember() {
  frame::CodeMember m;
  m.Prefix = "ChgMast";
  m.GridName = "ChgMastGrid";
  m.ListClass = "TfrmChargesMasterList";
  m.DialogClass = "TfrmChgMasterEdit";
  m.FileAlias = kChargesMasterAlias;
  m.CodeField = "CM_CODE";
  m.CodeWidth = 5;
  m.CodeTag = "BY_CDLOBPY";
  m.OrderTag = "BY_CDLOBPY";
  m.DescTag = "BY_DESC";
  m.Panel = frame::FilterPanel::FourOptions;
  // The containing search is a record filter on the list's own dataset.
  m.ContainingExpr = "CM_DESC";
  m.ContainingByQuery = false;
  m.CodeFilterMaxLength = 0;
  m.DescFilterMaxLength = 5;
  m.RowHeightPercent = 120;
  frame::GridColumn charge{"CM_CHARGE", "Charges", 10, false};
  charge.Sources = {"CM_CHARGE"};
  charge.Compute = [](const std::vector<std::string>& s) {
    return "$" + frame::NumberText(s.empty() ? 0 : frame::NumberValue(s[0]), 2);
  };
  m.Columns = {{"CM_CODE", "Code", 9, false},
               {"CM_LOB", "LOB", 6, false},
               {"CM_PAYID", "Payer ID", 11, false},
               {"CM_DESC", "Description", 36, false},
               charge,
               {"DUMMY", "", 1, false, {"CM_CODE"}, [](const std::vector<std::string>&) { return std::string(); }}};
  m.Texts.ListCaption = "Charges Master Setup";
  m.Texts.DialogCaption = "Charges Master Information";
  m.Texts.CodeExists =
      "The specified Charges Master LOB/PayerID/Code combination already exists. Please specify a unique "
      "LOB/PayerID/Code combination or cancel the operation. Use the 'View/Update' option to modify an existing "
      "Charges Master record.";
  m.Texts.DeleteConfirm = "Ready to delete the selected Charges Master code?";
  m.Texts.LockLabel = kChargesMasterLockLabel;
  m.AuditFields = true;
  m.UserField = "CM_USER";
  m.AddDateField = "CM_ADD_DT";
  m.ChangeDateField = "CM_CHG_DT";
  m.HelpContext = 60;
  m.ListMinHeight = 360;
  m.ListMinWidth = 450;
  return m;
}

ChargesMasterList::ChargesMasterList(frame::CodeMember& member, core::Core& core, ChgMastEditDialog& dialog)
    : member_(member), core_(core), dialog_(dialog) {}

// The three actions call back through this, so the object must stay at its address and alive for
// as long as the controller can fire them.
void ChargesMasterList::Attach(frame::CodeListController& controller) {
  controller_ = &controller;
  controller.NewAction = [this] { New(); };
  controller.UpdateAction = [this] { ViewUpdate(); };
  controller.DeleteAction = [this] { Delete(); };
}

void ChargesMasterList::PrepareSelect(const TChgMastSelectionOptions& Options) {
  controller_->StartCode = Options.StartCode;
  controller_->AllowMaintenance = Options.AllowMaintenance;
  controller_->SelectMode = true;
  LOB = TrimBlanks(Options.LOB);
  CloseCaption = "&Cancel";
}

bool ChargesMasterList::OnWorkTable() {
  return controller_->TableSet().DataBaseName() == assignments::kPrivateDataBaseName;
}

void ChargesMasterList::OpenList() {
  dbaccess::TwwCBTSet& set = controller_->TableSet();
  if (LOB.empty() || !ChargesMasterHasLobRows()) {
    // CHGMAST itself: a soft seek of the start code, or the first row.
    controller_->FindStartRow = nullptr;
    controller_->OpenList();
    return;
  }
  BuildChargesMasterWorkTable(set, LOB);
  workFile_ = set.GetDataFileName();
  // The finder gives the record number to start at, or 0 when positioning ends on no valid row. It
  // reads StartCode and LOB when called, not when set.
  controller_->FindStartRow = [this](dbaccess::TwwCBTSet& work) {
    PositionChargesMasterWorkTable(work, controller_->StartCode, LOB);
    return work.IsValidRecord() ? work.GetActiveRecNo() : 0;
  };
  controller_->OpenList();
}

void ChargesMasterList::CloseList() {
  dbaccess::TwwCBTSet& set = controller_->TableSet();
  if (OnWorkTable()) {
    // The set is made active before RemoveDynaTable gets it. Putting the names back afterwards is
    // meant for OnWorkTable, so that a second CloseList, as the window's destructor makes, takes
    // the ordinary path.
    if (!set.Active()) set.Open();
    assignments::RemoveDynaTable(set);
    set.SetDataBaseName(member_.DataBaseName);
    set.SetFileAlias(member_.FileAlias);
    set.SetExclusive(dbaccess::TExclusive::exDefault);
    workFile_.clear();
    return;
  }
  controller_->CloseList();
}

// Uses a table of its own, so the list keeps its row and filter, and looks in CHGMAST even when a
// work table is shown, since a combination may be missing there.
bool ChargesMasterList::CombinationOnFile(const std::string& key) {
  dbaccess::TCBTable check;
  OpenMaster(check);
  TableCloser closer{check};
  check.GoTop();
  return check.Seek(key);
}

ChgMastEntry ChargesMasterList::EntryFromRow() {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  ChgMastEntry e;
  e.LOB = TrimTrailingBlanks(ds.FieldAsString("CM_LOB"));
  e.PayerID = TrimTrailingBlanks(ds.FieldAsString("CM_PAYID"));
  e.Code = TrimTrailingBlanks(ds.FieldAsString("CM_CODE"));
  e.Description = TrimTrailingBlanks(ds.FieldAsString("CM_DESC"));
  e.Charge = ds.FieldAsFloat("CM_CHARGE");
  // The number alone cannot tell an empty charge from 0.00, so the raw text decides.
  e.ChargeBlank = TrimBlanks(ds.FieldAsStringRaw("CM_CHARGE")).empty();
  e.AuditUser = TrimTrailingBlanks(ds.FieldAsString("CM_USER"));
  e.AuditAdded = ds.FieldAsDate("CM_ADD_DT");
  e.AuditChanged = ds.FieldAsDate("CM_CHG_DT");
  return e;
}

void ChargesMasterList::WriteRow(dbaccess::TCBDataSet& ds, const ChgMastEntry& entry, bool adding) {
  const StoredEntry s = Stored(entry);
  // The key is written for a new row only; an update leaves code, LOB and payer alone and stamps
  // the change date instead of the add date.
  if (adding) {
    ds.ReplaceString("CM_CODE", s.Code);
    ds.ReplaceString("CM_LOB", s.LOB);
    ds.ReplaceString("CM_PAYID", s.PayerID);
  }
  ds.ReplaceString("CM_DESC", s.Description);
  ds.SetAsFloat("CM_CHARGE", entry.ChargeBlank ? std::nullopt : std::optional<double>(entry.Charge));
  ds.ReplaceString("CM_USER", core_.SessionUserID);
  ds.ReplaceDate(adding ? "CM_ADD_DT" : "CM_CHG_DT", platform::delphi::Date());
}

// Returns the number of the new CHGMAST row, which New puts into CM_RECNO of the work row; a
// failed append throws, so no work row is added for it.
std::int32_t ChargesMasterList::AppendMasterRow(const ChgMastEntry& entry) {
  const StoredEntry s = Stored(entry);
  dbaccess::TCBTable master;
  OpenMaster(master);
  TableCloser closer{master};
  master.AppendStart();
  master.ReplaceString("CM_CODE", s.Code);
  master.ReplaceString("CM_LOB", s.LOB);
  master.ReplaceString("CM_PAYID", s.PayerID);
  master.ReplaceString("CM_DESC", s.Description);
  WriteCharge(master, entry);
  master.ReplaceString("CM_USER", core_.SessionUserID);
  master.ReplaceDate("CM_ADD_DT", platform::delphi::Date());
  if (!master.AppendEnd()) throw dbaccess::EDatabaseError("The Charges Master record could not be added.");
  const std::int32_t row = master.RecNo();
  master.Unlock();
  return row;
}

void ChargesMasterList::New() {
  ChgMastEntry entry;
  entry.Creating = true;
  entry.LobChoices = ChargesMasterLobChoices(LOB);
  entry.AuditUser = core_.SessionUserID;
  entry.AuditAdded = platform::delphi::Date();
  // Each pass opens the dialog again with what was entered, until the combination is free or the
  // user cancels. The check uses the stored form, so blanks around a value and its case do not
  // hide a duplicate.
  while (dialog_.Execute(entry)) {
    const StoredEntry s = Stored(entry);
    if (CombinationOnFile(ChargesMasterKey(s.Code, s.LOB, s.PayerID))) {
      platform::currentInteraction().message(member_.Texts.CodeExists, platform::MessageKind::error);
      continue;
    }
    dbaccess::TwwCBTSet& ds = controller_->TableSet();
    // Through the work table CHGMAST comes first: a failed append there
    // leaves no work row that stands for nothing.
    const std::int32_t masterRow = OnWorkTable() ? AppendMasterRow(entry) : 0;
    ds.Append();
    try {
      WriteRow(ds, entry, true);
      if (masterRow > 0) ds.ReplaceFloat("CM_RECNO", masterRow);
      ds.Post();
    } catch (...) {
      DropPendingWrite(ds);
      throw;
    }
    ds.Refresh();
    break;
  }
}

// Goes from the list's row to its CHGMAST row, or gives 0 when that is gone. The remembered number
// is tried first: if CM_RECNO is 120 and the table now has 118 rows, or row 120 holds another key,
// the key is sought instead.
std::int32_t ChargesMasterList::LocateMasterRow(dbaccess::TCBTable& master) {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  const std::string code = TrimTrailingBlanks(ds.FieldAsString("CM_CODE"));
  const std::string lob = TrimTrailingBlanks(ds.FieldAsString("CM_LOB"));
  const std::string payer = TrimTrailingBlanks(ds.FieldAsString("CM_PAYID"));
  const auto row = static_cast<std::int32_t>(ds.FieldAsFloat("CM_RECNO"));
  if (row > 0 && row <= master.RecCount()) {
    master.Go(row);
    // A pack elsewhere moves rows: the row must still be this one.
    if (master.ValidRecord() && TrimTrailingBlanks(master.FieldAsString("CM_CODE")) == code &&
        TrimTrailingBlanks(master.FieldAsString("CM_LOB")) == lob &&
        TrimTrailingBlanks(master.FieldAsString("CM_PAYID")) == payer)
      return row;
  }
  master.GoTop();
  return master.Seek(ChargesMasterKey(code, lob, payer)) ? master.RecNo() : 0;
}

void ChargesMasterList::UpdateThroughWorkTable(const ChgMastEntry& entry) {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  dbaccess::TCBTable master;
  OpenMaster(master);
  TableCloser closer{master};
  const std::int32_t row = LocateMasterRow(master);
  if (row == 0) {
    platform::currentInteraction().message(kChargesMasterRowGone, platform::MessageKind::error);
    return;
  }
  master.Go(row);
  // Both rows are written only while both locks hold: the stored row first.
  if (!core::LockTableRecord(master, kChargesMasterLockLabel)) return;
  if (!core::LockDataSetRecord(ds, kChargesMasterLockLabel)) {
    // Without the work row's lock nothing is written, and the lock already held on the stored row
    // is given back.
    master.Unlock();
    return;
  }
  const StoredEntry s = Stored(entry);
  try {
    master.ReplaceString("CM_DESC", s.Description);
    WriteCharge(master, entry);
    master.ReplaceString("CM_USER", core_.SessionUserID);
    master.ReplaceDate("CM_CHG_DT", platform::delphi::Date());
    master.FlushRecord();
  } catch (...) {
    // This clean-up has its own try, so a failure in it does not replace the first error and
    // DropPendingWrite still gets its turn at the work row.
    try {
      master.AbandonEdits();
      master.Unlock();
    } catch (...) {
    }
    DropPendingWrite(ds);
    throw;
  }
  master.Unlock();
  try {
    WriteRow(ds, entry, false);
    // Stores the number found now, so a row that a pack moved from 120 to 118 is found directly
    // next time.
    ds.ReplaceFloat("CM_RECNO", row);
    ds.PostAndUnlock();
  } catch (...) {
    DropPendingWrite(ds);
    throw;
  }
}

void ChargesMasterList::ViewUpdate() {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  if (!controller_->HasRow()) {
    if (ds.Active()) ds.Refresh();
    return;
  }
  ds.Refresh();
  ChgMastEntry entry = EntryFromRow();
  entry.LobChoices = ChargesMasterLobChoices("");
  entry.KeyReadOnly = true;
  entry.ReadOnly = !controller_->MayChange();
  // No lock has been taken while the dialog is open; it follows once the user has accepted. A
  // read-only entry stops here whatever the dialog returns.
  if (!dialog_.Execute(entry) || entry.ReadOnly) return;
  if (OnWorkTable()) {
    UpdateThroughWorkTable(entry);
  } else {
    if (!core::LockDataSetRecord(ds, kChargesMasterLockLabel)) return;
    try {
      WriteRow(ds, entry, false);
      ds.PostAndUnlock();
    } catch (...) {
      DropPendingWrite(ds);
      throw;
    }
  }
  ds.Refresh();
}

void ChargesMasterList::Delete() {
  dbaccess::TCBDataSet& ds = controller_->DataSet();
  if (!controller_->HasRow()) {
    if (ds.Active()) ds.Refresh();
    return;
  }
  if (platform::currentInteraction().confirm(member_.Texts.DeleteConfirm, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  if (!core::LockDataSetRecord(ds, kChargesMasterLockLabel)) return;
  try {
    if (OnWorkTable()) {
      dbaccess::TCBTable master;
      OpenMaster(master);
      TableCloser closer{master};
      // The work row goes only once its CHGMAST row is deleted or gone.
      if (const std::int32_t row = LocateMasterRow(master); row > 0) {
        master.Go(row);
        if (!core::LockTableRecord(master, kChargesMasterLockLabel)) {
          // Nothing has been changed yet; this lets go of the lock on the list's row.
          ds.PostAndUnlock();
          return;
        }
        try {
          master.Delete();
        } catch (...) {
          // The stored row is released before the error goes on; the outer catch then deals with
          // the list's row.
          master.Unlock();
          throw;
        }
        master.Unlock();
      }
    }
    ds.Delete();
  } catch (...) {
    DropPendingWrite(ds);
    throw;
  }
  ds.PostAndUnlock();
  ds.Refresh();
}

// Needs the list still open, as it reads the current row; without an OK or a row, Entry is not
// touched.
bool ChargesMasterList::SelectResult(bool ok, TChgMastSelection& Entry) {
  if (!ok || !controller_->HasRow()) return false;
  dbaccess::TCBDataSet& row = controller_->DataSet();
  Entry.LOB = TrimTrailingBlanks(row.FieldAsString("CM_LOB"));
  Entry.PayerID = TrimTrailingBlanks(row.FieldAsString("CM_PAYID"));
  Entry.Code = TrimTrailingBlanks(row.FieldAsString("CM_CODE"));
  Entry.Description = TrimTrailingBlanks(row.FieldAsString("CM_DESC"));
  Entry.Charge = row.FieldAsFloat("CM_CHARGE");
  Entry.Found = Entry.HasOtherEntries = Entry.Unique = true;
  return true;
}

}  // namespace reference::codes
