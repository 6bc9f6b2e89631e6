/*
 * Builds the static control table of the medical attachment form, with the therapy, ambulance and
 * ESRD layouts side by side in one table. Build passes a single Builder through one function per
 * layout and then the button panel, and MedicalAttachmentControls keeps the finished table for the
 * rest of the run. Since the controls of all the types are present at once, GroupCopyOf and
 * PagesOf tell a caller which group copy and which pages go with a given type. The copy indexes
 * and page names used while building must therefore agree with what those two functions return.
 */
#include "attachments/medical/forms/med_form_controls.h"

#include <utility>

#include "attachments/medical/esrd_grid_controls.h"
#include "core/forms/control_tag.h"

namespace attachments::medical {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlSpec;
using fw::ControlTable;

namespace {

// Requested for each edit and memo added by Builder. The lookup handler is not part of it, because
// edit adds that one only to fields with a lookup kind.
constexpr unsigned kFieldHandlers = fw::hrEnter | fw::hrExit | fw::hrChange;

// Lookup kinds of the form's edits.
enum Lookup : int {
  // Has to stay zero: edit tests the kind for nonzero to decide on the lookup handler. The other
  // values go into the control tag, so renumbering one changes what readers of the tag see.
  lkNone = 0,
  lkPatientPcn = 1,
  lkPatientName = 2,
  lkPayer = 5,
  lkProvider = 9,
  lkDiagnosis = 15,
  lkPhysicianId = 17,
  lkPhysicianName = 18,
  lkTypeOfBill = 20,
  lkFacility = 36,
};

// One header edit of a group: name stem, label, field, class, width, lookup.
struct Field {
  // Joined to the group's prefix to form the control name: prefix "Amb" and stem "Trips" give
  // AmbTrips, with the label lblAmbTrips.
  std::string_view name;
  // When empty, no label control is made, but the edit keeps the grid place it would have had
  // beside one.
  std::string_view label;
  std::string_view field;
  ControlClass cls = ControlClass::Edit;
  // The date rows leave this at 0; the text and number rows below each give a width.
  int length = 0;
  int lookup = lkNone;
  bool birthDate = false;
  std::string_view mask{};
  // Last in the struct, so a row that sets it must also spell out lookup, birthDate and mask, as
  // the ambulance charges do.
  int decimals = 0;
};

constexpr ControlClass D = ControlClass::DateEdit;
constexpr ControlClass N = ControlClass::NumEdit;
constexpr ControlClass E = ControlClass::Edit;

// Gathers the controls in t, each naming its parent by string, so a misspelt parent is not caught
// by the compiler. Build moves t out at the end, which makes a Builder good for one table only.
class Builder {
 public:
  ControlTable t{std::string(kMedFormName)};

  void panel(std::string name, std::string parent, int row, int column, std::string caption = {}, int span = 1) {
    // A panel takes one grid row; span widens it over columns only.
    t.add({.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent),
           .place = {row, column, 1, span}, .caption = std::move(caption)});
  }
  void page(std::string_view pages, std::string_view name, std::string caption) {
    t.add({.name = std::string(name), .cls = ControlClass::Page, .parent = std::string(pages),
           .caption = std::move(caption)});
  }
  void label(std::string name, std::string parent, int row, int column, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent), .place = {row, column},
           .caption = std::move(caption)});
  }
  void button(std::string name, std::string parent, int row, int column, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Button, .parent = std::move(parent), .place = {row, column},
           .caption = std::move(caption), .handlers = fw::hrClick});
  }
  // A labelled edit bound to its header field through the master.
  void edit(const std::string& prefix, const std::string& parent, int row, int column, const Field& f) {
    // The label goes into the given column and the edit into the next, so a labelled field uses
    // two grid columns.
    if (!f.label.empty()) label("lbl" + prefix + std::string(f.name), parent, row, column, std::string(f.label));
    // Upper case is for plain edits; date and number edits keep their input as typed.
    const bool text = f.cls == E;
    t.add({.name = prefix + std::string(f.name), .cls = f.cls, .parent = parent, .tabOrder = ControlTable::kNextTabOrder,
           .place = {row, column + 1},
           .tag = core::forms::MakeControlTag(0, f.lookup, false, false, f.birthDate, false, false),
           .fieldName = std::string(f.field), .length = f.length, .decimals = f.decimals,
           .textCase = text ? fw::TextCase::Upper : fw::TextCase::Normal, .mask = std::string(f.mask),
           .handlers = kFieldHandlers | (f.lookup ? fw::hrLookup : 0u)});
  }
  // Edits two to a grid row.
  void edits(const std::string& prefix, const std::string& parent, int firstRow, std::initializer_list<Field> fields,
             int perRow = 2) {
    // Position counter over the whole list. With two per row, the fourth field has i = 3 and lands
    // in row firstRow + 1, label column 2, edit column 3. With one per row the column stays 0 and
    // each field gets its own row. Inserting a field shifts all those after it.
    int i = 0;
    for (const Field& f : fields) {
      edit(prefix, parent, firstRow + i / perRow, (i % perRow) * 2, f);
      ++i;
    }
  }
  // length 0: the character field's width.
  void memo(std::string name, std::string parent, int row, std::string_view field, int length = 0) {
    // Spans four columns, the width of two labelled edits side by side. No label is added here, so
    // a caller that wants one adds it separately.
    t.add({.name = std::move(name), .cls = ControlClass::Memo, .parent = std::move(parent),
           .tabOrder = ControlTable::kNextTabOrder, .place = {row, 0, 1, 4}, .fieldName = std::string(field),
           .length = length, .handlers = kFieldHandlers});
  }
};

