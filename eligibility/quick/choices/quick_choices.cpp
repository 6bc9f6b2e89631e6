/*
 * Keeps the payer, provider, service type and facility boxes of a quick eligibility request in
 * step with each other and with the request's fields. A chosen payer is written to the view's
 * hidden edits first; the provider and facility lists are then rebuilt for it, and a chosen
 * provider is written as the information receiver. That order matters, because the facility list
 * and the provider dialog read the LOB back from the view. An item without a record is no party
 * but the entry that opens a selection dialog.
 */
#include "eligibility/quick/choices/quick_choices.h"

#include <utility>

#include "common/npi_check.h"
#include "common/text_util.h"
#include "dbaccess/expr_quote.h"
#include "eligibility/preferences/eligibility_parties.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/assignments/assignment_support.h"

namespace eligibility::quick {

namespace {

using reference::codes::assignments::ScopedTable;

// Positions in selected_; select() makes the same conversion from the enum.
constexpr int kPayer = static_cast<int>(ChoiceBox::Payer);
constexpr int kProvider = static_cast<int>(ChoiceBox::Provider);
constexpr int kServiceType = static_cast<int>(ChoiceBox::ServiceType);
constexpr int kFacility = static_cast<int>(ChoiceBox::Facility);

// The code of a code box item: its text before the first "-", trimmed.
std::string codeOfItem(const std::string& item) { return common::Trim(item.substr(0, item.find('-'))); }

// Gives, for example, "12345/BC  BLUE".
std::string payerItemText(const TPreferredPayerInfo& p) { return p.ID + "/" + p.LOB + "  " + p.Name; }

bool isCodeKey(char key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
}

}  // namespace

const char* ChoiceBoxName(ChoiceBox box) {
  switch (box) {
    case ChoiceBox::Payer:
      return "cbPayer";
    case ChoiceBox::Provider:
      return "cbProvider";
    case ChoiceBox::ServiceType:
      return "cbEligibilityType";
    case ChoiceBox::Facility:
      return "cbFacilityType";
  }
  return "";
}

// Indexed by the enum value, so the order must follow HiddenEdit. A new value needs an entry here
// and in HiddenEditField.
const char* HiddenEditName(HiddenEdit edit) {
  static const char* const names[] = {"InfoSrcLOB",        "InfoSrcPrimaryID",      "InfoSrcOrgName",
                                      "InfoRcvrProvRec",   "InfoRcvrPrimaryID",     "InfoRcvrPrimaryIDType",
                                      "EligServiceType",   "EligFacilityType"};
  return names[static_cast<int>(edit)];
}

// Runs parallel to the names above: the third entries, for instance, pair InfoSrcOrgName with
// E_ISORGNM.
const char* HiddenEditField(HiddenEdit edit) {
  static const char* const fields[] = {"E_LOB",    "E_ISID01",  "E_ISORGNM", "E_IRIDSEQ",
                                       "E_IRID01", "E_IRIDQ01", "E_SVTYPE",  "E_FACTYPE"};
  return fields[static_cast<int>(edit)];
}

// A provider with a blank payer serves any payer of the LOB, hence the .OR. part. Its brackets are
// needed, because .AND. binds more tightly and a blank payer would otherwise pass for another LOB.
std::string ProviderFilterUB92(const std::string& lob, const std::string& payerId) {
  return "P_ID_LOB=" + dbaccess::QuoteExprText(common::Trim(lob)) + ".AND.(P_ID_PAYER=" +
         dbaccess::QuoteExprText(common::Trim(payerId)) + ".OR.P_ID_PAYER='')" + ".AND.(P_ASSIGNED<>'N')";
}

// Holds no LOB condition; chooseProvider hands the LOB to the dialog as an option of its own.
std::string ProviderFilter1500(const std::string& payerId) {
  return "(P_ID_PAYER=" + dbaccess::QuoteExprText(common::Trim(payerId)) + ").OR.(P_ID_PAYER=\"\")";
}

// Lowers everything first and then raises the first letter and each letter after a blank. "URGENT
// CARE" becomes "Urgent Care", but "OFF-CAMPUS" becomes "Off-campus", as a hyphen starts no new
// word.
std::string TitleCase(const std::string& text) {
  std::string out = common::Trim(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (std::size_t i = 0; i < out.size(); ++i)
    if (i == 0 || out[i - 1] == ' ') out[i] = common::upperAscii(out[i]);
  return out;
}

QuickChoices::QuickChoices(bool institutional, EligibilityPreferences preferences, EligibilityParties& parties,
                           QuickChoicesView& view)
    : institutional_(institutional), preferences_(std::move(preferences)), parties_(parties), view_(view) {}

std::vector<std::string> QuickChoices::Texts(ChoiceBox box) const {
  std::vector<std::string> texts;
  switch (box) {
    case ChoiceBox::Payer:
      for (const auto& i : payers_) texts.push_back(i.Text);
      break;
    case ChoiceBox::Provider:
      for (const auto& i : providers_) texts.push_back(i.Text);
      break;
    case ChoiceBox::ServiceType:
      return serviceTypes_;
    case ChoiceBox::Facility:
      return facilities_;
  }
  return texts;
}

// Sets the stored index and the view together but does not itself run the box's change handler.
// Callers run the handler, or write the dependent fields, where these have to follow.
void QuickChoices::select(ChoiceBox box, int index) {
  selected_[static_cast<int>(box)] = index;
  view_.SetSelected(box, index);
}

// Null when nothing is selected, the index is out of range or the item has no record. The pointer
// leads into payers_, so it is good only until that list is next changed.
const TPreferredPayerInfo* QuickChoices::selectedPayer() const {
  const int i = selected_[kPayer];
  if (i < 0 || i >= static_cast<int>(payers_.size()) || !payers_[static_cast<std::size_t>(i)].Record) return nullptr;
  return &*payers_[static_cast<std::size_t>(i)].Record;
}

// Follows the same rules as selectedPayer, with providers_ as the list that must not change
// meanwhile.
const TPreferredProviderInfo* QuickChoices::selectedProvider() const {
  const int i = selected_[kProvider];
  if (i < 0 || i >= static_cast<int>(providers_.size()) || !providers_[static_cast<std::size_t>(i)].Record)
    return nullptr;
  return &*providers_[static_cast<std::size_t>(i)].Record;
}

// ---- service types

void QuickChoices::BuildServiceTypeList() {
  serviceTypes_.clear();
  // Stays -1 when the table has no code 30, and Escape in the box then changes nothing.
  defaultServiceType_ = -1;
  {
    ScopedTable table("Elsrvtp", "BY_CODE", "cdbOrb", true);
    for (table->GoTop(); !table->Eof(); table->Skip(1)) {
      const std::string code = common::Trim(table->FieldAsString("ELSV_CODE"));
      // The size before the item is added is the position the item is about to get.
      if (code == "30") defaultServiceType_ = static_cast<int>(serviceTypes_.size());
      serviceTypes_.push_back(code + " - " + common::Trim(table->FieldAsString("ELSV_DESC")));
    }
  }
  view_.ItemsChanged(ChoiceBox::ServiceType);
}

// ---- payers

void QuickChoices::BuildPayerList() {
  payers_.clear();
  for (auto& p : ReadPreferredPayers(preferences_.PreferredPayers, parties_)) {
    // The text is built before the record is moved into the item.
    std::string text = payerItemText(p);
    payers_.push_back({std::move(text), std::move(p)});
  }
  // Added last and without a record; choosePayer relies on it being the last entry when it inserts
  // before it.
  if (pref(kAllowServiceTypeFullPayerSelection)) payers_.push_back({kSelectPayerItem, std::nullopt});
  selected_[kPayer] = -1;
  view_.ItemsChanged(ChoiceBox::Payer);
  // A first preferred payer is selected at once and its handler fills the dependent fields and
  // lists. If the list is empty or begins with the selection entry, nothing is selected and no
  // dialog opens by itself.
  if (!payers_.empty() && payers_.front().Record) {
    select(ChoiceBox::Payer, 0);
    cbPayerChange(0);
  }
}

// Lets the user pick a payer from the reference list and selects it in the box. False means that
// the dialog gave no payer or that the payer was refused, and the list is then unchanged.
bool QuickChoices::choosePayer() {
  parties::TPayerSelectionOptions options;
  options.Institutional = institutional_;
  options.Professional = !institutional_;
  options.SortOrder = 1;
  parties::TPayerSelection payer;
  if (!parties_.SelectReferencePayer(options, payer)) return false;
  if (payer.LOB == "GAP") {
    platform::currentInteraction().message(kMedigapRefusedText, platform::MessageKind::error);
    return false;
  }
  // An empty usage becomes "B" before the comparison below, so such a payer matches a "B" entry
  // already in the list instead of being added again.
  TPreferredPayerInfo record{payer.PayerID, payer.LOB, payer.Usage.empty() ? std::string("B") : payer.Usage,
                             payer.Description};
  // A payer counts as listed when ID, LOB and usage agree; a different name alone does not make a
  // second entry.
  for (std::size_t i = 0; i < payers_.size(); ++i) {
    const auto& r = payers_[i].Record;
    if (r && r->ID == record.ID && r->LOB == record.LOB && r->Usage == record.Usage) {
      select(ChoiceBox::Payer, static_cast<int>(i));
      return true;
    }
  }
  const int at = static_cast<int>(payers_.size()) - 1;  // before the selection entry
  std::string text = payerItemText(record);
  // Inserting at the position of the last item pushes the selection entry back, so it stays last.
  // The list cannot be empty here, because this method runs only after that entry was picked.
  payers_.insert(payers_.begin() + at, PayerItem{std::move(text), std::move(record)});
  view_.ItemsChanged(ChoiceBox::Payer);
  select(ChoiceBox::Payer, at);
  return true;
}

void QuickChoices::cbPayerChange(int index) {
  selected_[kPayer] = index;
  if (index >= 0 && index < static_cast<int>(payers_.size()) && !payers_[static_cast<std::size_t>(index)].Record) {
    // Without a payer from the dialog the selection is cleared, and the lines below then blank the
    // payer fields.
    if (!choosePayer()) select(ChoiceBox::Payer, -1);
  }
  // Fetched only after the dialog, since inserting a payer can move the list's storage.
  const TPreferredPayerInfo* payer = selectedPayer();
  view_.SetHiddenEdit(HiddenEdit::InfoSrcLOB, payer ? payer->LOB : std::string());
  view_.SetHiddenEdit(HiddenEdit::InfoSrcPrimaryID, payer ? payer->ID : std::string());
  view_.SetHiddenEdit(HiddenEdit::InfoSrcOrgName, payer ? payer->Name : std::string());
  // Blank without a payer; otherwise the preference decides between NI and PI.
  view_.WriteRowField("E_ISIDQ01", !payer ? "" : pref(kDefaultInfoSourceIDTypeToNAIC) ? "NI" : "PI");
  view_.WriteRowField("E_ISENTY", "2");
  // Both lists depend on the hidden edits written above: a single matching provider is chosen at
  // once, and the facility list takes its LOB from the view.
  buildProviderList();
  BuildFacilityList();
  // No focus change while the first activation is pending. Otherwise the focus ends on the
  // provider box, even if a single provider was just chosen automatically and had moved it on.
  if (payer && !firstActivationPending_ && providerEnabled_) view_.FocusTo(ChoiceBox::Provider);
}

// Empties the lists and selections only; hidden edits, row fields and the facility list keep their
// contents.
void QuickChoices::ClearPartyLists() {
  payers_.clear();
  providers_.clear();
  selected_[kPayer] = selected_[kProvider] = -1;
  view_.ItemsChanged(ChoiceBox::Payer);
  view_.ItemsChanged(ChoiceBox::Provider);
}

// ---- providers

void QuickChoices::fillDisplay(TPreferredProviderInfo& r, const std::string& providerNpi) const {
  // A valid NPI of the provider wins. Failing that, the ID is taken when its type is XX, and
  // otherwise the NPI stays empty.
  r.NPI = common::IsValidNPI(providerNpi) ? providerNpi : r.IDType == "XX" ? r.ID : std::string();
  const std::string npi = common::Trim(r.NPI);
  // Shows the NPI, the tax ID or the provider ID, tried in the same order as in storeReceiver, so
  // the box displays the kind of ID that goes into the request.
  r.DisplayID = pref(kLoadInfoReceiverWithNPI) && !npi.empty()          ? npi
                : pref(kLoadInfoReceiverWithTaxID) && !r.TaxID.empty() ? r.TaxID
                                                                       : r.ID;
}

namespace {

// The fields both kinds of provider selection carry alike.
template <class Selection>
TPreferredProviderInfo CommonProviderFields(const Selection& p) {
  // Names and NPI are left out: the names differ between the two kinds, and fillDisplay works out
  // the NPI.
  TPreferredProviderInfo r;
  r.RecSeq = p.RecSeq;
  r.ID = p.ProviderID;
  r.IDType = p.IDType;
  r.TaxID = p.FedTaxID;
  r.TaxIDType = p.FedTaxIDType;
  r.LOB = p.LOB;
  r.PayerID = p.PayerID;
  return r;
}

}  // namespace

TPreferredProviderInfo QuickChoices::ProviderRecord(const parties::TProviderSelection& p) const {
  TPreferredProviderInfo r = CommonProviderFields(p);
  r.OrgName = p.Name;
  r.DisplayName = p.Name;
  fillDisplay(r, p.NPI);
  return r;
}

TPreferredProviderInfo QuickChoices::ProviderRecord(const parties::TProvider1500Selection& p) const {
  TPreferredProviderInfo r = CommonProviderFields(p);
  r.OrgName = p.GroupName;
  r.LastName = p.LastName;
  r.FirstName = p.FirstName;
  r.MiddleInitial = p.MiddleName;
  fillDisplay(r, p.NPI);
  // The group name is shown if the preference asks for it and there is one, or if there is no last
  // name. Otherwise last name DOE and first name JANE give "DOE, JANE".
  const bool organisation = (pref(kLoadInfoReceiverWithOrganization) && !r.OrgName.empty()) || r.LastName.empty();
  r.DisplayName = organisation ? r.OrgName : r.LastName + ", " + r.FirstName;
  // Any type other than "G", a blank one included, is labelled solo.
  r.DisplayName += p.ProviderType == "G" ? " [Group]" : " [Solo]";
  return r;
}

// Lists the preferred providers that fit the selected payer. Without a payer the box is emptied
// and disabled, so no provider can be picked before a payer.
void QuickChoices::buildProviderList() {
  providers_.clear();
  selected_[kProvider] = -1;
  const TPreferredPayerInfo* payer = selectedPayer();
  if (!payer) {
    providerEnabled_ = false;
    view_.ItemsChanged(ChoiceBox::Provider);
    view_.SetEnabled(ChoiceBox::Provider, false);
    return;
  }
  for (const std::int32_t seq : ReadProviderSequences(preferences_.PreferredProviders)) {
    std::optional<TPreferredProviderInfo> record;
    if (institutional_) {
      parties::TProviderSelection p;
      if (parties_.RetrieveProviderUB92(seq, p)) record = ProviderRecord(p);
    } else {
      parties::TProvider1500Selection p;
      if (parties_.RetrieveProvider1500(seq, p)) record = ProviderRecord(p);
    }
    // Drops providers that could not be read, have another LOB or name another payer. A blank
    // payer fits any payer of the LOB, the same rule the dialog's filter follows.
    if (!record || record->LOB != payer->LOB || (!record->PayerID.empty() && record->PayerID != payer->ID)) continue;
    std::string text = record->DisplayName;
    providers_.push_back({std::move(text), std::move(record)});
  }
  // Unlike in the payer list, this entry does not depend on a preference, and chooseProvider
  // counts on it being last.
  providers_.push_back({kSelectProviderItem, std::nullopt});
  view_.ItemsChanged(ChoiceBox::Provider);
  // Two items mean one provider and the selection entry, so there is nothing to choose and that
  // provider is taken. With more providers none is preselected.
  if (providers_.size() == 2) {
    select(ChoiceBox::Provider, 0);
    cbProviderChange(0);
  }
  providerEnabled_ = true;
  view_.SetEnabled(ChoiceBox::Provider, true);
}

bool QuickChoices::chooseProvider() {
  std::optional<TPreferredProviderInfo> record;
  // LOB and payer come from the hidden edits, so cbPayerChange must have stored them before this
  // dialog opens.
  const std::string lob = common::Trim(view_.HiddenEditText(HiddenEdit::InfoSrcLOB));
  const std::string payerId = common::Trim(view_.HiddenEditText(HiddenEdit::InfoSrcPrimaryID));
  if (institutional_) {
    parties::TProviderSelectionOptions options;
    options.ReturnKind = 1;
    options.SortOrder = 1;
    options.ShowSortPanel = true;
    options.FilterExpression = ProviderFilterUB92(lob, payerId);
    parties::TProviderSelection p;
    if (parties_.SelectProviderUB92(options, p)) record = ProviderRecord(p);
  } else {
    parties::TProvider1500SelectionOptions options;
    options.ReturnKind = 1;
    options.SortOrder = 1;
    options.ShowSortPanel = true;
    options.RoleBill = "Y";
    options.LOB = lob;
    options.FilterExpression = ProviderFilter1500(payerId);
    parties::TProvider1500Selection p;
    if (parties_.SelectProvider1500(options, p)) record = ProviderRecord(p);
  }
  if (!record) return false;
  for (std::size_t i = 0; i < providers_.size(); ++i) {
    // The record number decides whether a provider is already listed; it is then selected and not
    // added twice.
    if (providers_[i].Record && providers_[i].Record->RecSeq == record->RecSeq) {
      select(ChoiceBox::Provider, static_cast<int>(i));
      return true;
    }
  }
  const int at = static_cast<int>(providers_.size()) - 1;
  std::string text = record->DisplayName;
  providers_.insert(providers_.begin() + at, ProviderItem{std::move(text), std::move(record)});
  view_.ItemsChanged(ChoiceBox::Provider);
  select(ChoiceBox::Provider, at);
  return true;
}

// Writes the selected provider as the receiver. Without one the ID, its type and the names are
// written empty, so nothing of an earlier provider stays behind.
void QuickChoices::storeReceiver() {
  const TPreferredProviderInfo none;
  const TPreferredProviderInfo* p = selectedProvider();
  const TPreferredProviderInfo& r = p ? *p : none;
  std::string id, qualifier;
  if (p) {
    if (pref(kLoadInfoReceiverWithNPI) && !r.NPI.empty()) {
      id = r.NPI;
      qualifier = "XX";
    } else if (pref(kLoadInfoReceiverWithTaxID) && !r.TaxID.empty()) {
      id = r.TaxID;
      // With the generic preference the type is FI. Otherwise E gives 24, S gives 34, and any
      // other tax ID type falls back to FI.
      qualifier = pref(kUseGenericTaxIDTypeFI) ? "FI" : r.TaxIDType == "E" ? "24" : r.TaxIDType == "S" ? "34" : "FI";
    } else {
      id = r.ID;
      qualifier = r.IDType == "XX" ? "XX" : "SV";
    }
  }
  view_.SetHiddenEdit(HiddenEdit::InfoRcvrProvRec, std::to_string(r.RecSeq));
  view_.SetHiddenEdit(HiddenEdit::InfoRcvrPrimaryID, id);
  view_.SetHiddenEdit(HiddenEdit::InfoRcvrPrimaryIDType, qualifier);
  // An institutional receiver always counts as an organisation; a professional one only with the
  // preference and a group name, or without a last name.
  const bool organisation = institutional_ || (pref(kLoadInfoReceiverWithOrganization) && !r.OrgName.empty()) ||
                            r.LastName.empty();
  // Organisation and person fields are both written each time, one side blank, so changing from a
  // person to an organisation leaves no old name in the row.
  view_.WriteRowField("E_IRORGNM", organisation ? r.OrgName : std::string());
  view_.WriteRowField("E_IRLNAME", organisation ? std::string() : r.LastName);
  view_.WriteRowField("E_IRFNAME", organisation ? std::string() : r.FirstName);
  view_.WriteRowField("E_IRMI", organisation ? std::string() : r.MiddleInitial);
  view_.WriteRowField("E_IRENTY", organisation ? "2" : "1");
}

void QuickChoices::cbProviderChange(int index) {
  selected_[kProvider] = index;
  if (index >= 0 && index < static_cast<int>(providers_.size()) &&
      !providers_[static_cast<std::size_t>(index)].Record) {
    if (!chooseProvider()) select(ChoiceBox::Provider, -1);
  }
  // Runs after a dialog without a result too, which is what clears the receiver fields.
  storeReceiver();
  if (selectedProvider()) {
    if (!firstActivationPending_) view_.FocusTo(ChoiceBox::ServiceType);
  } else if (providerEnabled_) {
    view_.FocusTo(ChoiceBox::Provider);
  }
}

// ---- facility types

void QuickChoices::BuildFacilityList() {
  // An institutional list does not depend on the LOB, so its key is empty and the whole POS table
  // is offered. A professional list is limited to the codes of the payer's LOB.
  const std::string key = institutional_ ? std::string() : common::Trim(view_.HiddenEditText(HiddenEdit::InfoSrcLOB));
  // The same key means the same list, so nothing is rebuilt and the selection stays. The stored
  // key has to start as something no key can be, or the first list with an empty key would not be
  // built.
  if (key == facilityKey_) return;
  ++facilityBuilds_;
  facilities_.assign(1, kUnspecifiedFacilityItem);
  if (!key.empty()) {
    ScopedTable posl("POSL", "BY_LOBCD", "cdbOrb", true);
    ScopedTable pos("POS", "BY_CODE", "cdbOrb", true);
    // Padded to three characters to match the LOB part of the index key; the scope then has the
    // same lower and upper end, which leaves only this LOB's codes.
    const std::string scope = common::PadToWidth(key, 3);
    posl->SetScope(scope, scope);
    for (posl->GoTop(); !posl->Eof(); posl->Skip(1)) {
      const std::string raw = posl->FieldAsStringRaw("POSL_CODE");
      // Looks the code up as it is stored and trims it only for display. A code without a row in
      // POS is still offered, with a substitute description.
      const std::string desc = pos.Holds(raw) ? pos->FieldAsString("POS_DESC") : std::string(kMissingFacilityDescription);
      facilities_.push_back(common::Trim(raw) + " - " + TitleCase(desc));
    }
  } else {
    ScopedTable pos("POS", "BY_CODE", "cdbOrb", true);
    for (pos->GoTop(); !pos->Eof(); pos->Skip(1))
      facilities_.push_back(common::Trim(pos->FieldAsString("POS_CODE")) + " - " + TitleCase(pos->FieldAsString("POS_DESC")));
  }
  view_.ItemsChanged(ChoiceBox::Facility);
  int found = -1;
  // Tries to keep the facility chosen before the rebuild. The search starts at 1, because item 0
  // stands for no facility.
  if (!facilityCode_.empty()) {
    for (std::size_t i = 1; i < facilities_.size() && found < 0; ++i)
      if (codeOfItem(facilities_[i]) == facilityCode_) found = static_cast<int>(i);
    // A code this list does not offer is not kept for the request.
    if (found < 0) facilityCode_.clear();
  }
  select(ChoiceBox::Facility, found < 0 ? 0 : found);
  // select() leaves the hidden edit alone, so it is brought into line with the new selection here.
  view_.SetHiddenEdit(HiddenEdit::EligFacilityType, found < 0 ? std::string() : facilityCode_);
  // The key is stored only once the list is complete, so a build broken off by an exception is
  // tried again at the next call.
  facilityKey_ = key;
  facilityBuffer_.clear();
}

// ---- the code boxes

void QuickChoices::cbEligibilityTypeChange(int index) {
  if (creating_) return;
  selected_[kServiceType] = index;
  // An index outside the list gives an empty code. An item such as "30 - ..." gives "30", the text
  // before its first hyphen.
  const std::string code =
      index >= 0 && index < static_cast<int>(serviceTypes_.size()) ? codeOfItem(serviceTypes_[static_cast<std::size_t>(index)]) : "";
  view_.SetHiddenEdit(HiddenEdit::EligServiceType, code);
  serviceBuffer_.clear();
}

void QuickChoices::cbFacilityTypeChange(int index) {
  if (creating_) return;
  selected_[kFacility] = index;
  // Counts from 1, so that item 0, the unspecified entry, stores an empty code.
  const std::string code =
      index >= 1 && index < static_cast<int>(facilities_.size()) ? codeOfItem(facilities_[static_cast<std::size_t>(index)]) : "";
  view_.SetHiddenEdit(HiddenEdit::EligFacilityType, code);
  // Remembered apart from the index, because BuildFacilityList has to find the code again at
  // another position.
  facilityCode_ = code;
  facilityBuffer_.clear();
}

// Selects a code by typing its one or two characters. Typing 3 and then 0 looks first for a code
// "3" and then for "30". Whole codes are compared, so "3" alone does not jump to "30". Keys other
// than letters and digits change nothing.
bool QuickChoices::typeAhead(ChoiceBox box, char key) {
  if (!isCodeKey(key)) return true;
  const bool facility = box == ChoiceBox::Facility;
  std::string& buffer = facility ? facilityBuffer_ : serviceBuffer_;
  const std::vector<std::string>& items = facility ? facilities_ : serviceTypes_;
  // Two characters are the most a search holds; the next key begins a new one.
  if (buffer.size() > 1) buffer.clear();
  buffer += common::upperAscii(key);
  // A copy, because the change handlers called below clear the buffer.
  const std::string searched = buffer;
  for (std::size_t i = facility ? 1 : 0; i < items.size(); ++i) {
    const std::string code = codeOfItem(items[i]);
    if (code != searched) continue;
    select(box, static_cast<int>(i));
    if (facility) {
      cbFacilityTypeChange(static_cast<int>(i));
    } else {
      cbEligibilityTypeChange(static_cast<int>(i));
    }
    // After a match on one character the buffer is put back, so a second key can still extend it;
    // after a longer match the next key starts afresh.
    buffer = code.size() > 1 ? std::string() : searched;
    return true;
  }
  buffer = searched;
  return true;
}

bool QuickChoices::cbEligibilityTypeKeyPress(char key) {
  // Escape goes back to code 30, if the list has it. select() does not write the hidden edit, so
  // that is done here.
  if (key == 27) {
    if (defaultServiceType_ >= 0) {
      select(ChoiceBox::ServiceType, defaultServiceType_);
      view_.SetHiddenEdit(HiddenEdit::EligServiceType, "30");
    }
    return true;
  }
  return typeAhead(ChoiceBox::ServiceType, key);
}

bool QuickChoices::cbFacilityTypeKeyPress(char key) {
  if (key == 27) {
    select(ChoiceBox::Facility, 0);
    view_.SetHiddenEdit(HiddenEdit::EligFacilityType, "");
    // Forgets the code as well, or the next rebuild of the list would select it again.
    facilityCode_.clear();
    return true;
  }
  return typeAhead(ChoiceBox::Facility, key);
}

// ---- drawing

DrawnItem QuickChoices::DrawItem(ChoiceBox box, int index) const {
  DrawnItem d;
  if (index < 0) return d;
  const auto i = static_cast<std::size_t>(index);
  if (box == ChoiceBox::Payer && i < payers_.size()) {
    const auto& item = payers_[i];
    if (!item.Record) return {item.Text, "", false};
    return {item.Record->ID + "/" + item.Record->LOB, item.Record->Name, true};
  }
  if (box == ChoiceBox::Provider && i < providers_.size()) {
    const auto& item = providers_[i];
    if (!item.Record) return {item.Text, "", false};
    return {item.Record->DisplayID, item.Record->DisplayName, true};
  }
  return d;
}

}  // namespace eligibility::quick
