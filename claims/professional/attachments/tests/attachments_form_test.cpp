// The line attachment triggers, pages and values through the professional
// claim form over real tables and a trigger file.
#include <gtest/gtest.h>

#include "claims/professional/attachments/tests/attachment_fixture.h"
#include "claims/save/tests/reference_tables_fixture.h"

namespace claims::professional::attachments {
namespace {

using namespace testing_support;

// The 'C' rows act at claim level and the 'L' rows at line level. A0425 appears twice: once
// plainly with flags 1 and 2, once with modifier QN and the exclusion mark, which withdraws the
// attachment when the line carries QN. 99377 has both a hospice and a CPO row, so one line can
// show that the first is stored and the second is not.
const std::vector<std::string> kTriggers = {
    TriggerLine("MB", "A0425", "AMB", 'C', "1", "2"),
    TriggerLine("MB", "A0425", "AMB", 'C', "9", "9", "QN", true),
    TriggerLine("MB", "A0426", "AMB", 'L', "3", "4"),
    TriggerLine("MB", "80053", "CLI", 'C', "A", ""),
    TriggerLine("MB", "99377", "HSP", 'L'),
    TriggerLine("MB", "99377", "CPO", 'L'),
    TriggerLine("MB", "99375", "CPO", 'C'),
    TriggerLine("MB", "E0114", "PUR", 'L'),
};

struct AmbulanceCase {
  std::string modifierField;  // where the excluded modifier stands ("" none)
  bool attached;
};

class AmbulanceModifiers : public AttachmentFormTest, public ::testing::WithParamInterface<AmbulanceCase> {};

TEST_P(AmbulanceModifiers, TheExcludedModifierAnywhereGivesNoAttachmentElseLineOneCarriesTheClaimLevelFlags) {
  // Written before the claim is opened, because opening evaluates the triggers.
  writeTriggers(kTriggers);
  FieldValues l2 = {{"L_HCPCS", "A0425"}};
  if (!GetParam().modifierField.empty()) l2.emplace_back(GetParam().modifierField.c_str(), "QN");
  const Rows rows = Join({StoredLine(1, {{"L_HCPCS", "99213"}}), StoredLine(2, l2)});
  ASSERT_TRUE(openLines(rows));
  const bool on = GetParam().attached;
  EXPECT_EQ(flag(0, kAmb), on ? "C" : "");
  EXPECT_EQ(flag(1, kAmb), "");
  EXPECT_EQ(view->visible("tabAttachAMB"), on);
  EXPECT_EQ(stored("BSLINES", rowOf(rows, "BSLINES", 1), "L_ATT_AMB"), on ? "C" : "");
  // Index 0 holds the ambulance values; the flags 1 and 2 come from the plain A0425 row of the
  // list, not from the excluding row's 9 and 9.
  EXPECT_EQ(line(0).pages[0].Get("A_AMB_FLG1"), on ? "1" : "");
  EXPECT_EQ(line(0).pages[0].Get("A_AMB_FLG2"), on ? "2" : "");
  // The flags changed: line 1's values reach its row when it is shown.
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), "A_AMB_FLG1"), on ? "1" : "");
}

INSTANTIATE_TEST_SUITE_P(Modifiers, AmbulanceModifiers,
                         ::testing::Values(AmbulanceCase{"", true}, AmbulanceCase{"L_MOD1", false},
                                           AmbulanceCase{"L_MOD2", false}, AmbulanceCase{"L_MOD3", false},
                                           AmbulanceCase{"L_MOD4", false}));

