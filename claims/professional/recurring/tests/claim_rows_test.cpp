// The claim's paperwork, notes, tooth status and payer reference rows on
// the form over real tables: entering appends, paging clamps, deletes
// renumber, segments follow the type, and a read-only claim stays as it is.
#include <gtest/gtest.h>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/error_display/register_error_display.h"
#include "claims/professional/recurring/tests/recurring_fixture.h"

namespace claims::professional::recurring {
namespace {

using namespace testing_support;

TEST_F(RecurringTest, TabOffTheLastPaperworkFieldShowsTheNextRowAndEnteringItAppendsIt) {
  ASSERT_TRUE(open({{"BSRECRN", Rn("PWC", 0, 1, {{"RE_PWRTC", "OZ"}, {"RE_NRTVA", "ACN1"}})}}));
  view->showPage("tabExtPatient2");
  EXPECT_EQ(shown("ClmPwkACN"), "ACN1");
  view->setFocus("ClmPwkACN");
  // What the Tab navigation asks for when Tab leaves the group's last control.
  group("ClmPwk").SetPendingFocus("ClmPwkType");
  view->setFocus("ClmNoteType");
  EXPECT_EQ(view->activeControl(), "ClmPwkType");
  EXPECT_EQ(shown("lblClmPwk"), "2");
  EXPECT_EQ(shown("ClmPwkType"), "");
  EXPECT_EQ(shown("ClmPwkACN"), "");
  const auto rows = live("BSRECRN", "RE_TYPE", "PWC");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].at("RE_SEQC"), "2");
  EXPECT_EQ(rows[1].at("RE_SEQB"), "0");
  EXPECT_EQ(rows[1].at("RE_PWRTC"), "");
}

struct ClampCase {
  const char* name;
  const char* button;
  int clicks;
  const char* label;  // the label checked and the text it shows at the end
  const char* text;
  int top;
};

class Clamps : public RecurringTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(Clamps, TheDownButtonStopsAtTheLastPage) {
  const ClampCase& k = GetParam();
  ASSERT_TRUE(open({{"BSLINES", Line(1)}}));
  for (int i = 0; i < k.clicks; ++i) click(k.button);
  EXPECT_EQ(group(k.name).top(), k.top);
  if (*k.label) {
    EXPECT_EQ(shown(k.label), k.text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Clamps,
    ::testing::Values(ClampCase{"ClmPwk", "BtnClmPwkDown", 12, "lblClmPwk", "10", 9},
                      ClampCase{"ClmNote", "BtnClmNoteDown", 25, "lblClmNote", "20", 19},
                      ClampCase{"ClmToothStatus", "BtnClmToothStatusDown", 40, "lblToothStatus1",
                                "33", 32},
                      ClampCase{"ClmToothStatus", "BtnClmToothStatusDown", 40, "lblToothStatus3",
                                "35", 32},
                      ClampCase{"PayerInsRefNo2", "BtnPayerInsRefIDLinesDown2", 20, "", "", 12},
                      ClampCase{"LinePwk", "BtnLinePwkDown", 20, "lblLinePwk", "15", 14},
                      ClampCase{"LineNote", "BtnLineNoteDown", 25, "lblLineNote", "20", 19},
                      ClampCase{"LineMiscRefNo", "BtnLineMiscRefNoLinesDown", 20, "", "", 12}),
    [](const auto& info) { return std::string(info.param.name) + std::to_string(info.index); });

TEST_F(RecurringTest, ALinesButtonSelectsTheNewRowOfTheControlLeftLastAndReturnsToIt) {
  ASSERT_TRUE(open({{"BSRECRN", Rn("PWC", 0, 1, {{"RE_PWRTC", "OZ"}})}}));
  view->showPage("tabExtPatient2");
  view->setFocus("ClmPwkCode");
  view->setFocus("ClmPwkACN");
  click("BtnClmPwkDown");
  EXPECT_EQ(group("ClmPwk").selected(), 1);
  EXPECT_EQ(view->activeControl(), "ClmPwkCode");
  const auto rows = live("BSRECRN", "RE_TYPE", "PWC");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].at("RE_SEQC"), "2");
  click("BtnClmPwkUp");
  EXPECT_EQ(group("ClmPwk").selected(), 0);
  EXPECT_EQ(shown("ClmPwkType"), "OZ");
}

TEST_F(RecurringTest, AClickWhileAnotherLinesClickRunsIsIgnored) {
  ASSERT_TRUE(open({}));
  form->context().guards.busy = true;
  click("BtnClmPwkDown");
  EXPECT_EQ(group("ClmPwk").top(), 0);
}

