// The medical attachment form's lookups by kind and its automatic fills.
#include <cstdlib>

#include "attachments/medical/forms/med_form_controls.h"
#include "attachments/medical/validation/med_validation.h"
#include "claims/institutional/lookups/lookup_dialogs.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical::validation {

namespace fw = claims::framework;
namespace parties = reference::parties;
namespace codes = reference::codes;
using fw::ControlSpec;

namespace {

// Lookup kinds of the form's edits.
enum Lookup : int {
  // These numbers are compared with the lookup kind held in a control's tag, so a value changed
  // here alone sends that control to another dialog or to the default branch.
  lkPatientPcn = 1,
  lkPatientName = 2,
  lkPayer = 5,
  lkProvider = 9,
  lkHcpcs = 13,
  lkDiagnosis = 15,
  lkPhysicianId = 17,
  lkPhysicianName = 18,
  lkModifier = 19,
  lkTypeOfBill = 20,
  lkFacility = 36,
};

// The field stem of a group copy's control ("EsrdPayerID" -> "PayerID"), "" for others.
std::string_view StemOf(std::string_view control) {
  // The strict size test keeps a bare prefix from yielding an empty stem as a match. The result is
  // a view into the caller's text and must not outlive it.
  for (const GroupCopy& copy : kGroupCopies)
    if (control.size() > copy.prefix.size() && control.starts_with(copy.prefix))
      return control.substr(copy.prefix.size());
  return {};
}

std::string PayerLobTerm(std::string_view lob) { return "(PAYLOB='" + common::PadToWidth(lob, 3) + "')"; }

// Both arrays keep the order ID, last name, first name, middle initial. The physician lookup reads
// them by index and FillPhysician writes its values in the same order, so the three places must
// change together.
constexpr const char* kTherapist[] = {"TherapistUPIN", "TherapistLastName", "TherapistFirstName", "TherapistMI"};
constexpr const char* kPhysician[] = {"PhysUPIN", "PhysLastName", "PhysFirstName", "PhysMI"};

}  // namespace

// Gives (PAYLOB='MCA').OR.(PAYLOB='MEA'), the same two lines of business that PayerIDExit tries
// and CheckPayerAndProvider accepts under the Medicare restriction.
std::string MedicarePayerFilter() { return PayerLobTerm("MCA") + ".OR." + PayerLobTerm("MEA"); }

std::string ProviderLobFilter(std::string_view lob) {
  return "P_ID_LOB=" + dbaccess::QuoteExprText(lob) + ".AND.(P_ASSIGNED<>'N')";
}

// The session's first activation.
void MedValidation::RememberLookedUpValues() {
  // The values on the screen become the baseline against which ControlChanged compares. A provider
  // without a record sequence starts as changed, so the first exit of its field looks it up even
  // if nothing was typed.
  lastPayerID_ = Trimmed(Copy("PayerID"));
  lastPayerLOB_ = Trimmed(Copy("PayerLOB"));
  lastProviderID_ = Trimmed(Copy("ProvID"));
  lastProviderRecSeq_ = std::atoi(Trimmed(Copy("ProvRecSeq")).c_str());
  providerChanged_ = lastProviderRecSeq_ == 0;
  lastPCN_ = Trimmed(Copy("PatPCN"));
  pcnChanged_ = payerChanged_ = false;
  patientFound_ = payerFound_ = providerFound_ = false;
  lastTherapistUPIN_ = Trimmed("TherapistUPIN");
  lastPhysUPIN_ = Trimmed("PhysUPIN");
}

