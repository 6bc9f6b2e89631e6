/*
 * Drives LookupDispatcher as the F2 key would and checks what reaches the edits, the stored rows
 * and the shared entry state. The fixture builds the dispatcher with a ProviderFills and a
 * DiagnosisChecks over the same ports, and its fake dialogs hand back answers prepared by the
 * test. A test sets the edits and the answer first, then calls f2, then reads the controls,
 * tables, warnings or recorded dialog options. Tests that add controls must rebuild the form and
 * then the lookups before using them. The payer filter is tested apart, against a real table.
 */
#include "claims/professional/lookups/lookup_dispatcher.h"

#include "claims/professional/lines/tests/entry_fixture.h"
#include "dbaccess/cb_table.h"

namespace claims::professional::lookups {
namespace {

using framework::ControlClass;
using lines::TPatientSelection;
using lines::TPayerSelection;
using lines::testing_support::EntryTest;
using lines::testing_support::Provider;

// Serves both as a dialog's answer and as a row of the payer file. An empty address stands for a
// payer without one.
TPayerSelection PayerRow(const std::string& id, const std::string& lob, const std::string& name,
                         const std::string& address = "") {
  TPayerSelection p;
  p.PayerID = id;
  p.LOB = lob;
  p.Description = name;
  p.Address1 = address;
  p.Source = "CI";
  return p;
}

// Holds the dispatcher with its two helpers, the answers the fake dialogs give and the records of
// what they were asked. GoogleTest makes a new fixture for each test, so the records start empty;
// loops over cases clear them by hand.
class LookupTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    buildLookups();
  }
  // Builds the helpers and the dispatcher from the current ports, so it has to follow every later
  // buildForm. The dispatcher is dropped first because it was constructed from the other two. A
  // rebuild also puts the fake dialogs back and LOB to MCR, so a test installs its own dialogs and
  // role callbacks afterwards.
  void buildLookups() {
    lookup.reset();
    providers.reset();
    diagnoses.reset();
    diagnoses = std::make_unique<lines::DiagnosisChecks>(*ports);
    providers = std::make_unique<ProviderFills>(*ports);
    lookup = std::make_unique<LookupDispatcher>(*ports, *providers, *diagnoses);
    LookupDialogs& d = lookup->dialogs;
    d.warn = [this](std::string_view t) { warnings.emplace_back(t); };
    // Payer dialogs are counted by the size of payerAsks; they do not raise dialogsOpened.
    d.selectReferencePayer = [this](const TPayerSelectionOptions& o, TPayerSelection& p) {
      payerAsks.push_back(o);
      p = payerAnswer;
      return answer;
    };
    // This is a copy: a test that later replaces selectReferencePayer leaves selectPayer with the
    // fake above.
    d.selectPayer = d.selectReferencePayer;
    d.selectProvider = [this](const TProvider1500SelectionOptions&, TProvider1500Selection& p) {
      ++dialogsOpened;
      p = providerAnswer;
      return answer;
    };
    d.selectIcdWithGem = [this](const lines::TICDSelectionOptions& o, std::uint8_t& v, TICDGEMSelectionResults& g,
                                std::string& code) {
      ++dialogsOpened;
      icdAsks.push_back(o);
      g = gemAnswer;
      code = codeAnswer;
      // Reports ICD-10 whatever version was asked for, so a code picked from the ICD-9 list still
      // ends with the indicator "0".
      v = 2;
    };
    d.selectPatient = [this](const TPatientSelectionOptions&, TPatientSelection& p) {
      ++dialogsOpened;
      p = patientAnswer;
      return answer;
    };
    // Several lookups refuse to open without a LOB, so tests start with one and blank it where the
    // refusal is the point.
    view->setValue("LOB", "MCR");
  }
  // A new claim without LOB, and a patient with a Medicare primary payer,
  // a second payer and a default billing provider (record sequence 10).
  void newClaimPatient(const char* pcn, const char* secondId, const char* secondLob) {
    // The LOB set by buildLookups is blanked so that a LOB seen afterwards must have come from the
    // patient's primary payer.
    context->newClaim = true;
    view->setValue("LOB", "");
    patientAnswer.PCN = pcn;
    patientAnswer.Payers[0].PayerID = "MCR01";
    patientAnswer.Payers[0].LOB = "MCR";
    patientAnswer.Payers[1].PayerID = secondId;
    patientAnswer.Payers[1].LOB = secondLob;
    // A test that expects the default provider must put one with sequence 10 into files.providers.
    patientAnswer.BillingProviderSeq = 10;
  }
  // Shows the control's page before the lookup. The control must be in the table, since the result
  // of find is used unchecked.
  void f2(const std::string& control) {
    view->showPage(table.find(control)->parent);
    lookup->PerformControlLookup(control);
  }

