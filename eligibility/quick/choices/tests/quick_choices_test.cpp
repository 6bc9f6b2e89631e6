// The quick form's four lists over real payer, provider and code tables and
// a view that records what the form would show and store.
#include "eligibility/quick/choices/quick_choices.h"

#include <gtest/gtest.h>

#include <map>

#include "dbaccess/cb_table.h"
#include "eligibility/preferences/tests/eligibility_party_fixture.h"

namespace eligibility::quick {
namespace {

// Keeps the last value per box, edit or row field, and the focus moves in order. Recording does
// not call back into the controller, which the view's contract demands of ItemsChanged and
// SetSelected.
class RecordingView : public QuickChoicesView {
 public:
  void ItemsChanged(ChoiceBox box) override { ++itemChanges[box]; }
  void SetSelected(ChoiceBox box, int index) override { selected[box] = index; }
  void SetEnabled(ChoiceBox box, bool enabled) override { this->enabled[box] = enabled; }
  void FocusTo(ChoiceBox box) override { focus.push_back(box); }
  void SetHiddenEdit(HiddenEdit edit, const std::string& value) override { edits[edit] = value; }
  // operator[] inserts an empty entry for an edit that was never set, so a read through here or
  // through edits[...] makes a later count() return 1. Tests that prove nothing was stored use
  // count() before reading.
  std::string HiddenEditText(HiddenEdit edit) override { return edits[edit]; }
  void WriteRowField(const char* field, const std::string& value) override { row[field] = value; }

  // A box that was never selected reads as 0 through operator[], the same as its first item; only
  // count() tells the two apart.
  std::map<ChoiceBox, int> itemChanges, selected;
  std::map<ChoiceBox, bool> enabled;
  std::vector<ChoiceBox> focus;
  std::map<HiddenEdit, std::string> edits;
  std::map<std::string, std::string> row;
};

// Gives each test fresh code tables, default preferences and a recording view on top of the party
// tables of the base fixture.
class QuickChoicesTest : public testing::PartyTables {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the base has to be called explicitly or its set-up
    // would not run.
    testing::PartyTables::SetUp();
    CreateTables({"Eligibility Service Types", "Place of Service Codes", "Place of Service Assignments"});
    // The code " 1" carries a leading blank, which sorts it before "30" and puts 30 at index 1.
    // The tests expect it shown and stored as "1", without the blank.
    for (const auto& [code, desc] : std::vector<std::pair<const char*, const char*>>{
             {" 1", "Medical Care"}, {"30", "Health Benefit Plan Coverage"}, {"33", "Chiropractic"},
             {"AL", "Vision (Optometry)"}})
      AddRow("ELSRVTP", {{"ELSV_CODE", code}, {"ELSV_DESC", desc}});
    for (const auto& [code, desc] : std::vector<std::pair<const char*, const char*>>{
             {"11", "OFFICE"}, {"21", "INPATIENT HOSPITAL"}, {"23", "EMERGENCY ROOM - HOSPITAL"}})
      AddRow("POS", {{"POS_CODE", code}, {"POS_DESC", desc}});
    // 99 has no row in POS, so its list item must fall back to the missing description text. MCB
    // and COM share no code, so a code remembered under one LOB cannot be found under the other.
    for (const char* code : {"11", "99"}) AddRow("POSL", {{"POSL_LOB", "MCB"}, {"POSL_CODE", code}});
    AddRow("POSL", {{"POSL_LOB", "COM"}, {"POSL_CODE", "21"}});
    prefs.Checks[kAllowServiceTypeFullPayerSelection] = true;
    prefs.Checks[kLoadInfoReceiverWithNPI] = true;
  }
  // The controller takes a copy of prefs, so a preference changed afterwards reaches only the next
  // controller made. parties and view are held by reference, so dialog answers may still be set
  // later. BuildPayerList comes last because it selects the first payer, and that selection
  // already fills the provider and facility lists.
  std::unique_ptr<QuickChoices> make(bool institutional) {
    auto q = std::make_unique<QuickChoices>(institutional, prefs, parties, view);
    q->BuildServiceTypeList();
    q->ResetFacilityKey();
    q->BuildPayerList();
    return q;
  }

