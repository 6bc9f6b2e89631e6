/*
 * Keeps an ordered list of preferred providers with one selected entry, and checks a provider
 * before it is added. The selection is either -1 or a valid index, and the moves, Add and Remove
 * each update it along with the list. Questions and refusals go through the current user
 * interaction, so a call may wait for an answer.
 */
#include "eligibility/hets/hets_preferences.h"

#include <strings.h>

#include <utility>

#include "common/npi_check.h"
#include "platform/interaction/interaction.h"

namespace eligibility::hets {

void PreferredHETSProviderList::Load(std::string_view text) {
  items_ = ParsePreferredHETSProviders(text);
  // An index into the old list would mean nothing in the new one.
  selected_ = -1;
}

void PreferredHETSProviderList::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

void PreferredHETSProviderList::MoveUp() {
  if (!CanMoveUp()) return;
  std::swap(items_[static_cast<std::size_t>(selected_)], items_[static_cast<std::size_t>(selected_ - 1)]);
  // The selection follows the moved entry, so repeated calls carry the same provider further up.
  --selected_;
}

void PreferredHETSProviderList::MoveDown() {
  if (!CanMoveDown()) return;
  std::swap(items_[static_cast<std::size_t>(selected_)], items_[static_cast<std::size_t>(selected_ + 1)]);
  ++selected_;
}

// Checks for duplicates only; the NPI's validity is tested separately by CheckProviderEntry. A
// refusal leaves the selection where it was.
bool PreferredHETSProviderList::Add(const std::string& npi, const std::string& type, bool psychiatric) {
  for (const TPreferredProviderInfo& p : items_)
    if (strcasecmp(p.NPI.c_str(), npi.c_str()) == 0) {
      platform::currentInteraction().message("This Provider NPI will be ignored since it is already present in the list.",
                                             platform::MessageKind::information);
      return false;
    }
  items_.push_back({npi, type, psychiatric});
  selected_ = static_cast<int>(items_.size()) - 1;
  return true;
}

bool PreferredHETSProviderList::Remove() {
  if (!CanRemove()) return false;
  if (platform::currentInteraction().confirm("Ready to remove the selected provider entry?",
                                             platform::MessageKind::confirmation, platform::kOkCancel,
                                             platform::Button::ok) != platform::ModalResult::ok)
    return false;
  items_.erase(items_.begin() + selected_);
  // After the erase the old index would point at the following entry, or past the end if the last
  // one was removed.
  selected_ = -1;
  return true;
}

// Hospital wins if both flags are set, and neither means a provider. These three codes are the
// ones the list parser accepts.
std::string ProviderTypeCode(bool hospital, bool facility) {
  if (hospital) return "80";
  if (facility) return "FA";
  return "1P";
}

// The psychiatric question is asked only once the NPI has passed, and any answer but yes refuses
// the entry.
ProviderEntryRefusal CheckProviderEntry(const std::string& npi, bool psychiatric) {
  platform::UserInteraction& ui = platform::currentInteraction();
  if (!common::IsValidNPI(npi)) {
    ui.message("You must enter a valid 10-digit National Provider Identifier (NPI).", platform::MessageKind::error);
    return ProviderEntryRefusal::NPI;
  }
  if (psychiatric &&
      ui.confirm("Submitters are only permitted to request psychiatric benefit data on behalf of Psychiatric/Mental "
                 "Health professionals and institutions. Compliance will be monitored by CMS. Do you wish to "
                 "contine?",
                 platform::MessageKind::warning, platform::kYesNo, platform::Button::yes) != platform::ModalResult::yes)
    return ProviderEntryRefusal::Psychiatric;
  return ProviderEntryRefusal::None;
}

}  // namespace eligibility::hets
