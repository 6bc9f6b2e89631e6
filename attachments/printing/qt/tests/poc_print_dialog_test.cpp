// The plan of care print options and progress window offscreen: its three
// modes, the printer list, the Include radios, what Print and Preview write
// into the request, Cancel in both uses, and its pictures.
#include "attachments/printing/qt/poc_print_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>
#include <memory>

#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/printer_names.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::printing::qt {
namespace {

// Opens the dialog offscreen against two made-up printers and one request that the form writes
// through its pointer. The request belongs to the fixture, so a test can read it after the click.
class PocPrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    // Fixed names keep the entry count and the positions in the list independent of the machine;
    // TearDown hands back an empty function.
    platform::SetInstalledPrinterNames([] { return std::vector<std::string>{"Front Desk", "Billing Laser"}; });
    request = common::TPocPrintRequest{};
  }
  void TearDown() override { platform::SetInstalledPrinterNames({}); }
  std::unique_ptr<TfrmPrintPlanOfCare> open(const std::string& printer, bool include485 = true,
                                            bool include486 = false) {
    // Printer, request pointer and Include flags must be in place before show(), because the form
    // takes its preselection from them.
    request.PrinterName.Set(printer);
    auto form = std::make_unique<TfrmPrintPlanOfCare>();
    form->Request = &request;
    form->Include485 = include485;
    form->Include486 = include486;
    form->show();
    QApplication::processEvents();
    return form;
  }
  void screenshot(QWidget& w, const std::string& name) {
    // Each text that does not fit its widget is a failure of its own, so a picture is also a
    // layout check.
    for (const std::string& cut : platform::testing::CutTexts(&w)) ADD_FAILURE() << name << ": " << cut;
    std::filesystem::create_directories(kestr::testing::kTestOutputDir);
    EXPECT_TRUE(w.grab().save(QString::fromStdString(std::string(kestr::testing::kTestOutputDir) + "/" + name + ".png")));
  }
  common::TPocPrintRequest request{};
};

TEST_F(PocPrintDialogTest, TheModesAndTheClientHeight) {
  struct Case {
    TPocPrintOptionsMode mode;
    bool options, progress, cancelEnabled;
    const char* caption;
  };
  // Cancel is enabled for the options and for a run of several documents, but disabled for a
  // single document.
  for (const Case& c : {Case{TPocPrintOptionsMode::pocpomOptions, true, false, true, kPocOptionsCaption},
                        Case{TPocPrintOptionsMode::pocpomProgressSingle, false, true, false, kPocProgressCaption},
                        Case{TPocPrintOptionsMode::pocpomProgressMultiple, false, true, true, kPocProgressCaption}}) {
    SCOPED_TRACE(c.caption);
    TfrmPrintPlanOfCare form;
    form.SetPocPrintOptionsMode(c.mode);
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.PanelOptions->isVisible(), c.options);
    EXPECT_EQ(form.BtnPrint->isVisible(), c.options);
    EXPECT_EQ(form.BtnPreview->isVisible(), c.options);
    EXPECT_EQ(form.PanelProgress->isVisible(), c.progress);
    EXPECT_EQ(form.BtnCancel->isEnabled(), c.cancelEnabled);
    EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
    // QRect::bottom() is the last row inside the panel, hence the 1: a panel at y 100 with height
    // 40 has bottom 139, and the form must be 140 high. This holds in each mode, although the
    // panels shown differ.
    EXPECT_EQ(form.height(), form.PanelButton->geometry().bottom() + 1);
    EXPECT_EQ(form.property("HelpContext").toInt(), 72);
  }
}

