// The payer area and header events through the professional claim form
// itself, over real claim, payer and payment tables.
#include <gtest/gtest.h>

#include "claims/header/over_limit_lines.h"
#include "claims/payments/professional_payment_history.h"
#include "claims/professional/form/tests/form_fixture.h"
#include "claims/professional/header/register_header_handlers.h"
#include "core/forms/control_tag.h"
#include "core/session_rights.h"

namespace claims::professional::header::testing {
namespace {

using namespace form::testing_support;
using framework::ControlSpec;

// Opens a claim over payers chosen for the lookup outcomes: "11111" exists under two LOBs, "99999"
// and "22222" under one each. The LOB table gives MCB 12 lines and the others 30, so a change from
// COM to MCB lowers the limit.
class HeaderFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTables({"Payers", "Patients", "Professional Providers", "Professional Claim Payments"});
    writeLobs({{"MCB", 12}, {"COM", 30}, {"BS", 30}, {"BSA", 30}});
    for (const char* lob : {"MCB", "COM"})
      addRow("PAYER", {{"PAYID", "11111"}, {"PAYLOB", lob}, {"PAYFULDESC", std::string("PAYER OF ") + lob}});
    addRow("PAYER", {{"PAYID", "99999"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "NINES"}});
    addRow("PAYER", {{"PAYID", "22222"}, {"PAYLOB", "COM"}, {"PAYFULDESC", "ONLY COM"}});
  }
  void TearDown() override {
    // The windows outlive a test, and an installed one may refer to that test's local variables,
    // so they are removed before the next test runs.
    ProgramHeaderWindows() = {};
    FormTest::TearDown();
  }
  // Opened and shown as the user finds it.
  void openShown(FieldValues header, const Rows& rows) {
    header.insert(header.begin(), {"STATUS", "ERR"});
    ASSERT_TRUE(openExisting(header, rows));
    form->FormShow();
    form->FormActivate();
  }
  // Climbs the parents to the nearest enclosing page. The result is empty for an unknown control
  // or one outside the pages, such as a button of the form.
  std::string pageOf(const std::string& control) const {
    const auto& table = form->controls();
    for (const ControlSpec* c = table.find(control); c; c = table.find(c->parent))
      if (c->cls == framework::ControlClass::Page) return c->name;
    return {};
  }
  // Plays one user entry in its real order: page shown, focus in, text set, Change raised, focus
  // out. The last step matters most, because moving the focus to the next control is what runs the
  // exit handler under test.
  void key(const std::string& control, const std::string& text, const std::string& next) {
    view->showPage(pageOf(control));
    ASSERT_TRUE(view->setFocus(control)) << control;
    view->setValue(control, text);
    form->ControlEvent(control, framework::ControlEvent::Change);
    // A next control outside the pages needs no page switch.
    if (!pageOf(next).empty()) view->showPage(pageOf(next));
    ASSERT_TRUE(view->setFocus(next)) << next;
  }
  bool f2Posted() const {
    for (const framework::FormKey& k : view->postedKeys())
      if (k.key == framework::vkF2) return true;
    return false;
  }
  // Flushes first so that pending edits are in the table. A payer with record number 0 gives "(no
  // row)", which cannot be mistaken for an empty field.
  std::string payerStored(int payer, const char* field) {
    form->document().tables.payers.Flush();
    const std::int32_t rec = form->document().copy.payers[static_cast<std::size_t>(payer - 1)].recNo;
    return rec == 0 ? std::string("(no row)") : stored("BSCPAYER", rec, field);
  }
  std::string header(const char* field) { return Trimmed(headerTable.FieldAsString(field)); }
  // Works for blank text too: the search then yields npos, npos + 1 wraps to 0, and the whole
  // string is erased.
  static std::string Trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  HeaderHandlers& handlers() { return *form->headerHandlers(); }
};

// The default name tells three outcomes apart: "OLD NAME" was left alone, an empty name was
// cleared, and any other came from the payer file.
FieldValues NamedPayer(const char* seq, const char* id = "", const char* lob = "", const char* name = "OLD NAME") {
  FieldValues v = Payer(seq);
  v.emplace_back("CP_PAYID", id);
  v.emplace_back("CP_PAYLOB", lob);
  v.emplace_back("CP_PAYNAME", name);
  return v;
}

