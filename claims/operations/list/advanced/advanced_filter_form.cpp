/*
 * Runs the dialog's logic against named controls in a FormView, so the edits hold the working
 * state and Read turns them back into criteria. The expected order is Create, Load, Activate, then
 * the widget's events, with CheckOnOk before Read because it may rewrite the serial numbers. While
 * suppressAutoTab is set, Changed ignores text changes, so the form can fill its edits without
 * this counting as typing. For the professional billing provider, the text, its hidden record
 * sequence, providerTyped_ and lastProviderId_ belong together: typing drops the sequence, a
 * lookup sets it, and Exit empties an ID that was only typed.
 */
#include "claims/operations/list/advanced/advanced_filter_form.h"

#include <algorithm>

#include "claims/operations/list/advanced/advanced_filter_checks.h"
#include "claims/operations/list/advanced/advanced_filter_controls.h"
#include "common/text_util.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"

namespace claims::operations::list::advanced {

namespace {

using common::Trim;

constexpr std::string_view kBillProviderWarning =
    "Please select the Billing Provider from the available lookup list in order to guarantee a unique selection. "
    "Press the <F2> function key to view the list.";

// Holds a flag at true for one scope, then puts back the value it found rather than false. That
// lets scopes nest: when SetBillProviderRecSeq returns inside Load, the flag stays true until Load
// itself ends. Early returns are covered as well.
class Suppress {
 public:
  explicit Suppress(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Suppress() { flag_ = old_; }
  Suppress(const Suppress&) = delete;
  Suppress& operator=(const Suppress&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// A date edit's text with nothing typed: only the picture's separators and pads.
bool BlankDateText(std::string_view text) {
  // Empty text counts as blank too, because all_of is true for an empty range. "  /  /    " is
  // blank; a single digit makes it not blank.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '/' || c == '_'; });
}

// Paints the edits that offer a pop-up menu.
class PopupSurface : public edits::FlashSurface {
 public:
  PopupSurface(framework::FormView& view, const std::vector<std::string>& controls)
      : view_(view), controls_(controls) {}
  void VisitErrorEdits(const Visit&) override {}
  void VisitLookupEdits(const Visit& visit) override {
    for (const std::string& name : controls_) {
      // The colour is read first and written back after the visit, so a change made by the visit
      // reaches the control. The address of the stored name serves as the control's identity; it
      // stays the same from tick to tick until SetPopupControls replaces the list.
      edits::Colour colour = view_.colour(name);
      visit(edits::ControlRef(const_cast<std::string*>(&name)), colour);
      view_.setColour(name, colour);
    }
  }

 private:
  framework::FormView& view_;
  const std::vector<std::string>& controls_;
};

bool IsDataEdit(framework::ControlClass cls) {
  return cls == framework::ControlClass::Edit || cls == framework::ControlClass::DateEdit ||
         cls == framework::ControlClass::NumEdit;
}

}  // namespace

AdvancedFilterForm::AdvancedFilterForm(bool professional, framework::FormView& view, AdvancedFilterLookups& lookups,
                                       AdvancedFilterSettings settings)
    : professional_(professional), view_(view), lookups_(lookups), settings_(std::move(settings)) {}

// An unknown control gives 0, which Lookup takes as nothing to open.
int AdvancedFilterForm::LookupKindOf(bool professional, std::string_view control) {
  const framework::ControlSpec* spec = AdvancedFilterControls(professional).find(control);
  return spec ? core::forms::GetControlTagValue(spec->tag, core::forms::tsLookupKind) : 0;
}

void AdvancedFilterForm::Create() {
  view_.setVisible(kAltStatus, settings_.altStatusEnabled);
  view_.setVisible(kAltStatusLabel, settings_.altStatusEnabled);
  // Only the professional table has the record sequence control, so the institutional dialog must
  // not touch it.
  if (professional_) {
    view_.setVisible(kBillProviderRecSeq, false);
    SetBillProviderRecSeq(0);
    lastProviderId_.clear();
  }
}

// Takes the provider text that Load wrote as the one already looked up, so a later Changed with
// the same text keeps its record sequence. Load therefore has to run first. Until this call,
// Changed answers false for every control.
void AdvancedFilterForm::Activate() {
  if (!firstActivation_) return;
  firstActivation_ = false;
  if (professional_) lastProviderId_ = Trim(view_.value(kBillProvider));
}

void AdvancedFilterForm::Write(std::string_view control, std::string_view text) { view_.setValue(control, text); }

void AdvancedFilterForm::Load(const ClaimListAdvancedCriteria& criteria, bool unpaidAgeEnabled) {
  // In an activated dialog, a loaded provider reported to Changed would otherwise pass for a typed
  // one.
  Suppress writing(suppressAutoTab);
  loaded_ = criteria;
  for (const TextCriterion& t : AdvancedTextCriteria(professional_)) Write(t.control, criteria.*t.criterion);
  for (const DateCriterion& d : AdvancedDateCriteria()) {
    const TDateTime date = criteria.*d.criterion;
    Write(d.control, date > 0 ? dbaccess::DateToDisplay(date) : std::string());
  }
  Write(kUnpaidAge, platform::delphi::IntToStr(criteria.unpaidAgeDays));
  view_.setEnabled(kUnpaidAge, unpaidAgeEnabled);
  Write(kInvert, criteria.invert ? "T" : "F");
  if (professional_) SetBillProviderRecSeq(criteria.billingProviderRecordSequence);
}

ClaimListAdvancedCriteria AdvancedFilterForm::Read() const {
  // Starting from the loaded criteria lets the type of bill, which has no control in the
  // professional dialog, pass through unchanged.
  ClaimListAdvancedCriteria c = loaded_;
  for (const TextCriterion& t : AdvancedTextCriteria(professional_)) c.*t.criterion = Trim(view_.value(t.control));
  for (const DateCriterion& d : AdvancedDateCriteria()) c.*d.criterion = dbaccess::DateFromDisplay(view_.value(d.control));
  // Unreadable text becomes 0 here without a message; refusing it is left to CheckOnOk.
  c.unpaidAgeDays = static_cast<int>(ReadWholeNumber(view_.value(kUnpaidAge)).value_or(0));
  c.invert = view_.value(kInvert) == "T";
  c.billingProviderRecordSequence = professional_ ? BillProviderRecSeq() : 0;
  return c;
}

void AdvancedFilterForm::Clear() {
  Suppress writing(suppressAutoTab);
  // Unpaid age is left out of the blanking because the check on OK refuses an empty one; it gets
  // "0" instead. Labels are no data edits and keep their captions.
  for (const framework::ControlSpec& spec : AdvancedFilterControls(professional_).controls())
    if (IsDataEdit(spec.cls) && spec.name != kUnpaidAge) Write(spec.name, "");
  Write(kUnpaidAge, "0");
  Write(kInvert, "F");
  if (professional_) SetBillProviderRecSeq(0);
}

bool AdvancedFilterForm::Enter(std::string_view control) {
  for (const DatePair& pair : AdvancedDatePairs()) {
    if (pair.thru != control) continue;
    const std::string from = view_.value(pair.from);
    // Copies only into a blank thru date and only from a filled from date. With from "03/01/2024"
    // and thru "  /  /    ", thru becomes "03/01/2024"; a thru of "04/01/2024" would stay.
    if (!BlankDateText(view_.value(pair.thru)) || BlankDateText(from)) return false;
    Suppress writing(suppressAutoTab);
    Write(pair.thru, from);
    return true;
  }
  return false;
}

bool AdvancedFilterForm::Changed(std::string_view control) {
  if (firstActivation_ || suppressAutoTab) return false;
  // Comparing with the last looked-up ID tells typing from a mere change event. With "GRP1" and
  // sequence 502 loaded, an event with the text still "GRP1" keeps 502, while "GRP2" sets it to 0,
  // since the old sequence names another row.
  if (professional_ && control == kBillProvider && Trim(view_.value(kBillProvider)) != lastProviderId_) {
    providerTyped_ = true;
    SetBillProviderRecSeq(0);
  }
  return true;
}

bool AdvancedFilterForm::Exit(std::string_view control) {
  if (!professional_ || control != kBillProvider || !providerTyped_) return false;
  // A blank provider means no restriction by provider, so it may be left without a warning.
  if (Trim(view_.value(kBillProvider)).empty()) return false;
  platform::currentInteraction().message(kBillProviderWarning, platform::MessageKind::warning);
  {
    Suppress writing(suppressAutoTab);
    Write(kBillProvider, "");
  }
  // Text and state are reset together, so leaving the now empty edit again raises no second
  // warning.
  providerTyped_ = false;
  lastProviderId_.clear();
  view_.setFocus(kBillProvider);
  return true;
}

void AdvancedFilterForm::Lookup(std::string_view control) {
  const int kind = LookupKindOf(professional_, control);
  // lookupRunning_ keeps a second request from opening another selection while one is still
  // running. The guard below resets it on every way out of the switch.
  if (kind == 0 || lookupRunning_) return;
  Suppress running(lookupRunning_);
  StopFlash();
  if (view_.activeControl() != control) view_.setFocus(control);
  switch (kind) {
    case lkPatientByPcn:
    case lkPatientByName:
      return PatientLookup(control, kind);
    case lkPayer:
      return PayerLookup(control);
    case lkProvider:
      return ProviderLookup(control);
    case lkTypeOfBill:
      return TypeOfBillLookup(control);
    default:
      return;
  }
}

void AdvancedFilterForm::PatientLookup(std::string_view control, int kind) {
  parties::TPatientSelectionOptions o;
  // The patient list is asked for in order 1 from the PCN edit and in order 0 from either name
  // edit. The PCN edit supplies the start value in both cases.
  o.SortOrder = kind == lkPatientByPcn ? 1 : 0;
  o.StartPCN = Trim(view_.value("CSelPatientPCN"));
  parties::TPatientSelection patient;
  if (!lookups_.SelectPatient(!professional_, o, patient)) return;
  Suppress writing(suppressAutoTab);
  if (kind == lkPatientByPcn) return Write(control, Trim(patient.PCN));
  const std::string name = Trim(patient.LastName) + "," + Trim(patient.FirstName);
  if (control == "CSelFromName") {
    Write("CSelFromName", name);
    // Choosing a from name also fills an empty thru name, which narrows the range to that one
    // name. A thru name already entered is kept.
    if (Trim(view_.value("CSelThruName")).empty()) Write("CSelThruName", name);
  } else {
    Write("CSelThruName", name);
  }
}

void AdvancedFilterForm::PayerLookup(std::string_view control) {
  parties::TPayerSelectionOptions o;
  o.Institutional = !professional_;
  o.Professional = professional_;
  o.SortOrder = 1;
  o.StartPayerID = Trim(view_.value(control));
  parties::TPayerSelection payer;
  if (!lookups_.SelectReferencePayer(o, payer)) return;
  Suppress writing(suppressAutoTab);
  Write(control, Trim(payer.PayerID));
}

void AdvancedFilterForm::ProviderLookup(std::string_view control) {
  const std::string text = Trim(view_.value(control));
  if (!professional_) {
    parties::TProviderSelectionOptions o;
    o.SortOrder = text.empty() ? 0 : 1;
    o.ShowSortPanel = true;
    o.StartKey = text;
    parties::TProviderSelection provider;
    if (!lookups_.SelectProviderUB92(o, provider)) return;
    Suppress writing(suppressAutoTab);
    return Write(control, Trim(provider.ProviderID));
  }
  // One provider ID may exist several times: the record sequence names the row.
  parties::TProvider1500SelectionOptions o;
  o.SortOrder = text.empty() ? 0 : 1;
  o.ShowSortPanel = true;
  // A known sequence takes precedence over the text as the starting point, because the text alone
  // could match several rows.
  if (const int recSeq = BillProviderRecSeq(); recSeq != 0)
    o.StartRecSeq = recSeq;
  else
    o.StartText = text;
  parties::TProvider1500Selection provider;
  if (!lookups_.SelectProvider1500(o, provider)) return;
  platform::currentInteraction().processPendingMessages();
  {
    Suppress writing(suppressAutoTab);
    Write(control, Trim(provider.ProviderID));
    SetBillProviderRecSeq(provider.RecSeq);
  }
  // Both must be settled before FocusNext: moving the focus can lead to Exit, which would warn and
  // empty the edit if providerTyped_ were still true.
  providerTyped_ = false;
  lastProviderId_ = Trim(provider.ProviderID);
  FocusNext(control);
}

void AdvancedFilterForm::TypeOfBillLookup(std::string_view control) {
  reference::codes::assignments::TTobSelectionOptions o;
  o.StartTOB = Trim(view_.value(control));
  std::string tob;
  // This lookup returns no result flag, so an empty code is the sign of cancelling and leaves the
  // edit alone.
  lookups_.SelectTOB(o, tob);
  tob = Trim(tob);
  if (tob.empty()) return;
  Suppress writing(suppressAutoTab);
  Write(control, tob);
}

void AdvancedFilterForm::ListValueChosen(std::string_view control, std::string_view caption) {
  const std::string_view value = common::TrimView(caption);
  // The code is what stands before the first blank: "  E - Electronic" is trimmed to "E -
  // Electronic", the blank is at index 1, and "E" is written. A caption without a blank is taken
  // whole.
  Write(control, Trim(value.substr(0, value.find(' '))));
  view_.setFocus(control);
  StopFlash();
}

void AdvancedFilterForm::ToggleFlash() {
  if (flash_.PopupTimerEnabled) return StopFlash();
  // Starting only sets the flag; the painting begins with the next FlashTick.
  flash_.PopupTimerEnabled = true;
}

void AdvancedFilterForm::FlashTick() {
  PopupSurface surface(view_, popupControls_);
  edits::FlashPopupStep(flash_, settings_.flash, surface);
}

void AdvancedFilterForm::StopFlash() {
  PopupSurface surface(view_, popupControls_);
  edits::StopPopupFlash(flash_, settings_.flash, surface);
}

std::string AdvancedFilterForm::FieldReference(std::string_view control) const {
  const framework::ControlSpec* spec = AdvancedFilterControls(professional_).find(control);
  if (!spec || !IsDataEdit(spec->cls) || spec->linkedField.empty()) return {};
  return (professional_ ? "ABSCLAIM->" : "ABCCLAIM->") + spec->linkedField;
}

bool AdvancedFilterForm::CheckOnOk() {
  AdvancedFilterTexts texts;
  for (const DateCriterion& d : AdvancedDateCriteria()) texts.dates.emplace_back(d.control, view_.value(d.control));
  texts.serialFrom = view_.value("CSelTransmitFromSerialNo");
  texts.serialThru = view_.value("CSelTransmitThruSerialNo");
  texts.batchFrom = view_.value("CSelTransmitFromBatch");
  texts.batchThru = view_.value("CSelTransmitThruBatch");
  texts.unpaidAge = view_.value(kUnpaidAge);
  texts.professional = professional_;
  if (professional_) {
    texts.billProvider = view_.value(kBillProvider);
    texts.billProviderRecSeq = BillProviderRecSeq();
  }
  // The check works on texts by reference and may change it: serial "42" comes back as "000042",
  // and a blank provider gets sequence 0. The results are written back even after a refusal.
  const std::optional<AdvancedFilterRefusal> refusal = CheckAdvancedFilter(texts);
  {
    Suppress writing(suppressAutoTab);
    Write("CSelTransmitFromSerialNo", texts.serialFrom);
    Write("CSelTransmitThruSerialNo", texts.serialThru);
  }
  if (professional_) SetBillProviderRecSeq(texts.billProviderRecSeq);
  if (!refusal) return true;
  platform::currentInteraction().message(refusal->message, platform::MessageKind::error);
  view_.setFocus(refusal->focus);
  return false;
}

int AdvancedFilterForm::BillProviderRecSeq() const {
  if (!professional_) return 0;
  // The hidden edit is the only store of the sequence, kept as text; anything unreadable counts as
  // 0, meaning no row chosen.
  return static_cast<int>(ReadWholeNumber(view_.value(kBillProviderRecSeq)).value_or(0));
}

void AdvancedFilterForm::SetBillProviderRecSeq(int recSeq) {
  Suppress writing(suppressAutoTab);
  Write(kBillProviderRecSeq, platform::delphi::IntToStr(recSeq));
}

void AdvancedFilterForm::FocusNext(std::string_view control) {
  std::vector<const framework::ControlSpec*> tabbed;
  for (const framework::ControlSpec& spec : AdvancedFilterControls(professional_).controls())
    if (spec.tabOrder >= 0) tabbed.push_back(&spec);
  // Stable, so controls that share a tab order keep their order in the table.
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
  auto at = std::find_if(tabbed.begin(), tabbed.end(), [&](const auto* s) { return s->name == control; });
  if (at == tabbed.end()) return;
  // A control that refuses the focus is passed over, such as the hidden record sequence. There is
  // no wrap-around: after the last control the focus stays put.
  for (++at; at != tabbed.end(); ++at)
    if (view_.setFocus((*at)->name)) return;
}

}  // namespace claims::operations::list::advanced
