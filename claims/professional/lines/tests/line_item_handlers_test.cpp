/*
 * Drives the service line handlers as a user would, by focusing a control, typing and moving on,
 * and then compares the screen, the claim copy and the stored line. The fixture wires each
 * control's enter and exit to the handler registry, so a change of focus is what sets most of the
 * work going. Ports that lead out of the handlers, such as paging, deleting and totals, are
 * replaced by recorders. The first line shown is shared by the handlers, the paging port and the
 * binding of line fields, so that row and line numbers stay in step.
 */
#include "claims/professional/lines/line_item_handlers.h"

#include "claims/professional/lines/tests/entry_fixture.h"

namespace claims::professional::lines {
namespace {

using framework::ControlSpec;
using testing_support::ChargeEntry;
using testing_support::EntryTest;
using testing_support::Provider;

// Adds the handlers and recorders to the form fixture. The handlers work on the ports that SetUp
// built, so a test that calls buildForm again must also create and register new handlers.
class LineItemsTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // A failed open stops the setup here, and GoogleTest then skips the test body, so no test runs
    // with lines still null.
    ASSERT_TRUE(open("N", {}));
    lines = std::make_unique<LineItemHandlers>(*ports);
    lines->Register(context->handlers);
    // The name is copied into each lambda because the loop's reference is gone by the time the
    // focus moves. Only enter and exit are wired; change handlers have to be called by the tests
    // themselves.
    for (const ControlSpec& c : table.controls())
      view->setHandlers(c.name, [this, n = c.name] { context->handlers.Run(n, framework::ControlEvent::Enter); },
                        [this, n = c.name] { context->handlers.Run(n, framework::ControlEvent::Exit); });
    ports->firstLineShown = [this] { return top; };
    // A line row's binding counts from the first line shown, as on the form.
    doc->pageTop = [this](framework::LinkedBinding& b) { return b.prefix == "L" ? top : 0; };
    // Moves the top as well as recording it, so bindings and later scroll steps see the new
    // position.
    ports->showLinePage = [this](int t) {
      top = t;
      pages.push_back(t);
    };
    ports->selectServiceLine = [this](int line) { selected.push_back(line); };
    ports->deleteServiceLine = [this](int line) { deleted.push_back(line); };
    ports->recalculateClaimTotals = [this](bool charges) { totals.push_back(charges); };
    // The claim's LOB in these tests. Charge and provider rows marked "MCR" therefore fit the
    // claim, and rows marked "BCB" do not.
    view->setValue("LOB", "MCR");
  }
  // Focus the control, type, and leave it for the next one.
  void key(const std::string& control, const std::string& text, const std::string& then = "BtnSave") {
    // Controls such as Mod3 sit on another page than the grid, so the page holding the control is
    // brought up before the focus moves.
    view->showPage(table.find(control)->parent);
    view->setFocus(control);
    // Typed after the focus has arrived, so the enter handler sees the old value and the exit
    // handler the new one.
    view->setValue(control, text);
    if (control.rfind("ProcCode", 0) == 0) line(0).hcpcsChanged = true;
    view->setFocus(then);
  }
  // Counts from 0, while control names count rows from 1: with the top at 0, row 1 is line(0).
  document::LineRecord& line(int i) { return doc->copy.lines[static_cast<std::size_t>(i)]; }
  // Reads the saved record and not the claim copy, so a check through it proves that the value was
  // written. The line needs a record number first.
  std::string storedLine(int i, const char* field) { return stored("BSLINES", line(i).recNo, field); }

  std::unique_ptr<LineItemHandlers> lines;
  int top = 0;
  std::vector<int> pages, selected, deleted;
  std::vector<bool> totals;
};

