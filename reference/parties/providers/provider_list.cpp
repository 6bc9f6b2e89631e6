/*
 * Keeps a read-only dataset in the order, range and filter of a provider list and reads the pick
 * from it. SetOptions fills the public fields, Apply turns them into tag, scope and filter through
 * BuildProviderListOrder, and Open also finds the start row. Result and OnValidRow work on the row
 * where the dataset stands, so whoever shows the list must move that cursor. Fields changed after
 * Open have no effect until Apply runs again.
 */
#include "reference/parties/providers/provider_list.h"

#include "common/npi_check.h"
#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/ww_sets.h"

namespace reference::parties::providers {

ProviderList::ProviderList(bool professional)
    : professional_(professional), set_(std::make_unique<dbaccess::TwwCBTSet>()) {
  set_->Name = professional ? "Provider1500SelectionTableSet" : "ProviderSelectionTableSet";
  set_->SetDataBaseName(core::kMainDataBaseName);
  set_->SetFileAlias(professional ? "BSPROV" : "BCPROV");
  set_->SetOpenMode(dbaccess::TOpenMode::omReadOnly);
}

// Defined here because the header only forward-declares TwwCBTSet, and unique_ptr needs the
// complete type to delete it.
ProviderList::~ProviderList() = default;

void ProviderList::SetOptions(const TProviderSelectionOptions& o) {
  Filters = {};
  Filters.FilterExpression = o.FilterExpression;
  StartKey = o.StartKey;
  StartRecNo = o.StartRecNo;
  StartRecSeq = o.StartRecSeq;
  ReturnKind = o.ReturnKind;
  SortIndex = o.SortOrder == 1 ? 1 : 0;
}

void ProviderList::SetOptions(const TProvider1500SelectionOptions& o) {
  // The values go in by position, so their order must follow the declaration of
  // ProviderListFilters.
  Filters = {o.RoleBill, o.ProviderType, o.LOB, o.PayerID, o.GroupNumber, o.FilterExpression};
  StartKey = o.StartText;
  StartRecNo = o.StartRecNo;
  StartRecSeq = o.StartRecSeq;
  ReturnKind = o.ReturnKind;
  SortIndex = o.SortOrder == 1 ? 1 : 0;
}

void ProviderList::Apply() {
  // The institutional list has none of the professional filters.
  order_ = BuildProviderListOrder(SortIndex == 1 ? ProviderSortKey::ID : ProviderSortKey::Name, Filters, StartKey);
  set_->SetTag(order_.Tag);
  if (order_.ScopeLow.empty() && order_.ScopeHigh.empty())
    set_->ClearScope();
  else
    set_->SetScope(order_.ScopeLow, order_.ScopeHigh);
  // The filter must go when none is needed: a LOB alone is a filter condition under the name sort,
  // but part of the BY_LOB_ID key under the ID sort.
  if (order_.Filter.empty()) {
    set_->SetFiltered(false);
    set_->SetFilter("");
  } else {
    set_->SetFilter(order_.Filter);
    set_->SetFiltered(true);
  }
  set_->First();
}

void ProviderList::Open() {
  if (!set_->Active()) set_->Open();
  Apply();
  bool found = false;
  if (!order_.SeekKey.empty()) {
    found = set_->SoftSeek(order_.SeekKey);
    if (!found) set_->First();
  }
  // The record number counts only when no key was sought or found.
  if (!found) {
    if (StartRecNo > 0) set_->Go(StartRecNo);
    return;
  }
  if (StartRecSeq == 0) return;
  // Among the rows of the key found, the row of the start record sequence.
  const std::string key = set_->Table().TagKeyValueAsString();
  for (; !set_->Eof() && set_->Table().TagKeyValueAsString() == key; set_->Next())
    if (set_->FieldAsInteger("P_RECSEQ") == StartRecSeq) return;
  // The walk has left the rows of the key, so a second seek returns to them.
  if (!set_->SoftSeek(order_.SeekKey)) set_->First();
}

void ProviderList::Close() {
  if (set_->Active()) set_->Close();
}

void ProviderList::ChangeSort(int index) {
  SortIndex = index == 1 ? 1 : 0;
  if (set_->Active()) Apply();
}

bool ProviderList::OnValidRow() { return set_->Active() && !set_->IsEmpty() && !set_->Eof() && set_->IsValidRecord(); }

// The alternative must suit ReturnKind: institutional rows have no kind 4, so it yields the number
// -1 there.
ProviderPickResult ProviderList::Preset() const {
  if (ReturnKind == 3 || (professional_ && ReturnKind == 4)) return std::string();
  return std::int32_t{-1};
}

ProviderPickResult ProviderList::Result() {
  switch (ReturnKind) {
    case 0: return set_->RecNo();
    case 1: return set_->FieldAsInteger("P_RECSEQ");
    case 2: return set_->FieldAsInteger("P_PROVSEQ");
    case 3: return common::Trim(set_->FieldAsString("P_ID"));
    case 4:
      if (professional_) return common::Trim(set_->FieldAsString("P_GRPNUM"));
      break;
    default: break;
  }
  return Preset();
}

std::string ProviderTypeText(const std::string& type) {
  if (type == "G") return "Group";
  if (type == "I") return "Indiv";
  if (type == "S") return "Solo";
  return "";
}

// An NPI that is present but invalid gives an empty text and does not fall back to the ID.
std::string ProviderNpiText(const std::string& npi, const std::string& idType, const std::string& id) {
  const std::string n = common::Trim(npi);
  if (n.empty() && common::Trim(idType) == "XX") return common::Trim(id);
  return common::IsValidNPI(n) ? n : "";
}

}  // namespace reference::parties::providers
