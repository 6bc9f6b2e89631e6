// The ESRD line grids headless: a form of the two grid pages over real
// tables, its keys and exits driven as the entry form drives them.
#include <gtest/gtest.h>

#include "attachments/medical/esrd_grids.h"
#include "attachments/medical/tests/esrd_pages.h"
#include "attachments/medical/tests/med_fixture.h"
#include "claims/framework/headless_form_view.h"
#include "edits/validation_list.h"

namespace attachments::medical {
namespace {

using claims::framework::ControlTable;
using claims::framework::FormKey;

// Stands in for the entry form around the two grids. open() builds a document, puts the grids over
// it and routes each line control's exit to them. press(), type() and leave() then act as the user
// would, and the tests compare the view, the document and the stored rows.
class EsrdGridsTest : public testing::MedFixture {
 protected:
  void SetUp() override {
    MedFixture::SetUp();
    view = std::make_unique<claims::framework::HeadlessFormView>(table);
  }
  void TearDown() override {
    // The grids were built on *doc, so they go before the document, and both go before the base
    // fixture is torn down.
    grids.reset();
    doc.reset();
    MedFixture::TearDown();
  }
  // The grids over a document: a new one, or number loaded.
  void open(long number = 0, MedDocumentServices s = {}) {
    // A default-made set of services is recognised by its empty reportDatabaseError and replaced
    // by the fixture's. A test that injects a failure must therefore start from services(), or its
    // change is lost here.
    if (!s.reportDatabaseError) s = services();
    doc = newDocument(std::move(s));
    // A failing ASSERT returns from this helper only, not from the test that called it.
    if (number == 0)
      ASSERT_TRUE(doc->CreateMedicalAttachment(AttachType::Esrd));
    else
      ASSERT_TRUE(doc->LoadMedicalAttachment(number));
    EsrdGridHooks hooks;
    // Each question is recorded and answered from the member answer, so a test can check what was
    // asked and can cancel by setting answer to false first.
    hooks.confirm = [this](std::string_view text) {
      questions.emplace_back(text);
      return answer;
    };
    grids = std::make_unique<EsrdLineGrids>(*view, table, guards, *doc, hooks);
    for (const auto& c : table.controls()) {
      // The prefix test picks the controls linked to a line field; scroll buttons and other
      // controls without such a link get no exit handler.
      if (c.linkedField.rfind("ML_", 0) != 0) continue;
      const bool lab = c.parent == "grpEsrdLabTests";
      // The name is copied into the handler, while grids is reached through this when the handler
      // runs, so the exit goes to the grids of the latest open().
      view->setHandlers(c.name, {}, [this, lab, name = c.name] {
        if (lab)
          grids->EsrdLabTestOnExit(name);
        else
          grids->EsrdMedDocOnExit(name);
      });
    }
    grids->Scatter();
  }
  // Keys as the form passes them: the shortcut handling, then key-down;
  // an unconsumed Tab moves on in tab order.
  void press(FormKey key) {
    const std::string control = view->activeControl();
    // ShortcutKey comes first because it is where a Tab at a grid end records its wrap target,
    // before the Tab itself is carried out.
    grids->ShortcutKey(control, key);
    if (grids->KeyDown(control, key)) return;
    if (key.key == claims::framework::vkTab) tab(control, (key.shift & claims::framework::ssShift) != 0);
  }
  // Moves the focus to the next control in tab order that accepts it, going round at the ends and
  // trying each control once at most per press.
  void tab(const std::string& from, bool back) {
    std::vector<const claims::framework::ControlSpec*> order;
    for (const auto& c : table.controls())
      if (c.tabOrder >= 0) order.push_back(&c);
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    std::size_t at = 0;
    while (at < order.size() && order[at]->name != from) ++at;
    for (std::size_t n = 1; n <= order.size(); ++n) {
      // Going back adds order.size() - n instead of subtracting n, which keeps the unsigned index
      // from passing below zero. With 10 controls, at 0 and n 1, the index is (0 + 9) % 10 = 9.
      // The last n leads back to the starting control.
      const std::size_t i = (at + (back ? order.size() - n : n)) % order.size();
      if (view->setFocus(order[i]->name)) return;
    }
  }
  void type(const std::string& control, const std::string& text) {
    // The control needs the focus first, since the value is handed to the grids by the exit
    // handler when the focus moves on. That is why type() is followed by leave() where a test
    // expects the document to change.
    ASSERT_TRUE(view->setFocus(control));
    view->setValue(control, text);
  }
  // Leaves the focused control for a control of the other page's grid.
  void leave() {
    // The second control is tried only when the first refuses the focus, so a test can leave a
    // control on either page without saying which page is shown.
    if (!view->setFocus("BtnLabTestLinesDown")) view->setFocus("EsrdPatWeight");
  }
  void storedEsrd5() { storedEsrd(60, {1, 2, 3, 4, 5}, {1}); }
  // Reads the line numbers beside the four lab rows, which tell which part of the buffer is shown.
  std::vector<std::string> labels() {
    std::vector<std::string> l;
    for (int row = 1; row <= 4; ++row) l.push_back(view->value("lblLabTestLN" + std::to_string(row)));
    return l;
  }

