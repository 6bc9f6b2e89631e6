// Every typed field of every reference form through the one table check:
// the code-table dialogs (opened by View/Update from their maintenance
// routines), the charges master dialog, and the dialogs of the assignment
// windows (place of service and modifier descriptions, modifier and revenue
// code assignments). A form joins with its table, one row it can save, and
// how it is opened. The party forms join in their own window tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <functional>

#include "core/core_state.h"
#include "core/session_rights.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/qtgui/test_app.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/ansi/status_response_codes.h"
#include "reference/codes/assignments/forms/lob_assignment_window.h"
#include "reference/codes/assignments/forms/revenue_assignments_window.h"
#include "reference/codes/chargemaster/charges_master_forms.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/frame/code_up_dialog.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/codes/providers/provider_taxonomy.h"
#include "reference/codes/revenue/revenue_forms.h"
#include "reference/testing/typed_fields_table.h"
#include "reference/tests/reference_fixture.h"

namespace reference {
namespace {

using testing::TypedForm;

// The session of a dialog shown for a test: its bound controls, Enter in the
// control that has the focus (or a click on OK), and the dialog's result.
enum class AcceptBy { Enter, OK };
template <class Dialog>
int RunSession(Dialog& d, std::map<std::string, QWidget*> controls,
               const std::function<void(TypedForm::Session&)>& work, AcceptBy by = AcceptBy::Enter) {
  d.show();
  QApplication::processEvents();
  TypedForm::Session s;
  s.Controls = std::move(controls);
  // Enter where the user is; in a memo, which may take Enter as a line
  // break, the user clicks OK.
  s.Accept = [&d, by] {
    QWidget* at = d.focusWidget() ? d.focusWidget() : &d;
    if (by == AcceptBy::OK || qobject_cast<QPlainTextEdit*>(at))
      d.BtnOK->click();
    else
      QTest::keyClick(at, Qt::Key_Return);
  };
  s.Accepted = [&d] { return d.result() == QDialog::Accepted; };
  work(s);
  const int result = d.result();
  d.hide();
  return result;
}

// A member of the code-table frame, through its maintenance routine.
class CodeTableForm : public TypedForm {
 public:
  CodeTableForm(std::string table, std::function<void()> maintain,
                std::function<void(codes::frame::CodeListWindow&)> choose = {})
      : table_(std::move(table)), maintain_(std::move(maintain)), choose_(std::move(choose)) {}
  std::string Table() const override { return table_; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    codes::frame::SetListWindowExec([&](codes::frame::CodeListWindow& w) {
      if (choose_) choose_(w);
      w.ExecEditDialog = [&](codes::frame::CodeUpDialog& d) {
        std::map<std::string, QWidget*> controls;
        const auto& fields = d.Member().DialogFields;
        for (std::size_t i = 0; i < fields.size(); ++i)
          if (!fields[i].Field.empty()) controls[fields[i].Field] = d.Control(static_cast<int>(i));
        return RunSession(d, controls, work);
      };
      w.BtnUpdateClick();
      return int(QDialog::Rejected);
    });
    maintain_();
    codes::frame::SetListWindowExec(nullptr);
  }

 private:
  std::string table_;
  std::function<void()> maintain_;
  std::function<void(codes::frame::CodeListWindow&)> choose_;
};

class ChargesMasterForm : public TypedForm {
 public:
  std::string Table() const override { return "CHGMAST"; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    codes::frame::SetListWindowExec([&](codes::frame::CodeListWindow& list) {
      auto& w = dynamic_cast<codes::TfrmChargesMasterList&>(list);
      w.ExecChgMastDialog = [&](codes::TfrmChgMasterEdit& d) {
        return RunSession(d, {{"CM_CHARGE", d.cbnCharge}}, work);
      };
      w.BtnUpdateClick();
      return int(QDialog::Rejected);
    });
    codes::MaintainChargesMaster();
    codes::frame::SetListWindowExec(nullptr);
  }
};

// Shown and active, as the assignment windows set their buttons at their
// first activation.
void Activate(QDialog& w) {
  w.show();
  w.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
  QApplication::processEvents();
}

// A description page of a place of service or modifier window: the
// code-table frame's dialog.
class LobDescriptionForm : public TypedForm {
 public:
  LobDescriptionForm(const codes::assignments::LobAssignmentMember& member, std::string table)
      : member_(member), table_(std::move(table)) {}
  std::string Table() const override { return table_; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    codes::assignments::LobAssignmentWindow w(member_, core::core());
    w.ExecDialog = [&](QDialog& dialog) {
      auto& d = dynamic_cast<codes::frame::CodeUpDialog&>(dialog);
      std::map<std::string, QWidget*> controls;
      const auto& fields = d.Member().DialogFields;
      for (std::size_t i = 0; i < fields.size(); ++i)
        if (!fields[i].Field.empty()) controls[fields[i].Field] = d.Control(static_cast<int>(i));
      return RunSession(d, controls, work);
    };
    Activate(w);
    w.BtnUpdateDesc->click();
    w.close();
  }