TEST_F(RecurringTest, DeletingRowTwoOfFourRenumbersTheRowsAfterIt) {
  Rows rows;
  for (long n = 1; n <= 4; ++n) rows.push_back({"BSRECRN", Rn("PWC", 0, n, {{"RE_NRTVA", "ACN" + S(n)}})});
  rows.push_back({"BSRECRN", Rn("NKC", 0, 3, {{"RE_NRTVA", "note"}})});
  ASSERT_TRUE(open(rows));
  ASSERT_TRUE(group("ClmPwk").Delete(0, 1));
  const auto left = live("BSRECRN", "RE_TYPE", "PWC");
  ASSERT_EQ(left.size(), 3u);
  const std::pair<const char*, const char*> expect[] = {{"ACN1", "1"}, {"ACN3", "2"}, {"ACN4", "3"}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(left[i].at("RE_NRTVA"), expect[i].first);
    EXPECT_EQ(left[i].at("RE_SEQC"), expect[i].second);
  }
  EXPECT_EQ(live("BSRECRN", "RE_TYPE", "NKC").at(0).at("RE_SEQC"), "3");  // another type keeps its number
  const auto& slots = form->document().copy.claimPaperwork;
  EXPECT_EQ(slots[1].controlNo, "ACN3");
  EXPECT_EQ(slots[2].controlNo, "ACN4");
  EXPECT_EQ(slots[3].recNo, 0);
  EXPECT_EQ(group("ClmPwk").selected(), 1);
}

TEST_F(RecurringTest, DeletingTheOnlyRowSelectsSlotZeroWithANewEmptyRow) {
  ASSERT_TRUE(open({{"BSRECRN", Rn("TSC", 0, 1, {{"RE_TSTNM", "12"}})}}));
  ASSERT_TRUE(group("ClmToothStatus").Delete(0, 0));
  const auto rows = live("BSRECRN", "RE_TYPE", "TSC");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("RE_TSTNM"), "");
  EXPECT_EQ(rows[0].at("RE_SEQC"), "1");
  EXPECT_EQ(group("ClmToothStatus").selected(), 0);
  EXPECT_NE(form->document().copy.tooth[0].recNo, 0);
}

TEST_F(RecurringTest, TheNoteTypeDecidesTheSegment) {
  ASSERT_TRUE(open({}));
  view->showPage("tabExtPatient2");
  const std::pair<const char*, const char*> cases[] = {{"K3", "K3"}, {"ADD", "NTE"}, {"", ""}};
  for (const auto& [type, segment] : cases) {
    SCOPED_TRACE(type);
    typeAndLeave("ClmNoteType", type, "ClmNoteNarrative");
    const auto rows = live("BSRECRN", "RE_TYPE", "NKC");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("RE_NTTYP"), type);
    EXPECT_EQ(rows[0].at("RE_SEGID"), segment);
  }
}

TEST_F(RecurringTest, ARowBeingEmptiedIsStoredWithoutItsEdits) {
  ASSERT_TRUE(open({}));
  view->showPage("tabExtPatient2");
  std::vector<std::string> edited, stored;
  auto& hooks = form->context().hooks;
  auto exit = hooks.fieldExit;
  auto store = hooks.storeControlValue;
  hooks.fieldExit = [&](std::string_view c) {
    edited.emplace_back(c);
    exit(c);
  };
  hooks.storeControlValue = [&](std::string_view c, bool append) {
    stored.emplace_back(c);
    return store(c, append);
  };
  auto typeOnly = [&](const char* text) {
    view->setFocus("ClmToothStatusToothNo2");
    edited.clear();
    stored.clear();
    view->setValue("ClmToothStatusToothNo2", text);
    view->setFocus("ClmToothStatusCode2");
  };
  typeOnly("14");
  EXPECT_EQ(edited, std::vector<std::string>{"ClmToothStatusToothNo2"});
  EXPECT_EQ(stored, std::vector<std::string>{"ClmToothStatusSeg2"});
  typeOnly("");
  EXPECT_TRUE(edited.empty());
  EXPECT_EQ(stored, (std::vector<std::string>{"ClmToothStatusSeg2", "ClmToothStatusToothNo2"}));
  const auto rows = live("BSRECRN", "RE_TYPE", "TSC");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("RE_SEQC"), "2");
  EXPECT_EQ(rows[0].at("RE_TSTNM"), "");
  EXPECT_EQ(rows[0].at("RE_SEGID"), "");
}