TEST_F(PocPrintDialogTest, ThePrinterListAndTheIncludeRadios) {
  auto form = open("Billing Laser");
  // Two installed printers plus the Windows default entry, which comes first.
  ASSERT_EQ(form->cbReportPrinter->count(), 3);
  EXPECT_EQ(form->cbReportPrinter->itemText(0).toStdString(), "<< Use Windows Default Printer >>");
  EXPECT_EQ(form->cbReportPrinter->currentText().toStdString(), "Billing Laser");
  EXPECT_TRUE(form->rbInclude485->isChecked());
  // An unknown name falls back to entry 0, the Windows default, and not to an empty selection.
  EXPECT_EQ(open("No Such Printer")->cbReportPrinter->currentIndex(), 0);
  EXPECT_TRUE(open("", false, true)->rbInclude486->isChecked());
  EXPECT_TRUE(open("", true, true)->rbIncludeBoth->isChecked());
}

TEST_F(PocPrintDialogTest, PrintAndPreviewWriteTheRequest) {
  struct Case {
    const char* name;
    std::string printer;  // preselected
    int pick;             // -1 keeps it
    // A pointer to member, because the table is built before there is a form whose radio it could
    // name.
    QRadioButton* TfrmPrintPlanOfCare::*radio;
    bool preview;
    std::string sent;
    int forms;
    bool include485, include486;
  };
  // In the first row Front Desk is preselected but entry 0 is picked, so an empty name is sent;
  // both forms give 2. The other rows keep the preselected printer, and 486 alone gives 1, 485
  // alone 0.
  const Case cases[] = {
      {"default entry", "Front Desk", 0, &TfrmPrintPlanOfCare::rbIncludeBoth, false, "", 2, true, true},
      {"486 only, preview", "Billing Laser", -1, &TfrmPrintPlanOfCare::rbInclude486, true, "Billing Laser", 1, false,
       true},
      {"485 only", "Front Desk", -1, &TfrmPrintPlanOfCare::rbInclude485, false, "Front Desk", 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open(c.printer);
    if (c.pick >= 0) form->cbReportPrinter->setCurrentIndex(c.pick);
    ((*form).*c.radio)->setChecked(true);
    (c.preview ? form->BtnPreview : form->BtnPrint)->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(request.PrinterName.Get(), c.sent);
    EXPECT_EQ(request.FormsToPrint, c.forms);
    EXPECT_EQ(request.Preview, c.preview ? 1 : 0);
    EXPECT_EQ(form->Include485, c.include485);
    EXPECT_EQ(form->Include486, c.include486);
  }
}

TEST_F(PocPrintDialogTest, CancelInBothUses) {
  auto options = open("");
  options->BtnCancel->click();
  EXPECT_EQ(options->result(), QDialog::Rejected);
  EXPECT_FALSE(options->isVisible());

  // In a progress mode Cancel only records the wish: the window stays up, the button goes grey so
  // it can't be pressed twice, and the label says that the current document is still finishing.
  TfrmPrintPlanOfCare progress;
  progress.SetPocPrintOptionsMode(TPocPrintOptionsMode::pocpomProgressMultiple);
  progress.show();
  progress.lblProgress->setText(QString::fromLatin1("    PATIENT:  DOE, JANE\r\n    SOC:      01/05/2026\r\n"
                                                    "    CERT:     01/05/2026 - 03/05/2026"));
  QApplication::processEvents();
  screenshot(progress, "poc_print_progress");
  progress.BtnCancel->click();
  EXPECT_TRUE(progress.CancelRequested());
  EXPECT_FALSE(progress.BtnCancel->isEnabled());
  EXPECT_EQ(progress.OpsLabel->text().toStdString(), "Cancellation pending completion of POC for ...");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(progress.isVisible());  // the run closes it
  // Closing from outside is refused as well, since the window must last as long as the run that
  // polls it.
  progress.close();
  EXPECT_TRUE(progress.isVisible());
}

TEST_F(PocPrintDialogTest, ThePictureOfTheOptions) {
  auto form = open("Front Desk");
  screenshot(*form, "poc_print_options");
  // The override cursor belongs to the application and not to a window, so a wait cursor left
  // behind by an earlier progress window would show up here.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace attachments::printing::qt