// The patient and claim groups of one copy, and its audit button.
void PatientAndClaim(Builder& b, const GroupCopy& copy, const std::string& box) {
  // Runs once per group copy, so the same header fields, such as M_PTLNAME, appear in the table
  // three times under different control names. The prefix keeps the edits apart and the stem the
  // group boxes. A field added here turns up in all three layouts.
  const std::string p(copy.prefix), patient = std::string(copy.stem) + "Patient",
                    claim = std::string(copy.stem) + "Claim";
  b.panel(patient, box, 0, 0, " Patient Information ");
  b.edits(p, patient, 0,
          {{"PatLastName", "Last Name", "M_PTLNAME", E, 20, lkPatientName},
           {"PatFirstName", "First Name", "M_PTFNAME", E, 9, lkPatientName},
           {"PatMI", "MI", "M_PTMI", E, 1, lkPatientName},
           {"PatPCN", "Patient Control No.", "M_PCN", E, 20, lkPatientPcn},
           {"PatHIC", "HIC Number", "M_HIC", E, 19},
           {"PatMedRec", "Medical Record No.", "M_MEDREC", E, 18},
           {"PatDOB", "Date of Birth", "M_PTDOB", D, 0, lkNone, true},
           {"PatSex", "Sex", "M_PTSEX", E, 1}});
  b.panel(claim, box, 0, 1, " Claim Information ");
  // Ten fields fill rows 0 to 4. The last two, the provider sequence and the payer LOB, have empty
  // labels and share row 4, with edits in columns 1 and 3.
  b.edits(p, claim, 0,
          {{"ProvID", "Provider Number", "M_PROVID", E, 15, lkProvider},
           {"PayerID", "Payer ID", "M_PAYID", E, 9, lkPayer},
           {"TOB", "Type of Bill", "M_TOB", E, 3, lkTypeOfBill},
           {"ServFrom", "Service From", "M_SRVFRDT", D},
           {"ServThru", "Service Through", "M_SRVTODT", D},
           {"AdmitDate", "Admission Date", "M_ADMITDT", D},
           {"PrimDiag", "Primary Diagnosis", "M_PDIAG", E, 6, lkDiagnosis},
           {"ICNDCN", "ICN/DCN", "M_ICNDCN", E, 23},
           {"ProvRecSeq", "", "M_PROVRSQ", N, 8},
           {"PayerLOB", "", "M_PAYLOB", E, 3}});
  b.button("Btn" + p + "Audit", box, 0, 2, "Audit");
}

// Matched by index with kNarrativeFields and kNarrativeLengths. The loop in Therapy takes its
// count from this array, so a new narrative needs an entry at the same position in all three.
// Index 4, for example, gives tabProgressReport and MemoProgressReport on M_PRNARR with length
// 912.
constexpr std::pair<std::string_view, std::string_view> kNarratives[] = {
    {"MedicalHistory", "Medical History"},
    {"InitialAssessment", "Initial Assessment"},
    {"FunctionalGoals", "Functional Goals"},
    {"PlanOfTreatment", "Plan of Treatment"},
    {"ProgressReport", "Progress Report"},
    {"ContinuedTreatment", "Continued Treatment"},
    {"Justification", "Justification for Admission"},
    {"Symptoms", "Symptoms/Present Behavior"},
    {"DrugsAdministered", "Drugs Administered"},
};
constexpr std::string_view kNarrativeFields[] = {"M_MHNARR", "M_IANARR", "M_FGNARR", "M_PTNARR", "M_PRNARR",
                                                 "M_CTNARR", "M_JSNARR", "M_SBNARR", "M_DRGNARR"};