// One ID typed into one payer column of an MCB claim, with the state expected after leaving it.
struct LookupCase {
  int payer;
  const char* id;
  const char* lob;   // PayerLOB shown and stored afterwards
  const char* name;  // PayerName shown
  bool forced;       // the lookup opens instead
};

class PayerIdExit : public HeaderFormTest, public ::testing::WithParamInterface<LookupCase> {};

// All three payers have rows, so what is stored can be checked in any column. The second case
// shows the forced path: "11111" for payer 2 matches MCB and COM, F2 is posted and the focus
// returns to PayerID2.
TEST_P(PayerIdExit, LooksTheIdUpByTheColumnsRules) {
  const LookupCase& k = GetParam();
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}, {"BSCPAYER", NamedPayer("02")},
                                 {"BSCPAYER", NamedPayer("03")}});
  const std::string n = std::to_string(k.payer);
  key("PayerID" + n, k.id, "InsID" + n);
  EXPECT_EQ(f2Posted(), k.forced);
  EXPECT_EQ(view->activeControl(), k.forced ? "PayerID" + n : "InsID" + n);
  EXPECT_EQ(shown("PayerLOB" + n), k.lob);
  EXPECT_EQ(shown("PayerName" + n), k.name);
  EXPECT_EQ(payerStored(k.payer, "CP_PAYLOB"), k.lob);
  // In the forced case the handler ends before its store, so the table still holds the empty ID
  // the claim was opened with.
  EXPECT_EQ(payerStored(k.payer, "CP_PAYID"), k.forced ? "" : k.id);
}

// The cases cover a unique match, several matches and no match. A failed lookup empties name and
// LOB but keeps the typed ID, as "55555" shows.
INSTANTIATE_TEST_SUITE_P(
    Columns, PayerIdExit,
    ::testing::Values(LookupCase{1, "11111", "MCB", "PAYER OF MCB", false},  // the claim LOB's among several
                      LookupCase{2, "11111", "", "OLD NAME", true},          // several, none preferred
                      LookupCase{3, "22222", "COM", "ONLY COM", false},
                      LookupCase{1, "99999", "MCB", "NINES", false},  // payer 1 under the claim LOB
                      LookupCase{2, "99999", "", "", false},           // never looked up for payers 2 and 3
                      LookupCase{3, "99999", "", "", false},
                      LookupCase{3, "55555", "", "", false}));

// The same ambiguous entry as the forced case above, but left towards a form button: the user's
// wish to save wins and the focus stays on BtnSave.
TEST_F(HeaderFormTest, AnAmbiguousIdLeftTowardsSaveIsNotLookedUp) {
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}, {"BSCPAYER", NamedPayer("02")}});
  key("PayerID2", "11111", "BtnSave");
  EXPECT_FALSE(f2Posted());
  EXPECT_EQ(view->activeControl(), "BtnSave");
}

// An empty ID is not searched for. The LOB goes with it, on the form and in the payer row.
TEST_F(HeaderFormTest, ClearingThePayerIdClearsAndStoresItsLob) {
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01", "11111", "MCB", "PAYER OF MCB")}});
  ASSERT_EQ(shown("PayerLOB1"), "MCB");
  key("PayerID1", "", "InsID1");
  EXPECT_EQ(shown("PayerLOB1"), "");
  EXPECT_EQ(payerStored(1, "CP_PAYLOB"), "");
  EXPECT_EQ(payerStored(1, "CP_PAYID"), "");
}

struct LobCase {
  const char* typed;
  bool inhibit;
  const char* kept;
};

class BluesLob : public HeaderFormTest, public ::testing::WithParamInterface<LobCase> {};

// Checks the control and the header table, since the cut has to reach both.
TEST_P(BluesLob, IsCutToItsFamilyUnlessInhibited) {
  const LobCase& k = GetParam();
  c->settings.InhibitBluesTruncation = k.inhibit;
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}});
  key("LOB", k.typed, "PCN");
  EXPECT_EQ(shown("LOB"), k.kept);
  EXPECT_EQ(header("C_LOB"), k.kept);
}