TEST_F(AttachmentFormTest, AClaimLevelTabIsCaptionedWithItsMarkAndEditsLineOne) {
  writeTriggers(kTriggers);
  ASSERT_TRUE(openLines(Join({StoredLine(1, {{"L_HCPCS", "99213"}}), StoredLine(2, {{"L_HCPCS", "99213"}}),
                              StoredLine(3, {{"L_HCPCS", "A0425"}})})));
  select(2);
  EXPECT_TRUE(view->visible("tabAttachAMB"));
  EXPECT_EQ(shown("tabAttachAMB"), "Ambulance (C)");
  // Entering the claim-level tab makes line 1 current; leaving it returns to line 3.
  units().tabs.PageControlLinesChanging();
  // The page is switched between the two handlers, so Changing still sees the old page and Change
  // sees the new one.
  view->showPage("tabAttachAMB");
  units().tabs.PageControlLinesChange();
  EXPECT_EQ(form->paging().currentLine(), 0);
  EXPECT_EQ(shown("tabLineDetailExt"), "Extended Details (Line 3)");
  units().tabs.PageControlLinesChanging();
  view->showPage("tabLineDetailExt");
  units().tabs.PageControlLinesChange();
  EXPECT_EQ(form->paging().currentLine(), 2);
  EXPECT_EQ(shown("tabLineDetailExt"), "Extended Details (Line 3)");
}

TEST_F(AttachmentFormTest, ALineLevelTabLosesTheClaimMark) {
  writeTriggers(kTriggers);
  ASSERT_TRUE(openLines(Join({StoredLine(1, {{"L_HCPCS", "99213"}}), StoredLine(2, {{"L_HCPCS", "A0426"}})})));
  select(1);
  EXPECT_EQ(flag(1, kAmb), "L");
  EXPECT_EQ(line(1).pages[0].Get("A_AMB_FLG1"), "3");
  EXPECT_EQ(shown("tabAttachAMB"), "Ambulance");
  select(0);
  EXPECT_FALSE(view->visible("tabAttachAMB"));
}

struct ManualCase {
  std::string hcpcs, manual;
  int kind;               // the kind expected on line 1 (0 none)
  std::string level;
  bool cmnSupport = false;
  std::string invalid;    // Claim1500InvalidManualAttachTrigger
};

class ManualCodes : public AttachmentFormTest, public ::testing::WithParamInterface<ManualCase> {};

TEST_P(ManualCodes, TheLinesManualCodeDecides) {
  const ManualCase& k = GetParam();
  c->settings.Enable1500CmnAttachmentSupport = k.cmnSupport;
  c->settings.Claim1500InvalidManualAttachTrigger = k.invalid;
  writeTriggers(kTriggers);
  ASSERT_TRUE(openLines(StoredLine(1, {{"L_HCPCS", k.hcpcs}, {"L_ATT_NAR", k.manual}})));
  // Checks each kind, not just the expected one, so that an extra flag fails too; with kind 0 they
  // must all be empty.
  for (int kind = kFirstKind; kind <= kLastKind; ++kind)
    EXPECT_EQ(flag(0, kind), kind == k.kind ? k.level : "") << "kind " << kind;
}

// Code "0" overrides the list: A0425 and A0426 both have triggers but get no flag. An empty manual
// code leaves the list in charge, so A0425 gets its "C". The "|AMB|" case uses the same code "1"
// that gives an ambulance page elsewhere, and shows the setting refusing it.
INSTANTIATE_TEST_SUITE_P(
    Codes, ManualCodes,
    ::testing::Values(ManualCase{"A0425", "0", 0, "", false, ""},   // suppresses claim level
                      ManualCase{"A0426", "0", 0, "", false, ""},   // and line level
                      ManualCase{"99213", "1", kAmb, "L", false, ""}, ManualCase{"99213", "A", kDen, "L", false, ""},
                      ManualCase{"99213", "8", 0, "", false, ""},   // not offered on this form
                      ManualCase{"99213", "Z", 0, "", false, ""},   // not in the table
                      ManualCase{"99213", "1", 0, "", false, "|AMB|"},
                      ManualCase{"99213", "C", 0, "", false, ""},   // CMN without its setting
                      ManualCase{"99213", "C", kCmn, "L", true, ""},
                      ManualCase{"A0425", "", kAmb, "C", false, ""}));

