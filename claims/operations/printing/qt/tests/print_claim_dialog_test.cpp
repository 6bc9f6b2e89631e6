/*
 * Drives TfrmPrintClaim as a user would, by setting its controls and clicking its buttons, and
 * reads the outcome from the print request, the dialog state and the recorded messages. The dialog
 * tests go through open(), which points the form at the one request of the fixture, so a value
 * left there by one pass of a case table is still there in the next. The last test instead runs
 * the whole print action from a claim list host down to the PDF, with hooks that answer the
 * options dialog and catch the progress window. Hooks and settings outlive a test, so TearDown
 * resets them.
 */
#include "claims/operations/printing/qt/print_claim_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "claims/operations/list/actions/claim_list_action_host.h"
#include "claims/operations/printing/qt/claim_print_forms.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/parties/lookups/party_records.h"

namespace claims::operations::printing::qt {
namespace {

namespace fs = std::filesystem;

class PrintClaimDialogTest : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is built.
    platform::testing::testApp();
    MainDatabase::SetUp();
    // The settings belong to the whole program and the tests overwrite them; TearDown puts this
    // copy back.
    saved = core::core().settings;
    // Two fixed names replace the machine's printers, so the printer test gives the same answer
    // wherever it runs.
    TfrmPrintClaim::SetPrinterNames([] { return std::vector<std::string>{"Front Desk", "Billing Laser"}; });
    request.PrinterName.Set("Front Desk");
    request.PrintSignatureDate = 1;
    request.SignatureDate = platform::delphi::EncodeDate(2026, 12, 17);
  }
  void TearDown() override {
    // These hooks are static and would reach into the next test. The one for the progress window
    // also refers to local variables of a test that is over by now.
    TfrmPrintClaim::SetPrinterNames({});
    QtClaimPrintForms::SetOptionsExec({});
    QtClaimPrintForms::SetProgressShown({});
    core::core().settings = saved;
    MainDatabase::TearDown();
  }
  // The dialog in an option mode, shown and activated.
  std::unique_ptr<TfrmPrintClaim> open(TClaimPrintOptionsMode mode, bool institutional) {
    auto form = std::make_unique<TfrmPrintClaim>();
    // Request and State must be in place before the form is shown, since the option modes start
    // from them. The request is the fixture's own, so a test finds there what Print has written.
    form->State.institutional = institutional;
    form->Request = &request;
    form->ApplyPrintDialogMode(mode);
    form->show();
    // Lets the events queued by show() run, so that a test finds the dialog settled.
    QApplication::processEvents();
    return form;
  }
  void screenshot(QWidget& w, const std::string& name) {
    // Each text that CutTexts returns adds a failure without stopping the test, so one run names
    // them all and the picture is still saved.
    for (const std::string& cut : platform::testing::CutTexts(&w)) ADD_FAILURE() << name << ": " << cut;
    fs::create_directories(kestr::testing::kTestOutputDir);
    w.grab().save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) + "/" + name + ".png"));
  }

  core::Settings saved;
  // Starts zeroed apart from what SetUp fills in. The dialogs only point at it, so it has to
  // outlive them, which a member of the fixture does.
  common::TClaimPrintRequest request{};
};

// The first case is stopped by the payer, the second by its unticked submission option, and PAY01
// with MC passes both tests. A refusal leaves the dialog open with a single message; acceptance
// closes it without one and hands the line of business over in State.
TEST_F(PrintClaimDialogTest, OkIsRefusedWhilePaperPayerOrPayerOptionsAreIncomplete) {
  struct Case {
    const char* payerID;
    const char* payerLOB;
    bool submission;
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {"PAY01", "", true,
       "You must enter or select a valid Payer ID. If this Payer ID is valid for multiple lines of business, perform "
       "a lookup and select the desired Payer record. Clear the Payer ID control to include claims for all payers."},
      {"", "", false,
       "You must check at least one Payer Option selection. Check the 'Submission (standard)' option for standard "
       "claim printing."},
      {"PAY01", "MC", true, nullptr},
  };
  for (const Case& k : cases) {
    ui.clear();
    auto form = open(TClaimPrintOptionsMode::cpomOptionsPaper, false);
    EXPECT_FALSE(form->chkPayerOptionsSubmission->isEnabled());
    EXPECT_TRUE(form->chkPayerOptionsSubmission->isChecked());
    form->cbePayerID->setText(QString::fromLatin1(k.payerID));
    form->cbePayerLOB->setText(QString::fromLatin1(k.payerLOB));
    form->chkPayerOptionsSubmission->setChecked(k.submission);  // disabled for the user, not for a test
    // click() emits its signal before it returns, so the outcome can be read at once. On a
    // disabled button it would do nothing.
    form->BtnPrint->click();
    if (k.refusal) {
      EXPECT_TRUE(form->isVisible());
      EXPECT_EQ(ui.texts(), std::vector<std::string>{k.refusal});
    } else {
      EXPECT_EQ(form->result(), QDialog::Accepted);
      EXPECT_TRUE(ui.texts().empty());
      // Only the last case gets here, hence the fixed value.
      EXPECT_EQ(form->State.payerLOB, "MC");
    }
  }
}

