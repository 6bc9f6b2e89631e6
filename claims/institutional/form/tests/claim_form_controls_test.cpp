/*
 * Checks the control table of the institutional claim form without opening a window. The tests
 * read one table through T() and work at two levels. The broad ones hand the whole table to shared
 * framework helpers, together with the field prefixes, a list of bindings or a list of control
 * names built here. The narrow ones look up single controls and compare their page, binding, tag
 * values and handler bits with expected values written out by hand, so an intended change to one
 * of those controls has to be made here too.
 */
#include "claims/institutional/form/claim_form_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "claims/framework/linked_field.h"
#include "claims/institutional/form/claim_form.h"
#include "claims/framework/tests/sample_forms.h"
#include "core/forms/control_tag.h"

namespace claims::institutional::form {
namespace {

using framework::ControlClass;
const framework::ControlTable& T() { return InstitutionalClaimControls(); }

// No control is named here: the whole table goes to the helper with the field prefixes and the
// header table's name, so a control added to the form needs no change to this test.
TEST(InstitutionalClaimControls, PassTheTableCheckAgainstTheInstalledStructures) {
  framework::testing::ExpectControlTablePasses(T(), framework::InstitutionalPrefixes(), "BCCLAIM");
}

// A typed control that disagrees with its field would let the user key more than the field can
// store, or stop the user short of its full length.
TEST(InstitutionalClaimControls, TypedControlsTakeTheirFieldsDecimalsAndWidths) {
  framework::testing::ExpectTypedWidthsAgreeWithFields(T(), framework::InstitutionalPrefixes(), "BCCLAIM");
}

// The fields the claim document gives the form to edit: the header's
// patient, stay, diagnoses, procedures, physicians, facility, miscellaneous,
// form locator and home-health fields with the claim totals; every payer
// field the form sets or the user keys; every line field; the codes; and
// the names of the physician roles kept in the name rows.
std::vector<std::string> FormBindings() {
  using framework::testing::AddNumbered;
  // The list is kept by hand, so a field newly bound by the document is checked only once it is
  // added here. Entries carry no row number: "CD_CODE,C" stands for the field and its code type,
  // while a single control's binding also names the row, as in CD_CODE(16),C.
  std::vector<std::string> f = {
      "C_TOTUNITS", "C_TOTCHGS", "C_TOTNCOV", "C_PAYREC", "C_EAMTDUE", "C_COBIND", "C_LOB", "C_PCN", "C_TOB",
      "C_FEDTAX", "C_PATLNAME", "C_PATFNAME", "C_PATINIT", "C_PATGEN", "C_PATADDR1", "C_PATADDR2", "C_PATCITY",
      "C_PATSTATE", "C_PATZIP", "C_PATCNTRY", "C_PATPHONE", "C_PATDOB", "C_PATSEX", "C_PATMSTAT", "C_MEDREC",
      "C_SERVFROM", "C_SERVTHRU", "C_ADMDATE", "C_ADMHOUR", "C_DISHOUR", "C_ADMTYPE", "C_ADMSRCE", "C_PATSTAT",
      "C_FL1", "C_FL2", "C_FL38", "C_REMARKS",
      // Diagnoses, procedures and physicians.
      "C_PDIAG", "C_ECODE", "C_ADIAG", "C_ADIAGTP", "C_PDIAGVS", "C_ODIAGVS", "C_ADIAGVS", "C_RSNVSTVS",
      "C_ECODEVS", "C_PPROCVS", "C_OPROCCVS", "C_PPROCCD", "C_PPROCDT", "C_CDMETHOD", "C_ATTENDLN", "C_OPERPLN",
      "C_OTHER1LN", "C_ATTENDFN", "C_OPERPFN", "C_OTHER1FN", "C_ATTENDMI", "C_OPERPMI", "C_OTHER1MI",
      "C_ATTENDSX", "C_OPERPSX", "C_OTHER1SX", "C_DRG", "C_POATYPE", "C_NPIEXPT", "C_HHTRIGR",
      // Facility, miscellaneous and the alternate form locators.
      "C_FACNAME", "C_FACADD1", "C_FACADD2", "C_FACCITY", "C_FACST", "C_FACZIP", "C_FACCNTRY", "C_FACTP",
      "C_FACID", "C_FACIDTP", "C_FACTAXID", "C_FACTAXTP", "C_FACNPI", "C_DELRSNCD", "C_ACCSTATE", "C_TAG",
      "C_EPREFIND", "C_EPREFCD1", "C_EPREFCD2", "C_EPREFCD3", "C_FL11", "C_FL31", "C_FL56", "C_FL57", "C_FL78",
      "C_04FL7", "C_04FL30", "C_04FL37", "C_04FL68", "C_04FL73", "C_04FL75",
      // Home health.
      "C_SOC", "C_CERTFR", "C_CERTTO", "C_SPROCDT", "C_PDIAGDT", "C_VERBSOC", "C_PHYLSAW", "C_PHYLCON",
      "C_ADMITHH", "C_DSCHRGHH", "C_SPROCCD", "C_PRGNOSIS", "C_1861J1", "C_MEDCOVER", "C_CRTRECMO", "C_FACILITY",
      // The payers.
      "CP_PAYID", "CP_PAYLOB", "CP_PAYNAME", "CP_PADDR1", "CP_PADDR2", "CP_PCITY", "CP_PSTATE", "CP_PZIP",
      "CP_PAYSRCE", "CP_PROVID", "CP_PROVREC", "CP_PROVNPI", "CP_PROVSOF", "CP_PRVASSN", "CP_PAYREC",
      "CP_EAMTDUE", "CP_LNAME", "CP_FNAME", "CP_INIT", "CP_SUFX", "CP_PATREL", "CP_CERT", "CP_PATID", "CP_SEX",
      "CP_DOB", "CP_IADDR1", "CP_IADDR2", "CP_ICITY", "CP_ISTATE", "CP_IZIP", "CP_ICNTRY", "CP_GROUPNM",
      "CP_GROUPNO", "CP_EMPSTAT", "CP_ENAME", "CP_RELINFO", "CP_ASNBEN", "CP_TRAUTH", "CP_TRAUTH2", "CP_TRAUTH3",
      "CP_TRAUTP", "CP_TRAUTP2", "CP_TRAUTP3", "CP_AUTHNO1", "CP_AUTHNO2", "CP_AUTHNO3", "CP_ICNDCN", "CP_ADJDT",
      // The lines.
      "L_REVCD", "L_HCPCS", "L_RATE", "L_SERVDATE", "L_SERVTHRU", "L_UNITS", "L_TOTCHGS", "L_NCOVCHGS", "L_FL49",
      "L_PROCTYP", "L_UNITSTYP", "L_LNREF", "L_ASSESSDT", "L_PROCDSC", "L_NDCODE", "L_NDUNITS", "L_NDCCOST",
      "L_NDUNTYP", "L_SCRPTNO", "L_SCRPTTYP", "L_SERVTAX", "L_FACTAX",
      // The codes.
      "CD_CODE,C", "CD_CODE,O", "CD_DATE,O", "CD_CODE,S", "CD_DATE,S", "CD_DATE2,S", "CD_CODE,V", "CD_AMOUNT,V"};
  AddNumbered(f, "C_ODIAG", 1, 24);
  // Numbering starts at 2 because the first of these fields has no number; it is the plain C_ECODE
  // in the list above.
  AddNumbered(f, "C_ECODE", 2, 12);
  AddNumbered(f, "C_RSNVST", 1, 3);
  AddNumbered(f, "C_OPROCCD", 1, 9);
  AddNumbered(f, "C_OPROCDT", 1, 9);
  // From 10 on the stem loses its last letter to make room for the second digit: C_OPROCCD9 and
  // C_OPROCC10 are both ten characters long, the most a dBASE field name can hold. The date fields
  // below change stem at the same number, so each pair of ranges has to meet at 9 and 10 without a
  // gap.
  AddNumbered(f, "C_OPROCC", 10, 24);
  AddNumbered(f, "C_OPROCD", 10, 24);
  AddNumbered(f, "C_ODIAGDT", 1, 4);
  AddNumbered(f, "L_MOD", 1, 4);
  AddNumbered(f, "CP_OREMRK", 1, 5);
  AddNumbered(f, "CP_IREMRK", 1, 5);
  // Seven roles times four name fields give 28 bindings, such as NM_LNAME,OOPC. The comma already
  // ends the name part, so the role is appended directly.
  for (const char* role : {"OOPC", "RNDC", "REFC", "OPRL", "OOPL", "RNDL", "REFL"})
    for (const char* name : {"NM_LNAME,", "NM_FNAME,", "NM_MI,", "NM_SUFX,"}) f.push_back(std::string(name) + role);
  return f;
}

TEST(InstitutionalClaimControls, EveryFieldTheDocumentBindsHasAControl) {
  framework::testing::ExpectEveryBindingHasAControl(T(), framework::InstitutionalPrefixes(), FormBindings());
}

// The physician fill writes the role's name, ID and qualifier edits by the
// stem of the control it was started from.
TEST(InstitutionalClaimControls, EveryControlThePhysicianFillWritesIsInTheTable) {
  std::vector<std::string> written;
  // The parts come from the form's own PhysicianFillParts(), so a part added there is checked for
  // all ten stems at once. The stems are listed by hand; a new physician block on the form has to
  // be added here. A stem is the front of the control names, as AttPhys is in AttPhysID.
  for (const char* stem : {"AttPhys", "OperPhys", "OtherPhys", "OtherOperPhys", "RenderPhys", "ReferPhys",
                           "LineOperPhys", "LineOtherOperPhys", "LineRenderPhys", "LineReferPhys"})
    for (std::string_view part : PhysicianFillParts()) written.push_back(stem + std::string(part));
  framework::testing::ExpectEveryFilledControlIsOnTheForm(T(), written);
}

TEST(InstitutionalClaimControls, NinePagesWithTheirSubPagesInOrder) {
  const std::vector<std::string> expected = {
      "tabPatient",    "tabLines",          "tabLineDetail",        "tabLineDetailExt",
      "tabLineDetailExt2", "tabLineCOB",    "tabPayer",             "tabDiagnosis",
      "tabDiagnosis2", "tabExtPatient",     "tabExtPatient2",       "tabPayerExt",
      "tabPayerExtPrimary", "tabPayerExtSecondary", "tabPayerExtTertiary", "tabExtPayerPrimaryMedicare",
      "tabExtPayerSecondaryMedicare", "tabHomeHealth"};
  // Comparing whole vectors checks the order and the count as well as the names, so a page that is
  // added, dropped or moved fails here.
  EXPECT_EQ(AllPages(), expected);
  // The ampersand is doubled because a single one in a tab caption marks the shortcut key; the
  // user sees one.
  EXPECT_EQ(T().find("tabPatient")->caption, "Patient Info && Codes");
  // Sub-pages sit on a page control of their own, while a top-level page such as tabHomeHealth
  // belongs to PageControl1.
  EXPECT_EQ(PageControlOf("tabLineCOB"), "PageControlLines");
  EXPECT_EQ(PageControlOf("tabPayerExtTertiary"), "PageControlExtPayer");
  EXPECT_EQ(PageControlOf("tabHomeHealth"), "PageControl1");
  // The trigger that shows the Home Health tab is not on it.
  EXPECT_NE(T().find("AnsiHHTrig")->parent, "tabHomeHealth");
}

// Bindings and tags other units key on.
TEST(InstitutionalClaimControls, BindingsAndTagsOfTheNamedControls) {
  using core::forms::GetControlTagValue;
  struct Case {
    const char* control;
    const char* binding;  // FieldName or LinkedField
    int group, lookup;
  };
  const Case cases[] = {
      {"LOB", "C_LOB", 0, 0},          {"PCN", "C_PCN", 0, 1},           {"TOB", "C_TOB", 0, 20},
      {"PayerID1", "CP_PAYID(1)", 21, 5}, {"PayerName3", "CP_PAYNAME(3)", 23, 6},
      {"Provider2", "CP_PROVID(2)", 22, 9}, {"ExtPayerAddr13", "CP_PADDR1(3)", 26, 0},
      {"Revcd1", "L_REVCD(1)", 200, 14}, {"Units8", "L_UNITS(8)", 207, 0}, {"Mod48", "L_MOD4(8)", 207, 19},
      {"CondCode16", "CD_CODE(16),C", 11, 12}, {"OccDate9", "CD_DATE(9),O", 12, 0},
      {"SpanThru10", "CD_DATE2(10),S", 13, 0}, {"ValueAmt13", "CD_AMOUNT(13),V", 14, 0},
      {"ClmPwkType", "RE_PWRTC(1),PWC", 400, 0}, {"ClmNoteNarrative", "RE_NRTVA(1),NKC", 420, 0},
      {"AttPhysID", "ID_ID(1),ATTC", 440, 17}, {"LinePwkACN3", "RE_NRTVA(3),PWL", 322, 0},
      {"PatPhone", "C_PATPHONE", 0, 0}, {"FLMemo38", "C_FL38", 0, 0}, {"TotalUnitsDays", "C_TOTUNITS", 0, 0},
      // The hidden LOB and provider fields are extended payer fields, not
      // the main group that tells whether a payer is there.
      {"PayerLOB1", "CP_PAYLOB(1)", 24, 0}, {"ProvRec2", "CP_PROVREC(2)", 25, 0}, {"ProvNPI3", "CP_PROVNPI(3)", 26, 0},
      // The home-health trigger is outside the group its "N" empties.
      {"AnsiHHTrig", "C_HHTRIGR", 0, 0}, {"hhStartOfCare", "C_SOC", 31, 0}, {"hhPrognosis", "C_PRGNOSIS", 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const framework::ControlSpec* s = T().find(c.control);
    // The pointer is dereferenced below, so a missing control has to end the test here; the cases
    // after it are then not run.
    ASSERT_NE(s, nullptr);
    // A control names its field in one of two members. The linked one counts when it is filled,
    // which lets one expected column serve both kinds.
    EXPECT_EQ(s->linkedField.empty() ? s->fieldName : s->linkedField, c.binding);
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsGroup), c.group);
    EXPECT_EQ(GetControlTagValue(s->tag, core::forms::tsLookupKind), c.lookup);
    // The lookup number in the tag and the lookup handler bit have to agree. PCN has lookup 1 and
    // needs the bit set; LOB has 0 and needs it clear.
    EXPECT_EQ((s->handlers & framework::hrLookup) != 0, c.lookup != 0);
  }
}

TEST(InstitutionalClaimControls, FlagsOfTheTag) {
  using core::forms::ControlTagHas;
  using core::forms::TControlTagSelector;
  struct Case {
    const char* control;
    TControlTagSelector flag;
    bool set;
  };
  // Flags are tested in both directions, often on close neighbours, so a flag spread over too many
  // controls fails as surely as a missing one: ServDateThru5 accepts a future date and ServDate5
  // does not, and CondCode1 is the first row of its group while CondCode2 is not. Each entry tests
  // one flag, so a control may appear twice.
  const Case cases[] = {
      {"FLMemo1", core::forms::tsHideWhenEditEmpty, true},   {"FLMemo2", core::forms::tsHideWhenEditEmpty, true},
      {"FLMemo38", core::forms::tsHideWhenEditEmpty, true},  {"FLMemo84", core::forms::tsHideWhenEditEmpty, false},
      {"CondCode1", core::forms::tsEditOnlyWhenFilled, true}, {"ValueAmt12", core::forms::tsEditOnlyWhenFilled, true},
      {"PCN", core::forms::tsEditOnlyWhenFilled, false},      {"PatDOB", core::forms::tsNoCenturyExpansion, true},
      {"ExtInsDOB2", core::forms::tsNoCenturyExpansion, true}, {"StmtFrom", core::forms::tsNoCenturyExpansion, false},
      {"OccDate3", core::forms::tsFutureDateAllowed, true},   {"ServDateThru5", core::forms::tsFutureDateAllowed, true},
      {"ServDate5", core::forms::tsFutureDateAllowed, false}, {"AssessmentDate", core::forms::tsFutureDateAllowed, true},
      {"HHCertFrom", core::forms::tsFutureDateAllowed, true}, {"CondCode1", core::forms::tsFirstRowOfGroup, true},
      {"CondCode2", core::forms::tsFirstRowOfGroup, false},   {"Revcd1", core::forms::tsFirstRowOfGroup, true},
      {"Revcd2", core::forms::tsFirstRowOfGroup, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ASSERT_NE(T().find(c.control), nullptr);
    EXPECT_EQ(ControlTagHas(T().find(c.control)->tag, c.flag), c.set);
  }
}

}  // namespace
}  // namespace claims::institutional::form
