/*
 * Builds the control rows of the attachment pages from two tables: the kinds, which give the page,
 * the scroll box and the flag names, and a value list per kind, which gives the fields to edit.
 * AttachmentPageControls walks the kinds, puts the flag control on the page itself and, where the
 * kind has a scroll box, fills that box with two trigger flags and a label and control for each
 * value. A parent is pushed before its children. Nothing is created here; the caller gets plain
 * descriptions.
 */
#include "claims/professional/attachments/attachment_page_controls.h"

#include <string>

#include "claims/professional/attachments/attachment_kinds.h"
#include "core/forms/control_tag.h"

namespace claims::professional::attachments {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::TextCase;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
// The events wanted by each value control; hrLookup is added further down only for controls that
// have a look-up code.
constexpr unsigned kField = framework::hrEnter | framework::hrExit | framework::hrChange;
constexpr int kPhysicianById = 17, kClia = 37, kMammography = 38;

// One editable value of a page. The lists below fill it by position, so the order of the members
// matters; the defaults let a plain text field give just name, field and caption.
struct Value {
  const char* name;
  const char* field;
  const char* caption;
  ControlClass cls = ControlClass::Edit;
  int lookup = 0;
  int decimals = 0;
};

using C = ControlClass;

// Gives the values of a kind in layout order: moving an entry moves its control on the page. The
// lists are static, built together on the first call, so the returned reference stays valid.
const std::vector<Value>& ValuesOf(int kind) {
  static const std::vector<Value> amb = {
      {"AttAmbTransportType", "A_TRANSTYP", "Transport Type"},
      {"AttAmbTransportCode", "A_TRANSCDE", "Transport Reason"},
      {"AttAmbStretcher", "A_STRETCH", "Stretcher Needed?"},
      {"AttAmbBedBefore", "A_BEDBFR", "Bed Confined Before?"},
      {"AttAmbBedAfter", "A_BEDAFT", "Bed Confined After?"},
      {"AttAmbBedDuring", "A_BEDDUR", "Bed Confined During?"},
      {"AttAmbShock", "A_SHOCK", "In Shock?"},
      {"AttAmbEmergency", "A_EMERSIT", "Emergency Situation?"},
      {"AttAmbPhysRestraint", "A_PHYSREST", "Restrained?"},
      {"AttAmbVisibleHemorrhage", "A_VISHEM", "Visible Hemorrhaging?"},
      {"AttAmbServiceAvailable", "A_SERVAVL", "Service Available?"},
      {"AttAmbMedNecessity", "A_MEDNEC", "Medically Necessary?"},
      {"AttAmbHospitalAdmit", "A_HOSPADM", "Admitted to Hospital?"},
      {"AttAmbPatientCount", "A_PATCNT", "Patient Count"},
      {"AttAmbPatientWeight", "A_PATWGHT", "Patient Weight"},
      {"AttAmbMiles", "A_MILES", "Miles"},
      {"AttAmbPickupAddress1", "A_AMBPUAD1", "Pick-up Address 1"},
      {"AttAmbPickupAddress2", "A_AMBPUAD2", "Pick-up Address 2"},
      {"AttAmbPickupCity", "A_AMBPUCTY", "City"},
      {"AttAmbPickupState", "A_AMBPUST", "State"},
      {"AttAmbPickupZip", "A_AMBPUZIP", "Zip"},
      {"AttAmbPickupCountry", "A_AMBPUCNT", "Country"},
      {"AttAmbDropoffLocation", "A_AMBDOLOC", "Drop-off Location"},
      {"AttAmbDropoffAddress1", "A_AMBDOAD1", "Drop-off Address 1"},
      {"AttAmbDropoffAddress2", "A_AMBDOAD2", "Drop-off Address 2"},
      {"AttAmbDropoffCity", "A_AMBDOCTY", "City"},
      {"AttAmbDropoffState", "A_AMBDOST", "State"},
      {"AttAmbDropoffZip", "A_AMBDOZIP", "Zip"},
      {"AttAmbDropoffCountry", "A_AMBDOCNT", "Country"},
      {"AttAmbPurposeRoundTrip", "A_TRIPDSC", "Round Trip Purpose", C::Memo},
      {"AttAmbPurposeStretcher", "A_STRCDSC", "Stretcher Purpose", C::Memo}};
  static const std::vector<Value> cli = {
      {"AttCliCertificationNo", "A_CLIAIDNO", "CLIA Certification No.", C::Edit, kClia}};
  static const std::vector<Value> pod = {{"AttPodLastSeenDate", "A_LASTSEEN", "Date Last Seen", C::DateEdit},
                                         {"AttPodSuperProvUPIN", "A_PSUPRID", "Supervising Provider ID", C::Edit,
                                          kPhysicianById}};
  static const std::vector<Value> chi = {
      {"AttChiInitialTreatDate", "A_INITTRDT", "Initial Treatment Date", C::DateEdit},
      {"AttChiLastXrayDate", "A_LSTXRYDT", "Last X-Ray Date", C::DateEdit},
      {"AttChiXrayAvailable", "A_XRAYIND", "X-Rays Available?"},
      {"AttChiNatureOfCondition", "A_NATURCND", "Nature of Condition"},
      {"AttChiManifestDate", "A_MANFSTDT", "Acute Manifestation Date", C::DateEdit},
      {"AttChiSymptomDesc", "A_CHIRDSC", "Symptom Description", C::Memo}};
  static const std::vector<Value> mam = {
      {"AttMamCertificationNo", "A_MAMCERT", "Mammography Certification No.", C::Edit, kMammography}};
  // The 0 before the decimals stands for no look-up; it has to be written out because the
  // initializers are positional.
  static const std::vector<Value> epo = {{"AttEpoTestDate", "A_HGBHCTDT", "Hemoglobin/Hematocrit Date", C::DateEdit},
                                         {"AttEpoHemoglobin", "A_HGBRSLT", "Hemoglobin", C::NumEdit, 0, 1},
                                         {"AttEpoHematocrit", "A_HCTRSLT", "Hematocrit", C::NumEdit, 0, 1},
                                         {"AttEpoPatientWeight", "A_EPOPATWT", "Patient Weight", C::NumEdit},
                                         {"AttEpoDosage", "A_DOSAGE", "Dosage", C::NumEdit},
                                         {"AttEpoCreatinineDate", "A_CREADT", "Creatinine Date", C::DateEdit},
                                         {"AttEpoCreatinine", "A_CREARSLT", "Creatinine", C::NumEdit, 0, 1}};
  static const std::vector<Value> lpt = {
      {"AttLptAttendPhysUPIN", "A_ATTPHYS", "Attending Physician ID", C::Edit, kPhysicianById},
      {"AttLptLastSeenDate", "A_PTLASTDT", "Date Last Seen", C::DateEdit},
      {"AttLptPlanOnFile", "A_PLANFILE", "Plan on File?"}};
  static const std::vector<Value> den = {
      {"AttDenToothNo1", "A_TOOTHNUM", "Tooth 1"},          {"AttDenToothSurface1", "A_TOOTHSRF", "Surface"},
      {"AttDenToothNo2", "A_TOOTHNM2", "Tooth 2"},          {"AttDenToothSurface2", "A_TOOTHSF2", "Surface"},
      {"AttDenToothNo3", "A_TOOTHNM3", "Tooth 3"},          {"AttDenToothSurface3", "A_TOOTHSF3", "Surface"},
      {"AttDenToothNo4", "A_TOOTHNM4", "Tooth 4"},          {"AttDenToothSurface4", "A_TOOTHSF4", "Surface"},
      {"AttDenQuadrant1", "A_QUADRANT", "Quadrant 1"},      {"AttDenQuadrant2", "A_QUADRNT2", "Quadrant 2"},
      {"AttDenQuadrant3", "A_QUADRNT3", "Quadrant 3"},      {"AttDenQuadrant4", "A_QUADRNT4", "Quadrant 4"},
      {"AttDenQuadrant5", "A_QUADRNT5", "Quadrant 5"},      {"AttDenOrthoTreatment", "A_ORTHOIND", "Orthodontic?"},
      {"AttDenTreatMonthsTotal", "A_TREATTOT", "Months Total"},
      {"AttDenTreatMonthsLeft", "A_TREATREM", "Months Remaining"},
      {"AttDenPlacementStatus", "A_PLACSTAT", "Prosthesis Placement"},
      {"AttDenPriorPlacementDate", "A_PRIPLCDT", "Prior Placement Date", C::DateEdit},
      {"AttDenEstimateDate", "A_PRIESTDT", "Estimate Date", C::DateEdit},
      {"AttDenTreatStartDate", "A_TRTSTRDT", "Treatment Start", C::DateEdit},
      {"AttDenTreatDoneDate", "A_TRTCMPDT", "Treatment Done", C::DateEdit},
      {"AttDenApplianceDate", "A_APPLNCDT", "Appliance Placed", C::DateEdit},
      {"AttDenReplacementDate", "A_REPLCMDT", "Replacement Date", C::DateEdit}};
  // A static empty list, since the function returns a reference and a temporary would be gone by
  // the time the caller walks it.
  static const std::vector<Value> none;
  switch (kind) {
    case kAmb: return amb;
    case kCli: return cli;
    case kPod: return pod;
    case kChi: return chi;
    case kMam: return mam;
    case kEpo: return epo;
    case kLpt: return lpt;
    case kDen: return den;
    default: return none;
  }
}

// Describes a one-character, upper-case edit control bound to a flag field. It sets no caption,
// place or handlers, so those keep the defaults of ControlSpec. The group goes into the tag and
// tells the page's flag control, group 0, from the trigger flags in the scroll box.
ControlSpec Hidden(std::string name, std::string parent, std::string field, int group) {
  return {.name = std::move(name), .cls = ControlClass::Edit, .parent = std::move(parent),
          .tag = MakeControlTag(group, 0), .linkedField = std::move(field), .length = 1,
          .textCase = TextCase::Upper};
}

}  // namespace