TEST_F(AttachmentFormTest, CpoNeverStoresOrShowsAndHospiceStoresItsFlagWithItsTabHidden) {
  writeTriggers(kTriggers);
  const Rows rows = Join({StoredLine(1, {{"L_HCPCS", "99375"}}), StoredLine(2, {{"L_HCPCS", "99377"}})});
  ASSERT_TRUE(openLines(rows));
  select(1);
  EXPECT_EQ(flag(0, kCpo), "");
  EXPECT_EQ(flag(1, kCpo), "");
  EXPECT_FALSE(view->visible("tabAttachCPO"));
  EXPECT_EQ(flag(1, kHsp), "L");
  EXPECT_EQ(stored("BSLINES", rowOf(rows, "BSLINES", 2), "L_ATT_HSP"), "L");
  EXPECT_FALSE(view->visible("tabAttachHSP"));
  // This column also carries the certificate flag, as the read-only test uses it, so a CPO value
  // here could be read back as a certificate.
  EXPECT_EQ(stored("BSLINES", rowOf(rows, "BSLINES", 2), "L_ATT_CPO"), "");
}

TEST_F(AttachmentFormTest, AReadOnlyClaimShowsItsStoredFlagsAndWritesNothing) {
  c->settings.Enable1500CmnAttachmentSupport = true;
  writeTriggers(kTriggers);
  // The list would give line 2 an ambulance; the stored flags say CLIA and CMN.
  const Rows rows = Join({StoredLine(1, {{"L_HCPCS", "99213"}, {"L_ATT_CLI", "C"}}, {{"A_CLIAIDNO", "05D0642827"}}),
                          StoredLine(2, {{"L_HCPCS", "A0425"}, {"L_ATT_CPO", "L"}}, {},
                                     {{"D_CMNTYPE", "04.04B"}, {"D_CERTFORM", ""}, {"D_RAL01N01", "Y"}}),
                          StoredLine(3, {{"L_HCPCS", "A0426"}})});
  std::map<std::string, std::string> before;
  ASSERT_TRUE(openLines(rows, true));
  // Opening read-only writes nothing; taken after the open, so the files are all there.
  before = snapshot();
  for (int i = 0; i < 3; ++i) {
    select(i);
    EXPECT_TRUE(view->visible("tabAttachCLI")) << i;
    EXPECT_FALSE(view->visible("tabAttachAMB")) << i;
    EXPECT_EQ(view->visible("tabAttachCMN"), i == 1) << i;
  }
  select(1);
  EXPECT_EQ(shown("CmnCertType"), "04.04B");
  EXPECT_EQ(shown("CmnLympPumpA1"), "Y");
  EXPECT_TRUE(view->readOnly("CmnLympPumpA1"));
  EXPECT_TRUE(view->readOnly("CmnCertType"));
  // A0426 has a line-level ambulance trigger in the list, so an empty flag shows that a read-only
  // claim skips the evaluation.
  EXPECT_EQ(flag(2, kAmb), "");
  EXPECT_EQ(snapshot(), before);
}

// Values.
TEST_F(AttachmentFormTest, ACmnOnlyLineMakesTheFrameAndLeavesTheOtherPages) {
  c->settings.Enable1500CmnAttachmentSupport = true;
  ASSERT_TRUE(openLines(Join({StoredLine(1, {{"L_HCPCS", "99213"}, {"L_ATT_NAR", "1"}, {"L_ATT_AMB", "L"}},
                                         {{"A_MILES", "12"}}),
                              StoredLine(2, {{"L_HCPCS", "E0114"}})})));
  EXPECT_EQ(units().dme, nullptr);
  EXPECT_EQ(shown("AttAmbMiles"), "12");
  // Line 2 gets a certificate (its manual code), and showing it makes the frame.
  line(1).values.Set("L_ATT_NAR", "C");
  line(1).pageFlags[static_cast<std::size_t>(FlagSlot(kCmn))] = "L";
  line(1).cmn.Set("D_CMNTYPE", "09.03");
  line(1).cmn.Set("D_RAL05N01", "J1170");
  // Changed in the document and not through select, so that ShowLineAttachments alone does the
  // showing.
  form->document().currentLine = 1;
  units().values.ShowLineAttachments(1, false);
  ASSERT_NE(units().dme, nullptr);
  EXPECT_EQ(shown("CmnExtInfPumpAHCPCS1"), "J1170");
  EXPECT_TRUE(view->visible("tabCmnExtInfPumpA1"));
  EXPECT_EQ(shown("AttAmbMiles"), "12");  // the ambulance page is left as it was
}

