// The institutional claim form's window offscreen over real tables, and the
// program's entry points over a stored claim: the fixtures of the window tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/document/testing/stored_where.h"
#include "claims/framework/cycle/claim_kind.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/save/edit_status.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/window_activation.h"

namespace claims::institutional::form::qt::testing_support {

constexpr long kClaim = 77;

class ClaimFormWindow : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    // The reference files the header handlers read.
    CreateTables({"System Counters", "Edit Rules", "Field Hints", "Patients", "Payers", "Institutional Providers"});
    addRow("UTILMAST", {{"ID_3", "500"}});
    c->SessionUserID = "CLERK1";
    form = std::make_unique<TfrmClaimEntryUB92>(*c, ui);
    form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  }
  void TearDown() override {
    if (form && form->logic().session()) form->UnInitializeForm(session, false);
    form.reset();
    DocumentTest::TearDown();
  }
  void show() {
    form->logic().FormShow();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
  }
  std::map<std::string, std::string> files() {
    for (dbaccess::TCBTable* t : form->logic().document().tables.All())
      if (t->IsOpen()) t->Flush();
    return snapshot();
  }
  // Types into the focused field and leaves it with Tab, as a clerk does
  // when the field, typed full, did not move on by itself.
  void type(const char* text) {
    QWidget* field = QApplication::focusWidget();
    QTest::keyClicks(field, text);
    QApplication::processEvents();
    if (QApplication::focusWidget() != field) return;
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
  }
  std::string focused() { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : ""; }

  std::unique_ptr<TfrmClaimEntryUB92> form;
  framework::ClaimSession session;
};

// The program's entry points over a stored claim with one line, the form
// driven through its window as the claim list opens it.
class ProgramEntry : public ClaimFormWindow {
 protected:
  void SetUp() override {
    ClaimFormWindow::SetUp();
    form.reset();
    core::Core& program = core::core();
    folders_ = program.folders;
    program.folders = c->folders;
    program.SessionUserID = "DEMO";
    program.CancelProcessRunRequested = false;
    addClaim(1001, {{"STATUS", "ERR"}, {"C_PCN", "DEMO0001"}, {"C_TOTCHGS", "10"}});
    line_ = addRow("BCLINES", {{"CLAIM", "1001"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"},
                               {"L_TOTCHGS", "10"}});
    CreateTables({"Institutional Claim Payments", "Institutional Claim Status History"});
    InstallInstitutionalClaimForm();
    shared_ = std::make_unique<core::SharedTableUse>(framework::InstitutionalClaimKind().SharedSlot);
    program.CodeBaseSession = core::SharedTable(framework::InstitutionalClaimKind().SharedSlot)->EngineHandle();
  }
  void TearDown() override {
    ClaimEntry::FreeClaim();
    ClaimEntry::SetClaimFormFactory(nullptr);
    shared_.reset();
    claims::save::testing_support::EndEditEnvironment(false);
    core::Core& program = core::core();
    program.folders = folders_;
    program.SessionUserID.clear();
    program.CodeBaseSession = 0;
    program.CancelProcessRunRequested = false;
    ClaimFormWindow::TearDown();
  }
  // Runs work once the modal form shows; a form still open after it is
  // closed with its changes abandoned.
  void whileShown(std::function<void(TfrmClaimEntryUB92&)> work) {
    shownWork_ = std::move(work);
    ran_ = false;
    QTimer::singleShot(20, [this] { runWhenShown(); });
  }
  // Types into the first line's total charges and leaves it: the line row is written.
  static void keyLineTotal(TfrmClaimEntryUB92& shown, const char* text) {
    shown.view().showPage("tabLines");
    ASSERT_TRUE(shown.view().setFocus("TotChgs1"));
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(shown.view().widget("TotChgs1"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(shown.logic().editing());
  }
  static void click(TfrmClaimEntryUB92& shown, const char* button) {
    QTest::mouseClick(shown.view().widget(button), Qt::LeftButton);
    QTest::qWait(50);  // the form closes from its event loop
  }
  // The live rows of a table whose field holds n, and their sum of sumField,
  // read by another handle.
  std::pair<int, double> liveRows(const char* alias, const char* field, long n, const char* sumField = nullptr) {
    const DATA4 d = d4open(other, (data + alias).c_str());
    int rows = 0;
    double sum = 0;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
      if (d4deleted(d) || f4long(d4field(d, field)) != n) continue;
      ++rows;
      if (sumField) sum += f4double(d4field(d, sumField));
    }
    d4close(d);
    return {rows, sum};
  }
  // The default button of each abandon question asked.
  std::vector<platform::Button> abandonDefaults() const {
    std::vector<platform::Button> out;
    for (const platform::RecordedCall& call : ui.calls())
      if (call.type == platform::RecordedCall::Type::confirm && call.text == claims::save::kAbandonChanges)
        out.push_back(call.defaultButton);
    return out;
  }

  // Claim 1002, which a save finds clean: a Medicare claim with its payer
  // and one line, the edit run's reference tables empty; extra are further
  // header fields.
  void addCleanClaim(core::testing::FieldValues extra = {}) {
    for (const char* table : claims::save::testing_support::kEditReferenceTables) CreateTables({table});
    claims::save::testing_support::BeginEditEnvironment(*c);
    core::core().SessionUserID = "DEMO";
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    addRow("PAYER", {{"PAYID", "MCR01"}, {"PAYLOB", "MCR"}, {"PAYFULDESC", "MEDICARE"}});
    core::testing::FieldValues header = {{"STATUS", "ERR"}, {"C_LOB", "MCR"}, {"C_PCN", "PCN1002"}, {"C_TOB", "131"},
                          {"C_PATLNAME", "DOE"}, {"C_TOTUNITS", "1"}, {"C_TOTCHGS", "10"}};
    header.insert(header.end(), extra.begin(), extra.end());
    addClaim(1002, header);
    addRow("BCCPAYER", {{"CP_CLAIM", "1002"}, {"CP_PAYSEQ", "01"}, {"CP_ANSICVT", "A"}, {"CP_PAYID", "MCR01"},
                        {"CP_PAYLOB", "MCR"}, {"CP_PAYNAME", "MEDICARE"}, {"CP_CERT", "1EG4TE5MK73"}});
    addRow("BCLINES",
           {{"CLAIM", "1002"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
  }
  // The trimmed value of field in the first live row of a table whose
  // keyField holds n, read by another handle.
  std::string storedWhere(const char* alias, const char* keyField, long n, const char* field) {
    return ::claims::document::testing_support::StoredWhere(other, data, alias, keyField, n, field);
  }

  long line_ = 0;
  bool ran_ = false;

 private:
  void runWhenShown() {
    auto* shown = dynamic_cast<TfrmClaimEntryUB92*>(QApplication::activeModalWidget());
    if (!shown) {
      QTimer::singleShot(20, [this] { runWhenShown(); });
      return;
    }
    ran_ = true;
    EXPECT_TRUE(platform::testing::activateAsWindowManager(shown));
    shownWork_(*shown);
    QApplication::processEvents();
    if (shown->isVisible()) {
      ADD_FAILURE() << "the form stayed open";
      ui.answerNext(platform::ModalResult::yes);
      shown->close();
    }
  }

  core::Folders folders_;
  std::unique_ptr<core::SharedTableUse> shared_;
  std::function<void(TfrmClaimEntryUB92&)> shownWork_;
};

}  // namespace claims::institutional::form::qt::testing_support