TEST_F(LineItemsTest, AFromDateFillsAnEmptyThruDateOnly) {
  // The thru date is still empty, so the from date is copied into it and both are stored.
  key("ServDateFrom1", "03/01/2016");
  EXPECT_EQ(shown("ServDateThru1"), "03/01/2016");
  // A positive record number means the line has been saved, which the reads by record below depend
  // on.
  ASSERT_GT(line(0).recNo, 0);
  EXPECT_EQ(storedLine(0, "L_TO"), "20160301");
  EXPECT_EQ(storedLine(0, "L_FROM"), "20160301");
  // An earlier from date now meets a filled thru date, so 03/01 has to stay and only L_FROM
  // changes to 20160215.
  key("ServDateFrom1", "02/15/2016");
  EXPECT_EQ(shown("ServDateThru1"), "03/01/2016");
  EXPECT_EQ(storedLine(0, "L_TO"), "20160301");
  EXPECT_EQ(storedLine(0, "L_FROM"), "20160215");
}

TEST_F(LineItemsTest, ChargesMasterChargesFollowTheUnitsAndKeepTheUnitPrice) {
  settings.Use1500ChargeMaster = true;
  files.chargesMaster = {ChargeEntry("99213", "MCR", 25.00)};
  // Leaving the code finds the price 25.00 and fills in one unit, so the charge is 1 x 25.00.
  key("ProcCode1", "99213");
  EXPECT_EQ(shown("Units1"), "1.00");
  EXPECT_EQ(shown("Charges1"), "25.00");
  EXPECT_EQ(storedLine(0, "L_CHARGES"), "25.00");
  struct Step {
    const char* units;
    const char* charge;
  };
  // 0 units leave no price in the charge; the entry gives it back.
  for (const Step& s : {Step{"3", "75.00"}, Step{"0", "0.00"}, Step{"2", "50.00"}, Step{"4", "100.00"}}) {
    SCOPED_TRACE(s.units);
    key("Units1", s.units);
    EXPECT_EQ(shown("Charges1"), s.charge);
    EXPECT_EQ(storedLine(0, "L_CHARGES"), s.charge);
    // Compared as numbers because the stored text may carry decimals that the typed "3" does not.
    EXPECT_EQ(ReadNumber(storedLine(0, "L_UNITS")), ReadNumber(s.units));
  }
  // One recalculation for each of the four unit changes. Entering the code adds none, or there
  // would be a fifth entry.
  EXPECT_EQ(totals, std::vector<bool>(4, false));
}

TEST_F(LineItemsTest, ATypedChargeWithoutUnitsIsTheUnitPrice) {
  settings.Use1500ChargeMaster = true;
  files.chargesMaster = {ChargeEntry("99213", "MCR", 25.00)};
  key("ProcCode1", "99213");
  // With zero units a typed charge has nothing to be divided by, so 30.00 is taken as the price
  // itself and replaces the 25.00 from the table. Two units then give 60.00, where the old price
  // would give 50.00.
  key("Units1", "0");
  key("Charges1", "30.00");
  key("Units1", "2");
  EXPECT_EQ(shown("Charges1"), "60.00");
}

TEST_F(LineItemsTest, AnAmbiguousChargesMasterCodeSendsTheUserIntoTheLookup) {
  settings.Use1500ChargeMaster = true;
  files.chargesMaster = {ChargeEntry("99213", "BCB", 25.00)};  // other LOBs only
  bool leaving = false;
  // Captured by reference, so the same stub answers differently once the test flips the variable.
  ports->leavingToBottomButton = [&] { return leaving; };
  // The code is priced only for another LOB, so the exit is refused: the focus returns to the code
  // and F2 is posted to open the lookup.
  key("ProcCode1", "99213", "ServDateFrom2");
  EXPECT_EQ(view->activeControl(), "ProcCode1");
  ASSERT_EQ(view->postedKeys().size(), 1u);
  EXPECT_EQ(view->postedKeys().front().key, framework::vkF2);
  EXPECT_TRUE(doc->copy.lines.empty() || line(0).recNo == 0);  // nothing stored
  // On the way to a bottom button the user is not held back. The count of posted keys stays at
  // one, and the code is stored without a charge.
  leaving = true;
  key("ProcCode1", "99213", "BtnSave");
  EXPECT_EQ(view->postedKeys().size(), 1u);
  EXPECT_EQ(storedLine(0, "L_HCPCS"), "99213");
  EXPECT_EQ(shown("Charges1"), "");
}