  EligibilityPreferences prefs;
  // One recorder serves all controllers of a test, so values stored by an earlier one stay until a
  // later one overwrites them.
  RecordingView view;
};

TEST_F(QuickChoicesTest, OneMatchingPreferredProviderIsSelectedAndFillsTheReceiver) {
  // Payers are stored as ID, LOB and usage, each closed by a bar; providers as record sequences.
  // Both payers are listed, but only provider 17 fits 11111/MCA, and a single match is selected
  // without a click.
  prefs.PreferredPayers = "11111|MCA|U|22222|COM|B|";
  prefs.PreferredProviders = "17|19|";  // 19 is of another LOB
  auto q = make(true);
  EXPECT_EQ(q->Texts(ChoiceBox::Payer), (std::vector<std::string>{"11111/MCA  MEDICARE PART A",
                                                                    "22222/COM  COMMERCIAL HEALTH", kSelectPayerItem}));
  EXPECT_EQ(q->selected(ChoiceBox::Payer), 0);
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcLOB], "MCA");
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcPrimaryID], "11111");
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcOrgName], "MEDICARE PART A");
  EXPECT_EQ(view.row["E_ISIDQ01"], "PI");
  EXPECT_EQ(view.row["E_ISENTY"], "2");
  EXPECT_EQ(q->Texts(ChoiceBox::Provider), (std::vector<std::string>{"ST. DAVID HOSPITAL", kSelectProviderItem}));
  EXPECT_EQ(q->selected(ChoiceBox::Provider), 0);
  EXPECT_TRUE(q->providerEnabled());
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrProvRec], "17");
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryID], "1234567893");
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryIDType], "XX");
  EXPECT_EQ(view.row["E_IRORGNM"], "ST. DAVID HOSPITAL");
  EXPECT_EQ(view.row["E_IRENTY"], "2");
  const DrawnItem drawn = q->DrawItem(ChoiceBox::Provider, 0);
  EXPECT_EQ(drawn.First, "1234567893");
  EXPECT_EQ(drawn.Second, "ST. DAVID HOSPITAL");
  // Index 1 is the selection entry, which has no record and therefore is not split into columns.
  EXPECT_FALSE(q->DrawItem(ChoiceBox::Provider, 1).TwoColumns);
  EXPECT_EQ(q->DrawItem(ChoiceBox::Payer, 1).First, "22222/COM");

  // The commercial payer: its own provider only, selected too.
  q->cbPayerChange(1);
  EXPECT_EQ(q->Texts(ChoiceBox::Provider), (std::vector<std::string>{"LAKE HOSPITAL", kSelectProviderItem}));
  // The NPI preference is still on, yet the qualifier is SV: the preference does not force XX on a
  // provider.
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryIDType], "SV");
}

TEST_F(QuickChoicesTest, ABlankPayerProviderServesEveryPayerOfItsLob) {
  prefs.PreferredPayers = "O'NE|MCA|U|11111|MCA|U|";
  prefs.PreferredProviders = "17|18|20|19|";
  auto q = make(true);
  // O'NE: 18 (no payer) and 20 (its own); 17 belongs to 11111.
  EXPECT_EQ(q->Texts(ChoiceBox::Provider),
            (std::vector<std::string>{"HILL CLINIC", "QUOTE HOSPITAL", kSelectProviderItem}));
  // Two providers fit, so none is selected for the user; compare the single match in the test
  // above.
  EXPECT_EQ(q->selected(ChoiceBox::Provider), -1);
  // ST. DAVID HOSPITAL stands before HILL CLINIC because the items follow the preference order 17,
  // 18, not the alphabet.
  q->cbPayerChange(1);
  EXPECT_EQ(q->Texts(ChoiceBox::Provider),
            (std::vector<std::string>{"ST. DAVID HOSPITAL", "HILL CLINIC", kSelectProviderItem}));
  // Without a payer the provider box is empty and disabled.
  q->cbPayerChange(-1);
  EXPECT_FALSE(q->providerEnabled());
  EXPECT_FALSE(view.enabled[ChoiceBox::Provider]);
  EXPECT_TRUE(q->providerItems().empty());
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcLOB], "");
  EXPECT_EQ(view.row["E_ISIDQ01"], "");
  // Clearing the payer empties the ID qualifier but leaves the entity type at 2.
  EXPECT_EQ(view.row["E_ISENTY"], "2");
}

