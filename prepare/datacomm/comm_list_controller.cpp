/*
 * Drives the list of data comm records, one claim type at a time, over a single dataset that the
 * edit flows share with the grid. OpenList must come first: it opens the table, selects the tag
 * that the seeks and the scope depend on, adds missing default rows and then narrows the view to
 * one type. New, Copy and View/Update pass a request to the modal dialog and repeat it with the
 * user's entries kept until the record is stored, the user cancels or the row cannot be locked. A
 * busy flag keeps these flows and Delete from nesting.
 */
#include "prepare/datacomm/comm_list_controller.h"

#include "common/site_credentials.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace prepare::datacomm {

namespace {

using dbaccess::TrimBlanks;

constexpr const char* kTag = "BY_TYLOBPY";
constexpr const char* kNewExists =
    "The specified data comm LOB/PayerID combination already exists. Please specify a unique combination or cancel "
    "the operation. Use the 'View/Update' option to modify an existing data comm record.";
constexpr const char* kChangedExists =
    "The specified data comm LOB/PayerID combination already exists. Please specify a unique combination or cancel "
    "the operation.";

// Holds the busy flag for one flow and clears it on every way out, including exceptions. It does
// not restore an earlier value, so a flow must test the flag before creating the guard.
class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

void ShowError(const std::string& text) { platform::currentInteraction().message(text, platform::MessageKind::error); }

bool Confirmed(const char* text) {
  return platform::currentInteraction().confirm(text, platform::MessageKind::confirmation, platform::kOkCancel,
                                                platform::Button::ok) == platform::ModalResult::ok;
}

}  // namespace