// "BSA" becomes "BS" unless truncation is inhibited. "BS" and "COM" pass unchanged, so the cut is
// seen to touch just the longer Blues LOB.
INSTANTIATE_TEST_SUITE_P(Lobs, BluesLob,
                         ::testing::Values(LobCase{"BSA", false, "BS"}, LobCase{"BSA", true, "BSA"},
                                           LobCase{"BS", false, "BS"}, LobCase{"COM", false, "COM"}));

class LineLimit : public HeaderFormTest, public ::testing::WithParamInterface<bool> {};

// Thirty lines under COM meet a limit of 12 once the LOB becomes MCB. The 18 lines beyond it are
// marked but not cut off: the form still allows 30.
TEST_P(LineLimit, KeepsLinesPastTheLimitReachableAndMarked) {
  const bool enforce = GetParam();
  c->settings.Enforce1500MaxClaimLineLimit = enforce;
  Rows rows = {{"BSCPAYER", NamedPayer("01")}};
  for (long l = 1; l <= 30; ++l) rows.push_back({"BSLINES", Line(l)});
  openShown({{"C_LOB", "COM"}}, rows);
  // Drops whatever opening the claim reported, so the texts compared below come from the LOB exit.
  ui.clear();
  key("LOB", "MCB", "PCN");
  // Lines count from 0 here: index 11 is the twelfth line and within the limit, index 12 the first
  // one past it.
  for (int line = 0; line < 30; ++line) EXPECT_EQ(handlers().fields.overLimit(line), line >= 12) << line;
  EXPECT_EQ(form->context().limits.maxLines, 30);
  EXPECT_EQ(handlers().fields.lineLimit(), 12);
  // With the limit enforced, leaving the LOB shows no message; without it, the warning appears
  // once.
  const std::vector<std::string> warning =
      enforce ? std::vector<std::string>{} : std::vector<std::string>{claims::header::OverLimitWarning(12)};
  EXPECT_EQ(ui.texts(), warning);
  // Leaving the LOB again without a change shows nothing more.
  ASSERT_TRUE(view->setFocus("LOB"));
  ASSERT_TRUE(view->setFocus("PCN"));
  EXPECT_EQ(ui.texts(), warning);
}

INSTANTIATE_TEST_SUITE_P(Enforcement, LineLimit, ::testing::Bool());

// A payer as stored, the list of IDs whose names may be changed, and whether the name field ends
// up read-only.
struct NameCase {
  const char* id;
  const char* lob;
  const char* allowed;
  bool readOnly;
};

class PayerNameProtection : public HeaderFormTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PayerNameProtection, ProtectsNamesFromThePayerFileOnly) {
  const NameCase& k = GetParam();
  c->settings.Allow1500NameChangePayerIDs = k.allowed;
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01", k.id, k.lob)}});
  view->showPage("tabPayer");
  // Entering the field is what brings its read-only state up to date, so the focus has to come
  // before the check.
  ASSERT_TRUE(view->setFocus("PayerName1"));
  EXPECT_EQ(view->readOnly("PayerName1"), k.readOnly);
}

// The list entries stand between bars. "1111122" is allowed by its first five characters,
// "|11111|", or by the full ID, but not by six of them, "|111112|". A payer without an ID or
// without a LOB stays editable.
INSTANTIATE_TEST_SUITE_P(Payers, PayerNameProtection,
                         ::testing::Values(NameCase{"11111", "MCB", "", true}, NameCase{"99999", "MCB", "", false},
                                           NameCase{"9999912", "MCB", "", false},
                                           NameCase{"11111", "MCB", "|11111|", false},
                                           NameCase{"1111122", "MCB", "|11111|", false},
                                           NameCase{"1111122", "MCB", "|1111122|", false},
                                           NameCase{"1111122", "MCB", "|111112|", true},
                                           NameCase{"11111", "", "", false}, NameCase{"", "MCB", "", false}));