  // Members are destroyed in reverse order, so the dispatcher goes before the helpers it was built
  // from.
  std::unique_ptr<lines::DiagnosisChecks> diagnoses;
  std::unique_ptr<ProviderFills> providers;
  std::unique_ptr<LookupDispatcher> lookup;
  std::vector<std::string> warnings;
  std::vector<TPayerSelectionOptions> payerAsks;
  std::vector<lines::TICDSelectionOptions> icdAsks;
  TPayerSelection payerAnswer;
  TProvider1500Selection providerAnswer;
  TICDGEMSelectionResults gemAnswer;
  std::string codeAnswer;
  TPatientSelection patientAnswer;
  // What the payer, provider and patient fakes return; false plays Cancel, although the answer is
  // still copied out.
  bool answer = true;
  // Counts the provider, ICD and patient fakes only.
  int dialogsOpened = 0;
};

// The lookup must work on the payer whose edit was used: the second payer's edits and row change
// while the first stays empty.
TEST_F(LookupTest, F2OnASecondPayerOpensAtItsIdAndLobAndFillsIt) {
  ASSERT_TRUE(open("N", {}));
  view->setValue("PayerID2", "BC1");
  view->setValue("PayerLOB2", "BCB");
  view->setValue("InsuranceType2", "MG");
  // The name has 39 characters and is cut to 30 when it is filled in.
  payerAnswer = PayerRow("BC7", "BCB", "BLUE CROSS OF THE VERY LONG NAME COUNTY", "1 PLAZA");
  f2("PayerID2");
  ASSERT_EQ(payerAsks.size(), 1u);
  EXPECT_EQ(payerAsks[0].StartPayerID, "BC1");
  EXPECT_EQ(payerAsks[0].StartLOB, "BCB");
  // From the ID edit the list opens with sort order 1; the lookup from the name edit further down
  // asks for 0.
  EXPECT_EQ(payerAsks[0].SortOrder, 1);
  EXPECT_TRUE(payerAsks[0].Professional);
  EXPECT_EQ(shown("PayerID2"), "BC7");
  EXPECT_EQ(shown("PayerName2"), "BLUE CROSS OF THE VERY LONG NA");  // the width of PayerName1
  EXPECT_EQ(shown("ExtPayerAddr12"), "1 PLAZA");
  // The insurance type belonged to the payer that was replaced, so the pick clears it.
  EXPECT_EQ(shown("InsuranceType2"), "");
  EXPECT_EQ(shown("PayerID1"), "");
  const document::PayerRecord& second = doc->copy.payers[1];
  ASSERT_GT(second.recNo, 0);
  EXPECT_EQ(stored("BSCPAYER", second.recNo, "CP_PAYID"), "BC7");
  // The row's sequence is the payer's position written with two digits, "02" for the second.
  EXPECT_EQ(stored("BSCPAYER", second.recNo, "CP_PAYSEQ"), "02");
  EXPECT_EQ(second.lastPayerId, "BC7");
  EXPECT_EQ(second.lastPayerLob, "BCB");
  // Cancel remembers what the edits hold.
  answer = false;
  // The fake still copies BC7 out on Cancel, so XX9 can only have come from the edit.
  view->setValue("PayerID2", "XX9");
  f2("PayerName2");
  EXPECT_EQ(payerAsks.back().SortOrder, 0);
  EXPECT_EQ(second.lastPayerId, "XX9");
}

// Name and address have separate lists of frozen payer IDs, each ID between bars. For a listed
// payer, text already typed survives the pick while an empty edit is still filled; the ID itself
// changes either way.
TEST_F(LookupTest, AFrozenPayerKeepsATypedNameAndAddress) {
  ASSERT_TRUE(open("N", {}));
  settings.Freeze1500NameOnLookupPayerIDs = "|OTHER|MCR01|";
  settings.Freeze1500AddressOnLookupPayerIDs = "|MCR01|";
  struct Case {
    const char* id;
    const char* typedName;
    const char* typedAddress;
    const char* name;
    const char* address;
  };
  const Case cases[] = {
      {"MCR01", "MY NAME", "MY STREET", "MY NAME", "MY STREET"},
      {"MCR01", "", "", "FILE NAME", "FILE STREET"},
      {"MCR01XYZ", "MY NAME", "MY STREET", "MY NAME", "MY STREET"},  // its first five characters are listed
      {"MCR02", "MY NAME", "MY STREET", "FILE NAME", "FILE STREET"},
  };
  // Each pass sets both typed values again, because the previous case left its own result in the
  // edits.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " '" + c.typedName + "'");
    view->setValue("PayerName1", c.typedName);
    view->setValue("ExtPayerAddr11", c.typedAddress);
    payerAnswer = PayerRow(c.id, "MCR", "FILE NAME", "FILE STREET");
    f2("PayerID1");
    EXPECT_EQ(shown("PayerName1"), c.name);
    EXPECT_EQ(shown("ExtPayerAddr11"), c.address);
    EXPECT_EQ(shown("PayerID1"), c.id);
  }
}