CommListController::CommListController(core::Core& core, CommEditDialog& dialog)
    : core_(core),
      dialog_(dialog),
      dataSet_(std::make_unique<dbaccess::TwwCBTSet>()),
      site_(std::make_unique<common::SiteCredentials>(core.folders.ServerDir)) {
  dataSet_->Name = "DataCommTableSet";
  dataSet_->SetDataBaseName(core::kMainDataBaseName);
  dataSet_->SetFileAlias("Comm");
  dataSet_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

// An exception leaving a destructor would end the program, so a failure to close is dropped here.
CommListController::~CommListController() {
  try {
    CloseList();
  } catch (...) {
  }
}

void CommListController::Changed() {
  if (OnViewChanged) OnViewChanged();
}

void CommListController::OpenList() {
  // The site key is made once, by the first list a site opens; a server
  // folder that refuses it is reported, and saving then reports it again.
  try {
    // Only a credential error is reported and survived, so the list can still be viewed; other
    // exceptions leave OpenList before the table is opened.
    common::EnsureSiteKey(core_.folders.ServerDir);
  } catch (const common::CredentialError& e) {
    ShowError(e.what());
  }
  dataSet_->Open();
  dataSet_->SetTag(kTag);
  dataSet_->GoTop();
  AddMissingDefaultRows();
  SetClaimType(kInstitutionalType);
}

void CommListController::CloseList() {
  if (dataSet_ && dataSet_->Active()) dataSet_->Close();
}

// Seeks the blank key of both types, so it needs the tag set, and it runs in OpenList before
// SetClaimType limits the rows to one type. An existing default row is left untouched.
void CommListController::AddMissingDefaultRows() {
  for (const char type : {kInstitutionalType, kProfessionalType}) {
    if (dataSet_->Seek(CommKey(type, "", ""))) continue;
    dataSet_->Append();
    try {
      dataSet_->ReplaceString("COMMTYPE", std::string(1, type));
      dataSet_->ReplaceString("COMMDESC", DefaultCommDescription(type));
      dataSet_->ReplaceString("COMMUSER", core_.SessionUserID);
      dataSet_->ReplaceDate("COMMADDDT", platform::delphi::Date());
      dataSet_->Post();
    } catch (...) {
      // Abandons the half-filled appended row before the error travels on, so the dataset is not
      // left in edit state.
      core::DropDataSetEdit(*dataSet_);
      throw;
    }
  }
}

bool CommListController::Activate() {
  if (!firstActivation_) return false;
  firstActivation_ = false;
  Changed();
  return true;
}

// The rows of the type as a key range of the tag: the default row, whose
// LOB and payer are blank, comes first.
void CommListController::SetClaimType(char type) {
  // Any letter other than the professional one falls back to institutional, so type_ always holds
  // one of the two.
  type_ = type == kProfessionalType ? kProfessionalType : kInstitutionalType;
  const std::string letter(1, type_);
  dataSet_->ClearScope();
  // The 12 characters are the LOB's 3 plus the payer's 9, as CommKey lays them out. Blanks give
  // the lowest key, which is the default row's, and '~' is the last printable ASCII character, so
  // the range spans the type's ordinary keys. A change of the key widths must be made here too.
  dataSet_->SetScope(letter + std::string(12, ' '), letter + std::string(12, '~'));
  dataSet_->First();
  Changed();
}

bool CommListController::HasRow() { return dataSet_->IsFileOpen() && dataSet_->IsValidRecord(); }

bool CommListController::OnDefaultRow() {
  return HasRow() && IsDefaultCommKey(dataSet_->FieldAsString("COMMLOB"), dataSet_->FieldAsString("COMMPAYER"));
}

bool CommListController::MayUpdate() const {
  return core::HasSessionRight(core_, core::kRightUpdateReferenceFiles);
}

CommButtons CommListController::Buttons() {
  CommButtons b;
  const bool row = HasRow(), write = MayUpdate();
  b.New = write;
  b.Update = row;
  b.UpdateCaption = write ? "&View/Update" : "&View";
  b.Copy = write && row;
  // A default row cannot be deleted; Delete repeats this test itself, so the rule does not rest on
  // the button state.
  b.Delete = write && row && !OnDefaultRow();
  return b;
}

// Looks the key up through a table object of its own, so the seek does not move the grid's row or
// meet the claim type scope set on dataSet_.
bool CommListController::KeyOnFile(const std::string& key) {
  dbaccess::TCBTable check;
  check.DataBaseName = core::kMainDataBaseName;
  check.SetFileAlias("Comm");
  check.Open();
  // Declared after the table, so it closes it before the table is destroyed, on normal return and
  // on exceptions alike.
  struct Closer {
    dbaccess::TCBTable& t;
    ~Closer() {
      try {
        t.Close();
      } catch (...) {
      }
    }
  } closer{check};
  check.SetTag(kTag);
  return check.Seek(key);
}

CommEditRequest CommListController::BlankRequest() const {
  CommEditRequest r;
  r.Institutional = type_ == kInstitutionalType;
  r.Values.Type = std::string(1, type_);
  return r;
}

// The current row into the dialog's values; false (with the message shown)
// when its credentials cannot be revealed.
bool CommListController::LoadRow(CommEditRequest& request) {
  try {
    LoadCommDialog(request.Values, *dataSet_, *site_);
    return true;
  } catch (const common::CredentialError& e) {
    ShowError(e.what());
    return false;
  }
}

void CommListController::RunNew(bool copy) {
  CommEditRequest request = BlankRequest();
  request.AuditUser = core_.SessionUserID;
  request.AuditAdded = platform::delphi::Date();
  if (copy) {
    // LoadRow leaves LOB and payer alone, so a copy opens with a blank key. That key belongs to
    // the default row, so while that row exists OK is refused until another key is entered.
    if (!LoadRow(request)) return;
    request.Values.Desc.clear();
  }
  while (dialog_.Execute(request)) {
    const CommDialogValues& v = request.Values;
    if (KeyOnFile(CommKey(type_, v.LOB, v.PayerID))) {
      ShowError(kNewExists);
      // The request keeps what was typed, so the dialog reopens with the entries still in place.
      continue;
    }
    dataSet_->Append();
    try {
      StoreCommDialog(v, *dataSet_, *site_);
      // Written again after StoreCommDialog so that the new row belongs to the type on show,
      // whatever the dialog handed back in Values.Type.
      dataSet_->ReplaceString("COMMTYPE", std::string(1, type_));
      dataSet_->ReplaceString("COMMUSER", core_.SessionUserID);
      dataSet_->ReplaceDate("COMMADDDT", platform::delphi::Date());
      dataSet_->Post();
    } catch (const common::CredentialError& e) {
      core::DropDataSetEdit(*dataSet_);
      ShowError(e.what());
      continue;
    } catch (...) {
      core::DropDataSetEdit(*dataSet_);
      throw;
    }
    dataSet_->Refresh();
    break;
  }
}

void CommListController::New() {
  if (busy_) return;
  BusyGuard busy(busy_);
  // Destroyed before the busy guard, so the view is told of the change while busy_ is still set,
  // and a flow started from that callback returns at once. It also runs after a cancel or an
  // exception.
  struct AfterAll {
    CommListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  RunNew(false);
}

void CommListController::Copy() {
  if (busy_ || !HasRow()) return;
  BusyGuard busy(busy_);
  struct AfterAll {
    CommListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (!Confirmed("Ready to copy the selected data comm record?")) return;
  dataSet_->Refresh();
  // The refresh may find that the row has gone since the user picked it, so the test is repeated.
  if (!HasRow()) return;
  RunNew(true);
}

void CommListController::ViewUpdate() {
  if (busy_) return;
  BusyGuard busy(busy_);
  struct AfterAll {
    CommListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (!HasRow()) return;
  dataSet_->Refresh();
  if (!HasRow()) return;
  CommEditRequest request = BlankRequest();
  const std::string storedLob = TrimBlanks(dataSet_->FieldAsString("COMMLOB"));
  const std::string storedPayer = TrimBlanks(dataSet_->FieldAsString("COMMPAYER"));
  // The key is filled in here because LoadCommDialog does not read it; the stored pair is kept to
  // detect a key change later.
  request.Values.LOB = storedLob;
  request.Values.PayerID = storedPayer;
  if (!LoadRow(request)) return;
  request.AuditUser = TrimBlanks(dataSet_->FieldAsString("COMMUSER"));
  request.AuditAdded = dataSet_->FieldAsDate("COMMADDDT");
  request.AuditChanged = dataSet_->FieldAsDate("COMMCHGDT");
  request.KeyReadOnly = IsDefaultCommKey(storedLob, storedPayer);
  request.ReadOnly = !MayUpdate();
  while (dialog_.Execute(request)) {
    // A viewer without the update right leaves here, before the key check, the lock or any write.
    if (request.ReadOnly) break;
    CommDialogValues& v = request.Values;
    if (request.KeyReadOnly) v.LOB = storedLob, v.PayerID = storedPayer;  // a default row keeps its key
    const bool keyChanged = TrimBlanks(v.LOB) != storedLob || TrimBlanks(v.PayerID) != storedPayer;
    // The lookup is made only for a changed key, since an unchanged one would find the record
    // being edited.
    if (keyChanged && KeyOnFile(CommKey(type_, v.LOB, v.PayerID))) {
      ShowError(kChangedExists);
      continue;
    }
    // The lock is taken after the dialog closes, not while the user is typing. If it is refused
    // the flow ends and the entries are discarded.
    if (!core::LockDataSetRecord(*dataSet_, kCommLockLabel)) break;
    try {
      StoreCommDialog(v, *dataSet_, *site_);
      dataSet_->ReplaceString("COMMUSER", core_.SessionUserID);
      dataSet_->ReplaceDate("COMMCHGDT", platform::delphi::Date());
      dataSet_->PostAndUnlock();
    } catch (const common::CredentialError& e) {
      core::DropDataSetEdit(*dataSet_);
      ShowError(e.what());
      // Returns to the dialog with the entries kept; the next OK takes the lock again.
      continue;
    } catch (...) {
      core::DropDataSetEdit(*dataSet_);
      throw;
    }
    dataSet_->Refresh();
    break;
  }
}

void CommListController::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  struct AfterAll {
    CommListController& c;
    ~AfterAll() { c.Changed(); }
  } after{*this};
  if (!HasRow() || OnDefaultRow() || !MayUpdate()) return;
  if (!Confirmed("Ready to delete the selected data comm record?")) return;
  // Locked only after the user has confirmed, so an open question does not hold the record.
  if (!core::LockDataSetRecord(*dataSet_, kCommLockLabel)) return;
  try {
    dataSet_->Delete();
  } catch (...) {
    core::DropDataSetEdit(*dataSet_);
    throw;
  }
  dataSet_->PostAndUnlock();
  dataSet_->Refresh();
}

void CommListController::GridEnter() {
  // Update needs only a row, not the update right, so a double-click also opens the dialog for
  // viewing.
  if (Buttons().Update) ViewUpdate();
}

}  // namespace prepare::datacomm