// Both cases bring exactly one message, but they differ in what follows. In the first the choice
// does not hold and Preview stays disabled; in the second the user is only warned, the complete
// image method stays chosen and Preview becomes available.
TEST_F(PrintClaimDialogTest, CompleteImageNeedsAReaderAndEnablesPreview) {
  struct Case {
    const char* readerPath;
    bool staysCompleteImage;
    const char* warningStart;
  } cases[] = {
      {"", false, "This feature requires that the Adobe Acrobat Reader (Version 4.0 or later) be installed"},
      {"/nowhere/ACRORD32", true, "The Adobe Acrobat Reader specified in the 'Misc' tab of the preferences dialog "
                                  "does not appear to be version 4.0 or later."},
  };
  for (const Case& k : cases) {
    ui.clear();
    core::core().settings.AcrobatExePath = k.readerPath;
    // Zero opens the dialog on the pre-printed method, so the click below is a real change. It is
    // set in each pass because the request is shared by all of them.
    request.PrintCode = 0;
    auto form = open(TClaimPrintOptionsMode::cpomOptions, true);
    EXPECT_TRUE(form->rbClaimPrintMethodPrePrinted->isChecked());
    EXPECT_FALSE(form->BtnPreview->isEnabled());
    // click() emits clicked, as a user's choice does; setChecked() would emit only toggled.
    form->rbClaimPrintMethodOverlayed->click();
    // Stops the test when nothing was said, because the next line reads the first message.
    ASSERT_EQ(ui.texts().size(), 1u);
    // With position 0, rfind matches only at the very start, which makes this a test for a prefix.
    EXPECT_EQ(ui.texts()[0].rfind(k.warningStart, 0), 0u) << ui.texts()[0];
    EXPECT_EQ(form->rbClaimPrintMethodOverlayed->isChecked(), k.staysCompleteImage);
    EXPECT_EQ(form->BtnPreview->isEnabled(), k.staysCompleteImage);
  }
}

// Versions count from one and the entries of the box from zero: setting 2 opens on the CMS-1450
// entry, and choosing index 0 puts version 1 into the request. Legacy provider IDs do not go with
// version 1, so the box loses its tick and is locked, and the 1 that the request started with
// becomes 0 on Print.
TEST_F(PrintClaimDialogTest, InstitutionalFormVersionDecidesLegacyIDsAndSignatureCaption) {
  request.PrintLegacyProviderIDs = 1;
  core::core().settings.ClaimPrintFormVersion = 2;
  auto form = open(TClaimPrintOptionsMode::cpomOptions, true);
  EXPECT_EQ(form->cbClaimFormVersion->currentText().toStdString(), "Enhanced CMS-1450 (UB-04) Format");
  EXPECT_TRUE(form->chkAlwaysPrintLegacyProviderIDs->isChecked());
  EXPECT_EQ(form->chkSignatureDate->text().toStdString(), "Override service line 23 creation date");
  EXPECT_FALSE(form->chkIncludeClaimAttachments->isEnabled());
  // A change made by code emits currentIndexChanged but not activated, so the checks that follow
  // would fail if the dialog listened only to the latter.
  form->cbClaimFormVersion->setCurrentIndex(0);
  EXPECT_FALSE(form->chkAlwaysPrintLegacyProviderIDs->isEnabled());
  EXPECT_FALSE(form->chkAlwaysPrintLegacyProviderIDs->isChecked());
  EXPECT_EQ(form->chkSignatureDate->text().toStdString(), "Print signature block date on claims");
  form->BtnPrint->click();
  EXPECT_EQ(static_cast<std::int32_t>(request.FormVersion), 1);
  EXPECT_EQ(request.PrintLegacyProviderIDs, 0);
}

