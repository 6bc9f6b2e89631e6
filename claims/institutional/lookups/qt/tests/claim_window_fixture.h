// The institutional claim form's own window over a scratch data folder,
// its lookups answered by recording dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/tests/lookup_fixture.h"
#include "platform/qtgui/test_app.h"

namespace claims::institutional::lookups::testing {

class ClaimWindowTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
  }
  // The window, on the fixture's header table (after the tables exist).
  void makeForm() {
    SetProgramLookupDialogs(dialogs);
    form = std::make_unique<form::qt::TfrmClaimEntryUB92>(*c, ui);
    form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  }
  // Prepares the session's claim and shows the window, active.
  void initializeAndShow() {
    ASSERT_TRUE(form->InitializeForm(session));
    form->logic().FormShow();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    if (form && form->logic().session()) form->UnInitializeForm(session, false);
    form.reset();
    SetProgramLookupDialogs(nullptr);
    DocumentTest::TearDown();
  }

  std::shared_ptr<RecordingDialogs> dialogs = std::make_shared<RecordingDialogs>();
  std::unique_ptr<form::qt::TfrmClaimEntryUB92> form;
  framework::ClaimSession session;
};

}  // namespace claims::institutional::lookups::testing
