// The professional form opened through the program's entry points, as the
// claim list, the claim menu and the processing run open it: the installed
// form over real tables, keyed with real key events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "claims/document/testing/lob_control_file.h"
#include "claims/document/testing/stored_where.h"
#include "claims/error_display/error_list_button.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "claims/save/edit_status.h"
#include "core/create_tables.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "platform/qtgui/window_activation.h"

namespace claims::professional::form::qt::testing_support {

using namespace claims::professional::document::testing_support;

// The program's professional entry points open the installed form over the
// installed tables, which hold no claim yet.
class ProgramForm : public DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    addRow("UTILMAST", {{"ID_7", "700"}});
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSClaim));
    core::Core& program = core::core();
    program.folders = c->folders;
    program.CodeBaseSession = core::SharedTable(core::kSharedBSClaim)->EngineHandle();
    program.SessionUserID = "DEMO";
    InstallProfessionalClaimForm();
  }
  void TearDown() override {
    claims::professional::ClaimEntry::FreeClaim();
    claims::professional::ClaimEntry::SetClaimFormFactory({});
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    program.SessionUserID.clear();
    DocumentTest::TearDown();
  }
};

// The same with claim 5 stored, in error, with one line.
class ProgramEntry : public ProgramForm {
 protected:
  void SetUp() override {
    ProgramForm::SetUp();
    addRow("BSCLAIM", {{"CLAIM", "5"}, {"STATUS", "ERR"}, {"C_PCN", "DEMO0003"}});
    addRow("BSLINES", {{"CLAIM", "5"}, {"LINE", "1"}, {"L_HCPCS", "99214"}});
  }
  // Runs while the form is shown: what it saw, then Cancel.
  void whileShown(std::function<void(TfrmClaimEntry1500&)> look) {
    QTimer::singleShot(0, [look] {
      auto* form = dynamic_cast<TfrmClaimEntry1500*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no claim form shown";
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      look(*form);
      QTest::mouseClick(qobject_cast<QPushButton*>(form->view().widget("BtnClose")), Qt::LeftButton);
    });
  }
};

// A claim keyed through the program's entry points, saved, opened again and
// cancelled, as the claim list and the claim menu's entry loop drive the form.
class ProgramSession : public ProgramEntry {
 protected:
  void SetUp() override {
    ProgramEntry::SetUp();
    claims::document::testing_support::WriteLobControlFile(data, false, {{"MCB", 12}});
    core::core().ProcessingRunCancelled = false;
    addRow("BSCLAIM", {{"CLAIM", "6"}, {"STATUS", "ERR"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"},
                       {"C_PCN", "KEYED006"}, {"C_PATLNAME", "SMITH"}, {"MEDIA", "P"}});
    addRow("BSCPAYER", {{"CP_CLAIM", "6"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "04412"}, {"CP_PAYLOB", "MCB"}});
    // The second payer with its ID: the blank masked fields of its panel
    // read as data until the masks are read without their literals.
    addRow("BSCPAYER", {{"CP_CLAIM", "6"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "62308"}, {"CP_PAYLOB", "COM"}});
    addRow("BSLINES", {{"CLAIM", "6"}, {"LINE", "1"}, {"L_FROM", "20261201"}, {"L_HCPCS", "99213"},
                       {"L_CHARGES", "100"}, {"L_UNITS", "1"}});
  }
  void TearDown() override {
    claims::error_display::ProgramErrorListWindow() = {};
    core::core().ProcessingRunCancelled = false;
    ProgramEntry::TearDown();
  }
  // Runs work once the modal form shows; a form still open after it is
  // closed with its changes abandoned.
  void whenShown(std::function<void(TfrmClaimEntry1500&)> work) {
    QTimer::singleShot(0, [this, work] {
      auto* form = dynamic_cast<TfrmClaimEntry1500*>(QApplication::activeModalWidget());
      if (!form) {
        ADD_FAILURE() << "no claim form shown";
        return;
      }
      // The error list is a modal window of its own (the form installs it):
      // its texts count as told.
      claims::error_display::ProgramErrorListWindow() = [this](const edits::TEditValidationList& list) {
        std::string texts;
        for (std::size_t i = 0; i < list.size(); ++i) texts += list[i].Messages + "\n";
        ui.message(texts, platform::MessageKind::error, "error list");
        return -1;
      };
      EXPECT_TRUE(platform::testing::activateAsWindowManager(form));
      work(*form);
      QApplication::processEvents();
      if (form->isVisible()) {
        ADD_FAILURE() << "the form stayed open";
        ui.answerNext(platform::ModalResult::yes);
        QTest::mouseClick(form->view().widget("BtnClose"), Qt::LeftButton);
      }
    });
  }
  static void type(TfrmClaimEntry1500& form, const char* page, const char* control, const char* text) {
    form.view().showPage(page);
    ASSERT_TRUE(form.view().setFocus(control));
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(form.view().widget(control));
    ASSERT_NE(edit, nullptr) << control;
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  static void click(TfrmClaimEntry1500& form, const char* button) {
    QTest::mouseClick(form.view().widget(button), Qt::LeftButton);
    QApplication::processEvents();
  }
  int abandonQuestions() const {
    int n = 0;
    for (const platform::RecordedCall& call : ui.calls())
      if (call.type == platform::RecordedCall::Type::confirm && call.text == claims::save::kAbandonChanges) {
        ++n;
        EXPECT_EQ(call.defaultButton, platform::Button::no) << "Enter on the question would discard the edit";
      }
    return n;
  }
  // The live header rows of claim n, read by another handle.
  int liveClaims(long n) {
    const DATA4 d = d4open(other, (data + "BSCLAIM").c_str());
    int rows = 0;
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (!d4deleted(d) && f4long(d4field(d, "CLAIM")) == n) ++rows;
    d4close(d);
    return rows;
  }
  std::string storedOf(long claim, const char* field) { return storedWhere("BSCLAIM", "CLAIM", claim, field); }
  // The trimmed value of field in the first live row of a table whose
  // keyField holds n (the first payer's, the first line's), read by another
  // handle.
  std::string storedWhere(const char* alias, const char* keyField, long n, const char* field) {
    return ::claims::document::testing_support::StoredWhere(other, data, alias, keyField, n, field);
  }
};

}  // namespace claims::professional::form::qt::testing_support