struct StoreCase {
  bool storeAll, mark;
};

class ShowAndStore : public AttachmentFormTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ShowAndStore, NothingIsWrittenUnlessAskedOrPending) {
  const Rows rows =
      StoredLine(1, {{"L_HCPCS", "99213"}, {"L_ATT_NAR", "3"}, {"L_ATT_POD", "L"}}, {{"A_PSUPRID", "OLD"}});
  ASSERT_TRUE(openLines(rows));
  // Changes the line in memory without touching its row: memory has NEW while BSATTACH still has
  // OLD.
  line(0).pages[2].Set("A_PSUPRID", "NEW");
  line(0).attachValuesChanged = GetParam().mark;
  units().values.ShowLineAttachments(0, GetParam().storeAll);
  const bool written = GetParam().storeAll || GetParam().mark;
  EXPECT_EQ(shown("AttPodSuperProvUPIN"), "NEW");
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), "A_PSUPRID"), written ? "NEW" : "OLD");
  // The pending mark is clear afterwards in each mode; where it was set, the value has just been
  // written.
  EXPECT_FALSE(line(0).attachValuesChanged);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShowAndStore,
                         ::testing::Values(StoreCase{false, false}, StoreCase{true, false}, StoreCase{false, true}));

// The code 99.99 belongs to no form, so the patient height is shown but the answer "Y" has no page
// to go to and the answer controls stay empty.
TEST_F(AttachmentFormTest, AnUnknownFormCodeShowsTheGeneralValuesOnly) {
  c->settings.Enable1500CmnAttachmentSupport = true;
  ASSERT_TRUE(openLines(StoredLine(1, {{"L_HCPCS", "E0114"}, {"L_ATT_NAR", "C"}, {"L_ATT_CPO", "L"}}, {},
                                   {{"D_CMNTYPE", "99.99"}, {"D_PATHGHT", "70"}, {"D_RAL01N01", "Y"}})));
  EXPECT_EQ(shown("CmnPatientHeight"), "70");
  EXPECT_EQ(shown("CmnHospBeds1"), "");
  EXPECT_EQ(shown("CmnTENS1"), "");
  for (const auto& page : {"tabCmnHospBeds1", "tabCmnTENS1", "tabCmnLympPumpA1"}) EXPECT_FALSE(view->visible(page));
  EXPECT_EQ(shown("CmnCertTypeActual"), "");
}

TEST_F(AttachmentFormTest, CopyingAKindReplacesTheTargetsValuesAndHospiceOrCpoChangeNothing) {
  c->settings.Enable1500CmnAttachmentSupport = true;
  ASSERT_TRUE(openLines(Join({StoredLine(1, {{"L_HCPCS", "99213"}}), StoredLine(2, {{"L_HCPCS", "99213"}})})));
  line(0).pages[0].Set("A_MILES", "7");
  line(0).cmn.Set("D_CMNTYPE", "04.04B");
  line(0).cmn.Set("D_RAL01N03", "N");
  line(1).pages[0].Set("A_MILES", "3");
  struct Case {
    int kind;
    std::string miles, cmnType;
  };
  // The cases run one after another on the same two lines, so results add up: the ambulance copy
  // turns 3 into 7, and the certificate copy afterwards still expects 7. The first three cases
  // must leave both values untouched.
  for (const Case& k : {Case{kHsp, "3", ""}, Case{kCpo, "3", ""}, Case{5, "3", ""}, Case{kAmb, "7", ""},
                        Case{kCmn, "7", "04.04B"}}) {
    units().values.CopyLineAttachment(k.kind, 0, 1);
    EXPECT_EQ(line(1).pages[0].Get("A_MILES"), k.miles) << k.kind;
    EXPECT_EQ(line(1).cmn.Get("D_CMNTYPE"), k.cmnType) << k.kind;
  }
  EXPECT_EQ(line(1).cmn.Get("D_RAL01N03"), "N");
  EXPECT_EQ(flag(1, kAmb), "");  // flags are the caller's
}

