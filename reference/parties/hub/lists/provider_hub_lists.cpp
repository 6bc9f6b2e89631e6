/*
 * Runs two provider lists, the institutional one over BCPROV and the professional one over BSPROV,
 * each by setting a tag, a key range and a record filter on its own dataset. The free helpers
 * change the dataset, and the members that wrap them record what was applied. The institutional
 * list maps each sort to a fixed tag, while the professional list takes tag, range, start key and
 * filter from BuildProvider1500Order. Both opens look for the start record first, then apply the
 * list's order, and fall back to the start key and finally the first row.
 */
#include "reference/parties/hub/lists/provider_hub_lists.h"

#include <cstdio>
#include <strings.h>

#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/ww_sets.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties::hub {

namespace {

constexpr int kIdWidth = 15;
constexpr int kInstitutionalNameWidth = 25;

void SetUpProviderSet(dbaccess::TwwCBTSet& set, const char* name, const char* alias) {
  set.Name = name;
  set.SetDataBaseName(core::kMainDataBaseName);
  set.SetFileAlias(alias);
  set.LockingMethod = dbaccess::TDSLockingMethod::lmLockOnPost;
}

// Active is tested first, so a closed dataset is not asked about its rows.
bool OnValid(dbaccess::TwwCBTSet& set) { return set.Active() && !set.IsEmpty() && !set.Eof() && set.IsValidRecord(); }

// The physical record of the start P_RECSEQ, 0 when there is none.
std::int32_t StartRecord(dbaccess::TwwCBTSet& set, const std::string& startKey) {
  // A search leaves P_RECSEQ selected whether or not the key is found, so the caller has to select
  // its own tag afterwards.
  if (startKey.empty()) return 0;
  set.SetTag("P_RECSEQ");
  return set.Seek(startKey) ? set.RecNo() : 0;
}

// The tag, key range and filter a list applied last, so that only changes
// reach the dataset.
void SelectTagOf(dbaccess::TwwCBTSet& set, std::string& current, const std::string& tag) {
  if (strcasecmp(tag.c_str(), current.c_str()) == 0) return;
  set.SetTag(tag);
  current = tag;
}

void SetRangeOf(dbaccess::TwwCBTSet& set, const std::string& low, const std::string& high) {
  // A blank low bound means no range, whatever high holds.
  if (common::Trim(low).empty())
    set.ClearScope();
  else
    set.SetScope(low, high);
}

void SetFilterOf(dbaccess::TwwCBTSet& set, const std::string& filter) {
  if (filter.empty()) {
    // Filtering goes off before the text is emptied, and a new text is in place before filtering
    // goes on, so an active filter is not left with an empty expression.
    set.SetFiltered(false);
    set.SetFilter("");
  } else {
    set.SetFilter(filter);
    set.SetFiltered(true);
  }
}

providers::ProviderKeyRange TypedRange(const std::string& text, int width) {
  // Blank text gives a blank low bound, which SetRangeOf takes as no range, so an empty edit does
  // not narrow the list.
  const std::string t = common::Trim(text);
  return {lookups::PadKey(t, width), lookups::ZFillKey(t, width)};
}

const char* InstitutionalSortTag(ProviderSort sort) {
  switch (sort) {
    case ProviderSort::Name: return "PROVNAME";
    case ProviderSort::LOB: return "BY_LOB_ID";
    case ProviderSort::Tag: return "BY_TAGNM";
    case ProviderSort::ID: break;
  }
  return "PROVID";
}

}  // namespace

// ---- Institutional providers ----

ProviderUB92HubList::ProviderUB92HubList() : set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  SetUpProviderSet(*set_, "ProviderTableSet", "BCPROV");
}

ProviderUB92HubList::~ProviderUB92HubList() {
  // An exception leaving a destructor would end the program, so a failing close is swallowed.
  try {
    Close();
  } catch (...) {
  }
}

