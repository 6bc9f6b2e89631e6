// The patient form's rules over real PATIENT rows: the insured codes made
// whole at opening, the new patient, the PCN and date checks, the "self"
// relationship and its propagation, the payer ID exit, the Blues
// truncation, the options of a level, the provider lookups, the exemption
// of empty insured sets and where an error is brought forward.
#include "reference/parties/patients/patient_form_core.h"

#include <gtest/gtest.h>

#include <tuple>

#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "edits/edit_engine_services.h"
#include "platform/delphi/clock.h"
#include "reference/parties/frame/tests/party_form_fixture.h"
#include "reference/parties/patients/patient_lookups.h"

namespace reference::parties::patients {
namespace {

using platform::ModalResult;

// Builds expected dates with the display function of dbaccess, so the tests do not fix a date
// format of their own.
std::string Display(int y, int m, int d) { return dbaccess::DateToDisplay(platform::delphi::EncodeDate(y, m, d)); }

// Fixture that runs the form without a window: controls are addressed by name, and events such as
// entering and leaving are called directly. The form works on table, so both live here and are
// taken down in a fixed order.
class PatientFormTest : public testing::PartyFormDatabase {
 protected:
  void SetUp() override {
    PartyFormDatabase::SetUp();
    CreateTables({"Patients", "Institutional Providers", "Professional Providers"});
    ASSERT_TRUE(edits::OpenEditEngine(""));
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("PATIENT");
    patientLookups() = PatientLookups();
  }
  // The form was built over table, so it is released and destroyed before the table closes. The
  // edit engine and the database follow, in the reverse order of SetUp.
  void TearDown() override {
    if (form) form->Frame().Release();
    form.reset();
    table.Close();
    patientLookups() = PatientLookups();
    edits::CloseEditEngine();
    PartyFormDatabase::TearDown();
  }
  // Replaces the form with a fresh one over the same table, releasing the old one's Frame first.
  // References from an earlier Make, and settings made on that form, do not carry over.
  PatientFormCore& Make() {
    if (!table.IsOpen()) table.Open();
    if (form) form->Frame().Release();
    form = std::make_unique<PatientFormCore>(table, core::core());
    table.SetTag("BY_NAME");
    return *form;
  }
  // Opens a stored patient by row number, counted from 1 in the order the rows were added. It
  // builds a new form, so unsaved typing from before is dropped.
  void Show(std::int32_t row) {
    ASSERT_TRUE(Make().OpenPatient(row, true));
    form->Frame().Activate();
  }
  // A patient with common levels unless the values say otherwise.
  void AddPatient(core::testing::FieldValues values) {
    // The defaults go in front, so a test's own value for the same field comes later in the list:
    // PT_SEC_ALT "N" is followed by the "Y" a test passes.
    values.insert(values.begin(), {{"PT_PRI_TYP", "C"}, {"PT_PRI_ALT", "N"}, {"PT_SEC_TYP", "C"},
                                   {"PT_SEC_ALT", "N"}, {"PT_TER_TYP", "C"}, {"PT_TER_ALT", "N"}});
    AddRow("PATIENT", values);
  }
  // Typing into an edit and leaving it (for a control of the form's own).
  frame::ExitOutcome Leave(const std::string& name, const std::string& text, bool toButton = false) {
    // Typing alone runs no exit rule; lookups, copies and messages come from FieldExit, whose
    // outcome the tests inspect.
    form->Type(name, text);
    return form->Frame().FieldExit(form->Field(name), toButton);
  }
  // Like Leave, but a relationship edit is entered first, before its text changes, so the form can
  // tell a new "self" from one that was there already. The name is compared whole: CBPatSecRelIns
  // matches the set with the word Sec and not its alternate.
  frame::ExitOutcome Enter(const std::string& name, const std::string& text) {
    if (name.find("RelIns") != std::string::npos)
      for (const InsuredSet& s : InsuredSets())
        if (name == std::string("CBPat") + s.Word + "RelIns") form->RelationshipEnter(s.Number);
    return Leave(name, text);
  }
  // Reads what the form shows at the moment; FieldOfRow is used where the stored row matters.
  const std::string& T(const char* name) { return form->Text(name); }