class ClearPayer : public HeaderFormTest, public ::testing::WithParamInterface<bool> {};

// Runs once with the question confirmed and once with it cancelled, where nothing may change. COB
// rows of both payers are present so that removing too much shows up as well as removing too
// little.
TEST_P(ClearPayer, OnTheSecondaryRemovesItsCobRowsAndEmptiesOnlyItsFrame) {
  const bool confirmed = GetParam();
  Rows rows = {{"BSCPAYER", NamedPayer("01", "11111", "MCB")},
               {"BSCPAYER", NamedPayer("02", "22222", "COM", "SECOND")},
               {"BSCOB", Cob("CP", 0, 0, 1)},
               {"BSCOB", Cob("MP", 0, 0, 1)},
               {"BSCOB", Cob("CS", 0, 0, 1)},
               {"BSCOB", Cob("CS", 0, 0, 2)},
               {"BSCOB", Cob("MS", 0, 0, 1)}};
  openShown({{"C_LOB", "MCB"}, {"C_COBIND", "Y"}}, rows);
  ASSERT_TRUE(form->context().cobActive);
  // One control of each COB payer frame holding a value.
  std::string frame1, frame2;
  // Finds the first edit of control groups 27 and 28, the frames of payers 1 and 2, so the test
  // does not depend on particular control names.
  for (const ControlSpec& s : form->controls().controls()) {
    if (!framework::IsDataClass(s.cls) || s.cls != framework::ControlClass::Edit) continue;
    const int g = core::forms::GetControlTagValue(s.tag, core::forms::tsGroup);
    if (g == 27 && frame1.empty()) frame1 = s.name;
    if (g == 28 && frame2.empty()) frame2 = s.name;
  }
  ASSERT_FALSE(frame1.empty());
  ASSERT_FALSE(frame2.empty());
  {
    // The values are planted under a load scope, as program values and not as typing.
    framework::LoadScope loading(form->context().load());
    view->setValue(frame1, "A");
    view->setValue(frame2, "B");
  }
  // Queued before the click because the question is asked while the click is being handled.
  ui.answerNext(confirmed ? platform::ModalResult::ok : platform::ModalResult::cancel);
  click("BtnClearSecondaryPayer");
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back(), "Ready to clear all Secondary Payer fields?");
  // recNos: the two payers, then CP, MP, CS, CS, MS.
  for (std::size_t i = 2; i < recNos.size(); ++i)
    EXPECT_EQ(deletedElsewhere("BSCOB", recNos[i]), confirmed && i >= 4) << i;
  EXPECT_FALSE(deletedElsewhere("BSCPAYER", recNos[0]));
  EXPECT_EQ(deletedElsewhere("BSCPAYER", recNos[1]), confirmed);
  EXPECT_EQ(shown("PayerID2"), confirmed ? "" : "22222");
  EXPECT_EQ(shown("PayerName2"), confirmed ? "" : "SECOND");
  EXPECT_EQ(shown(frame2), confirmed ? "" : "B");
  EXPECT_EQ(shown("PayerID1"), "11111");
  EXPECT_EQ(shown(frame1), "A");
  // Clearing also resets the form's own copy: a record number of 0 means no row, and the last
  // payer ID is forgotten with it.
  EXPECT_EQ(form->document().copy.payers[1].recNo == 0, confirmed);
  EXPECT_EQ(form->document().copy.payers[1].lastPayerId.empty(), confirmed);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClearPayer, ::testing::Bool());

struct TotalsCase {
  const char* paid;
  const char* balance;
};

class Recalculate : public HeaderFormTest, public ::testing::WithParamInterface<TotalsCase> {};