void ProviderUB92HubList::SetSelectionOptions(const TProviderSelectionOptions& o) {
  SelectionMode = true;
  // SortOrder 0 means name and any other value ID. Both sort_ and Tag are set because Open reads
  // Tag, while StartTypedSearch and SwitchOrder read sort_.
  sort_ = o.SortOrder == 0 ? ProviderSort::Name : ProviderSort::ID;
  Tag = o.SortOrder == 0 ? "PROVNAME" : "PROVID";
  FilterExpression = o.FilterExpression;
  OptionsStartKey = o.StartKey;
  StartKey = o.StartRecSeq != 0 ? std::to_string(o.StartRecSeq) : "";
}

bool ProviderUB92HubList::IsOpen() const { return set_->Active(); }

void ProviderUB92HubList::Close() {
  if (set_->Active()) set_->Close();
  currentTag_.clear(), scopeLow_.clear(), scopeHigh_.clear(), filterText_.clear();
}

bool ProviderUB92HubList::OnValidRow() { return OnValid(*set_); }

void ProviderUB92HubList::SelectTag(const std::string& tag) { SelectTagOf(*set_, currentTag_, tag); }

void ProviderUB92HubList::SetRange(const std::string& low, const std::string& high) {
  SetRangeOf(*set_, low, high);
  // Same test as in SetRangeOf, so the recorded bounds agree with what the dataset was given.
  const bool none = common::Trim(low).empty();
  scopeLow_ = none ? "" : low;
  scopeHigh_ = none ? "" : high;
}

void ProviderUB92HubList::SetFilter(const std::string& filter) {
  SetFilterOf(*set_, filter);
  filterText_ = filter;
}

void ProviderUB92HubList::Open() {
  if (set_->Active()) return;
  set_->Open();
  currentTag_.clear();
  const std::int32_t start = StartRecord(*set_, StartKey);
  // Records the tag the search left selected. If the key was not found, currentTag_ stays empty
  // and the next SelectTag sets the list's tag all the same.
  if (start > 0) currentTag_ = "P_RECSEQ";
  SelectTag(Tag);
  SetFilter(FilterExpression);
  if (start > 0) {
    set_->GoToRecNo(start);
    // A start row the list does not show (the caller's filter) is no start.
    if (OnValidRow()) return;
  }
  // The start key counts only when no start row could be shown. It is sought under the tag
  // selected above, and a failed search ends on the first row.
  if (OptionsStartKey.empty() || !set_->SoftSeek(OptionsStartKey)) set_->First();
}

void ProviderUB92HubList::ClickSort(ProviderSort sort) {
  filter_ = ProviderFilter::All;
  idText_.clear(), nameText_.clear();
  sort_ = sort;
  if (!set_->Active()) return;
  // A change of order drops the association filter, but in selection mode the caller's
  // FilterExpression has to stay in force.
  if (!SelectionMode) SetFilter("");
  SelectTag(InstitutionalSortTag(sort));
  SetRange("", "");
  set_->First();
}

void ProviderUB92HubList::ClickFilter(ProviderFilter filter) {
  // The association filter is the maintenance list's.
  filter_ = SelectionMode && filter == ProviderFilter::Associated ? ProviderFilter::All : filter;
  idText_.clear(), nameText_.clear();
  ApplyProviderFilter();
}

void ProviderUB92HubList::IdTextChanged(const std::string& text) {
  idText_ = text;
  ApplyProviderFilter();
}

void ProviderUB92HubList::NameTextChanged(const std::string& text) {
  nameText_ = text;
  ApplyProviderFilter();
}