TEST_F(QuickChoicesTest, AReferencePayerIsSelectedWhenListedElseInsertedBeforeTheEntry) {
  prefs.PreferredPayers = "11111|MCA|U|";
  prefs.Checks[kDefaultInfoSourceIDTypeToNAIC] = true;
  auto q = make(true);
  // The answer has to be in place before the change call, because choosing the entry asks for a
  // payer at once. With one preferred payer the entry is index 1.
  parties.payerAnswer = payer("11111", "MCA", "U", "MEDICARE PART A");
  q->cbPayerChange(1);
  ASSERT_EQ(parties.payerOptions.size(), 1u);
  EXPECT_TRUE(parties.payerOptions[0].Institutional);
  // 11111/MCA is already listed, so its item is selected and the list keeps its two items instead
  // of gaining a duplicate.
  EXPECT_EQ(q->selected(ChoiceBox::Payer), 0);
  EXPECT_EQ(q->payerItems().size(), 2u);
  // The NAIC preference turns the qualifier from PI into NI.
  EXPECT_EQ(view.row["E_ISIDQ01"], "NI");

  parties.payerAnswer = payer("22222", "COM", "", "COMMERCIAL HEALTH");
  // The new payer takes index 1 and pushes the entry to index 2, which is why the later choices
  // pass 2.
  q->cbPayerChange(1);
  EXPECT_EQ(q->Texts(ChoiceBox::Payer), (std::vector<std::string>{"11111/MCA  MEDICARE PART A",
                                                                    "22222/COM  COMMERCIAL HEALTH", kSelectPayerItem}));
  EXPECT_EQ(q->selected(ChoiceBox::Payer), 1);
  EXPECT_EQ(q->payerItems()[1].Record->Usage, "B");
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcLOB], "COM");

  parties.payerAnswer = payer("55555", "GAP", "", "MEDIGAP");
  // A Medigap payer is refused with a message and not inserted. The selection ends at -1 and the
  // LOB is emptied, so the payer chosen before is not restored; a cancelled dialog ends the same
  // way.
  q->cbPayerChange(2);
  EXPECT_EQ(ui.texts().back(), kMedigapRefusedText);
  EXPECT_EQ(q->selected(ChoiceBox::Payer), -1);
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcLOB], "");
  q->cbPayerChange(2);  // cancelled
  EXPECT_EQ(q->selected(ChoiceBox::Payer), -1);
  EXPECT_EQ(q->payerItems().size(), 3u);

  // Without the full selection preference the list has no entry.
  prefs.Checks[kAllowServiceTypeFullPayerSelection] = false;
  auto plain = make(true);
  EXPECT_EQ(plain->Texts(ChoiceBox::Payer), std::vector<std::string>{"11111/MCA  MEDICARE PART A"});
}

TEST_F(QuickChoicesTest, ServiceTypesDefaultToThirtyAndTypeAheadFindsWholeCodes) {
  auto q = make(true);
  EXPECT_EQ(q->serviceTypeItems(), (std::vector<std::string>{"1 - Medical Care", "30 - Health Benefit Plan Coverage",
                                                             "33 - Chiropractic", "AL - Vision (Optometry)"}));
  EXPECT_EQ(q->defaultServiceType(), 1);
  // "3" begins both 30 and 33 but is no code itself, so the key is consumed and nothing is stored
  // until the next one completes a code.
  EXPECT_TRUE(q->cbEligibilityTypeKeyPress('3'));
  EXPECT_EQ(view.edits.count(HiddenEdit::EligServiceType), 0u);
  q->cbEligibilityTypeKeyPress('0');
  EXPECT_EQ(view.selected[ChoiceBox::ServiceType], 1);
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "30");
  // The box is not entered again between the keys, so a completed code must not stay in the way of
  // the next: after 30, the key 1 gives "1" and not a search for "301".
  q->cbEligibilityTypeKeyPress('1');  // a one-character code at its first key
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "1");
  q->cbEligibilityTypeEnter();
  // A key that starts no code leaves both the selection and the stored value as they were.
  q->cbEligibilityTypeKeyPress('x');  // starts no code
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "1");
  EXPECT_EQ(view.selected[ChoiceBox::ServiceType], 0);
  q->cbEligibilityTypeEnter();
  // Lower-case keys find the upper-case code AL.
  q->cbEligibilityTypeKeyPress('a');
  q->cbEligibilityTypeKeyPress('l');
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "AL");
  EXPECT_TRUE(q->cbEligibilityTypeKeyPress('-'));  // consumed, no search
  // Escape goes back to the default, code 30 at index 1, whatever was chosen before.
  q->cbEligibilityTypeKeyPress(27);
  EXPECT_EQ(view.selected[ChoiceBox::ServiceType], 1);
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "30");
  q->cbEligibilityTypeChange(2);
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "33");
  q->SetCreating(true);
  // While the form is being created the change is ignored, so the edit keeps 33 although index 0
  // is code 1.
  q->cbEligibilityTypeChange(0);
  EXPECT_EQ(view.edits[HiddenEdit::EligServiceType], "33");
}

