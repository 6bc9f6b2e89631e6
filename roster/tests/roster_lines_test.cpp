// The line buffer and its grid handlers on real roster, patient and ICD
// tables built from the structure dictionary, with the real roster library.
#include "roster/lines/roster_lines.h"

#include <gtest/gtest.h>

#include "claims/framework/headless_form_view.h"
#include "core/sharedtables/main_database_fixture.h"
#include "roster/tests/roster_test_rows.h"
#include "platform/testing/test_paths.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_controls.h"

namespace rosterbilling {
namespace {

// The number that Host reports and that addLine and stored() use, so rows land in the open roster
// unless a test says otherwise.
constexpr std::int32_t kRoster = 7;
constexpr TDateTime kServiceDate = 45092;  // 15 June 2023

// Stands in for the form around the grid. The lines take the roster number, sequence and header
// from it, and tests read its error list to see what the edits recorded.
class Host : public RosterLineHost {
 public:
  std::int32_t RosterNumber() const override { return roster; }
  // The same 12 is passed to GeneratePCN wherever a test works out an expected patient control
  // number.
  int RosterSequence() const override { return 12; }
  RosterHeaderValues HeaderValues() const override { return header; }
  bool DiagnosisEntry() const override { return diagnosisEntry; }
  void MarkRosterChanged() override { ++changes; }
  RosterHeaderValues header;
  std::int32_t roster = kRoster;
  bool diagnosisEntry = false;
  int changes = 0;
};

// make() builds the line buffer over the shared table, view, host and library, and a test then
// calls Load or AfterHeaderShown before it types. Typing goes through the enter and exit handlers,
// which store the row, and the checks compare three places: the buffer entry, the control and the
// stored record.
class RosterLinesTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines", "Patients", "ICD-9 Codes", "ICD-10 Codes"});
    engine.SetLockEnforce(true);
    table.DataBaseName = core::kMainDataBaseName;
    table.SetFileAlias("BSROSTLN");
    table.Open();
    library = LoadRosterLibrary(kestr::testing::kBinFolder);
    ASSERT_NE(library, nullptr);
    host.header = {"MCB01", "MCB", "PROV1", "11", "F", kServiceDate};
  }
  void TearDown() override {
    // The lines work on the table and must be gone before it is closed.
    lines.reset();
    table.Close();
    MainDatabase::TearDown();
  }

  // Replaces the lines of an earlier call, so a reference returned before must not be used after
  // calling this again.
  RosterLines& make(bool automaticPcn, int maxLines = 99) {
    RosterSettings s;
    s.automaticPcn = automaticPcn;
    s.maxLines = maxLines;
    lines = std::make_unique<RosterLines>(view, host, table, library.get(), s, data, install);
    // A fixed day 200 days after the date of service, so no result depends on the real clock and a
    // birth date in 2099 is always in the future.
    lines->today = [] { return kServiceDate + 200; };
    // With the edits on leaving a field turned off, a typed value is stored without being checked
    // against them, and a test can run the save edits on it later.
    lines->options.performFieldExitEdits = false;
    return *lines;
  }

  // Writes straight to the table, past the line buffer, so the lines do not know of the row until
  // Load.
  void addLine(long line, const char* lastName, const char* pcn = "", std::int32_t roster = kRoster) {
    testing::AddTypedRow("BSROSTLN", {{"RL_ROSTER", std::to_string(roster)},
                        {"RL_LINE", std::to_string(line)},
                        {"RL_LNAME", lastName},
                        {"RL_PCN", pcn}});
  }

  // Typing as the user does: enter, new text, leave.
  void type(const std::string& control, const std::string& text, bool tab = false) {
    lines->ControlEnter(control);
    view.setValue(control, text);
    // The key has to arrive before the exit, because Tab is pressed while the control still has
    // the focus.
    if (tab) lines->Key(control, {claims::framework::vkTab, claims::framework::ssNone});
    lines->ControlExit(control);
  }