// The first three cases each break one condition: no LOB, a PIN beside the group, no group. The
// second has a valid group and is still refused, so a PIN alone is enough to block the lookup.
// Only the last opens the dialog.
TEST_F(LookupTest, RenderingLookupsNeedAGroupBillingProviderWithoutPin) {
  ASSERT_TRUE(open("N", {}));
  struct Case {
    const char* lob;
    const char* group;
    const char* pin;
    const char* warning;
  };
  const Case cases[] = {
      {"", "GRP", "", "The LOB field must be specified before performing Rendering Provider lookups."},
      {"MCR", "GRP", "DOC",
       "Rendering Provider lookups are not allowed when a Provider PIN No. (Form Loc. 33a) is specified. To select "
       "per-line Rendering Providers, you must first clear the Provider PIN No."},
      {"MCR", "", "", "Rendering Provider lookups may only be performed when the claim's billing provider is a group."},
      {"MCR", "GRP", "", ""},
  };
  providerAnswer = Provider(31, "I", "R1", "MCR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    warnings.clear();
    dialogsOpened = 0;
    view->setValue("LOB", c.lob);
    view->setValue("PhysGrpNo", c.group);
    view->setValue("PhysPinNo", c.pin);
    f2("RendPhys2");
    // An empty warning text in a case means that no warning at all may appear.
    EXPECT_EQ(warnings, *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    EXPECT_EQ(dialogsOpened, *c.warning ? 0 : 1);
  }
  // Only the last case opened the dialog, so these values come from its pick: the ID goes to the
  // visible edit and the record sequence 31 to its companion.
  EXPECT_EQ(shown("RendPhys2"), "R1");
  EXPECT_EQ(shown("RendRecSeq2"), "31");
  EXPECT_TRUE(ports->state.rendPhysChanged);
  // The pick ends by posting a Tab, which moves on from the edit as if the user had left it.
  EXPECT_EQ(view->postedKeys().back().key, framework::vkTab);
}

// One ICD-9 code becomes three ICD-10 codes. They take slots 2 to 4, so the code from slot 3 moves
// two places to slot 5, and line pointers to 3 must become 5 or they would name a different
// diagnosis.
TEST_F(LookupTest, AThreeCodeCombinationMakesRoomAndRenumbersThePointers) {
  ASSERT_TRUE(open("N", {{"BSLINES", {{"CLAIM", "42"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_DIAG", "23"}}},
                         {"BSLINES", {{"CLAIM", "42"}, {"LINE", "2"}, {"L_HCPCS", "99213"}, {"L_DIAG", "1,3"}}},
                         {"BSLINES", {{"CLAIM", "42"}, {"LINE", "3"}, {"L_HCPCS", "99213"}, {"L_DIAG", "1"}}}}));
  view->setValue("DiagCode1", "A001");
  view->setValue("DiagCode2", "2500");
  view->setValue("DiagCode3", "4019");
  // One indicator per code. Slots 2 to 4 turn to "0" and the moved 4019 takes its "9" along, which
  // gives "90009".
  view->setValue("DiagVS", "999");
  gemAnswer.Found = true;
  gemAnswer.Count = 3;
  gemAnswer.Codes[0] = "E1165";
  gemAnswer.Codes[1] = "E1122";
  gemAnswer.Codes[2] = "N183";
  f2("DiagCode2");
  EXPECT_EQ(shown("DiagCode2"), "E1165");
  EXPECT_EQ(shown("DiagCode3"), "E1122");
  EXPECT_EQ(shown("DiagCode4"), "N183");
  EXPECT_EQ(shown("DiagCode5"), "4019");
  EXPECT_EQ(shown("DiagVS"), "90009");
  // The stored lines are renumbered too, not just the line on screen: "23" becomes "25" and "1,3"
  // becomes "1,5", while "1" points before the insertion and stays.
  EXPECT_EQ(stored("BSLINES", recNos[0], "L_DIAG"), "25");
  EXPECT_EQ(stored("BSLINES", recNos[1], "L_DIAG"), "1,5");
  EXPECT_EQ(stored("BSLINES", recNos[2], "L_DIAG"), "1");
  EXPECT_EQ(shown("Diagnosis1"), "25");
  EXPECT_EQ(ports->state.gemLookupCount, 1);
  ASSERT_EQ(icdAsks.size(), 1u);
  EXPECT_EQ(icdAsks[0].Version, 1);  // "9": the ICD-9 list with the chooser
  EXPECT_TRUE(icdAsks[0].AllowGEM);
}

// With 11 codes entered only slot 12 is free. Three codes in place of one need two more slots, so
// the pick is refused as a whole: slot 5 keeps its code and slot 12 stays empty.
TEST_F(LookupTest, ACombinationWithoutRoomChangesNothing) {
  ASSERT_TRUE(open("N", {}));
  for (int d = 1; d <= 11; ++d) view->setValue("DiagCode" + std::to_string(d), "C" + std::to_string(d));
  gemAnswer.Count = 3;
  gemAnswer.Codes[0] = "E1165";
  gemAnswer.Codes[1] = "E1122";
  gemAnswer.Codes[2] = "N183";
  f2("DiagCode5");
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Unable to save the selected ICD-10 combination code. There are not enough empty code "
                          "fields available to accommodate this selection."}));
  EXPECT_EQ(shown("DiagCode5"), "C5");
  EXPECT_EQ(shown("DiagCode12"), "");
}

// The map gives old position to new position, and each pointer is looked up once. In "34" with 3
// to 5 and 4 to 6 the result is "56". A result above 9 forces commas, since "110" would read as
// three pointers.
TEST_F(LookupTest, PointerTextsAreRenumbered) {
  struct Case {
    const char* text;
    std::map<int, int> moves;
    const char* result;
  };
  const Case cases[] = {
      {"23", {{3, 5}}, "25"},
      {"2,3", {{3, 5}}, "2,5"},        // a comma list stays a list
      {"34", {{3, 5}, {4, 6}}, "56"},  // two digits are two pointers
      {"12", {{2, 10}}, "1,10"},       // above 9 makes a list
      {"1,2,", {{2, 4}}, "1,4"},       // the trailing comma is dropped
      {"1,,2", {{2, 4}}, "1,,2"},      // unreadable: as it was
      {" 3 ", {{1, 2}}, "3"},
      {"", {{1, 2}}, ""},
  };
  // The expectation carries the input text, so a failure shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(RenumberDiagnosisPointers(c.text, c.moves), c.result) << c.text;
}

// The lookup is kept out by a read-only claim without granted writes, by a lookup in progress and
// by a read-only edit. A refused or finished lookup leaves the busy flag as it found it.
TEST_F(LookupTest, NoLookupOnAReadOnlyClaimOrWhileOneIsOpen) {
  ASSERT_TRUE(open("N", {}));
  struct Case {
    const char* name;
    bool readOnly, granted, busy, editReadOnly;
    int opened;
  };
  const Case cases[] = {{"read-only claim", true, false, false, false, 0},
                        {"read-only claim, writes granted", true, true, false, false, 1},
                        {"a lookup already open", false, false, true, false, 0},
                        {"a read-only edit", false, false, false, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payerAsks.clear();
    context->readOnly = c.readOnly;
    // The grant is not taken back, so the read-only case that expects a refusal has to run before
    // this one.
    if (c.granted) doc->gate.GrantModifyTransmitted();
    guards.busy = c.busy;
    view->setReadOnly("PayerID1", c.editReadOnly);
    f2("PayerID1");
    EXPECT_EQ(static_cast<int>(payerAsks.size()), c.opened);
    EXPECT_EQ(guards.busy, c.busy);
  }
  // A lookup asked for from inside the dialog is kept out.
  guards.busy = false;
  context->readOnly = false;
  view->setReadOnly("PayerID1", false);
  payerAsks.clear();
  // The ask is recorded before the nested call, so a second opening would show up in the count.
  // Without the busy guard the two would call each other without end.
  lookup->dialogs.selectReferencePayer = [&](const TPayerSelectionOptions& o, TPayerSelection& p) {
    payerAsks.push_back(o);
    lookup->PerformControlLookup("PayerID1");
    p = PayerRow("P1", "MCR", "ONE");
    return true;
  };
  f2("PayerID1");
  EXPECT_EQ(payerAsks.size(), 1u);
}

// The optional parts of a patient: without a legal representative the indicator becomes "N", a
// death indicator "Y" is entered as "D", and without payers OtherIns becomes "3" and no payer row
// is added.
TEST_F(LookupTest, APatientWithoutPayersFillsThePatientAndAppendsNoPayerRow) {
  ASSERT_TRUE(open("N", {}));
  patientAnswer.PCN = "PCN1";
  patientAnswer.LastName = "DOE";
  patientAnswer.DeathIndicator = "Y";
  table.add({.name = "PatLName", .cls = ControlClass::Edit, .parent = "tabPatient", .fieldName = "C_PATLNAM"});
  table.add({.name = "PatDeathInd", .cls = ControlClass::Edit, .parent = "tabPatient", .fieldName = "C_DEATHIND"});
  table.add({.name = "PatLegalInd", .cls = ControlClass::Edit, .parent = "tabPatient", .fieldName = "C_LEGALIND"});
  buildForm();
  // The new edits exist only in the rebuilt form, so the dispatcher is rebuilt on it before the
  // lookup.
  buildLookups();
  view->showPage("tabPatient");
  lookup->PerformControlLookup("PCN");
  EXPECT_EQ(view->value("PCN"), "PCN1");
  EXPECT_EQ(view->value("PatLName"), "DOE");
  EXPECT_EQ(view->value("PatDeathInd"), "D");
  EXPECT_EQ(view->value("PatLegalInd"), "N");
  EXPECT_EQ(view->value("OtherIns"), "3");
  EXPECT_EQ(count("BSCPAYER"), 0);
  EXPECT_EQ(ports->state.lastPatientLookupPcn, "PCN1");
}

// One pick fills the claim from three sources: the patient's own data, the payer file for payers
// found there, and the provider file for the default billing provider.
TEST_F(LookupTest, APatientsPayersAndDefaultProvidersFillTheClaim) {
  ASSERT_TRUE(open("N", {}));
  newClaimPatient("PCN2", "NOFILE", "COM");
  patientAnswer.Payers[0].InsuredID = "123456789A";
  // Only MCR01 is on file; the second payer, NOFILE, shows what happens when the read finds
  // nothing.
  files.payers = {PayerRow("MCR01", "MCR", "MEDICARE", "PO BOX 1")};
  // Sequence 10 matches the patient's default. As a group, this provider fills PhysGrpNo besides
  // the billing provider ID.
  files.providers = {Provider(10, "G", "GRP", "MCR", "G1")};
  f2("PCN");
  EXPECT_EQ(count("BSCPAYER"), 2);
  EXPECT_EQ(shown("PayerName1"), "MEDICARE");
  EXPECT_EQ(shown("ExtPayerAddr11"), "PO BOX 1");
  // The insured's ID comes from the patient's payer entry; the payer file supplies the name and
  // address.
  EXPECT_EQ(stored("BSCPAYER", doc->copy.payers[0].recNo, "CP_INSID"), "123456789A");
  EXPECT_EQ(shown("PayerLOB2"), "COM");  // no payer on file: LOB and name kept
  EXPECT_EQ(shown("OtherIns"), "1");
  EXPECT_EQ(shown("LOB"), "MCR");
  EXPECT_EQ(shown("BillProviderID"), "GRP");
  EXPECT_EQ(shown("PhysGrpNo"), "GRP");
  EXPECT_EQ(shown("BillProviderRecSeq"), "10");
}

// The missing condition has to be noticed before a dialog opens. PhysPinNo is the one case with a
// LOB, as its lookup fails for want of a group billing provider.
TEST_F(LookupTest, LookupsThatNeedALobOrAGroupWarnAndOpenNothing) {
  ASSERT_TRUE(open("N", {}));
  settings.Use1500ChargeMaster = true;
  int opened = 0;
  // The comma expression counts the opening and then returns false, as a cancelled dialog would.
  lookup->dialogs.selectChargesMaster = [&](const auto&, auto&) { return ++opened, false; };
  lookup->dialogs.selectModifier = [&](const auto&, std::string&) { ++opened; };
  lookup->dialogs.selectPos = [&](const auto&, std::string&) { ++opened; };
  struct Case {
    const char* control;
    const char* lob;
    const char* warning;
  };
  const Case cases[] = {
      {"BillProviderID", "", "The LOB field must be specified before performing Billing Provider lookups."},
      {"PhysPinNo", "MCR",
       "A valid group Billing Provider must be selected before performing Physician Provider lookups."},
      {"ProcCode1", "", "The LOB field must be specified before performing Charges Master lookups."},
      {"Mod11", "", "The LOB field must be specified before performing modifier lookups."},
      {"PosCode1", "", "The LOB field must be specified before performing POS lookups."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    warnings.clear();
    view->setValue("LOB", c.lob);
    f2(c.control);
    EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
  }
  // Both counters are needed: opened covers the three dialogs replaced above, dialogsOpened the
  // fixture's provider dialog.
  EXPECT_EQ(opened + dialogsOpened, 0);
}

// The pick and the pricing are two steps. The lookup only remembers the chosen entry; the exit of
// the procedure edit then writes the charge and units from it.
TEST_F(LookupTest, APickedChargesMasterEntryPricesTheLineAtItsExit) {
  ASSERT_TRUE(open("N", {}));
  settings.Use1500ChargeMaster = true;
  lines::LineItemHandlers lineItems(*ports);
  lineItems.Register(context->handlers);
  // Connects the edit's exit to the registered handlers, so that moving the focus away runs the
  // pricing.
  view->setHandlers("ProcCode1", {}, [&] { context->handlers.Run("ProcCode1", framework::ControlEvent::Exit); });
  lines::TChgMastSelection picked = lines::testing_support::ChargeEntry("99214", "MCR", 40.00, "P7");
  picked.Found = true;
  lookup->dialogs.selectChargesMaster = [&](const TChgMastSelectionOptions& o, lines::TChgMastSelection& e) {
    EXPECT_EQ(o.LOB, "MCR");
    e = picked;
    return true;
  };
  view->setValue("ProcCode1", "99214");
  f2("ProcCode1");
  // The picked entry's payer ID is already available before the exit has run.
  EXPECT_EQ(lineItems.GetChargesMasterPayerID(), "P7");
  // Leaving ProcCode1 fires its exit, and the charges checked below appear through it.
  view->setFocus("BtnSave");
  EXPECT_EQ(shown("Charges1"), "40.00");
  EXPECT_EQ(shown("Units1"), "1.00");
  EXPECT_TRUE(files.chargesMasterAsks.empty());  // the pick stands, nothing read again
  // The exit uses up the pick: its flag is cleared once the line has been priced.
  EXPECT_FALSE(ports->state.chargeMasterPicked);
}

// The indicator decides which code list opens, and the version that comes back decides the
// indicator afterwards. The GEM chooser is offered only when ICD-9 is asked for.
TEST_F(LookupTest, ASingleIcdCodeSetsItsIndicator) {
  ASSERT_TRUE(open("N", {}));
  struct Case {
    const char* indicatorBefore;
    const char* text;
    int asked;
  };
  // "0" asks ICD-10; "9", or nothing on a filled edit, ICD-9; an empty
  // edit follows the claim (2016 without a rule: ICD-10).
  headerFields = {{"C_SERVFROM", "20160301"}};
  for (const Case& c : {Case{"0", "X", 2}, Case{"9", "X", 1}, Case{"", "X", 1}, Case{"", "", 2}}) {
    SCOPED_TRACE(std::string(c.indicatorBefore) + "/" + c.text);
    icdAsks.clear();
    view->setValue("DiagVS", c.indicatorBefore);
    view->setValue("DiagCode1", c.text);
    // gemAnswer stays at its defaults, so the result is this one code and no other slot has to
    // move.
    codeAnswer = "E119";
    f2("DiagCode1");
    ASSERT_EQ(icdAsks.size(), 1u);
    EXPECT_EQ(icdAsks[0].Version, c.asked);
    EXPECT_EQ(icdAsks[0].AllowGEM, c.asked == 1);
    EXPECT_EQ(shown("DiagCode1"), "E119");
    EXPECT_EQ(shown("DiagVS"), "0");
  }
}

// For a billing provider of type "G" the number comes from the individuals: the pin provider has
// only a CLIA number and the rendering one only a mammography number, so each result shows whose
// record was used. For type "S" the billing provider's own numbers are taken.
TEST_F(LookupTest, CertificationNumbersComeFromTheRenderingPinOrBillingProvider) {
  ASSERT_TRUE(open("N", {{"BSLINES", {{"CLAIM", "42"}, {"LINE", "1"}, {"L_HCPCS", "80053"}, {"L_RENDSEQ", "31"}}}}));
  table.add({.name = "AttCliCertificationNo", .cls = ControlClass::Edit, .parent = "tabLineDetail",
             .tag = core::forms::MakeControlTag(0, 37)});
  table.add({.name = "AttMamCertificationNo", .cls = ControlClass::Edit, .parent = "tabLineDetail",
             .tag = core::forms::MakeControlTag(0, 38)});
  buildForm();
  buildLookups();
  std::vector<int> cleared;
  lookup->clearCertificationTyped = [&](int line, int kind) { cleared.push_back(line * 100 + kind); };
  TProvider1500Selection rendering = Provider(31, "I", "R1", "MCR"), pin = Provider(32, "I", "P1", "MCR"),
                         bill = Provider(33, "G", "G1", "MCR");
  pin.CliaNumber = "PINCLIA";
  bill.CliaNumber = "BILLCLIA";
  bill.MammographyNumber = "BILLMAM";
  rendering.MammographyNumber = "RENDMAM";
  files.providers = {rendering, pin, bill};
  view->setValue("PinProvRecSeq", "32");
  view->setValue("BillProviderRecSeq", "33");
  doc->currentLine = 0;
  struct Case {
    const char* billType;
    const char* control;
    const char* number;
  };
  const Case cases[] = {{"G", "AttCliCertificationNo", "PINCLIA"},
                        {"G", "AttMamCertificationNo", "RENDMAM"},
                        {"S", "AttMamCertificationNo", "BILLMAM"},
                        {"S", "AttCliCertificationNo", "BILLCLIA"}};
  view->showPage("tabLineDetail");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.billType) + " " + c.control);
    view->setValue("BillProviderType", c.billType);
    // Emptied each time, so a number left by an earlier case cannot pass for a result.
    view->setValue(c.control, "");
    lookup->PerformControlLookup(c.control);
    EXPECT_EQ(view->value(c.control), c.number);
  }
  EXPECT_EQ(cleared, (std::vector<int>{7, 10, 10, 7}));
}