TEST_F(QuickChoicesTest, WithoutCodeThirtyThereIsNoDefaultAndEscapeDoesNothing) {
  {
    // The row is removed through a table of its own, closed before make reads the list. The delete
    // is done under a record lock.
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbOrb";
    t.SetFileAlias("ELSRVTP");
    t.Open();
    t.SetTag("BY_CODE");
    ASSERT_TRUE(t.Seek("30"));
    t.RecordLock();
    t.Delete();
    t.Unlock();
    t.Close();
  }
  auto q = make(true);
  EXPECT_EQ(q->serviceTypeItems().size(), 3u);
  EXPECT_EQ(q->defaultServiceType(), -1);
  // With a default of -1 Escape must not reach the view at all; count() shows that neither the
  // edit nor the selection was touched.
  q->cbEligibilityTypeKeyPress(27);
  EXPECT_EQ(view.edits.count(HiddenEdit::EligServiceType), 0u);
  EXPECT_EQ(view.selected.count(ChoiceBox::ServiceType), 0u);
}

// One row of the table below: three preferences, the provider's record sequence, and the ID and
// qualifier expected in the request.
struct ReceiverCase {
  bool npi, taxId, genericFi;
  std::int32_t seq;
  const char* id;
  const char* qualifier;
};

TEST_F(QuickChoicesTest, TheReceiverIdFollowsTheNpiTaxIdAndGenericFiPreferences) {
  prefs.PreferredPayers = "11111|MCA|U|";
  // NPI goes before tax ID: with all three preferences on, provider 18 gives 457891/XX and not its
  // tax ID. With tax ID alone, type E gives 24 and type S gives 34, unless the generic preference
  // makes it FI. With none set, the provider's own ID and ID type are used, as in 457890/SV for
  // 17.
  const ReceiverCase cases[] = {
      {true, false, false, 17, "1234567893", "XX"},  // valid NPI
      {false, true, false, 17, "741234567", "24"},   // tax ID type E
      {false, true, true, 17, "741234567", "FI"},
      {false, true, false, 18, "741234568", "34"},  // type S
      {true, true, true, 18, "457891", "XX"},      // no NPI, but ID type XX: the ID stands for it
      {false, false, false, 18, "457891", "XX"},
      {false, false, false, 17, "457890", "SV"},
  };
  // Each round needs a new controller because the preferences are copied. The one preferred
  // provider is selected while the lists are built, so the receiver is stored without a call to
  // cbProviderChange.
  for (const auto& c : cases) {
    prefs.Checks[kLoadInfoReceiverWithNPI] = c.npi;
    prefs.Checks[kLoadInfoReceiverWithTaxID] = c.taxId;
    prefs.Checks[kUseGenericTaxIDTypeFI] = c.genericFi;
    prefs.PreferredProviders = std::to_string(c.seq) + "|";
    auto q = make(true);
    EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryID], c.id) << c.seq << c.npi << c.taxId;
    EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryIDType], c.qualifier) << c.seq << c.npi << c.taxId;
  }
  // Tax ID type neither E nor S.
  parties::TProviderSelection p;
  // This provider comes from the reference dialog instead of the preferences. Its blank tax ID
  // type gives FI even though the generic preference is off.
  p.RecSeq = 77;
  p.FedTaxID = "123";
  p.FedTaxIDType = "";
  prefs.Checks[kLoadInfoReceiverWithNPI] = false;
  prefs.Checks[kLoadInfoReceiverWithTaxID] = true;
  prefs.Checks[kUseGenericTaxIDTypeFI] = false;
  prefs.PreferredProviders = "";
  // Without preferred providers the list holds just the selection entry, so index 0 below opens
  // the dialog.
  auto q = make(true);
  parties.providerAnswer = p;
  q->cbProviderChange(0);
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryIDType], "FI");
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrProvRec], "77");
}