// The dispatcher of the lookup menu.
void MedValidation::PopupEventHookPopup(std::string_view control) {
  // The dialogs run while this scope holds the busy flag, so a second lookup started meanwhile
  // ends at the next line.
  fw::BusyScope busy(form_.guards().busy);
  if (!busy || ReadOnly()) return;
  form_.StopLookupFlash();
  fw::FormView& v = form_.view();
  v.setFocus(control);
  // The exit of the control left may have taken the focus elsewhere.
  if (v.activeControl() != control) return;
  const ControlSpec* c = form_.controls().find(control);
  if (!c) return;
  platform::UserInteraction& ui = form_.interaction();
  claims::institutional::lookups::LookupDialogs& dialogs = dialogs_();
  // Read only after the focus has moved, because the exit that the move triggers can fill other
  // fields, as PayerIDExit does with the provider number.
  const std::string text = Trimmed(control);
  const int kind = core::forms::GetControlTagValue(c->tag, core::forms::tsLookupKind);
  switch (kind) {
    case lkPatientPcn:
    case lkPatientName: {
      parties::TPatientSelectionOptions o;
      o.SortOrder = kind == lkPatientPcn ? 1 : 0;
      o.StartPCN = text;
      parties::TPatientSelection p;
      if (!dialogs.SelectPatient(true, o, p) || !p.Found) return;
      FillPatient(p);
      // Must be set before the focus moves on: PatientPCNExit then sees that the dialog supplied
      // the patient and does not retrieve it again.
      patientFound_ = true;
      StartEdit();
      // The cursor goes to the HIC if the fill left it empty, otherwise past it to the medical
      // record number.
      v.setFocus(Trimmed(Copy("PatHIC")).empty() ? Copy("PatHIC") : Copy("PatMedRec"));
      pcnChanged_ = false;
      lastPCN_ = common::Trim(p.PCN);
      return;
    }
    case lkPayer: {
      parties::TPayerSelectionOptions o;
      o.Institutional = true;
      o.SortOrder = 1;
      o.StartPayerID = Trimmed(Copy("PayerID"));
      o.StartLOB = Trimmed(Copy("PayerLOB"));
      // The dialog is held to codes from M to MZZ, and the filter then narrows that range to MCA
      // and MEA.
      if (form_.core().settings.RestrictUB92MedAttToMedicare) {
        o.LobFrom = "M";
        o.LobTo = "MZZ";
        o.FilterExpression = MedicarePayerFilter();
      }
      parties::TPayerSelection p;
      if (!dialogs.SelectPayer(o, p) || !p.Found) {
        // Without a pick the values on the screen count as the last ones, but payerChanged_ stays
        // as it was, so an edited ID is still retrieved when the field is left.
        lastPayerID_ = o.StartPayerID;
        lastPayerLOB_ = o.StartLOB;
        return;
      }
      FillPayer(p);
      // Set before MoveToNextControl, whose exit of the payer field would otherwise retrieve the
      // payer again.
      payerFound_ = true;
      StartEdit();
      payerChanged_ = false;
      lastPayerID_ = common::Trim(p.PayerID);
      lastPayerLOB_ = common::Trim(p.LOB);
      // Has to follow FillPayer, since it reads the payer ID and line of business back from the
      // screen.
      ProviderAutoFill();
      MoveToNextControl(control);
      return;
    }
    case lkProvider: {
      // Providers are filtered by line of business, so the dialog cannot open until the payer is
      // complete.
      const std::string payerId = Trimmed(Copy("PayerID")), lob = Trimmed(Copy("PayerLOB"));
      if (payerId.empty() || lob.empty()) {
        ui.message(kPayerForProviderText, platform::MessageKind::warning);
        return;
      }
      parties::TProviderSelectionOptions o;
      o.ReturnKind = 1;
      o.SortOrder = text.empty() ? 0 : 1;
      o.ShowSortPanel = true;
      o.FilterExpression = ProviderLobFilter(lob);
      o.StartRecSeq = std::atoi(Trimmed(Copy("ProvRecSeq")).c_str());
      // A record sequence identifies the provider directly. The typed number serves as the
      // starting key only when the sequence is 0, which is also what atoi returns for a blank
      // field.
      if (o.StartRecSeq == 0) o.StartKey = text;
      parties::TProviderSelection p;
      if (!dialogs.SelectProviderUB92(o, p) || !p.Found) {
        lastProviderID_ = text;
        lastProviderRecSeq_ = o.StartRecSeq;
        return;
      }
      SetAndStore(Copy("ProvRecSeq"), std::to_string(p.RecSeq));
      SetAndStore(Copy("ProvID"), common::Trim(p.ProviderID));
      // As with the payer, this and the cleared change flag keep ProvIDExit from searching again
      // when the focus moves on.
      providerFound_ = true;
      StartEdit();
      providerChanged_ = false;
      lastProviderID_ = common::Trim(p.ProviderID);
      lastProviderRecSeq_ = p.RecSeq;
      MoveToNextControl(control);
      return;
    }
    case lkHcpcs: {
      codes::THCPCSSelectionOptions o;
      o.ShowGlobalLocal = true;
      o.List = 1;
      o.StartCode = text;
      codes::THCPCSSelection h;
      if (!dialogs.SelectHCPCSCode(o, h) || !h.Found) return;
      v.setValue(control, common::Trim(h.Code));
      StartEdit();
      return;
    }
    case lkDiagnosis: {
      codes::TICDSelectionOptions o;
      o.Version = form_.core().settings.EnableIcd10CodeSupport ? 2 : 1;
      o.StartCode = text;
      std::uint8_t version = o.Version;
      codes::TICDGEMSelectionResults gem;
      std::string code;
      dialogs.SelectICDCodeWithGEM(o, version, gem, code);
      // An empty code means that nothing was picked, so the field keeps its text.
      if (code.empty()) return;
      v.setValue(control, code);
      StartEdit();
      return;
    }
    case lkPhysicianId:
    case lkPhysicianName: {
      // The control's parent decides which set of four fields is read and filled, so the lookup
      // works the same from the ID and from a name field.
      const bool therapist = c->parent == "grpTherapyTherapist";
      const auto& group = therapist ? kTherapist : kPhysician;
      parties::TUPINSelectionOptions o;
      o.SortKind = kind == lkPhysicianId ? 0 : 1;
      o.StartID = Trimmed(group[0]);
      o.StartLastName = Trimmed(group[1]);
      o.StartFirstName = Trimmed(group[2]);
      o.StartMI = Trimmed(group[3]);
      parties::TUPINSelection p;
      if (!dialogs.SelectPhysician(o, p) || !p.Found) return;
      FillPhysician(therapist, p);
      StartEdit();
      // After a lookup from a name field nothing is remembered here, because ControlEnter takes
      // the UPIN afresh when its field is entered.
      if (control == "TherapistUPIN") lastTherapistUPIN_ = common::Trim(p.UPIN);
      else if (control == "PhysUPIN") lastPhysUPIN_ = common::Trim(p.UPIN);
      return;
    }
    case lkModifier: {
      // The modifier lookup reads the ESRD payer fields by their full names instead of going
      // through Copy, and needs both of them filled.
      const std::string lob = Trimmed("EsrdPayerLOB");
      if (Trimmed("EsrdPayerID").empty() || lob.empty()) {
        ui.message(kPayerForModifierText, platform::MessageKind::warning);
        return;
      }
      codes::pickers::TModifierSelectionOptions o;
      o.Institutional = true;
      o.LOB = lob;
      o.StartModifier = text;
      std::string modifier;
      dialogs.SelectModifier(o, modifier);
      if (modifier.empty()) return;
      v.setValue(control, modifier);
      StartEdit();
      return;
    }
    case lkTypeOfBill: {
      const std::string lob = Trimmed(Copy("PayerLOB"));
      if (lob.empty()) {
        ui.message(kPayerForTobText, platform::MessageKind::warning);
        return;
      }
      codes::assignments::TTobSelectionOptions o;
      o.LOB = lob;
      o.StartTOB = text;
      std::string tob;
      dialogs.SelectTOB(o, tob);
      if (tob.empty()) return;
      v.setValue(control, tob);
      // The caret goes behind the last character, to position 3 for a three-character code such as
      // 711, so typing continues after it.
      v.setCaret(control, static_cast<int>(tob.size()));
      StartEdit();
      return;
    }
    case lkFacility: {
      codes::TFacilitySelectionOptions o;
      o.SortOrder = 1;
      o.StartName = text;
      codes::TFacilitySelection f;
      if (!dialogs.SelectFacility(o, f) || !f.Found) return;
      const std::pair<const char*, std::string> values[] = {{"AmbDestName", f.Name},
                                                            {"AmbDestAddress", f.Address1},
                                                            {"AmbDestCity", f.City},
                                                            {"AmbDestState", f.State},
                                                            {"AmbDestZip", f.Zip}};
      for (const auto& [name, value] : values) SetAndStore(name, common::Trim(value));
      StartEdit();
      return;
    }
    // A control whose tag has no lookup kind ends here; by then the focus has moved and the
    // flashing has stopped.
    default:
      return;
  }
}