 private:
  const codes::assignments::LobAssignmentMember& member_;
  std::string table_;
};

// The modifier assignment dialog of the Assignments page: its two flags.
class ModifierAssignmentForm : public TypedForm {
 public:
  std::string Table() const override { return "MODL"; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    codes::assignments::LobAssignmentWindow w(codes::assignments::ModMember(), core::core());
    w.ExecDialog = [&](QDialog& dialog) {
      auto& d = dynamic_cast<codes::assignments::TfrmLobAssignmentAdd&>(dialog);
      // An existing assignment opens with the focus on Cancel: the user clicks OK.
      const std::map<std::string, QWidget*> flags = {{"MODL_UB92", d.chkValidUB92}, {"MODL_1500", d.chkValid1500}};
      return RunSession(d, flags, work, AcceptBy::OK);
    };
    Activate(w);
    w.PageControl1->setCurrentWidget(w.tabAssign);
    w.BtnUpdate->click();
    w.close();
  }
};

class RevenueAssignmentForm : public TypedForm {
 public:
  std::string Table() const override { return "REVL"; }
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    codes::assignments::TfrmRevLList w(core::core());
    w.RevenueCode = "0120";
    w.RevenueDescription = "ROOM & BOARD SEMI-PRIVATE";
    w.ExecDialog = [&](QDialog& dialog) {
      auto& d = dynamic_cast<codes::assignments::TfrmRevL&>(dialog);
      std::map<std::string, QWidget*> controls;
      for (std::size_t i = 0; i < d.Flags.size(); ++i) controls[codes::assignments::kRevlFlagFields[i]] = d.Flags[i];
      return RunSession(d, controls, work, AcceptBy::OK);
    };
    Activate(w);
    w.BtnUpdate->click();
    w.close();
  }
};

class TypedFieldsOfEveryForm : public testing::ReferenceDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    ReferenceDatabase::SetUp();
    CreateTables({"Claim Adjustment Reason Codes", "Remittance Remark Codes", "Claim Status Response Codes",
                  "Provider Taxonomy Codes", "ICD-9 Codes", "ICD-10 Codes", "ICD-9 to ICD-10 Mappings",
                  "CPT/HCPCS Codes", "Local CPT/HCPCS Codes", "Revenue Codes", "Revenue Code Assignments",
                  "Charges Master", "Local Lookup Values", "Lookup Values", "Place of Service Codes",
                  "Place of Service Assignments", "HCPCS Modifiers", "HCPCS Modifier Assignments", "Types of Bill", "Facilities"});
    std::filesystem::create_directories(install + "private/");
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
    WriteLobLists();
    core::core().SessionRights.fill(true);
    core::core().SessionUserID = "DEMO";
  }
  void TearDown() override {
    codes::frame::SetListWindowExec(nullptr);
    core::core().SessionRights.fill(false);
    privateDb.SetCBEngine(nullptr);
    MainDatabase::TearDown();
  }
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
};