  std::vector<StoredRosterLine> stored() { return ReadStoredRosterLines(table, kRoster, true); }
  // Reads through a second table object, so the value is the stored one, and the position of the
  // table that the lines use is not disturbed. Character fields are padded with blanks, hence the
  // trim.
  std::string storedField(std::int32_t recNo, const char* field) {
    dbaccess::TCBTable other;
    other.DataBaseName = core::kMainDataBaseName;
    other.SetFileAlias("BSROSTLN");
    other.Open();
    other.Go(recNo);
    std::string v = other.FieldAsString(field);
    other.Close();
    return TrimText(v);
  }

  dbaccess::TCBTable table;
  std::unique_ptr<RosterLibrary> library;
  Host host;
  claims::framework::HeadlessFormView view{RosterLineGridControls()};
  // Declared last and so destroyed first, ahead of the view, host, library and table it works on.
  std::unique_ptr<RosterLines> lines;
};

// top() counts from 0 and five rows are on screen, so with 99 lines the highest top is 99 - 5 =
// 94.
TEST_F(RosterLinesTest, PagingStaysWithinTheMaximumLines) {
  RosterLines& l = make(true);
  l.AfterHeaderShown();
  EXPECT_EQ(l.top(), 0);
  EXPECT_FALSE(view.enabled(kBtnLinesUp));
  EXPECT_FALSE(view.enabled(kBtnLinesPageUp));
  EXPECT_FALSE(view.enabled("PCN1"));  // automatic numbers are shown, not keyed
  EXPECT_EQ(view.value("PCN1"), library->GeneratePCN(1, 12, host.header));

  // Each move starts from a given top. A page down from 93 would reach 98 and is held at 94, a
  // page up from 3 is held at 0, and in the middle a page is 5 (10 to 5) and a line is 1 (10 to
  // 11).
  const struct {
    int from;
    void (RosterLines::*move)();
    int top;
  } moves[] = {{93, &RosterLines::LinePageDown, 94}, {94, &RosterLines::LineDown, 94},
               {0, &RosterLines::LineUp, 0},         {3, &RosterLines::LinePageUp, 0},
               {10, &RosterLines::LinePageUp, 5},    {10, &RosterLines::LineDown, 11}};
  for (const auto& m : moves) {
    l.ShowFrom(m.from);
    (l.*m.move)();
    EXPECT_EQ(l.top(), m.top) << m.from;
  }
  l.ShowFrom(500);
  EXPECT_EQ(l.top(), 94);
  EXPECT_EQ(view.value("lblLN1"), "95");
  EXPECT_EQ(view.value("lblLN5"), "99");
  EXPECT_TRUE(view.enabled(kBtnLinesUp));
  EXPECT_EQ(l.size(), 100);  // the next multiple of 5, no more
  EXPECT_EQ(view.value("PCN5"), library->GeneratePCN(99, 12, host.header));

  // A library that answered fewer than 5 lines still gives five.
  RosterLines& small = make(true, 5);
  small.ShowFrom(10);
  // With five lines at most, 5 - 5 = 0 is the only possible top.
  EXPECT_EQ(small.top(), 0);
  EXPECT_EQ(view.value("lblLN5"), "5");
}

TEST_F(RosterLinesTest, TypingOnlyInLine4MakesItLine1AtTheSave) {
  RosterLines& l = make(true);
  ASSERT_TRUE(l.CreateFirstLine());
  l.AfterHeaderShown();
  type("PatLName4", "SMITH");
  ASSERT_NE(l.entry(3).recNo, 0);
  // Until the save a row keeps the number of the grid row it was typed in.
  EXPECT_EQ(storedField(l.entry(3).recNo, "RL_LINE"), "4");
  EXPECT_EQ(storedField(l.entry(3).recNo, "RL_LNAME"), "SMITH");
  ASSERT_EQ(stored().size(), 2u);

  ASSERT_TRUE(l.Compact());
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(storedField(rows[0].recNo, "RL_LNAME"), "SMITH");
  EXPECT_EQ(storedField(rows[0].recNo, "RL_PCN"), library->GeneratePCN(1, 12, host.header));
  EXPECT_TRUE(CheckRosterLines(true, rows, 99, true).empty());
  // The grid must show the new order too, or the next typing would go to the wrong row.
  EXPECT_EQ(view.value("PatLName1"), "SMITH");
}

