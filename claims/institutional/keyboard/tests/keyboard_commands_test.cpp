/*
 * Drives the claim form's shortcut keys end to end: the tests seed records, open the claim in a
 * form whose dialogs are recorded, send keys through FormKeyDown and then check focus, field texts
 * and stored records. FormKeyDown answers true when the key is consumed and false when it goes on
 * to the control; false does not mean that nothing happened, since F4 and F5 copy and still answer
 * false. The setup has a fixed order: records and control file first, then the form, the opening,
 * the activation and the handler binding. Tests whose cases change the claim rebuild the whole
 * fixture for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/institutional/form/tests/form_fixture.h"
#include "claims/institutional/keyboard/keyboard_commands.h"
#include "claims/institutional/keyboard/plan_of_care_list_window.h"
#include "claims/institutional/recurring/recurring_groups.h"
#include "core/session_rights.h"

namespace claims::institutional::keyboard {
namespace {

using framework::FormKey;
using namespace framework;
using form::testing_support::FormTest;

// The seeded line, paperwork, name and ID rows carry this number, which ties them to the one claim
// under test.
constexpr long kClaim = 41;

// GoogleTest makes a new fixture object for each test, but a case loop calls TearDown and SetUp on
// the same object. The members declared here therefore keep their values across cases, and
// lineRecs has to be emptied by hand before each rebuild.
class KeyboardCommandsTest : public FormTest {
 protected:
  // A claim of `lines` lines (revenue code 0250 + line, units = line,
  // charges 10 × line), opened and activated.
  void open(int lines, bool readOnly = false, bool listTable = false) {
    // The stored total of 999 is deliberately not the sum of the lines, so a recomputation would
    // show: five lines would give 10 + 20 + 30 + 40 + 50 = 150.
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}, {"C_PCN", "P100"}, {"C_TOTCHGS", "999"}});
    for (int l = 1; l <= lines; ++l)
      lineRecs.push_back(addRow("BCLINES", {{"CLAIM", std::to_string(kClaim)},
                                            {"LINE", std::to_string(l)},
                                            {"L_REVCD", "025" + std::to_string(l % 10)},
                                            {"L_UNITS", std::to_string(l)},
                                            {"L_TOTCHGS", std::to_string(10 * l)},
                                            {"L_LNREF", "REF" + std::to_string(l)},
                                            {"L_FL49", "FL" + std::to_string(l)}}));
    claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    makeForm();
    form->window.setClipboardText = [this](const std::string& text) { clipboard = text; };
    // A failing ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(openClaim(kClaim, readOnly, listTable));
    form->document().copy.lines.setLimit(40);
    form->FormActivate();
    bindHandlers();
    view->showPage("tabLines");
    // Drops the dialogs recorded while opening, so that questions() counts only what the test's
    // own keys raise.
    ui.clear();
  }
  bool key(const char* control, FormKey k) {
    // A null control leaves the focus where the form itself has put it, for instance after a
    // scroll.
    if (control) view->setFocus(control);
    return form->FormKeyDown(k);
  }
  // A new data folder with a one-line claim, for a case of a table.
  void reopenFresh() {
    // The old record numbers belong to the data folder that is torn down next; open() appends the
    // new ones from index 0.
    lineRecs.clear();
    TearDown();
    SetUp();
    open(1);
  }
  // A COB claim of one line with these fields, shown on the line's COB page.
  void openOnLineCob(core::testing::FieldValues fields) {
    addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}, {"C_COBIND", "Y"}});
    // The key fields are added here, so callers pass only the line's own data.
    fields.insert(fields.begin(), {{"CLAIM", std::to_string(kClaim)}, {"LINE", "1"}});
    lineRecs.push_back(addRow("BCLINES", fields));
    claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    makeForm();
    ASSERT_TRUE(openClaim(kClaim));
    form->FormActivate();
    bindHandlers();
    view->showPage("tabLines");
    view->setFocus("Revcd1");
    view->showPage("tabLineCOB");
  }
  // Compares as a number, so the stored format does not matter: "4" and "4.00" are equal here.
  double number(int n, const char* field) { return std::stod(line(n, field)); }
  // Lines count from 1 and lineRecs from 0. The value is read from the stored record, not from the
  // screen.
  std::string line(int n, const char* field) { return stored("BCLINES", lineRecs[static_cast<std::size_t>(n - 1)], field); }
  std::size_t questions() const {
    std::size_t n = 0;
    for (const auto& call : ui.calls()) n += call.type == platform::RecordedCall::Type::confirm;
    return n;
  }

  // Record numbers in line order; they stay usable after a command has changed or deleted the
  // line.
  std::vector<long> lineRecs;
  // Starts with a marker text, so a command that never writes the clipboard differs from one that
  // writes an empty text.
  std::string clipboard = "unchanged";
};

TEST_F(KeyboardCommandsTest, F5OnTheFirstVisibleRowDoesNothingEvenScrolled) {
  open(10);
  view->setFocus("Revcd1");
  view->setFocus("BtnLinesDown");
  form->BtnLinesClick("BtnLinesDown");
  ASSERT_EQ(form->document().copy.lines.top(), 1);
  ASSERT_EQ(view->activeControl(), "Revcd1");
  const std::string before = view->value("Revcd1");
  EXPECT_FALSE(key(nullptr, {vkF5, ssNone}));
  EXPECT_EQ(view->value("Revcd1"), before);
  EXPECT_EQ(line(2, "L_REVCD"), "0252");
}

TEST_F(KeyboardCommandsTest, F5CopiesTheLineButItsReferenceAndReplacesItsPaperworkNamesAndIds) {
  addRow("BCRECRN", {{"RE_CLAIM", std::to_string(kClaim)}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "1"}, {"RE_SEQC", "1"},
                     {"RE_PWRTC", "03"}, {"RE_PWATC", "BM"}});
  const long oldPwk = addRow("BCRECRN", {{"RE_CLAIM", std::to_string(kClaim)}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "2"},
                                         {"RE_SEQC", "1"}, {"RE_PWRTC", "77"}});
  addRow("BCRECNM", {{"NM_CLAIM", std::to_string(kClaim)}, {"NM_TYPE", "OPRL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "SMITH"}});
  addRow("BCRECID", {{"ID_CLAIM", std::to_string(kClaim)}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"},
                     {"ID_ID", "1234567893"}, {"ID_IDTP", "XX"}});
  open(2);
  EXPECT_FALSE(key("HCPCS2", {vkF5, ssNone}));
  for (const char* f : {"L_REVCD", "L_UNITS", "L_TOTCHGS", "L_FL49"}) EXPECT_EQ(line(2, f), line(1, f)) << f;
  // The reference identifies a single line: REF2 is cleared, and REF1 is not copied in.
  EXPECT_EQ(line(2, "L_LNREF"), "");
  EXPECT_TRUE(deletedElsewhere("BCRECRN", oldPwk));
  const document::LineRow& copied = form->document().copy.lines[1];
  EXPECT_EQ(copied.paperwork[0].reportType, "03");
  EXPECT_EQ(copied.paperwork[0].transmission, "BM");
  EXPECT_EQ(copied.names[0].last, "SMITH");
  EXPECT_EQ(copied.refIds[0][0].id, "1234567893");
  ASSERT_NE(copied.paperwork[0].recNo, 0);
  EXPECT_EQ(stored("BCRECRN", copied.paperwork[0].recNo, "RE_SEQB"), "2");
}

TEST_F(KeyboardCommandsTest, F4InUnitsCopiesOnlyTheUnitsAndRecomputesTotalUnitsNotCharges) {
  open(5);
  EXPECT_FALSE(key("Units5", {vkF4, ssNone}));
  EXPECT_EQ(number(5, "L_UNITS"), 4);
  EXPECT_EQ(number(5, "L_TOTCHGS"), 50);
  EXPECT_EQ(line(5, "L_REVCD"), "0255");
  EXPECT_EQ(view->value("TotalUnitsDays"), "14.0");  // 1 + 2 + 3 + 4 + 4
  // The header keeps its odd 999, which shows that copying units leaves the charge total alone.
  EXPECT_EQ(std::stod(stored("BCCLAIM", headerTable.RecNo(), "C_TOTCHGS")), 999);
}

// F7 is consumed in each case, whether or not a line is deleted. An unkeyed row raises no
// question, and a line with adjudications gets one combined warning in place of the plain
// confirmation, not a second dialog.
TEST_F(KeyboardCommandsTest, F7AsksBeforeDeletingAKeyedLineAndWarnsFirstWithAdjudications) {
  struct Case {
    const char* name;
    const char* focus;
    bool cob;
    platform::ModalResult answer;
    std::size_t asked;
    const char* question;  // its start
    bool deleted;
  };
  const Case cases[] = {
      {"an unkeyed line", "Revcd4", false, platform::ModalResult::ok, 0, "", false},
      {"cancelled", "Revcd2", false, platform::ModalResult::cancel, 1, "Ready to delete line item 2 on this claim?",
       false},
      {"confirmed", "Revcd2", false, platform::ModalResult::ok, 1, "Ready to delete line item 2 on this claim?", true},
      {"with line adjudications", "Revcd2", true, platform::ModalResult::ok, 1,
       "Line-level adjustments have been specified for this service line. These adjustments will be deleted along "
       "with the service line. Ready to delete line item 2 on this claim?",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lineRecs.clear();
    TearDown();
    SetUp();
    open(3);
    if (c.cob) {
      form->document().cobActive = true;
      document::CoverRows(form->document().copy.lines[1].svd, 1);
      form->document().copy.lines[1].svd[0].proc = "99213";
    }
    ui.answerNext(c.answer);
    EXPECT_TRUE(key(c.focus, {vkF7, ssNone}));
    EXPECT_EQ(questions(), c.asked);
    if (c.asked) {
      EXPECT_EQ(ui.calls().back().text, c.question);
      EXPECT_EQ(ui.calls().back().kind, c.cob ? platform::MessageKind::warning : platform::MessageKind::confirmation);
    }
    EXPECT_EQ(deletedElsewhere("BCLINES", lineRecs[1]), c.deleted);
  }
}

// Covers both states of one claim in sequence: first the row keys leave a read-only claim alone,
// then Ctrl+Alt+F7 unlocks it and F4 works. The right is granted before opening, and the unlocking
// depends on it.
TEST_F(KeyboardCommandsTest, RowKeysDoNothingReadOnlyUntilATransmittedClaimIsUnlocked) {
  c->SessionRights[core::kRightModifyInstitutionalClaims] = true;
  open(3, true);
  // A snapshot of the data files; comparing it after the four keys catches a write to a table that
  // the test does not name.
  const auto before = files();
  EXPECT_FALSE(key("Units3", {vkF4, ssNone}));
  EXPECT_FALSE(key("Units3", {vkF5, ssNone}));
  // F7 and F8 are consumed even though they do nothing here, while F4 and F5 go on to the control.
  EXPECT_TRUE(key("Units3", {vkF7, ssNone}));
  EXPECT_TRUE(key("Units3", {vkF8, ssNone}));
  EXPECT_EQ(questions(), 0u);
  EXPECT_TRUE(view->postedKeys().empty());
  EXPECT_EQ(files(), before);
  // The commands a read-only claim keeps.
  EXPECT_TRUE(key("Revcd1", {vkF3, ssAlt}));
  // Alt+F3 only reads the field's name, so it stays available on a read-only claim.
  EXPECT_EQ(clipboard, "BCLINES->L_REVCD");
  view->showPage("tabPatient");
  EXPECT_TRUE(key("PCN", {'O', ssAlt}));
  EXPECT_EQ(view->activeControl(), "PayerID2");
  EXPECT_TRUE(key("PayerID2", {'I', ssAlt}));
  EXPECT_EQ(view->activeControl(), "PayerID1");

  ui.answerNext(platform::ModalResult::ok);
  view->showPage("tabLines");
  // The key goes on although the unlocking takes place; the effect is checked through the
  // question, the message and the controls.
  EXPECT_FALSE(key("Units3", {vkF7, ssCtrl | ssAlt}));
  ASSERT_EQ(questions(), 1u);
  EXPECT_TRUE(ui.calls().back().text.starts_with("You have requested access to modify a transmitted claim."));
  EXPECT_EQ(view->value("lblErrorMessage"), "Modifying transmitted claim ...");
  EXPECT_FALSE(view->readOnly("Units3"));
  // The unlocking is partial: the line's units become editable, the PCN does not.
  EXPECT_TRUE(view->readOnly("PCN"));
  EXPECT_TRUE(view->visible("BtnSave"));
  EXPECT_FALSE(view->visible("BtnShowPaymentHistory"));
  EXPECT_FALSE(key("Units3", {vkF4, ssNone}));
  EXPECT_EQ(number(3, "L_UNITS"), 2);
}

// Unlocking needs a read-only claim, opened outside the list's table, by a user with the right.
// Each case breaks exactly one of these, so a dropped check shows up under its own name.
TEST_F(KeyboardCommandsTest, ModifyTransmittedClaimNeedsItsConditions) {
  struct Case {
    const char* name;
    bool readOnly, listTable, right;
  };
  const Case cases[] = {{"over the claim list's table", true, true, true},
                        {"without the right", true, false, false},
                        {"an editable claim", false, false, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    lineRecs.clear();
    TearDown();
    SetUp();
    c->SessionRights[core::kRightModifyInstitutionalClaims] = k.right;
    open(1, k.readOnly, k.listTable);
    // The result of the key is not checked; what counts is that no question appears and the gate
    // stays closed.
    key("Revcd1", {vkF7, ssCtrl | ssAlt});
    EXPECT_EQ(questions(), 0u);
    EXPECT_FALSE(form->context().gate.ModifyTransmittedGranted());
  }
}

// The text is the table and field behind the focused control, without its row number: TotChgs2
// gives L_TOTCHGS. A button has no field and gives an empty text, which still overwrites the
// clipboard.
TEST_F(KeyboardCommandsTest, FieldNameToClipboard) {
  struct Case {
    const char* page;
    const char* focus;
    const char* text;
  };
  const Case cases[] = {{"tabLines", "TotChgs2", "BCLINES->L_TOTCHGS"},
                        {"tabPatient", "PCN", "BCCLAIM->C_PCN"},
                        {"tabPatient", "CondCode1", "BCCCODES->CD_CODE"},
                        {"tabPayer", "PayerID2", "BCCPAYER->CP_PAYID"},
                        {"tabLines", "BtnLinesDown", ""}};
  open(2);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.focus);
    // Reset for each case, as the claim stays open through the loop and the previous text would
    // otherwise linger.
    clipboard = "unchanged";
    view->showPage(k.page);
    EXPECT_TRUE(key(k.focus, {vkF3, ssAlt}));
    EXPECT_EQ(clipboard, k.text);
  }
}

// Paging takes two steps. The key only notes a target and goes on; the focus change that follows
// is then redirected to that target after the lines have scrolled by one.
TEST_F(KeyboardCommandsTest, TabFromTheLastVisibleRowPagesTheLines) {
  open(10);
  EXPECT_FALSE(key("NonCovChgs8", {vkTab, ssNone}));
  EXPECT_EQ(form->document().copy.lines.pendingTabTarget, "Revcd8");
  // Stands in for the control's own Tab handling, which FormKeyDown does not perform.
  view->setFocus("TotalUnitsDays");  // where the Tab would go
  EXPECT_EQ(view->activeControl(), "Revcd8");
  EXPECT_EQ(form->document().copy.lines.top(), 1);
  EXPECT_EQ(view->value("Revcd8"), "0259");
  // Any other key clears a pending target.
  form->document().copy.lines.pendingTabTarget = "Revcd8";
  key(nullptr, {vkF9, ssNone});
  EXPECT_TRUE(form->document().copy.lines.pendingTabTarget.empty());
}

// Tab jumps over a code group only if the focused code and the ones after it are empty, including
// those on the additional page. CondCode3 with nothing filled lands on OccCode1, but a value in
// CondCode7 or CondCode11 lets the key go on.
TEST_F(KeyboardCommandsTest, TabSkipsEmptyCodeGroups) {
  struct Case {
    const char* name;
    const char* focus;
    std::vector<std::pair<const char*, const char*>> filled;
    const char* landed;  // "" the key goes on
  };
  // The claim has one line, so Revcd3 is an unkeyed row and Tab leaves the grid. Revcd1 belongs to
  // an existing line and is not skipped even when its text is emptied.
  const Case cases[] = {
      {"empty condition codes", "CondCode3", {}, "OccCode1"},
      {"a later condition code", "CondCode3", {{"CondCode7", "A1"}}, ""},
      {"an additional condition code", "CondCode3", {{"CondCode11", "B2"}}, ""},
      {"a filled focused code", "CondCode3", {{"CondCode3", "A1"}}, ""},
      {"empty occurrence codes", "OccCode2", {}, "SpanCode1"},
      {"an unkeyed line's revenue code", "Revcd3", {}, "TotalTotChgs"},
      {"a keyed line's revenue code", "Revcd1", {{"Revcd1", ""}}, ""},
      {"a modifier with none after it", "Mod2", {}, "Rate1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Filled codes must not reach the next case, as they would stop its jump.
    reopenFresh();
    std::string focus = k.focus;
    // The modifier's control name ends in the row number: modifier 2 on row 1 is Mod21.
    if (focus == "Mod2") focus = "Mod21";
    view->showPage(focus.starts_with("Revcd") || focus.starts_with("Mod") ? "tabLines" : "tabPatient");
    view->setFocus(focus);
    for (const auto& [control, text] : k.filled) view->setValue(control, text);
    const bool consumed = form->FormKeyDown({vkTab, ssNone});
    // An empty landing place means the key is not consumed, and the focus then has to stay where
    // it was.
    EXPECT_EQ(consumed, *k.landed != 0);
    EXPECT_EQ(view->activeControl(), *k.landed ? std::string(k.landed) : focus);
  }
}

// Works as for the code groups, but over rows of which one is shown at a time. A jump out of a
// group also brings its first row back: leaving the empty row 2 shows ROW0 again.
TEST_F(KeyboardCommandsTest, TabSkipsEmptyPaperworkAndReferenceIdRows) {
  struct Case {
    const char* name;
    const char* page;
    const char* focus;
    // Rows count from 0 here and from 1 in ID_SEQC, so row 3 is stored with ID_SEQC 4.
    int row;               // the reference-ID group's row shown (-1: none)
    const char* laterId;   // an ID stored on row 3 of the group
    const char* landed;    // "" the key goes on
    const char* shownId;   // the group's ID field afterwards
  };
  // ROW3 lies after the shown row 2, so Tab must not leave the group; the ID field then still
  // shows the empty row 2.
  const Case cases[] = {
      {"an empty line paperwork row", "tabLineDetailExt2", "LinePwkType1", -1, "", "LineOperPhysLastOrgName", ""},
      {"an empty claim ID row", "tabDiagnosis", "AttPhysID", 2, "", "AttPhysLastOrgName", "ROW0"},
      {"a later claim ID row holds data", "tabDiagnosis", "AttPhysID", 2, "ROW3", "", ""},
      {"an empty line ID row", "tabLineDetailExt2", "LineOperPhysID", 1, "", "LineOtherOperPhysLastOrgName", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reopenFresh();
    const bool lineGroup = std::string_view(k.focus).starts_with("Line");
    const std::string role = lineGroup ? "OPRL" : "ATTC";
    if (!lineGroup)
      addRow("BCRECID", {{"ID_CLAIM", std::to_string(kClaim)}, {"ID_TYPE", role}, {"ID_SEQC", "1"}, {"ID_ID", "ROW0"}});
    if (*k.laterId)
      addRow("BCRECID", {{"ID_CLAIM", std::to_string(kClaim)},
                         {"ID_TYPE", role},
                         {"ID_SEQC", "4"},
                         {"ID_SEQB", lineGroup ? "1" : "0"},
                         {"ID_ID", k.laterId}});
    // The ID rows were added after reopenFresh had opened the claim, so it is closed and opened
    // again to load them. The cases without added rows skip this.
    if (!lineGroup || *k.laterId) {
      form->UnInitializeForm(session, false);
      headerTable.Close();
      ASSERT_TRUE(openClaim(kClaim));
      form->FormActivate();
      bindHandlers();
    }
    view->showPage("tabLines");
    view->showPage(k.page);
    const auto groups = recurring::RecurringGroupsOf(form->context());
    ASSERT_TRUE(groups);
    // Line roles follow the claim roles in one numbering, so kClaimRefIdRoles is the first line
    // role and 0 the first claim role.
    if (k.row >= 0) groups->ShowRefIdRow(lineGroup ? document::kClaimRefIdRoles : 0, k.row);
    view->setFocus(k.focus);
    // Without this check a focus that never arrived would look like a wrong jump.
    ASSERT_EQ(view->activeControl(), k.focus);
    const bool consumed = form->FormKeyDown({vkTab, ssNone});
    EXPECT_EQ(consumed, *k.landed != 0);
    EXPECT_EQ(view->activeControl(), *k.landed ? std::string(k.landed) : std::string(k.focus));
    if (k.row >= 0) {
      EXPECT_EQ(view->value(lineGroup ? "LineOperPhysID" : "AttPhysID"), k.shownId);
    }
  }
}

// Five adjudications are stored with procedures 99211 to 99215, of which three rows show at a
// time. Tab from an empty adjustment moves to the next adjudication, scrolling when the current
// one is on the last shown row.
TEST_F(KeyboardCommandsTest, TabFromAnEmptyAdjustmentRowGoesToTheNextAdjudicationRow) {
  for (int r = 1; r <= 5; ++r)
    addRow("BCLINESC", {{"LC_CLAIM", std::to_string(kClaim)}, {"LC_LINE", "1"}, {"LC_SVDLN", std::to_string(r)},
                        {"LC_PAYTP", "P"}, {"LC_PROC", "9921" + std::to_string(r)}});
  openOnLineCob({{"L_REVCD", "0250"}});
  document::SvdList& svd = form->document().copy.lines[0].svd;
  // From the first shown row's empty adjustment: the second row.
  view->setFocus("LineSvdPayerType1");
  // The adjustment fields belong to the current adjudication, which the focus on a payer type
  // field has just selected.
  view->setFocus("LineSvdCasGroup1");
  EXPECT_TRUE(form->FormKeyDown({vkTab, ssNone}));
  EXPECT_EQ(view->activeControl(), "LineSvdPayerType2");
  // From the third shown row: the rows scroll one down, the third row again.
  view->setFocus("LineSvdPayerType3");
  view->setFocus("LineSvdCasGroup1");
  ASSERT_EQ(svd.visibleRowOf(svd.current()), 3);
  EXPECT_TRUE(form->FormKeyDown({vkTab, ssNone}));
  EXPECT_EQ(view->activeControl(), "LineSvdPayerType3");
  // One row scrolled: shown row 3 is now adjudication 1 + 3 = 4, hence 99214 below.
  EXPECT_EQ(svd.top(), 1);
  EXPECT_EQ(view->value("LineSvdProcCode3"), "99214");
  // An adjustment row that holds data: the key goes on.
  view->setFocus("LineSvdCasReason1");
  view->setValue("LineSvdCasReason1", "45");
  view->setFocus("LineSvdCasAmount1");
  view->setValue("LineSvdCasAmount1", "5.00");
  view->setFocus("LineSvdCasGroup1");
  // One filled adjustment is enough to turn the jump off, so its remaining fields can be reached
  // with Tab.
  EXPECT_FALSE(form->FormKeyDown({vkTab, ssNone}));
  EXPECT_EQ(view->activeControl(), "LineSvdCasGroup1");
}

// While errors flash, Tab walks from one error to the next. Here leaving Units1 empties the list
// in the middle of the walk, so no error is left to go to; the key must then go on as a plain Tab
// with the old message cleared.
TEST_F(KeyboardCommandsTest, AnErrorWalkWhoseExitClearsTheLastErrorGoesOnAsAPlainTab) {
  open(2);
  form->context().errors->Settings.FlashEditErrors = true;
  edits::SetEditValidationEntry(form->errorList(), form->context().errors->Ref("Units1"), 5, "L_UNITS(1)", 2, true,
                                false, "Units are wrong", "", 0, 0, 0);
  form->context().errors->StartErrorFlash();
  ASSERT_TRUE(form->context().errors->ErrorFlashRunning());
  view->setFocus("Units1");
  // Attached after the flash has started, so the list is still filled when Tab is pressed and
  // empties only when the field is left.
  form->context().handlers.Attach("Units1", ControlEvent::Exit,
                                  [this](std::string_view) { edits::ClearEditValidationList(form->errorList()); });
  view->setValue("lblErrorMessage", "old");
  EXPECT_FALSE(form->FormKeyDown({vkTab, ssNone}));
  EXPECT_EQ(view->activeControl(), "Units1");
  EXPECT_EQ(view->value("lblErrorMessage"), "");
}

// Alt+H from a claim open for update: the patient's plans of care, viewed only.
TEST_F(KeyboardCommandsTest, AltHShowsThePatientsPlansOfCareViewedOnly) {
  // The window is replaced by a recorder that keeps the arguments of each Show call. The claim is
  // editable, yet readOnly must arrive as true, together with the PCN P100 that open() stored.
  c->settings.EnableUB92PlanOfCare = true;
  struct Recorded : PlanOfCareListWindow {
    std::vector<std::pair<bool, std::string>> opened;
    void Show(bool readOnly, const std::string& pcn) override { opened.emplace_back(readOnly, pcn); }
  } window;
  SetPlanOfCareListWindow(&window);
  open(1);
  view->showPage("tabPatient");
  EXPECT_TRUE(key("PCN", {'H', ssAlt}));
  // The recorder is a local object and the setter takes no ownership, so the pointer is withdrawn
  // before the object goes out of scope.
  SetPlanOfCareListWindow(nullptr);
  EXPECT_EQ(window.opened, (std::vector<std::pair<bool, std::string>>{{true, "P100"}}));
}

TEST_F(KeyboardCommandsTest, StopRunSetsTheFlagAndCloses) {
  open(1);
  // Cleared first, so that a true afterwards can only come from the key.
  c->CancelProcessRunRequested = false;
  EXPECT_TRUE(key("Revcd1", {'Q', ssAlt}));
  EXPECT_TRUE(c->CancelProcessRunRequested);
  EXPECT_EQ(closes, 1);
  c->CancelProcessRunRequested = false;
}

// The first adjudication has no row above to copy, so F5 takes the service line as its source:
// procedure 99213, modifier 25, 2 units and the charge of 10 as the paid amount. A payer type
// already keyed, here S, survives.
TEST_F(KeyboardCommandsTest, F5OnTheFirstAdjudicationFillsItFromItsLineAndKeepsThePayerType) {
  openOnLineCob({{"L_REVCD", "0250"}, {"L_HCPCS", "99213"}, {"L_MOD1", "25"}, {"L_UNITS", "2"}, {"L_TOTCHGS", "10"}});
  view->setFocus("LineSvdPayerType1");
  view->setValue("LineSvdPayerType1", "S");
  view->setFocus("LineSvdRevCode1");
  EXPECT_FALSE(form->FormKeyDown({vkF5, ssNone}));
  EXPECT_EQ(view->value("LineSvdPayerType1"), "S");
  EXPECT_EQ(view->value("LineSvdProcCode1"), "99213");
  EXPECT_EQ(view->value("LineSvdMod11"), "25");
  EXPECT_EQ(view->activeControl(), "LineSvdPayerType1");
  const document::SvdRow& svd = form->document().copy.lines[0].svd[0];
  // A record number other than 0 shows that the row was also written to the table, not just filled
  // on screen.
  ASSERT_NE(svd.recNo, 0);
  EXPECT_EQ(stored("BCLINESC", svd.recNo, "LC_PROC"), "99213");
  EXPECT_EQ(stored("BCLINESC", svd.recNo, "LC_PAYTP"), "S");
  EXPECT_EQ(std::stod(stored("BCLINESC", svd.recNo, "LC_PAIDAMT")), 10);
  EXPECT_EQ(std::stod(stored("BCLINESC", svd.recNo, "LC_PDUNITS")), 2);
}

// Alt+N remembers page and control before it moves to the remarks. Leaving the memo returns there,
// whatever control the focus was heading for.
TEST_F(KeyboardCommandsTest, AltNGoesToTheRemarksAndTheirExitComesBack) {
  open(1);
  EXPECT_TRUE(key("HCPCS1", {'N', ssAlt}));
  EXPECT_EQ(view->activeControl(), "FLMemo84");
  view->setValue("FLMemo84", "CALL THE PAYER");
  view->setFocus("PDiag");  // leaving the memo goes back
  EXPECT_EQ(view->activeControl(), "HCPCS1");
  EXPECT_EQ(view->currentPage("PageControl1"), "tabLines");
}

}  // namespace
}  // namespace claims::institutional::keyboard