// Line charges are added as they stand, not multiplied by units: 100 + 50.5 gives 150.50, and the
// units 2 + 1 give 3.00. The balance is 150.50 less the amount paid, so 30 leaves 120.50, while
// 200 would give -49.50 and is held at 0.00.
TEST_P(Recalculate, KeepsTheBalanceDueAtZeroOrMore) {
  const TotalsCase& k = GetParam();
  FieldValues first = Line(1), second = Line(2);
  first.insert(first.end(), {{"L_CHARGES", "100"}, {"L_UNITS", "2"}});
  second.insert(second.end(), {{"L_CHARGES", "50.5"}, {"L_UNITS", "1"}});
  openShown({{"C_LOB", "MCB"}, {"C_AMTPAID", k.paid}}, {{"BSCPAYER", NamedPayer("01")}, {"BSLINES", first},
                                                        {"BSLINES", second}});
  click("BtnRecalculate");
  EXPECT_EQ(shown("TotalTotChgs"), "150.50");
  EXPECT_EQ(shown("TotalUnitsDays"), "3.00");
  EXPECT_EQ(shown("TotalBalanceDue"), k.balance);
  // Compared as numbers, because the stored text need not be formatted like the control.
  EXPECT_EQ(std::stod(header("C_BALDUE")), std::stod(k.balance));
}

INSTANTIATE_TEST_SUITE_P(Paid, Recalculate,
                         ::testing::Values(TotalsCase{"30", "120.50"}, TotalsCase{"150.5", "0.00"},
                                           TotalsCase{"200", "0.00"}));

// Whether payments exist, the two conditions that decide read-only, and the read-only state the
// window should be given.
struct HistoryCase {
  bool payments;
  bool right;
  bool listTable;
  bool readOnly;
};

class PaymentHistory : public HeaderFormTest, public ::testing::WithParamInterface<HistoryCase> {};

// The claim starts with a paid amount of 99 and location TR. Without payments the amount must fall
// to 0 and the location stay, which shows that the write happens even when there is nothing to add
// up.
TEST_P(PaymentHistory, WritesThePaidFieldsTheWindowReports) {
  const HistoryCase& k = GetParam();
  c->SessionRights[core::kRightModifyProfessionalClaims] = k.right;
  if (k.payments)
    for (const auto& [date, amount] : {std::pair{"20240301", "10"}, {"20240310", "15.25"}})
      addRow("BSCPYMNT", {{"CY_CLAIM", S(kClaim)}, {"CY_PAYDATE", date}, {"CY_SEQ", "1"}, {"CY_LINE", "0"},
                          {"CY_PAYAMT", amount}});
  bool shownReadOnly = false;
  // Installed in place of the Qt window. It notes the read-only state, then lets the real history
  // compute the result over the payment table.
  ProgramHeaderWindows().paymentHistory = [&](const core::recordsets::RecordSetContext& rs, PaymentHistoryInfo& info) {
    shownReadOnly = info.ReadOnly;
    claims::payments::ProfessionalPaymentHistory history(rs, install + "private/", info);
    ASSERT_TRUE(history.Refresh());
    history.FillResult(info);
  };
  ASSERT_TRUE(openExisting({{"STATUS", "CLN"}, {"LOCATION", "TR"}, {"C_LOB", "MCB"}, {"C_PAIDAMT", "99"}},
                           {{"BSCPAYER", NamedPayer("01", "11111", "MCB")}}, false, k.listTable));
  form->FormShow();
  form->FormActivate();
  click("BtnShowPaymentHistory");
  EXPECT_EQ(shownReadOnly, k.readOnly);
  // Going to the current record again reads it afresh, so the checks see what the button wrote.
  headerTable.Go(headerTable.RecNo());
  EXPECT_EQ(header("LOCATION"), k.payments ? "PD" : "TR");
  EXPECT_EQ(header("C_PAIDDATE"), k.payments ? "20240310" : "");
  // 10 + 15.25 = 25.25, and the later of the two dates becomes the paid date.
  EXPECT_DOUBLE_EQ(std::stod(header("C_PAIDAMT")), k.payments ? 25.25 : 0);
}

// The third case has no modify right yet still expects the paid fields to be written.
INSTANTIATE_TEST_SUITE_P(Claims, PaymentHistory,
                         ::testing::Values(HistoryCase{true, true, false, false}, HistoryCase{false, true, false, false},
                                           HistoryCase{true, false, false, true},
                                           HistoryCase{false, true, true, true}));


