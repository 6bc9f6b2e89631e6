// The quick request form's four choice lists (payer, provider, service type,
// facility type): how they are built from the preferences and the reference
// files, what each choice writes into the request, and the code boxes' keys.
// The form shows the items this controller holds through a small view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "eligibility/preferences/elig_preferences.h"
#include "eligibility/preferences/preferred_lists.h"
#include "reference/parties/lookups/party_records.h"

namespace eligibility {
class EligibilityParties;
}

namespace eligibility::quick {

namespace parties = reference::parties;

enum class ChoiceBox { Payer, Provider, ServiceType, Facility };

// The form's provider record (the preferences dialog has a smaller one).
struct TPreferredProviderInfo {
  std::int32_t RecSeq = 0;
  std::string ID, IDType, TaxID, TaxIDType, NPI, LOB, PayerID, OrgName, LastName, FirstName, MiddleInitial,
      DisplayID, DisplayName;
};

// The hidden edits of the form, each stored into the request row as it is set.
enum class HiddenEdit {
  InfoSrcLOB,             // E_LOB
  InfoSrcPrimaryID,       // E_ISID01
  InfoSrcOrgName,         // E_ISORGNM
  InfoRcvrProvRec,        // E_IRIDSEQ, the decimal record sequence
  InfoRcvrPrimaryID,      // E_IRID01
  InfoRcvrPrimaryIDType,  // E_IRIDQ01
  EligServiceType,        // E_SVTYPE
  EligFacilityType,       // E_FACTYPE
};
const char* HiddenEditName(HiddenEdit edit);
// The form's combo box of each list.
const char* ChoiceBoxName(ChoiceBox box);
const char* HiddenEditField(HiddenEdit edit);

inline constexpr const char* kSelectPayerItem = "<< Select From Payer Reference File >>";
inline constexpr const char* kSelectProviderItem = "<< Select From Provider Reference File >>";
inline constexpr const char* kUnspecifiedFacilityItem = "<< Unspecified Facility Type >>";
inline constexpr const char* kMissingFacilityDescription = "*** Description Not Available ***";
inline constexpr const char* kFacilityKeyReset = "XXX";
// The texts whose sizes place the owner-drawn columns and centre the text.
inline constexpr const char* kSecondColumnSample = "MMMMM9999/MMM";
inline constexpr const char* kTextHeightSample = "Aj";

// What the controller needs of the form. After ItemsChanged the box shows
// the controller's items with nothing selected until SetSelected; neither
// call reports a change back to the controller.
class QuickChoicesView {
 public:
  virtual ~QuickChoicesView() = default;
  virtual void ItemsChanged(ChoiceBox box) = 0;
  virtual void SetSelected(ChoiceBox box, int index) = 0;
  virtual void SetEnabled(ChoiceBox box, bool enabled) = 0;
  virtual void FocusTo(ChoiceBox box) = 0;
  virtual void SetHiddenEdit(HiddenEdit edit, const std::string& value) = 0;
  virtual std::string HiddenEditText(HiddenEdit edit) = 0;
  // Fields written straight into the row and kept for the form's gather
  // (E_ISIDQ01, E_ISENTY, E_IRORGNM, E_IRLNAME, E_IRFNAME, E_IRMI, E_IRENTY).
  virtual void WriteRowField(const char* field, const std::string& value) = 0;
};

struct PayerItem {
  std::string Text;
  std::optional<TPreferredPayerInfo> Record;  // none: the selection entry
};
struct ProviderItem {
  std::string Text;
  std::optional<TPreferredProviderInfo> Record;
};

// The two columns an owner-drawn item shows: at 2 pixels, and from the
// width of kSecondColumnSample; an item without a record shows First alone.
struct DrawnItem {
  std::string First, Second;
  bool TwoColumns = false;
};

// The provider filters of the reference dialogs, every value quoted.
std::string ProviderFilterUB92(const std::string& lob, const std::string& payerId);
std::string ProviderFilter1500(const std::string& payerId);
// Lower-cased and trimmed, then upper case at the start and after each blank.
std::string TitleCase(const std::string& text);

class QuickChoices {
 public:
  QuickChoices(bool institutional, EligibilityPreferences preferences, EligibilityParties& parties,
               QuickChoicesView& view);

