// The service lines in the real window: routines that mean a line of the
// claim, not a row of the screen, reach that line's row wherever the grid is
// paged; the code picks and the fills that follow a typed code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <map>
#include <string>

#include "claims/professional/form/qt/tests/program_session.h"
#include "claims/professional/lookups/entry_registration.h"

namespace claims::professional::form::qt {
namespace {

using testing_support::ProgramSession;

// Claim 8 with three diagnoses and nine lines: lines 2 and 3 name the solo
// provider SOLO1 and point at diagnoses 2 and 3, lines 8 and 9 name another
// provider and point at diagnosis 1.
class ClaimLines : public ProgramSession {
 protected:
  void SetUp() override {
    ProgramSession::SetUp();
    addRow("BSCLAIM", {{"CLAIM", "8"}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"},
                       {"C_PCN", "LINES008"}, {"C_PATLNAME", "SMITH"}, {"MEDIA", "P"}, {"C_DIAG1", "I10"},
                       {"C_DIAG2", "E119"}, {"C_DIAG3", "J449"}, {"C_DIAGVS", "000"}});
    addRow("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "04412"}, {"CP_PAYLOB", "MCB"}});
    for (int n = 1; n <= 9; ++n) {
      const bool solo = n == 2 || n == 3, other = n >= 8;
      addRow("BSLINES", {{"CLAIM", "8"}, {"LINE", std::to_string(n)}, {"L_FROM", "20261201"},
                         {"L_HCPCS", "99213"}, {"L_CHARGES", "100"}, {"L_UNITS", "1"},
                         {"L_RENDER", solo ? "SOLO1" : other ? "OTHER" : ""}, {"L_DIAG", solo ? "23" : "1"}});
    }
  }
  // The line grid paged down: lines 7 to 12 on screen.
  static void pageLinesDown(TfrmClaimEntry1500& form) {
    form.view().showPage("tabLineDetail");
    QApplication::processEvents();
    QTest::mouseClick(form.view().widget("BtnLinesPageDown"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(form.view().value("lblLN1"), "7");
  }
  std::string storedLine(int line, const char* field) { return storedLine(8, line, field); }
  std::string storedLine(long claim, int line, const char* field) {
    const DATA4 d = d4open(other, (data + "BSLINES").c_str());
    std::string value;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (!d4deleted(d) && f4long(d4field(d, "CLAIM")) == claim && f4long(d4field(d, "LINE")) == line)
        value = f4str(d4field(d, field));
    d4close(d);
    value.erase(value.find_last_not_of(' ') + 1);
    value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
    return value;
  }
};

// A solo billing provider keyed while lines 7-12 are on screen gives its
// record sequence to lines 2 and 3, which name it, and to none of lines 8
// and 9, which name another provider.
TEST_F(ClaimLines, ASoloProvidersSequenceReachesTheLinesThatNameIt) {
  addRow("BSPROV", {{"P_RECSEQ", "21"}, {"P_TYPE", "S"}, {"P_ID", "SOLO1"}, {"P_ID_LOB", "MCB"}});
  std::string shownRow2;
  whenShown([&](TfrmClaimEntry1500& form) {
    pageLinesDown(form);
    type(form, "tabPatient", "BillProviderID", "SOLO1");
    QTest::keyClick(form.view().widget("BillProviderID"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(form.view().value("PhysPinNo"), "SOLO1");
    form.view().showPage("tabLineDetail");
    shownRow2 = form.view().value("RendRecSeq2");  // line 8
    click(form, "BtnSave");
    if (form.isVisible()) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(8, false, false, false, false, false, nullptr);
  for (int line : {2, 3}) EXPECT_EQ(storedLine(line, "L_RENDSEQ"), "21") << line;
  for (int line : {8, 9}) EXPECT_NE(storedLine(line, "L_RENDSEQ"), "21") << line;
  EXPECT_NE(shownRow2, "21");
}

// An ICD-10 combination of three codes picked on DiagCode2 moves DiagCode3
// down to DiagCode5; lines 2 and 3 point at it and are renumbered, while
// lines 7-12 are on screen; lines 8 and 9 keep their pointer.
TEST_F(ClaimLines, ACombinationRenumbersThePointersOfTheLinesThatHoldThem) {
  core::Settings& settings = core::core().settings;
  settings.EnableIcd10CodeSupport = settings.EnableAdvancedStatistics = true;
  std::string shownRow2;
  whenShown([&](TfrmClaimEntry1500& form) {
    lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form.logic().context());
    ASSERT_NE(handlers, nullptr);
    // The chooser's pick: three codes of one combination.
    handlers->lookup.dialogs.selectIcdWithGem = [](const lines::TICDSelectionOptions&, std::uint8_t& version,
                                                   lookups::TICDGEMSelectionResults& gem, std::string& code) {
      version = lines::kIcd10;
      gem.Found = true;
      gem.Count = 3;
      gem.Codes[0] = "E1122";
      gem.Codes[1] = "N183";
      gem.Codes[2] = "Z794";
      code.clear();
    };
    pageLinesDown(form);
    form.view().showPage("tabLineDetail");
    ASSERT_TRUE(form.view().setFocus("DiagCode2"));
    QTest::keyClick(form.view().widget("DiagCode2"), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(form.view().value("DiagCode5"), "J449");
    form.view().showPage("tabLineDetail");
    shownRow2 = form.view().value("Diagnosis2");  // line 8
    click(form, "BtnSave");
    if (form.isVisible()) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(8, false, false, false, false, false, nullptr);
  settings.EnableIcd10CodeSupport = settings.EnableAdvancedStatistics = false;
  for (int line : {2, 3}) EXPECT_EQ(storedLine(line, "L_DIAG"), "25") << line;
  for (int line : {8, 9}) EXPECT_EQ(storedLine(line, "L_DIAG"), "1") << line;
  EXPECT_EQ(shownRow2, "1");
  // The mapping choice is counted in the month's usage statistic.
  const DATA4 stats = d4open(other, (data + "STATDATA").c_str());
  long gem = 0;
  for (int rc = d4top(stats); rc == 0 && !d4eof(stats); rc = d4skip(stats, 1))
    if (!d4deleted(stats) && std::string(f4str(d4field(stats, "SD_TYPE"))).rfind("GEM", 0) == 0) ++gem;
  d4close(stats);
  EXPECT_EQ(gem, 1);
}

// A code typed on a new line while lines 7-12 are on screen gets its unit
// on that line's row.
TEST_F(ClaimLines, AFilledUnitReachesTheLineOnScreen) {
  core::Settings& settings = core::core().settings;
  settings.Enable1500AutoFillUnitsField = true;
  whenShown([&](TfrmClaimEntry1500& form) {
    pageLinesDown(form);
    type(form, "tabLineDetail", "ServDateFrom4", "12012026");
    type(form, "tabLineDetail", "ProcCode4", "99215");  // line 10
    QTest::keyClick(form.view().widget("ProcCode4"), Qt::Key_Tab);
    QApplication::processEvents();
    click(form, "BtnSave");
    if (form.isVisible()) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(8, false, false, false, false, false, nullptr);
  settings.Enable1500AutoFillUnitsField = false;
  EXPECT_EQ(storedLine(10, "L_HCPCS"), "99215");
  EXPECT_EQ(storedLine(10, "L_UNITS"), "1.00");
}

// A code picked by F2 takes no automatic unit; a code typed on the next
// (new) line afterwards does. Claim 6 has one line.
TEST_F(ClaimLines, ACodeTypedAfterAPickedOneGetsItsUnit) {
  core::Settings& settings = core::core().settings;
  settings.Enable1500AutoFillUnitsField = true;
  std::string units2;
  whenShown([&](TfrmClaimEntry1500& form) {
    lookups::ProfessionalEntryHandlers* handlers = lookups::RegisteredEntryHandlers(form.logic().context());
    ASSERT_NE(handlers, nullptr);
    handlers->lookup.dialogs.selectHcpcs = [](const lookups::THCPCSSelectionOptions&,
                                              lookups::THCPCSSelection& code) {
      code.Code = "99214";
      return true;
    };
    form.view().showPage("tabLineDetail");
    ASSERT_TRUE(form.view().setFocus("ProcCode1"));
    QTest::keyClick(form.view().widget("ProcCode1"), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(form.view().value("ProcCode1"), "99214");
    QTest::keyClick(form.view().widget("ProcCode1"), Qt::Key_Tab);
    type(form, "tabLineDetail", "ProcCode2", "99215");
    QTest::keyClick(form.view().widget("ProcCode2"), Qt::Key_Tab);
    QApplication::processEvents();
    units2 = form.view().value("Units2");
    ui.answerNext(platform::ModalResult::yes);
    click(form, "BtnClose");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  settings.Enable1500AutoFillUnitsField = false;
  EXPECT_NE(units2.find("1.00"), std::string::npos) << units2;
}

// A second line keyed into claim 6 (line 1: 12/01/2026, 99213, 100.00, one
// unit) with the code's auto-advance, and a modifier on its extended page:
// paging shows line 1 as stored, and the totals sum both lines.
TEST_F(ClaimLines, ASecondLineKeyedWithAutoAdvanceLeavesTheFirstAsItIs) {
  ASSERT_TRUE(core::core().settings.AutoTabInForms);
  std::map<std::string, std::string> row1AfterPaging, row1AfterModifier;
  const auto row1 = [](TfrmClaimEntry1500& form) {
    std::map<std::string, std::string> values;
    for (const char* c : {"ServDateFrom1", "ProcCode1", "Charges1", "Units1"}) values[c] = form.view().value(c);
    return values;
  };
  const auto key = [](TfrmClaimEntry1500& form, const char* control, const char* text) {
    QWidget* w = form.view().widget(control);
    ASSERT_NE(w, nullptr) << control;
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClick(w, Qt::Key_Home);
    QTest::keyClicks(w, text);
    QApplication::processEvents();
    if (QApplication::focusWidget() == w) QTest::keyClick(w, Qt::Key_Tab);
    QApplication::processEvents();
  };
  whenShown([&](TfrmClaimEntry1500& form) {
    form.view().showPage("tabLineDetail");
    QApplication::processEvents();
    key(form, "ServDateFrom2", "12022026");
    key(form, "ProcCode2", "99214");
    key(form, "Charges2", "80.25");
    key(form, "Units2", "2");
    click(form, "BtnLinesPageDown");
    click(form, "BtnLinesPageUp");
    row1AfterPaging = row1(form);
    ASSERT_TRUE(form.view().setFocus("Units2"));
    QApplication::processEvents();
    form.view().showPage("tabLineDetailExt");
    QApplication::processEvents();
    key(form, "Mod3", "AA");
    form.view().showPage("tabLineDetail");
    QApplication::processEvents();
    row1AfterModifier = row1(form);
    click(form, "BtnRecalculate");
    click(form, "BtnSave");
    if (form.isVisible()) click(form, "BtnSaveWithErrors");
  });
  claims::professional::ClaimEntry::ShowClaim(6, false, false, false, false, false, nullptr);
  for (const auto* shown : {&row1AfterPaging, &row1AfterModifier}) {
    EXPECT_EQ(shown->at("ServDateFrom1"), "12/01/2026");
    EXPECT_EQ(shown->at("ProcCode1"), "99213");
    EXPECT_NE(shown->at("Charges1").find("100.00"), std::string::npos) << shown->at("Charges1");
    EXPECT_NE(shown->at("Units1").find("1.00"), std::string::npos) << shown->at("Units1");
  }
  EXPECT_EQ(storedLine(6, 2, "L_HCPCS"), "99214");
  EXPECT_EQ(storedLine(6, 2, "L_UNITS"), "2.00");
  EXPECT_EQ(storedLine(6, 2, "L_MOD3"), "AA");
  EXPECT_EQ(storedLine(6, 1, "L_MOD3"), "");
  EXPECT_EQ(storedOf(6, "C_TOTUNITS"), "3.00");
  EXPECT_EQ(storedOf(6, "C_TOTCHGS"), "180.25");
}

}  // namespace
}  // namespace claims::professional::form::qt
