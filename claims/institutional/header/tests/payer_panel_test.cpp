// The payer panel's exit over real claim and reference tables: payer and
// provider retrieval, the forced lookup, the patient copied as the insured,
// the fill and clear, and the stores of an empty payer.
#include "claims/institutional/header/payer_panel.h"

#include <gtest/gtest.h>

#include "claims/framework/tests/sample_forms.h"
#include "claims/institutional/header/tests/header_fixture.h"

namespace claims::institutional::header::testing {
namespace {

using framework::vkF2;

// Adds the reference payers that the tests look up, and helpers that fill and read back the fields
// a payer lookup owns.
class PayerPanelTest : public HeaderTest {
 protected:
  void SetUp() override {
    HeaderTest::SetUp();
    // The same ID under two LOBs makes 11111 ambiguous. The LOB is part of the name and address,
    // so a test can tell which row was taken.
    for (const char* lob : {"MCA", "COM"})
      addRow("PAYER", {{"PAYID", "11111"}, {"PAYLOB", lob}, {"PAYFULDESC", std::string("PAYER OF ") + lob},
                       {"PAYADDR1", std::string("1 ") + lob + " ST"}, {"PAYCITY", "AUSTIN"}, {"PAYSTATE", "TX"},
                       {"PAYZIP", "78701"}, {"PAYSOURCE", "C"}});
    // This row exists so that a lookup of 99999 would succeed and show NEVER in the payer name.
    addRow("PAYER", {{"PAYID", "99999"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "NEVER"}});
    addRow("PAYER", {{"PAYID", "12345678"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "FROM THE FILE"},
                     {"PAYADDR1", "FILE ST"}});
  }
  // Payer slot shown with reference-filled values, stored in its row.
  void showFilledPayer(int slot) {
    // Under the LoadScope the values count as filled by the program, not as typed by the user.
    framework::LoadScope loading(context->load());
    const std::string n = std::to_string(slot + 1);
    for (const char* stem : {"PayerName", "ExtPayerAddr1", "ExtPayerAddr2", "ExtPayerCity", "ExtPayerState",
                             "ExtPayerZip", "ExtPayerSource", "ExtICN", "ExtTreatAuth2", "ExtTreatAuth2Type",
                             "ExtTreatAuth3", "ExtTreatAuth3Type", "ExtAuthNo1", "ExtAuthNo2", "ExtAuthNo3"})
      handlers->access.put(stem + n, "OLD");
    handlers->access.put("PayerLOB" + n, "MCA");
  }
  // Returns sixteen values with PayerLOB first. Tests compare the whole list and rely on that
  // position, so the order of the stems matters.
  std::vector<std::string> referenceFilled(int slot) {
    std::vector<std::string> out;
    const std::string n = std::to_string(slot + 1);
    for (const char* stem : {"PayerLOB", "PayerName", "ExtPayerAddr1", "ExtPayerAddr2", "ExtPayerCity",
                             "ExtPayerState", "ExtPayerZip", "ExtPayerSource", "ExtICN", "ExtTreatAuth2",
                             "ExtTreatAuth2Type", "ExtTreatAuth3", "ExtTreatAuth3Type", "ExtAuthNo1", "ExtAuthNo2",
                             "ExtAuthNo3"})
      out.push_back(shown(stem + n));
    return out;
  }
};

TEST_F(PayerPanelTest, TheTestFormBindsToTheInstalledTables) {
  framework::testing::ExpectControlTablePasses(HeaderTestForm(), framework::InstitutionalPrefixes(), "BCCLAIM");
}

// The ID itself stays and is stored, while the sixteen reference fields are emptied on the screen.
// No F2 is posted and the focus reaches TOB, so the nines do not lead to a forced lookup either.
TEST_F(PayerPanelTest, NinesAsPayerOneClearTheReferenceFieldsAndAreNeverLookedUp) {
  open({{"C_LOB", "MCA"}}, {"01"});
  showFilledPayer(0);
  key("PayerID1", "99999");
  EXPECT_EQ(referenceFilled(0), std::vector<std::string>(16, ""));
  EXPECT_EQ(payerField(0, "CP_PAYNAME"), "");
  EXPECT_EQ(payerField(0, "CP_AUTHNO3"), "");
  EXPECT_EQ(payerField(0, "CP_PAYID"), "99999");
  EXPECT_TRUE(view->postedKeys().empty());
  EXPECT_EQ(view->activeControl(), "TOB");
  EXPECT_FALSE(context->payerSlots[0].payerIdChanged);
  EXPECT_EQ(doc->copy.payers[0].payerId, "99999");
}

// One exit from a payer ID. The slot counts from 0, next is the control that takes the focus, and
// an empty name and LOB mean that nothing was filled.
struct RetrievalCase {
  const char* what;
  int slot;
  const char* next;
  bool forcedLookup;
  // Expected:
  const char* name;
  const char* lob;
  bool reopened;  // focus back on the ID with F2 posted, no field exit
};

// Payer 1 takes the row whose LOB matches the claim's MCA. Payer 2 gets no such help, so 11111
// still matches two rows and its name stays empty. It is reopened only if the forced lookup is on
// and the focus is not going to Save; in the other two cases the exit completes and the change
// flag is dropped.
TEST_F(PayerPanelTest, AnIdUnderSeveralLobsFillsPayerOneByTheClaimLobAndReopensTheOthers) {
  const RetrievalCase cases[] = {
      {"payer 1 by the claim LOB", 0, "TOB", true, "PAYER OF MCA", "MCA", false},
      {"payer 2 is ambiguous", 1, "TOB", true, "", "", true},
      {"payer 2 with Save clicked", 1, "BtnSave", true, "", "", false},
      {"payer 2 without the forced lookup", 1, "TOB", false, "", "", false},
  };
  for (const RetrievalCase& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts over with a new claim. The first TearDown undoes the SetUp that gtest ran
    // before the body, and the SetUp of the last case is undone by gtest after it.
    TearDown();
    SetUp();
    c->settings.EnableNonUniqueForcedLookup = k.forcedLookup;
    open({{"C_LOB", "MCA"}});
    const std::string id = "PayerID" + std::to_string(k.slot + 1);
    key(id, "11111", k.next);
    EXPECT_EQ(shown("PayerName" + std::to_string(k.slot + 1)), k.name);
    EXPECT_EQ(shown("PayerLOB" + std::to_string(k.slot + 1)), k.lob);
    EXPECT_EQ(view->activeControl(), k.reopened ? id : k.next);
    // True only for exactly one posted key that is F2.
    EXPECT_EQ(view->postedKeys().size() == 1 && view->postedKeys().front().key == vkF2, k.reopened);
    const bool exited = std::find(exits.begin(), exits.end(), id) != exits.end();
    EXPECT_EQ(exited, !k.reopened);
    // A lookup still owed keeps the change flag for the next exit.
    EXPECT_EQ(context->payerSlots[static_cast<std::size_t>(k.slot)].payerIdChanged, k.reopened);
    if (k.name[0]) {
      EXPECT_EQ(payerField(k.slot, "CP_PAYNAME"), k.name);
      EXPECT_EQ(payerField(k.slot, "CP_PADDR1"), "1 MCA ST");
      EXPECT_EQ(payerField(k.slot, "CP_PAYSRCE"), "C");
    }
  }
}

TEST_F(PayerPanelTest, AnUnchangedIdRetrievesNothingAndAChangedOneDoes) {
  open({{"C_LOB", "MCA"}}, {"01"});
  {
    framework::LoadScope loading(context->load());
    handlers->access.put("PayerID1", "11111");
    handlers->access.put("PayerName1", "TYPED NAME");
  }
  // The document's copy now holds the ID that is about to be typed again. Although the Change
  // handler runs, the exit sees no new ID and leaves TYPED NAME alone.
  doc->copy.payers[0].payerId = "11111";
  key("PayerID1", "11111");
  EXPECT_EQ(shown("PayerName1"), "TYPED NAME");
  // Going by way of 1111, which no reference payer has, makes 11111 a changed ID again, so the
  // next exit does retrieve.
  key("PayerID1", "1111");
  key("PayerID1", "11111");
  EXPECT_EQ(shown("PayerName1"), "PAYER OF MCA");
}

TEST_F(PayerPanelTest, ALookupThatJustFilledThePayerIsNotRepeated) {
  open({{"C_LOB", "MCA"}}, {"01"});
  focus("PayerID1");
  type("PayerID1", "11111");
  context->payerSelection.Found = true;  // the lookup dialog chose it
  // No reference row has this name. A repeated retrieval would replace it with PAYER OF MCA, so
  // finding it after the exit shows that none took place.
  view->setValue("PayerName1", "CHOSEN");
  focus("TOB");
  EXPECT_EQ(shown("PayerName1"), "CHOSEN");
}

TEST_F(PayerPanelTest, AnUnknownIdClearsAndAnEmptyOneOnlyClearsTheLob) {
  open({{"C_LOB", "MCA"}}, {"01"});
  showFilledPayer(0);
  key("PayerID1", "55555");
  EXPECT_EQ(referenceFilled(0), std::vector<std::string>(16, ""));

  showFilledPayer(0);
  key("PayerID1", "");
  // Index 0 is PayerLOB, the first stem in referenceFilled. The other fifteen fields keep OLD when
  // the ID is emptied, whereas the unknown ID above cleared all sixteen.
  std::vector<std::string> expected(16, "OLD");
  expected[0] = "";
  EXPECT_EQ(referenceFilled(0), expected);
  EXPECT_EQ(payerField(0, "CP_PAYLOB"), "");
}

// The two lists hold payer IDs between bars. The keyed values are on the screen before the ID is
// typed, and name and address are what should show after the exit.
struct FreezeCase {
  const char* what;
  const char* id;
  const char* nameList;
  const char* addressList;
  const char* keyedName;
  const char* keyedAddress;
  const char* name;
  const char* address;
};

// An entry has to match between its bars: 12345678 is found as the whole ID or, in the address
// case, by its first five digits 12345. Neither 1234567 nor 23456 matches. Name and address are
// frozen separately, and a frozen field that is still empty is filled from the file all the same.
TEST_F(PayerPanelTest, FrozenPayerIdsKeepAKeyedNameAndAddress) {
  const FreezeCase cases[] = {
      {"nothing frozen", "12345678", "", "", "KEYED", "KEYED ST", "FROM THE FILE", "FILE ST"},
      {"name frozen by ID", "12345678", "|12345678|", "", "KEYED", "KEYED ST", "KEYED", "FILE ST"},
      {"address frozen by the first five", "12345678", "", "|12345|", "KEYED", "KEYED ST", "FROM THE FILE",
       "KEYED ST"},
      {"frozen but nothing keyed", "12345678", "|12345678|", "|12345678|", "", "", "FROM THE FILE", "FILE ST"},
      {"another ID listed", "12345678", "|1234567|", "|23456|", "KEYED", "KEYED ST", "FROM THE FILE", "FILE ST"},
  };
  for (const FreezeCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    c->settings.FreezeUB92NameOnLookupPayerIDs = k.nameList;
    c->settings.FreezeUB92AddressOnLookupPayerIDs = k.addressList;
    open({{"C_LOB", "MCA"}}, {"01"});
    view->setValue("PayerName1", k.keyedName);
    view->setValue("ExtPayerAddr11", k.keyedAddress);
    key("PayerID1", k.id);
    EXPECT_EQ(shown("PayerName1"), k.name);
    EXPECT_EQ(shown("ExtPayerAddr11"), k.address);
  }
}

// A provider ID to type and the four fields expected afterwards. An unknown provider shows record
// 0, not an empty text.
struct ProviderCase {
  const char* what;
  const char* provider;
  const char* recSeq, *npi, *sof, *assign;
};

TEST_F(PayerPanelTest, AChangedProviderIsCompletedFromTheProviderFile) {
  // 1234567893 has a correct NPI check digit: doubling every second digit of 123456789 from the
  // right and adding up the digits gives 43, the 80840 prefix adds 24, and 3 brings 67 to 70. The
  // number 123 is too short to be an NPI.
  const char* rows[][4] = {{"7", "PRVXX", "XX", "123"},         // no valid NPI: the ID serves
                           {"8", "PRVNPI", "XX", "1234567893"}, // a valid NPI
                           {"9", "PRV24", "24", "123"}};        // neither
  for (const auto& r : rows)
    addRow("BCPROV", {{"P_RECSEQ", r[0]}, {"P_ID", r[1]}, {"P_IDTP", r[2]}, {"P_NPI", r[3]}, {"P_ID_LOB", "MCA"},
                      {"P_ID_PAYER", "11111"}, {"P_PROVSOF", "Y"}, {"P_ACPTASN", "A"}});
  const ProviderCase cases[] = {
      {"XX provider without a valid NPI", "PRVXX", "7", "PRVXX", "Y", "A"},
      {"provider with a valid NPI", "PRVNPI", "8", "1234567893", "Y", "A"},
      {"other ID type without a valid NPI", "PRV24", "9", "", "Y", "A"},
      {"unknown provider", "NOSUCH", "0", "", "", ""},
  };
  for (const ProviderCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    for (const auto& r : rows)
      addRow("BCPROV", {{"P_RECSEQ", r[0]}, {"P_ID", r[1]}, {"P_IDTP", r[2]}, {"P_NPI", r[3]}, {"P_ID_LOB", "MCA"},
                        {"P_ID_PAYER", "11111"}, {"P_PROVSOF", "Y"}, {"P_ACPTASN", "A"}});
    open({{"C_LOB", "MCA"}}, {"01"});
    {
      // The provider rows are filed under payer 11111 and LOB MCA, so the panel must show both
      // before the provider is looked up. Filling them while loading avoids a payer retrieval of
      // its own.
      framework::LoadScope loading(context->load());
      handlers->access.put("PayerID1", "11111");
      handlers->access.put("PayerLOB1", "MCA");
    }
    key("Provider1", k.provider);
    EXPECT_EQ(shown("ProvRec1"), k.recSeq);
    EXPECT_EQ(shown("ProvNPI1"), k.npi);
    EXPECT_EQ(shown("ExtProvSOF1"), k.sof);
    EXPECT_EQ(shown("ExtProvAcceptAssign1"), k.assign);
    EXPECT_EQ(payerField(0, "CP_PROVNPI"), k.npi);
    EXPECT_EQ(payerField(0, "CP_PROVID"), k.provider);
    EXPECT_FALSE(context->payerSlots[0].providerChanged);
  }
}

TEST_F(PayerPanelTest, ATypedProviderIdLosesItsRecordAndNpi) {
  open({{"C_LOB", "MCA"}}, {"01"});
  {
    framework::LoadScope loading(context->load());
    handlers->access.put("ProvRec1", "7");
    handlers->access.put("ProvNPI1", "1234567893");
  }
  ASSERT_EQ(payerField(0, "CP_PROVNPI"), "1234567893");
  // Entering the field changes nothing. The first typed character already clears the record and
  // NPI on the screen and in the row, without waiting for the exit, so an ID in progress is never
  // paired with another provider's NPI.
  focus("Provider1");
  EXPECT_FALSE(context->payerSlots[0].providerChanged);
  type("Provider1", "P");
  EXPECT_EQ(shown("ProvNPI1"), "");
  EXPECT_EQ(payerField(0, "CP_PROVNPI"), "");
  EXPECT_EQ(payerField(0, "CP_PROVREC"), "0");
  EXPECT_TRUE(context->payerSlots[0].providerChanged);

  // A fill by the program is not the user's typing.
  focus("Provider1");
  {
    framework::LoadScope loading(context->load());
    handlers->access.put("ProvNPI1", "1234567893");
    // The fixture's type skips the Change handlers while the context is loading, so the NPI just
    // filled stays.
    type("Provider1", "Q");
  }
  EXPECT_EQ(shown("ProvNPI1"), "1234567893");
}

TEST_F(PayerPanelTest, ChangesHandledHereStillPutTheClaimIntoEditMode) {
  int edits = 0;
  open({}, {"01"});
  // Counts the requests for edit mode. The controls below include payer fields with handlers of
  // their own, patient fields and a line field, and each must raise the count at least once.
  doc->startMasterEdit = [&] { ++edits; };
  for (const char* control : {"PayerID1", "Provider1", "PatRel1", "PCN", "PatLName", "Revcd1"}) {
    SCOPED_TRACE(control);
    const int before = edits;
    type(control, "1");
    EXPECT_GT(edits, before);
  }
  const int before = edits;
  {
    framework::LoadScope loading(context->load());
    // The handler is run directly because type would skip it while loading and the check would
    // prove nothing. The handler itself has to leave edit mode alone during a load.
    context->handlers.Run("PayerID1", framework::ControlEvent::Change);
  }
  EXPECT_EQ(edits, before);
}

TEST_F(PayerPanelTest, AProviderTypedAndErasedOnAnUnusedPayerLeavesNoPayerRow) {
  open({}, {"01"});
  focus("Provider2");
  type("Provider2", "P");  // its record and NPI are cleared and stored
  // Clearing the record and NPI stores empty values, which must not create a row for payer 2. A
  // recNo of 0 means that there is none.
  EXPECT_EQ(doc->copy.payers[1].recNo, 0);
  type("Provider2", "");
  focus("TOB");
  EXPECT_EQ(doc->copy.payers[1].recNo, 0);
  // The payer is empty again when the focus leaves, so the form's field exit, which would store
  // the control, does not run.
  EXPECT_TRUE(exits.empty());
}

// The two rows differ only in P_RECSEQ, so neither payer nor LOB can decide between them. The exit
// puts the focus back on the field with F2 posted and does not run the field exit.
TEST_F(PayerPanelTest, AnAmbiguousProviderReopensWithTheLookup) {
  for (const char* seq : {"1", "2"})
    addRow("BCPROV", {{"P_RECSEQ", seq}, {"P_ID", "TWICE"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "11111"}});
  open({{"C_LOB", "MCA"}}, {"01"});
  {
    framework::LoadScope loading(context->load());
    handlers->access.put("PayerID1", "11111");
    handlers->access.put("PayerLOB1", "MCA");
  }
  key("Provider1", "TWICE");
  EXPECT_EQ(view->activeControl(), "Provider1");
  ASSERT_EQ(view->postedKeys().size(), 1u);
  EXPECT_EQ(view->postedKeys().front().key, vkF2);
  EXPECT_TRUE(exits.empty());
}

struct InsuredCase {
  const char* what;
  const char* control;
  const char* text;
  bool address;
};

// Both triggers copy name, birth date and sex into payer 2 and its row; only relationship 18 also
// copies the address and country. With SAME, the typed word is itself replaced by DOE. The birth
// date is stored as 19700102 but shown as 01/02/1970.
TEST_F(PayerPanelTest, RelationshipEighteenAndSameCopyThePatientAsTheInsured) {
  const core::testing::FieldValues patient = {
      {"C_PATLNAME", "DOE"},        {"C_PATFNAME", "JANE"},     {"C_PATINIT", "Q"},      {"C_PATGEN", "JR"},
      {"C_PATDOB", "19700102"},     {"C_PATSEX", "F"},          {"C_PATADDR1", "1 MAIN"}, {"C_PATADDR2", "APT 2"},
      {"C_PATCITY", "AUSTIN"},      {"C_PATSTATE", "TX"},       {"C_PATZIP", "78701"},   {"C_PATCNTRY", "US"}};
  const InsuredCase cases[] = {
      {"relationship 18", "PatRel2", "18", true},
      {"SAME as the insured's last name", "InsLName2", "SAME", false},
  };
  for (const InsuredCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    open(patient, {"01", "02"});
    key(k.control, k.text);
    EXPECT_EQ(shown("InsLName2"), "DOE");
    EXPECT_EQ(shown("InsFName2"), "JANE");
    EXPECT_EQ(shown("InsInit2"), "Q");
    EXPECT_EQ(shown("InsSuffix2"), "JR");
    EXPECT_EQ(shown("ExtInsDOB2"), "01/02/1970");
    EXPECT_EQ(shown("ExtInsSex2"), "F");
    EXPECT_EQ(payerField(1, "CP_LNAME"), "DOE");
    EXPECT_EQ(payerField(1, "CP_DOB"), "19700102");
    EXPECT_EQ(shown("ExtInsAddr12"), k.address ? "1 MAIN" : "");
    EXPECT_EQ(shown("ExtInsCountry2"), k.address ? "US" : "");
    EXPECT_EQ(payerField(1, "CP_ICITY"), k.address ? "AUSTIN" : "");
    EXPECT_EQ(shown("InsLName1"), "");  // the other payers are left alone
  }
}

TEST_F(PayerPanelTest, ThePatientKeyedBeforeTheHeaderIsWrittenIsTheOneCopied) {
  open({{"C_PATLNAME", "STORED"}}, {"01"});
  // Only the view is changed, so the header record still says STORED. The copy has to read the
  // patient from the screen to give KEYED.
  view->setValue("PatLName", "KEYED");  // not yet gathered into the header record
  key("PatRel1", "18");
  EXPECT_EQ(shown("InsLName1"), "KEYED");
  EXPECT_EQ(payerField(0, "CP_LNAME"), "KEYED");
}

TEST_F(PayerPanelTest, RelationshipEighteenLeftUnchangedCopiesNothing) {
  open({{"C_PATLNAME", "DOE"}}, {"01"});
  // Set in the view without running the Change handlers, so 18 was already there as far as the
  // panel knows, and passing through the field must not overwrite the insured.
  view->setValue("PatRel1", "18");
  focus("PatRel1");
  focus("TOB");
  EXPECT_EQ(shown("InsLName1"), "");
}

// One exit from a field of payer 2. The edited flag tells whether the form's field exit is
// expected to run for the control.
struct EmptyPayerCase {
  const char* what;
  std::vector<std::string> rows;
  const char* control;
  const char* text;
  const char* alsoShown;  // another main-group control with a value, or ""
  bool edited;
  const char* field;   // the control's field in payer 2's row
  const char* stored;  // nullptr: payer 2 has no row afterwards
};

// Payer 2 counts as empty while its main group shows nothing. Leaving a field then skips the field
// exit: an existing row still takes the value, as when its ID is emptied, but a missing row is not
// created, so AUSTIN in ExtInsCity2 is not stored. JOHN is a main field and creates the row by
// itself. In the last case the X in InsLName2 makes the payer present.
TEST_F(PayerPanelTest, APayerWithAnEmptyMainGroupIsStoredWithoutEdits) {
  const EmptyPayerCase cases[] = {
      {"the ID emptied", {"01", "02"}, "PayerID2", "", "", false, "CP_PAYID", ""},
      {"extended field of a payer without a row", {"01"}, "ExtInsCity2", "AUSTIN", "", false, "CP_ICITY", nullptr},
      {"main field of a payer without a row", {"01"}, "InsFName2", "JOHN", "", true, "CP_FNAME", "JOHN"},
      {"extended field of a present payer", {"01", "02"}, "ExtInsCity2", "AUSTIN", "InsLName2", true, "CP_ICITY",
       "AUSTIN"},
  };
  for (const EmptyPayerCase& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();
    SetUp();
    open({{"C_LOB", "MCA"}}, k.rows);
    // The row needs an ID before it can be emptied. Screen, row and document copy are all given
    // 22222, so that emptying it is a real change.
    if (std::string(k.control) == "PayerID2") {
      framework::LoadScope loading(context->load());
      handlers->access.put("PayerID2", "22222");
      doc->copy.payers[1].payerId = "22222";
      ASSERT_EQ(payerField(1, "CP_PAYID"), "22222");
    }
    if (k.alsoShown[0]) view->setValue(k.alsoShown, "X");
    key(k.control, k.text);
    EXPECT_EQ(std::find(exits.begin(), exits.end(), k.control) != exits.end(), k.edited);
    ASSERT_EQ(doc->copy.payers[1].recNo != 0, k.stored != nullptr);
    if (k.stored) {
      EXPECT_EQ(payerField(1, k.field), k.stored);
    }
  }
}

TEST_F(PayerPanelTest, TheHooksOfTheContextFillAndClearAPayer) {
  open({}, {"01", "02", "03"});
  ASSERT_TRUE(context->hooks.fillPayerFromSelection);
  ASSERT_TRUE(context->hooks.clearPayerReferenceFields);
  reference::parties::TPayerSelection payer;
  payer.Found = true;
  payer.PayerID = "33333";
  payer.LOB = "COM";
  // Seventy characters, ten more than the payer name takes. Both the screen and the row must hold
  // the first sixty.
  payer.Description = std::string(70, 'N');
  payer.Address1 = "3 ST";
  payer.Source = "F";
  // An authorization left from the previous payer, which the fill has to clear.
  view->setValue("ExtAuthNo33", "AUTH");
  context->hooks.fillPayerFromSelection(2, payer);
  EXPECT_EQ(shown("PayerID3"), "33333");
  EXPECT_EQ(shown("PayerLOB3"), "COM");
  EXPECT_EQ(shown("PayerName3"), std::string(60, 'N'));
  EXPECT_EQ(payerField(2, "CP_PAYNAME"), std::string(60, 'N'));
  EXPECT_EQ(shown("ExtAuthNo33"), "");
  EXPECT_EQ(payerField(2, "CP_PAYSRCE"), "F");
  // The fill must bring the load count back to zero. If it stayed up, the context would go on
  // loading and later typing would be ignored.
  EXPECT_EQ(context->load().value(), 0);

  // With true the LOB and name survive and the rest is cleared. With false those two go as well.
  context->hooks.clearPayerReferenceFields(2, true);
  EXPECT_EQ(shown("PayerLOB3"), "COM");
  EXPECT_EQ(shown("PayerName3"), std::string(60, 'N'));
  EXPECT_EQ(shown("ExtPayerAddr13"), "");
  EXPECT_EQ(payerField(2, "CP_PADDR1"), "");
  context->hooks.clearPayerReferenceFields(2, false);
  EXPECT_EQ(shown("PayerLOB3"), "");
  EXPECT_EQ(payerField(2, "CP_PAYNAME"), "");
}

TEST_F(PayerPanelTest, AViewOnlyClaimStoresNothing) {
  open({{"C_LOB", "MCA"}}, {"01"});
  // The claim is opened normally first and only then made view-only. Its payer row therefore
  // exists, and the empty strings below are the stored fields, not the answer payerField gives for
  // a missing row. Retrieval still fills the screen.
  doc->gate.Open(true, false);
  key("PayerID1", "11111");
  EXPECT_EQ(shown("PayerName1"), "PAYER OF MCA");
  EXPECT_EQ(payerField(0, "CP_PAYNAME"), "");
  EXPECT_EQ(payerField(0, "CP_PAYID"), "");
}

}  // namespace
}  // namespace claims::institutional::header::testing
