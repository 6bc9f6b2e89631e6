// The demo's claims through a processing run with the claim forms' real
// windows (offscreen) and the demo's rule base, as a new user starts it from
// either claims menu: what the dialog counts and what the claims keep.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/operations/processing/process_run.h"
#include "claims/payer_select/qt/sub_payer_select_form.h"
#include "claims/operations/processing/qt/process_progress_dialog.h"
#include "claims/operations/processing/tests/demo_processing_fixture.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/form/qt/claim_form_1500_qt.h"
#include "core/neighbour_services.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_engine_services.h"
#include "edits/reference_tables.h"
#include "platform/qtgui/test_app.h"
#include "core/control_lists.h"

namespace claims::operations::processing {
namespace {

// Field of every row of a demo table, by claim number.
std::map<long, std::string> Column(const char* alias, const char* field) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  std::map<long, std::string> all;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) all[t.FieldAsInteger("CLAIM")] = t.FieldAsString(field);
  t.Close();
  return all;
}

// Changes the rows of a demo table that match.
void Change(const char* alias, const std::function<bool(dbaccess::TCBTable&)>& change) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  for (t.GoTop(); !t.Eof(); t.Skip(1))
    if (t.RecordLock()) {
      if (change(t)) t.FlushRecord();
      t.Unlock();
    }
  t.Close();
}

std::string Messages(const TProcessClaimRecord& claim) {
  std::string all;
  for (const edits::TEditValidationRecord& e : claim.Errors) all += e.Messages + "\n";
  return all;
}

// Both claim forms installed as the program installs them, and the
// processing entry points.
class DemoRun : public testing::DemoInstallation {
 protected:
  explicit DemoRun(bool institutional)
      : DemoInstallation(institutional ? core::kSharedBCClaim : core::kSharedBSClaim), institutional_(institutional) {}
  void SetUp() override {
    platform::testing::testApp();
    DemoInstallation::SetUp();
    saved_ = core::core().settings;
    // The professional attachment triggers, as the program loads them at its start.
    ASSERT_TRUE(core::LoadAttachmentTriggers());
    institutional::form::qt::InstallInstitutionalClaimForm();
    professional::form::qt::InstallProfessionalClaimForm();
    qt::InstallClaimProcessing();
  }
  void TearDown() override {
    institutional::ClaimEntry::FreeClaim();
    institutional::ClaimEntry::SetClaimFormFactory({});
    professional::ClaimEntry::FreeClaim();
    professional::ClaimEntry::SetClaimFormFactory({});
    core::core().settings = saved_;
    core::FreeAttachmentTriggers();
    DemoInstallation::TearDown();
  }
  const ProcessingKind& Kind() const { return institutional_ ? InstitutionalProcessing() : ProfessionalProcessing(); }
  const char* Header() const { return institutional_ ? "BCCLAIM" : "BSCLAIM"; }
  // The rule cache is built as the engine opens: settings that change how
  // rules count take effect at the next open.
  void ReopenEditEngine() {
    edits::CloseEditEngine();
    edits::OpenEditEngine("");
  }

  // P&rocess Claims from the claims menu with error details: the dialog,
  // OK to its question, the run. The claims the run handed on, by number.
  std::map<long, TProcessClaimRecord> ProcessFromTheDialog(qt::TfrmProcessProgress& dialog) {
    dialog.show();
    ui.answerNext(platform::ModalResult::ok);
    QTest::mouseClick(dialog.BtnProcess, Qt::LeftButton);
    EXPECT_EQ(ui.texts().back(), "The claim processing operation has completed successfully.");
    std::map<long, TProcessClaimRecord> run;
    for (const TProcessClaimRecord& claim : dialog.Info.Claims) run[claim.ClaimNumber] = claim;
    return run;
  }

  core::Settings saved_;
  bool institutional_;
};

// One claim kind of the demo and its README promises.
struct DemoKind {
  bool institutional;
  long clean, withErrors;  // the two waiting copies
  long savedWithErrors;    // a claim with errors, not waiting
  long withCob;            // a claim with its COB panels on
};

class DemoProcessingRun : public DemoRun, public ::testing::WithParamInterface<DemoKind> {
 protected:
  DemoProcessingRun() : DemoRun(GetParam().institutional) {}
};

