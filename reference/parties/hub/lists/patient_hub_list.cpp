/*
 * Drives one PATIENT dataset through index tags and key ranges, without a record filter. Clicks
 * and typed text first update the remembered sort, filter and texts; if the dataset is open, the
 * tag is then selected, the range set and the first row shown, in that order, because a range
 * holds keys of the selected tag. SelectTag and SetRange also record what they applied.
 */
#include "reference/parties/hub/lists/patient_hub_list.h"

#include <strings.h>

#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::hub {

namespace {

// PCN and name keys are both filled to this width, so one constant serves either filter.
constexpr int kKeyWidth = 20;
// Active patients: the flag that leads both active tags.
constexpr const char* kActive = "Y";
// The range that opens a selection list and follows a change of order.
constexpr const char* kOpeningActiveHigh = "YZZZZZZZZZZZZ";

// Ranges prefixed with "Y" fit only the BY_ACT tags, so tag and range must be chosen by the same
// selection flag.
const char* TagOf(PatientSort sort, bool selection) {
  if (sort == PatientSort::Name) return selection ? "BY_ACTNAME" : "BY_NAME";
  return selection ? "BY_ACTPCN" : "BY_PCN";
}

}  // namespace

PatientHubList::PatientHubList() : set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  set_->Name = "PatientTableSet";
  set_->SetDataBaseName(core::kMainDataBaseName);
  set_->SetFileAlias("PATIENT");
  set_->LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

PatientHubList::~PatientHubList() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed.
  try {
    Close();
  } catch (...) {
  }
}

void PatientHubList::SetSelectionOptions(const TPatientSelectionOptions& o) {
  SelectionMode = true;
  sort_ = o.SortOrder == 0 ? PatientSort::Name : PatientSort::PCN;
  Tag = TagOf(sort_, true);
  const std::string pcn = common::Trim(o.StartPCN);
  StartKey = pcn.empty() ? "" : kActive + lookups::PadKey(o.StartPCN, kKeyWidth);
}

bool PatientHubList::IsOpen() const { return set_->Active(); }

void PatientHubList::Close() {
  if (set_->Active()) set_->Close();
  currentTag_.clear();
  scopeLow_.clear(), scopeHigh_.clear();
}

bool PatientHubList::OnValidRow() {
  return set_->Active() && !set_->IsEmpty() && !set_->Eof() && set_->IsValidRecord();
}

void PatientHubList::SelectTag(const std::string& tag) {
  // Skips a tag that is already selected, ignoring case. Open and Close clear currentTag_, so a
  // newly opened dataset gets its tag even if the name is the same as before.
  if (strcasecmp(tag.c_str(), currentTag_.c_str()) == 0) return;
  set_->SetTag(tag);
  currentTag_ = tag;
}

void PatientHubList::SetRange(const std::string& low, const std::string& high) {
  // A blank low bound means no range, whatever high holds.
  if (common::Trim(low).empty()) {
    set_->ClearScope();
    scopeLow_.clear(), scopeHigh_.clear();
    return;
  }
  set_->SetScope(low, high);
  scopeLow_ = low, scopeHigh_ = high;
}

void PatientHubList::Open() {
  if (set_->Active()) return;
  set_->Open();
  currentTag_.clear();
  std::int32_t start = 0;
  if (!StartKey.empty()) {
    // StartKey has the form of a BY_ACTPCN key, so the search needs that tag. The row is kept as a
    // record number, which still identifies it after the list's own tag is selected.
    SelectTag("BY_ACTPCN");
    if (set_->Seek(StartKey)) start = set_->RecNo();
  }
  SelectTag(Tag);
  if (SelectionMode)
    SetRange(kActive, kOpeningActiveHigh);
  else
    SetRange("", "");
  if (start > 0)
    set_->GoToRecNo(start);
  else
    set_->First();
}

void PatientHubList::ClickSort(PatientSort sort) {
  filter_ = PatientFilter::All;
  pcnText_.clear(), nameText_.clear();
  sort_ = sort;
  if (!set_->Active()) return;
  SelectTag(TagOf(sort, SelectionMode));
  if (SelectionMode)
    SetRange(kActive, kOpeningActiveHigh);
  else
    SetRange("", "");
  set_->First();
}

void PatientHubList::ClickFilter(PatientFilter filter) {
  filter_ = filter;
  pcnText_.clear(), nameText_.clear();
  ApplyPatientFilter();
}

void PatientHubList::PcnTextChanged(const std::string& text) {
  pcnText_ = text;
  ApplyPatientFilter();
}

void PatientHubList::NameTextChanged(const std::string& text) {
  nameText_ = text;
  ApplyPatientFilter();
}

void PatientHubList::ApplyPatientFilter() {
  // The filter dictates the order here: All goes back to PCN order even if the list was sorted by
  // name.
  sort_ = filter_ == PatientFilter::Name ? PatientSort::Name : PatientSort::PCN;
  if (!set_->Active()) return;
  SelectTag(TagOf(sort_, SelectionMode));
  const std::string prefix = SelectionMode ? kActive : "";
  std::string low, high;
  if (filter_ != PatientFilter::All) {
    const std::string t = common::Trim(filter_ == PatientFilter::Name ? nameText_ : pcnText_);
    // An empty text lists every row the mode allows.
    if (!t.empty()) {
      // In selection mode "AB" runs from "YAB" and 18 blanks to "YAB" and 18 Zs.
      low = prefix + lookups::PadKey(t, kKeyWidth);
      high = prefix + lookups::ZFillKey(t, kKeyWidth);
    }
  }
  // Without text, selection mode still needs a range to keep inactive rows out; otherwise low
  // stays empty and SetRange clears the range.
  if (low.empty() && SelectionMode) {
    low = prefix + std::string(kKeyWidth, ' ');
    high = prefix + std::string(kKeyWidth, 'Z');
  }
  SetRange(low, high);
  set_->First();
}

PatientFilter PatientHubList::StartTypedSearch() {
  const PatientFilter f = sort_ == PatientSort::Name ? PatientFilter::Name : PatientFilter::PCN;
  ClickFilter(f);
  return f;
}

void PatientHubList::SwitchOrder() { ClickSort(sort_ == PatientSort::PCN ? PatientSort::Name : PatientSort::PCN); }

}  // namespace reference::parties::hub