TEST_F(AttachmentFormTest, ClaimLevelTriggersSelectLinesByModifierAndNeverANarrativeLine) {
  // 80053 has one row that selects on RR and one that excludes NU; 82947 has a row without a
  // modifier, and 82950 only an exclusion without one.
  writeTriggers({TriggerLine("MB", "80053", "CLI", 'C', "A", "", "RR"),
                 TriggerLine("MB", "80053", "CLI", 'C', "B", "", "NU", true),
                 TriggerLine("MB", "82947", "CLI", 'C', "A", ""),
                 TriggerLine("MB", "82950", "CLI", 'C', "A", "", "", true)});
  struct Case {
    std::string hcpcs, mod1, mod2, narrative;
    bool selected;
  };
  // 80053 with RR is selected, while 25 matches no selecting row. The 82947 pair differs only in
  // the manual code "2", which is enough to take a line out of claim-level selection. 82950 has
  // only an exclusion, so it is not selected with either set of modifiers given here.
  const Case cases[] = {{"80053", "NU", "", "", false}, {"80053", "RR", "", "", true}, {"80053", "25", "", "", false},
                        {"82947", "", "", "", true},    {"82947", "", "", "2", false}, {"82950", "25", "", "", false},
                        {"82950", "25", "59", "", false}};
  Rows rows;
  long n = 0;
  for (const Case& k : cases)
    rows = Join({rows, StoredLine(++n, {{"L_HCPCS", k.hcpcs}, {"L_MOD1", k.mod1}, {"L_MOD2", k.mod2},
                                        {"L_ATT_NAR", k.narrative}})});
  ASSERT_TRUE(openLines(rows));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_EQ(units().values.IsClaimLevelAttachmentTriggered(kCli, i), cases[i].selected) << i;
}

// Both directions are covered: E0114 has a PUR row and gets "Y", 99213 has none and loses the "Y"
// it was stored with.
TEST_F(AttachmentFormTest, PurchasedServiceIndicatorFollowsTheList) {
  writeTriggers(kTriggers);
  ASSERT_TRUE(openLines(Join({StoredLine(1, {{"L_HCPCS", "E0114"}, {"L_PURSVC", ""}}),
                              StoredLine(2, {{"L_HCPCS", "99213"}, {"L_PURSVC", "Y"}})})));
  units().triggers.SetPurchasedServiceIndicator(0);
  EXPECT_EQ(line(0).values.Get("L_PURSVC"), "Y");
  EXPECT_EQ(shown("PurSvc"), "Y");
  select(1);
  units().triggers.SetPurchasedServiceIndicator(1);
  EXPECT_EQ(line(1).values.Get("L_PURSVC"), "");
  EXPECT_EQ(shown("PurSvc"), "");
}

// 99377 has an HSP row, so the indicator becomes "Y" in the line, the control and the BSLINESA
// row. Once the code changes to 99213 the same call empties it.
TEST_F(AttachmentFormTest, HospiceEmployedIndicatorFollowsTheHospiceEntries) {
  writeTriggers(kTriggers);
  const Rows rows = StoredLine(1, {{"L_HCPCS", "99377"}});
  ASSERT_TRUE(openLines(rows));
  units().triggers.SetHospiceEmployedIndicator(0);
  EXPECT_EQ(line(0).ext.Get("LA_HOSPICE"), "Y");
  EXPECT_EQ(shown(units().triggers.hospiceControl), "Y");
  EXPECT_EQ(stored("BSLINESA", rowOf(rows, "BSLINESA", 1), "LA_HOSPICE"), "Y");
  line(0).values.Set("L_HCPCS", "99213");
  units().triggers.SetHospiceEmployedIndicator(0);
  EXPECT_EQ(line(0).ext.Get("LA_HOSPICE"), "");
}

}  // namespace
}  // namespace claims::professional::attachments