// The long narratives are memo fields of a fixed size; the drugs
// administered a character field of its own width.
constexpr int kNarrativeLengths[] = {456, 456, 456, 456, 912, 456, 456, 456, 0};

void Therapy(Builder& b) {
  b.page(kPageControl, kTherapyGeneralPage, "General Information");
  b.page(kPageControl, kTherapyTreatmentPage, "Treatment Details");
  b.page(kPageControl, kTherapyNarrativesPage, "Rehabilitation Narratives");
  const std::string general = "ScrollBoxTherapyGeneral";
  b.panel(general, std::string(kTherapyGeneralPage), 0, 0);
  PatientAndClaim(b, kGroupCopies[0], general);
  // The fields that only therapy has take an empty prefix, so their stems alone must be unique in
  // the whole table.
  b.edit("", general, 1, 0, {"RehabDiscipline", "Rehabilitation Discipline", "M_DISCPLN", E, 2});
  b.panel("grpTherapyTherapist", general, 2, 0, " Rehabilitation Therapist Information ");
  // The therapist and the attending physician use the same two lookup kinds; only the stems,
  // Therapist and Phys, tell their controls apart.
  b.edits("", "grpTherapyTherapist", 0,
          {{"TherapistLastName", "Last Name", "M_THLNAME", E, 20, lkPhysicianName},
           {"TherapistFirstName", "First Name", "M_THFNAME", E, 9, lkPhysicianName},
           {"TherapistMI", "MI", "M_THMI", E, 1, lkPhysicianName},
           {"TherapistUPIN", "UPIN", "M_THUPIN", E, 15, lkPhysicianId},
           {"TherapistDesignation", "Designation", "M_THDESIG", E, 7},
           {"TherapistSigDate", "Signature on POT", "M_THSIGDT", D}});
  b.panel("grpTherapyPhysician", general, 2, 1, " Attending Physician Information ");
  b.edits("", "grpTherapyPhysician", 0,
          {{"PhysLastName", "Last Name", "M_PYLNAME", E, 20, lkPhysicianName},
           {"PhysFirstName", "First Name", "M_PYFNAME", E, 9, lkPhysicianName},
           {"PhysMI", "MI", "M_PYMI", E, 1, lkPhysicianName},
           {"PhysUPIN", "UPIN", "M_PYUPIN", E, 15, lkPhysicianId},
           {"PhysSigDate", "Signature on POT", "M_PYSIGDT", D},
           {"PhysReferralDate", "Referral", "M_PYREFDT", D}});

  const std::string treatment = "ScrollBoxTherapyTreatment";
  b.panel(treatment, std::string(kTherapyTreatmentPage), 0, 0);
  b.panel("grpTherapyTreatment", treatment, 0, 0, " Rehabilitation Therapy Treatment Details ");
  // Twenty fields fill rows 0 to 9, and the order keeps date ranges on one line: the certification
  // dates at positions 10 and 11 share row 5, the prior hospitalization dates at 14 and 15 share
  // row 7. One field inserted ahead of them would split both pairs.
  b.edits("", "grpTherapyTreatment", 0,
          {{"OnsetDate", "Onset Date", "M_ONSETDT", D},
           {"StartOfCareDate", "Start of Care", "M_SOCDT", D},
           {"TreatmentDiag", "Treatment Diagnosis", "M_TRDIAG", E, 6, lkDiagnosis},
           {"TreatmentDescription", "Description", "M_TRNARR", E, 21},
           {"TotalVisits", "Total Visits", "M_VISITS", N, 4},
           {"FrequencyDuration", "Frequency/Duration", "M_FREQDUR", E, 6},
           {"ServiceStatus", "Continue/Discontinue", "M_SERVSTAT", E, 1},
           {"CertificationStatus", "Certification Status", "M_CERTSTAT", E, 1},
           {"Prognosis", "Prognosis", "M_PROGNOS", E, 1},
           {"PlanEstablishedDate", "Plan Established", "M_POTESTDT", D},
           {"CertFromDate", "Certification From", "M_POTFRDT", D},
           {"CertThruDate", "Certification Through", "M_POTTODT", D},
           {"LastCertDate", "Last Certification", "M_LSTCRTDT", D},
           {"RecentEventDate", "Most Recent Event", "M_EVENTDT", D},
           {"PriorHospFromDate", "Prior Hospitalization From", "M_PRHFRDT", D},
           {"PriorHospThruDate", "Prior Hospitalization Through", "M_PRHTODT", D},
           {"EstCompletionDate", "Estimated Completion", "M_ESTCOMP", D},
           {"RouteIM", "Route IM", "M_RTEADIM", E, 1},
           {"RouteIV", "Route IV", "M_RTEADIV", E, 1},
           {"RoutePO", "Route PO", "M_RTEADPO", E, 1}});

  const std::string narratives = "ScrollBoxTherapyNarratives";
  b.panel(narratives, std::string(kTherapyNarrativesPage), 0, 0);
  b.panel("grpTherapyNarratives", narratives, 0, 0, " Rehabilitation Narratives ");
  // A second page control nested inside the group box. It goes straight into the table because
  // Builder has no helper for this class.
  b.t.add({.name = std::string(kNarrativePages), .cls = ControlClass::PageControl, .parent = "grpTherapyNarratives",
           .place = {0, 0}});
  // Each narrative gets a tab of its own holding one memo, which is why they can all use row 0.
  for (std::size_t i = 0; i < std::size(kNarratives); ++i) {
    const std::string tab = "tab" + std::string(kNarratives[i].first);
    b.page(kNarrativePages, tab, std::string(kNarratives[i].second));
    b.memo("Memo" + std::string(kNarratives[i].first), tab, 0, kNarrativeFields[i], kNarrativeLengths[i]);
  }
}

