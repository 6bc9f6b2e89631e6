/*
 * Carries the eligibility preferences from the program settings through an editing form and back,
 * separately for institutional and professional claims. PreferencesOf and SiteRulesOf read the
 * settings, and EligPreferencesLogic edits a copy. FormShow has to run before the lists can be
 * used, because it unpacks the stored payer and provider texts into rows. The click handlers
 * change those rows and the check states, and each change ends by working out the enabled states
 * again. FormClose packs the result into the values when accepted, and StorePreferences writes
 * such values to the settings.
 */
#include "eligibility/preferences/elig_preferences.h"

#include <utility>

#include "core/settings.h"
#include "eligibility/preferences/eligibility_parties.h"
#include "platform/interaction/interaction.h"

namespace eligibility {

namespace {

using BoolMember = bool core::Settings::*;

// The settings behind the check boxes, institutional then professional;
// nullptr where the claim kind has no key.
constexpr std::array<std::array<BoolMember, kPreferenceCheckCount>, 2> kCheckMembers{{
    {&core::Settings::DefaultUB92InfoSourceToPayer, &core::Settings::DefaultUB92InfoSourceIDTypeToNAIC,
     &core::Settings::DefaultUB92InfoReceiverToProvider, &core::Settings::LoadUB92InfoReceiverWithTaxID,
     &core::Settings::UseUB92GenericTaxIDTypeFI, &core::Settings::LoadUB92InfoReceiverWithNPI, nullptr,
     &core::Settings::DefaultToUB92ServiceTypeRequestForm, &core::Settings::AllowUB92ServiceTypeFullPayerSelection},
    {&core::Settings::Default1500InfoSourceToPayer, &core::Settings::Default1500InfoSourceIDTypeToNAIC,
     &core::Settings::Default1500InfoReceiverToProvider, &core::Settings::Load1500InfoReceiverWithTaxID,
     &core::Settings::Use1500GenericTaxIDTypeFI, &core::Settings::Load1500InfoReceiverWithNPI,
     &core::Settings::Load1500InfoReceiverWithOrganization, &core::Settings::DefaultTo1500ServiceTypeRequestForm,
     &core::Settings::Allow1500ServiceTypeFullPayerSelection},
}};

const std::array<BoolMember, kPreferenceCheckCount>& membersOf(bool institutional) {
  // Institutional comes first in the table, so true maps to index 0.
  return kCheckMembers[institutional ? 0 : 1];
}

// The description is left out, so a payer whose wording has changed is still the same payer.
bool samePayer(const TPreferredPayerInfo& a, const TPreferredPayerInfo& b) {
  return a.ID == b.ID && a.LOB == b.LOB && a.Usage == b.Usage;
}

}  // namespace

EligibilityPreferences PreferencesOf(const core::Settings& s, bool institutional) {
  EligibilityPreferences p;
  const auto& members = membersOf(institutional);
  // A box without a setting reads as unchecked. StorePreferences skips the same boxes, so a value
  // set there is not kept.
  for (int i = 0; i < kPreferenceCheckCount; ++i) p.Checks[i] = members[i] ? s.*members[i] : false;
  p.PreferredPayers = institutional ? s.PreferredUB92ServiceTypePayers : s.Preferred1500ServiceTypePayers;
  p.PreferredProviders = institutional ? s.PreferredUB92ServiceTypeProviders : s.Preferred1500ServiceTypeProviders;
  return p;
}

void StorePreferences(core::Settings& s, bool institutional, const EligibilityPreferences& p) {
  const auto& members = membersOf(institutional);
  for (int i = 0; i < kPreferenceCheckCount; ++i)
    if (members[i]) s.*members[i] = p.Checks[i];
  (institutional ? s.PreferredUB92ServiceTypePayers : s.Preferred1500ServiceTypePayers) = p.PreferredPayers;
  (institutional ? s.PreferredUB92ServiceTypeProviders : s.Preferred1500ServiceTypeProviders) = p.PreferredProviders;
}

// These rules are only read here. They limit what the form may change and have no counterpart that
// writes them.
EligibilitySiteRules SiteRulesOf(const core::Settings& s, bool institutional) {
  EligibilitySiteRules r;
  if (institutional) {
    r.PredefinedPayers = s.PredefinedUB92ServiceTypePayers;
    r.AllowPredefinedPayerDeletion = s.AllowUB92ServiceTypePredefinedPayerDeletion;
    r.AllowPreferredPayerAdd = s.AllowUB92ServiceTypePreferredPayerAdd;
    r.AllowFullPayerSelectionChange = s.AllowUB92ServiceTypeFullPayerSelectionChange;
    r.EnableServiceTypeRequestForm = s.EnableUB92ServiceTypeRequestForm;
  } else {
    r.PredefinedPayers = s.Predefined1500ServiceTypePayers;
    r.AllowPredefinedPayerDeletion = s.Allow1500ServiceTypePredefinedPayerDeletion;
    r.AllowPreferredPayerAdd = s.Allow1500ServiceTypePreferredPayerAdd;
    r.AllowFullPayerSelectionChange = s.Allow1500ServiceTypeFullPayerSelectionChange;
    r.EnableServiceTypeRequestForm = s.Enable1500ServiceTypeRequestForm;
  }
  return r;
}

EligPreferencesLogic::EligPreferencesLogic(bool institutional, EligibilityPreferences values,
                                           EligibilitySiteRules rules, EligibilityParties& parties)
    : institutional_(institutional), values_(std::move(values)), rules_(std::move(rules)), parties_(parties) {
  // The organization box has no institutional setting. It is cleared before the values are copied
  // to the check states, so the form starts with it off.
  if (institutional_) values_.Checks[kLoadInfoReceiverWithOrganization] = false;
  for (int i = 0; i < kPreferenceCheckCount; ++i) checks_[i].checked = values_.Checks[i];
}

// Sets the starting enabled states and fills the lists from their stored texts. EnableFormControls
// comes last because it needs the payer list and may still switch the full payer box on.
void EligPreferencesLogic::FormShow() {
  checks_[kLoadInfoReceiverWithOrganization].enabled = !institutional_;
  checks_[kAllowServiceTypeFullPayerSelection].enabled = rules_.AllowFullPayerSelectionChange;
  predefined_ = ReadPreferredPayers(rules_.PredefinedPayers, parties_);
  payers_ = ReadPreferredPayers(values_.PreferredPayers, parties_);
  providers_ = ReadPreferredProviders(values_.PreferredProviders, institutional_, parties_);
  payerIndex_ = providerIndex_ = -1;
  EnableFormControls();
}

void EligPreferencesLogic::Click(PreferenceCheck c, bool checked) {
  // A click on a disabled box changes nothing.
  if (checks_[c].enabled) checks_[c].checked = checked;
  EnableFormControls();
}

void EligPreferencesLogic::EnableFormControls() {
  // Makes one box depend on another. Switching the first off also clears the second, so a disabled
  // dependent box is never saved as checked. Switching the first on again enables the second but
  // does not restore its check.
  const auto dependent = [this](PreferenceCheck on, PreferenceCheck d) {
    checks_[d].enabled = checks_[on].checked;
    if (!checks_[d].enabled) checks_[d].checked = false;
  };
  dependent(kDefaultInfoSourceToPayer, kDefaultInfoSourceIDTypeToNAIC);
  dependent(kLoadInfoReceiverWithTaxID, kUseGenericTaxIDTypeFI);
  // Otherwise nobody could ever switch the full payer list on.
  if (payers_.empty() && !rules_.AllowPreferredPayerAdd) checks_[kAllowServiceTypeFullPayerSelection].enabled = true;

  // An arrow is enabled when there is a row to move to. With three rows, row 0 allows down only,
  // row 1 both and row 2 up only; with no selection, -1, neither is enabled.
  const auto arrows = [](ListButtons& b, int row, std::size_t count) {
    b.up = row > 0;
    b.down = row >= 0 && row + 1 < static_cast<int>(count);
  };
  arrows(payerButtons_, payerIndex_, payers_.size());
  arrows(providerButtons_, providerIndex_, providers_.size());
  payerButtons_.remove = payerIndex_ >= 0 && !PayerProtected(payerIndex_);
  providerButtons_.remove = providerIndex_ >= 0;
}

// A payer is protected when the site predefines it and does not allow such payers to be deleted. A
// row outside the list is not protected.
bool EligPreferencesLogic::PayerProtected(int row) const {
  if (rules_.AllowPredefinedPayerDeletion || row < 0 || row >= static_cast<int>(payers_.size())) return false;
  for (const auto& p : predefined_)
    if (samePayer(p, payers_[static_cast<std::size_t>(row)])) return true;
  return false;
}

void EligPreferencesLogic::Select(List list, int row) {
  const std::size_t count = list == List::Payers ? payers_.size() : providers_.size();
  // -1 stands for no selection, and a row outside the list becomes -1. The list must therefore
  // hold a new entry before that entry is selected.
  if (row < -1 || row >= static_cast<int>(count)) row = -1;
  (list == List::Payers ? payerIndex_ : providerIndex_) = row;
  EnableFormControls();
}

void EligPreferencesLogic::move(List list, int by) {
  // A reference to the selected index of the right list, so setting it below makes the selection
  // follow the moved entry.
  int& row = list == List::Payers ? payerIndex_ : providerIndex_;
  const int count = static_cast<int>(list == List::Payers ? payers_.size() : providers_.size());
  const int to = row + by;
  // Covers no selection and both ends: moving row 0 up gives -1, and moving the last row down
  // gives the count.
  if (row < 0 || to < 0 || to >= count) return;
  // Reordering the payers falls under the same site rule as adding them; the providers are not
  // restricted.
  if (list == List::Payers && !rules_.AllowPreferredPayerAdd) return;
  if (list == List::Payers) {
    std::swap(payers_[static_cast<std::size_t>(row)], payers_[static_cast<std::size_t>(to)]);
  } else {
    std::swap(providers_[static_cast<std::size_t>(row)], providers_[static_cast<std::size_t>(to)]);
  }
  row = to;
  EnableFormControls();
}

void EligPreferencesLogic::BtnUpClick(List list) { move(list, -1); }
void EligPreferencesLogic::BtnDownClick(List list) { move(list, 1); }

void EligPreferencesLogic::BtnAddPayerClick() {
  if (!rules_.AllowPreferredPayerAdd) return;
  parties::TPayerSelectionOptions options;
  options.Institutional = institutional_;
  options.Professional = !institutional_;
  options.SortOrder = 1;
  parties::TPayerSelection payer;
  if (!parties_.SelectReferencePayer(options, payer)) return;
  // Medigap payers are refused with a message before a row is built, so the list and the selection
  // stay as they were.
  if (payer.LOB == "GAP") {
    platform::currentInteraction().message(kMedigapRefusedText, platform::MessageKind::error);
    return;
  }
  // An empty usage becomes "B" before the comparison below. Otherwise a payer picked twice without
  // a usage would not match its stored row and would be added again.
  TPreferredPayerInfo row{payer.PayerID, payer.LOB, payer.Usage.empty() ? std::string("B") : payer.Usage,
                          payer.Description};
  for (std::size_t i = 0; i < payers_.size(); ++i) {
    // A payer already in the list is selected instead of being added twice.
    if (samePayer(payers_[i], row)) {
      Select(List::Payers, static_cast<int>(i));
      return;
    }
  }
  payers_.push_back(std::move(row));
  Select(List::Payers, static_cast<int>(payers_.size()) - 1);
}

void EligPreferencesLogic::BtnRemovePayerClick() {
  // The handler checks the conditions itself and does not rely on the button's state. They come
  // before the question, so the user is not asked about a removal that would be refused.
  if (!rules_.AllowPreferredPayerAdd || payerIndex_ < 0 || PayerProtected(payerIndex_)) return;
  if (platform::currentInteraction().confirm(kRemovePayerQuestion, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  payers_.erase(payers_.begin() + payerIndex_);
  // The old index now means the next payer or lies past the end, so the selection is dropped.
  Select(List::Payers, -1);
}

// Each claim kind has its own selection dialog and options, but both give the same kind of row, so
// the rest is shared. Cancelling either dialog leaves the list unchanged.
void EligPreferencesLogic::BtnAddProviderClick() {
  TPreferredProviderInfo row;
  if (institutional_) {
    parties::TProviderSelectionOptions options;
    options.ReturnKind = 1;
    options.SortOrder = 1;
    options.ShowSortPanel = true;
    // Leaves out providers whose P_ASSIGNED is N.
    options.FilterExpression = "(P_ASSIGNED<>'N')";
    parties::TProviderSelection p;
    if (!parties_.SelectProviderUB92(options, p)) return;
    row = PreferencesProviderRow(p);
  } else {
    parties::TProvider1500SelectionOptions options;
    options.ReturnKind = 1;
    options.SortOrder = 1;
    options.ShowSortPanel = true;
    options.RoleBill = "Y";
    parties::TProvider1500Selection p;
    if (!parties_.SelectProvider1500(options, p)) return;
    row = PreferencesProviderRow(p);
  }
  for (std::size_t i = 0; i < providers_.size(); ++i) {
    // Providers are matched by record sequence alone, whatever the other fields say.
    if (providers_[i].RecSeq == row.RecSeq) {
      Select(List::Providers, static_cast<int>(i));
      return;
    }
  }
  providers_.push_back(std::move(row));
  Select(List::Providers, static_cast<int>(providers_.size()) - 1);
}

void EligPreferencesLogic::BtnRemoveProviderClick() {
  if (providerIndex_ < 0) return;
  if (platform::currentInteraction().confirm(kRemoveProviderQuestion, platform::MessageKind::confirmation,
                                             platform::kOkCancel, platform::Button::ok) != platform::ModalResult::ok)
    return;
  providers_.erase(providers_.begin() + providerIndex_);
  Select(List::Providers, -1);
}

// Only an accepted close changes the values; cancelling leaves them as they were. The rows and
// selections are dropped either way, so the lists stay empty until FormShow fills them again.
void EligPreferencesLogic::FormClose(bool ok) {
  if (ok) {
    for (int i = 0; i < kPreferenceCheckCount; ++i) values_.Checks[i] = checks_[i].checked;
    if (institutional_) values_.Checks[kLoadInfoReceiverWithOrganization] = false;
    // The rows are packed into text before they are cleared below.
    values_.PreferredPayers = WritePreferredPayers(payers_);
    values_.PreferredProviders = WritePreferredProviders(providers_);
  }
  payers_.clear();
  predefined_.clear();
  providers_.clear();
  payerIndex_ = providerIndex_ = -1;
}

}  // namespace eligibility