namespace claims::professional::attachments {
namespace {

using namespace testing_support;

// Providers by record sequence with their CLIA numbers.
struct Provider {
  std::int32_t seq;
  std::string clia;
};

struct CliaCase {
  // "G" is the group case, in which the rendering and pin providers come before the billing one;
  // "I" takes the billing provider's number.
  std::string billType;
  std::vector<Provider> providers;
  std::string expected;
};

class CliaSources : public AttachmentFormTest, public ::testing::WithParamInterface<CliaCase> {
 protected:
  // Replaces the provider read that registration installed. The list is captured by value, because
  // callers may pass temporaries that are gone when the lambda runs.
  void answer(const std::vector<Provider>& providers) {
    units().values.retrieveProvider = [providers, this](const lines::TProvider1500RetrievalOptions& o,
                                                        lines::TProvider1500Selection& p) {
      reads.push_back(o.RecSeq);
      for (const Provider& k : providers)
        if (k.seq == o.RecSeq) {
          p.Found = true;
          p.CliaNumber = k.clia;
          return true;
        }
      return false;
    };
  }
  // Fixes the header's providers, 13 for billing and 12 for pin; the rendering one, 11, comes from
  // the line's L_RENDSEQ.
  bool openClia(const std::string& billType, const Rows& rows) {
    return openExisting({{"STATUS", "ERR"}, {"C_LOB", "MB"}, {"C_BILLTYPE", billType}, {"C_BILLSEQ", "13"},
                         {"C_PINPRSEQ", "12"}},
                        rows);
  }
  std::vector<std::int32_t> reads;
};

// The first provider with a nonblank number wins. In a group with rendering blank the pin number
// is taken; with rendering not found and pin blank, the billing number; with no provider at all
// the field stays empty. For bill type "I" BILL is expected even though REND and PIN are
// available.
TEST_P(CliaSources, RenderingThenPinForAGroupThenTheBillingProvider) {
  const CliaCase& k = GetParam();
  const Rows rows = StoredLine(1, {{"L_HCPCS", "80053"}, {"L_ATT_NAR", "2"}, {"L_RENDSEQ", "11"}});
  ASSERT_TRUE(openClia(k.billType, rows));
  answer(k.providers);
  units().values.AutoFillCertificationNumbers(0);
  EXPECT_EQ(line(0).pages[1].Get("A_CLIAIDNO"), k.expected);
  EXPECT_EQ(shown("AttCliCertificationNo"), k.expected);
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), "A_CLIAIDNO"), k.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CliaSources,
    ::testing::Values(CliaCase{"G", {{11, "REND"}, {12, "PIN"}, {13, "BILL"}}, "REND"},
                      CliaCase{"G", {{11, ""}, {12, "PIN"}, {13, "BILL"}}, "PIN"},
                      CliaCase{"G", {{12, ""}, {13, "BILL"}}, "BILL"},
                      CliaCase{"I", {{11, "REND"}, {12, "PIN"}, {13, "BILL"}}, "BILL"},
                      CliaCase{"G", {}, ""}));

TEST_F(CliaSources, ATypedNumberStaysAndTheFillFollowsItsSetting) {
  const Rows rows =
      StoredLine(1, {{"L_HCPCS", "80053"}, {"L_ATT_NAR", "2"}, {"L_ATT_CLI", "L"}}, {{"A_CLIAIDNO", "TYPED"}});
  ASSERT_TRUE(openClia("I", rows));
  answer({{13, "BILL"}});
  view->setValue("AttCliCertificationNo", "TYPED2");
  // The Change event marks the number as typed. No exit follows, so the line's value is still
  // "TYPED" and not "TYPED2", which is what the checks below compare with.
  form->ControlEvent("AttCliCertificationNo", framework::ControlEvent::Change);
  EXPECT_TRUE(line(0).cliaTyped);
  units().values.AutoFillCertificationNumbers(0);
  EXPECT_EQ(line(0).pages[1].Get("A_CLIAIDNO"), "TYPED");
  line(0).cliaTyped = false;
  c->settings.Enable1500ProviderFieldAutoFill = false;
  units().values.AutoFillCertificationNumbers(0);
  EXPECT_EQ(line(0).pages[1].Get("A_CLIAIDNO"), "TYPED");
  // Neither the typed mark nor the switched-off setting lets the fill get as far as asking for a
  // provider.
  EXPECT_TRUE(reads.empty());
  c->settings.Enable1500ProviderFieldAutoFill = true;
  units().values.AutoFillCertificationNumbers(0);
  EXPECT_EQ(line(0).pages[1].Get("A_CLIAIDNO"), "BILL");
}