// A chosen physician or facility fills its name edits and also replaces the role's reference-ID
// rows. The role callbacks are faked, so the rows are checked as handed over and not as stored.
TEST_F(LookupTest, PhysicianAndFacilityLookupsFillTheirRoles) {
  ASSERT_TRUE(open("N", {}));
  using core::forms::MakeControlTag;
  for (const char* n : {"RefPhysID", "RefPhysIDType", "RefPhysLastName", "RefPhysFirstName", "RefPhysMiddleName",
                        "HospitalFromDate", "FacilityID", "FacilityIDType", "FacilityName", "FacilityCity",
                        "FacilityInfoInd"}) {
    const std::string name = n;
    // Edits with kind 0 are not looked up here; they only receive values or the focus.
    const int kind = name == "RefPhysID" ? 17 : name == "RefPhysLastName" ? 18 : name == "FacilityID" ? 35 : 0;
    table.add({.name = name, .cls = ControlClass::Edit, .parent = "tabPatient", .tabOrder = 900,
               .tag = MakeControlTag(0, kind), .linkedField = name == "RefPhysID" ? "ID_ID(1),REFC" : ""});
  }
  buildForm();
  buildLookups();
  std::vector<std::pair<std::string, std::vector<RefIdValue>>> rows;
  // Set after buildLookups, which makes a new ProviderFills with empty callbacks. Only the
  // referring role "REFC" is reported as having a name group.
  providers->roles.findGroup = [](std::string_view type) {
    RoleGroup g;
    g.found = type == "REFC";
    g.lastName = "RefPhysLastName";
    g.firstName = "RefPhysFirstName";
    g.middleName = "RefPhysMiddleName";
    return g;
  };
  providers->roles.replaceRefIdRows = [&](std::string_view type, int line, const std::vector<RefIdValue>& r) {
    // Line -1 means the claim itself, so a claim-level role is recorded as "REFC@-1".
    rows.emplace_back(std::string(type) + "@" + std::to_string(line), r);
  };
  std::vector<TUPINSelectionOptions> physicianAsks;
  lookup->dialogs.selectPhysician = [&](const TUPINSelectionOptions& o, TUPINSelection& ph) {
    physicianAsks.push_back(o);
    ph.LastName = "WELBY";
    ph.UPIN = "U1";
    ph.IDType = "1G";
    return true;
  };
  std::vector<TFacilitySelectionOptions> facilityAsks;
  lookup->dialogs.selectFacility = [&](const TFacilitySelectionOptions& o, TFacilitySelection& f) {
    facilityAsks.push_back(o);
    f.ID = "F1";
    f.IDType = "1C";
    f.Name = "GENERAL HOSPITAL";
    f.City = "SPRINGFIELD";
    f.TaxID = "987654321";
    f.TaxIDType = "S";
    return true;
  };
  view->setValue("RefPhysID", "U1");
  view->setValue("RefPhysLastName", "WEL");
  f2("RefPhysID");
  ASSERT_EQ(physicianAsks.size(), 1u);
  EXPECT_EQ(physicianAsks[0].SortKind, 0);
  EXPECT_EQ(physicianAsks[0].StartID, "U1");
  EXPECT_EQ(physicianAsks[0].StartLastName, "WEL");
  EXPECT_EQ(shown("RefPhysLastName"), "WELBY");
  // The focus skips the name edits just filled and lands on the next control after the group.
  EXPECT_EQ(view->activeControl(), "HospitalFromDate");
  EXPECT_EQ(ports->state.enteredId, "U1");

  f2("FacilityID");  // no ID typed: by name
  view->setValue("FacilityID", "F1");
  f2("FacilityID");  // by ID
  ASSERT_EQ(facilityAsks.size(), 2u);
  EXPECT_EQ(facilityAsks[0].SortOrder, 1);
  EXPECT_EQ(facilityAsks[1].SortOrder, 0);
  EXPECT_EQ(shown("FacilityName"), "GENERAL HOSPITAL");
  EXPECT_EQ(shown("FacilityCity"), "SPRINGFIELD");
  EXPECT_EQ(shown("FacilityInfoInd"), "Y");
  // One replacement came from the physician and one from each of the two facility lookups, so
  // rows[2] belongs to the second facility pick.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, "REFC@-1");
  EXPECT_EQ(rows[0].second, (std::vector<RefIdValue>{{"U1", "1G"}}));
  EXPECT_EQ(rows[2].first, "FACC@-1");
  // The tax ID gets a row of its own, and its type "S" is written as qualifier "34".
  EXPECT_EQ(rows[2].second, (std::vector<RefIdValue>{{"F1", "1C"}, {"987654321", "34"}}));
}