void MedValidation::LookupListItemClick(std::string_view control, std::string_view caption) {
  if (ReadOnly()) return;
  std::string text = common::Trim(caption);
  // Keeps the caption up to its first blank: "711 Inpatient" gives "711". A caption without a
  // blank is kept whole, because find returns npos.
  text = text.substr(0, text.find(' '));
  fw::FormView& v = form_.view();
  v.setFocus(control);
  v.setValue(control, text);
  // Raised by hand so that the picked value passes through the same change handling as typed text.
  form_.ControlEvent(control, fw::ControlEvent::Change);
  form_.StopLookupFlash();
  // The focus moves on only if the change left it here and the control was not marked as the last
  // one in error.
  if (v.activeControl() == control && presenter_->LastErrorControl != control) MoveToNextControl(control);
}

void MedValidation::FlashPopupTimerTimer(bool on) {
  const fw::Colour colour = on ? static_cast<fw::Colour>(form_.core().settings.PopupBlinkColor) : fw::kClWindow;
  // A lookup kind of 0 means the control has none. With the flash off, the same controls get the
  // window colour back, so both phases must select the same set.
  for (const ControlSpec& c : form_.controls().controls())
    if (fw::IsDataClass(c.cls) && core::forms::GetControlTagValue(c.tag, core::forms::tsLookupKind) != 0)
      form_.view().setColour(c.name, colour);
  if (form_.ports().lookupListControls)
    for (const std::string& name : form_.ports().lookupListControls()) form_.view().setColour(name, colour);
}