  dbaccess::TCBTable table;
  std::unique_ptr<PatientFormCore> form;
};

TEST_F(PatientFormTest, OpeningMakesTheInsuredCodesWholeAndCancelLeavesTheRowAsStored) {
  // The first three values are stored, the next three are expected in the form after opening.
  // changed says that opening alone has put the form into editing.
  struct Case {
    const char *type, *alt, *altType;
    const char *wantType, *wantAlt, *wantAltType;
    bool changed;
  };
  // Type "U" goes with option "Y" and alternate type "1"; the other types end with "N" and no
  // alternate type. An empty type stays empty, but its missing option becomes "N", so that row
  // counts as changed too.
  const Case cases[] = {
      {"1", "Y", "1", "C", "N", "", true},  // a professional-only type becomes common
      {"U", "N", "", "U", "Y", "1", true},  // institutional with ALT "N": separate sets
      {"C", "Y", "1", "C", "N", "", true},
      {"", "", "", "", "N", "", true},
      {"U", "Y", "1", "U", "Y", "1", false},
      {"C", "N", "", "C", "N", "", false},
  };
  std::int32_t row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.alt + "/" + c.altType);
    AddRow("PATIENT", {{"PT_PCN", "P" + std::to_string(row)}, {"PT_PRI_TYP", c.type}, {"PT_PRI_ALT", c.alt},
                       {"PT_PRA_TYP", c.altType}, {"PT_SEC_TYP", "C"}, {"PT_SEC_ALT", "N"}, {"PT_TER_TYP", "C"},
                       {"PT_TER_ALT", "N"}});
    // The PCN uses the number before the increment, the form the one after it: "P0" is row 1.
    Show(++row);
    EXPECT_EQ(T("CBPriTyp"), c.wantType);
    EXPECT_EQ(T("CBPriInsOption"), c.wantAlt);
    EXPECT_EQ(T("CBPriAltTyp"), c.wantAltType);
    EXPECT_EQ(form->Frame().Editing(), c.changed);
    EXPECT_EQ(form->AltPageVisible[0], std::string(c.wantAlt) == "Y");
    // Cancelling asks a question when something was changed, so the answer has to be queued before
    // the call.
    if (c.changed) {
      ui.answerNext(ModalResult::yes);
      EXPECT_TRUE(form->Frame().Cancel());
    }
    form->Frame().Release();
    // The corrected codes existed in the form alone; after the cancel the row still has what was
    // stored.
    EXPECT_EQ(FieldOfRow("PATIENT", row, "PT_PRI_TYP"), c.type);
    EXPECT_EQ(FieldOfRow("PATIENT", row, "PT_PRI_ALT"), c.alt);
  }
}

TEST_F(PatientFormTest, ANewPatientStartsWithSeparatePrimaryAndCommonOtherSets) {
  const std::int32_t row = Make().AddPatientRow();
  // A new row gives its row number, a failure gives 0.
  ASSERT_GT(row, 0);
  form->Frame().Activate();
  EXPECT_TRUE(form->Frame().Editing());
  EXPECT_EQ(T("CBActive"), "Y");
  EXPECT_EQ(form->MainPageCaption(0), "Primary Insured (Inst)");
  EXPECT_EQ(form->MainPageCaption(1), "Secondary Insured");
  // Only the primary level is separate, so it alone shows an alternate page.
  EXPECT_EQ(form->VisiblePages(),
            (std::vector<std::string>{"tabGeneral", "tabExtended", "tabPrimaryInsurer", "tabPrimaryInsurerAlt",
                                      "tabSecondaryInsurer", "tabTertiaryInsurer"}));
  // Levels count from 0 here. The main set of a separate level is institutional, so its menu has
  // no professional entries, while the common secondary level offers them.
  EXPECT_FALSE(form->MainLobMenuHasProfessional(0));
  EXPECT_TRUE(form->MainLobMenuHasProfessional(1));
  Leave("CBPCN", "NEW1");
  Leave("CBLastName", "NEWMAN");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  // AddResult gives the new row number after a save, and 0 when the new patient was given up.
  EXPECT_EQ(form->Frame().AddResult(), row);
  for (const auto& [field, value] :
       std::vector<std::pair<const char*, const char*>>{{"PT_FLAG", "Y"},     {"PT_ANSICVT", "A"},
                                                        {"PT_PRI_TYP", "U"},  {"PT_PRA_TYP", "1"},
                                                        {"PT_PRI_ALT", "Y"},  {"PT_SEC_TYP", "C"},
                                                        {"PT_SEA_TYP", ""},   {"PT_SEC_ALT", "N"},
                                                        {"PT_TER_TYP", "C"},  {"PT_TER_ALT", "N"},
                                                        {"PT_PCN", "NEW1"},   {"USERID", "TESTER"}})
    EXPECT_EQ(FieldOfRow("PATIENT", row, field), value) << field;
  // The first save fills both dates. They depend on the day of the run, so the test asks only that
  // they are not empty.
  EXPECT_FALSE(FieldOfRow("PATIENT", row, "PT_DATEADD").empty());
  EXPECT_FALSE(FieldOfRow("PATIENT", row, "PT_DATECHG").empty());
}

TEST_F(PatientFormTest, ANewRowWhoseLockIsRefusedIsNotLeftBehind) {
  AddPatient({{"PT_PCN", "OLD"}});
  // Replaces the row lock with one that refuses, which makes AddPatientRow fail after it has
  // begun.
  Make().Frame().LockRow = [] { return false; };
  EXPECT_EQ(form->AddPatientRow(), 0);
  form->Frame().Release();
  EXPECT_EQ(ValidRows("PATIENT", "BY_NAME"), 1);
  // Cancelling a new row removes it too.
  Make();
  // Make has built a new form, so the refusing lock set above no longer applies.
  ASSERT_GT(form->AddPatientRow(), 0);
  form->Frame().Activate();
  ui.answerNext(ModalResult::yes);
  // Closing with a new, unsaved patient asks first; the queued yes lets it close and drop the row.
  EXPECT_TRUE(form->Frame().CloseQuery());
  EXPECT_EQ(form->Frame().AddResult(), 0);
  EXPECT_EQ(ValidRows("PATIENT", "BY_NAME"), 1);
}