// The marks compare with the last code and modifiers, not with the previous keystroke, so typing
// the old value back removes them.
TEST_F(HeaderFormTest, ATypedCodeOrModifierMarksItsLineUntilItMatchesTheLastOneAgain) {
  FieldValues line = Line(1);
  line.insert(line.end(), {{"L_MOD1", "25"}, {"L_MOD2", "59"}});
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}, {"BSLINES", line}});
  document::LineRecord& l = form->document().copy.lines[0];
  // The modifiers are kept as one text, Mod1 followed by Mod2: "25" and "59" make "2559".
  l.lastHcpcs = "99213";
  l.lastModifiers = "2559";
  // Full codes stay in their edits: the marks are read before any exit.
  c->settings.AutoTabInForms = false;
  // The outer page is shown before the tab inside it, so that the line edits can take the focus.
  view->showPage("tabLines");
  view->showPage("tabLineDetail");
  struct Typed {
    const char* control;
    const char* text;
    bool hcpcs, modifiers;
  };
  // The order matters, as all entries act on the same line. "76" in Mod21 makes "2576" and sets
  // the mark, "59" restores "2559", and "25 " shows that a trailing blank is no difference.
  for (const Typed& t : {Typed{"ProcCode1", "99214", true, false}, Typed{"ProcCode1", "99213", false, false},
                         Typed{"Mod21", "76", false, true}, Typed{"Mod21", "59", false, false},
                         Typed{"Mod11", "25 ", false, false}}) {
    ASSERT_TRUE(view->setFocus(t.control));
    view->setValue(t.control, t.text);
    form->ControlEvent(t.control, framework::ControlEvent::Change);
    EXPECT_EQ(l.hcpcsChanged, t.hcpcs) << t.control << " " << t.text;
    EXPECT_EQ(l.modifiersChanged, t.modifiers) << t.control << " " << t.text;
  }
}

// The typed punctuation is gone from the table once the field is left.
TEST_F(HeaderFormTest, APhoneIsStoredAsItsDigits) {
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}});
  key("PatPhone", "(512) 555-0100", "PatAddr1");
  EXPECT_EQ(header("C_PATPHONE"), "5125550100");
}


// A main page, the page control inside it if there is one, the tab left open there earlier, and
// the tab expected after the switch.
struct PageCase {
  const char* page;
  const char* subPages;  // the page control of its tabs ("" none)
  const char* shownBefore;
  const char* first;
};

class MainPageChange : public HeaderFormTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MainPageChange, DropsThePendingReturnAndOpensTheFirstTab) {
  const PageCase& k = GetParam();
  openShown({{"C_LOB", "MCB"}}, {{"BSCPAYER", NamedPayer("01")}});
  // Leaves a different tab open first; otherwise the first tab could be showing without the
  // handler having done anything.
  if (*k.shownBefore) view->showPage(k.shownBefore);
  view->showPage("tabPatient");
  // A return point is pending as soon as it names a control, so the sub-page may stay empty.
  handlers().fields.SaveReturnPoint({"tabPatient", "", "PatLName"});
  // The calls follow the order of a real switch: Changing sets the mark while the old page is
  // still shown, and Change clears it once the new one is up.
  handlers().fields.PageControl1Changing();
  EXPECT_TRUE(form->context().guards.switchingPage);
  view->showPage(k.page);
  handlers().fields.PageControl1Change();
  EXPECT_FALSE(form->context().guards.switchingPage);
  EXPECT_FALSE(handlers().fields.returnPoint().pending());
  if (*k.subPages) {
    EXPECT_EQ(view->currentPage(k.subPages), k.first);
  }
}

// tabPayer has no inner tabs, so that case checks just the mark and the dropped return point.
INSTANTIATE_TEST_SUITE_P(Pages, MainPageChange,
                         ::testing::Values(PageCase{"tabLines", "PageControlLines", "tabLineDetailExt", "tabLineDetail"},
                                           PageCase{"tabPayerExt", "PageControlExtPayer", "tabExtPayerTertiary", "tabExtPayerPrimary"},
                                           PageCase{"tabPayer", "", "", ""}));

}  // namespace
}  // namespace claims::professional::header::testing