// The fill runs in order: patient edits, payer rows, then LOB and billing provider. A failed lock
// stops it at the first payer with one message, and nothing after that point is touched.
TEST_F(LookupTest, APayerRowThatCannotBeLockedEndsThePatientFill) {
  ASSERT_TRUE(open("N", {}));
  newClaimPatient("PCN3", "BC1", "BCB");
  files.payers = {PayerRow("MCR01", "MCR", "MEDICARE")};
  files.providers = {Provider(10, "G", "GRP", "MCR")};
  // Makes every row lock fail, whichever table or record is asked for.
  doc->rowLock = [](DATA4, long) { return -50; };
  const std::size_t boxes = ui.texts().size();
  f2("PCN");
  EXPECT_EQ(view->value("PCN"), "PCN3");  // what was set before stays
  EXPECT_EQ(ui.texts().size(), boxes + 1);
  EXPECT_EQ(doc->copy.payers[0].recNo, 0);
  EXPECT_EQ(shown("PayerName1"), "");  // the payer file was not read
  EXPECT_EQ(shown("PayerID2"), "");
  EXPECT_EQ(shown("LOB"), "");
  EXPECT_EQ(shown("BillProviderID"), "");
  // The default provider was not even read, so the fill ended early and did not merely leave the
  // edits blank.
  EXPECT_TRUE(files.providerAsks.empty());
}

