// The patient copied into the insured and followed by it, and the jumps of
// the indicators, over real claim tables on a form holding every control.
#include <gtest/gtest.h>

#include "claims/professional/header/tests/header_fixture.h"

namespace claims::professional::header::testing {
namespace {

using document::testing_support::FieldValues;
using document::testing_support::Payer;

// Each value here differs from the one OtherInsured gives the same item, so a copied field can be
// told from an untouched one. There is no phone extension and no contact, which is why a copy can
// blank those two.
const FieldValues kPatient = {
    {"C_PATLNAME", "DOE"},      {"C_PATFNAME", "JANE"},    {"C_PATINIT", "Q"},         {"C_PATGEN", "JR"},
    {"C_PATDOB", "19800102"},   {"C_PATSEX", "F"},         {"C_PATSIG", "Y"},          {"C_PATESTAT", "2"},
    {"C_PATADDR1", "1 MAIN ST"}, {"C_PATADDR2", "APT 2"},  {"C_PATCITY", "AUSTIN"},    {"C_PATSTATE", "TX"},
    {"C_PATZIP", "78701"},      {"C_PATCNTRY", "US"},      {"C_PATPHONE", "5125550100"}};

// A payer row whose insured is someone else.
FieldValues OtherInsured(const char* seq, const char* relationship = "01") {
  // CP_DOB is not among the fields added below, so the date of birth of this insured stays blank,
  // and a filled one must have come from the patient.
  FieldValues v = Payer(seq);
  // The first pair is spelled out because it fixes the element type for the bare braces that
  // follow.
  for (const auto& field : {std::pair{"CP_RELINS", relationship}, {"CP_LNAME", "ROE"}, {"CP_FNAME", "RICK"},
                            {"CP_MI", "R"}, {"CP_GEN", "SR"}, {"CP_SEX", "M"}, {"CP_SIGSRC", "N"}, {"CP_ESTAT", "1"},
                            {"CP_IADDR1", "9 ELM"}, {"CP_IADDR2", "STE 9"}, {"CP_ICITY", "WACO"}, {"CP_ISTATE", "OK"},
                            {"CP_IZIP", "73301"}, {"CP_ICNTRY", "MX"}, {"CP_IPHONE", "9999999999"},
                            {"CP_IPHNEXT", "77"}, {"CP_ICNTACT", "BOB"}, {"CP_PAYID", "11111"}})
    v.emplace_back(field.first, field.second);
  return v;
}

// One insured field with its expected value after each kind of copy from kPatient over
// OtherInsured. The part a field belongs to shows in the column that differs from other: the city
// reads WACO, AUSTIN, WACO, so the address copy alone changes it.
struct Copied {
  const char* stem;
  const char* field;
  const char* demographic;  // after the demographic copy
  const char* address;      // after the address copy
  const char* other;        // the other insured's value
};
const Copied kCopied[] = {
    {"InsLName", "CP_LNAME", "DOE", "ROE", "ROE"},         {"InsFName", "CP_FNAME", "JANE", "RICK", "RICK"},
    {"InsInit", "CP_MI", "Q", "R", "R"},                   {"InsGen", "CP_GEN", "JR", "SR", "SR"},
    {"InsDOB", "CP_DOB", "19800102", "", ""},             {"InsSex", "CP_SEX", "F", "M", "M"},
    {"InsSig", "CP_SIGSRC", "Y", "N", "N"},                {"InsStat", "CP_ESTAT", "2", "1", "1"},
    {"InsAddr1", "CP_IADDR1", "9 ELM", "1 MAIN ST", "9 ELM"}, {"InsAddr2", "CP_IADDR2", "STE 9", "APT 2", "STE 9"},
    {"InsCity", "CP_ICITY", "WACO", "AUSTIN", "WACO"},     {"InsState", "CP_ISTATE", "OK", "TX", "OK"},
    {"InsZip", "CP_IZIP", "73301", "78701", "73301"},      {"InsCountry", "CP_ICNTRY", "MX", "US", "MX"},
    {"InsPhone", "CP_IPHONE", "9999999999", "5125550100", "9999999999"},
    {"InsPhoneExt", "CP_IPHNEXT", "77", "", "77"},
};

TEST_F(HeaderTest, RelationshipSelfCopiesThePatientIntoTheInsuredAndStoresIt) {
  openClaim(kPatient, {{"BSCPAYER", OtherInsured("01")}, {"BSCPAYER", OtherInsured("02")}});
  // Typing 18 and leaving the control is what starts the copy. Payer 1 keeps the relationship 01
  // and so serves as the control case.
  key("InsPatRel2", "18", "InsLName2");
  for (const Copied& c : kCopied) {
    const std::string control = std::string(c.stem) + "2";
    // The relationship copies both parts: the demographic one where it
    // differs, the address one everywhere else.
    const bool demographic = std::string(c.demographic) != c.other;
    // For the sex, F differs from M, so F is expected. For the city, the demographic column equals
    // the other insured's WACO, so the address column's AUSTIN is expected.
    const std::string expected = demographic ? c.demographic : c.address;
    EXPECT_EQ(payerField(2, c.field), expected) << control;
    EXPECT_EQ(payerField(1, c.field), std::string(c.field) == "CP_DOB" ? "" : c.other) << "payer 1 " << control;
  }
  EXPECT_EQ(shown("InsLName2"), "DOE");
  // The box shows the date as month, day and year, while the row is compared as 19800102.
  EXPECT_EQ(shown("InsDOB2"), "01/02/1980");
  // The patient has no contact, so the relationship copy clears BOB instead of leaving him with
  // the new insured.
  EXPECT_EQ(payerField(2, "CP_ICNTACT"), "");
  EXPECT_EQ(shown("InsContact2"), "");

  // Leaving the relationship again without a change copies nothing.
  {
    // KEPT is put in and stored without a Change event. It differs from the patient's DOE, so a
    // second copy on leaving the relationship would be seen to overwrite it.
    framework::LoadScope loading(context->load());
    view->setValue("InsLName2", "KEPT");
    storeControl("InsLName2", false);
  }
  ASSERT_TRUE(view->setFocus("InsPatRel2"));
  ASSERT_TRUE(view->setFocus("InsFName2"));
  EXPECT_EQ(payerField(2, "CP_LNAME"), "KEPT");
}

struct SameCase {
  const char* control;
  bool demographic;
};

class SameWord : public HeaderTest, public ::testing::WithParamInterface<SameCase> {};

TEST_P(SameWord, CopiesOnlyItsOwnPart) {
  const SameCase& k = GetParam();
  openClaim(kPatient, {{"BSCPAYER", OtherInsured("01")}});
  // The word itself must not survive: after SAME in InsLName1 the table expects DOE there, and
  // after SAME in InsAddr11 it expects 1 MAIN ST.
  key(k.control, "SAME", "InsID1");
  for (const Copied& c : kCopied) {
    const char* expected = k.demographic ? c.demographic : c.address;
    EXPECT_EQ(payerField(1, c.field), expected) << c.stem << " after SAME in " << k.control;
  }
  // The contact goes with the relationship only.
  EXPECT_EQ(payerField(1, "CP_ICNTACT"), "BOB");
}

// InsAddr11 is the stem InsAddr1 followed by payer number 1.
INSTANTIATE_TEST_SUITE_P(Controls, SameWord,
                         ::testing::Values(SameCase{"InsLName1", true}, SameCase{"InsAddr11", false}));

TEST_F(HeaderTest, APatientChangeReachesEverySelfInsuredPayerOnExitOnly) {
  // Payers 1 and 3 have the relationship 18 and must follow the patient; payer 2, with 01, must
  // not.
  openClaim(kPatient, {{"BSCPAYER", OtherInsured("01", "18")},
                       {"BSCPAYER", OtherInsured("02", "01")},
                       {"BSCPAYER", OtherInsured("03", "18")}});
  ASSERT_TRUE(view->setFocus("PatCity"));
  view->setValue("PatCity", "DALLAS");
  context->handlers.Run("PatCity", framework::ControlEvent::Change);
  EXPECT_EQ(shown("InsCity1"), "WACO");  // not before leaving
  ASSERT_TRUE(view->setFocus("PatState"));
  EXPECT_EQ(shown("InsCity1"), "DALLAS");
  EXPECT_EQ(shown("InsCity3"), "DALLAS");
  EXPECT_EQ(payerField(1, "CP_ICITY"), "DALLAS");
  EXPECT_EQ(payerField(3, "CP_ICITY"), "DALLAS");
  EXPECT_EQ(payerField(2, "CP_ICITY"), "WACO");
  // Leaving the next patient control without a change copies nothing.
  {
    // The new zip is set without a Change event. The 73301 expected below also shows that leaving
    // the city copied the city alone, since a copy of the whole address would have left the
    // patient's 78701.
    framework::LoadScope loading(context->load());
    view->setValue("PatZip", "11111");
  }
  ASSERT_TRUE(view->setFocus("PatCity"));
  EXPECT_EQ(payerField(1, "CP_IZIP"), "73301");
  // The phone takes the extension with it; the contact stays.
  key("PatPhone", "2145550199", "PatCity");
  EXPECT_EQ(payerField(3, "CP_IPHONE"), "2145550199");
  EXPECT_EQ(payerField(3, "CP_IPHNEXT"), "");
  EXPECT_EQ(payerField(3, "CP_ICNTACT"), "BOB");
}

TEST_F(HeaderTest, ABlankPatientSignatureLeavesTheInsuredsAsItIs) {
  FieldValues patient = kPatient;
  for (auto& [field, value] : patient)
    if (std::string_view(field) == "C_PATSIG") value = "";
  openClaim(patient, {{"BSCPAYER", OtherInsured("01", "18")}, {"BSCPAYER", OtherInsured("02")}});
  // The other demographic fields are still copied: the last name becomes DOE while the signature
  // keeps its N.
  key("InsPatRel2", "18", "InsLName2");
  EXPECT_EQ(payerField(2, "CP_SIGSRC"), "N");
  EXPECT_EQ(payerField(2, "CP_LNAME"), "DOE");
  // Nor does blanking it later.
  key("PatSig", "Y", "PatSex");
  EXPECT_EQ(payerField(1, "CP_SIGSRC"), "Y");
  // Payer 1 is self-insured and has just followed the patient to Y, so an ordinary follow would
  // blank it here; a blank signature is the exception.
  key("PatSig", "", "PatSex");
  EXPECT_EQ(payerField(1, "CP_SIGSRC"), "Y");
}

// One indicator value and the path it should cause. The target and returnExit differ where the
// related group has several controls: the legal representative is entered at LegalLastName and
// left at LegalPhone.
struct JumpCase {
  const char* indicator;
  const char* value;
  const char* target;      // the related field jumped to ("" none)
  const char* returnExit;  // the field whose exit returns
  const char* back;        // where the return lands
};

class IndicatorJump : public HeaderTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(IndicatorJump, JumpsToTheRelatedFieldAndBack) {
  const JumpCase& k = GetParam();
  openClaim({}, {{"BSCPAYER", Payer("01")}});
  view->showPage("tabPatient");
  // The user heads for DentalInd. With a jump, the exit handler overrides that move, and without
  // one the focus stays there with no return pending.
  key(k.indicator, k.value, "DentalInd");
  if (std::string(k.target).empty()) {
    EXPECT_EQ(view->activeControl(), "DentalInd");
    EXPECT_FALSE(handlers->fields.returnPoint().pending());
    return;
  }
  EXPECT_EQ(view->activeControl(), k.target);
  EXPECT_EQ(view->currentPage("PageControl1"), "tabExtPatient");
  ASSERT_TRUE(view->setFocus(k.returnExit));
  // Leaving returnExit towards FacilityName should be diverted to the control named in back, which
  // lies on the patient page, and the return point should then be used up.
  ASSERT_TRUE(view->setFocus("FacilityName"));
  EXPECT_EQ(view->activeControl(), k.back);
  EXPECT_EQ(view->currentPage("PageControl1"), "tabPatient");
  EXPECT_FALSE(handlers->fields.returnPoint().pending());
}

INSTANTIATE_TEST_SUITE_P(
    Indicators, IndicatorJump,
    ::testing::Values(JumpCase{"PatDeathInd", "D", "PatDOD", "PatDOD", "PatSig"},
                      JumpCase{"PatDeathInd", "Y", "PatDOD", "PatDOD", "PatSig"},
                      JumpCase{"PatDeathInd", "N", "", "", ""},
                      JumpCase{"PatLegalInd", "Y", "LegalLastName", "LegalPhone", "PatAddr1"},
                      JumpCase{"PatLegalInd", "N", "", "", ""}));

TEST_F(HeaderTest, AnIndicatorLeftWithoutAChangeDoesNotJump) {
  // The claim is loaded with D, a value that jumps when it is typed. The value alone is not
  // enough; the indicator must have been changed before it is left.
  openClaim({{"C_PATDEATH", "D"}}, {{"BSCPAYER", Payer("01")}});
  ASSERT_TRUE(view->setFocus("PatDeathInd"));
  ASSERT_TRUE(view->setFocus("DentalInd"));
  EXPECT_EQ(view->activeControl(), "DentalInd");
  EXPECT_FALSE(handlers->fields.ReturnFromAutoJump());
}

struct PinCase {
  const char* billing;
  const char* seq;
  const char* group;
  bool pin, groupField;
};

class PinFields : public HeaderTest, public ::testing::WithParamInterface<PinCase> {};

TEST_P(PinFields, FollowTheBillingProvider) {
  const PinCase& k = GetParam();
  openClaim({}, {{"BSCPAYER", Payer("01")}});
  view->setValue("BillProviderID", k.billing);
  view->setValue("BillProviderRecSeq", k.seq);
  view->setValue("PhysGrpNo", k.group);
  // The rule is called directly on the values in the boxes, with no focus moves or stored fields
  // involved.
  handlers->fields.UpdateProviderPinFields();
  EXPECT_EQ(view->enabled("PhysPinNo"), k.pin);
  EXPECT_EQ(view->enabled("PhysGrpNo"), k.groupField);
  EXPECT_EQ(view->colour("PhysPinNo"), k.pin ? framework::kClWindow : framework::kClBtnFace);
  EXPECT_EQ(view->colour("PhysGrpNo"), k.groupField ? framework::kClWindow : framework::kClBtnFace);
  // A disabled field is no tab stop.
  EXPECT_EQ(view->setFocus("PhysPinNo"), k.pin);
}

// Without a billing provider both fields are closed. With one, a blank or 0 sequence opens both;
// with sequence 5 the group field stays closed and the pin opens only when a group number is
// present, as the last two cases show.
INSTANTIATE_TEST_SUITE_P(Providers, PinFields,
                         ::testing::Values(PinCase{"", "", "", false, false}, PinCase{"", "0", "G1", false, false},
                                           PinCase{"B1", "", "", true, true}, PinCase{"B1", "0", "G1", true, true},
                                           PinCase{"B1", "5", "", false, false},
                                           PinCase{"B1", "5", "G1", true, false}));


struct PcnCase {
  const char* typed;
  bool fromPatient;  // Get1500ClaimLobFromPatientPrimary
  const char* lob;
  bool filled;
  const char* focus;  // after leaving towards PatLName
};

class PcnExit : public HeaderTest, public ::testing::WithParamInterface<PcnCase> {};

TEST_P(PcnExit, RetrievesThePatientAndMayGoToTheLob) {
  const PcnCase& k = GetParam();
  c->settings.Get1500ClaimLobFromPatientPrimary = k.fromPatient;
  std::vector<std::string> asked;
  int fills = 0;
  seams.retrievePatient = [&asked](const std::string& pcn, TPatientSelection& p) {
    asked.push_back(pcn);
    p.Found = pcn == "P100";
    p.PCN = pcn;
    return p.Found;
  };
  seams.fillClaimFromPatient = [&fills] { ++fills; };
  openClaim({{"C_LOB", k.lob}}, {{"BSCPAYER", Payer("01")}});
  key("PCN", k.typed, "PatLName");
  EXPECT_EQ(asked, std::vector<std::string>{k.typed});
  EXPECT_EQ(fills, k.filled ? 1 : 0);
  // A failed lookup leaves the change flag standing, while a found patient clears it.
  EXPECT_EQ(context->remembered.pcnChanged, !k.filled);
  EXPECT_EQ(view->activeControl(), k.focus);
  // Leaving again without a change asks nothing more.
  view->showPage("tabPatient");
  ASSERT_TRUE(view->setFocus("PCN"));
  ASSERT_TRUE(view->setFocus("PatFName"));
  // The second exit asks again only where the flag was left standing, so P999 is asked for twice
  // and P100 once.
  EXPECT_EQ(asked.size(), k.filled ? 1u : 2u);
}

// The focus goes to LOB when the setting is on and the claim has no LOB yet. With MCB already
// there, or with the setting off, it goes where the user was heading.
INSTANTIATE_TEST_SUITE_P(Patients, PcnExit,
                         ::testing::Values(PcnCase{"P100", false, "", true, "PatLName"},
                                           PcnCase{"P100", true, "", true, "LOB"},
                                           PcnCase{"P100", true, "MCB", true, "PatLName"},
                                           PcnCase{"P999", false, "", false, "PatLName"}));

}  // namespace
}  // namespace claims::professional::header::testing
