// The preferred HETS providers dialog and its NPI dialog without widgets:
// the ordered list with its button states, Add with the duplicate check,
// Remove with its confirmation, and the NPI dialog's OK checks.
#pragma once

#include <string>

#include "eligibility/hets/hets_rules.h"

namespace eligibility::hets {

class PreferredHETSProviderList {
 public:
  explicit PreferredHETSProviderList(std::string_view text = {}) { Load(text); }
  void Load(std::string_view text);
  std::string Text() const { return FormatPreferredHETSProviders(items_); }

  const PreferredProviderList& Items() const { return items_; }
  int Selected() const { return selected_; }
  void Select(int index);

  bool CanMoveUp() const { return selected_ > 0; }
  bool CanMoveDown() const { return selected_ >= 0 && selected_ + 1 < static_cast<int>(items_.size()); }
  bool CanRemove() const { return selected_ >= 0; }

  void MoveUp();
  void MoveDown();
  // Appends and selects the entry; an NPI already listed (any case) is
  // refused with the information text and changes nothing.
  bool Add(const std::string& npi, const std::string& type, bool psychiatric);
  // Asks first; true when the selected entry was removed.
  bool Remove();

 private:
  PreferredProviderList items_;
  int selected_ = -1;
};

// The type code the NPI dialog's radio buttons give.
std::string ProviderTypeCode(bool hospital, bool facility);

// The NPI dialog's checks on OK, with their messages: the NPI, then the
// confirmation of a psychiatric request.
enum class ProviderEntryRefusal { None, NPI, Psychiatric };
ProviderEntryRefusal CheckProviderEntry(const std::string& npi, bool psychiatric);

}  // namespace eligibility::hets