// The list for a line provider's payer ID is limited to payers already looked up on the claim. It
// needs a provider ID in the same row of edits and at least one such payer; otherwise no dialog
// opens.
TEST_F(LookupTest, ALineProviderPayerIdIsPickedAmongTheClaimsPayers) {
  ASSERT_TRUE(open("N", {}));
  // The order matters: the provider ID must stand two places before the payer ID edit, and "Next"
  // after the remark edit, where the focus is expected.
  for (const char* n : {"LineRndProvID", "LineRndProvIDType", "LineRndProvIDPayerID", "ExtMspMoaRemark1", "Next"}) {
    const std::string name = n;
    const int kind = name == "LineRndProvIDPayerID" ? 5 : name == "ExtMspMoaRemark1" ? 58 : 0;
    table.add({.name = name, .cls = ControlClass::Edit, .parent = "tabLineDetail", .tabOrder = framework::ControlTable::kNextTabOrder,
               .tag = core::forms::MakeControlTag(0, kind),
               .linkedField = name == "LineRndProvIDPayerID" ? "ID_ID(1),RNDL" : ""});
  }
  buildForm();
  buildLookups();
  // The filter is built from these remembered values and not from the payer edits, which stay
  // empty here.
  doc->copy.payers[0].lastPayerId = "MCR01";
  doc->copy.payers[0].lastPayerLob = "MCR";
  // The trailing blanks are deliberate: the edit must end up with the trimmed ID.
  payerAnswer = PayerRow("MCR01  ", "MCR", "MEDICARE");
  f2("LineRndProvIDPayerID");  // no provider ID two places before: nothing
  EXPECT_TRUE(payerAsks.empty());
  view->setValue("LineRndProvID", "R1");
  f2("LineRndProvIDPayerID");
  ASSERT_EQ(payerAsks.size(), 1u);
  // The ID is padded with blanks to nine characters, here "MCR01" and four blanks, before it is
  // compared with PAYID.
  EXPECT_EQ(payerAsks[0].FilterExpression, "((PAYID='MCR01    ').AND.(PAYLOB='MCR'))");
  EXPECT_FALSE(payerAsks[0].AllowMaintenance);
  EXPECT_EQ(shown("LineRndProvIDPayerID"), "MCR01");
  doc->copy.payers[0].lastPayerId.clear();  // no payer looked up: no dialog
  f2("LineRndProvIDPayerID");
  EXPECT_EQ(payerAsks.size(), 1u);

  // Adding to the start code shows that the edit's own text was passed in: "MA1" comes back as
  // "MA19".
  lookup->dialogs.selectRemitRemark = [](const std::string& start, std::string& code) { code = start + "9"; };
  view->setValue("ExtMspMoaRemark1", "MA1");
  f2("ExtMspMoaRemark1");
  EXPECT_EQ(shown("ExtMspMoaRemark1"), "MA19");
  EXPECT_EQ(view->activeControl(), "Next");
}