TEST_P(DemoProcessingRun, TheDialogCountsTheWaitingClaimsAsTheReadmeSays) {
  const DemoKind k = GetParam();
  qt::TfrmProcessProgress dialog(Kind(), false, true);
  std::map<long, TProcessClaimRecord> run = ProcessFromTheDialog(dialog);
  const std::map<long, std::string> statuses = Column(Header(), "STATUS");
  ASSERT_TRUE(run.count(k.clean) && run.count(k.withErrors));
  EXPECT_EQ(run[k.clean].Outcome, kOutcomeClean) << Messages(run[k.clean]);
  EXPECT_EQ(statuses.at(k.clean), "CLN");
  EXPECT_TRUE(run[k.clean].Errors.empty()) << Messages(run[k.clean]);
  EXPECT_EQ(run[k.withErrors].Outcome, kOutcomeFatal) << Messages(run[k.withErrors]);
  EXPECT_EQ(statuses.at(k.withErrors), "ERF");
  EXPECT_EQ(Messages(run[k.withErrors]), k.institutional ? "Type of bill 13 must have three characters.\n"
                                                          : "The patient control number is required.\n");
  // A non-interactive run leaves an unprocessed claim with only non-fatal
  // errors unprocessed, and marks one with fatal errors.
  for (const auto& [number, claim] : run) {
    SCOPED_TRACE("claim " + std::to_string(number) + "\n" + Messages(claim));
    const std::string& status = statuses.at(number);
    switch (claim.Outcome) {
      case kOutcomeClean:
        EXPECT_EQ(status, "CLN");
        break;
      case kOutcomeNonFatal:
        EXPECT_EQ(status, "UNP");
        break;
      case kOutcomeFatal:
        EXPECT_EQ(status, "ERF");
        break;
      default:
        ADD_FAILURE() << "not processed";
    }
  }
  // What the dialog shows adds up to what the run did.
  const qt::ProgressPanel& panel = dialog.PanelProgressWithDetails;
  EXPECT_EQ(panel.Label->text(), "Claim processing complete.");
  EXPECT_EQ(panel.Counts[0]->text().toInt(), dialog.Info.CleanCount);
  EXPECT_EQ(panel.Counts[3]->text(), "0") << "every waiting claim was processed";
  EXPECT_TRUE(dialog.BtnViewResults->isVisible());
  EXPECT_TRUE(dialog.BtnViewErrors->isVisible());
}

TEST_P(DemoProcessingRun, TheUnattendedRunShowsNoBoxAndLeavesTheWaitingClaimsValidated) {
  const DemoKind k = GetParam();
  // As the scheduler calls it: all lines of business, no dialog.
  const auto run = k.institutional ? core::ExecuteUB92ClaimProcessing : core::Execute1500ClaimProcessing;
  ASSERT_TRUE(run("", false, true, false, false));
  const std::map<long, std::string> statuses = Column(Header(), "STATUS");
  EXPECT_EQ(statuses.at(k.clean), "CLN");
  EXPECT_EQ(statuses.at(k.withErrors), "ERF");
  EXPECT_EQ(statuses.at(k.savedWithErrors), "ERR") << "without reprocessing the error claims stay as they were";
  EXPECT_TRUE(ui.texts().empty()) << "whatever the validation says goes to the log";
}

TEST_P(DemoProcessingRun, ARunLetsGoOfWhatItsClaimsHeldOpen) {
  const DemoKind k = GetParam();
  const auto kept = [] {
    std::string tables;
    for (const int kind : {edits::kRefPatient, edits::kRefPayer, edits::kRefCodes})
      if (edits::EditReferenceTableKept(kind)) tables += std::string(edits::EditReferenceAlias(kind)) + " ";
    return tables;
  };
  const int engineOpen = edits::EditEngineOpenCount();
  // A claim validated on its own keeps the rules' tables open for the next.
  edits::TEditValidationList list;
  const auto process = k.institutional ? institutional::ClaimEntry::ProcessClaim : professional::ClaimEntry::ProcessClaim;
  process(k.savedWithErrors, false, &list);
  ASSERT_NE(kept(), "");
  // The run starts without them and ends without them.
  std::string keptAtFirstClaim = "not called";
  qt::TfrmProcessProgress dialog(Kind(), false, true);
  dialog.RunEnvironment.processClaim = [&](long number, bool interactive, edits::TEditValidationList* errors) {
    if (keptAtFirstClaim == "not called") keptAtFirstClaim = kept();
    return process(number, interactive, errors);
  };
  ProcessFromTheDialog(dialog);
  EXPECT_EQ(keptAtFirstClaim, "");
  EXPECT_EQ(kept(), "");
  EXPECT_EQ(edits::EditEngineOpenCount(), engineOpen) << "each claim closes the engine it opened";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DemoProcessingRun,
                         ::testing::Values(DemoKind{true, 1007, 1008, 1002, 1009}, DemoKind{false, 7, 8, 2, 3}),
                         [](const ::testing::TestParamInfo<DemoKind>& info) {
                           return std::string(info.param.institutional ? "Institutional" : "Professional");
                         });

