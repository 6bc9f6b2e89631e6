/*
 * Lays out the quick request form as one table of controls and answers lookups on it for the form.
 * Build runs once, on the first call of EligReqEntryLiteControls, and the order of its calls sets
 * the tab order. A control with a field name is one the form stores into the request row. The
 * hidden edits have field names too, but ShownControlOf gives a visible box to stand for them in
 * the error list. LiteScreenPosition turns container and tab order into one number, so findings
 * can be sorted and stepped through in screen order.
 */
#include "eligibility/quick/form/quick_controls.h"

#include <string>

#include "core/forms/control_tag.h"

namespace eligibility::quick {

namespace fw = claims::framework;
using fw::ControlClass;
using fw::ControlSpec;

namespace {

constexpr unsigned kField = fw::hrEnter | fw::hrExit | fw::hrChange;

// One counter serves the boxes, edits and buttons, so inserting a call in Build renumbers what
// follows. The four boxes take 0 to 3, the two eligibility dates 4 and 5, SubMemberID 6, and the
// count ends with BtnClose at 23. Labels, panels and hidden edits take no number.
struct Builder {
  fw::ControlTable t{std::string(kLiteFormName)};
  int next = 0;

  void panel(std::string name, std::string parent, int row, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent),
           .place = {row, 0, 1, 8}, .caption = std::move(caption)});
  }
  void label(std::string name, std::string parent, int row, int column, std::string caption, int span = 1) {
    t.add({.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
           .place = {row, column, 1, span}, .caption = std::move(caption)});
  }
  // A box has no field name, so StoreControl and ValidateField turn it away. Its choice reaches
  // the row through hidden edits.
  void combo(std::string name, int row) {
    t.add({.name = std::move(name), .cls = ControlClass::ComboBox, .parent = {}, .tabOrder = next++,
           .place = {row, 1, 1, 5}, .handlers = fw::hrEnter | fw::hrExit | fw::hrChange});
  }
  // The futureDate flag ends up in the tag, where LocalChecks tests for tsFutureDateAllowed. Upper
  // case applies to plain edits alone; date edits pass length 0.
  void edit(std::string name, std::string parent, int row, int column, std::string field, int length,
            ControlClass cls = ControlClass::Edit, bool futureDate = false, int span = 1) {
    t.add({.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = next++,
           .place = {row, column, 1, span},
           .tag = core::forms::MakeControlTag(0, 0, false, false, false, futureDate, false),
           .fieldName = std::move(field), .length = length,
           .textCase = cls == ControlClass::Edit ? fw::TextCase::Upper : fw::TextCase::Normal,
           .handlers = kField});
  }
  // Tab order -1 keeps a hidden edit out of the row navigation, and it has no handlers. The field
  // name still brings it into the save.
  void hidden(std::string name, std::string field, int length, ControlClass cls = ControlClass::Edit) {
    t.add({.name = std::move(name), .cls = cls, .parent = {}, .tabOrder = -1, .place = {9, 0},
           .fieldName = std::move(field), .length = length,
           .textCase = cls == ControlClass::Edit ? fw::TextCase::Upper : fw::TextCase::Normal});
  }
  void button(std::string name, int column, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Button, .parent = {}, .tabOrder = next++,
           .place = {8, column}, .caption = std::move(caption), .handlers = fw::hrClick});
  }
};