TEST_F(PatientFormTest, ThePcnIsRequiredAndUniqueUnlessUnchanged) {
  AddPatient({{"PT_PCN", "DUP"}, {"PT_L_NAME", "ONE"}});
  AddPatient({{"PT_PCN", "DUP"}, {"PT_L_NAME", "TWO"}});  // an old duplicate
  AddPatient({{"PT_PCN", "OTHER"}, {"PT_L_NAME", "THREE"}});
  Show(1);
  Leave("CBFirstName", "ANN");
  EXPECT_TRUE(form->Frame().Save(false).Saved);  // its unchanged PCN is not looked up
  Show(3);
  frame::ExitOutcome out = Leave("CBPCN", "DUP");
  EXPECT_TRUE(out.Trapped);
  EXPECT_EQ(out.Message, "Patient PCN Must Be Unique");
  // The trapped exit does not restore the old PCN, so the save meets the same duplicate and
  // refuses.
  frame::SaveOutcome save = form->Frame().Save(false);
  EXPECT_TRUE(save.Refused);
  EXPECT_FALSE(form->Frame().SaveWithErrorsVisible());  // fatal
  // Even a save that accepts errors does not write a fatal one; compare the date errors in the
  // next test.
  EXPECT_FALSE(form->Frame().Save(true).Saved);
  // A blank is treated like an empty PCN.
  out = Leave("CBPCN", " ");
  EXPECT_EQ(out.Message, "Patient PCN Required");
  // The row's own stored PCN is in the table, yet it must not count as a duplicate of itself.
  out = Leave("CBPCN", "OTHER");  // back to its own
  EXPECT_EQ(out.Result, 0);
}

TEST_F(PatientFormTest, DatesMayNotLieInTheFutureOrBefore1880) {
  const platform::delphi::TDateTime today = platform::delphi::Date();
  // A TDateTime counts days, so adding 1 gives the next day.
  const std::string tomorrow = dbaccess::DateToDisplay(today + 1);
  // One date typed into one edit, with the message its exit should give.
  struct Case {
    const char* edit;
    std::string date;
    const char* message;  // "" passes
  };
  // The birth dates let 7/4/1776 through although it lies before 1880; one day later is refused.
  // The insured's messages name their set, while the date of death has a general wording. A
  // retirement date may lie in the future, and an empty date passes.
  const Case cases[] = {
      {"CBDOB", Display(1776, 7, 4), ""},
      {"CBDOB", Display(1776, 7, 5), "Patient Birth Date Prior To 1/1/1880 Not Allowed"},
      {"CBDOB", Display(1880, 1, 1), ""},
      {"CBPatPriDOB", Display(1700, 1, 1), "Primary Insured Birth Date Prior To 1/1/1880 Not Allowed"},
      {"CBPatSecAltDOB", Display(1700, 1, 1), "Alt Secondary Insured Birth Date Prior To 1/1/1880 Not Allowed"},
      {"CBDOD", Display(1800, 1, 1), "Dates Prior To 1/1/1880 Not Allowed"},
      {"CBDOD", tomorrow, "Future Dates Not Allowed"},
      {"CBPatPriRetDate", tomorrow, ""},
      {"CBROIDate", "", ""},
  };
  // The secondary level is separate, so its alternate birth date is in use.
  AddPatient({{"PT_PCN", "D1"}, {"PT_SEC_ALT", "Y"}, {"PT_SEC_TYP", "U"}, {"PT_SEA_TYP", "1"}});
  Show(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " " + c.date);
    const frame::ExitOutcome out = Leave(c.edit, c.date);
    EXPECT_EQ(out.Message, c.message);
    // A refused date gives result 2, a passed one 0.
    EXPECT_EQ(out.Result, *c.message ? 2 : 0);
    // Empties the edit so that one case's error is not still there in the next.
    Leave(c.edit, "");
  }
  // Date errors are not fatal: Save With Errors writes the row.
  Leave("CBDOD", tomorrow);
  // The plain save is refused first; that is what makes the choice to save with errors visible.
  EXPECT_TRUE(form->Frame().Save(false).Refused);
  EXPECT_TRUE(form->Frame().SaveWithErrorsVisible());
  EXPECT_TRUE(form->Frame().Save(true).Saved);
}

