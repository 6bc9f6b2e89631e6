// The hub's patient list without its widgets: the PATIENT table dataset,
// its tag, the key ranges of the two starting-with filters, the start row,
// and in selection mode only active patients (PT_FLAG "Y") in every order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "reference/parties/lookups/party_records.h"

namespace dbaccess {
class TwwCBTSet;
}

namespace reference::parties::hub {

enum class PatientSort { PCN, Name };
enum class PatientFilter { All, PCN, Name };

class PatientHubList {
 public:
  PatientHubList();
  ~PatientHubList();
  PatientHubList(const PatientHubList&) = delete;
  PatientHubList& operator=(const PatientHubList&) = delete;

  // Selection mode (the patient Select button shown): only active rows.
  bool SelectionMode = false;
  // The tag the list opens on: "BY_PCN" at creation.
  std::string Tag = "BY_PCN";
  // "Y" + the PCN padded to 20, or empty: the row the list opens on.
  std::string StartKey;

  // SelectPatient's options: selection mode, the tag and sort of SortOrder
  // (0 name, 1 PCN) and the start key of a non-empty StartPCN.
  void SetSelectionOptions(const TPatientSelectionOptions& options);

  bool IsOpen() const;
  // Opens the list (once; nothing when open): the start row found through
  // BY_ACTPCN, then the list's tag, the active range in selection mode, and
  // the start row or the top.
  void Open();
  void Close();
  dbaccess::TwwCBTSet& DataSet() { return *set_; }
  bool OnValidRow();

  // The radio buttons' state.
  PatientSort Sort() const { return sort_; }
  PatientFilter Filter() const { return filter_; }
  const std::string& PcnText() const { return pcnText_; }
  const std::string& NameText() const { return nameText_; }

  // "Patient PCN" / "Patient Name": shows all, clears both texts, selects
  // the order's tag without a range (the active range in selection mode),
  // goes to the top.
  void ClickSort(PatientSort sort);
  // A filter button: clears both texts and applies the filter.
  void ClickFilter(PatientFilter filter);
  void PcnTextChanged(const std::string& text);
  void NameTextChanged(const std::string& text);
  // The tag of the chosen filter (checking its sort button), the typed
  // key range (prefixed "Y" in selection mode), then the top.
  void ApplyPatientFilter();
  // A letter or digit typed in the grid: the filter of the list's order,
  // chosen again (texts cleared); the key then goes to that filter's edit.
  PatientFilter StartTypedSearch();
  // F3: the other order.
  void SwitchOrder();

  // What was applied last (the tests read them).
  const std::string& CurrentTag() const { return currentTag_; }
  const std::string& ScopeLow() const { return scopeLow_; }
  const std::string& ScopeHigh() const { return scopeHigh_; }

 private:
  void SelectTag(const std::string& tag);
  void SetRange(const std::string& low, const std::string& high);
  std::unique_ptr<dbaccess::TwwCBTSet> set_;
  PatientSort sort_ = PatientSort::PCN;
  PatientFilter filter_ = PatientFilter::All;
  std::string pcnText_, nameText_;
  std::string currentTag_, scopeLow_, scopeHigh_;
};

}  // namespace reference::parties::hub