TEST_F(QuickChoicesTest, ProfessionalNamesShowGroupOrSoloAndAPersonReceiverIsEntityOne) {
  prefs.PreferredPayers = "44444|MCB|H|";
  prefs.PreferredProviders = "31|32|33|";
  auto q = make(false);
  EXPECT_EQ(q->Texts(ChoiceBox::Provider),
            (std::vector<std::string>{"HILL FAMILY PRACTICE [Group]", "JONES, SARAH [Solo]", "SMITH, JOHN [Solo]",
                                      kSelectProviderItem}));
  // Three providers fit and none is preselected. Index 2 is a person, so last and first name are
  // filled, the organization name stays empty and the entity type is 1.
  q->cbProviderChange(2);
  EXPECT_EQ(view.row["E_IRORGNM"], "");
  EXPECT_EQ(view.row["E_IRLNAME"], "SMITH");
  EXPECT_EQ(view.row["E_IRFNAME"], "JOHN");
  EXPECT_EQ(view.row["E_IRENTY"], "1");
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryID], "I300");
  EXPECT_EQ(view.focus.back(), ChoiceBox::ServiceType);

  prefs.Checks[kLoadInfoReceiverWithOrganization] = true;
  auto org = make(false);
  // The organization preference replaces the person's name in the item text, but the [Solo] mark
  // stays. The receiver then becomes entity 2 with an empty last name.
  EXPECT_EQ(org->Texts(ChoiceBox::Provider)[2], "LAKE GROUP [Solo]");
  org->cbProviderChange(2);
  EXPECT_EQ(view.row["E_IRORGNM"], "LAKE GROUP");
  EXPECT_EQ(view.row["E_IRLNAME"], "");
  EXPECT_EQ(view.row["E_IRENTY"], "2");
  org->cbProviderChange(-1);
  // Without a provider the record sequence is stored as "0", not as an empty text, while the ID is
  // emptied. Focus stays on the provider box instead of moving to the service type.
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrProvRec], "0");
  EXPECT_EQ(view.edits[HiddenEdit::InfoRcvrPrimaryID], "");
  EXPECT_EQ(view.focus.back(), ChoiceBox::Provider);
}

TEST_F(QuickChoicesTest, TheFacilityListIsReadOncePerKey) {
  prefs.PreferredPayers = "44444|MCB|H|";
  auto q = make(false);
  EXPECT_EQ(q->facilityItems(), (std::vector<std::string>{kUnspecifiedFacilityItem, "11 - Office",
                                                          "99 - *** Description Not Available ***"}));
  // make does not call BuildFacilityList itself; this one build comes from selecting the first
  // payer.
  EXPECT_EQ(q->facilityBuilds(), 1);
  q->cbPayerChange(0);  // the same LOB: no new read
  EXPECT_EQ(q->facilityBuilds(), 1);
  q->cbFacilityTypeKeyPress('1');
  q->cbFacilityTypeKeyPress('1');
  EXPECT_EQ(view.edits[HiddenEdit::EligFacilityType], "11");
  EXPECT_EQ(q->rememberedFacilityCode(), "11");
  // The reset forces a new read even for the same LOB. The remembered code 11 is then looked up in
  // the new list and selected again at index 1.
  q->ResetFacilityKey();  // the next request
  q->BuildFacilityList();
  EXPECT_EQ(q->facilityBuilds(), 2);
  EXPECT_EQ(view.selected[ChoiceBox::Facility], 1);
  EXPECT_EQ(view.edits[HiddenEdit::EligFacilityType], "11");
  // Escape selects the unspecified entry and also forgets the remembered code, so a later build
  // has nothing to restore.
  q->cbFacilityTypeKeyPress(27);
  EXPECT_EQ(view.selected[ChoiceBox::Facility], 0);
  EXPECT_EQ(q->rememberedFacilityCode(), "");

  // Institutional: every place of service, in title case.
  prefs.PreferredPayers = "22222|COM|B|";
  // POSL gives COM only code 21, yet all three POS rows appear: the institutional list does not
  // depend on the LOB. That is also why removing the payer below causes no second build.
  auto inst = make(true);
  EXPECT_EQ(inst->facilityItems(),
            (std::vector<std::string>{kUnspecifiedFacilityItem, "11 - Office", "21 - Inpatient Hospital",
                                      "23 - Emergency Room - Hospital"}));
  inst->cbFacilityTypeChange(3);
  EXPECT_EQ(view.edits[HiddenEdit::EligFacilityType], "23");
  inst->cbPayerChange(-1);
  EXPECT_EQ(inst->facilityBuilds(), 1);
}