TEST_F(PatientFormTest, SelfCopiesThePatientOnceAndLaterChangesFlowIntoEverySelfSet) {
  AddPatient({{"PT_PCN", "S1"}, {"PT_L_NAME", "SMITH"}, {"PT_F_NAME", "JOHN"}, {"PT_ADDR1", "1 MAIN"},
              {"PT_SEX", "M"}, {"PT_DOB", "19500102"}, {"PT_ESTAT", "1"}, {"PT_ROI_IND", "Y"}});
  Show(1);
  // Code 18 means self, so entering it copies the patient's name, address, birth date and further
  // values into the primary set.
  Enter("CBPatPriRelIns", "18");
  EXPECT_EQ(T("CBPatPriLN"), "SMITH");
  EXPECT_EQ(T("CBPatPriAddress"), "1 MAIN");
  EXPECT_EQ(T("CBPatPriDOB"), Display(1950, 1, 2));
  EXPECT_EQ(T("CBPatPriEmploy"), "1");
  EXPECT_EQ(T("CBPatPriRelInfo"), "Y");
  // Changes the copy by hand, so that a second copying would show.
  Leave("CBPatPriLN", "SMYTHE");
  Enter("CBPatPriRelIns", "18");  // already self: nothing copied again
  EXPECT_EQ(T("CBPatPriLN"), "SMYTHE");
  Enter("CBPatSecRelIns", "18");
  // Code 01 is not self. This set gets no copy and later stays out of the changes to the patient.
  Enter("CBPatTerRelIns", "01");
  // The new name goes to the primary and secondary sets and also replaces the SMYTHE typed by
  // hand.
  Leave("CBLastName", "JONES");
  Leave("CBSex", "F");
  Leave("CBMarital", "M");  // no insured counterpart
  for (const char* set : {"Pri", "Sec"}) {
    EXPECT_EQ(T(("CBPat" + std::string(set) + "LN").c_str()), "JONES") << set;
    EXPECT_EQ(T(("CBPat" + std::string(set) + "Sex").c_str()), "F") << set;
  }
  EXPECT_EQ(T("CBPatTerLN"), "");
  ASSERT_TRUE(form->Frame().Save(false).Saved);
  // The values passed on to the insured sets are saved with the row, not just shown.
  EXPECT_EQ(FieldOfRow("PATIENT", 1, "PT_SEC_LN"), "JONES");
}

TEST_F(PatientFormTest, SameTakesThePatientsAddress) {
  AddPatient({{"PT_PCN", "S2"}, {"PT_ADDR1", "9 ELM"}, {"PT_CITY", "AUSTIN"}, {"PT_STATE", "TX"},
              {"PT_ZIP", "78701"}, {"PT_PHONE", "5125550100"}});
  Show(1);
  // The word typed as the address is replaced by the patient's street, and the city, state, ZIP
  // and phone edits around it follow. The legal representative's address works the same way.
  Leave("CBPatPriAddress", "SAME");
  EXPECT_EQ(T("CBPatPriAddress"), "9 ELM");
  EXPECT_EQ(T("CBPatPriCity"), "AUSTIN");
  EXPECT_EQ(T("CBPatPriPhone"), "5125550100");
  Leave("LegalAddress", "SAME");
  EXPECT_EQ(T("LegalAddress"), "9 ELM");
  EXPECT_EQ(T("LegalZip"), "78701");
}

TEST_F(PatientFormTest, APayerIdIsLookedUpWhenLeft) {
  AddPayer("11111", "MCA", "U", "UNIQUE PAYER");
  // The same payer ID under two LOBs makes it ambiguous; 11111 has a single row.
  AddPayer("22222", "MCA", "U", "SHARED ONE");
  AddPayer("22222", "COM", "U", "SHARED TWO");
  AddPatient({{"PT_PCN", "P1"}});
  // An ID typed over an existing payer, with the name and LOB that should remain afterwards.
  struct Case {
    const char* typed;
    bool forced;
    bool lookup;  // the payer list opens instead
    const char *name, *lob;
  };
  // A unique ID fills name and LOB. An ambiguous one opens the list and leaves the old texts, or
  // clears them when the forced lookup is off. An unknown one clears them, while 99999001 keeps
  // both although no such payer was added.
  const Case cases[] = {
      {"11111", true, false, "UNIQUE PAYER", "MCA"},
      {"22222", true, true, "OLD NAME", "OLD"},
      {"22222", false, false, "", ""},
      {"33333", true, false, "", ""},
      {"99999001", true, false, "OLD NAME", "OLD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.forced ? " forced" : ""));
    Show(1);
    form->NonUniqueForcedLookup = c.forced;
    // Old texts are put in first, so that kept, cleared and replaced can be told apart.
    form->Type("CBPriPayer", "OLD NAME");
    form->Type("CBPriLOB", "OLD");
    form->Type("CBPriGroupNum", "G1");
    // Entering notes the ID as it was; the exit compares against that.
    form->PayerIDEnter(1);
    const frame::ExitOutcome out = Leave("CBPriPayerID", c.typed);
    EXPECT_EQ(out.ForcedLookup, c.lookup);
    EXPECT_EQ(T("CBPriPayerID"), c.typed);
    EXPECT_EQ(T("CBPriPayer"), c.name);
    EXPECT_EQ(T("CBPriLOB"), c.lob);
    // The group number belongs to the old payer, so it is cleared unless the list is still to
    // decide.
    EXPECT_EQ(T("CBPriGroupNum"), c.lookup ? "G1" : "");
    // Sets are numbered from 1 but this array from 0. The mark stays on while the list is pending,
    // since the new ID is not settled yet.
    EXPECT_EQ(form->PayerIDChanged[0], c.lookup);
  }
  // Leaving it unchanged looks nothing up.
  Show(1);
  form->Type("CBPriPayerID", "11111");
  // This exit settles the ID, so the entry and exit below meet an unchanged one and KEPT survives.
  form->Frame().FieldExit(form->Field("CBPriPayerID"), false);
  form->Type("CBPriPayer", "KEPT");
  form->PayerIDEnter(1);
  form->Frame().FieldExit(form->Field("CBPriPayerID"), false);
  EXPECT_EQ(T("CBPriPayer"), "KEPT");
}

TEST_F(PatientFormTest, ThePayerListFillsTheSetAndItsCancelStopsTheLookup) {
  AddPatient({{"PT_PCN", "P1"}});
  TPayerSelectionOptions seen;
  bool choose = true;
  // Stands in for the payer list. It fills the payer even when choose is false, so the return
  // value alone has to mean cancel.
  patientLookups().SelectPayer = [&](const TPayerSelectionOptions& o, TPayerSelection& p) {
    seen = o;
    p.Found = true;
    p.PayerID = "44444";
    p.Description = std::string(70, 'D');
    p.LOB = "COM";
    return choose;
  };
  Show(1);
  form->CurrentPage = "tabPrimaryInsurer";
  EXPECT_TRUE(form->PayerLookup(1, true));
  // A common level serves both kinds of claim, so the list is asked for payers that do both.
  EXPECT_TRUE(seen.Institutional && seen.Professional && seen.BothOnly);
  EXPECT_EQ(seen.SortOrder, 0);
  // The 70 character description is cut to the 60 that the payer name takes.
  EXPECT_EQ(T("CBPriPayer"), std::string(60, 'D'));
  EXPECT_EQ(form->FocusRequest, "CBPriPayer");
  choose = false;
  form->Type("CBSecPayerID", "55555");
  EXPECT_TRUE(form->PayerIDChanged[2]);
  EXPECT_FALSE(form->PayerLookup(3, false));
  // Cancelling takes the typed 55555 as the last known ID and drops the changed mark, so leaving
  // the edit does not open the list again. Set 3 is index 2.
  EXPECT_FALSE(form->PayerIDChanged[2]);
  EXPECT_EQ(form->LastPayerID[2], "55555");
  // Without a list installed the user is told so.
  patientLookups().SelectPayer = nullptr;
  ui.clear();
  EXPECT_FALSE(form->PayerLookup(1, false));
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), "The payer list is not available in this version.");
}