void ProviderUB92HubList::ApplyProviderFilter() {
  const bool byName = filter_ == ProviderFilter::Name || filter_ == ProviderFilter::Associated;
  sort_ = byName ? ProviderSort::Name : ProviderSort::ID;
  if (!set_->Active()) return;
  // The current row is read before tag, range and filter change, since those can move the dataset
  // off the row whose P_PROVSEQ the association filter needs.
  const bool valid = OnValidRow();
  const std::int32_t provSeq = valid ? set_->FieldAsInteger("P_PROVSEQ") : 0;
  SelectTag(byName ? "PROVNAME" : "PROVID");
  if (filter_ == ProviderFilter::ID) {
    const auto r = TypedRange(idText_, kIdWidth);
    SetRange(r.Low, r.High);
  } else if (filter_ == ProviderFilter::Name) {
    const auto r = TypedRange(nameText_, kInstitutionalNameWidth);
    SetRange(r.Low, r.High);
  } else {
    SetRange("", "");
  }
  // In selection mode the record filter belongs to the caller and is left alone. Otherwise a row
  // with P_PROVSEQ 42 gives "P_PROVSEQ=42", and Associated without a valid row lists everything.
  if (!SelectionMode) {
    // A number read from the row, never typed text.
    if (filter_ == ProviderFilter::Associated && valid)
      SetFilter("P_PROVSEQ=" + std::to_string(provSeq));
    else
      SetFilter("");
  }
  set_->First();
}

ProviderFilter ProviderUB92HubList::StartTypedSearch() {
  // LOB and tag order have no typed filter of their own, so typing there searches by ID.
  const ProviderFilter f = sort_ == ProviderSort::Name ? ProviderFilter::Name : ProviderFilter::ID;
  ClickFilter(f);
  return f;
}

// Only ID order leads to name; from LOB or tag order the switch goes to ID.
void ProviderUB92HubList::SwitchOrder() { ClickSort(sort_ == ProviderSort::ID ? ProviderSort::Name : ProviderSort::ID); }

// ---- Professional providers ----

Provider1500HubList::Provider1500HubList() : set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  SetUpProviderSet(*set_, "Provider1500TableSet", "BSPROV");
}

Provider1500HubList::~Provider1500HubList() {
  try {
    Close();
  } catch (...) {
  }
}

void Provider1500HubList::SetSelectionOptions(const TProvider1500SelectionOptions& o) {
  SelectionMode = true;
  // Filled by position, so the values must stay in the member order of ProviderListFilters.
  Options = {o.RoleBill, o.ProviderType, o.LOB, o.PayerID, o.GroupNumber, o.FilterExpression};
  StartText = o.StartText;
  sort_ = o.SortOrder == 0 ? Provider1500Sort::Name : Provider1500Sort::ID;
  StartKey = o.StartRecSeq != 0 ? std::to_string(o.StartRecSeq) : "";
}

bool Provider1500HubList::IsOpen() const { return set_->Active(); }

void Provider1500HubList::Close() {
  if (set_->Active()) set_->Close();
  currentTag_.clear();
  order_ = {};
}

bool Provider1500HubList::OnValidRow() { return OnValid(*set_); }

void Provider1500HubList::SelectTag(const std::string& tag) { SelectTagOf(*set_, currentTag_, tag); }

void Provider1500HubList::SetRange(const std::string& low, const std::string& high) {
  SetRangeOf(*set_, low, high);
  // The arguments may refer to order_'s own bounds, as in the call from ApplyProvider1500Order.
  const bool none = common::Trim(low).empty();
  order_.ScopeLow = none ? "" : low;
  order_.ScopeHigh = none ? "" : high;
}

void Provider1500HubList::SetFilter(const std::string& filter) {
  SetFilterOf(*set_, filter);
  order_.Filter = filter;
}

void Provider1500HubList::Open() {
  if (set_->Active()) return;
  set_->Open();
  currentTag_.clear();
  const std::int32_t start = StartRecord(*set_, StartKey);
  if (start > 0) currentTag_ = "P_RECSEQ";
  // The order without its top: the open goes to its own row next.
  ApplyProvider1500Order();
  if (start > 0) {
    set_->GoToRecNo(start);
    if (OnValidRow()) return;
  }
  // SeekKey was built together with the tag now selected, so it must be read after the order is
  // applied. The association order leaves it empty, which leads to the first row.
  if (order_.SeekKey.empty() || !set_->SoftSeek(order_.SeekKey)) set_->First();
}