// A configured printer that is not among the installed ones falls back to the default entry at the
// head of the list. That entry is a caption and not a printer name, so what is shown and what
// reaches the request are compared separately.
TEST_F(PrintClaimDialogTest, APrinterThatIsNotInstalledPrintsOnTheDefault) {
  struct Case {
    const char* configured;
    const char* shown;
    const char* inRequest;
  } cases[] = {{"Gone Printer", "<< Use Windows Default Printer >>", ""},
               {"Billing Laser", "Billing Laser", "Billing Laser"}};
  for (const Case& k : cases) {
    // Print in the previous pass has written its own choice into the shared request, so the name
    // is set anew.
    request.PrinterName.Set(k.configured);
    auto form = open(TClaimPrintOptionsMode::cpomOptions, false);
    EXPECT_EQ(form->cbReportPrinter->itemText(0).toStdString(), "<< Use Windows Default Printer >>");
    EXPECT_EQ(form->cbReportPrinter->currentText().toStdString(), k.shown);
    form->BtnPrint->click();
    EXPECT_EQ(request.PrinterName.Get(), k.inRequest);
  }
}

// One payer ID in several lines of business: leaving the box for another
// option opens the look-up; leaving it for Cancel does not.
TEST_F(PrintClaimDialogTest, AnAmbiguousPayerIDForcesTheLookUp) {
  core::core().settings.EnableNonUniqueForcedLookup = true;
  auto form = open(TClaimPrintOptionsMode::cpomOptionsPaper, true);
  int lookups = 0;
  form->RetrievePayer = [](const std::string&, const std::string&, reference::parties::TPayerSelection& p) {
    // True together with Found false is this test's ambiguous ID: the retrieval answers but
    // settles on no payer.
    p.Found = false;
    return true;
  };
  form->SelectPayer = [&](const reference::parties::TPayerSelectionOptions& o, reference::parties::TPayerSelection& p) {
    ++lookups;
    // The look-up has to start at the ID already typed.
    EXPECT_EQ(o.StartPayerID, "PAY01");
    EXPECT_EQ(o.SortOrder, 1);
    p.Found = true;
    p.PayerID = "PAY01";
    // The choice comes back through p, and its line of business must end up in the box beside the
    // payer ID.
    p.LOB = "BC";
    return true;
  };
  form->cbePayerID->setText(QStringLiteral("PAY01"));
  // The handler gets the widget that would receive the focus as an argument, so the test does not
  // depend on real focus changes, which the window system may refuse.
  form->cbePayerIDExit(form->BtnCancel);
  EXPECT_EQ(lookups, 0);
  form->cbePayerIDExit(form->chkIncludePaperErrorClaims);
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(form->cbePayerLOB->text().toStdString(), "BC");
}

// Pins which panels the two option modes show. isVisible() is true only when all parents are
// visible too, so these checks need the shown forms that open() returns.
TEST_F(PrintClaimDialogTest, Screenshots) {
  core::core().settings.AllowClaimPrintFormVersionChanges = true;
  auto institutional = open(TClaimPrintOptionsMode::cpomOptions, true);
  EXPECT_FALSE(institutional->PanelPaperOptions->isVisible());
  EXPECT_FALSE(institutional->PanelProgress->isVisible());
  screenshot(*institutional, "print_claim_options");
  auto paper = open(TClaimPrintOptionsMode::cpomOptionsPaper, false);
  EXPECT_EQ(paper->windowTitle().toStdString(), "Paper Claim Print Options");
  EXPECT_TRUE(paper->PanelPaperOptions->isVisible());
  screenshot(*paper, "print_claim_paper_options");
}

// The least claim list the action can run against: one institutional claim that is both the
// current row and the only checked one and passes every filter. The calls that would redraw or
// requery the list do nothing.
struct Host : list::ClaimListActionHost {
  long current = 0;
  bool IsProfessional() const override { return false; }
  bool Busy() const override { return false; }
  void SetBusy(bool) override {}
  bool ArchiveOpen() const override { return false; }
  bool InArchiveView() const override { return false; }
  std::string ArchiveFolder() const override { return {}; }
  list::ClaimHeaderTable HeaderTable() const override { return list::ClaimHeaderTable::Live(false); }
  list::ClaimTableSwitchCalls TableSwitch() override { return {}; }
  void MarkArchiveChanged() override {}
  bool CurrentRow(long& claim, list::ClaimRowState&) override {
    claim = current;
    return true;
  }
  std::vector<list::CheckedClaim> CheckedClaimsInOrder() const override { return {{current, {}}}; }
  bool ClaimStillPassesFilter(long) override { return true; }
  bool ClaimPassesFilter(long) override { return true; }
  void ClearCheckedClaims() override {}
  void RereadRows() override {}
  void RequeryKeepingPosition(long, bool) override {}
  void SetProgressLabels(const std::string&, const std::string&, const std::string&) override {}
  void ShowCheckedCount(bool) override {}
  void SuspendDisplay(bool) override {}
  void UpdateClaimListActions() override {}
  void FocusGrid() override {}
};

