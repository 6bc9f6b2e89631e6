/*
 * Holds the state of the eligibility list's advanced filter form, apart from any widgets. A static
 * table describes the controls, and the form keeps their texts and dates under the same names.
 * Load and Read carry a set of filter values in and out, while EnterThruDate and Lookup fill
 * fields in response to the user. Lookups go through the AdvancedFilterLookups object passed at
 * construction, which is held by reference and must outlive the form.
 */
#include "eligibility/advanced/elig_adv_select.h"

#include "core/forms/control_tag.h"

namespace eligibility::advanced {

namespace {

using claims::operations::list::advanced::parties::TPatientSelection;
using claims::operations::list::advanced::parties::TPatientSelectionOptions;
using claims::operations::list::advanced::parties::TPayerSelection;
using claims::operations::list::advanced::parties::TPayerSelectionOptions;

// Strips blanks and control characters at both ends. The unsigned cast keeps bytes above 127 from
// counting as negative and being stripped as well.
std::string Trim(std::string s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  return s.substr(i);
}

// Returns null for a name that is not in the table; the pointer stays valid because the table is
// static.
const AdvControlSpec* Find(std::string_view name) {
  for (const AdvControlSpec& c : EligAdvSelectControls())
    if (name == c.name) return &c;
  return nullptr;
}

// Sets the flag for the length of a scope and clears it on every way out, early returns and
// exceptions included.
struct Flag {
  explicit Flag(bool& f) : f_(f) { f_ = true; }
  ~Flag() { f_ = false; }
  bool& f_;
};

}  // namespace

std::span<const AdvControlSpec> EligAdvSelectControls() {
  static const AdvControlSpec controls[] = {
      {"CSelPatientPCN", AdvControlKind::Edit, 20, core::forms::MakeControlTag(0, 1), "Patient PCN:"},
      {"CSelFromName", AdvControlKind::Edit, 60, core::forms::MakeControlTag(0, 2), "Patient Last,First Name:"},
      {"CSelThruName", AdvControlKind::Edit, 60, core::forms::MakeControlTag(0, 2), "to"},
      {"CSelPayerID", AdvControlKind::Edit, 9, core::forms::MakeControlTag(0, 3), "Payer ID:"},
      {"CSelEntryFromDate", AdvControlKind::DateEdit, 0, 0, "Entry Date:"},
      {"CSelEntryThruDate", AdvControlKind::DateEdit, 0, 0, "to"},
      {"CSelSubmitFromDate", AdvControlKind::DateEdit, 0, 0, "Submission Date:"},
      {"CSelSubmitThruDate", AdvControlKind::DateEdit, 0, 0, "to"},
      {"CSelUserID", AdvControlKind::Edit, 10, 0, "User ID:"},
      {"chkInvertFilter", AdvControlKind::CheckBox, 0, 0, ""},
  };
  return controls;
}

// An unknown control gives 0, which Lookup treats as having no lookup.
int LookupKindOf(std::string_view control) {
  const AdvControlSpec* c = Find(control);
  return c ? core::forms::GetControlTagValue(c->tag, 1) : 0;
}

EligAdvSelectForm::EligAdvSelectForm(bool institutional,
                                     claims::operations::list::advanced::AdvancedFilterLookups& lookups)
    : institutional_(institutional), lookups_(lookups) {
  // Read fetches fields with at(), which throws for a missing name, so every field is given a
  // value before the form can be used.
  Clear();
}

void EligAdvSelectForm::Load(const EligListAdvancedValues& v) {
  Text("CSelPatientPCN") = v.patientPcn;
  Text("CSelFromName") = v.fromName;
  Text("CSelThruName") = v.thruName;
  Text("CSelPayerID") = v.payerId;
  Text("CSelUserID") = v.userId;
  Date("CSelEntryFromDate") = v.entryFrom;
  Date("CSelEntryThruDate") = v.entryThru;
  Date("CSelSubmitFromDate") = v.submitFrom;
  Date("CSelSubmitThruDate") = v.submitThru;
  invert = v.invert;
}

EligListAdvancedValues EligAdvSelectForm::Read() const {
  EligListAdvancedValues v;
  auto text = [this](const char* n) { return texts_.at(n); };
  // Zero and negative dates both mean no date and are returned as 0.
  auto date = [this](const char* n) { return dates_.at(n) > 0 ? dates_.at(n) : 0; };
  v.patientPcn = text("CSelPatientPCN");
  v.fromName = text("CSelFromName");
  v.thruName = text("CSelThruName");
  v.payerId = text("CSelPayerID");
  v.userId = text("CSelUserID");
  v.entryFrom = date("CSelEntryFromDate");
  v.entryThru = date("CSelEntryThruDate");
  v.submitFrom = date("CSelSubmitFromDate");
  v.submitThru = date("CSelSubmitThruDate");
  v.invert = invert;
  return v;
}

void EligAdvSelectForm::Clear() { Load({}); }

// Copies the from date into its empty thru date and tells whether it did. An existing thru date is
// kept, and an empty from date leaves nothing to copy.
bool EligAdvSelectForm::EnterThruDate(std::string_view control) {
  const std::string from = control == "CSelEntryThruDate"    ? "CSelEntryFromDate"
                           : control == "CSelSubmitThruDate" ? "CSelSubmitFromDate"
                                                             : "";
  // The empty check comes first so that Date is not asked about a control that is no thru date.
  if (from.empty() || Date(control) > 0 || Date(from) <= 0) return false;
  Date(control) = Date(from);
  return true;
}

bool EligAdvSelectForm::Lookup(std::string_view control) {
  const int kind = LookupKindOf(control);
  // Refuses a second lookup while one is still running, for instance when the dialog lets further
  // events reach the form.
  if (kind == 0 || lookupRunning_) return false;
  Flag running(lookupRunning_);
  if (kind == 1 || kind == 2) {
    TPatientSelectionOptions o;
    o.SortOrder = kind == 1 ? 1 : 0;
    // The patient dialog starts from the entered PCN even when the lookup was opened from a name
    // field.
    o.StartPCN = Trim(Text("CSelPatientPCN"));
    TPatientSelection patient;
    // The patient dialog always shows its institutional layout here.
    if (!lookups_.SelectPatient(true, o, patient)) return false;
    if (kind == 1) {
      Text(control) = Trim(patient.PCN);
      return true;
    }
    const std::string name = Trim(patient.LastName) + "," + Trim(patient.FirstName);
    if (control == "CSelFromName") Text("CSelFromName") = name;
    // A lookup from the from field also fills a blank thru name, making a range of one patient; a
    // thru name already entered stays. A lookup from the thru field leaves the from name alone.
    if (control == "CSelThruName" || Trim(Text("CSelThruName")).empty()) Text("CSelThruName") = name;
    return true;
  }
  // Kinds other than 1 and 2 arrive here and select a payer, for either institutional or
  // professional use, never both.
  TPayerSelectionOptions o;
  o.Institutional = institutional_;
  o.Professional = !institutional_;
  o.SortOrder = 1;
  o.StartPayerID = Trim(Text(control));
  TPayerSelection payer;
  // Without a selection the field keeps its text and the caller gets false.
  if (!lookups_.SelectReferencePayer(o, payer)) return false;
  Text(control) = Trim(payer.PayerID);
  return true;
}

}  // namespace eligibility::advanced