// LinePayerFilter needs neither dispatcher nor dialogs, so the plain entry fixture is enough.
class PayerFilterTest : public EntryTest {};

// An ID holding both quote characters cannot be written as one quoted literal. The filter runs on
// a real table because only that shows the expression is accepted and selects the right rows.
TEST_F(PayerFilterTest, AnIdWithBothQuoteKindsFiltersExactly) {
  CreateTables({"Payers"});
  const std::string odd = "O'B\"R";
  // The near misses are deliberate: the same ID under another LOB, and "O", which is what remains
  // if the ID is cut at its first quote.
  for (const auto& [id, lob] : std::vector<std::pair<std::string, std::string>>{
           {odd, "MCR"}, {odd, "BCB"}, {"O", "MCR"}, {"PLAIN", "COM"}, {"OTHER", "COM"}})
    addRow("PAYER", {{"PAYID", id}, {"PAYLOB", lob}});
  std::array<document::PayerRecord, 3> payers{};
  payers[0].lastPayerId = odd;
  payers[0].lastPayerLob = "MCR";
  // No LOB is remembered for this payer, so it matches by ID alone. payers[1] stays empty and adds
  // no condition.
  payers[2].lastPayerId = "PLAIN";
  const std::string filter = LinePayerFilter(payers);
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("PAYER");
  t.Open();
  t.SetFilter(filter);
  std::vector<std::string> seen;
  for (t.GoTop(); !t.Eof(); t.Skip(1))
    seen.push_back(lines::Trim(t.FieldAsString("PAYID")) + "/" + lines::Trim(t.FieldAsString("PAYLOB")));
  t.Close();
  EXPECT_EQ(seen, (std::vector<std::string>{odd + "/MCR", "PLAIN/COM"})) << filter;
  // Without a remembered payer the filter text is empty.
  EXPECT_EQ(LinePayerFilter({}), "");
}

}  // namespace
}  // namespace claims::professional::lookups