TEST_F(RecurringTest, AnExitUnderTheLoadCounterChangesNothing) {
  ASSERT_TRUE(open({{"BSRECRN", Rn("PWC", 0, 1, {{"RE_PWRTC", "OZ"}})}}));
  view->showPage("tabExtPatient2");
  const auto before = snapshot();
  {
    framework::LoadScope loading(form->context().load());
    view->setValue("ClmPwkType", "AB");
    group("ClmPwk").Exit("ClmPwkType");
  }
  EXPECT_EQ(form->document().copy.claimPaperwork[0].reportType, "OZ");
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(RecurringTest, ThePayersReferenceRowsAreKeptPerPayerAndRemovedWithThePayer) {
  ASSERT_TRUE(open({{"BSCPAYER", Payer("01")}, {"BSCPAYER", Payer("02")},
                    {"BSRECID", Id("MSCP", 1, 1, "P1A", "G1")}, {"BSRECID", Id("MSCP", 2, 1, "P2A", "G1")},
                    {"BSRECID", Id("MSCP", 2, 2, "P2B", "EA")}}));
  EXPECT_EQ(shown("PayerInsRefNo21"), "P2A");
  EXPECT_EQ(shown("PayerInsRefNoType22"), "EA");
  EXPECT_EQ(shown("PayerInsRefNo11"), "P1A");
  view->showPage("tabPayerExt");
  view->showPage("tabExtPayerSecondary");
  typeAndLeave("PayerInsRefNo23", "P2C", "PayerInsRefNoType23");
  auto rows = live("BSRECID", "ID_TYPE", "MSCP");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].at("ID_SEQB"), "2");
  EXPECT_EQ(rows[3].at("ID_SEQC"), "3");
  groups->RemovePayerInsRefNoRows(2);
  rows = live("BSRECID", "ID_TYPE", "MSCP");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("ID_ID"), "P1A");
  EXPECT_EQ(form->document().copy.payers[1].refIds[0].recNo, 0);
}

// A payer's reference, CAS and MOA pages stand in its payer record: going
// from payer to payer finds each on its own page, and clearing one payer's
// adjustments moves only that payer's pages.
TEST_F(RecurringTest, EachPayerComesBackToItsOwnPages) {
  ASSERT_TRUE(open({{"BSCPAYER", Payer("01")}, {"BSCPAYER", Payer("02")}, {"BSCPAYER", Payer("03")}}, false,
                   {{"C_COBIND", "Y"}}));
  ASSERT_TRUE(form->context().cobActive);
  form::RowPaging& paging = form->paging();
  const struct {
    int payer, refDowns, casDowns, moaDowns, refTop;
  } pages[] = {{1, 2, 1, 0, 2}, {2, 20, 3, 2, 12}, {3, 5, 0, 0, 5}};
  for (const auto& p : pages) {
    const std::string n = std::to_string(p.payer);
    for (int i = 0; i < p.refDowns; ++i) click("BtnPayerInsRefIDLinesDown" + n);
    for (int i = 0; i < p.casDowns; ++i) paging.PayerCasPageButtonClick(p.payer, cobframes::CobPayerControl(p.payer, "BtnPayerCasDown"));
    for (int i = 0; i < p.moaDowns; ++i)
      paging.PayerMoaPageButtonClick(p.payer, cobframes::CobPayerControl(p.payer, "BtnPayerMoaAmtDown"));
  }
  const auto& payers = form->document().copy.payers;
  for (int round = 0; round < 2; ++round) {
    for (int p : {2, 1, 3}) {
      SCOPED_TRACE("payer " + std::to_string(p));
      const auto& expected = pages[p - 1];
      const std::string n = std::to_string(p);
      view->showPage("tabPayerExt");
      view->showPage(p == 1 ? "tabExtPayerPrimary" : p == 2 ? "tabExtPayerSecondary" : "tabExtPayerTertiary");
      ASSERT_TRUE(view->setFocus("PayerInsRefNo" + n + "1"));
      EXPECT_EQ(group(("PayerInsRefNo" + n).c_str()).top(), expected.refTop);
      EXPECT_EQ(payers[static_cast<std::size_t>(p - 1)].refIdRows.top, expected.refTop);
      // Entering the first shown row selects the slot under it.
      EXPECT_EQ(payers[static_cast<std::size_t>(p - 1)].refIdRows.current, expected.refTop);
      if (p == 3) continue;
      EXPECT_EQ(paging.payerCasTop(p), expected.casDowns);
      EXPECT_EQ(paging.payerMoaTop(p), expected.moaDowns);
      EXPECT_EQ(payers[static_cast<std::size_t>(p - 1)].casRows.top, expected.casDowns);
    }
  }
  // The third payer's adjustments cleared: the first payer's pages stay.
  paging.ResetPayerCobRows(3);
  EXPECT_EQ(paging.payerCasTop(1), 1);
  EXPECT_EQ(paging.payerCasTop(2), 3);
  paging.ResetPayerCobRows(2);
  EXPECT_EQ(paging.payerCasTop(2), 0);
  EXPECT_EQ(paging.payerMoaTop(2), 0);
  EXPECT_EQ(paging.payerCasTop(1), 1);
  EXPECT_EQ(group("PayerInsRefNo2").top(), 12);
}