TEST_F(CliaSources, AClaimLevelNumberGoesIntoTheFirstLinesRow) {
  writeTriggers(kTriggers);
  const Rows rows = Join({StoredLine(1, {{"L_HCPCS", "99213"}}), StoredLine(2, {{"L_HCPCS", "99213"}}),
                          StoredLine(3, {{"L_HCPCS", "80053"}})});
  ASSERT_TRUE(openClia("I", rows));
  answer({{13, "05D0642827"}});
  select(2);
  ASSERT_EQ(flag(0, kCli), "C");
  units().values.AutoFillCertificationNumbers(2);
  EXPECT_EQ(line(0).pages[1].Get("A_CLIAIDNO"), "05D0642827");
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), "A_CLIAIDNO"), "05D0642827");
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 3), "A_CLIAIDNO"), "");
  EXPECT_EQ(form->document().currentLine, 2);
}

}  // namespace
}  // namespace claims::professional::attachments

namespace claims::professional::attachments {
namespace {

using namespace testing_support;

struct ValueCase {
  std::string control, typed, field, held;
};

class ValueExits : public AttachmentFormTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueExits, AValueGoesIntoTheLineAndItsRow) {
  const ValueCase& k = GetParam();
  const Rows rows = StoredLine(1, {{"L_HCPCS", "99213"}, {"L_ATT_NAR", "6"}, {"L_ATT_EPO", "L"}});
  ASSERT_TRUE(openLines(rows));
  form->FormActivate();
  view->showPage("tabAttachEPO");
  type(k.control, k.typed);
  // Leaving the typed control stores its value; no case uses the creatinine field, so the focus
  // really moves.
  view->setFocus("AttEpoCreatinine");
  EXPECT_EQ(line(0).pages[5].Get(k.field), k.held);
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), k.field.c_str()), k.held);
}

// The weight is cut to whole units and not rounded, 182.7 to 182, the hemoglobin keeps its
// decimal, and the date turns from month/day/year into year, month, day: 03/04/2026 becomes
// 20260304.
INSTANTIATE_TEST_SUITE_P(Kinds, ValueExits,
                         ::testing::Values(ValueCase{"AttEpoPatientWeight", "182.7", "A_EPOPATWT", "182"},
                                           ValueCase{"AttEpoHemoglobin", "11.5", "A_HGBRSLT", "11.5"},
                                           ValueCase{"AttEpoTestDate", "03/04/2026", "A_HGBHCTDT", "20260304"}));

// Adds what a save needs beyond the form: the tables its edits read and the edit environment.
class SaveWithAttachments : public AttachmentFormTest {
 protected:
  void SetUp() override {
    AttachmentFormTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
  }
  void TearDown() override {
    AttachmentFormTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
};

// The changed miles reach only memory and the pending mark, with no control exit, so the 9 in the
// row can only come from the save.
TEST_F(SaveWithAttachments, TheSaveWritesPendingValuesBeforeItChecksThem) {
  const Rows rows = StoredLine(1, {{"L_HCPCS", "99213"}, {"L_FROM", "20261201"}, {"L_ATT_NAR", "1"},
                                   {"L_ATT_AMB", "L"}},
                               {{"A_MILES", "3"}});
  ASSERT_TRUE(openLines(rows));
  form->FormActivate();
  // What a line deletion or an evaluation leaves waiting for the rows.
  line(0).pages[0].Set("A_MILES", "9");
  line(0).attachValuesChanged = true;
  click("BtnSave");
  EXPECT_EQ(stored("BSATTACH", rowOf(rows, "BSATTACH", 1), "A_MILES"), "9");
  EXPECT_FALSE(line(0).attachValuesChanged);
}

}  // namespace
}  // namespace claims::professional::attachments