  ControlTable table = testing::EsrdPages();
  std::unique_ptr<claims::framework::HeadlessFormView> view;
  claims::framework::FormGuards guards;
  std::unique_ptr<MedicalAttachmentDocument> doc;
  std::unique_ptr<EsrdLineGrids> grids;
  std::vector<std::string> questions;
  bool answer = true;
};

// The top value counts the lines above the grid, so row r shows line top + r. With 100 lines at
// most, the last top is 96 for the four lab rows and 97 for the three medication lines.
TEST_F(EsrdGridsTest, ShowingClampsAtTheLastPageAndGrowsTheBuffers) {
  open();
  EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_FALSE(view->enabled("BtnLabTestLinesUp"));
  EXPECT_FALSE(view->enabled("BtnMedDocLinesPageLeft"));
  EXPECT_EQ(view->value("lblMedDocLN3"), "Line 3");
  EXPECT_FALSE(view->visible("TotalLabTestLines"));
  grids->ShowLabTestLines(200);
  EXPECT_EQ(grids->LabTop, 96);
  EXPECT_EQ(doc->LabLines.size(), 100);
  EXPECT_EQ(labels(), (std::vector<std::string>{"97", "98", "99", "100"}));
  EXPECT_TRUE(view->enabled("BtnLabTestLinesPageUp"));
  // Down stays enabled on the last page; the scrolling test below shows that clicking it there
  // leaves the top as it is.
  EXPECT_TRUE(view->enabled("BtnLabTestLinesDown"));
  grids->ShowMedDocLines(5);
  EXPECT_EQ(doc->MedLines.size(), 9);  // by steps of 3
  EXPECT_EQ(view->value("lblMedDocLN1"), "Line 6");
  grids->ShowMedDocLines(150);
  EXPECT_EQ(grids->MedTop, 97);
  EXPECT_EQ(view->value("lblMedDocLN3"), "Line 100");
}

TEST_F(EsrdGridsTest, ScrollingStaysOnTheLastPage) {
  open();
  struct Case {
    bool lab;
    int top;
    GridStep step;
    int expected;
  };
  // A lab page is 4 lines and a medication page 3, each result being cut to the valid range: 95 +
  // 4 = 99 becomes 96, 2 - 4 = -2 becomes 0, while 5 - 4 = 1 and 4 - 3 = 1 stand as they are.
  for (const Case& c : {Case{true, 96, GridStep::PageDown, 96}, Case{true, 96, GridStep::Down, 96},
                        Case{true, 95, GridStep::PageDown, 96}, Case{true, 2, GridStep::PageUp, 0},
                        Case{true, 5, GridStep::PageUp, 1}, Case{true, 0, GridStep::Up, 0},
                        Case{false, 97, GridStep::PageDown, 97}, Case{false, 97, GridStep::Down, 97},
                        Case{false, 4, GridStep::PageUp, 1}, Case{false, 4, GridStep::Up, 3}}) {
    SCOPED_TRACE(std::to_string(c.top) + (c.lab ? " lab" : " med"));
    if (c.lab) {
      grids->ShowLabTestLines(c.top);
      grids->BtnLabTestLinesClick(c.step);
      EXPECT_EQ(grids->LabTop, c.expected);
    } else {
      grids->ShowMedDocLines(c.top);
      grids->BtnMedDocLinesClick(c.step);
      EXPECT_EQ(grids->MedTop, c.expected);
    }
  }
  // A click inside another command does nothing.
  grids->ShowLabTestLines(10);
  // The grids were given this same guards object, so setting busy here stands for a command
  // already running. It is cleared again before the keyboard step.
  guards.busy = true;
  grids->BtnLabTestLinesClick(GridStep::Down);
  EXPECT_EQ(grids->LabTop, 10);
  guards.busy = false;
  // Down with line 97 at the top stays, from the keyboard too.
  grids->ShowLabTestLines(96);
  // LabCurVal4 is in the bottom row, where Down would scroll if there were a further line. Here
  // neither the top nor the focus may change.
  ASSERT_TRUE(view->setFocus("LabCurVal4"));
  press({claims::framework::vkDown});
  EXPECT_EQ(grids->LabTop, 96);
  EXPECT_EQ(view->activeControl(), "LabCurVal4");
}

TEST_F(EsrdGridsTest, TypingIntoLine3CreatesItsRowWhichTheSaveRenumbersTo1) {
  open();
  const std::int32_t firstRow = doc->LabLines[0].RecNo;
  type("LabHcpcs3", "  g0001x ");
  leave();
  EXPECT_EQ(doc->LabLines[2].Hcpcs, "g0001");  // cut to 5
  ASSERT_NE(doc->LabLines[2].RecNo, 0);
  EXPECT_EQ(d4lockTest(db->lines->DataHandle(), doc->LabLines[2].RecNo), 1);
  // Creation made LT1 and MD1, and the exit appended LT3 after them, which is why the code is read
  // at index 2 below.
  EXPECT_EQ(lineKeys(7), (std::vector<std::string>{"LT1", "MD1", "LT3"}));
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 7, "ML_HCPCS")[2], "g0001");
  grids->UpdateLineCounts();
  EXPECT_EQ(view->value("TotalLabTestLines"), "1");
  // The save deletes the empty rows LT1 and MD1 and renumbers LT3 to LT1, so its code and its row
  // are now found in LabLines[0].
  ASSERT_TRUE(doc->Gather(edits::TEditValidationList{}));
  unlockAll();
  EXPECT_EQ(lineKeys(7), (std::vector<std::string>{"LT1"}));
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 7, "ML_HCPCS"), std::vector<std::string>{"g0001"});
  EXPECT_NE(doc->LabLines[0].RecNo, firstRow);  // line 1's empty row went
  EXPECT_EQ(headerField(7, "M_ESRDLCNT"), "1");
}