// The whole action on the screen: the options chosen, then the progress
// window, application-modal, naming the claim while the library prints it.
TEST_F(PrintClaimDialogTest, ThePrintRunShowsItsProgressWindow) {
  CreateTables({"Institutional Claims", "Institutional Claim Payers", "Institutional Claim Lines"});
  // The library is looked for in the install folder under this name. Without the link the run
  // would end in a message and no PDF.
  fs::create_symlink(KESTR_RWTBCPRN, install + "RWTBCPRN.so");
  {
    // Lives only in this block, so this table object is gone before the run reads the claim.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCCLAIM");
    t.Open();
    t.AppendStart();
    t.ReplaceFloat("CLAIM", 42);
    t.ReplaceString("STATUS", "CLN");
    t.ReplaceString("LOCATION", "CL");
    t.ReplaceString("MEDIA", "E");
    // These values return in the progress text: MC and 111 as LOB/TOB, and 2500.75 as $2,500.75.
    t.ReplaceString("C_LOB", "MC");
    t.ReplaceString("C_TOB", "111");
    t.ReplaceString("C_PATLNAME", "Jones");
    t.ReplaceString("C_PATFNAME", "Mary");
    t.ReplaceFloat("C_TOTCHGS", 2500.75);
    ASSERT_TRUE(t.AppendEnd());
  }
  // Takes the place of the modal loop, which would wait for a user, and answers with the result
  // that the click has left.
  QtClaimPrintForms::SetOptionsExec([](TfrmPrintClaim& f) {
    f.show();
    QApplication::processEvents();
    f.BtnPrint->click();
    return f.result();
  });
  TfrmPrintClaim* progress = nullptr;
  QtClaimPrintForms::SetProgressShown([&](TfrmPrintClaim& f) {
    EXPECT_EQ(f.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(f.BtnPrint->isVisible());
    // The run owns the window. The address is used only by the message pump, which is called from
    // within the run.
    progress = &f;
  });
  // The run lets messages through after each call: the window as it stands then.
  struct Grab : platform::RecordingInteraction {
    std::function<void()> pending;
    void runPendingMessages() override {
      if (pending) pending();
    }
  } grab;
  std::vector<std::string> seen;
  grab.pending = [&] {
    // Messages may be let through before the progress window exists, when there is nothing to look
    // at yet.
    if (!progress) return;
    seen.push_back(progress->windowTitle().toStdString());
    EXPECT_TRUE(progress->BtnCancel->isEnabled());  // the only payer code is the last
    EXPECT_EQ(progress->lblProgress->text().toStdString(),
              "    LOB/TOB:  MC/111\r\n    PATIENT:  Jones, Mary \r\n    CHARGES:  $2,500.75");
    screenshot(*progress, "print_claim_progress");
  };
  // From here to the end of the test the messages go to grab and not to the fixture's ui.
  platform::ScopedInteraction scope(grab);
  // The program's own state, as the claim list runs it.
  core::Core& program = core::core();
  const core::Folders folders = program.folders;
  const std::string programPath = program.environment.programPath;
  program.folders = c->folders;
  program.environment.programPath = c->environment.programPath;
  struct Restore {
    core::Core& program;
    core::Folders folders;
    std::string path;
    // A destructor does this so that the program's folders come back even when the test is left
    // early; later tests use the same core.
    ~Restore() {
      program.folders = folders;
      program.environment.programPath = path;
    }
  } restore{program, folders, programPath};
  Host host;
  host.current = 42;
  PrintFromClaimList(host, {}, ClaimPrintEntry::CheckedClaims, nullptr);
  // A single entry means that messages were let through once while the window was up: one claim,
  // one payer code, one library call.
  EXPECT_EQ(seen, std::vector<std::string>{"Claim Print Progress"});
  EXPECT_TRUE(fs::exists(install + "private/print/UB92-42-0.pdf"));
  // The streamed text is evaluated only on failure, when there is a message for front() to return.
  EXPECT_TRUE(grab.texts().empty()) << grab.texts().front();
}

}  // namespace
}  // namespace claims::operations::printing::qt