// The tabs of the COB pages as the modal claim form shows them.
std::string CobTabs() {
  QWidget* shown = QApplication::activeModalWidget();
  if (!shown) return "no form";
  std::string tabs;
  for (const char* name : {"tabExtPayerPrimaryMedicare", "tabExtPayerSecondaryMedicare", "tabLineCOB"}) {
    auto* page = shown->findChild<QWidget*>(name);
    QTabWidget* pages = nullptr;
    for (QWidget* w = page ? page->parentWidget() : nullptr; w && !pages; w = w->parentWidget())
      pages = qobject_cast<QTabWidget*>(w);
    tabs += pages && pages->isTabVisible(pages->indexOf(page)) ? '1' : '0';
  }
  return tabs;
}

TEST_P(DemoProcessingRun, AClaimWithCobShowsItsCobTabsAtEveryOpenOfTheKeptForm) {
  const DemoKind k = GetParam();
  const auto show = k.institutional ? institutional::ClaimEntry::ShowClaim : professional::ClaimEntry::ShowClaim;
  std::vector<std::string> seen;
  // The claim with COB, one without, the claim with COB again, read-only
  // as the list opens a claim the user may not change.
  for (const long claim : {k.withCob, k.clean, k.withCob}) {
    QTimer::singleShot(0, [&seen] {
      seen.push_back(CobTabs());
      if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
    EXPECT_TRUE(show(claim, true, false, false, false, false, nullptr));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"111", "000", "111"}));
}

class DemoProcessingUB92 : public DemoRun {
 protected:
  DemoProcessingUB92() : DemoRun(true) {}
};

// Drives the modal windows of one ShowClaim as a user does: Save in the
// claim form, OK in the submission payer dialog, any other box closed. The
// titles of the windows met, in order, once each.
class ModalDriver {
 public:
  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    timer_.start();
  }
  std::vector<std::string> met;

 private:
  // Each window is answered once, from the event loop, so that the driver
  // also sees the windows the answer opens. A window that stays is closed.
  void step() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (handled_.count(modal)) {
      if (++waited_ > 200) modal->close();
      return;
    }
    handled_.insert(modal);
    QObject::connect(modal, &QObject::destroyed, &timer_, [this, modal] { handled_.erase(modal); });
    waited_ = 0;
    met.push_back(modal->windowTitle().toStdString());
    QTimer::singleShot(0, modal, [modal] {
      if (auto* ok = modal->findChild<QPushButton*>("BtnOK"); ok && modal->windowTitle() == "Submission Payer Selection") {
        ok->click();
      } else if (auto* save = modal->findChild<QPushButton*>("BtnSave")) {
        // A claim saved clean opens outside edit mode: a typed change puts it there.
        if (auto* record = modal->findChild<QLineEdit*>("MedRec"); record && !save->isEnabled()) {
          record->setFocus();
          QTest::keyClicks(record, "A");
        }
        QTest::mouseClick(save, Qt::LeftButton);
      } else {
        modal->close();
      }
    });
  }
  QTimer timer_;
  std::set<QWidget*> handled_;
  int waited_ = 0;
};

TEST_F(DemoProcessingUB92, EveryLoadOfAClaimWithTwoCandidatesAsksForItsSubmissionPayer) {
  payer_select::InstallSubPayerSelectDialog();
  // Claim 1007 (clean once processed) with Medicare as its second payer too.
  ASSERT_EQ(institutional::ClaimEntry::ProcessClaim(1007, false, nullptr), kOutcomeClean);
  Change("BCCPAYER", [](dbaccess::TCBTable& t) {
    if (t.FieldAsInteger("CP_CLAIM") != 1002) return false;
    t.ReplaceInteger("CP_CLAIM", 1007);
    t.ReplaceString("CP_PAYSEQ", "02");
    t.ReplaceString("CP_PAYID", "04412");
    t.ReplaceString("CP_PAYLOB", "MCA");
    return true;
  });
  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE("open " + std::to_string(open));
    ModalDriver driver;
    ui.clear();
    EXPECT_TRUE(institutional::ClaimEntry::ShowClaim(1007, false, false, false, false, false, nullptr));
    EXPECT_EQ(driver.met, (std::vector<std::string>{"Institutional Claim Form", "Submission Payer Selection"}));
    EXPECT_EQ(Column("BCCLAIM", "C_PAYER_S").at(1007), "01");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{});
  }
}