struct ErrorPlace {
  const char* control;
  int row;
  const char* group;  // the group whose window moves ("" a role: its shown slot)
  int top;
  const char* showing;
};
class ErrorEntries : public RecurringTest, public ::testing::WithParamInterface<ErrorPlace> {};

// Going to an entry on a later row pages the group there (the error
// display asks the groups for their rows and their paging).
TEST_P(ErrorEntries, GoingToAnEntryPagesItsGroup) {
  const ErrorPlace& k = GetParam();
  ASSERT_TRUE(open({}));
  auto* display = error_display::RegisterProfessionalErrorDisplay(form->context(), form->controls());
  ASSERT_NE(display, nullptr);
  display->presenter().Settings.FlashEditErrors = false;
  display->AddEditErrorEntry({.control = k.control, .position = display->GetControlScreenPosition(k.control, k.row, 0),
                              .rowA = k.row, .rowB = 0, .rowC = 0, .linkedName = ""},
                             {.resultCode = 2, .fieldLevel = true, .onceOnly = false, .messages = "Invalid",
                              .fatalList = ""});
  ASSERT_EQ(display->list().size(), 1u);
  EXPECT_EQ(display->ShowingControl(display->list()[0], k.control), "");
  const std::optional<std::string> showing = display->ShowErrorEntryControl(display->list()[0]);
  ASSERT_TRUE(showing.has_value());
  EXPECT_EQ(*showing, k.showing);
  if (*k.group) {
    EXPECT_EQ(group(k.group).top(), k.top);
  } else {
    EXPECT_EQ(roles().ShownRow(FindRefIDGroupByControl(k.control)), k.top);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Groups, ErrorEntries,
    ::testing::Values(ErrorPlace{"ClmToothStatusToothNo1", 10, "ClmToothStatus", 9, "ClmToothStatusToothNo2"},
                      ErrorPlace{"ClmPwkACN", 4, "ClmPwk", 4, "ClmPwkACN"},
                      ErrorPlace{"RefPhysID", 2, "", 2, "RefPhysID"}));

struct CobCase {
  const char* text;
  bool on;
};
class CobIndicator : public RecurringTest, public ::testing::WithParamInterface<CobCase> {};

TEST_P(CobIndicator, LeavingItSetsTheCobMode) {
  ASSERT_TRUE(open({}, false, {{"C_COBIND", GetParam().on ? "N" : "Y"}}));
  typeAndLeave("CobInd", GetParam().text, "PatLName");
  EXPECT_EQ(form->context().cobActive, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Texts, CobIndicator, ::testing::Values(CobCase{"Y", true}, CobCase{"N", false},
                                                                CobCase{"", false}));

// Entering and leaving every control of every group of a stored claim
// opened read-only: nothing is appended, stored or renumbered.
TEST_F(RecurringTest, WalkingThroughEveryGroupOfAReadOnlyClaimWritesNothing) {
  const Rows rows = {{"BSCPAYER", Payer("01")},
                     {"BSLINES", Line(1)},
                     {"BSLINESA", Keyed(1)},
                     {"BSATTACH", Keyed(1)},
                     {"BSRECRN", Rn("PWC", 0, 1, {{"RE_PWRTC", "OZ"}})},
                     {"BSRECRN", Rn("NKC", 0, 1, {{"RE_NTTYP", "ADD"}})},
                     {"BSRECRN", Rn("PWL", 1, 1, {{"RE_PWRTC", "OZ"}})},
                     {"BSRECID", Id("REFC", 0, 1, "U1", "1G")},
                     {"BSRECID", Id("MSCL", 1, 1, "M1", "EW")},
                     {"BSRECNM", Nm("REFC", 0, "DOE")}};
  ASSERT_TRUE(open(rows, true));
  const auto before = snapshot();
  const std::vector<std::string> pages = {"tabPatient",   "tabExtPatient", "tabExtPatient2",    "tabExtPayerPrimary",
                                          "tabExtPayerSecondary", "tabExtPayerTertiary",  "tabLineDetailExt2", "tabLineDetailExt3"};
  for (const std::string& page : pages) {
    view->showPage(page);
    for (const framework::ControlSpec& c : form->controls().controls()) {
      if (!framework::IsDataClass(c.cls) || c.tabOrder < 0) continue;
      if (c.linkedField.rfind("RE_", 0) != 0 && c.linkedField.rfind("ID_", 0) != 0 &&
          c.linkedField.rfind("NM_", 0) != 0)
        continue;
      view->setFocus(c.name);
    }
  }
  for (const char* b : {"BtnClmPwkDown", "BtnClmToothStatusDown", "BtnLineMiscRefNoLinesDown", "BtnLinePwkDown"})
    click(b);
  view->setFocus("PatLName");
  EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace claims::professional::recurring
