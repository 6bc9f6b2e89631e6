// The eligibility request preferences of one claim kind as the program holds
// them in memory, the site's rules over them, and the preferences dialog's
// logic (TfrmEligPreferences' states and list edits), headless.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "eligibility/preferences/preferred_lists.h"

namespace core {
struct Settings;
}

namespace eligibility {

class EligibilityParties;

// The dialog's check boxes, in the order of its controls.
enum PreferenceCheck {
  kDefaultInfoSourceToPayer,
  kDefaultInfoSourceIDTypeToNAIC,
  kDefaultInfoReceiverToProvider,
  kLoadInfoReceiverWithTaxID,
  kUseGenericTaxIDTypeFI,
  kLoadInfoReceiverWithNPI,
  kLoadInfoReceiverWithOrganization,  // professional only
  kDefaultToServiceTypeRequestForm,
  kAllowServiceTypeFullPayerSelection,
  kPreferenceCheckCount
};

// What a user changes: the nine values and the two preferred list texts.
struct EligibilityPreferences {
  std::array<bool, kPreferenceCheckCount> Checks{};
  std::string PreferredPayers, PreferredProviders;
};

// The site's predefined list and flags; the dialog never changes them.
struct EligibilitySiteRules {
  std::string PredefinedPayers;
  bool AllowPredefinedPayerDeletion = false;
  bool AllowPreferredPayerAdd = true;  // the payer list may be edited
  bool AllowFullPayerSelectionChange = true;
  bool EnableServiceTypeRequestForm = true;
};

// Institutional values carry the organisation box off.
EligibilityPreferences PreferencesOf(const core::Settings& settings, bool institutional);
// Stores every value but, for institutional, the organisation box.
void StorePreferences(core::Settings& settings, bool institutional, const EligibilityPreferences& preferences);
EligibilitySiteRules SiteRulesOf(const core::Settings& settings, bool institutional);

inline constexpr const char* kMedigapRefusedText = "Eligibility requests cannot be submitted to Medigap payers.";
inline constexpr const char* kRemovePayerQuestion = "Ready to remove the selected preferred payer entry?";
inline constexpr const char* kRemoveProviderQuestion = "Ready to remove the selected preferred provider entry?";

// The dialog's values, rows and control states. The GUI hands every click to
// it and shows what it holds; questions and errors go through the
// interaction.
class EligPreferencesLogic {
 public:
  struct Check {
    bool checked = false;
    bool enabled = true;
  };
  enum class List { Payers, Providers };
  struct ListButtons {
    bool up = false, down = false, remove = false;
  };

  EligPreferencesLogic(bool institutional, EligibilityPreferences values, EligibilitySiteRules rules,
                       EligibilityParties& parties);

  bool institutional() const { return institutional_; }
  const EligibilitySiteRules& rules() const { return rules_; }
  bool ServiceTypeTabVisible() const { return rules_.EnableServiceTypeRequestForm; }
  bool PayerButtonsVisible() const { return rules_.AllowPreferredPayerAdd; }

  // Reads the lists and sets the states.
  void FormShow();
  // A click on a check box, then the control update.
  void Click(PreferenceCheck check, bool checked);
  void EnableFormControls();

  const Check& check(PreferenceCheck c) const { return checks_[c]; }
  const std::vector<TPreferredPayerInfo>& payers() const { return payers_; }
  const std::vector<TPreferredPayerInfo>& predefined() const { return predefined_; }
  const std::vector<TPreferredProviderInfo>& providers() const { return providers_; }
  int selected(List list) const { return list == List::Payers ? payerIndex_ : providerIndex_; }
  const ListButtons& buttons(List list) const { return list == List::Payers ? payerButtons_ : providerButtons_; }
  // Same ID, LOB and usage as a predefined entry while the site keeps those.
  bool PayerProtected(int row) const;

  void Select(List list, int row);
  void BtnUpClick(List list);
  void BtnDownClick(List list);
  void BtnAddPayerClick();
  void BtnRemovePayerClick();
  void BtnAddProviderClick();
  void BtnRemoveProviderClick();

  // After OK the two texts are rebuilt from the rows in list order.
  void FormClose(bool ok);
  // The values as the dialog leaves them (the texts rebuilt after OK).
  const EligibilityPreferences& values() const { return values_; }

 private:
  void move(List list, int by);

  bool institutional_;
  EligibilityPreferences values_;
  EligibilitySiteRules rules_;
  EligibilityParties& parties_;
  std::array<Check, kPreferenceCheckCount> checks_{};
  std::vector<TPreferredPayerInfo> payers_, predefined_;
  std::vector<TPreferredProviderInfo> providers_;
  int payerIndex_ = -1, providerIndex_ = -1;
  ListButtons payerButtons_, providerButtons_;
};

}  // namespace eligibility