// The fills.
void MedValidation::FillPatient(const parties::TPatientSelection& patient) {
  platform::UserInteraction& ui = form_.interaction();
  ui.beginBusy();
  // Its destructor ends the busy state on every way out of the fill, including an exception.
  struct Busy {
    platform::UserInteraction& ui;
    ~Busy() { ui.endBusy(); }
  } busy{ui};
  // While loading, ControlChanged returns at once, so the fill does not mark the PCN as changed by
  // the user.
  fw::LoadScope loading(form_.context().load());
  auto cut = [this](const std::string& control, const std::string& text) {
    const ControlSpec* c = form_.controls().find(control);
    const std::string t = common::Trim(text);
    // Text is trimmed first and then cut to the control's length: with a length of 1, "Ann"
    // becomes "A". A length of 0, or a control that is not found, leaves it uncut.
    return c && c->length > 0 && static_cast<int>(t.size()) > c->length ? t.substr(0, c->length) : t;
  };
  // The HIC is the insured ID the patient holds with the payer now on the screen. Both payer ID
  // and line of business must match and the first match wins; without one the HIC field is
  // emptied.
  const std::string payerId = Trimmed(Copy("PayerID")), lob = Trimmed(Copy("PayerLOB"));
  std::string hic;
  if (!payerId.empty() && !lob.empty())
    for (const parties::TPatientPayerInfo& set : patient.Payers)
      if (common::Trim(set.PayerID) == payerId && common::Trim(set.LOB) == lob) {
        hic = set.InsuredID;
        break;
      }
  const std::pair<std::string, std::string> values[] = {
      {Copy("PatPCN"), cut(Copy("PatPCN"), patient.PCN)},
      {Copy("PatLastName"), cut(Copy("PatLastName"), patient.LastName)},
      {Copy("PatFirstName"), cut(Copy("PatFirstName"), patient.FirstName)},
      {Copy("PatMI"), cut(Copy("PatMI"), patient.MiddleInitial)},
      {Copy("PatHIC"), cut(Copy("PatHIC"), hic)},
      {Copy("PatDOB"), patient.BirthDate == 0 ? std::string() : dbaccess::DateToDisplay(patient.BirthDate)},
      {Copy("PatSex"), cut(Copy("PatSex"), patient.Sex)}};
  for (const auto& [control, text] : values) SetAndStore(control, text);
}

void MedValidation::FillPayer(const parties::TPayerSelection& payer) {
  // SetAndStore works under a load scope, so this does not set payerChanged_. The callers update
  // the flags and remembered values themselves.
  SetAndStore(Copy("PayerID"), common::Trim(payer.PayerID));
  SetAndStore(Copy("PayerLOB"), common::Trim(payer.LOB));
}