TEST_F(PatientFormTest, AThreeCharacterBlueLobIsCut) {
  AddPatient({{"PT_PCN", "B1"}});
  // Both conditions must hold, three characters and a start of BC: BCX becomes BC, while MCA has
  // the wrong start and BCXY is too long.
  const std::pair<const char*, const char*> cases[] = {{"BCX", "BC"}, {"BC", "BC"}, {"MCA", "MCA"}, {"BCXY", "BCXY"}};
  for (const auto& [typed, want] : cases) {
    Show(1);
    Leave("CBSecLOB", typed);
    EXPECT_EQ(T("CBSecLOB"), want) << typed;
  }
  Show(1);
  // With the flag set even a matching value stays whole, shown here on an alternate set.
  form->InhibitBluesTruncation = true;
  Leave("CBPriAltLOB", "BCX");
  EXPECT_EQ(T("CBPriAltLOB"), "BCX");
}

TEST_F(PatientFormTest, SeparatingALevelCopiesTheMainSetOnlyWhenAsked) {
  // Common secondary level whose alternate set still holds old data.
  AddPatient({{"PT_PCN", "O1"}, {"PT_SEA_PYI", "OLD"}, {"PT_SEA_LN", "STALE"}});
  Show(1);
  ui.clear();
  // Levels count from 0, so 1 is the secondary; true separates the level, false joins it again.
  form->InsuredOptionsClick(1, true);
  EXPECT_TRUE(ui.calls().empty());  // nothing asked: the main set is empty
  // The old alternate data must go even though nothing is copied, or OLD and STALE would turn up
  // as the new professional set.
  EXPECT_EQ(T("CBSecAltPayerID"), "");
  EXPECT_EQ(T("CBPatSecAltLN"), "");
  EXPECT_EQ(T("CBSecTyp"), "U");
  EXPECT_EQ(T("CBSecAltTyp"), "1");
  EXPECT_EQ(T("CBSecInsOption"), "Y");
  EXPECT_EQ(form->CurrentPage, "tabSecondaryInsurerAlt");
  EXPECT_EQ(form->MainPageCaption(1), "Secondary Insured (Inst)");

  // With data the user decides.
  for (const ModalResult answer : {ModalResult::yes, ModalResult::no}) {
    // Show reads the stored row again, so the second answer starts from a common level like the
    // first.
    Show(1);
    Leave("CBTerPayerID", "77777");
    Leave("CBPatTerLN", "TERRY");
    ui.answerNext(answer);
    form->InsuredOptionsClick(2, true);
    EXPECT_EQ(ui.texts().back(),
              "Would you like to copy the existing insured information to the new insured information set?");
    // Either answer separates the level; it decides only whether TERRY is copied.
    EXPECT_EQ(T("CBPatTerAltLN"), answer == ModalResult::yes ? "TERRY" : "");
    EXPECT_EQ(T("CBTerAltTyp"), "1");
    // Joining the level again sets the type back to C, empties the alternate type and hides the
    // alternate page.
    form->InsuredOptionsClick(2, false);
    EXPECT_EQ(T("CBTerTyp"), "C");
    EXPECT_EQ(T("CBTerAltTyp"), "");
    EXPECT_FALSE(form->AltPageVisible[2]);
  }
}