TEST_F(LineItemsTest, DeletingALineByItsCodeRecalculatesTheUnits) {
  // Gives row 2 some content first, so that there is a line at index 1 to delete.
  key("ServDateFrom2", "03/01/2016");
  // The paging moves the next line up into the deleted one's place.
  ports->deleteServiceLine = [this](int l) {
    deleted.push_back(l);
    line(l).lastHcpcs = "99213";
    line(l).hcpcsChanged = true;
  };
  view->setFocus("ProcCode2");
  view->setValue("ProcCode2", "*DEL*");
  view->setFocus("BtnSave");
  // Row 2 with the top at 0 is line index 1, and the port receives that index.
  EXPECT_EQ(deleted, std::vector<int>{1});
  EXPECT_EQ(totals, std::vector<bool>{false});
  EXPECT_EQ(line(1).lastHcpcs, "99213");  // the moved line keeps its own memory
  EXPECT_TRUE(line(1).hcpcsChanged);
}

TEST_F(LineItemsTest, TheScrollButtonsMoveTheTopAndKeepTheRow) {
  struct Case {
    LineButton button;
    int from, to;
  };
  // A page moves six lines and stops at 0, so 4 goes to 0 and 10 goes to 4. Single steps move by
  // one, and Up at 0 stays there.
  const Case cases[] = {{LineButton::PageUp, 4, 0},  {LineButton::PageUp, 10, 4}, {LineButton::PageUp, 0, 0},
                        {LineButton::Up, 1, 0},      {LineButton::Up, 0, 0},      {LineButton::Down, 0, 1},
                        {LineButton::PageDown, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    top = c.from;
    selected.clear();
    *ports->lastLineControl = "Units3";
    view->setFocus("BtnSave");
    lines->BtnLinesClick(c.button);
    EXPECT_EQ(top, c.to);
    // The row stays put while the lines move under it. Units3 is the third row, offset 2, so after
    // PageDown from 2 to 8 the selected line is 10.
    EXPECT_EQ(selected, std::vector<int>{c.to + 2});
    EXPECT_EQ(view->activeControl(), "Units3");
  }
  // While the form is busy a click has no effect, so the top stays at 5 and not 6.
  guards.busy = true;
  top = 5;
  lines->BtnLinesClick(LineButton::Down);
  EXPECT_EQ(top, 5);
  guards.busy = false;
}

TEST_F(LineItemsTest, TabbingForwardOutOfRowSixScrollsOneLine) {
  view->setFocus("RendPhys6");
  *ports->pendingFocusControl = "ServDateFrom6";
  // The exit finds the pending target ServDateFrom6, moves the top from 0 to 1 and puts the focus
  // there and not on the button. The target is the same row on screen but now the next line, and
  // it is used up afterwards so that a later exit does not scroll again.
  view->setFocus("BtnSave");
  EXPECT_EQ(pages, std::vector<int>{1});
  EXPECT_EQ(view->activeControl(), "ServDateFrom6");
  EXPECT_TRUE(ports->pendingFocusControl->empty());
}

TEST_F(LineItemsTest, TheChargesMasterPayerOfTheClaim) {
  struct Case {
    const char* name;
    const char* submission;
    const char* p1;
    const char* lob1;
    const char* p2;
    const char* lob2;
    bool firstPayer;
    const char* result;
  };
  // Only payers whose LOB is the claim's MCR count. The submission payer wins if it is among them;
  // otherwise a single distinct payer is taken, and two different ones give nothing unless the
  // first is wanted. In the last case P1 is the submission payer, but its LOB is BCB, so the
  // result is empty even with that setting on.
  const Case cases[] = {
      {"submission payer among them", "P2", "P1", "MCR", "P2", "MCR", false, "P2"},
      {"two LOB payers, submission elsewhere", "P9", "P1", "MCR", "P2", "MCR", false, ""},
      {"the same, first payer wanted", "P9", "P1", "MCR", "P2", "MCR", true, "P1"},
      {"one payer of the LOB", "P9", "P1", "BCB", "P2", "MCR", false, "P2"},
      {"the same payer twice", "", "P1", "MCR", "P1", "MCR", false, "P1"},
      {"no payer of the LOB", "P1", "P1", "BCB", "", "", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ChargesMasterUseFirstPayerID = c.firstPayer;
    headerFields = {{"C_PAYER_I", c.submission}};
    view->setValue("PayerID1", c.p1);
    view->setValue("PayerLOB1", c.lob1);
    view->setValue("PayerID2", c.p2);
    view->setValue("PayerLOB2", c.lob2);
    EXPECT_EQ(lines->GetChargesMasterPayerID(), c.result);
  }
  // A payer picked in the lookup goes before the rules above. The last case left no payer that
  // fits, so "PICK" can only come from the pick.
  ports->state.chargeMasterPicked = true;
  ports->state.chargeMasterPickedPayerId = "PICK";
  EXPECT_EQ(lines->GetChargesMasterPayerID(), "PICK");
}

TEST_F(LineItemsTest, TheRenderingProviderGetsItsRecordSequence) {
  // With billing type "G" and a group number, the search is expected to ask for individual
  // providers of that same group, as the last checks show.
  view->setValue("BillProviderType", "G");
  view->setValue("BillProviderGroupNum", "GRP1");
  files.providers = {Provider(7, "I", "R1", "MCR", "GRP1"),
                     Provider(8, "I", "R2", "MCR", "GRP1"),
                     Provider(9, "I", "R2", "MCR", "GRP1")};
  struct Case {
    const char* id;
    const char* seq;
    bool lookup;
  };
  // One match gives its sequence 7, no match gives 0, and R2 matches both 8 and 9, so the user is
  // sent to the lookup and neither sequence is chosen.
  for (const Case& c : {Case{"R1", "7", false}, Case{"R9", "0", false}, Case{"R2", "", true}}) {
    SCOPED_TRACE(c.id);
    view->setFocus("RendPhys1");
    view->setValue("RendPhys1", c.id);
    // Called directly because the view is wired for enter and exit only.
    lines->RendPhysChange("RendPhys1");
    // The view keeps posted keys across the cases, so only the difference counts for this one.
    const auto posted = view->postedKeys().size();
    view->setFocus("ServDateFrom2");
    EXPECT_EQ(view->postedKeys().size() - posted, c.lookup ? 1u : 0u);
    if (!c.lookup) {
      EXPECT_EQ(shown("RendRecSeq1"), c.seq);
      EXPECT_EQ(storedLine(0, "L_RENDSEQ"), c.seq);
      EXPECT_EQ(storedLine(0, "L_RENDER"), c.id);
    } else {
      EXPECT_EQ(view->activeControl(), "RendPhys1");
    }
  }
  // The first ask is the one for R1. MatchPayer is set there, and the rows match because neither
  // they nor the ask name a payer.
  const TProvider1500RetrievalOptions& asked = files.providerAsks.front();
  EXPECT_EQ(asked.ProviderType, "I");
  EXPECT_TRUE(asked.MatchPayer);
  EXPECT_EQ(asked.GroupNumber, "GRP1");
}

TEST_F(LineItemsTest, TheManualAttachmentMenuOffersTheQualifyingKinds) {
  struct Case {
    const char* invalid;
    bool cmn;
    const char* codes;
  };
  // Each letter or digit is the code of one menu entry. CMN support adds "C", excluding AMB and
  // DEN removes "1" and "A", and excluding CMN removes "C" even with the support switched on.
  const Case cases[] = {{"", false, "01234567A"}, {"", true, "01234567AC"}, {"|AMB||DEN|", true, "0234567C"},
                        {"|CMN|", true, "01234567A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.invalid);
    settings.Claim1500InvalidManualAttachTrigger = c.invalid;
    settings.Enable1500CmnAttachmentSupport = c.cmn;
    std::string codes;
    // Joining the codes checks which entries are offered and their order in one comparison.
    for (const std::string& caption : BuildManualAttachmentMenu(settings)) codes += ManualAttachmentPick(caption);
    EXPECT_EQ(codes, c.codes);
  }
  EXPECT_EQ(BuildManualAttachmentMenu(settings).front(), "0 - Cancel automatic attachment");
  // This setting overrides the others: the menu is empty, without even the cancel entry.
  settings.Enable1500ClaimManualAttachments = false;
  EXPECT_TRUE(BuildManualAttachmentMenu(settings).empty());
}

TEST_F(LineItemsTest, ChangedModifiersSetTheIndicatorsAgainOnEveryPage) {
  std::vector<int> indicators, refreshed, certified;
  // Changes a control on the other page from inside the port, so the final check on L_PURSVC can
  // show that values set this way are stored too.
  ports->setLineIndicators = [&](int l) {
    indicators.push_back(l);
    view->setValue("PurSvc", "Y");
  };
  ports->refreshAttachmentTriggers = [&](int l) { refreshed.push_back(l); };
  ports->autoFillCertificationNumbers = [&](int l) { certified.push_back(l); };
  key("ServDateFrom1", "03/01/2016");
  // Mod3 and PurSvc carry no row number, so the current line decides where their values go.
  doc->currentLine = 0;
  struct Case {
    const char* control;
    const char* value;
    bool changed;
  };
  // Mod11 is the first modifier in row 1, and Mod3 is on the extended page. The third case leaves
  // Mod3 again without a change, so none of the three ports may be called.
  for (const Case& c : {Case{"Mod11", "QW", true}, Case{"Mod3", "26", true}, Case{"Mod3", "26", false}}) {
    SCOPED_TRACE(c.control);
    indicators.clear();
    refreshed.clear();
    certified.clear();
    line(0).modifiersChanged = c.changed;
    key(c.control, c.value);
    EXPECT_EQ(indicators.size(), c.changed ? 1u : 0u);
    EXPECT_EQ(refreshed.size(), c.changed ? 1u : 0u);
    EXPECT_EQ(certified.size(), c.changed ? 1u : 0u);
  }
  // Four modifiers of two characters each, with blanks for the empty ones: "QW", a blank second,
  // "26" and a blank fourth. The fixed width keeps a modifier in the third place distinct from the
  // same one in the second.
  EXPECT_EQ(line(0).lastModifiers, "QW  26  ");
  EXPECT_EQ(storedLine(0, "L_MOD3"), "26");
  EXPECT_EQ(storedLine(0, "L_PURSVC"), "Y");
}

TEST_F(LineItemsTest, WithoutTheChargesMasterANewCodeGetsOneUnitWhenAsked) {
  struct Case {
    bool autoFill, picked;
    const char* units;
  };
  // One unit is filled in only when the setting is on and the code was typed. A code picked in the
  // lookup leaves the units empty.
  for (const Case& c : {Case{false, false, ""}, Case{true, false, "1.00"}, Case{true, true, ""}}) {
    SCOPED_TRACE(std::to_string(c.autoFill) + std::to_string(c.picked));
    settings.Enable1500AutoFillUnitsField = c.autoFill;
    // Cleared on screen and in the claim copy, so the "1.00" of one case cannot pass for the
    // result of the next.
    view->setValue("Units1", "");
    if (!doc->copy.lines.empty()) line(0).values.Set("L_UNITS", "");
    exits.clear();
    // A pick is made in the entered edit, as the lookup makes it.
    view->showPage(table.find("ProcCode1")->parent);
    // The focus is taken before the pick is marked, and key() then focuses a control that is
    // already active.
    view->setFocus("ProcCode1");
    ports->state.hcpcsPicked = c.picked;
    key("ProcCode1", "J3301");
    EXPECT_EQ(shown("Units1"), c.units);
    EXPECT_EQ(exits, std::vector<std::string>{"ProcCode1"});  // a line with a code is validated
  }
  // The charges master is not switched on here, so the code must not be looked up in it at all.
  EXPECT_TRUE(files.chargesMasterAsks.empty());
  // The exit remembers the code it handled and clears the flag, so leaving again unchanged is not
  // taken for a new code.
  EXPECT_EQ(line(0).lastHcpcs, "J3301");
  EXPECT_FALSE(line(0).hcpcsChanged);
}

TEST_F(LineItemsTest, TheLineHelpersReadAndClearOneKind) {
  doc->copy.CoverLines(2);
  document::LineRecord& l = line(1);
  l.pageFlags[1] = "L";   // CLI
  l.pageFlags[9] = "C";   // DEN
  l.pageFlags[10] = "L";  // CMN
  l.pages[1].Set("A_CLIAIDNO", "12D3456789");
  // One value sits in the last field of its page and the other in the first of its record, so a
  // clear that skips either end would be noticed.
  l.pages[7].Set(l.pages[7].fields().back(), "X");
  l.cmn.Set(l.cmn.fields().front(), "Y");
  struct Case {
    int line, kind;
    const char* flag;
  };
  for (const Case& c : {Case{1, 7, "L"}, Case{1, 15, "C"}, Case{1, 16, "L"}, Case{1, 14, ""}, Case{1, 5, ""},
                        Case{1, 17, ""}, Case{2, 7, ""}, Case{-1, 7, ""}})
    EXPECT_EQ(lines->GetLineAttachmentFlag(c.line, c.kind), c.flag) << c.line << "/" << c.kind;
  // Clearing kind 7 empties page 1 alone; the kind -1 used further down clears every kind of the
  // line.
  lines->ClearLineAttachmentValues(1, 7);
  EXPECT_EQ(l.pages[1].Get("A_CLIAIDNO"), "");
  EXPECT_TRUE(l.pages[7].AnySet());
  EXPECT_TRUE(l.cmn.AnySet());
  lines->ClearLineAttachmentValues(1, -1);
  EXPECT_FALSE(l.pages[7].AnySet());
  EXPECT_FALSE(l.cmn.AnySet());
  EXPECT_EQ(lines->FirstVisibleLineLocalField(), "LineLocalField1");
  // Hidden controls are passed over, and with none left the name is empty.
  view->setVisible("LineLocalField1", false);
  EXPECT_EQ(lines->FirstVisibleLineLocalField(), "");
}

TEST_F(LineItemsTest, AChangedManualCodeRefreshesTheAttachments) {
  std::vector<int> refreshed, certified;
  ports->refreshAttachmentTriggers = [&](int l) { refreshed.push_back(l); };
  ports->autoFillCertificationNumbers = [&](int l) { certified.push_back(l); };
  view->setFocus("LineAT1");
  view->setValue("LineAT1", "2");
  // The change is reported by hand; the exit that follows then compares the text with what the
  // line last held.
  lines->LineATChange("LineAT1");
  view->setFocus("BtnSave");
  EXPECT_EQ(refreshed, std::vector<int>{0});
  EXPECT_EQ(certified, std::vector<int>{0});
  EXPECT_EQ(line(0).lastAttNar, "2");
  view->setFocus("LineAT1");
  // The text is still "2", equal to lastAttNar, so the change report alone does not bring a second
  // refresh.
  lines->LineATChange("LineAT1");  // the same text again
  view->setFocus("BtnSave");
  EXPECT_EQ(refreshed.size(), 1u);
}

}  // namespace
}  // namespace claims::professional::lines