TEST_F(EsrdGridsTest, ExitsReadTheValueOrLeaveTheEntry) {
  open();
  view->showPage("tabEsrdMedicalDocs");
  type("MedDocUnits2", "3.6");
  leave();
  EXPECT_EQ(doc->MedLines[1].Units, 4);  // rounded
  // Text that is no number must not overwrite the 4 read before it.
  type("MedDocUnits2", "lots");
  leave();
  EXPECT_EQ(doc->MedLines[1].Units, 4);  // unreadable: the entry stays
  view->showPage("tabEsrdGeneral");
  type("LabPrevDate2", "13/45/2026");
  leave();
  EXPECT_EQ(doc->LabLines[1].PrevDate, 0);
  type("LabCurVal2", "7.25");
  leave();
  EXPECT_DOUBLE_EQ(doc->LabLines[1].CurValue, 7.25);
  // An empty value on a line without data makes no row.
  type("LabMod13", "");
  leave();
  view->showPage("tabEsrdMedicalDocs");
  type("MedDocNDC3", "   ");
  leave();
  view->showPage("tabEsrdGeneral");
  EXPECT_EQ(doc->LabLines[2].RecNo, 0);
  EXPECT_EQ(doc->MedLines[2].RecNo, 0);
  EXPECT_EQ(lineKeys(7), (std::vector<std::string>{"LT1", "MD1", "MD2", "LT2"}));
  // Under the load counter an exit does nothing.
  {
    claims::framework::LoadScope loading(guards.load);
    type("LabHcpcs4", "X");
    leave();
  }
  EXPECT_EQ(doc->LabLines[3].RecNo, 0);
}

TEST_F(EsrdGridsTest, AFailedAppendOrLockKeepsTheTypedValue) {
  struct Case {
    const char* name;
    std::function<void(MedDocumentServices&)> inject;
    std::string message;
  };
  // Opening a new ESRD document already takes two appends (LT1 and MD1) and three locks (the
  // header and both rows). Failing from the third append or the fourth lock on therefore hits the
  // typed line and not the creation.
  int appends = 0, locks = 0;
  const std::vector<Case> cases = {
      {"append",
       [&](MedDocumentServices& s) {
         s.appendLineRow = [&](dbaccess::TCBTable& t, const claims::framework::ChildRowKeys& k) {
           return ++appends > 2 ? 0 : claims::framework::AppendClaimChildRow(t, k);
         };
       },
       "Unable to append Institutional Medical Attachment lines table record."},
      {"lock",
       [&](MedDocumentServices& s) { s.lockRow = [&](DATA4 d, long r) { return ++locks > 3 ? -50 : d4lock(d, r); }; },
       "Institutional Medical Attachment lines lock failed (position) ... rc = -50 ["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    auto s = services();
    c.inject(s);
    open(0, s);
    type("LabHcpcs2", "82565");
    leave();
    ASSERT_EQ(messages.size(), 1u);
    // Only the start is compared, since the lock message goes on after the bracket.
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message);
    EXPECT_EQ(view->value("LabHcpcs2"), "82565");
    // The value reaches the document although no row could be made for it; RecNo 0 marks the entry
    // as not stored.
    EXPECT_EQ(doc->LabLines[1].Hcpcs, "82565");
    EXPECT_EQ(doc->LabLines[1].RecNo, 0);
    unlockAll();
  }
}