fw::ControlTable Build() {
  Builder b;
  b.label("lblPayer", "", 0, 0, "Payer");
  b.combo("cbPayer", 0);
  b.label("lblProvider", "", 1, 0, "Provider");
  b.combo("cbProvider", 1);
  b.label("lblEligibilityType", "", 2, 0, "Eligibility Type");
  b.combo("cbEligibilityType", 2);
  b.label("lblFacilityType", "", 3, 0, "Facility Type");
  b.combo("cbFacilityType", 3);
  b.label("lblEligDates", "", 4, 0, "Eligibility/Benefit Dates");
  b.label("lblEligDateFrom", "", 4, 1, "From:");
  // Both eligibility dates pass true for futureDate, since a request may ask about days to come.
  // The birthdates leave it false.
  b.edit("PatSubEligDateFrom1", "", 4, 2, "E_SBDTFR01", 0, ControlClass::DateEdit, true);
  b.label("lblEligDateThru", "", 4, 3, "To:");
  b.edit("PatSubEligDateThru1", "", 4, 4, "E_SBDTTH01", 0, ControlClass::DateEdit, true);

  // The parent name must equal the group constant, because LiteScreenPosition compares the two.
  // Rows start again at 0 inside the group.
  std::string g(kSubscriberGroup);
  b.panel(g, "", 5, " Subscriber Information ");
  b.label("lblSubMemberID", g, 0, 0, "Member ID");
  b.edit("SubMemberID", g, 0, 1, "E_SBID01", 50, ControlClass::Edit, false, 3);
  b.label("lblSubName", g, 1, 0, "Last/First/MI");
  b.edit("SubLastName", g, 1, 1, "E_SBLNAME", 60);
  b.edit("SubFirstName", g, 1, 2, "E_SBFNAME", 35);
  b.edit("SubMI", g, 1, 3, "E_SBMI", 25);
  b.label("lblSubNameSuffix", g, 1, 4, "Name Suffix");
  b.edit("SubNameSuffix", g, 1, 5, "E_SBSUFX", 10);
  b.label("lblSubPatientRel", g, 2, 0, "Relationship");
  b.edit("SubPatientRel", g, 2, 1, "E_SBPTREL", 2);
  b.label("lblSubPatientRelNote", g, 2, 2, "(Patient to Subscriber)");
  b.label("lblSubGender", g, 2, 3, "Gender");
  b.edit("SubGender", g, 2, 4, "E_SBGEN", 1);
  b.label("lblSubDOB", g, 3, 0, "Birthdate");
  b.edit("SubDOB", g, 3, 1, "E_SBDOB", 0, ControlClass::DateEdit);

  g = std::string(kPatientGroup);
  b.panel(g, "", 6, " Patient Information ");
  b.label("lblPatName", g, 0, 0, "Last/First/MI");
  b.edit("PatLastName", g, 0, 1, "E_PTLNAME", 60);
  b.edit("PatFirstName", g, 0, 2, "E_PTFNAME", 35);
  b.edit("PatMI", g, 0, 3, "E_PTMI", 25);
  b.label("lblPatNameSuffix", g, 0, 4, "Name Suffix");
  b.edit("PatNameSuffix", g, 0, 5, "E_PTSUFX", 10);
  b.label("lblPatGender", g, 1, 0, "Gender");
  b.edit("PatGender", g, 1, 1, "E_PTGEN", 1);
  b.label("lblPatDOB", g, 1, 2, "Birthdate");
  b.edit("PatDOB", g, 1, 3, "E_PTDOB", 0, ControlClass::DateEdit);

  // These names are repeated in ShownControlOf and in the LiteForm constructor; a rename has to
  // reach all three places.
  b.hidden("InfoSrcLOB", "E_LOB", 3);
  b.hidden("InfoSrcPrimaryID", "E_ISID01", 30);
  b.hidden("InfoSrcOrgName", "E_ISORGNM", 35);
  b.hidden("InfoRcvrProvRec", "E_IRIDSEQ", 8, ControlClass::NumEdit);
  b.hidden("InfoRcvrPrimaryID", "E_IRID01", 30);
  b.hidden("InfoRcvrPrimaryIDType", "E_IRIDQ01", 2);
  b.hidden("EligServiceType", "E_SVTYPE", 2);
  b.hidden("EligFacilityType", "E_FACTYPE", 2);

  b.t.add({.name = "lblErrorMessage", .cls = ControlClass::Label, .parent = {}, .place = {7, 0, 1, 8}});
  b.button("BtnSave", 2, "&Save");
  b.button("BtnSaveWithErrors", 3, "Save With &Errors");
  b.button("BtnErrorList", 4, "Error List");
  b.button("BtnClose", 5, "&Close");
  // The table is a member of b, which a plain return would copy; the move avoids that.
  return std::move(b.t);
}

// Both kinds use the single prefix "E"; the table name is what differs.
constexpr fw::LinkedPrefix kInstitutional[] = {{"E", 1, "BCELGRQ"}};
constexpr fw::LinkedPrefix kProfessional[] = {{"E", 1, "BSELGRQ"}};

}  // namespace

// The table lives until the program ends, so the form may keep pointers to its entries, as
// SaveRoutine does while it runs.
const fw::ControlTable& EligReqEntryLiteControls() {
  static const fw::ControlTable table = Build();
  return table;
}

fw::LinkedPrefixTable LitePrefixes(const document::RequestKind& kind) {
  return kind.Institutional ? fw::LinkedPrefixTable(kInstitutional) : fw::LinkedPrefixTable(kProfessional);
}

// For other controls the argument itself comes back, so the result lasts no longer than the
// caller's text.
std::string_view ShownControlOf(std::string_view control) {
  if (control == "InfoSrcLOB" || control == "InfoSrcPrimaryID" || control == "InfoSrcOrgName") return "cbPayer";
  if (control == "InfoRcvrProvRec" || control == "InfoRcvrPrimaryID" || control == "InfoRcvrPrimaryIDType")
    return "cbProvider";
  if (control == "EligServiceType") return "cbEligibilityType";
  if (control == "EligFacilityType") return "cbFacilityType";
  return control;
}

// SubMemberID in the subscriber group gives 2,000,000 + 6 = 2,000,006, and PatLastName gives
// 3,000,014. EligServiceType is first turned into cbEligibilityType and gives 1,000,002. The bases
// lie far enough apart that tab order decides just within a container. An unknown name gives
// 999,000,000 and sorts last.
std::int64_t LiteScreenPosition(std::string_view control) {
  const fw::ControlSpec* c = EligReqEntryLiteControls().find(ShownControlOf(control));
  if (!c) return 999'000'000;
  const std::int64_t base = c->parent.empty()               ? 1'000'000
                            : c->parent == kSubscriberGroup ? 2'000'000
                            : c->parent == kPatientGroup    ? 3'000'000
                                                            : 999'000'000;
  return base + c->tabOrder;
}

}  // namespace eligibility::quick