std::vector<ControlSpec> AttachmentPageControls() {
  std::vector<ControlSpec> out;
  // The kinds come in table order, so the rows of one page stay together in the result.
  for (const AttachmentKind& k : AttachmentKinds()) {
    const std::string page(k.page);
    // The flag control sits directly on the page and not in the scroll box, because HSP and CMN
    // have a flag but no box. CPO has neither and so adds no rows at all.
    if (!k.flagControl.empty()) out.push_back(Hidden(std::string(k.flagControl), page, std::string(k.flagField), 0));
    // From here on a box is needed as parent; this also keeps kinds without a value list from
    // reaching ValuesOf.
    if (k.scrollBox.empty()) continue;
    const std::string box(k.scrollBox);
    out.push_back({.name = box, .cls = ControlClass::Panel, .parent = page, .place = {0, 0, 1, 8}});
    // Yields names such as A_AMB_FLG1. FlagField in attachment_triggers.cpp builds the same names
    // to fill these fields, so both must change together.
    const std::string code = std::string("A_") + std::string(k.code);
    out.push_back(Hidden(std::string(k.flag1Control), box, code + "_FLG1", kAttachmentGroup));
    out.push_back(Hidden(std::string(k.flag2Control), box, code + "_FLG2", kAttachmentGroup));
    int at = 0;
    for (const Value& v : ValuesOf(k.kind)) {
      // Two values share a row, each taking a label column and a control column. The fifth value
      // has at = 4, giving row 2, label in column 0 and control in column 1; the sixth has at = 5,
      // giving row 2 with columns 2 and 3.
      const int row = at / 2, column = (at % 2) * 2;
      ++at;
      // The label is named after its control with the prefix lbl, so value names must be unique
      // across the pages for both names to be unique.
      out.push_back({.name = std::string("lbl") + v.name, .cls = ControlClass::Label, .parent = box,
                     .place = {row, column}, .caption = v.caption});
      // Only plain edits are forced to upper case; memo, date and number controls keep what is
      // typed. The look-up code goes into the tag and, when it is not 0, also switches on the
      // look-up event.
      out.push_back({.name = v.name, .cls = v.cls, .parent = box, .tabOrder = kNext, .place = {row, column + 1},
                     .tag = MakeControlTag(kAttachmentGroup, v.lookup), .linkedField = v.field, .decimals = v.decimals,
                     .textCase = v.cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
                     .handlers = kField | (v.lookup ? framework::hrLookup : 0u)});
    }
  }
  return out;
}

}  // namespace claims::professional::attachments