TEST_F(PatientFormTest, AnEmptyInsuredLevelRaisesNoErrors) {
  // Both rules demand a value in the tertiary set, so they would fail on a patient who has no
  // tertiary payer.
  AddRule({.file = "PATIENT", .field = "PT_TER_PYI", .name = "TERPYI", .edit = "TRIM(PT_TER_PYI)<>''",
           .message = "Tertiary payer required"});
  AddRule({.file = "PATIENT", .field = "PT_TER_LN", .level = 'A', .name = "TERLN", .edit = "TRIM(PT_TER_LN)<>''",
           .message = "Tertiary insured required"});
  edits::CloseEditEngine();  // the engine reads its rules when it opens
  ASSERT_TRUE(edits::OpenEditEngine(""));
  AddPatient({{"PT_PCN", "E1"}, {"PT_TER_TYP", "C"}});
  Show(1);
  // The type code alone does not put the level in use, so neither rule is reported.
  EXPECT_TRUE(form->Frame().Save(false).Saved);
  Show(1);
  // A single value is enough: the exemption ends for the whole level and both messages appear.
  Leave("CBTerClaimOffice", "X");  // now the level is in use
  const frame::SaveOutcome out = form->Frame().Save(false);
  EXPECT_TRUE(out.Refused);
  EXPECT_NE(out.Messages.find("Tertiary payer required"), std::string::npos);
  EXPECT_NE(out.Messages.find("Tertiary insured required"), std::string::npos);
}

// Needs no database or form, as the controls are looked up in a fixed list.
TEST(PatientControls, PayerEditsCarryTheGroupOfTheirSet) {
  // Claim entry finds a level's payer edits by these groups.
  const std::tuple<const char*, std::uint32_t, std::uint32_t> cases[] = {
      {"Pri", 5141, 6165}, {"Sec", 5142, 6166}, {"Ter", 5143, 6167},
      {"PriAlt", 5144, 6168}, {"SecAlt", 5145, 6169}, {"TerAlt", 5146, 6170}};
  for (const auto& [word, idTag, nameTag] : cases) {
    const PatientControl* id = FindPatientControl(std::string("CB") + word + "PayerID");
    const PatientControl* name = FindPatientControl(std::string("CB") + word + "Payer");
    ASSERT_TRUE(id && name) << word;
    EXPECT_EQ(id->Tag, idTag) << word;
    EXPECT_EQ(name->Tag, nameTag) << word;
  }
}

TEST_F(PatientFormTest, InsuredSetsOfFieldsAndTheirUse) {
  // Main and alternate sets take turns, so primary is 1 and 2, secondary 3 and 4, tertiary 5 and
  // 6. A bare PT_PRI, or a name that merely starts alike such as PT_PRVUB92, belongs to no set and
  // gives 0.
  const std::pair<const char*, int> cases[] = {{"PT_PRI_PYI", 1}, {"PT_PRA_LN", 2}, {"PT_SEC_TYP", 3},
                                               {"PT_SEA_DOB", 4}, {"PT_TER_RET", 5}, {"PT_TEA_ENM", 6},
                                               {"PT_PRI", 0},     {"PT_PCN", 0},     {"PT_PRVUB92", 0}};
  for (const auto& [field, set] : cases) EXPECT_EQ(InsuredSetOfField(field), set) << field;
  AddPatient({{"PT_PCN", "U1"}, {"PT_PRA_PHO", "   "}, {"PT_SEC_RET", "20200101"}});
  Show(1);
  EXPECT_FALSE(form->InsuredSetHasData(2));  // blanks are no data, hidden type codes neither
  EXPECT_TRUE(form->InsuredSetHasData(3));
  // Field gives an index into the Frame's fields, while IsControlInUse wants the field itself.
  const auto inUse = [&](const char* name) {
    return form->IsControlInUse(form->Frame().Fields[static_cast<std::size_t>(form->Field(name))]);
  };
  EXPECT_FALSE(inUse("CBPriAltPayerID"));  // its page is hidden
  EXPECT_TRUE(inUse("CBPriPayerID"));
  // Switching the legal representative off takes its edits out of use without touching their page.
  form->LegalRepEnabled = false;
  EXPECT_FALSE(inUse("LegalLastName"));
}

