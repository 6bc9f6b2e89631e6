// The 270 prepare set-up window over real tables: drawn idle and done, the
// missing default submitter, and a whole run started from its button.
#include "eligibility/prepare/qt/prepare_ansi270_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "core/core_state.h"
#include "core/sharedtables/main_database_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace eligibility::qt {
namespace {

// Builds a small database on disk and points the global core at it, because the window is
// constructed from core::core(). Messages and questions go to the base fixture's ui, which records
// their texts and supplies the answers.
class PrepareAnsi270Window : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is created.
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Submitters", "Payers", "Institutional Eligibility Requests",
                  "Institutional Eligibility Request Lines"});
    WriteLobFile("bclob.ctl", {"MCA", "BC"});
    common::ResetLobInfoCaches();
    core::core().folders = c->folders;
    core::core().environment.programPath = c->environment.programPath;
    core::core().CodeBaseSession = engine.Handle();
    // The run leaves its process table BCELIGPR.DBF in this folder.
    std::filesystem::create_directories(install + "private");
    // copy_file throws if the target exists, so the install folder has to be new for each test.
    std::filesystem::copy_file(KESTR_RWTBXELG, install + "RWTBXELG.so");
    AddRow("PAYER", {{"PAYID", "04412"}, {"PAYLOB", "MCA"}, {"PAYFULDESC", "MEDICARE PART A"}});
  }
  // The global core must let go of the engine handle and folders before the base class takes them
  // down.
  void TearDown() override {
    core::core().folders = {};
    core::core().environment.programPath.clear();
    core::core().CodeBaseSession = 0;
    MainDatabase::TearDown();
  }
  static void Grab(QWidget& w, const char* name) {
    const std::filesystem::path out = kestr::testing::kTestOutputDir;
    std::filesystem::create_directories(out);
    EXPECT_TRUE(w.grab().save(QString::fromStdString((out / name).string())));
  }
  // A request row numbered 1, written through the engine (the number is numeric).
  void addRequest(const core::testing::FieldValues& values) {
    // Auto-open makes d4open open the production index with the table, so that the append also
    // updates its tags. The session's former setting is put back straight after.
    const int autoOpen = code4autoOpen(engine.Handle(), 1);
    const DATA4 d = d4open(engine.Handle(), (data + "BCELGRQ.DBF").c_str());
    code4autoOpen(engine.Handle(), autoOpen);
    ASSERT_NE(d, 0u);
    ASSERT_NE(d4index(d, nullptr), 0u);
    ASSERT_EQ(d4appendStart(d, 0), 0);
    d4blank(d);
    f4assignLong(d4field(d, "E_REQNUM"), 1);
    for (const auto& [field, value] : values) f4assign(d4field(d, field), value.c_str());
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }
  template <class T>
  static T* child(QWidget& w, const char* name) {
    // The name is the widget's Qt object name; a mismatch is reported here with the name that was
    // looked for.
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

// No SUBMIT row is added, so the checks run on first show find no submitter: the window still
// opens, but with Prepare disabled.
TEST_F(PrepareAnsi270Window, WithoutADefaultSubmitterPrepareIsDisabled) {
  TfrmPrepareAnsi270 window(core::core(), true);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Institutional Eligibility/Benefit Request Prepare"));
  EXPECT_FALSE(child<QPushButton>(window, "BtnPrepare")->isEnabled());
  const auto texts = ui.texts();
  ASSERT_FALSE(texts.empty());
  // rfind with position 0 matches at the start only, so this tests the beginning of the message
  // and leaves its remaining wording free.
  EXPECT_EQ(texts.back().rfind("The Submitter file is missing or empty", 0), 0u);
}

TEST_F(PrepareAnsi270Window, ARunFromThePrepareButton) {
  AddRow("SUBMIT", {{"S_TYPE", "U"}, {"S_ID", "SUB"}, {"S_TESTPROD", "P"}, {"S_SUBERRS", "N"}});
  // The LOB and source ID match the payer row from SetUp and the LOB picked below, so the run has
  // exactly one request to process.
  addRequest({{"E_LOCATION", "EL"}, {"E_STATUS", "CLN"}, {"E_LOB", "MCA"},
                     {"E_ISID01", "04412"}, {"E_IRID01", "1234567893"}, {"E_IRIDQ01", "XX"},
                     {"E_IRORGNM", "CLINIC"}, {"E_SBID01", "123456789A"}, {"E_SBLNAME", "DOE"},
                     {"E_SBFNAME", "JANE"}, {"E_PCN", "PCN1"}});
  TfrmPrepareAnsi270 window(core::core(), true);
  window.show();
  QApplication::processEvents();
  auto* lob = child<QComboBox>(window, "cbLOB");
  auto* payer = child<QComboBox>(window, "cbPayer");
  EXPECT_EQ(lob->itemText(0), QStringLiteral("<< All >>"));
  EXPECT_FALSE(payer->isEnabled());
  // Entry 0 is << All >>, so 1 is the first LOB of bclob.ctl. The change signal fills the payer
  // box before the call returns, giving two entries: the general one and 04412.
  lob->setCurrentIndex(1);  // MCA
  EXPECT_TRUE(payer->isEnabled());
  ASSERT_EQ(payer->count(), 2);
  EXPECT_EQ(payer->itemText(1), QStringLiteral("04412 - MEDICARE PART A"));
  Grab(window, "TfrmPrepareAnsi270-idle.png");

  // Queued before the click, because the question comes up while the run is being started.
  ui.answerNext(platform::ModalResult::ok);  // Ready to prepare?
  QTest::mouseClick(child<QPushButton>(window, "BtnPrepare"), Qt::LeftButton);
  auto* cancel = child<QPushButton>(window, "BtnCancel");
  // The click doesn't wait for the run's end, so events are processed until the Cancel button
  // turns into Close, for at most 60 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->text() == QStringLiteral("&Close"); }, 60000));
  // Fatal, so that a run that timed out isn't checked for results it hasn't produced.
  ASSERT_EQ(cancel->text(), QStringLiteral("&Close"));
  EXPECT_TRUE(child<QPushButton>(window, "BtnViewResults")->isVisible());
  EXPECT_FALSE(child<QPushButton>(window, "BtnViewErrors")->isVisible());
  EXPECT_FALSE(child<QPushButton>(window, "BtnPrepare")->isVisible());
  EXPECT_EQ(child<QLabel>(window, "lblProgress")->text(),
            QStringLiteral("Eligibility/benefit request complete (1 request processed)"));
  EXPECT_EQ(window.Request().Lob.Get(), "MCA");
  // Agrees with the submitter's S_TESTPROD of P.
  EXPECT_EQ(window.Request().TestSubmission, 0);
  EXPECT_TRUE(std::filesystem::exists(server + "BCREQ270.DAT"));
  EXPECT_TRUE(std::filesystem::exists(install + "private/BCELIGPR.DBF"));
  const auto texts = ui.texts();
  EXPECT_EQ(texts.back(), "The eligibility/benefit request prepare operation has completed successfully.");
  Grab(window, "TfrmPrepareAnsi270-done.png");
}

}  // namespace
}  // namespace eligibility::qt