TEST_F(RosterLinesTest, DeletingLine2MovesTheLaterLinesUp) {
  for (long n = 1; n <= 5; ++n) addLine(n, ("L" + std::to_string(n)).c_str(), ("K" + std::to_string(n)).c_str());
  RosterLines& l = make(false);
  ASSERT_TRUE(l.Load());
  l.AfterHeaderShown();
  ui.answerNext(platform::ModalResult::ok);
  // The digit at the end of the control name picks the line; the field itself does not matter.
  ASSERT_TRUE(l.DeleteLineAsked("PatSex2"));
  EXPECT_EQ(ui.texts().back(), kDeleteLineQuestion);
  // What the five grid rows show afterwards. The first four names are also the expected order of
  // the stored rows.
  const char* expected[] = {"L1", "L3", "L4", "L5", ""};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(view.value("PatLName" + std::to_string(r)), expected[r - 1]) << r;
  EXPECT_EQ(l.current(), 1);
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].line, i + 1);
    EXPECT_EQ(storedField(rows[static_cast<std::size_t>(i)].recNo, "RL_LNAME"), expected[i]);
  }
  // Cancel keeps the line.
  ui.answerNext(platform::ModalResult::cancel);
  EXPECT_FALSE(l.DeleteLineAsked("PatSex1"));
  EXPECT_EQ(stored().size(), 4u);
}

TEST_F(RosterLinesTest, InvalidLineNumbersStopTheLoad) {
  std::int32_t roster = 20;
  // The two numbers just outside the valid range of 1 to 99.
  for (long n : {0L, 100L}) {
    // Every case moves to a new roster number, 21 and then 22, so a bad row of one case cannot
    // stop the load of the next.
    host.roster = ++roster;
    addLine(1, "GOOD", "", roster);
    addLine(n, "BAD", "", roster);
    ui.clear();
    RosterLines& l = make(false);
    EXPECT_FALSE(l.Load()) << n;
    const std::string text = "An invalid roster line number has been found. [Roster: " + std::to_string(roster) +
                             " ; Line: " + std::to_string(n) + "].";
    ASSERT_FALSE(ui.texts().empty());
    EXPECT_NE(ui.texts().back().find(text), std::string::npos) << ui.texts().back();
  }
  // Line 99 is the last a roster of 99 lines may hold.
  host.roster = ++roster;
  addLine(99, "LAST", "", roster);
  RosterLines& l = make(false);
  ASSERT_TRUE(l.Load());
  EXPECT_EQ(l.size(), 100);
  EXPECT_EQ(l.entry(98)[lfLastName], "LAST");
}

TEST_F(RosterLinesTest, AFailedLockOnANewRowLeavesNoRow) {
  RosterLines& l = make(false);
  l.AfterHeaderShown();
  // Every attempt to lock a row now fails with e4lock, the -50 in the message below. The new row
  // must not remain when its lock cannot be had.
  l.rowLock = [](DATA4, long) { return e4lock; };
  type("PatLName1", "JONES");
  // A record number of 0 means that the entry has no stored row, so a later attempt can start
  // afresh.
  EXPECT_EQ(l.entry(0).recNo, 0);
  EXPECT_TRUE(stored().empty());
  const DATA4 d = table.DataHandle();
  long live = 0;
  // Goes through the physical records, because d4recCount includes deleted ones. A row that was
  // appended and then deleted is allowed; a live one is not.
  for (long r = 1; r <= d4recCount(d); ++r)
    if (d4go(d, r) == 0 && !d4deleted(d)) ++live;
  EXPECT_EQ(live, 0);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_NE(ui.texts().back().find("Roster lines lock failed (position) ... rc = -50"), std::string::npos);
}