TEST_F(TypedFieldsOfEveryForm, CodeTableDialogs) {
  AddRow("CAREASON", {{"CARC_CODE", "45"}, {"CARC_SORT", "        45"}, {"CARC_DESC", "CHARGE EXCEEDS FEE"}});
  AddTypedRow("REMITREM", {{"RARC_CODE", "M1"}, {"RARC_SORT", "M        1"}, {"RARC_DESC", "X-RAY NOT PAID"}});
  {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("REMITREM");
    t.Open();
    t.Go(1);
    ASSERT_TRUE(t.RecordLock());
    t.ReplaceMemo("RARC_FULL", "X-RAY NOT PAID");
    t.FlushRecord();
    t.Unlock();
    t.Close();
  }
  AddRow("RESPCODE", {{"SRC_TYPE", "C"}, {"SRC_CODE", "A1"}, {"SRC_SORT", "A               1"},
                      {"SRC_DESC", "ACKNOWLEDGED"}});
  AddRow("TAXONOMY", {{"TX_CODE", "207Q00000X"}, {"TX_CLASS", "FAMILY MEDICINE"}});
  AddRow("ICD", {{"ICD_TYPE", "1"}, {"ICD_CODE", "4019"}, {"ICD_DESC", "HYPERTENSION NOS"}});
  AddRow("ICD10", {{"ICD_TYPE", "1"}, {"ICD_CODE", "I10"}, {"ICD_DESC", "ESSENTIAL HYPERTENSION"}});
  AddRow("HCPCS", {{"HCPCS_CODE", "99213"}, {"HCPCS_DESC", "OFFICE VISIT EST LOW"}});
  AddRow("HCPCSL", {{"HCPCS_CODE", "L0001"}, {"HCPCS_DESC", "LOCAL SUPPLY KIT"}});
  AddTypedRow("REVCODE", {{"REV_CODE", "0250"}, {"REV_DESC", "PHARMACY"}, {"REV_CHGS", "12.5"}, {"REV_DETAIL", "F"}});
  const auto tab = [](int index) {
    return [index](codes::frame::CodeListWindow& w) {
      dynamic_cast<codes::TfrmICD9&>(w).tabIcdSelector->setCurrentIndex(index);
    };
  };
  CodeTableForm forms[] = {
      {"CAREASON", codes::ansi::MaintainCasReasonCodes},
      {"REMITREM", codes::ansi::MaintainRemitRemarkCodes},
      {"RESPCODE", codes::ansi::MaintainStatusResponseCodes},
      {"TAXONOMY", codes::providers::MaintainProviderTaxonomy},
      {"ICD", codes::MaintainICDCodes, tab(0)},
      {"ICD10", codes::MaintainICDCodes, tab(1)},
      {"HCPCS", codes::MaintainHCPCSCodes},
      {"HCPCSL", codes::MaintainHCPCSCodes,
       [](codes::frame::CodeListWindow& w) { dynamic_cast<codes::TfrmBCHCPCS&>(w).rbLocal->click(); }},
      {"REVCODE", codes::MaintainRevenueCodes},
  };
  for (CodeTableForm& form : forms) {
    SCOPED_TRACE(form.Table());
    testing::CheckTypedFields(form, 1, ui);
  }
}

TEST_F(TypedFieldsOfEveryForm, ChargesMasterDialog) {
  AddRow("HCPCS", {{"HCPCS_CODE", "99213"}, {"HCPCS_DESC", "OFFICE VISIT EST LOW"}});
  AddTypedRow("CHGMAST", {{"CM_CODE", "99213"}, {"CM_DESC", "OFFICE VISIT"}, {"CM_CHARGE", "75"}});
  ChargesMasterForm form;
  testing::CheckTypedFields(form, 1, ui);
}

// The facility dialog binds no date, number or logical: its audit dates are
// the frame's own. One bound later joins the check here.
TEST_F(TypedFieldsOfEveryForm, TheFacilityDialogBindsNoTypedField) {
  AddRow("FACILITY", {{"FAC_ID", "F100"}, {"FAC_NAME", "NORTH CLINIC"}});
  CodeTableForm form("FACILITY", codes::facilities::MaintainFacilities);
  testing::CheckTypedFields(form, 1, ui, testing::Binds::None);
}

TEST_F(TypedFieldsOfEveryForm, AssignmentWindowDialogs) {
  core::core().settings.AllowUB92RateAndHcpcsRequired = true;  // every flag may be set at once
  AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
  AddTypedRow("MOD", {{"MOD_MOD", "25"}, {"MOD_DESC", "SEPARATE E/M"}});
  AddTypedRow("MODL", {{"MODL_LOB", "MCB"}, {"MODL_MOD", "25"}, {"MODL_UB92", "F"}, {"MODL_1500", "F"}});
  AddTypedRow("REVCODE", {{"REV_CODE", "0120"}, {"REV_DESC", "ROOM & BOARD SEMI-PRIVATE"}});
  AddTypedRow("REVL", {{"REVL_LOB", "MCA"}, {"REVL_REVCD", "0120"}, {"REVL_TOB", "11"}});
  LobDescriptionForm places(codes::assignments::PosMember(), "POS");
  LobDescriptionForm modifiers(codes::assignments::ModMember(), "MOD");
  ModifierAssignmentForm modifierAssignments;
  RevenueAssignmentForm revenueAssignments;
  for (TypedForm* form : std::initializer_list<TypedForm*>{&places, &modifiers, &modifierAssignments, &revenueAssignments}) {
    SCOPED_TRACE(form->Table());
    testing::CheckTypedFields(*form, 1, ui);
  }
  core::core().settings.AllowUB92RateAndHcpcsRequired = false;
}