namespace claims::professional::attachments {
namespace {

using namespace testing_support;

TEST_F(AttachmentFormTest, TheNextClaimShowsItsTabsAgain) {
  writeTriggers(kTriggers);
  ASSERT_TRUE(openLines(StoredLine(1, {{"L_HCPCS", "A0425"}})));
  EXPECT_TRUE(view->visible("tabAttachAMB"));
  form->UnInitializeForm(session, false);
  // The same claim again in the same form: the preparation hides the tabs.
  headerTable.Close();
  // The header is reopened, positioned and locked afresh, because InitializeForm takes over a
  // header that already stands on the claim.
  openHeader();
  ASSERT_TRUE(headerTable.Seek(S(kClaim)));
  ASSERT_TRUE(headerTable.RecordLock());
  ASSERT_TRUE(form->InitializeForm(session));
  // The second opening yields the same flags as the first, so the tab comes back only if the form
  // has forgotten that it was showing.
  EXPECT_TRUE(view->visible("tabAttachAMB"));
}

}  // namespace
}  // namespace claims::professional::attachments

namespace claims::professional::attachments {
namespace {

using namespace testing_support;

struct CertificateCheckCase {
  std::string formCode;
  bool refused;  // the rule on answer 1 applies to the form's pages
};

class CertificateChecks : public AttachmentFormTest, public ::testing::WithParamInterface<CertificateCheckCase> {
 protected:
  void SetUp() override {
    AttachmentFormTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
    c->settings.Enable1500CmnAttachmentSupport = true;
    addRow("PAYER", {{"PAYID", "111"}, {"PAYLOB", "MB"}, {"PAYFULDESC", "MEDICARE B"}, {"PAYMEDIA", "E"}});
  }
  void TearDown() override {
    AttachmentFormTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
};

// The rule wants "Y" in D_RAL01N01 and the certificate holds "N", so it fails wherever it is
// applied. Form 04.04B has that answer on its pages and the save is refused; 03.02 does not, and
// the same "N" passes.
TEST_P(CertificateChecks, TheSaveChecksTheAnswersOfTheLinesFormPages) {
  claims::save::testing_support::AddRule({"BSATTCHD", "D_RAL01N01", 'F', "D_RAL01N01='Y'", "Answer 1 must be Y"});
  const Rows rows = Join(
      {{{"BSCPAYER", {{"CP_CLAIM", S(kClaim)}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "111"}, {"CP_PAYLOB", "MB"}}}},
       StoredLine(1, {{"L_HCPCS", "E0650"}, {"L_FROM", "20261201"}, {"L_ATT_NAR", "C"}, {"L_ATT_CPO", "L"}}, {},
                  {{"D_CMNTYPE", GetParam().formCode}, {"D_RAL01N01", "N"}})});
  ASSERT_TRUE(openExisting({{"STATUS", "UNP"}, {"C_LOB", "MB"}, {"C_PCN", "P42"}}, rows));
  form->FormActivate();
  click("BtnSave");
  // A refused save leaves STATUS at UNP and a successful one changes it, so the comparison yields
  // the refusal itself.
  EXPECT_EQ(stored("BSCLAIM", 1, "STATUS") == "UNP", GetParam().refused) << stored("BSCLAIM", 1, "STATUS");
}

INSTANTIATE_TEST_SUITE_P(Forms, CertificateChecks,
                         ::testing::Values(CertificateCheckCase{"04.04B", true}, CertificateCheckCase{"03.02", false}));

}  // namespace
}  // namespace claims::professional::attachments