void Ambulance(Builder& b) {
  b.page(kPageControl, kAmbulanceGeneralPage, "General Information");
  b.page(kPageControl, kAmbulancePickupPage, "Pickup/Destination/Remarks");
  const std::string general = "ScrollBoxAmbulanceGeneral";
  b.panel(general, std::string(kAmbulanceGeneralPage), 0, 0);
  // Index 1 must match what GroupCopyOf returns for the ambulance type.
  PatientAndClaim(b, kGroupCopies[1], general);
  // Spans two columns to lie under both the patient and the claim group of row 0.
  b.panel("grpAmbulanceGeneral", general, 1, 0, " General Ambulance Information ", 2);
  // The charges keep two decimals, while the miles are a whole number. Fifteen fields leave the
  // last, OtherCharges, alone in row 7.
  b.edits("Amb", "grpAmbulanceGeneral", 0,
          {{"Reason1", "Reason 1", "M_AMBRSN1", E, 3},
           {"Reason2", "Reason 2", "M_AMBRSN2", E, 3},
           {"Reason3", "Reason 3", "M_AMBRSN3", E, 3},
           {"Trips", "Trips", "M_TRIPS", E, 2},
           {"BaseCharge", "Base Charge", "M_BASECHG", N, 8, lkNone, false, {}, 2},
           {"CostPerMile", "Cost per Mile", "M_COSTPM", N, 7, lkNone, false, {}, 2},
           {"Miles", "Miles", "M_MILES", N, 4},
           {"CostMedSupplies", "Medical Supplies", "M_COSTMS", N, 7, lkNone, false, {}, 2},
           {"CostIV", "IV Supplies", "M_COSTIV", N, 7, lkNone, false, {}, 2},
           {"CostOxygen", "Oxygen", "M_COSTOX", N, 7, lkNone, false, {}, 2},
           {"CostID", "Disposable Supplies", "M_COSTID", N, 7, lkNone, false, {}, 2},
           {"TransferReason", "Transfer Reason", "M_TFRRSN", E, 3},
           {"BypassReason", "Bypass Reason", "M_BYPSRSN", E, 3},
           {"AirJustification", "Air Ambulance Reason", "M_AIRJUST", E, 3},
           {"OtherCharges", "Other Ancillary Charges", "M_OTHCHG", N, 7, lkNone, false, {}, 2}});

  const std::string pickup = "ScrollBoxAmbulancePickup";
  b.panel(pickup, std::string(kAmbulancePickupPage), 0, 0);
  b.panel("grpAmbulancePickup", pickup, 0, 0, " Pickup Information ");
  // One field per row here and in the destination group, because the two groups stand side by
  // side.
  b.edits("Amb", "grpAmbulancePickup", 0,
          {{"PickupAddress", "Address", "M_PUADDR", E, 18},
           {"PickupCity", "City", "M_PUCITY", E, 15},
           {"PickupState", "State", "M_PUST", E, 2},
           {"PickupZip", "ZIP", "M_PUZIP", E, 10, lkNone, false, kZipMask},
           {"PickupCode", "Code", "M_PICKUP", E, 3}},
          1);
  b.panel("grpAmbulanceDestination", pickup, 0, 1, " Destination Information ");
  b.edits("Amb", "grpAmbulanceDestination", 0,
          {{"DestName", "Facility Name", "M_DSTNM", E, 20, lkFacility},
           {"DestAddress", "Address", "M_DSTADDR", E, 18},
           {"DestCity", "City", "M_DSTCITY", E, 15},
           {"DestState", "State", "M_DSTST", E, 2},
           {"DestZip", "ZIP", "M_DSTZIP", E, 10, lkNone, false, kZipMask},
           {"DestCode", "Code", "M_DESTIN", E, 3}},
          1);
  b.label("lblAmbRemarks", pickup, 1, 0, "Remarks");
  // Passes no length, so the remarks take the width of their character field, as the drugs
  // administered do.
  b.memo("AmbRemarks", pickup, 2, "M_AMBNARR");
}

