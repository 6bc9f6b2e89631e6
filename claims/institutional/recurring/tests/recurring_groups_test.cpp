/*
 * Exercises the recurring groups and the surrogate mapping on a form opened on a claim with one
 * service line. Tests that bind the form's handlers drive them by moving the focus, clicking
 * buttons or pressing keys, then look at the stored table rows, the working copy, the view or the
 * posted keys. The physician test builds its own RecurringGroups with stub services and calls the
 * handlers by hand. Tests that loop over cases needing a fresh form call TearDown and SetUp for
 * each one, so no rows carry over from the case before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/recurring/recurring_groups.h"
#include "claims/institutional/recurring/surrogate_targets.h"

namespace claims::institutional::recurring {
namespace {

using form::testing_support::FormTest;
using namespace framework;

constexpr long kClaim = 63;

class RecurringGroupsTest : public FormTest {
 protected:
  // bind: the form's own handlers follow the focus.
  void open(bool readOnly = false, bool bind = true) {
    // The claim, its line and the LOB control file are written before the form is made and the
    // claim opened.
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}});
    addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)}, {"LINE", "1"}, {"L_REVCD", "0250"}});
    claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    makeForm();
    ASSERT_TRUE(openClaim(kClaim, readOnly));
    form->FormActivate();
    if (!bind) return;
    bindHandlers();
    // Drops what was recorded while opening, so a test sees only the messages it causes itself.
    ui.clear();
  }
  // The text is set after the control has the focus, so the enter handler saw the former value;
  // moving on to the next control is what fires the exit handler that stores it.
  void type(const std::string& control, const std::string& text, const std::string& next) {
    ASSERT_TRUE(view->setFocus(control)) << control;
    view->setValue(control, text);
    view->setFocus(next);
  }
  // Adds a claim paperwork row (PWC) and returns its record number, by which the tests read the
  // row back.
  long pwk(int seq, const char* type) {
    return addRow("BCRECRN", {{"RE_CLAIM", std::to_string(kClaim)}, {"RE_TYPE", "PWC"}, {"RE_SEQC", std::to_string(seq)},
                              {"RE_PWRTC", type}});
  }
};

// Paperwork gets the segment PWK; a note gets K3 when its type is K3 and NTE for the type ADD. The
// paperwork case also empties the type again and expects the segment to be blanked with it.
TEST_F(RecurringGroupsTest, TheTypeCodeSetsTheSegment) {
  struct Case {
    const char* page;
    const char* control;
    const char* next;
    const char* text;
    const char* segment;
    bool note;
  };
  const Case cases[] = {{"tabExtPatient", "ClmPwkType", "ClmPwkCode", "03", "PWK", false},
                        {"tabExtPatient", "ClmNoteType", "ClmNoteNarrative", "K3", "K3", true},
                        {"tabExtPatient", "ClmNoteType", "ClmNoteNarrative", "ADD", "NTE", true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    TearDown();
    SetUp();
    open();
    view->showPage(k.page);
    // Row 3 of the group.
    for (int i = 0; i < 2; ++i) form->ButtonClick(k.note ? "BtnClmNoteDown" : "BtnClmPwkDown");
    type(k.control, k.text, k.next);
    // Two clicks on Down lead from row 0 to row 2, which is stored with sequence 3. A record
    // number other than 0 shows that leaving the control created the row.
    const std::int32_t rec = k.note ? form->document().copy.notes[2].recNo : form->document().copy.claimPaperwork[2].recNo;
    ASSERT_NE(rec, 0);
    EXPECT_EQ(stored("BCRECRN", rec, "RE_SEGID"), k.segment);
    EXPECT_EQ(stored("BCRECRN", rec, "RE_SEQC"), "3");
    if (!k.note) {
      view->setValue("ClmPwkDesc", "X");  // keeps the row holding data
      type("ClmPwkDesc", "SCAN", "ClmPwkType");
      type("ClmPwkType", "", "ClmPwkCode");
      EXPECT_EQ(stored("BCRECRN", rec, "RE_SEGID"), "");
    }
  }
}

// F7 on row 2 must delete that record alone, lower sequences 3 and 4 to 2 and 3, and leave
// sequence 1 as it is. The working copy closes up, so the former third row is then on show and the
// fourth slot is empty.
TEST_F(RecurringGroupsTest, DeletingPaperworkRowTwoOfFourRenumbersTheRest) {
  const long rows[] = {pwk(1, "01"), pwk(2, "02"), pwk(3, "03"), pwk(4, "04")};
  open();
  view->showPage("tabExtPatient");
  form->ButtonClick("BtnClmPwkDown");
  ASSERT_EQ(view->value("ClmPwkType"), "02");
  view->setFocus("ClmPwkType");
  // The answer is queued before the key is pressed, because the deletion asks for confirmation
  // while the key is being handled.
  ui.answerNext(platform::ModalResult::ok);
  EXPECT_TRUE(form->FormKeyDown({vkF7, ssNone}));
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls().back().text, "Ready to delete claim-level PWK line item 2 on this claim?");
  EXPECT_TRUE(deletedElsewhere("BCRECRN", rows[1]));
  EXPECT_EQ(stored("BCRECRN", rows[2], "RE_SEQC"), "2");
  EXPECT_EQ(stored("BCRECRN", rows[3], "RE_SEQC"), "3");
  EXPECT_EQ(stored("BCRECRN", rows[0], "RE_SEQC"), "1");
  EXPECT_EQ(view->value("ClmPwkType"), "03");
  EXPECT_EQ(form->document().copy.claimPaperwork[3].recNo, 0);
}

// Leaving a newly typed ID on row 0 fills the physician when the ID is unique, and posts F2 with
// the focus back on the ID when it is not. On a later row, or with a last name already keyed,
// neither happens.
TEST_F(RecurringGroupsTest, APhysicianIdOnTheFirstRowFillsOrOpensTheLookup) {
  struct Case {
    const char* name;
    bool unique;
    int row;
    const char* lastName;  // keyed before
    int fills;
    bool lookup;
  };
  const Case cases[] = {{"unique", true, 0, "", 1, false},
                        {"ambiguous", false, 0, "", 0, true},
                        {"not the first row", true, 1, "", 0, false},
                        {"names already keyed", true, 0, "JONES", 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    // With the form's own handlers unbound, only the local groups object reacts, and its stub
    // services can count the fills.
    open(false, false);  // the stubs' handlers only
    int fills = 0;
    RecurringServices services;
    services.fillPhysician = [&fills](const std::string&) { ++fills; };
    services.retrievePhysician = [&k](const std::string&, reference::parties::TUPINSelection& found) {
      // The stub returns true in every case; Found alone tells a unique ID from an ambiguous one.
      found.Found = k.unique;
      return true;
    };
    RecurringGroups groups(form->context(), services);
    view->showPage("tabDiagnosis");
    groups.ShowRefIdRow(0, k.row);
    view->setValue("AttPhysLastOrgName", k.lastName);
    view->setFocus("AttPhysID");
    // No handler follows the focus here, so enter and exit are called by hand around the change of
    // the ID.
    groups.RecRefIDEnter("AttPhysID");
    view->setValue("AttPhysID", "1234567893");
    view->setFocus("AttPhysIDType");
    groups.RecRefIDExit("AttPhysID");
    EXPECT_EQ(fills, k.fills);
    const bool posted = !view->postedKeys().empty() && view->postedKeys().back().key == vkF2;
    EXPECT_EQ(posted, k.lookup);
    if (k.lookup) {
      EXPECT_EQ(view->activeControl(), "AttPhysID");
    }
  }
}

// Rows 0 and 2 hold data, so the entry for a new ID stands for row 1, the first free one, yet it
// is listed last. A read-only list leaves it out.
TEST_F(RecurringGroupsTest, TheIdListShowsTheRowsHoldingDataAndANewOne) {
  open();
  document::WorkingCopy& copy = form->document().copy;
  copy.currentLine = 0;
  // Role 8 is index 2 among the line's own roles, since six claim roles come before them.
  copy.lines[0].refIds[2][0].id = "111";   // RNDL row 0
  copy.lines[0].refIds[2][2].id = "333";   // row 2
  copy.lines[0].refIds[2][2].qualifier = "G2";
  const int role = 8;                     // RNDL
  struct Case {
    bool readOnly;
    std::vector<int> rows;
    std::vector<std::string> texts;
  };
  for (const Case& k : {Case{false, {0, 2, 1}, {"111", "333", "[Enter New ID]"}}, Case{true, {0, 2}, {"111", "333"}}}) {
    const std::vector<RefIdListEntry> entries = RefIdListEntries(form->context(), role, k.readOnly);
    std::vector<int> rows;
    std::vector<std::string> texts;
    for (const RefIdListEntry& e : entries) rows.push_back(e.row), texts.push_back(e.text());
    EXPECT_EQ(rows, k.rows);
    EXPECT_EQ(texts, k.texts);
  }
  struct SizeCase {
    int entries, height;
    bool scrolls;
  };
  // With an item height of 16 an empty list is 18 high, one entry gives 16 + 6 = 22 and three give
  // 48 + 6 = 54. A fourth entry keeps the height at 54 and makes the list scroll.
  for (const SizeCase& s : {SizeCase{0, 18, false}, SizeCase{1, 22, false}, SizeCase{3, 54, false},
                            SizeCase{4, 54, true}}) {
    const RefIdListSize size = RefIdListHeight(s.entries, 16);
    EXPECT_EQ(size.height, s.height) << s.entries;
    EXPECT_EQ(size.scrolls, s.scrolls) << s.entries;
  }
}

// Row 4 is shown while the whole group is empty. Moving the focus out of its ID must set the
// group's top row back to 0.
TEST_F(RecurringGroupsTest, LeavingAnEmptyLaterRowGoesBackToTheFirstRow) {
  open();
  const auto groups = RecurringGroupsOf(form->context());
  ASSERT_TRUE(groups);
  view->showPage("tabDiagnosis");
  groups->ShowRefIdRow(0, 4);
  view->setFocus("AttPhysID");
  view->setFocus("PDiag");
  EXPECT_EQ(form->document().refIdTops[0], 0);
}

// NM_TYPE carries the role's code and NM_SEQB the line counted from 1, or 0 for a claim role.
// Leaving a name field that stayed empty must not add a row.
TEST_F(RecurringGroupsTest, ProviderNamesGoToTheirRolesRowAndAnEmptyNameAppendsNothing) {
  struct Case {
    const char* page;
    const char* control;
    const char* next;
    const char* text;
    const char* type;  // NM_TYPE of the row, "" for none
    long line;         // NM_SEQB
    const char* field;
  };
  const Case cases[] = {
      {"tabDiagnosis2", "OtherOperPhysLastOrgName", "OtherOperPhysFirstName", "SMITH", "OOPC", 0, "NM_LNAME"},
      {"tabDiagnosis2", "ReferPhysFirstName", "ReferPhysMiddleName", "ANN", "REFC", 0, "NM_FNAME"},
      {"tabLineDetailExt2", "LineRenderPhysLastOrgName", "LineRenderPhysFirstName", "JONES", "RNDL", 1, "NM_LNAME"},
      {"tabDiagnosis2", "RenderPhysLastOrgName", "RenderPhysFirstName", "", "", 0, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    TearDown();
    SetUp();
    open();
    view->showPage("tabLines");
    view->showPage(k.page);
    type(k.control, k.text, k.next);
    // The names table is flushed first so that the row can be counted and read back from storage.
    form->document().tables.names.Flush();
    if (!*k.type) {
      EXPECT_EQ(rows("BCRECNM"), 0);
      continue;
    }
    ASSERT_EQ(rows("BCRECNM"), 1);
    EXPECT_EQ(stored("BCRECNM", 1, "NM_TYPE"), k.type);
    EXPECT_EQ(stored("BCRECNM", 1, "NM_SEQB"), std::to_string(k.line));
    EXPECT_EQ(stored("BCRECNM", 1, k.field), k.text);
    EXPECT_FALSE(stored("BCRECNM", 1, "NM_QUAL").empty());  // the role's entity code
  }
}

// F1 is on file once and fills the facility's fields; F2 is there twice, so F2 is posted as a key
// and the focus stays on the ID. An unknown ID changes nothing, and neither does an ID left as it
// was, even though F1 would be found.
TEST_F(RecurringGroupsTest, ANewFacilityIdFillsAUniqueFacilityOrAsksForTheLookup) {
  struct Case {
    const char* name;
    const char* before;  // the ID shown when the field is entered
    const char* typed;
    const char* facilityName;
    bool lookup;
  };
  const Case cases[] = {{"unique", "", "F1", "CITY HOSPITAL", false},
                        {"two with the ID", "", "F2", "", true},
                        {"unknown", "", "F9", "", false},
                        {"unchanged", "F1", "F1", "", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    // The facility table is created and filled before the form is opened.
    CreateTables({"Facilities"});
    addRow("FACILITY", {{"FAC_ID", "F1"}, {"FAC_NAME", "CITY HOSPITAL"}, {"FAC_CITY", "DAYTON"}, {"FAC_NPI", "1234567893"}});
    addRow("FACILITY", {{"FAC_ID", "F2"}, {"FAC_NAME", "NORTH"}});
    addRow("FACILITY", {{"FAC_ID", "F2"}, {"FAC_NAME", "SOUTH"}});
    open();
    view->showPage("tabExtPatient");
    // Set before the field has the focus, so that the enter handler remembers it as the ID to
    // compare with on exit.
    view->setValue("FacilityID", k.before);
    ASSERT_TRUE(view->setFocus("FacilityID"));
    view->setValue("FacilityID", k.typed);
    view->setFocus("FacilityIDType");
    EXPECT_EQ(view->value("FacilityName"), k.facilityName);
    const bool posted = !view->postedKeys().empty() && view->postedKeys().back().key == vkF2;
    EXPECT_EQ(posted, k.lookup);
    EXPECT_EQ(view->activeControl(), k.lookup ? "FacilityID" : "FacilityIDType");
    if (std::string_view(k.name) == "unique") {
      EXPECT_EQ(view->value("FacilityCity"), "DAYTON");
      EXPECT_EQ(view->value("FacilityNPI"), "1234567893");
      EXPECT_TRUE(form->editing());  // the header takes them with the save
    }
  }
}

// The first loop takes the surrogates from the control table itself, so one added there without a
// mapping fails the test. The fixed cases then pin the exact control, linked name and rows.
TEST_F(RecurringGroupsTest, EverySurrogateMapsToItsControlRowAndLinkedName) {
  open();
  document::WorkingCopy& copy = form->document().copy;
  // These rows decide the first empty ones expected below: claim paperwork row 2, row 1 of the
  // first role's IDs, and CondCode3.
  copy.claimPaperwork[0].reportType = "01";
  copy.claimPaperwork[1].reportType = "02";
  copy.claimRefIds[0][0].id = "1";
  view->setValue("CondCode1", "01");
  view->setValue("CondCode2", "02");
  int mapped = 0;
  for (const ControlSpec& c : form::InstitutionalClaimControls().controls()) {
    if (c.cls != ControlClass::Anchor || c.name.find("Surrogate") == std::string::npos) continue;
    SCOPED_TRACE(c.name);
    claims::error_display::ErrorTarget target;
    target.control = c.name;
    ASSERT_TRUE(MapSurrogateErrorTarget(form->context(), target, {}));
    const ControlSpec* shown = form::InstitutionalClaimControls().find(target.control);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->cls, ControlClass::Anchor);
    EXPECT_FALSE(target.linkedName.empty());
    ++mapped;
  }
  // Without this the loop would also pass if the table held no surrogate at all.
  EXPECT_GT(mapped, 0);
  struct Case {
    const char* surrogate;
    const char* control;
    const char* linkedName;
    int rowA, rowB;
  };
  const Case cases[] = {
      {"CondCodeSurrogateFirstLine", "CondCode1", "CD_CODE(1),C", 0, 0},
      {"CondCodeSurrogateFirstEmptyLine", "CondCode3", "CD_CODE(3),C", 0, 0},
      {"ClmPwkSurrogateFirstEmptyLine", "ClmPwkType", "RE_PWRTC", 2, 0},
      {"ClmNoteSurrogateFirstLine", "ClmNoteType", "RE_NTTYP", 0, 0},
      {"LinePwkSurrogateFirstEmptyLine", "LinePwkType1", "RE_PWRTC(1),PWL", 0, 0},
      {"AttPhysIDSurrogateFirstEmptyLine", "AttPhysID", "ID_ID(2),ATTC", 1, 0},
      {"RenderPhysNameSurrogate", "RenderPhysLastOrgName", "NM_LNAME,RNDC", 0, 0},
      {"LineReferPhysIDSurrogateFirstLine", "LineReferPhysID", "ID_ID(1),REFL", 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.surrogate);
    claims::error_display::ErrorTarget target;
    target.control = k.surrogate;
    ASSERT_TRUE(MapSurrogateErrorTarget(form->context(), target, {}));
    EXPECT_EQ(target.control, k.control);
    EXPECT_EQ(target.linkedName, k.linkedName);
    EXPECT_EQ(target.rowA, k.rowA);
    EXPECT_EQ(target.rowB, k.rowB);
  }
  claims::error_display::ErrorTarget other;
  // An ordinary control must be refused.
  other.control = "PCN";
  EXPECT_FALSE(MapSurrogateErrorTarget(form->context(), other, {}));
}

}  // namespace
}  // namespace claims::institutional::recurring