TEST_F(EsrdGridsTest, DeletingLabLine2Of5MovesTheLaterLinesUp) {
  storedEsrd5();
  open(60);
  ASSERT_TRUE(view->setFocus("LabMod12"));
  press({claims::framework::vkF7});
  EXPECT_EQ(questions, std::vector<std::string>{
                           "Ready to delete Lab Test line item 2 on this ESRD Medical Attachment"});
  // Each code names the line it was stored under, so L3 in row 2 shows that the later lines moved
  // up on screen at once.
  EXPECT_EQ(view->value("LabHcpcs2"), "L3");
  EXPECT_EQ(view->value("LabHcpcs4"), "L5");
  grids->ShowLabTestLines(1);
  EXPECT_EQ(view->value("LabHcpcs4"), "");
  unlockAll();
  // The rows are deleted and renumbered by the key itself; no Gather runs in this test.
  EXPECT_EQ(lineKeys(60), (std::vector<std::string>{"LT1", "LT2", "LT3", "LT4", "MD1"}));
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 60, "ML_HCPCS"),
            (std::vector<std::string>{"L1", "L3", "L4", "L5", ""}));
}

TEST_F(EsrdGridsTest, F7AsksOnlyForAStoredLineAndCancelKeepsIt) {
  storedEsrd5();
  open(60);
  view->showPage("tabEsrdMedicalDocs");
  ASSERT_TRUE(view->setFocus("MedDocNDC2"));  // medication line 2 was never stored
  press({claims::framework::vkF7});
  view->showPage("tabEsrdGeneral");
  ASSERT_TRUE(view->setFocus("LabHcpcs4"));
  grids->ShowLabTestLines(4);  // line 8: none
  press({claims::framework::vkF7});
  EXPECT_TRUE(questions.empty());
  view->showPage("tabEsrdMedicalDocs");
  ASSERT_TRUE(view->setFocus("MedDocNDC1"));
  answer = false;
  press({claims::framework::vkF7});
  EXPECT_EQ(questions, std::vector<std::string>{
                           "Ready to delete Medical Documentation line item 1 on this ESRD Medical Attachment?"});
  press({claims::framework::vkF7, claims::framework::ssShift});  // not F7
  EXPECT_EQ(questions.size(), 1u);
  unlockAll();
  EXPECT_EQ(lineKeys(60).size(), 6u);
}

TEST_F(EsrdGridsTest, TabAtTheGridEndsWrapsOneLine) {
  storedEsrd5();
  open(60);
  ASSERT_TRUE(view->setFocus("LabCurDate4"));
  press({claims::framework::vkTab});
  EXPECT_EQ(grids->LabTop, 1);
  EXPECT_EQ(view->activeControl(), "LabHcpcs4");
  EXPECT_EQ(view->value("LabHcpcs4"), "L5");
  press({claims::framework::vkTab, claims::framework::ssShift});  // to LabCurDate3: no wrap
  EXPECT_EQ(view->activeControl(), "LabCurDate3");
  ASSERT_TRUE(view->setFocus("LabHcpcs1"));
  // The mirror case: from the first cell of the top row, Shift+Tab scrolls back by one and lands
  // on the last cell of that row.
  press({claims::framework::vkTab, claims::framework::ssShift});
  EXPECT_EQ(grids->LabTop, 0);
  EXPECT_EQ(view->activeControl(), "LabCurDate1");
  // Any other key first forgets a pending wrap.
  grids->ShortcutKey("LabCurDate4", {claims::framework::vkTab});
  EXPECT_EQ(grids->PendingLabTarget, "LabHcpcs4");
  grids->ShortcutKey("LabCurDate4", {'A'});
  EXPECT_EQ(grids->PendingLabTarget, "");
  // The medication grid wraps to the right and back.
  view->showPage("tabEsrdMedicalDocs");
  ASSERT_TRUE(view->setFocus("MedDocCurTestDate3"));
  press({claims::framework::vkTab});
  EXPECT_EQ(grids->MedTop, 1);
  EXPECT_EQ(view->activeControl(), "MedDocNDC3");
  ASSERT_TRUE(view->setFocus("MedDocNDC1"));
  press({claims::framework::vkTab, claims::framework::ssShift});
  EXPECT_EQ(grids->MedTop, 0);
  EXPECT_EQ(view->activeControl(), "MedDocCurTestDate1");
}