TEST_F(PatientFormTest, AnErrorBringsForwardItsPageAndSubPage) {
  // An edit, the base weight of its place in the error list, and the page and sub-page to show for
  // it.
  struct Case {
    const char* edit;
    std::int64_t weight;
    const char *page, *subPage;
  };
  // The millions follow the pages: general 1, primary 2, secondary 3, tertiary 4. The hundred
  // thousands split them further, with the alternate pages higher, so 2400000 lies behind the main
  // primary set and before the secondary one. Sorted by weight, errors follow the order of the
  // form.
  const Case cases[] = {
      {"CBLastName", 1000000, "tabGeneral", ""},
      {"CBZip", 1100000, "tabGeneral", ""},
      {"CBDOD", 1200000, "tabGeneral", ""},
      {"LegalCity", 1500000, "tabExtended", ""},
      {"PrimaryProviderID", 1510000, "tabExtended", ""},
      {"RendProviderID", 1520000, "tabExtended", ""},
      {"CBPriLOB", 2000000, "tabPrimaryInsurer", "tabPrimaryInsured"},
      {"CBPatPriAltLN", 2400000, "tabPrimaryInsurerAlt", "tabPrimaryInsuredAlt"},
      {"CBPatSecEmpName", 3200000, "tabSecondaryInsurer", "tabSecondaryEmployer"},
      {"CBPatTerAltRetDate", 4500000, "tabTertiaryInsurerAlt", "tabTertiaryEmployerAlt"},
  };
  Make();
  for (const Case& c : cases) {
    const int i = form->Field(c.edit);
    // Field gives a negative number for an unknown name, which must not be used as an index.
    ASSERT_GE(i, 0) << c.edit;
    const frame::FrameField& f = form->Frame().Fields[static_cast<std::size_t>(i)];
    // The tab order is added to the base weight, so errors within one area follow the order of the
    // edits.
    EXPECT_EQ(form->Frame().ErrorListPosition(f), c.weight + f.TabOrder) << c.edit;
    const ErrorPage page = form->ShowErrorPage(i);
    EXPECT_EQ(page.Page, c.page) << c.edit;
    EXPECT_EQ(page.SubPage, c.subPage) << c.edit;
  }
  EXPECT_EQ(form->Frame().FieldReference(form->Field("CBDOB")), "PATIENT->PT_DOB");
}

// Adds providers and one open patient to the patient fixture. The primary level is separate, with
// LOB MCA in the institutional set and MCB in the professional one, so the two kinds of provider
// lookup use different values.
class PatientProviderTest : public PatientFormTest {
 protected:
  void SetUp() override {
    PatientFormTest::SetUp();
    AddRow("BCPROV", {{"P_RECSEQ", "11"}, {"P_ID", "HOSP1"}, {"P_ID_LOB", "MCA"}});
    // HOSP2 exists twice, once for payer A1 and once for A2, so the ID alone does not settle the
    // row.
    AddRow("BCPROV", {{"P_RECSEQ", "12"}, {"P_ID", "HOSP2"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "A1"}});
    AddRow("BCPROV", {{"P_RECSEQ", "13"}, {"P_ID", "HOSP2"}, {"P_ID_LOB", "MCA"}, {"P_ID_PAYER", "A2"}});
    // A group, an individual of the same group number G1, and a solo provider without a group.
    const char* rows[][5] = {{"21", "G", "GRP1", "MCB", "G1"},
                             {"22", "I", "DOC1", "MCB", "G1"},
                             {"23", "S", "SOLO1", "MCB", ""}};
    for (const auto& r : rows)
      AddRow("BSPROV", {{"P_RECSEQ", r[0]}, {"P_PROVSEQ", r[0]}, {"P_TYPE", r[1]}, {"P_ID", r[2]},
                        {"P_ID_LOB", r[3]}, {"P_GRPNUM", r[4]}});
    // The payer ID contains both kinds of quote, which the filter built from it has to carry
    // unharmed.
    AddPatient({{"PT_PCN", "V1"}, {"PT_PRI_LOB", "MCA"}, {"PT_PRI_PYI", "O'B\"Y"}, {"PT_PRA_LOB", "MCB"},
                {"PT_PRI_ALT", "Y"}, {"PT_PRI_TYP", "U"}, {"PT_PRA_TYP", "1"}});
    Show(1);
  }
  frame::ExitOutcome Provider(const char* edit, const std::string& id) {
    // As with the payer ID, entering comes before typing so that the exit can see a change.
    form->ProviderIDEnter();
    return Leave(edit, id);
  }
};

TEST_F(PatientProviderTest, TheProviderExitsTakeOnlyAUniqueProvider) {
  Provider("PrimaryProviderID", "HOSP1");
  EXPECT_EQ(T("PrimaryProviderRecSeq"), "11");
  // The patient's payer is neither A1 nor A2, so both HOSP2 rows drop out and the reference
  // becomes 0.
  Provider("PrimaryProviderID", "HOSP2");  // no row for the primary payer
  EXPECT_EQ(T("PrimaryProviderRecSeq"), "0");
  // Without a payer nothing narrows the search, both rows match and the list is wanted instead.
  form->Type("CBPriPayerID", "");
  EXPECT_TRUE(Provider("PrimaryProviderID", "HOSP2").ForcedLookup);  // two payers' rows
  Provider("BillProviderID", "GRP1");
  EXPECT_EQ(T("BillProviderRecSeq"), "21");
  EXPECT_EQ(T("BillProviderType"), "G");
  Provider("RendProviderID", "DOC1");
  EXPECT_EQ(T("RendProviderRecSeq"), "22");
  // An individual is never a billing provider.
  EXPECT_TRUE(Provider("BillProviderID", "DOC1").ForcedLookup);
  // With the forced lookup off, the unusable ID stays without a provider, and the rendering
  // provider chosen under the earlier group is cleared with it.
  form->NonUniqueForcedLookup = false;
  Provider("BillProviderID", "DOC1");
  EXPECT_EQ(T("BillProviderRecSeq"), "0");
  EXPECT_EQ(T("RendProviderID"), "");
  Provider("BillProviderID", "");
  EXPECT_EQ(T("BillProviderType"), "");
}