TEST_F(DemoProcessingUB92, SaveWithErrorsIsTracedInDebugMode) {
  core::core().settings.EnableClaimEditErrorAutoDisplay = false;
  // Claim 1002 with a non-fatal error: a line without units.
  Change("BCLINES", [](dbaccess::TCBTable& t) {
    if (t.FieldAsInteger("CLAIM") != 1002) return false;
    t.ReplaceFloat("L_UNITS", 0);
    return true;
  });
  // Debug mode from the first open on: its open checks run on the form's opened tables.
  core::core().settings.EnableDatabaseDebugMode = true;
  bool savedWith = false;
  QTimer::singleShot(0, [&savedWith] {
    QWidget* form = QApplication::activeModalWidget();
    ASSERT_NE(form, nullptr);
    auto* record = form->findChild<QLineEdit*>("MedRec");
    record->setFocus();
    QTest::keyClicks(record, "A");
    QTest::mouseClick(form->findChild<QPushButton*>("BtnSave"), Qt::LeftButton);
    auto* with = form->findChild<QPushButton*>("BtnSaveWithErrors");
    ASSERT_TRUE(with && with->isVisible()) << "the line without units is a non-fatal error";
    QTest::mouseClick(with, Qt::LeftButton);
    QApplication::processEvents();
    savedWith = !form->isVisible();
    if (form->isVisible()) form->close();
  });
  EXPECT_TRUE(institutional::ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
  EXPECT_TRUE(savedWith);
  EXPECT_EQ(Column("BCCLAIM", "STATUS").at(1002), "ERR");
  std::ifstream log(core::core().folders.InstallDir + "BCCLMACT.LOG");
  std::vector<std::string> traced;
  for (std::string line; std::getline(log, line);)
    if (line.find("BtnSaveWithErrorsClick") != std::string::npos) traced.push_back(line.substr(line.find(": ") + 2));
  EXPECT_EQ(traced, (std::vector<std::string>{"TfrmClaimEntryUB92.BtnSaveWithErrorsClick: Enter\r",
                                              "TfrmClaimEntryUB92.BtnSaveWithErrorsClick: Exit\r"}));
}

TEST_F(DemoProcessingUB92, InformationalFindingsAloneLeaveAWaitingClaimClean) {
  // The demo's NCCI pairs hold 99213 with 99214: two such lines of one day on
  // claim 1007, reported as information only.
  core::core().settings.EnableUB92NcciEdits = true;
  core::core().settings.ReportUB92NcciEditsAsInformational = true;
  ReopenEditEngine();
  Change("BCLINES", [](dbaccess::TCBTable& t) {
    if (t.FieldAsInteger("CLAIM") != 1007 || t.FieldAsInteger("LINE") == 1) return false;
    t.ReplaceString("L_HCPCS", t.FieldAsInteger("LINE") == 2 ? "99213" : "99214");
    t.ReplaceDate("L_SERVDATE", platform::delphi::EncodeDate(2026, 1, 2));
    t.ReplaceDate("L_SERVTHRU", platform::delphi::EncodeDate(2026, 1, 2));
    return true;
  });
  qt::TfrmProcessProgress dialog(Kind(), false, true);
  std::map<long, TProcessClaimRecord> run = ProcessFromTheDialog(dialog);
  ASSERT_TRUE(run.count(1007));
  const TProcessClaimRecord& claim = run[1007];
  ASSERT_FALSE(claim.Errors.empty()) << "the pair is reported";
  for (const edits::TEditValidationRecord& e : claim.Errors) EXPECT_TRUE(e.IsInfo) << e.Messages;
  EXPECT_EQ(claim.Outcome, kOutcomeClean);
  EXPECT_EQ(Column("BCCLAIM", "STATUS").at(1007), "CLN");
}

TEST_F(DemoProcessingUB92, ARunKeepsTheErrorsItFoundWithTheClaimWhenTheSiteAsks) {
  core::core().settings.SaveUB92EditErrorsWithClaim = true;
  qt::TfrmProcessProgress dialog(Kind(), false, true);
  ProcessFromTheDialog(dialog);
  const std::map<long, std::string> errors = Column("BCCLAIM", "ERROR_CD");
  EXPECT_NE(errors.at(1008).find("Type of bill 13 must have three characters."), std::string::npos)
      << errors.at(1008);
  EXPECT_EQ(errors.at(1007), "");
}

}  // namespace
}  // namespace claims::operations::processing