TEST_F(EsrdGridsTest, UpAndDownWalkTheGridsAndScrollAtTheirEdges) {
  storedEsrd5();
  open(60);
  struct Step {
    const char* from;
    int key;
    const char* to;
    int labTop;
  };
  using claims::framework::vkDown;
  using claims::framework::vkUp;
  // The steps build on each other, as the top carries over: Down on row 4 scrolls to 1, and Up on
  // row 1 scrolls back to 0. At an edge the focus stays and the lines move under it.
  for (const Step& s : {Step{"LabPrevVal2", vkUp, "LabPrevVal1", 0}, Step{"LabHcpcs1", vkDown, "LabHcpcs2", 0},
                        Step{"LabCurDate3", vkDown, "LabCurDate4", 0}, Step{"LabHcpcs1", vkUp, "LabHcpcs1", 0},
                        Step{"LabMod24", vkDown, "LabMod24", 1}, Step{"LabCurVal1", vkUp, "LabCurVal1", 0}}) {
    SCOPED_TRACE(std::string(s.from) + (s.key == vkUp ? " up" : " down"));
    ASSERT_TRUE(view->setFocus(s.from));
    press({s.key});
    EXPECT_EQ(view->activeControl(), s.to);
    EXPECT_EQ(grids->LabTop, s.labTop);
  }
  EXPECT_EQ(view->value("LabHcpcs1"), "L1");
  view->showPage("tabEsrdMedicalDocs");
  struct MedStep {
    const char* from;
    int key;
    const char* to;
    int medTop;
  };
  // Here the lines stand side by side, so Up and Down go through the fields of one line. Past the
  // last field of line column 3 the grid scrolls on, and above the first field of column 1 it
  // scrolls back. From column 2, Up on the first field does nothing, even with top 1.
  for (const MedStep& s : {MedStep{"MedDocNDC2", vkDown, "MedDocUnits2", 0},
                           MedStep{"MedDocFreq1", vkDown, "MedDocDialysisDate1", 0},
                           MedStep{"MedDocHCPCS3", vkUp, "MedDocJustification3", 0},
                           MedStep{"MedDocCurTestDate3", vkDown, "MedDocCurTestDate3", 1},
                           MedStep{"MedDocNDC2", vkUp, "MedDocNDC2", 1},
                           MedStep{"MedDocNDC1", vkUp, "MedDocNDC1", 0},
                           MedStep{"MedDocNDC1", vkUp, "MedDocNDC1", 0}}) {
    SCOPED_TRACE(std::string(s.from) + (s.key == vkUp ? " up" : " down"));
    ASSERT_TRUE(view->setFocus(s.from));
    press({s.key});
    EXPECT_EQ(view->activeControl(), s.to);
    EXPECT_EQ(grids->MedTop, s.medTop);
  }
}

TEST_F(EsrdGridsTest, AltPageKeysPageTheGridOfTheShownPage) {
  open();
  view->showPage("tabEsrdGeneral");
  ASSERT_TRUE(view->setFocus("LabHcpcs1"));
  press({claims::framework::vkNext, claims::framework::ssAlt});
  EXPECT_EQ(grids->LabTop, 4);
  press({claims::framework::vkPrior, claims::framework::ssAlt});
  EXPECT_EQ(grids->LabTop, 0);
  press({claims::framework::vkPrior, claims::framework::ssAlt});  // disabled at the top
  EXPECT_EQ(grids->LabTop, 0);
  view->showPage("tabEsrdMedicalDocs");
  ASSERT_TRUE(view->setFocus("MedDocNDC1"));
  // The same keys now move the medication grid by its page of 3, and the lab top has to stay at 0.
  press({claims::framework::vkNext, claims::framework::ssAlt});
  EXPECT_EQ(grids->MedTop, 3);
  EXPECT_EQ(grids->LabTop, 0);
  EXPECT_EQ(view->activeControl(), "MedDocNDC1");
}

}  // namespace
}  // namespace attachments::medical