TEST_F(PatientProviderTest, TheProviderListsGetTheirOptions) {
  TProviderSelectionOptions ub;
  std::vector<TProvider1500SelectionOptions> prof;
  // The list hooks return the record number of the chosen provider: 12 is the first HOSP2 row,
  // from which the form fills in the ID.
  patientLookups().PickProviderUB92 = [&](const TProviderSelectionOptions& o) {
    ub = o;
    return 12;
  };
  patientLookups().PickProvider1500 = [&](const TProvider1500SelectionOptions& o) {
    prof.push_back(o);
    // The first call is for the billing provider and gives GRP1, the second for the rendering one
    // and gives DOC1.
    return prof.size() == 1 ? 21 : 22;
  };
  EXPECT_TRUE(form->ProviderLookup("PrimaryProviderID"));
  // The typed values enter the filter only as literals.
  EXPECT_EQ(ub.FilterExpression, "(P_ID_LOB='MCA').AND.(P_ID_PAYER=[O'B\"Y].OR.P_ID_PAYER='').AND.(P_ASSIGNED<>'N')");
  EXPECT_EQ(ub.ReturnKind, 1);
  EXPECT_EQ(T("PrimaryProviderRecSeq"), "12");
  EXPECT_EQ(T("PrimaryProviderID"), "HOSP2");
  EXPECT_TRUE(form->ProviderLookup("BillProviderID"));
  ASSERT_EQ(prof.size(), 1u);
  EXPECT_EQ(prof[0].LOB, "MCB");  // the professional primary set of a separate level
  EXPECT_EQ(prof[0].RoleBill, "Y");
  EXPECT_EQ(T("BillProviderID"), "GRP1");
  EXPECT_TRUE(form->ProviderLookup("RendProviderID"));
  ASSERT_EQ(prof.size(), 2u);
  EXPECT_EQ(prof[1].ProviderType, "I");
  // The group number comes from GRP1 picked just before, so the billing provider has to be chosen
  // first.
  EXPECT_EQ(prof[1].GroupNumber, "G1");
  EXPECT_EQ(prof[1].FilterExpression, "(P_ROLEREND<>'N')");
  EXPECT_EQ(T("RendProviderID"), "DOC1");
}

TEST_F(PatientProviderTest, ARenderingProviderNeedsAGroup) {
  int picks = 0;
  // The comma counts the call before 22 is returned, so picks shows whether the list was opened at
  // all.
  patientLookups().PickProvider1500 = [&](const TProvider1500SelectionOptions&) { return ++picks, 22; };
  Provider("BillProviderID", "SOLO1");
  ASSERT_EQ(T("BillProviderType"), "S");
  ui.clear();
  // A solo provider and a missing one are both refused before the list opens, each with its own
  // message.
  EXPECT_FALSE(form->ProviderLookup("RendProviderID"));
  EXPECT_EQ(ui.texts().back(),
            "You have selected a \"solo\" type Billing Provider. The Rendering Provider ID is not used when billing "
            "claims for a solo provider.");
  Provider("BillProviderID", "");
  EXPECT_FALSE(form->ProviderLookup("RendProviderID"));
  EXPECT_EQ(ui.texts().back(),
            "You must select a valid \"group\" type Billing Provider before selecting the Rendering Provider.");
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(T("RendProviderRecSeq"), "0");
}

TEST_F(PatientFormTest, TheClearButtonEmptiesTheWholeSetWhenConfirmed) {
  AddPatient({{"PT_PCN", "C1"}, {"PT_SEC_PYI", "12345"}, {"PT_SEC_LN", "DOE"}, {"PT_SEC_ENM", "ACME"}});
  for (const ModalResult answer : {ModalResult::cancel, ModalResult::ok}) {
    // Showing the patient again starts both answers from the stored values.
    Show(1);
    ui.answerNext(answer);
    // Set 3 is the main secondary set. The question names it, and clearing reaches the employer
    // edits as well as the payer.
    form->ClearInsurer(3);
    EXPECT_EQ(ui.texts().back(), "Ready to clear all Secondary Insured fields?");
    const bool cleared = answer == ModalResult::ok;
    EXPECT_EQ(T("CBSecPayerID"), cleared ? "" : "12345");
    EXPECT_EQ(T("CBPatSecEmpName"), cleared ? "" : "ACME");
    EXPECT_EQ(T("CBSecTyp"), "C");  // hidden codes stay
  }
}

}  // namespace
}  // namespace reference::parties::patients