TEST_F(QuickChoicesTest, AProfessionalCodeTheNewLobLacksIsForgotten) {
  prefs.PreferredPayers = "44444|MCB|H|22222|COM|B|";
  auto q = make(false);
  // Index 0 is the unspecified entry, so index 1 is code 11. COM then offers the entry and 21, two
  // items, and the selection falls back to the entry.
  q->cbFacilityTypeChange(1);  // 11, which COM does not offer
  q->cbPayerChange(1);
  EXPECT_EQ(q->facilityItems().size(), 2u);
  EXPECT_EQ(view.selected[ChoiceBox::Facility], 0);
  EXPECT_EQ(view.edits[HiddenEdit::EligFacilityType], "");
  EXPECT_EQ(q->rememberedFacilityCode(), "");
}

TEST_F(QuickChoicesTest, APayerIdWithAQuoteGivesAFilterThatMatchesOnlyThatPayer) {
  prefs.PreferredPayers = "O'NE|MCA|U|";
  auto q = make(true);
  // The entry is the last item, and no answer was set, so the dialog counts as cancelled. Its
  // options are recorded all the same, which is what this test reads.
  q->cbProviderChange(static_cast<int>(q->providerItems().size()) - 1);  // cancelled
  ASSERT_EQ(parties.providerOptions.size(), 1u);
  const std::string filter = parties.providerOptions[0].FilterExpression;
  // The payer ID contains a single quote, so it is enclosed in double quotes; in single quotes the
  // text would end after the O.
  EXPECT_EQ(filter, "P_ID_LOB='MCA'.AND.(P_ID_PAYER=\"O'NE\".OR.P_ID_PAYER='').AND.(P_ASSIGNED<>'N')");
  EXPECT_EQ(parties.providerOptions[0].SortOrder, 1);
  EXPECT_TRUE(parties.providerOptions[0].ShowSortPanel);
  EXPECT_EQ(q->selected(ChoiceBox::Provider), -1);

  dbaccess::TCBTable t;
  t.DataBaseName = "cdbOrb";
  t.SetFileAlias("BCPROV");
  t.Open();
  t.SetTag("P_RECSEQ");
  // Running the filter on the real table shows that it parses and selects as meant: 17 drops out
  // by payer, 19 by LOB. GoTop follows SetFilter so that the loop starts on a matching row.
  t.SetFilter(filter);
  std::vector<std::int32_t> seen;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) seen.push_back(t.FieldAsInteger("P_RECSEQ"));
  t.Close();
  EXPECT_EQ(seen, (std::vector<std::int32_t>{18, 20}));

  // An ID with both kinds of quote is enclosed in square brackets. The professional filter has no
  // LOB condition.
  EXPECT_EQ(ProviderFilter1500("A\"B'C"), "(P_ID_PAYER=[A\"B'C]).OR.(P_ID_PAYER=\"\")");
}

TEST_F(QuickChoicesTest, TheDialogsOrderReachesTheQuickLists) {
  EligibilitySiteRules rules;
  EligPreferencesLogic dialog(true, prefs, rules, parties);
  dialog.FormShow();
  parties.payerAnswer = payer("11111", "MCA", "U", "MEDICARE PART A");
  dialog.BtnAddPayerClick();
  parties.payerAnswer = payer("22222", "COM", "", "COMMERCIAL HEALTH");
  dialog.BtnAddPayerClick();
  // The payer added last moves above the first, so the order becomes 22222, 11111. values() has to
  // be copied into prefs before make, which takes its own copy.
  dialog.BtnUpClick(EligPreferencesLogic::List::Payers);
  dialog.FormClose(true);
  prefs = dialog.values();
  auto q = make(true);
  EXPECT_EQ(q->Texts(ChoiceBox::Payer)[0], "22222/COM  COMMERCIAL HEALTH");
  EXPECT_EQ(view.edits[HiddenEdit::InfoSrcPrimaryID], "22222");
}

}  // namespace
}  // namespace eligibility::quick