// The header's line of business is MCB, which matches the patient's secondary coverage. The
// insured id must come from that set and not from the primary one, marked WRONGSET. Relationship
// 18 is self, so the insured's name stays empty although the patient row has one.
TEST_F(RosterLinesTest, APatientWithSelfRelationshipFillsNoInsured) {
  testing::AddTypedRow("PATIENT", {{"PT_PCN", "P100"},
                     {"PT_L_NAME", "DOE"},
                     {"PT_F_NAME", "JANE"},
                     {"PT_SEX", "F"},
                     {"PT_DOB", "19400102"},
                     {"PT_ADDR1", "1 MAIN ST"},
                     {"PT_ZIP", "123451234"},
                     {"PT_SIGN_15", "C"},
                     {"PT_PRI_LOB", "MCA"},
                     {"PT_PRI_REL", "01"},
                     {"PT_PRI_SUB", "WRONGSET"},
                     {"PT_SEC_LOB", "MCB"},
                     {"PT_SEC_REL", "18"},
                     {"PT_SEC_SUB", "123456789A"},
                     {"PT_SEC_AOB", "Y"},
                     {"PT_SEC_LN", "DOE"}});
  RosterLines& l = make(false);
  l.AfterHeaderShown();
  type("PCN2", "P100");
  const TRosterLineEntry& e = l.entry(1);
  ASSERT_NE(e.recNo, 0);
  EXPECT_EQ(e[lfLastName], "DOE");
  EXPECT_EQ(e[lfInsuredId], "123456789A");
  EXPECT_EQ(e[lfAob], "Y");
  EXPECT_EQ(e[lfRelationship], "");
  EXPECT_EQ(e[lfInsLastName], "");
  EXPECT_EQ(e[lfSrc], "C");
  // The number that the line was filled from is kept. Leaving the field with the same number is
  // then seen as no change, and a name corrected by hand survives.
  EXPECT_EQ(e.pcnAsLoaded, "P100");
  EXPECT_EQ(view.value("PatLName2"), "DOE");
  EXPECT_EQ(view.value("PatZip2"), "123451234");
  EXPECT_EQ(storedField(e.recNo, "RL_HIC"), "123456789A");
  EXPECT_EQ(storedField(e.recNo, "RL_PREL"), "");
  EXPECT_EQ(storedField(e.recNo, "RL_DOB"), "19400102");
  EXPECT_EQ(storedField(e.recNo, "RL_LINE"), "2");

  // Leaving it again unchanged looks nothing up.
  type("PatLName2", "DOE-SMITH");
  type("PCN2", "P100");
  EXPECT_EQ(l.entry(1)[lfLastName], "DOE-SMITH");
}

TEST_F(RosterLinesTest, LineKeysCopyDeleteAndRelationships) {
  RosterLines& l = make(false);
  l.AfterHeaderShown();
  type("PatLName2", "ABLE");
  type("PatRel2", "01");
  type("PatAddr12", "9 ELM");
  type("PatCity2", "TOWN");
  // F4 on the relationship does nothing; on a name or address it copies.
  EXPECT_TRUE(l.Key("PatRel3", {claims::framework::vkF4, claims::framework::ssNone}));
  EXPECT_EQ(l.entry(2)[lfRelationship], "");
  // The refused key must not create a row as a side effect.
  EXPECT_EQ(l.entry(2).recNo, 0);
  EXPECT_FALSE(l.CopyFromAbove("PatRel3"));
  EXPECT_TRUE(l.CopyFromAbove("PatAddr13"));
  EXPECT_EQ(l.entry(2)[lfAddress1], "9 ELM");
  EXPECT_EQ(l.entry(2)[lfCity], "TOWN");
  EXPECT_EQ(view.value("PatCity3"), "TOWN");
  EXPECT_NE(l.entry(2).recNo, 0);
  EXPECT_EQ(view.selectedAll(), "PatAddr13");
  EXPECT_FALSE(l.CopyFromAbove("PatLName1"));  // row 1 has no line above on screen

  // A relationship other than self jumps to the insured page on Tab.
  type("PatRel1", "19", true);
  EXPECT_EQ(view.activeControl(), "InsLName");
  EXPECT_EQ(view.currentPage(kLinePages), kInsuredPage);
  EXPECT_EQ(l.InsuredPageCaption(), "Insured & Misc Info (Line 1)");
  l.ControlEnter("InsLName");
  view.setValue("InsLName", "PARENT");
  l.ControlExit("InsLName");
  EXPECT_EQ(l.entry(0)[lfInsLastName], "PARENT");

  // Back to self: the insured name takes the patient's; later name changes follow.
  view.showPage(kPatientPage);
  type("PatLName1", "CHILD");
  // 18 means self just as 01 does, so PARENT is replaced by the patient's name.
  type("PatRel1", "18");
  EXPECT_EQ(l.entry(0)[lfInsLastName], "CHILD");
  type("PatLName1", "CHILDE");
  EXPECT_EQ(l.entry(0)[lfInsLastName], "CHILDE");
  EXPECT_EQ(storedField(l.entry(0).recNo, "RL_ILNAME"), "CHILDE");
}

