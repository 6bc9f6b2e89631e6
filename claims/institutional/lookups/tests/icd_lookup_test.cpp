// The ICD side of the lookup: the indicator fields, the default version,
// the list's start, the present-on-admission letter, the combination fill
// over the code groups and the HCPCS procedure lookup.
#include <gtest/gtest.h>

#include "claims/institutional/lookups/field_lookup.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace claims::institutional::lookups::testing {
namespace {

// Drives the ICD part of the field lookup on the diagnosis pages of a headless form and checks
// what it writes back. A typical test sets fields, loads a canned answer into dialogs.icd, calls
// run, then reads the code, its indicator and the stored controls. An indicator is one character,
// 9 or 0, at the field's position in a text shared by its group. The canned answer stays until
// replaced, and an untouched one acts as a cancelled list.
class IcdLookup : public LookupForm {
 protected:
  void SetUp() override {
    LookupForm::SetUp();
    view->showPage("tabDiagnosis");
  }
  // Shows the control's own page first, since ECode5, for one, is not on the page SetUp opens. The
  // control must be in the table, as the result of find is used directly.
  void run(const std::string& control) {
    view->showPage(table.find(control)->parent);
    handlers->lookup.RunFieldLookup(control);
  }
  FieldLookup& lookup() { return handlers->lookup; }
  // Loads an answer from the mapping chooser. A single code is returned as the plain code too;
  // with two or more that text stays empty and the codes are found in gem alone, where the first
  // Count entries count.
  void chooser(std::initializer_list<const char*> codes) {
    dialogs.icd.gem.Found = true;
    dialogs.icd.gem.Count = static_cast<std::int32_t>(codes.size());
    int i = 0;
    for (const char* c : codes) dialogs.icd.gem.Codes[static_cast<std::size_t>(i++)] = c;
    dialogs.icd.version = 2;
    dialogs.icd.code = codes.size() == 1 ? *codes.begin() : "";
  }
};

// The number ending the field name is the position, and a name without one means position 1:
// C_ODIAG12 puts its 0 after eleven blanks, C_ECODE puts it first.
TEST_F(IcdLookup, IndicatorsSitAtTheFieldsPositionInTheirControl) {
  struct Case {
    const char* field;
    const char* control;
    const char* after;  // the indicator control's text after setting "0"
  } cases[] = {
      {"C_PDIAG", "PDiagVS", "0"},
      {"C_ODIAG12", "ODiagVS", "           0"},
      {"C_PPROCCD", "PProcVS", "0"},
      {"C_OPROCCD3", "OProcVS", "  0"},
      {"C_OPROCC10", "OProcVS", "         0"},
      {"C_ADIAG", "AdmitDiagVS", "0"},
      {"C_RSNVST2", "RVDiagVS", " 0"},
      {"C_ECODE", "ECodeVS", "0"},
      {"C_ECODE5", "ECodeVS", "    0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.field);
    set(k.control, "");
    stored.clear();
    lookup().SetIcdVersionIndicator(k.field, "0");
    EXPECT_EQ(value(k.control), k.after);
    EXPECT_EQ(lookup().GetIcdVersionIndicator(k.field), "0");
    EXPECT_EQ(stored, std::vector<std::string>{k.control});
  }
  set("ODiagVS", "9909");
  lookup().SetIcdVersionIndicator("C_ODIAG2", "");  // blanked in place, the rest kept
  EXPECT_EQ(value("ODiagVS"), "9 09");
  EXPECT_EQ(lookup().GetIcdVersionIndicator("C_ODIAG2"), "");
  lookup().SetIcdVersionIndicator("C_ODIAG4", "");  // the text is right-trimmed
  EXPECT_EQ(value("ODiagVS"), "9 0");
  EXPECT_EQ(lookup().GetIcdVersionIndicator("C_ODIAG9"), "");  // shorter than the position
  lookup().SetIcdVersionIndicator("C_DRG", "0");               // no indicator: nothing happens
  EXPECT_EQ(lookup().GetIcdVersionIndicator("C_DRG"), "");
}

// The sources have a fixed order. Without ICD-10 support the version is 1; next PCMethod 0 gives 2
// and 9 gives 1; next comes the payer rule, where true means 1 and false means 2; if the rule has
// no answer, the last lookup's version is used, even if it is 0.
TEST_F(IcdLookup, DefaultVersionFromSupportMethodRulesAndTheLastLookup) {
  std::string askedPayer;
  platform::delphi::TDateTime askedDate = 0;
  std::optional<bool> rule;
  host->icdVersionRule = [&](const std::string& lob, const std::string& payer, platform::delphi::TDateTime date) {
    EXPECT_EQ(lob, "MCA");
    askedPayer = payer;
    askedDate = date;
    return rule;
  };
  set("LOB", "MCA ");
  doc->copy.payers[0] = {};
  doc->copy.payers[0].payerId = "OTHERLOB";
  doc->copy.payers[0].payerLob = "BCA";
  doc->copy.payers[0].recNo = 1;
  doc->copy.payers[1].payerId = "SECOND";
  doc->copy.payers[1].payerLob = "MCA";
  doc->copy.payers[1].recNo = 2;
  // In the first five cases the sources after the deciding one point to the other version, so a
  // wrong order of precedence fails.
  struct Case {
    bool support;
    const char* method;
    std::optional<bool> rule;
    int last, expected;
  } cases[] = {
      {false, "0", false, 2, 1}, {true, "0", true, 1, 2},        {true, "9", false, 2, 1},       {true, "", true, 2, 1},
      {true, "", false, 1, 2},   {true, "", std::nullopt, 2, 2}, {true, "", std::nullopt, 0, 0},
  };
  for (const Case& k : cases) {
    host->settings.icd10Support = k.support;
    set("PCMethod", k.method);
    rule = k.rule;
    host->state.lastIcdVersion = k.last;
    EXPECT_EQ(lookup().GetDefaultIcdVersion(), k.expected) << k.support << k.method << k.last;
  }
  EXPECT_EQ(askedPayer, "SECOND");                 // the first payer row of the claim's LOB
  EXPECT_EQ(askedDate, platform::delphi::Date());  // no statement date: today
  set("StmtFrom", "03/15/2026");
  lookup().GetDefaultIcdVersion();
  EXPECT_EQ(askedDate, platform::delphi::EncodeDate(2026, 3, 15));
  // The fixture's hook returns an empty text, so the payer rows were used until here; a payer
  // named by the hook comes before them.
  host->hooks.submissionPayerId = [] { return std::string("SUBMIT"); };
  lookup().GetDefaultIcdVersion();
  EXPECT_EQ(askedPayer, "SUBMIT");
}

TEST_F(IcdLookup, AnEmptyExternalCauseStartsAtEUnderIcd9Only) {
  struct Case {
    const char* method;
    const char* call;
  } cases[] = {{"9", "SelectICDCodeWithGEM v1 type=0 start=E"}, {"0", "SelectICDCodeWithGEM v2 type=0 start="}};
  for (const Case& k : cases) {
    dialogs.calls.clear();
    set("PCMethod", k.method);
    run("ECode5");
    EXPECT_EQ(dialogs.calls, std::vector<std::string>{k.call});
  }
  EXPECT_TRUE(dialogs.lastIcdOptions.AllowCombination);
  EXPECT_FALSE(dialogs.lastIcdOptions.AllowGEM);  // the chooser maps ICD-9 codes only
}

// Support comes first, then the indicator or the text, and the default only when both are empty. A
// blank indicator with 0030 opens list 1 although PCMethod is 0. Mapping is offered just where the
// version is 1 and support is on.
TEST_F(IcdLookup, TheListsVersionComesFromTheIndicatorOrTheText) {
  struct Case {
    const char* indicator;
    const char* text;
    bool support;
    int version;
    bool gem;
  } cases[] = {
      {"0", "A01", true, 2, false},  {"9", "0030", true, 1, true},
      {"", "0030", true, 1, true},   {"", "", true, 2, false},  // the default (PCMethod "0")
      {"0", "A01", false, 1, false},
  };
  set("PCMethod", "0");
  for (const Case& k : cases) {
    host->settings.icd10Support = k.support;
    set("ODiagVS", k.indicator);
    set("ODiag1", k.text);
    run("ODiag1");
    EXPECT_EQ(dialogs.lastIcdOptions.Version, k.version) << k.indicator << "/" << k.text;
    EXPECT_EQ(dialogs.lastIcdOptions.AllowGEM, k.gem) << k.indicator << "/" << k.text;
    EXPECT_EQ(dialogs.lastIcdOptions.StartCode, k.text);
  }
  EXPECT_EQ(value("ODiag1"), "A01");  // every lookup was cancelled
}

// The letter sits in column 8, behind a code padded to seven: 0030 with three blanks becomes A01
// with four. A direct choice from the list replaces the whole text and so drops the letter.
TEST_F(IcdLookup, AChooserSingleCodeKeepsThePresentOnAdmissionLetter) {
  set("ODiag1", "0030   Y");
  set("ODiagVS", "9");
  host->state.diagnosisChanged = true;
  chooser({"A01"});
  run("ODiag1");
  EXPECT_EQ(value("ODiag1"), "A01    Y");
  EXPECT_EQ(view->caret("ODiag1"), 0);  // the letter follows the code: the caret is left alone
  EXPECT_EQ(value("ODiagVS"), "0");
  EXPECT_EQ(host->state.gemChooserCount, 1);
  EXPECT_EQ(host->state.lastIcdVersion, 2);
  EXPECT_FALSE(host->state.diagnosisChanged);

  // Chosen directly from the ICD-10 list: the code alone.
  dialogs.icd = {};
  // Emptying the answer also resets the chooser result, so this choice does not raise
  // gemChooserCount.
  dialogs.icd.version = 2;
  dialogs.icd.code = "A01";
  set("ODiag1", "0030   Y");
  run("ODiag1");
  EXPECT_EQ(value("ODiag1"), "A01");
  EXPECT_EQ(view->caret("ODiag1"), 3);  // after the code
  EXPECT_EQ(host->state.gemChooserCount, 1);

  // An ICD-9 choice marks the field "9".
  dialogs.icd.version = 1;
  dialogs.icd.code = "0031";
  run("ODiag1");
  EXPECT_EQ(value("ODiag1"), "0031");
  EXPECT_EQ(value("ODiagVS"), "9");
  EXPECT_EQ(host->state.lastIcdVersion, 1);
}

TEST_F(IcdLookup, ACancelledListChangesNothing) {
  set("PDiag", "0030");
  set("PDiagVS", "9");
  run("PDiag");
  EXPECT_EQ(value("PDiag"), "0030");
  EXPECT_EQ(value("PDiagVS"), "9");
  EXPECT_TRUE(stored.empty());
}

// Three codes replace one, so two more places are needed. ODiag4 and ODiag5 are the nearest empty
// ones, so B02 shifts by two, from ODiag3 to ODiag5, while ODiag7 lies behind them and keeps its
// code.
TEST_F(IcdLookup, ACombinationMovesTheFollowingCodesDownTheGroup) {
  set("ODiag2", "0030");
  set("ODiag3", "B02");
  set("ODiagVS", " 90");
  set("ODiag7", "C03");
  chooser({"X01", "X02", "X03"});
  run("ODiag2");
  EXPECT_EQ(value("ODiag2"), "X01");
  EXPECT_EQ(view->caret("ODiag2"), 3);
  EXPECT_EQ(value("ODiag3"), "X02");
  EXPECT_EQ(value("ODiag4"), "X03");
  EXPECT_EQ(value("ODiag5"), "B02");
  EXPECT_EQ(value("ODiag6"), "");
  EXPECT_EQ(value("ODiag7"), "C03");  // past the places needed
  EXPECT_EQ(value("ODiagVS"), " 0000");
  EXPECT_EQ(host->state.lastIcdVersion, 2);
  EXPECT_EQ(host->state.gemChooserCount, 1);
  EXPECT_EQ(context->load().value(), 0);
  for (const char* c : {"ODiag2", "ODiag3", "ODiag4", "ODiag5"})
    EXPECT_NE(std::find(stored.begin(), stored.end(), c), stored.end()) << c;
}

// B02 shifts from ODiag3 to ODiag5 and B03 from ODiag4 to ODiag6, each taking its 9 along, and the
// letter N is copied to each new code. Working from the last matters once three codes follow: the
// first would otherwise land on ODiag5 before that code had moved.
TEST_F(IcdLookup, ACombinationMovesSeveralCodesFromTheLastToTheFirst) {
  set("ODiag2", "0030   N");
  set("ODiag3", "B02");
  set("ODiag4", "B03");
  set("ODiagVS", " 999");
  chooser({"X01", "X02", "X03"});
  run("ODiag2");
  const char* expected[][2] = {{"ODiag2", "X01    N"}, {"ODiag3", "X02    N"}, {"ODiag4", "X03    N"},
                               {"ODiag5", "B02"},      {"ODiag6", "B03"},      {"ODiag7", ""}};
  for (const auto& e : expected) EXPECT_EQ(value(e[0]), e[1]) << e[0];
  EXPECT_EQ(value("ODiagVS"), " 00099");
}

// Two more places are needed but only ODiag24 follows, so not even the first code may be written.
// The room has to be known before the first change.
TEST_F(IcdLookup, ACombinationWithoutEnoughEmptyFieldsIsRefused) {
  set("ODiag23", "0030");
  set("ODiagVS", std::string(22, ' ') + "9");
  chooser({"X01", "X02", "X03"});
  run("ODiag23");
  EXPECT_EQ(messages(), std::vector<std::string>{"Unable to save the selected ICD-10 combination code. There are not "
                                                 "enough empty code fields available to accommodate this selection."});
  EXPECT_EQ(value("ODiag23"), "0030");
  EXPECT_EQ(value("ODiag24"), "");
  EXPECT_EQ(value("ODiagVS"), std::string(22, ' ') + "9");
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(host->state.gemChooserCount, 1);  // the chooser was used all the same
}

TEST_F(IcdLookup, ACombinationInAFieldOfNoGroupIsRefused) {
  set("AdmitDiag", "0030");
  chooser({"X01", "X02"});
  run("AdmitDiag");
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(value("AdmitDiag"), "0030");
  EXPECT_TRUE(stored.empty());
}

// The group runs from PProc into OProc1, so the second code takes OProc1 and pushes 0022 with its
// date and its 9 to OProc2. The new code gets the replaced procedure's date.
TEST_F(IcdLookup, AProcedureCombinationCopiesTheDate) {
  set("PProc", "0011");
  set("PProcDate", "01/02/2026");
  set("OProc1", "0022");
  set("OProcDate1", "03/04/2026");
  set("PProcVS", "9");
  set("OProcVS", "9");
  chooser({"0X01", "0X02"});
  run("PProc");
  EXPECT_EQ(value("PProc"), "0X01");
  EXPECT_EQ(value("OProc1"), "0X02");
  EXPECT_EQ(value("OProcDate1"), "01/02/2026");
  EXPECT_EQ(value("OProc2"), "0022");
  EXPECT_EQ(value("OProcDate2"), "03/04/2026");
  EXPECT_EQ(value("PProcVS"), "0");
  EXPECT_EQ(value("OProcVS"), "09");
}

// A HCPCS code has no ICD version, so the indicator goes blank with it. Under the other methods
// the ICD list opens, is cancelled and leaves 0011 and its 9.
TEST_F(IcdLookup, ProcedureCodeMethodsFourAndFiveLookUpHcpcs) {
  struct Case {
    const char* method;
    bool hcpcs;
  } cases[] = {{"4", true}, {"5", true}, {"9", false}, {"", false}};
  codes::THCPCSSelection chosen;
  chosen.Found = true;
  chosen.Code = "99213";
  dialogs.hcpcs = chosen;
  for (const Case& k : cases) {
    dialogs.calls.clear();
    set("PCMethod", k.method);
    set("OProc1", "0011");
    set("OProcVS", "9");
    run("OProc1");
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].starts_with("SelectHCPCSCode"), k.hcpcs) << k.method;
    EXPECT_EQ(value("OProc1"), k.hcpcs ? "99213" : "0011");
    if (k.hcpcs) {
      EXPECT_EQ(view->caret("OProc1"), 5) << k.method;
    }
    EXPECT_EQ(value("OProcVS"), k.hcpcs ? "" : "9");
  }
}

// A null next means the end of a group or a field outside the groups; an empty date means the next
// field has no date control. PDiag and PProc lead into the numbered fields.
TEST(CodeGroups, NextFieldWalksEachGroupAndStopsAtItsEnd) {
  struct Case {
    const char* field;
    const char* next;
    const char* date;
  } cases[] = {
      {"PDiag", "ODiag1", ""},           {"ODiag23", "ODiag24", ""},           {"ODiag24", nullptr, nullptr},
      {"RVDiag2", "RVDiag3", ""},        {"RVDiag3", nullptr, nullptr},        {"ECode11", "ECode12", ""},
      {"PProc", "OProc1", "OProcDate1"}, {"OProc9", "OProc10", "OProcDate10"}, {"OProc24", nullptr, nullptr},
      {"AdmitDiag", nullptr, nullptr},   {"ODiag", nullptr, nullptr},
  };
  for (const Case& k : cases) {
    const auto next = NextCodeGroupField(k.field);
    ASSERT_EQ(next.has_value(), k.next != nullptr) << k.field;
    if (next) {
      EXPECT_EQ(next->field, k.next);
      EXPECT_EQ(next->date, k.date);
    }
  }
}

}  // namespace
}  // namespace claims::institutional::lookups::testing
