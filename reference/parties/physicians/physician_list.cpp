/*
 * Drives the UPIN table view behind the physician list: its order, start row, key-range filter,
 * button states and record changes, together with the save checks of the dialog. Sort and filter
 * calls set SortTag, switch the table to it, set or clear the range, go to the first row and
 * report through OnViewChanged. SetOptions stores start values that take effect in Position, which
 * also opens the set. New, ViewUpdate and Delete share busy_, so none of them can start while
 * another is still waiting on its dialog or prompt.
 */
#include "reference/parties/physicians/physician_list.h"

#include <strings.h>

#include "common/npi_check.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/form_helpers.h"
#include "core/record_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_fill.h"

namespace reference::parties::physicians {

namespace {

constexpr int kUpinWidth = 50;
constexpr int kNpiWidth = 10;
constexpr int kMiWidth = 25;

using lookups::PadCutKey;

std::string Trimmed(const std::string& s) { return common::Trim(s); }

// Builds the upper end of a key range: text longer than width is cut, shorter text is filled up
// with Z, so "SMI" at width 5 gives "SMIZZ".
std::string FillZ(const std::string& s, std::size_t width) {
  std::string out = s.substr(0, std::min(s.size(), width));
  out.resize(width, 'Z');
  return out;
}

std::string NameKey(const std::string& last, const std::string& first, const std::string& mi) {
  return PadCutKey(last, 35) + PadCutKey(first, 25) + PadCutKey(mi, kMiWidth);
}

// Clears the flag on every way out, exceptions included. It does not count nesting, so callers
// test the flag before creating a guard.
struct BusyGuard {
  bool& b;
  explicit BusyGuard(bool& flag) : b(flag) { b = true; }
  ~BusyGuard() { b = false; }
};

// The sixteen fields the dialog edits, in the order they are written.
struct EntryField {
  const char* Field;
  std::string PhysicianEntry::*Value;
};
// Write and ViewUpdate both loop over this table, so a row added here is loaded and saved alike.
// USER_ID, ADD_DT and CHG_DT are handled outside it.
constexpr EntryField kEntryFields[] = {
    {"LASTNAME", &PhysicianEntry::LastName}, {"FIRSTNAME", &PhysicianEntry::FirstName},
    {"MI", &PhysicianEntry::MI},             {"SUFFIX", &PhysicianEntry::Suffix},
    {"UPIN", &PhysicianEntry::UPIN},         {"IDTP", &PhysicianEntry::IDType},
    {"ADDRESS1", &PhysicianEntry::Address1}, {"ADDRESS2", &PhysicianEntry::Address2},
    {"CITY", &PhysicianEntry::City},         {"STATE", &PhysicianEntry::State},
    {"ZIP", &PhysicianEntry::Zip},           {"PHONE", &PhysicianEntry::Phone},
    {"TAXID", &PhysicianEntry::TaxID},       {"TAXTYPE", &PhysicianEntry::TaxType},
    {"NPI", &PhysicianEntry::NPI},           {"TAXONOMY", &PhysicianEntry::Taxonomy},
};

}  // namespace

// Values are trimmed before each test, so an edit holding only blanks counts as empty. The order
// decides the message: an entry with neither ID nor name reports the ID.
PhysicianCheck CheckPhysicianEntry(const PhysicianEntry& e) {
  if (Trimmed(e.UPIN).empty() && Trimmed(e.NPI).empty())
    return {"You must specify a Physician ID and/or NPI.", PhysicianFocus::ID};
  if (Trimmed(e.LastName).empty()) return {"You must specify the physician's name.", PhysicianFocus::LastName};
  // Tax ID and tax type must be both filled or both empty; either mismatch puts the focus on the
  // type.
  const bool taxId = !Trimmed(e.TaxID).empty(), taxType = !Trimmed(e.TaxType).empty();
  if (taxId && !taxType) return {"Federal Tax ID requires Tax Type.", PhysicianFocus::TaxType};
  if (taxType && !taxId) return {"Federal Tax Type is not allowed without Tax ID.", PhysicianFocus::TaxType};
  const std::string taxonomy = Trimmed(e.Taxonomy);
  if (!taxonomy.empty() && taxonomy.size() != 10)
    return {"Taxonomy code must be 10 positions.", PhysicianFocus::Taxonomy};
  return {};
}

std::string PhysicianSortTag(const TUPINSelectionOptions& o) {
  // For SortKind 0 the start ID picks the order: one that passes the NPI check opens BYNPI,
  // anything else BYUPIN.
  if (o.SortKind == 0) return common::IsValidNPI(lookups::TrimRight(o.StartID)) ? "BYNPI" : "BYUPIN";
  if (o.SortKind == 1) return "BYNAME";
  return "BYUPIN";
}

PhysicianList::PhysicianList() : set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  set_->Name = "UPINTableSet";
  set_->SetDataBaseName(core::kMainDataBaseName);
  set_->SetFileAlias("UPIN");
  set_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

// An exception leaving a destructor would end the program, so a failed close is swallowed here.
PhysicianList::~PhysicianList() {
  try {
    Close();
  } catch (...) {
  }
}

dbaccess::TCBDataSet& PhysicianList::DataSet() { return *set_; }

void PhysicianList::Close() {
  if (set_->Active()) set_->Close();
}

void PhysicianList::Changed() {
  if (OnViewChanged) OnViewChanged();
}

void PhysicianList::SetOptions(const TUPINSelectionOptions& o) {
  SortTag = PhysicianSortTag(o);
  AllowMaintenance = o.AllowMaintenance;
  StartID = o.StartID;
  StartIDType = o.StartIDType;
  StartLastName = o.StartLastName;
  StartFirstName = o.StartFirstName;
  StartMI = o.StartMI;
}

bool PhysicianList::NameSortChecked() const { return strcasecmp(SortTag.c_str(), "BYNAME") == 0; }

void PhysicianList::SelectTag(const std::string& tag) {
  // tableTag_ is the tag last set on the table and starts empty, so the first call goes through.
  // It is updated after SetTag, so a throw there leaves the old value.
  if (strcasecmp(tag.c_str(), tableTag_.c_str()) == 0) return;
  set_->SetTag(tag);
  tableTag_ = tag;
}

void PhysicianList::Position() {
  if (!set_->Active()) set_->Open();
  std::int32_t candidate = 0;
  {
    // The search runs on a table object of its own, which is gone before the view moves; just the
    // record number is carried over.
    dbaccess::TCBTable work;
    lookups::OpenLookupTable(work, "UPIN");
    const auto same = [&](const char* field, const std::string& value) {
      return Trimmed(work.FieldAsString(field)) == Trimmed(value);
    };
    // The first record found by the key is the fallback. The walk goes on while the key stays the
    // same, and a full match replaces it: with three records under one ID and the name matching on
    // the second, the second wins; with no match the first stays. A failed seek leaves candidate
    // at 0.
    const auto scan = [&](const char* tag, const std::string& key, const std::function<bool()>& sameKey,
                          const std::function<bool()>& matches) {
      work.SetTag(tag);
      if (!work.Seek(key)) return;
      candidate = work.RecNo();
      if (matches()) return;
      for (work.Skip(1); !work.Eof() && work.ValidRecord() && sameKey(); work.Skip(1))
        if (matches()) {
          candidate = work.RecNo();
          return;
        }
    };
    const auto nameMatches = [&] {
      return same("LASTNAME", StartLastName) && same("FIRSTNAME", StartFirstName) && same("MI", StartMI);
    };
    const std::string id = Trimmed(StartID);
    if (strcasecmp(SortTag.c_str(), "BYUPIN") == 0 && !id.empty()) {
      scan("BYUPIN", PadCutKey(id, kUpinWidth), [&] { return same("UPIN", id); },
           [&] { return same("IDTP", StartIDType) && nameMatches(); });
    } else if (strcasecmp(SortTag.c_str(), "BYNPI") == 0 && !id.empty()) {
      scan("BYNPI", PadCutKey(id, kNpiWidth), [&] { return same("NPI", id); }, nameMatches);
    } else if (NameSortChecked() && !Trimmed(StartLastName).empty()) {
      // Here the name is the key, so nameMatches bounds the walk and the ID with its type picks
      // among people of the same name.
      scan("BYNAME", NameKey(Trimmed(StartLastName), Trimmed(StartFirstName), Trimmed(StartMI)), nameMatches,
           [&] { return same("UPIN", StartID) && same("IDTP", StartIDType); });
    }
  }
  // The order is set first because it decides which row First() reaches; that row stays current
  // when no candidate was found.
  SelectTag(SortTag);
  set_->First();
  if (candidate > 0) set_->GoToRecNo(candidate);
  Changed();
}

void PhysicianList::ClickSort(bool byName) {
  filter_ = PhysicianFilter::All;
  idText_.clear();
  nameText_.clear();
  set_->ClearScope();
  scopeLow_.clear();
  scopeHigh_.clear();
  SortTag = byName ? "BYNAME" : "BYUPIN";
  SelectTag(SortTag);
  set_->First();
  Changed();
}

void PhysicianList::ClickFilter(PhysicianFilter filter) {
  filter_ = filter;
  idText_.clear();
  nameText_.clear();
  ApplyFilter();
}

// Stores the text without changing filter_, so text for the filter not in force has no effect on
// the range.
void PhysicianList::FilterTextChanged(PhysicianFilter edit, const std::string& text) {
  (edit == PhysicianFilter::Name ? nameText_ : idText_) = text;
  ApplyFilter();
}

// The order must fit the filter because the range is given in keys of that order. ID text "A12"
// gets an upper end of A12 and 47 Z's; name text is matched against the 35 positions of the last
// name alone.
void PhysicianList::ApplyFilter() {
  SortTag = filter_ == PhysicianFilter::Name ? "BYNAME" : "BYUPIN";
  SelectTag(SortTag);
  if (filter_ == PhysicianFilter::ID) {
    const std::string t = Trimmed(idText_);
    scopeLow_ = PadCutKey(t, kUpinWidth);
    scopeHigh_ = FillZ(t, kUpinWidth);
  } else if (filter_ == PhysicianFilter::Name) {
    const std::string t = Trimmed(nameText_);
    scopeLow_ = PadCutKey(t, 35);
    scopeHigh_ = FillZ(t, 35);
  } else {
    scopeLow_.clear();
    scopeHigh_.clear();
  }
  if (scopeLow_.empty() && scopeHigh_.empty())
    set_->ClearScope();
  else
    set_->SetScope(scopeLow_, scopeHigh_);
  set_->First();
  Changed();
}

PhysicianFilter PhysicianList::StartTypedSearch() {
  // Read before ClickFilter, which changes SortTag. BYNPI counts as not by name, so typing there
  // filters by ID and moves the view to BYUPIN.
  const PhysicianFilter f = NameSortChecked() ? PhysicianFilter::Name : PhysicianFilter::ID;
  ClickFilter(f);
  return f;
}

// From BYUPIN or BYNPI this goes to BYNAME, and from BYNAME to BYUPIN, so it does not lead back to
// BYNPI.
void PhysicianList::SwitchOrder() { ClickSort(!NameSortChecked()); }

bool PhysicianList::HasRow() { return set_->Active() && set_->IsFileOpen() && !set_->IsEmpty() && set_->IsValidRecord(); }

// Without the update right a row can still be opened, under the caption "&View"; ViewUpdate then
// marks the entry read-only. New needs no row, but it does need AllowMaintenance.
PhysicianButtons PhysicianList::Buttons() {
  const bool right = core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles);
  const bool row = HasRow();
  PhysicianButtons b;
  b.New = AllowMaintenance && right;
  b.Update = row;
  b.UpdateCaption = right ? "&View/Update" : "&View";
  b.Delete = right && row;
  b.Select = row;
  return b;
}