// The rule covers 100 days either side of the date of service and has the header's line of
// business, so it applies and expects ICD-9. The code tables still decide the version of a code
// that is found in one of them alone.
TEST_F(RosterLinesTest, ACodeOnlyInIcd10GetsVersion0AgainstAnIcd9Rule) {
  AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "Z23"}});
  AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "V0481"}});
  common::TIcdVersionControlList rules;
  common::TIcdVersionControlInfo rule;
  rule.LOB = "MCB";
  rule.StartDate = kServiceDate - 100;
  rule.EndDate = kServiceDate + 100;
  rule.UseIcd9 = true;
  rules.Add(rule);
  RosterLines& l = make(false);
  l.icdRules = &rules;
  l.AfterHeaderShown();
  type("PatLName1", "DOE");
  l.ControlEnter("PatLName1");
  EXPECT_EQ(l.ExpectedIcdVersion(), kIcd9);

  // Z23 is only in the ICD-10 table and gets 0 despite the rule; V0481 is only in ICD-9 and gets
  // 9. XXXX is in neither, so the version must become blank and not keep the 9 of the case before.
  const struct {
    const char* code;
    const char* version;
  } cases[] = {{"Z23", "0"}, {"V0481", "9"}, {"XXXX", ""}};
  for (const auto& c : cases) {
    type("DiagCode", c.code);
    EXPECT_EQ(view.value("DiagVS"), c.version) << c.code;
    EXPECT_EQ(l.entry(0)[lfDiagnosisVersion], c.version) << c.code;
    EXPECT_EQ(storedField(l.entry(0).recNo, "RL_DIAGVS"), c.version) << c.code;
  }
  // The look-up's table: by the version shown, then the rule.
  view.setValue("DiagVS", "0");
  // A version already shown outranks the rule, which alone would have chosen ICD-9.
  EXPECT_EQ(l.DiagnosisLookupTable(), kIcd10);
  view.setValue("DiagVS", "");
  view.setValue("DiagCode", "");
  EXPECT_EQ(l.DiagnosisLookupTable(), kIcd9);
  l.options.enableIcd10 = false;
  view.setValue("DiagVS", "0");
  // With ICD-10 turned off, even a shown version 0 leads to the ICD-9 table.
  EXPECT_EQ(l.DiagnosisLookupTable(), kIcd9);
}

TEST_F(RosterLinesTest, TheSavePassesRecordEveryLineOnTheRow1Control) {
  RosterLines& l = make(true);
  l.AfterHeaderShown();
  // A future date can be read as a date, so it is stored now and reported only by the edits at the
  // save.
  type("PatDOB3", "01/01/2099");
  type("PatLName3", "LATE");
  ASSERT_NE(l.entry(2).recNo, 0);
  const std::vector<std::string> found = l.RunLineFieldEdits();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "Line 3 - Future Patient Birth Date Not Allowed");
  const edits::TEditValidationList& list = host.ErrorList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].LinkedName, "RL_DOB(1)");
  EXPECT_EQ(list[0].RowKeyA, 2);
  EXPECT_EQ(list[0].Control, host.ControlRefOf("PatDOB1"));
  // Automatic numbers are stored for the line by now, made from its number 3.
  EXPECT_EQ(storedField(l.entry(2).recNo, "RL_PCN"), library->GeneratePCN(3, 12, host.header));
  EXPECT_TRUE(l.RunLineRecordEdits().empty());

  // A birth date that cannot be read is refused, never stored blank.
  type("PatDOB3", "13/45/1990");
  EXPECT_NE(ui.texts().back().find("is not a valid date"), std::string::npos);
  EXPECT_EQ(storedField(l.entry(2).recNo, "RL_DOB"), "20990101");
}

}  // namespace
}  // namespace rosterbilling