void Provider1500HubList::ClickSort(Provider1500Sort sort) {
  filter_ = ProviderFilter::All;
  idText_.clear(), nameText_.clear();
  sort_ = sort;
  if (!set_->Active()) return;
  if (!SelectionMode) SetFilter("");
  ApplyProvider1500Filter();
}

void Provider1500HubList::ClickFilter(ProviderFilter filter) {
  filter_ = SelectionMode && filter == ProviderFilter::Associated ? ProviderFilter::All : filter;
  idText_.clear(), nameText_.clear();
  ApplyProvider1500Filter();
}

void Provider1500HubList::IdTextChanged(const std::string& text) {
  idText_ = text;
  ApplyProvider1500Filter();
}

void Provider1500HubList::NameTextChanged(const std::string& text) {
  nameText_ = text;
  ApplyProvider1500Filter();
}

void Provider1500HubList::ApplyProvider1500Filter() {
  // False means the dataset is closed: the sort has been updated, but there is no row to go to.
  if (ApplyProvider1500Order()) set_->First();
}

bool Provider1500HubList::ApplyProvider1500Order() {
  // A chosen filter forces its sort. All leaves sort_ untouched, which ClickSort relies on when it
  // resets the filter and then applies the new sort.
  if (filter_ == ProviderFilter::Associated) sort_ = Provider1500Sort::LOB;
  if (filter_ == ProviderFilter::ID) sort_ = Provider1500Sort::ID;
  if (filter_ == ProviderFilter::Name) sort_ = Provider1500Sort::Name;
  if (!set_->Active()) return false;
  if (SelectionMode) {
    // With 500 known records all six sorts remain; from 501 on, any sort but ID and name is
    // replaced by ID, and the flag records that.
    compoundSortsEnabled_ = !IsLargeProviderTable(set_->Table().KnownRecCount());
    if (!compoundSortsEnabled_ && sort_ != Provider1500Sort::ID && sort_ != Provider1500Sort::Name)
      sort_ = Provider1500Sort::ID;
  }
  if (!SelectionMode && filter_ == ProviderFilter::Associated) {
    // Read before SelectTag, which can move the dataset off this row; without a valid row the
    // number is 0.
    const std::int32_t provSeq = OnValidRow() ? set_->FieldAsInteger("P_PROVSEQ") : 0;
    char seq[16];
    // Right-aligns the number in eight characters: 1234 becomes four blanks and "1234". The bounds
    // add 12 blanks or 12 Zs, so they enclose the keys that start with this number.
    std::snprintf(seq, sizeof seq, "%8.8s", std::to_string(provSeq).c_str());
    // Drops the previous order whole, so that no old SeekKey is left for Open to search with.
    order_ = {};
    order_.Tag = "BY_PSQLOPY";
    SelectTag(order_.Tag);
    SetRange(seq + std::string(3 + 9, ' '), seq + std::string(3 + 9, 'Z'));
    SetFilter("");
    return true;
  }
  // Only the chosen filter fills its range; the other optional stays empty, meaning no typed
  // range.
  Provider1500TypedRanges typed;
  if (filter_ == ProviderFilter::ID) typed.ID = providers::ProviderIDRange(idText_);
  if (filter_ == ProviderFilter::Name) typed.Name = providers::ProviderNameRange(nameText_);
  order_ = BuildProvider1500Order(sort_, Options, StartText, typed);
  // The range holds keys of the new tag, so the tag is selected first.
  SelectTag(order_.Tag);
  SetRange(order_.ScopeLow, order_.ScopeHigh);
  SetFilter(order_.Filter);
  return true;
}

ProviderFilter Provider1500HubList::StartTypedSearch() {
  const ProviderFilter f = sort_ == Provider1500Sort::Name ? ProviderFilter::Name : ProviderFilter::ID;
  ClickFilter(f);
  return f;
}

void Provider1500HubList::SwitchOrder() {
  // Only ID order leads to name; each of the other five sorts goes to ID.
  ClickSort(sort_ == Provider1500Sort::ID ? Provider1500Sort::Name : Provider1500Sort::ID);
}

}  // namespace reference::parties::hub