// Expects a record ready for writing: New appends one first, ViewUpdate locks the current one.
void PhysicianList::Write(const PhysicianEntry& e) {
  for (const EntryField& f : kEntryFields) {
    const std::string& v = e.*(f.Value);
    // Phone and zip are stored through ExtractDigits; ViewUpdate formats the phone again for the
    // dialog.
    set_->ReplaceString(f.Field, f.Value == &PhysicianEntry::Phone || f.Value == &PhysicianEntry::Zip
                                     ? core::forms::ExtractDigits(v)
                                     : v);
  }
  // The session user is written on each save, so the UserID in the entry serves the dialog alone.
  set_->ReplaceString("USER_ID", core::core().SessionUserID);
}

void PhysicianList::New() {
  if (busy_) return;
  BusyGuard busy(busy_);
  PhysicianEntry entry;
  entry.UserID = core::core().SessionUserID;
  entry.AddDate = platform::delphi::Date();
  if (RunDialog && RunDialog(entry)) {
    // Appended and posted in one step: nobody holds a lock while the dialog is open.
    set_->Append();
    try {
      Write(entry);
      // The date is taken again here, so a dialog left open past midnight stores the day of
      // saving.
      set_->ReplaceDate("ADD_DT", platform::delphi::Date());
      set_->Post();
    } catch (...) {
      // Cancel applies while the insert is still pending; the exception then goes on to the
      // caller, skipping Refresh and Changed.
      if (set_->State() == dbaccess::TDataSetState::dsInsert) set_->Cancel();
      throw;
    }
    set_->Refresh();
  }
  Changed();
}

