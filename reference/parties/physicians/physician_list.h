// The physician list without its widgets: the UPIN table view in one of
// its three orders, the start physician it opens on, the ID and name
// filters as key ranges, the buttons' rules, and the writes of New,
// View/Update and Delete around the physician dialog, with the dialog's
// save checks.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/delphi/date_time.h"
#include "reference/parties/lookups/party_records.h"

namespace dbaccess {
class TCBDataSet;
class TwwCBTSet;
}  // namespace dbaccess

namespace reference::parties::physicians {

// What the physician dialog shows and gives back.
struct PhysicianEntry {
  std::string LastName, FirstName, MI, Suffix, UPIN, IDType, Address1, Address2, City, State, Zip, Phone, TaxID,
      TaxType, NPI, Taxonomy;
  std::string UserID;
  platform::delphi::TDateTime AddDate = 0, ChangeDate = 0;
  bool ReadOnly = false;  // no Save, read-only edits, "&Close"
};

// The edit a failed save check puts the focus on.
enum class PhysicianFocus { None, ID, LastName, TaxType, Taxonomy };
struct PhysicianCheck {
  std::string Message;
  PhysicianFocus Focus = PhysicianFocus::None;
  bool Passed() const { return Message.empty(); }
};
// The dialog's checks in their order; the first that fails.
PhysicianCheck CheckPhysicianEntry(const PhysicianEntry& entry);

// The tag SelectPhysician opens on.
std::string PhysicianSortTag(const TUPINSelectionOptions& options);

enum class PhysicianFilter { All, ID, Name };

struct PhysicianButtons {
  bool New = false, Update = false, Delete = false, Select = false;
  std::string UpdateCaption = "&View";
};

class PhysicianList {
 public:
  PhysicianList();
  ~PhysicianList();
  PhysicianList(const PhysicianList&) = delete;
  PhysicianList& operator=(const PhysicianList&) = delete;

  dbaccess::TCBDataSet& DataSet();

  // Window state.
  std::string SortTag = "BYUPIN";
  bool AllowMaintenance = true;
  std::string StartID, StartIDType, StartLastName, StartFirstName, StartMI;
  bool SelectMode = false;  // "&Select" shown

  void SetOptions(const TUPINSelectionOptions& options);
  // Opens the list on the start physician (PositionPhysicianList).
  void Position();
  void Close();

  // The sort button shown checked: the name order only for BYNAME.
  bool NameSortChecked() const;
  PhysicianFilter Filter() const { return filter_; }
  const std::string& IdText() const { return idText_; }
  const std::string& NameText() const { return nameText_; }
  const std::string& ScopeLow() const { return scopeLow_; }
  const std::string& ScopeHigh() const { return scopeHigh_; }

  // A sort button clicked: no filter, that order, the first row.
  void ClickSort(bool byName);
  // A filter button clicked: both texts cleared, the filter applied.
  void ClickFilter(PhysicianFilter filter);
  // A filter edit's text changed.
  void FilterTextChanged(PhysicianFilter edit, const std::string& text);
  // A letter or digit typed in the grid: the filter it chose (the key then
  // goes on to that filter's edit).
  PhysicianFilter StartTypedSearch();
  // F3: the other sort button.
  void SwitchOrder();

  bool HasRow();
  PhysicianButtons Buttons();

  // The dialog's modal loop: true when it closed with OK (its checks passed).
  std::function<bool(PhysicianEntry&)> RunDialog;
  // After the view or its row changed.
  std::function<void()> OnViewChanged;

  void New();
  void ViewUpdate();
  void Delete();
  // The selection of the current row.
  void Fill(TUPINSelection& physician);

 private:
  void ApplyFilter();
  void SelectTag(const std::string& tag);
  void Write(const PhysicianEntry& entry);
  void Changed();

  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  PhysicianFilter filter_ = PhysicianFilter::All;
  std::string idText_, nameText_, scopeLow_, scopeHigh_, tableTag_;
  bool busy_ = false;
};

}  // namespace reference::parties::physicians