  bool institutional() const { return institutional_; }
  // The preferences as the form read them for the coming request.
  void SetPreferences(EligibilityPreferences preferences) { preferences_ = std::move(preferences); }
  // Set while the form is created: code box changes are ignored.
  void SetCreating(bool creating) { creating_ = creating; }
  // Set until the form's first activation: choices move no focus.
  void SetFirstActivationPending(bool pending) { firstActivationPending_ = pending; }

  // Once per form: the service type table read in code order.
  void BuildServiceTypeList();
  // Before the form shows: the preferred payers, the reference entry, the first selected.
  void BuildPayerList();
  // At the start of each request: one fresh facility list.
  void ResetFacilityKey() { facilityKey_ = kFacilityKeyReset; }
  void BuildFacilityList();
  // The entry's end: the payer and provider items go with their records.
  void ClearPartyLists();

  void cbPayerChange(int index);
  void cbProviderChange(int index);
  void cbEligibilityTypeChange(int index);
  void cbFacilityTypeChange(int index);
  void cbEligibilityTypeEnter() { serviceBuffer_.clear(); }
  void cbFacilityTypeEnter() { facilityBuffer_.clear(); }
  // Every key typed into the code boxes is consumed (true); Escape is 27.
  bool cbEligibilityTypeKeyPress(char key);
  bool cbFacilityTypeKeyPress(char key);

  const std::vector<PayerItem>& payerItems() const { return payers_; }
  const std::vector<ProviderItem>& providerItems() const { return providers_; }
  const std::vector<std::string>& serviceTypeItems() const { return serviceTypes_; }
  const std::vector<std::string>& facilityItems() const { return facilities_; }
  std::vector<std::string> Texts(ChoiceBox box) const;
  int selected(ChoiceBox box) const { return selected_[static_cast<int>(box)]; }
  bool providerEnabled() const { return providerEnabled_; }
  int defaultServiceType() const { return defaultServiceType_; }
  const std::string& rememberedFacilityCode() const { return facilityCode_; }
  int facilityBuilds() const { return facilityBuilds_; }

  // cbPayerDrawItem and cbProviderDrawItem.
  DrawnItem DrawItem(ChoiceBox box, int index) const;

  // The form's provider record of a reference provider.
  TPreferredProviderInfo ProviderRecord(const parties::TProviderSelection& provider) const;
  TPreferredProviderInfo ProviderRecord(const parties::TProvider1500Selection& provider) const;

 private:
  bool pref(PreferenceCheck check) const { return preferences_.Checks[check]; }
  void select(ChoiceBox box, int index);
  const TPreferredPayerInfo* selectedPayer() const;
  const TPreferredProviderInfo* selectedProvider() const;
  void buildProviderList();
  void fillDisplay(TPreferredProviderInfo& record, const std::string& providerNpi) const;
  bool choosePayer();
  bool chooseProvider();
  void storeReceiver();
  bool typeAhead(ChoiceBox box, char key);

  bool institutional_;
  EligibilityPreferences preferences_;
  EligibilityParties& parties_;
  QuickChoicesView& view_;
  bool creating_ = false;
  bool firstActivationPending_ = false;

  std::vector<PayerItem> payers_;
  std::vector<ProviderItem> providers_;
  std::vector<std::string> serviceTypes_, facilities_;
  std::array<int, 4> selected_{-1, -1, -1, -1};
  bool providerEnabled_ = false;
  int defaultServiceType_ = -1;
  std::string facilityKey_ = kFacilityKeyReset;
  std::string facilityCode_;
  std::string serviceBuffer_, facilityBuffer_;
  int facilityBuilds_ = 0;
};

}  // namespace eligibility::quick