// Descriptions pasted as a spreadsheet gives them (a line break inside and
// after the cell): the code-table dialogs store them on one line.
TEST_F(TypedFieldsOfEveryForm, PastedTextsAreStoredOnOneLine) {
  AddRow("CAREASON", {{"CARC_CODE", "45"}, {"CARC_SORT", "        45"}, {"CARC_DESC", "CHARGE EXCEEDS FEE"}});
  AddTypedRow("POS", {{"POS_CODE", "11"}, {"POS_DESC", "OFFICE"}});
  CodeTableForm reasons("CAREASON", codes::ansi::MaintainCasReasonCodes);
  testing::CheckPastedTexts(reasons, 1, ui, {{"CARC_DESC", "CHARGE EXCEEDS\r\nFEE\r\n", "CHARGE EXCEEDS FEE"}});
  LobDescriptionForm places(codes::assignments::PosMember(), "POS");
  testing::CheckPastedTexts(places, 1, ui, {{"POS_DESC", "OFFICE\tVISIT\n", "OFFICE VISIT"}});
}

// A two-digit year typed into a dialog's date edit is expanded by the form
// helper and the caret moves on; 19 and 20 may begin a four-digit year.
TEST_F(TypedFieldsOfEveryForm, TwoDigitYearsInTheDialogs) {
  AddRow("CAREASON", {{"CARC_CODE", "45"}, {"CARC_SORT", "        45"}, {"CARC_DESC", "CHARGE EXCEEDS FEE"}});
  const struct {
    const char* keys;
    const char* shown;
    bool movesOn;
  } cases[] = {{"010203", "01/02/2003", true}, {"010270", "01/02/1970", true}, {"010220", "01/02/20", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    codes::frame::SetListWindowExec([&](codes::frame::CodeListWindow& w) {
      w.ExecEditDialog = [&](codes::frame::CodeUpDialog& d) {
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QApplication::processEvents();
        auto* effective = d.findChild<dbaccess::TCBDateEdit*>("cbdCasReasonEffDt");
        effective->setFocus();
        effective->setCursorPosition(0);
        QTest::keyClicks(effective, QString::fromLatin1(c.keys));
        EXPECT_EQ(QString::fromLatin1(c.shown), effective->text());
        EXPECT_EQ(!effective->hasFocus(), c.movesOn);
        return int(QDialog::Rejected);
      };
      w.BtnUpdateClick();
      return int(QDialog::Rejected);
    });
    codes::ansi::MaintainCasReasonCodes();
  }
}

// The charge edit is a number edit to the form helper: complete when its
// width is filled, as wide as its field.
TEST_F(TypedFieldsOfEveryForm, TheChargeMovesOnWhenItsFieldIsFull) {
  AddRow("HCPCS", {{"HCPCS_CODE", "99213"}, {"HCPCS_DESC", "OFFICE VISIT EST LOW"}});
  AddTypedRow("CHGMAST", {{"CM_CODE", "99213"}, {"CM_DESC", "OFFICE VISIT"}, {"CM_CHARGE", "123456.78"}});
  bool ran = false;
  codes::frame::SetListWindowExec([&](codes::frame::CodeListWindow& list) {
    auto& w = dynamic_cast<codes::TfrmChargesMasterList&>(list);
    w.ExecChgMastDialog = [&](codes::TfrmChgMasterEdit& d) {
      ran = true;
      d.show();
      d.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      EXPECT_EQ(d.cbnCharge->Text(), " 123456.78");
      d.cbnCharge->setFocus();
      QApplication::processEvents();
      QTest::keyClicks(d.cbnCharge, QStringLiteral("99.5"));
      EXPECT_TRUE(d.cbnCharge->hasFocus());
      d.cbnCharge->setFocus();
      d.cbnCharge->selectAll();
      QTest::keyClicks(d.cbnCharge, QStringLiteral("1234567.89"));
      EXPECT_FALSE(d.cbnCharge->hasFocus());
      return int(QDialog::Rejected);
    };
    w.BtnUpdateClick();
    return int(QDialog::Rejected);
  });
  codes::MaintainChargesMaster();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace reference
