/*
 * One dialog that serves both as the options window and as the progress window of a print,
 * switched by SetPocPrintOptionsMode, which shows one panel and hides the other. In options mode
 * the first show fills the controls from Request and the Include flags, and Print or Preview
 * writes the choices back before the dialog is accepted. In progress mode Cancel only records the
 * wish to stop, and neither the close box nor Escape dismisses the window. Request has to be set
 * before the window is shown, since the preselection happens only then.
 */
#include "attachments/printing/qt/poc_print_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qtgui/guarded.h"
#include "platform/qtgui/printer_names.h"
#include "platform/qttext/qttext.h"

namespace attachments::printing::qt {
namespace {

QString Q(std::string_view text) { return platform::fromAnsi(text); }
std::string A(const QString& text) { return platform::toAnsi(text); }

template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace

TfrmPrintPlanOfCare::TfrmPrintPlanOfCare(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmPrintPlanOfCare"));
  setWindowTitle(QString::fromLatin1(kPocOptionsCaption));
  setProperty("HelpContext", kPocPrintHelpContext);
  auto* main = new QVBoxLayout(this);
  // Ties the window to the layout's size hint, so it shrinks and grows as the panels are hidden
  // and shown.
  main->setSizeConstraint(QLayout::SetFixedSize);
  // The window ends at the bottom edge of the button panel.
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  PanelOptions = named(new QWidget(this), "PanelOptions");
  auto* options = new QGridLayout(PanelOptions);
  options->addWidget(new QLabel(QStringLiteral("Printer:")), 0, 0);
  cbReportPrinter = named(new QComboBox(PanelOptions), "cbReportPrinter");
  cbReportPrinter->setMinimumWidth(300);
  options->addWidget(cbReportPrinter, 0, 1);
  options->addWidget(new QLabel(QStringLiteral("Include:")), 1, 0, Qt::AlignTop);
  auto* include = new QVBoxLayout;
  rbInclude485 = named(new QRadioButton(QStringLiteral("Form 485 Only")), "rbInclude485");
  rbInclude486 = named(new QRadioButton(QStringLiteral("Form 486 Only")), "rbInclude486");
  rbIncludeBoth = named(new QRadioButton(QStringLiteral("Both Forms")), "rbIncludeBoth");
  for (QRadioButton* b : {rbInclude485, rbInclude486, rbIncludeBoth}) include->addWidget(b);
  options->addLayout(include, 1, 1);
  main->addWidget(PanelOptions);

  PanelProgress = named(new QWidget(this), "PanelProgress");
  auto* progress = new QVBoxLayout(PanelProgress);
  OpsLabel = named(new QLabel(QString::fromLatin1(kPocPrintingOpsLabel)), "OpsLabel");
  lblProgress = named(new QLabel(PanelProgress), "lblProgress");
  lblProgress->setWordWrap(true);
  lblProgress->setMinimumWidth(360);
  // Room for the three lines that PocPrintProgressText builds, so the window has its height even
  // while the text is still empty.
  lblProgress->setMinimumHeight(lblProgress->fontMetrics().lineSpacing() * 3);
  progress->addWidget(OpsLabel);
  progress->addWidget(lblProgress);
  main->addWidget(PanelProgress);

  PanelButton = named(new QWidget(this), "PanelButton");
  auto* buttons = new QHBoxLayout(PanelButton);
  buttons->addStretch();
  BtnPreview = named(new QPushButton(QStringLiteral("P&review")), "BtnPreview");
  BtnPrint = named(new QPushButton(QStringLiteral("&Print")), "BtnPrint");
  BtnCancel = named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel");
  for (QPushButton* b : {BtnPreview, BtnPrint, BtnCancel}) {
    // Without this, Qt would let whichever push button has the focus answer Enter; Print stays the
    // default instead.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  BtnPrint->setDefault(true);
  main->addWidget(PanelButton);

  // Creation: the machine's printers, the default entry first.
  cbReportPrinter->addItem(QString::fromLatin1(kPocDefaultPrinterItem));
  for (const std::string& name : platform::InstalledPrinterNames()) cbReportPrinter->addItem(Q(name));

  connect(BtnPrint, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintOrPreviewClick(false); }));
  connect(BtnPreview, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintOrPreviewClick(true); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  // Comes last, as it touches panels and buttons that must exist by then.
  SetPocPrintOptionsMode(TPocPrintOptionsMode::pocpomOptions);
}

TfrmPrintPlanOfCare::~TfrmPrintPlanOfCare() {
  // Qt keeps override cursors on a stack, so the one pushed by BtnCancelClick is popped here;
  // otherwise the wait cursor would stay on for the whole program.
  if (hourglass_) QApplication::restoreOverrideCursor();
}

void TfrmPrintPlanOfCare::SetPocPrintOptionsMode(TPocPrintOptionsMode mode) {
  mode_ = mode;
  const bool progress = mode != TPocPrintOptionsMode::pocpomOptions;
  PanelOptions->setVisible(!progress);
  PanelProgress->setVisible(progress);
  BtnPreview->setVisible(!progress);
  BtnPrint->setVisible(!progress);
  // Cancel takes effect between documents, so with a single one there is nothing to cancel and the
  // button stays visible but disabled.
  BtnCancel->setEnabled(mode != TPocPrintOptionsMode::pocpomProgressSingle);
  if (progress) setWindowTitle(QString::fromLatin1(kPocProgressCaption));
  adjustSize();
}

void TfrmPrintPlanOfCare::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show preselects; showing the window again keeps what the user has picked.
  if (!firstActivation_) return;
  firstActivation_ = false;
  platform::guarded([this] { FormActivate(); });
}

void TfrmPrintPlanOfCare::FormActivate() {
  if (mode_ != TPocPrintOptionsMode::pocpomOptions) return;
  std::vector<std::string> entries;
  for (int i = 0; i < cbReportPrinter->count(); ++i) entries.push_back(A(cbReportPrinter->itemText(i)));
  cbReportPrinter->setCurrentIndex(PocPrinterIndex(entries, Request ? Request->PrinterName.Get() : std::string()));
  switch (PocFormsChoiceOf(Include485, Include486)) {
    case PocFormsChoice::Form485Only: rbInclude485->setChecked(true); break;
    case PocFormsChoice::Form486Only: rbInclude486->setChecked(true); break;
    case PocFormsChoice::BothForms: rbIncludeBoth->setChecked(true); break;
  }
}

void TfrmPrintPlanOfCare::BtnPrintOrPreviewClick(bool preview) {
  if (inButton_ || Request == nullptr) return;
  inButton_ = true;
  // Clears the flag on every way out, an exception included, so that Print and Preview do not stay
  // dead.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inButton_};
  const PocFormsChoice choice = rbInclude486->isChecked()    ? PocFormsChoice::Form486Only
                                : rbIncludeBoth->isChecked() ? PocFormsChoice::BothForms
                                                             : PocFormsChoice::Form485Only;
  ApplyPocPrintChoice(*Request, cbReportPrinter->currentIndex(), A(cbReportPrinter->currentText()), choice, preview,
                      Include485, Include486);
  accept();
}

void TfrmPrintPlanOfCare::BtnCancelClick() {
  if (mode_ == TPocPrintOptionsMode::pocpomOptions) {
    reject();
    return;
  }
  cancelRequested_ = true;
  BtnCancel->setEnabled(false);
  OpsLabel->setText(QString::fromLatin1(kPocCancellationPending));
  // Pushed once only, since the destructor pops one cursor.
  if (!hourglass_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
  }
}

void TfrmPrintPlanOfCare::closeEvent(QCloseEvent* event) {
  // The print run closes a progress window itself.
  if (mode_ != TPocPrintOptionsMode::pocpomOptions) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPrintPlanOfCare::keyPressEvent(QKeyEvent* event) {
  // Escape goes through the Cancel button and does nothing while that is disabled; left to QDialog
  // it would reject the dialog and close a progress window in the middle of a print.
  if (event->key() == Qt::Key_Escape) {
    if (BtnCancel->isEnabled() && BtnCancel->isVisible()) BtnCancel->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace attachments::printing::qt