void MedValidation::ProviderAutoFill() {
  // Runs only with the setting on and a retriever present. When no single provider is found, the
  // provider fields and the remembered values stay untouched.
  if (!form_.core().settings.AutoFillUB92UniqueProviderID || !retrieveProvider) return;
  const std::string payerId = Trimmed(Copy("PayerID")), lob = Trimmed(Copy("PayerLOB"));
  if (payerId.empty() || lob.empty()) return;
  parties::TProviderSelection p;
  // The sequence 0 and the empty number leave only the line of business and payer ID as search
  // terms.
  if (!retrieveProvider(0, "", lob, payerId, p) || !p.Found) return;
  SetAndStore(Copy("ProvRecSeq"), std::to_string(p.RecSeq));
  SetAndStore(Copy("ProvID"), common::Trim(p.ProviderID));
  lastProviderID_ = common::Trim(p.ProviderID);
  lastProviderRecSeq_ = p.RecSeq;
  providerChanged_ = false;
}

void MedValidation::FillPhysician(bool therapist, const parties::TUPINSelection& physician) {
  const auto& group = therapist ? kTherapist : kPhysician;
  const std::string values[] = {physician.UPIN, physician.LastName, physician.FirstName, physician.MI};
  for (int i = 0; i < 4; ++i) {
    const ControlSpec* c = form_.controls().find(group[i]);
    std::string text = common::Trim(values[i]);
    // The length test comes first because resize would otherwise pad a shorter text.
    if (c && c->length > 0 && static_cast<int>(text.size()) > c->length) text.resize(c->length);
    SetAndStore(group[i], text);
  }
}

// Forced lookup: the focus goes back and the lookup menu opens through a posted F2.
void MedValidation::ForceLookup(std::string_view control) {
  // PayerIDExit, ProvIDExit and PhysicianUPINExit return false after this call, which makes
  // FieldExit skip the common exit. Without a postKey port only the focus returns.
  form_.view().setFocus(control);
  if (form_.ports().postKey) form_.ports().postKey(control, fw::FormKey{fw::vkF2, fw::ssNone});
}

// Enter, change and exit of the fields the form fills.
void MedValidation::ControlEnter(std::string_view control) {
  // A dialog pick suppresses the retrieval only until its field is entered again. The UPIN fields
  // remember their text on entry instead, and PhysicianUPINExit compares against that.
  const std::string_view stem = StemOf(control);
  if (stem == "PatPCN") patientFound_ = false;
  else if (stem == "PayerID") payerFound_ = false;
  else if (stem == "ProvID") providerFound_ = false;
  else if (control == "TherapistUPIN") lastTherapistUPIN_ = Trimmed(control);
  else if (control == "PhysUPIN") lastPhysUPIN_ = Trimmed(control);
}

void MedValidation::ControlChanged(std::string_view control) {
  // Values set by the program under a load scope must not count as edits by the user.
  if (Loading()) return;
  const std::string_view stem = StemOf(control);
  if (stem == "PatPCN") {
    // The flag is set here but not cleared: typing A12 over A1 and then going back to A1 still
    // causes a retrieval on exit.
    if (Trimmed(control) != lastPCN_) pcnChanged_ = true;
  } else if (stem == "PayerID") {
    if (Trimmed(control) != lastPayerID_) payerChanged_ = true;
  } else if (stem == "ProvID") {
    if (Trimmed(control) != lastProviderID_) providerChanged_ = true;
    // A number changed by hand is looked up again.
    lastProviderRecSeq_ = 0;
  }
  CommonChange(control);
}

void MedValidation::FieldExit(std::string_view control) {
  // An exit step that returns false has sent the focus back for a forced lookup, so CommonExit
  // must not run for the field. The patient step cannot hold the user.
  const std::string_view stem = StemOf(control);
  if (stem == "PatPCN") PatientPCNExit();
  else if (stem == "PayerID" && !PayerIDExit()) return;
  else if (stem == "ProvID" && !ProvIDExit()) return;
  else if ((control == "TherapistUPIN" || control == "PhysUPIN") && !PhysicianUPINExit(control)) return;
  CommonExit(control);
}

void MedValidation::PatientPCNExit() {
  const std::string pcn = Trimmed(Copy("PatPCN"));
  if (patientFound_ || !pcnChanged_ || pcn.empty() || !retrievePatient) return;
  parties::TPatientSelection patient;
  // A failed retrieval leaves pcnChanged_ set, so the next exit of the field tries again.
  if (!retrievePatient(pcn, patient)) return;
  FillPatient(patient);
  pcnChanged_ = false;
  lastPCN_ = common::Trim(patient.PCN);
}