void Esrd(Builder& b) {
  // The doubled ampersand shows as a single one; alone it would mark a shortcut letter, as it does
  // in the button captions.
  b.page(kPageControl, kEsrdGeneralPage, "General Info && Lab Tests");
  b.page(kPageControl, kEsrdMedicalDocsPage, "Medical Documentation");
  const std::string general = "ScrollBoxEsrdGeneral";
  b.panel(general, std::string(kEsrdGeneralPage), 0, 0);
  PatientAndClaim(b, kGroupCopies[2], general);
  AddEsrdLabTestGrid(b.t, general);
  // Sits directly on its page, whereas the lab test grid shares a scroll box with the patient and
  // claim groups.
  AddEsrdMedDocGrid(b.t, std::string(kEsrdMedicalDocsPage));
}

void ButtonPanel(Builder& b) {
  const std::string p(kButtonPanel);
  // An empty parent puts the panel at the top level, in row 1 below the page control in row 0.
  b.panel(p, "", 1, 0);
  b.label("lblErrorMessage", p, 0, 0, "");
  b.button("BtnClose", p, 0, 1, "&Close");
  b.button("BtnSave", p, 0, 2, "&Save");
  b.button("BtnSaveWithErrors", p, 0, 3, "Save With &Errors");
  b.button("BtnErrorList", p, 0, 4, "Error List");
}

ControlTable Build() {
  Builder b;
  b.t.add({.name = std::string(kPageControl), .cls = ControlClass::PageControl, .place = {0, 0}});
  Therapy(b);
  Ambulance(b);
  Esrd(b);
  ButtonPanel(b);
  // The move is needed because a member of a local object is not moved implicitly on return; the
  // table would be copied.
  return std::move(b.t);
}

// Ties the part of a field name before the underscore to its table, so M_PCN belongs to BCMEDAT.
constexpr fw::LinkedPrefix kPrefixes[] = {{"M", 1, "BCMEDAT"}, {"ML", 2, "BCMEDATL"}};

}  // namespace

// Index into kGroupCopies, in step with the indexes that Therapy, Ambulance and Esrd pass to
// PatientAndClaim. A type that is neither therapy nor ambulance gets the ESRD copy.
int GroupCopyOf(AttachType type) { return IsTherapy(type) ? 0 : type == AttachType::Ambulance ? 1 : 2; }

// The lists are built on the first call and returned by reference, so callers may hold on to them.
// Each follows the order in which its pages were added, and the ESRD pages are again the fallback.
const std::vector<std::string_view>& PagesOf(AttachType type) {
  static const std::vector<std::string_view> therapy = {kTherapyGeneralPage, kTherapyTreatmentPage,
                                                        kTherapyNarrativesPage};
  static const std::vector<std::string_view> ambulance = {kAmbulanceGeneralPage, kAmbulancePickupPage};
  static const std::vector<std::string_view> esrd = {kEsrdGeneralPage, kEsrdMedicalDocsPage};
  return IsTherapy(type) ? therapy : type == AttachType::Ambulance ? ambulance : esrd;
}

std::string MedFormCaption(AttachType type) {
  // Therapy701 gives a caption ending in " (701)". A type without its own arm here would be
  // captioned ESRD.
  const char* what = type == AttachType::Therapy700   ? "700"
                     : type == AttachType::Therapy701 ? "701"
                     : type == AttachType::Ambulance  ? "Ambulance"
                                                      : "ESRD";
  return std::string(kMedFormCaption) + " (" + what + ")";
}

const ControlTable& MedicalAttachmentControls() {
  // Built on first use and then shared by all callers, who get a const reference that stays valid
  // until the program ends.
  static const ControlTable table = Build();
  return table;
}

fw::LinkedPrefixTable MedicalAttachmentPrefixes() { return kPrefixes; }

}  // namespace attachments::medical
