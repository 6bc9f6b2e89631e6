// The request form's lookups by kind and qualifier, the facility fill,
// the diagnosis codes' version flags and the ICD-10 combinations with the
// lines' pointers renumbered.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/dated_rules.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "eligibility/entry/lookups/request_lookups.h"
#include "eligibility/entry/tests/request_cycle_fixture.h"
#include "eligibility/entry/tests/scripted_dialogs.h"

namespace eligibility::entry {
namespace {

namespace fw = claims::framework;
using lookups::CombinationPlan;
using lookups::PlanCombination;
using lookups::RenumberPointer;
using testing_support::Kind;
using testing_support::kRequest;
using testing_support::ScriptedDialogs;

TEST(CombinationPlans, TheMovesAndTheRoomOfACombination) {
  struct Case {
    std::vector<std::string> codes;
    // place is the one-based position of the code being replaced, and count the number of codes
    // that take its place.
    int place, count;
    bool room;
    // Old and new position of each code that has to move.
    std::vector<std::pair<int, int>> moves;
  };
  // The codes behind place are packed after the new ones: with three codes at 1, B goes from 2 to
  // 4 and C from 4 to 5, which closes the gap at 3. All must end within eight: five codes behind
  // just fit (3 + 5), six do not, and at 7 three codes would reach 9 where two end at 8. Without
  // room there are no moves.
  const Case cases[] = {
      {{"A", "B", "", "C", "", "", "", ""}, 1, 3, true, {{2, 4}, {4, 5}}},
      {{"A", "", "", "", "", "", "", ""}, 1, 3, true, {}},
      {{"A", "B", "C", "D", "E", "F", "", ""}, 1, 3, true, {{2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}}},
      {{"A", "B", "C", "D", "E", "F", "G", ""}, 1, 3, false, {}},
      {{"", "", "", "", "", "", "A", ""}, 7, 3, false, {}},
      {{"", "", "", "", "", "", "A", ""}, 7, 2, true, {}},
  };
  for (const Case& k : cases) {
    const CombinationPlan plan = PlanCombination(k.codes, k.place, k.count);
    EXPECT_EQ(plan.room, k.room) << k.place << "/" << k.count;
    EXPECT_EQ(plan.moves, k.moves) << k.place << "/" << k.count;
  }
}

TEST(CombinationPlans, PointersAreRenumberedInOnePass) {
  // Each digit is looked up once, by its original value. Changing 2 to 4 and then 4 to 5 in turn
  // would make "24" into "55" instead of "45".
  const std::map<int, int> moved = {{2, 4}, {4, 5}};
  // The characters 0, 9 and x drop out, so "19x2" gives 1 and 4. The result stops at four digits:
  // "1234567" becomes 1, 4, 3, 5 and the rest is left off.
  const std::pair<const char*, const char*> cases[] = {
      {"24", "45"}, {"42", "54"}, {"2242", "4454"}, {"19x2", "14"}, {"1234567", "1435"}, {"0990", ""}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(RenumberPointer(in, moved), out) << in;
}

TEST(ProviderFilter, ALobWithAQuoteStaysOneLiteral) {
  // Blanks around the LOB are cut, and an empty LOB drops its condition rather than asking for a
  // blank one.
  EXPECT_EQ(lookups::ProviderLookupFilter(" MCD "), "(P_ID_LOB='MCD').AND.(P_ASSIGNED<>'N')");
  EXPECT_EQ(lookups::ProviderLookupFilter(""), "(P_ASSIGNED<>'N')");
  // An apostrophe would end a literal in single quotes, so this LOB is put in double quotes.
  EXPECT_EQ(lookups::ProviderLookupFilter("M'C"), "(P_ID_LOB=\"M'C\").AND.(P_ASSIGNED<>'N')");
}

TEST(FacilityIds, NpiTaxIdAndFacilityIdByTheTwoSettings) {
  reference::codes::TFacilitySelection f;
  f.NPI = "1234567893";
  f.TaxID = "111222333";
  f.TaxIDType = "E";
  f.ID = "FAC1";
  f.IDType = "1J";
  struct Case {
    const char* what;
    bool npi, taxId;
    const char* taxType;
    const char* id;
    std::vector<std::string> expected;  // primary, qualifier, add. 1, qualifier, add. 2, qualifier
  };
  // The settings choose the primary ID and the others move to the additional places. The qualifier
  // depends on the place: an NPI is XX as primary but HPI as additional, a type E tax ID 24 or TJ.
  // A tax ID of type X is left out, so FAC1 leads despite the setting, and an NPI that is the sole
  // ID becomes primary with its setting off.
  const Case cases[] = {
      {"defaults", false, true, "E", "FAC1", {"111222333", "24", "1234567893", "HPI", "FAC1", "1J"}},
      {"NPI on, tax ID off", true, false, "E", "FAC1", {"1234567893", "XX", "111222333", "TJ", "FAC1", "1J"}},
      {"both off", false, false, "S", "FAC1", {"FAC1", "1J", "1234567893", "HPI", "111222333", "34"}},
      {"other tax type", false, true, "X", "FAC1", {"FAC1", "1J", "1234567893", "HPI", "", ""}},
      {"NPI alone", false, true, "-", "", {"1234567893", "XX", "", "", "", ""}},
  };
  for (const Case& k : cases) {
    f.TaxIDType = k.taxType;
    // The type "-" marks the case without a tax ID. f is shared by the cases, so the number is set
    // anew for each.
    f.TaxID = k.taxType[0] == '-' ? "" : "111222333";
    f.ID = k.id;
    const lookups::FacilityIds ids = lookups::PlaceFacilityIds(f, k.npi, k.taxId);
    EXPECT_EQ((std::vector<std::string>{ids.primary.id, ids.primary.qualifier, ids.additional1.id,
                                        ids.additional1.qualifier, ids.additional2.id, ids.additional2.qualifier}),
              k.expected)
        << k.what;
  }
}

// A test sets the dialogs' answers, then calls run, which opens the request stored by SetUp,
// executes the body and closes the form. Inside the body, lookup starts a field's lookup and
// reports which scripted dialogs were called.
class Lookups : public testing_support::RequestCycle {
 protected:
  void SetUp() override {
    RequestCycle::SetUp();
    CreateTables({"Patients", "Payers", "Institutional Providers", "Professional Providers"});
    dialogs = std::make_shared<ScriptedDialogs>();
    lookups::SetProgramRequestDialogs(dialogs);
    addRequest(kRequest, "UNP");
  }
  void TearDown() override {
    lookups::SetProgramRequestDialogs(nullptr);
    RequestCycle::TearDown();
  }
  // Runs the script in an opening and abandons it.
  void run(const std::function<void(HeadlessRequestForm&)>& body, bool readOnly = false) {
    // body is held by reference, which works because show runs the script before run returns. An
    // ASSERT failing in body leaves body only, so the form is still closed.
    script = [&](HeadlessRequestForm& f) {
      body(f);
      f.click("BtnClose");
    };
    ui.answerNext(platform::ModalResult::yes);
    show(kRequest, readOnly);
  }
  std::string lookup(HeadlessRequestForm& f, const std::string& control) {
    dialogs->calls.clear();
    // The popup opens on a control the user sees.
    for (const fw::ControlSpec* c = f.controls().find(control); c; c = f.controls().find(c->parent))
      if (c->cls == fw::ControlClass::Page) f.view().showPage(c->name);
    f.hooks().runLookup(control);
    // Names are joined with commas in call order; an empty result means that no dialog opened.
    std::string out;
    for (const auto& c : dialogs->calls) out += (out.empty() ? "" : ",") + c;
    return out;
  }
  // Puts the text straight into the view to set up a state; tests that need the form to react to
  // an entry use f.type.
  void set(HeadlessRequestForm& f, const std::string& control, const std::string& text) {
    f.headlessView().setValue(control, text);
  }
  std::shared_ptr<ScriptedDialogs> dialogs;
};

TEST_P(Lookups, EachKindOpensItsLookupByItsQualifier) {
  run([&](HeadlessRequestForm& f) {
    struct Case {
      const char* control;
      const char* qualifierControl;
      const char* qualifier;
      std::string calls;
    };
    // A blank qualifier opens the field's usual lookup, while one without a lookup, such as 2B or
    // AB, opens nothing. The digit in the icd calls is the version: 1 for ICD-9, 2 for ICD-10. The
    // pos call carries the LOB for professional requests only.
    const Case cases[] = {
        {"PatPCN", "", "", "patient"},
        {"PatLastName", "", "", "patient"},
        {"InfoSrcPrimaryID", "InfoSrcType", "PR", "payer"},
        {"InfoSrcOrgName", "InfoSrcType", "", "payer"},
        {"InfoSrcPrimaryID", "InfoSrcType", "2B", ""},
        {"InfoRcvrPrimaryID", "InfoRcvrType", "1P", inst() ? "providerUB92" : "provider1500"},
        {"InfoRcvrOrgName", "InfoRcvrType", "", inst() ? "providerUB92" : "provider1500"},
        {"InfoRcvrPrimaryID", "InfoRcvrType", "FA", "facility"},
        {"InfoRcvrPrimaryID", "InfoRcvrType", "2B", ""},
        {"ProcCode1", "ProcType1", "", "hcpcs"},
        {"ProcCode1", "ProcType1", "HC", "hcpcs"},
        {"ProcCode1", "ProcType1", "ID", "icd-proc-1"},
        {"ProcCode1", "ProcType1", "ZZ", "icd-proc-2"},
        {"ProcCode1", "ProcType1", "AD", ""},
        {"DiagFacIDCode1", "DiagFacIDType1", "BF", "icd-diag-1"},
        {"DiagFacIDCode1", "DiagFacIDType1", "BK", "icd-diag-1"},
        {"DiagFacIDCode1", "DiagFacIDType1", "ZZ", inst() ? "pos:" : "pos:MCD"},
        {"DiagFacIDCode1", "DiagFacIDType1", "AB", ""},
        {"Mod11", "", "", "modifier"},
        {"ServiceType1", "", "", "servicetype"},
        {"PatSubProvSpec", "PatSubProvSpecType", "PXC", "taxonomy"},
        {"InfoRcvrProvSpec", "InfoRcvrProvSpecType", "", "taxonomy"},
        {"InfoRcvrProvSpec", "InfoRcvrProvSpecType", "ZZ", "taxonomy"},
        {"InfoRcvrProvSpec", "InfoRcvrProvSpecType", "AB", ""},
    };
    set(f, "InfoSrcLOB", "MCD");
    for (const Case& k : cases) {
      // A blank qualifier is written too, because the previous case's value is still in the
      // control: InfoSrcType goes from PR to blank. An empty control name means that the case sets
      // no qualifier.
      if (k.qualifierControl[0]) set(f, k.qualifierControl, k.qualifier);
      EXPECT_EQ(lookup(f, k.control), k.calls) << k.control << " " << k.qualifier;
    }
    // The chosen code reached the control.
    EXPECT_EQ(f.view().value("ServiceType1"), "X1");
    // A professional request with the charge master setting.
    c->settings.Use1500ChargeMaster = true;
    set(f, "ProcType1", "");
    EXPECT_EQ(lookup(f, "ProcCode1"), inst() ? "hcpcs" : "chargemaster");
  });
}

TEST_P(Lookups, AChosenPatientAndProviderFillTheRequest) {
  dialogs->patientChosen = true;
  dialogs->patient.PCN = "PICKED";
  dialogs->patient.LastName = "CHOSEN";
  dialogs->patient.Payers[0].PayerID = "PAYX";
  dialogs->patient.Payers[0].LOB = "MCD";
  dialogs->providerChosen = true;
  dialogs->provider.RecSeq = dialogs->provider1500.RecSeq = 9;
  dialogs->provider.ProviderID = dialogs->provider1500.ProviderID = "PICKEDPROV";
  dialogs->provider1500.ProviderType = "S";
  run([&](HeadlessRequestForm& f) {
    EXPECT_EQ(lookup(f, "PatPCN"), "patient");
    EXPECT_EQ(dialogs->calls.size(), 1u);
    EXPECT_EQ(f.view().value("PatPCN"), "PICKED");
    EXPECT_EQ(f.view().value("PatLastName"), "CHOSEN");
    EXPECT_EQ(f.view().value("InfoSrcPrimaryID"), "PAYX");
    EXPECT_EQ(f.view().activeControl(), "PatDOB");  // the exit of PatPCN found the patient picked
    set(f, "InfoRcvrType", "1P");
    EXPECT_EQ(lookup(f, "InfoRcvrPrimaryID"), inst() ? "providerUB92" : "provider1500");
    EXPECT_EQ(f.view().value("InfoRcvrPrimaryID"), "PICKEDPROV");
    EXPECT_EQ(f.view().value("InfoRcvrProvRec"), "9");
    EXPECT_EQ(f.view().activeControl(), "InfoRcvrAnsiComm1");
    EXPECT_EQ(f.fills().memory().receiverType, inst() ? "" : "S");
    // The lookup opens on the remembered provider.
    lookup(f, "InfoRcvrPrimaryID");
    EXPECT_EQ(inst() ? dialogs->providerOptions.StartRecSeq : dialogs->provider1500Options.StartRecSeq, 9);
  });
}

TEST_P(Lookups, ModifierAndPosLookupsNeedTheLob) {
  run([&](HeadlessRequestForm& f) {
    set(f, "InfoSrcLOB", "");
    EXPECT_EQ(lookup(f, "Mod11"), "");
    set(f, "DiagFacIDType1", "ZZ");
    EXPECT_EQ(lookup(f, "DiagFacIDCode1"), "");
    // Each refused lookup gives its own warning and opens no dialog, and the focus stays on the
    // field.
    EXPECT_EQ(ui.texts(), (std::vector<std::string>{lookups::kModifierLobWarning, lookups::kPosLobWarning}));
    EXPECT_EQ(f.view().activeControl(), "DiagFacIDCode1");
  });
}

TEST_P(Lookups, AChosenModifierKeepsTheFocusWhereAServiceTypeMovesOn) {
  run([&](HeadlessRequestForm& f) {
    set(f, "InfoSrcLOB", "MCD");
    EXPECT_EQ(lookup(f, "Mod11"), "modifier");
    EXPECT_EQ(f.view().value("Mod11"), "X1");
    EXPECT_EQ(f.view().activeControl(), "Mod11");
    EXPECT_EQ(lookup(f, "ServiceType1"), "servicetype");
    EXPECT_NE(f.view().activeControl(), "ServiceType1");
  });
}

TEST_P(Lookups, TheProviderLookupFilterKeepsAQuotedLobOneLiteral) {
  if (!inst()) GTEST_SKIP() << "the institutional filter";
  // Record A alone passes both conditions: B has another LOB and C is marked N. Running the filter
  // on a real table shows that M'C also parses, not just that the text looks right.
  addRow("BCPROV", {{"P_RECSEQ", "1"}, {"P_ID", "A"}, {"P_ID_LOB", "M'C"}, {"P_ASSIGNED", "Y"}});
  addRow("BCPROV", {{"P_RECSEQ", "2"}, {"P_ID", "B"}, {"P_ID_LOB", "MCD"}, {"P_ASSIGNED", "Y"}});
  addRow("BCPROV", {{"P_RECSEQ", "3"}, {"P_ID", "C"}, {"P_ID_LOB", "M'C"}, {"P_ASSIGNED", "N"}});
  std::string filter;
  run([&](HeadlessRequestForm& f) {
    set(f, "InfoSrcLOB", "M'C");
    set(f, "InfoRcvrType", "1P");
    EXPECT_EQ(lookup(f, "InfoRcvrPrimaryID"), "providerUB92");
    filter = dialogs->providerOptions.FilterExpression;
  });
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("BCPROV");
  t.Open();
  t.SetFilter(filter);
  std::vector<std::string> ids;
  // GoTop comes after SetFilter so that the walk starts on the first row that matches.
  for (t.GoTop(); !t.Eof(); t.Skip(1)) ids.push_back(document::Trimmed(t.FieldAsString("P_ID")));
  t.Close();
  EXPECT_EQ(ids, std::vector<std::string>{"A"});
}

TEST_P(Lookups, AReadOnlyOpeningIgnoresTheLookupKey) {
  run(
      [&](HeadlessRequestForm& f) {
        EXPECT_EQ(lookup(f, "PatPCN"), "");
        EXPECT_EQ(lookup(f, "DiagCode1"), "");
      },
      true);
}

TEST_P(Lookups, AChosenFacilityFillsTheReceiver) {
  dialogs->facilityChosen = true;
  dialogs->facility.ID = "FAC1";
  dialogs->facility.IDType = "1J";
  dialogs->facility.NPI = "1234567893";
  dialogs->facility.TaxID = "111222333";
  dialogs->facility.TaxIDType = "E";
  dialogs->facility.Name = "CLINIC";
  dialogs->facility.City = "TOWN";
  run([&](HeadlessRequestForm& f) {
    set(f, "InfoRcvrType", "FA");
    set(f, "InfoRcvrContactName", "OLD CONTACT");
    EXPECT_EQ(lookup(f, "InfoRcvrPrimaryID"), "facility");
    // The IDs land as in the "defaults" case of PlaceFacilityIds: tax ID, then NPI, then facility
    // ID. The facility is given no contact, so the old one is blanked rather than kept.
    for (const auto& [control, text] : std::vector<std::pair<const char*, const char*>>{
             {"InfoRcvrType", "FA"}, {"InfoRcvrPrimaryID", "111222333"}, {"InfoRcvrPrimaryIDType", "24"},
             {"InfoRcvrAddID1", "1234567893"}, {"InfoRcvrAddIDType1", "HPI"}, {"InfoRcvrAddID2", "FAC1"},
             {"InfoRcvrAddIDType2", "1J"}, {"InfoRcvrOrgName", "CLINIC"}, {"InfoRcvrEntityType", "2"},
             {"InfoRcvrCity", "TOWN"}, {"InfoRcvrContactName", ""}})
      EXPECT_EQ(f.view().value(control), text) << control;
    EXPECT_EQ(f.view().activeControl(), "InfoRcvrContactName");
  });
}

TEST_P(Lookups, ADiagnosisGetsItsVersionFlagByTheRequestsVersion) {
  // Pairs of version and code: A1 is known in ICD-9 and ICD-10, Z10 in ICD-10 only.
  dialogs->icdTable = {{1, "A1"}, {2, "A1"}, {2, "Z10"}};
  // ICD-9 for the LOB's services of 2014.
  common::TIcdVersionControlInfo rule;
  rule.LOB = "MCD";
  rule.StartDate = platform::delphi::EncodeDate(2014, 1, 1);
  rule.EndDate = platform::delphi::EncodeDate(2014, 12, 31);
  rule.UseIcd9 = true;
  core::GlobalLists& lists = core::globalLists();
  // The lists are global to the program, so they are copied here and put back after show;
  // otherwise the 2014 rule would reach later tests.
  const common::TIcdVersionControlList before[] = {lists.MasterUB92IcdVersionControlList,
                                                   lists.Master1500IcdVersionControlList};
  lists.MasterUB92IcdVersionControlList.Add(rule);
  lists.Master1500IcdVersionControlList.Add(rule);
  run([&](HeadlessRequestForm& f) {
    auto typeCode = [&](const char* control, const char* code) {
      f.view().setFocus(control);
      f.ControlEvent(control, fw::ControlEvent::Enter);
      f.type(control, code);
    };
    // Today is after the ICD-10 start: ICD-10 first.
    typeCode("DiagCode1", "A1");
    // DiagVS has one character per diagnosis position, 0 for ICD-10 and 9 for ICD-9. Code 2 is not
    // filled yet, so a blank holds its place: "0 0".
    typeCode("DiagCode3", "Z10");
    EXPECT_EQ(f.view().value("DiagVS"), "0 0");
    // A line from before the start: ICD-9 first.
    document::RequestLine& line = f.opening().lines[0];
    line.set("EL_SVTYPE", "30");
    // This date falls under the 2014 rule, so ICD-9 is tried first and A1, known in both versions,
    // now gets 9. Flags already set stay: "0 0" becomes "090".
    line.set("EL_ELDTFR", "20140101");
    typeCode("DiagCode2", "A1");
    EXPECT_EQ(f.view().value("DiagVS"), "090");
    // NOPE is in neither version, so its flag is blanked, and a blank at the end is not kept:
    // "090" becomes "09".
    typeCode("DiagCode3", "NOPE");
    EXPECT_EQ(f.view().value("DiagVS"), "09");
    c->settings.EnableIcd10CodeSupport = false;
    // With ICD-10 support off the code gets no flag. The leading blank keeps the 9 at the second
    // position.
    typeCode("DiagCode1", "A1");
    EXPECT_EQ(f.view().value("DiagVS"), " 9");
    f.click("BtnSave");
  });
  lists.MasterUB92IcdVersionControlList = before[0];
  lists.Master1500IcdVersionControlList = before[1];
  EXPECT_EQ(headerRows(kRequest, "E_SBDIAGVS"), std::vector<std::string>{"9"});
}

TEST_P(Lookups, TheDiagnosisLookupOffersAVersionAndTheMappingChooser) {
  run([&](HeadlessRequestForm& f) {
    struct Case {
      const char* code;
      const char* flags;
      std::string call;
    };
    // A code already in the field opens its own version: flag 0 means ICD-10, and 9 or no flag
    // means ICD-9 with the mapping chooser (-gem). An empty field takes the request's version.
    const Case cases[] = {
        {"A1", "0", "icd-diag-2"}, {"A1", "9", "icd-diag-1-gem"}, {"A1", "", "icd-diag-1-gem"},
        {"", "", "icd-diag-2"},  // the request's version: ICD-10 today
    };
    for (const Case& k : cases) {
      set(f, "DiagCode1", k.code);
      set(f, "DiagVS", k.flags);
      EXPECT_EQ(lookup(f, "DiagCode1"), k.call) << k.code << "/" << k.flags;
    }
    dialogs->icdCode = "B22";
    dialogs->icdVersion = 2;
    set(f, "DiagCode1", "");
    lookup(f, "DiagCode1");
    EXPECT_EQ(f.view().value("DiagCode1"), "B22");
    EXPECT_EQ(f.view().value("DiagVS"), "0");
    c->settings.EnableIcd10CodeSupport = false;
    dialogs->icdCode.clear();
    // With support off, an empty field opens ICD-9 without the mapping chooser, although by date
    // the version would be ICD-10.
    EXPECT_EQ(lookup(f, "DiagCode2"), "icd-diag-1");
  });
}

TEST_P(Lookups, ACombinationMovesTheCodesAndRenumbersThePointers) {
  run([&](HeadlessRequestForm& f) {
    const char* codes[] = {"A", "B", "", "C", "", "", "", ""};
    for (int i = 0; i < 8; ++i) set(f, "DiagCode" + std::to_string(i + 1), codes[i]);
    set(f, "DiagVS", "99 9");
    // Typed rather than set, so that the form stores the line; the recNo check makes sure there is
    // a stored row for the renumbering to change.
    f.type("DiagPtr1", "24");
    ASSERT_GT(f.opening().lines[0].recNo, 0);
    dialogs->gem.Found = true;
    dialogs->gem.Count = 3;
    dialogs->gem.Codes[0] = "X1";
    dialogs->gem.Codes[1] = "X2";
    dialogs->gem.Codes[2] = "X3";
    f.view().setFocus("DiagCode1");
    lookup(f, "DiagCode1");
    std::vector<std::string> now;
    for (int i = 1; i <= 8; ++i) now.push_back(f.view().value("DiagCode" + std::to_string(i)));
    // A gives way to X1, X2 and X3, and B and C follow at 4 and 5. Their flags move along, giving
    // three zeros and then 99, and the pointer "24" follows the two codes to "45", both in the
    // line and on the form.
    EXPECT_EQ(now, (std::vector<std::string>{"X1", "X2", "X3", "B", "C", "", "", ""}));
    EXPECT_EQ(f.view().value("DiagVS"), "00099");
    EXPECT_EQ(f.opening().lines[0].get("EL_DGPTR"), "45");
    EXPECT_EQ(f.view().value("DiagPtr1"), "45");
    EXPECT_EQ(f.lookups().versionFound(), lookups::IcdVersion::Icd10);
    // Three codes at code 7: the warning, and nothing changes.
    lookup(f, "DiagCode7");
    // Three codes at 7 would reach position 9 of 8. The scripted mapping still offers its three
    // codes, so it is the lack of room that stops the change.
    EXPECT_EQ(ui.texts(), std::vector<std::string>{lookups::kCombinationWarning});
    EXPECT_EQ(f.view().value("DiagCode7"), "");
    EXPECT_EQ(f.view().value("DiagVS"), "00099");
    f.click("BtnSave");
  });
  EXPECT_EQ(headerRows(kRequest, "E_SBDIAG4"), std::vector<std::string>{"B"});
  EXPECT_EQ(headerRows(kRequest, "E_SBDIAGVS"), std::vector<std::string>{"00099"});
  EXPECT_EQ(rows(kind().LinesTable, "EL_REQNUM", kRequest, "EL_DGPTR").at(0), "45");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Lookups, ::testing::Values(Kind{"Institutional", true}, Kind{"Professional", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eligibility::entry