bool MedValidation::PayerIDExit() {
  const std::string control = Copy("PayerID");
  const std::string id = Trimmed(control);
  // Nothing to do if a dialog just supplied the payer, the ID was not edited, it is blank or there
  // is no retriever; true lets the exit go on.
  if (payerFound_ || !payerChanged_ || id.empty() || !retrievePayer) return true;
  parties::TPayerSelection payer;
  bool filled = false;
  if (form_.core().settings.RestrictUB92MedAttToMedicare) {
    // MCA is tried before MEA, so an ID held under both gets MCA. The record is reset each time so
    // that no result of the first try survives into the second.
    for (const char* lob : {"MCA", "MEA"}) {
      payer = {};
      if (retrievePayer(id, lob, payer) && payer.Found) {
        FillPayer(payer);
        filled = true;
        break;
      }
    }
    // The typed ID stays but loses its line of business, so a code from the previous payer cannot
    // remain beside it.
    if (!filled) SetAndStore(Copy("PayerLOB"), "");
  } else if (!retrievePayer(id, "", payer)) {
    SetAndStore(Copy("PayerLOB"), "");
  } else if (payer.Found) {
    FillPayer(payer);
    filled = true;
  } else if (form_.core().settings.EnableNonUniqueForcedLookup && !GoingToButton()) {
    // The ID exists under several lines of business: the user picks one.
    SetAndStore(Copy("PayerLOB"), "");
    // payerChanged_ is still set on this way out, so leaving the field without a pick retrieves
    // the payer again.
    ForceLookup(control);
    return false;
  }
  if (filled) ProviderAutoFill();
  payerChanged_ = false;
  // Taken from the screen after the fill, so the baseline is what the fields really hold.
  lastPayerID_ = Trimmed(control);
  lastPayerLOB_ = Trimmed(Copy("PayerLOB"));
  return true;
}

bool MedValidation::ProvIDExit() {
  if (providerFound_ || !providerChanged_) return true;
  const std::string control = Copy("ProvID");
  const std::string number = Trimmed(control);
  // A sequence of 0 stands for no known provider. It is stored if the search fails, and
  // CheckPayerAndProvider later rejects it.
  std::int32_t recSeq = 0;
  if (!number.empty() && retrieveProvider) {
    parties::TProviderSelection p;
    // After an edit by hand the remembered sequence is 0, so the search goes by number, line of
    // business and payer. A true result without Found leads to the forced lookup.
    const bool any =
        retrieveProvider(lastProviderRecSeq_, number, Trimmed(Copy("PayerLOB")), Trimmed(Copy("PayerID")), p);
    if (any && p.Found) {
      recSeq = p.RecSeq;
    } else if (any && form_.core().settings.EnableNonUniqueForcedLookup && !GoingToButton()) {
      SetAndStore(Copy("ProvRecSeq"), "0");
      ForceLookup(control);
      return false;
    }
  }
  SetAndStore(Copy("ProvRecSeq"), std::to_string(recSeq));
  providerChanged_ = false;
  lastProviderID_ = number;
  lastProviderRecSeq_ = recSeq;
  return true;
}

bool MedValidation::PhysicianUPINExit(std::string_view control) {
  const bool therapist = control == "TherapistUPIN";
  std::string& remembered = therapist ? lastTherapistUPIN_ : lastPhysUPIN_;
  const std::string upin = Trimmed(control);
  // An unchanged UPIN is not retrieved, which keeps names corrected by hand from being overwritten
  // when the user merely passes through the field.
  if (upin.empty() || upin == remembered || !retrievePhysician) return true;
  parties::TUPINSelection p;
  if (!retrievePhysician(upin, p)) return true;
  if (p.Found) {
    FillPhysician(therapist, p);
    // Read back from the screen because FillPhysician may have cut the UPIN to the control's
    // length.
    remembered = Trimmed(control);
    return true;
  }
  if (!form_.core().settings.EnableNonUniqueForcedLookup) return true;
  ForceLookup(control);
  return false;
}

}  // namespace attachments::medical::validation