void PhysicianList::ViewUpdate() {
  if (busy_) return;
  BusyGuard busy(busy_);
  if (!HasRow()) {
    if (set_->Active()) set_->Refresh();
    Changed();
    return;
  }
  // Rereads before filling the entry, so the dialog starts from the current record.
  set_->Refresh();
  PhysicianEntry entry;
  for (const EntryField& f : kEntryFields) entry.*(f.Value) = lookups::TrimRight(set_->FieldAsString(f.Field));
  entry.Phone = core::forms::FormatPhoneNumber(entry.Phone);
  entry.UserID = lookups::TrimRight(set_->FieldAsString("USER_ID"));
  entry.AddDate = set_->FieldAsDate("ADD_DT");
  entry.ChangeDate = set_->FieldAsDate("CHG_DT");
  entry.ReadOnly = !core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles);
  // Evaluated left to right: the lock is requested after the dialog has closed with OK and the
  // entry is not read-only, so no lock from here is held while the user types. A refused lock
  // skips the write.
  if (RunDialog && RunDialog(entry) && !entry.ReadOnly && core::LockDataSetRecord(*set_, "Physician")) {
    try {
      Write(entry);
      set_->ReplaceDate("CHG_DT", platform::delphi::Date());
    } catch (...) {
      // Drops the partly written fields before the call that also releases the lock.
      set_->Cancel();
      set_->PostAndUnlock();
      throw;
    }
    set_->PostAndUnlock();
  }
  set_->Refresh();
  Changed();
}

void PhysicianList::Delete() {
  if (busy_) return;
  BusyGuard busy(busy_);
  // With no usable row, the view is refreshed and redrawn instead of asking for confirmation.
  if (!HasRow()) {
    if (set_->Active()) set_->Refresh();
    Changed();
    return;
  }
  if (platform::currentInteraction().confirm("Ready to delete the selected UPIN record?",
                                             platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) == platform::ModalResult::ok &&
      core::LockDataSetRecord(*set_, "Physician")) {
    try {
      set_->Delete();
    } catch (...) {
      // The lock is released on failure as well as on success, before the exception goes on.
      set_->PostAndUnlock();
      throw;
    }
    set_->PostAndUnlock();
    set_->Refresh();
  }
  Changed();
}

void PhysicianList::Fill(TUPINSelection& physician) { FillPhysicianSelection(*set_, physician); }

}  // namespace reference::parties::physicians
