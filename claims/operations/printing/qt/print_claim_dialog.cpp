/*
 * Collects the choices for printing claims and also serves as the progress window, with one set of
 * panels shown or hidden by mode. State, Request and the mode must be in place before the first
 * show, which loads the controls from them once. Print and Preview write the controls back and
 * accept, but done() can still refuse and keep the dialog open. During progress, Cancel only
 * raises a flag for the print run to read; it does not end the window.
 */
#include "claims/operations/printing/qt/print_claim_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/program_command.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/printer_names.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/lookups/party_lookups.h"
#include "platform/qtgui/one_line_entry.h"

namespace claims::operations::printing::qt {
namespace {

namespace parties = reference::parties;

// Widgets hold Unicode while the request, settings and state hold ANSI strings, so text passes
// through these two helpers on its way in and out.
QString Q(std::string_view text) { return platform::fromAnsi(text); }
std::string A(const QString& text) { return platform::toAnsi(text); }

void message(const std::string& text, platform::MessageKind kind) {
  platform::currentInteraction().message(text, kind);
}

}  // namespace

// Must be called before a dialog is constructed, as the constructor reads the printer list once
// and does not refresh it.
void TfrmPrintClaim::SetPrinterNames(std::function<std::vector<std::string>()> names) {
  platform::SetInstalledPrinterNames(std::move(names));
}

TfrmPrintClaim::TfrmPrintClaim(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPrintClaim"));
  setWindowTitle(QStringLiteral("Claim Print Options"));
  setProperty("HelpContext", 20);
  // A screen at 144 dpi gives a factor of 144 / 96 = 1.5. At 100 dpi or below the factor keeps its
  // initial value.
  if (QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->logicalDotsPerInch() > 100)
    scale_ = screen->logicalDotsPerInch() / 96.0;
  auto* main = new QVBoxLayout(this);
  // The window follows its layout's size hint, so it shrinks when a mode hides a panel, and the
  // user cannot resize it.
  main->setSizeConstraint(QLayout::SetFixedSize);
  // Returns a plain QWidget pointer, so the callers cast back; each cast is valid because the
  // widget was created as that very type in the same expression.
  const auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };

  PanelPaperOptions = named(new QWidget(this), "PanelPaperOptions");
  auto* paper = new QGridLayout(PanelPaperOptions);
  paper->addWidget(new QLabel(QStringLiteral("Payer ID:")), 0, 0);
  cbePayerID = static_cast<QLineEdit*>(named(new QLineEdit(PanelPaperOptions), "cbePayerID"));
  cbePayerID->setMaxLength(9);
  platform::KeepOneLine(cbePayerID);
  // Replaces the edit box's standard menu with a signal, which is connected below to the payer
  // look-up.
  cbePayerID->setContextMenuPolicy(Qt::CustomContextMenu);
  PayerPopupMenu = new QMenu(this);
  PayerPopupMenu->setObjectName(QStringLiteral("PayerPopupMenu"));
  paper->addWidget(cbePayerID, 0, 1);
  paper->addWidget(new QLabel(QStringLiteral("(type <F2> for lookup ; blank = all payers)")), 0, 2);
  // Never shown: it carries the line of business that belongs to the payer ID beside it. The two
  // must change together, or the state would pair an ID with another payer's line.
  cbePayerLOB = static_cast<QLineEdit*>(named(new QLineEdit(PanelPaperOptions), "cbePayerLOB"));
  cbePayerLOB->setVisible(false);
  chkIncludePaperErrorClaims = static_cast<QCheckBox*>(
      named(new QCheckBox(QStringLiteral("Include paper claims with non-fatal errors")), "chkIncludePaperErrorClaims"));
  paper->addWidget(chkIncludePaperErrorClaims, 1, 0, 1, 3);
  main->addWidget(PanelPaperOptions);

  PanelOptions = named(new QWidget(this), "PanelOptions");
  auto* options = new QGridLayout(PanelOptions);
  int row = 0;
  options->addWidget(new QLabel(QStringLiteral("Printer:")), row, 0);
  cbReportPrinter = static_cast<QComboBox*>(named(new QComboBox(PanelOptions), "cbReportPrinter"));
  options->addWidget(cbReportPrinter, row++, 1);
  options->addWidget(new QLabel(QStringLiteral("Method:")), row, 0);
  rbClaimPrintMethodPrePrinted = static_cast<QRadioButton*>(named(
      new QRadioButton(QStringLiteral("Print on pre-printed claim forms")), "rbClaimPrintMethodPrePrinted"));
  options->addWidget(rbClaimPrintMethodPrePrinted, row++, 1);
  rbClaimPrintMethodOverlayed = static_cast<QRadioButton*>(
      named(new QRadioButton(QStringLiteral("Print complete claim image (requires Acrobat Reader)")),
            "rbClaimPrintMethodOverlayed"));
  options->addWidget(rbClaimPrintMethodOverlayed, row++, 1);
  options->addWidget(new QLabel(QStringLiteral("Form Version:")), row, 0);
  cbClaimFormVersion = static_cast<QComboBox*>(named(new QComboBox(PanelOptions), "cbClaimFormVersion"));
  options->addWidget(cbClaimFormVersion, row++, 1);
  options->addWidget(new QLabel(QStringLiteral("Payer Options: (permits printing of secondary/tertiary claims)")), row++,
                     0, 1, 2);
  auto* payers = new QHBoxLayout;
  chkPayerOptionsSubmission = static_cast<QCheckBox*>(
      named(new QCheckBox(QString::fromLatin1(kSubmissionCaption)), "chkPayerOptionsSubmission"));
  chkPayerOptionsAltPayer1 =
      static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Alt. Payer 1")), "chkPayerOptionsAltPayer1"));
  chkPayerOptionsAltPayer2 =
      static_cast<QCheckBox*>(named(new QCheckBox(QStringLiteral("Alt. Payer 2")), "chkPayerOptionsAltPayer2"));
  for (QCheckBox* b : {chkPayerOptionsSubmission, chkPayerOptionsAltPayer1, chkPayerOptionsAltPayer2})
    payers->addWidget(b);
  payers->addStretch();
  options->addLayout(payers, row++, 0, 1, 2);
  options->addWidget(new QLabel(QStringLiteral("Miscellaneous Options:")), row++, 0, 1, 2);
  auto* signature = new QHBoxLayout;
  chkSignatureDate = static_cast<QCheckBox*>(named(new QCheckBox(PanelOptions), "chkSignatureDate"));
  cbdSignatureDate = new dbaccess::TCBDateEdit(PanelOptions);
  cbdSignatureDate->setObjectName(QStringLiteral("cbdSignatureDate"));
  signature->addWidget(chkSignatureDate);
  signature->addWidget(cbdSignatureDate);
  signature->addStretch();
  options->addLayout(signature, row++, 0, 1, 2);
  chkIncludeClaimAttachments = static_cast<QCheckBox*>(
      named(new QCheckBox(QStringLiteral("Print claim attachments if present")), "chkIncludeClaimAttachments"));
  options->addWidget(chkIncludeClaimAttachments, row++, 0, 1, 2);
  chkAlwaysPrintLegacyProviderIDs = static_cast<QCheckBox*>(
      named(new QCheckBox(QStringLiteral("Always print legacy provider identifiers when available")),
            "chkAlwaysPrintLegacyProviderIDs"));
  options->addWidget(chkAlwaysPrintLegacyProviderIDs, row++, 0, 1, 2);
  main->addWidget(PanelOptions);

  PanelProgress = named(new QWidget(this), "PanelProgress");
  auto* progress = new QVBoxLayout(PanelProgress);
  OpsLabel = static_cast<QLabel*>(named(new QLabel(QStringLiteral("Currently printing claim for ...")), "OpsLabel"));
  lblProgress = static_cast<QLabel*>(named(new QLabel(PanelProgress), "lblProgress"));
  lblProgress->setWordWrap(true);
  lblProgress->setMinimumWidth(360);
  progress->addWidget(OpsLabel);
  progress->addWidget(lblProgress);
  main->addWidget(PanelProgress);

  PanelButton = named(new QWidget(this), "PanelButton");
  auto* buttons = new QHBoxLayout(PanelButton);
  buttons->addStretch();
  BtnPreview = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("P&review")), "BtnPreview"));
  BtnPrint = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("&Print")), "BtnPrint"));
  BtnCancel = static_cast<QPushButton*>(named(new QPushButton(QStringLiteral("Cancel")), "BtnCancel"));
  for (QPushButton* b : {BtnPreview, BtnPrint, BtnCancel}) {
    // Without this, Enter pressed in a field could trigger one of these buttons and start a print
    // by accident.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  main->addWidget(PanelButton);

  // Creation: the machine's printers, the default entry first.
  cbReportPrinter->addItem(QString::fromLatin1(kDefaultPrinterItem));
  for (const std::string& name : platform::InstalledPrinterNames()) cbReportPrinter->addItem(Q(name));

  // The clicked signal fires for user actions but not for setChecked(), so loading the form does
  // not run this for each box. The version list's currentIndexChanged does fire on changes made in
  // code, which is why FormActivate blocks it.
  const auto enable = platform::guardedAction([this] { EnableFormControlsOnly(); });
  for (QCheckBox* b : {chkIncludePaperErrorClaims, chkSignatureDate, chkIncludeClaimAttachments,
                       chkPayerOptionsSubmission, chkPayerOptionsAltPayer1, chkPayerOptionsAltPayer2,
                       chkAlwaysPrintLegacyProviderIDs})
    connect(b, &QCheckBox::clicked, this, enable);
  connect(rbClaimPrintMethodPrePrinted, &QRadioButton::clicked, this, enable);
  connect(rbClaimPrintMethodOverlayed, &QRadioButton::clicked, this,
          platform::guardedAction([this] { rbClaimPrintMethodOverlayedClick(); }));
  connect(cbClaimFormVersion, &QComboBox::currentIndexChanged, this, enable);
  connect(BtnPrint, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintOrPreviewClick(false); }));
  connect(BtnPreview, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintOrPreviewClick(true); }));
  connect(BtnCancel, &QPushButton::clicked, this, platform::guardedAction([this] { BtnCancelClick(); }));
  connect(cbePayerID, &QLineEdit::textEdited, this, platform::guardedAction([this] { cbePayerIDChange(); }));
  connect(cbePayerID, &QWidget::customContextMenuRequested, this,
          platform::guardedAction([this] { PayerPopupMenuPopup(); }));
  connect(cbdSignatureDate, &QLineEdit::textEdited, this, platform::guardedAction([this] {
            if (!activating_ && core::gui::ShouldAutoTab(cbdSignatureDate)) focusNextChild();
          }));
  // The filter is used because the focus event carries the reason for leaving the box, which
  // decides whether the payer is checked.
  cbePayerID->installEventFilter(this);

  SelectPayer = [](const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) {
    return parties::SelectReferencePayer(o, p);
  };
  // Captures the dialog and not the flag: State is assigned after construction, so the claim kind
  // has to be read when the look-up runs.
  RetrievePayer = [this](const std::string& id, const std::string& lob, parties::TPayerSelection& p) {
    return parties::RetrievePayer(id, lob, State.institutional, !State.institutional, p);
  };
  ApplyPrintDialogMode(TClaimPrintOptionsMode::cpomOptions);
}

TfrmPrintClaim::~TfrmPrintClaim() = default;

// Switches panels, buttons and title without touching the values in the controls. Plain options
// mode leaves the title as it stands. A single-claim run starts with Cancel disabled, a multiple
// run with it enabled; the print run can change that later.
void TfrmPrintClaim::ApplyPrintDialogMode(TClaimPrintOptionsMode mode) {
  mode_ = mode;
  const bool progress =
      mode == TClaimPrintOptionsMode::cpomProgressSingle || mode == TClaimPrintOptionsMode::cpomProgressMultiple;
  PanelPaperOptions->setVisible(mode == TClaimPrintOptionsMode::cpomOptionsPaper);
  PanelOptions->setVisible(!progress);
  PanelProgress->setVisible(progress);
  BtnPreview->setVisible(!progress);
  BtnPrint->setVisible(!progress);
  chkPayerOptionsSubmission->setEnabled(mode != TClaimPrintOptionsMode::cpomOptionsPaper);
  if (mode == TClaimPrintOptionsMode::cpomOptionsPaper) setWindowTitle(QStringLiteral("Paper Claim Print Options"));
  if (progress) setWindowTitle(QStringLiteral("Claim Print Progress"));
  BtnCancel->setEnabled(mode != TClaimPrintOptionsMode::cpomProgressSingle);
  adjustSize();
}

// Decides only whether the user may change the version. A locked box still shows the configured
// version, and that version is still written to the request on Print.
bool TfrmPrintClaim::formVersionChangesAllowed() const {
  const core::Settings& s = core::core().settings;
  return State.institutional ? s.AllowClaimPrintFormVersionChanges : s.AllowClaimPrintFormVersion1500Changes;
}

void TfrmPrintClaim::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show loads the controls, so hiding and showing the dialog again keeps what the
  // user has entered.
  if (!firstActivation_) return;
  firstActivation_ = false;
  platform::guarded([this] { FormActivate(); });
}

// Fills the controls from Request and State in the options modes; a progress window skips that
// part but still gets its version list. While activating_ is set, the edit handlers do not move
// the focus on.
void TfrmPrintClaim::FormActivate() {
  activating_ = true;
  const bool options =
      mode_ == TClaimPrintOptionsMode::cpomOptions || mode_ == TClaimPrintOptionsMode::cpomOptionsPaper;
  if (options && Request) {
    const int printer = cbReportPrinter->findText(Q(Request->PrinterName.Get()));
    // findText() gives -1 for a printer that is no longer installed or for an empty name, and both
    // then select the default entry at index 0.
    cbReportPrinter->setCurrentIndex(printer > 0 ? printer : 0);
    (Request->PrintCode == 0 ? rbClaimPrintMethodPrePrinted : rbClaimPrintMethodOverlayed)->setChecked(true);
    chkSignatureDate->setChecked(Request->PrintSignatureDate != 0);
    cbdSignatureDate->SetDateValue(Request->SignatureDate);
    chkIncludeClaimAttachments->setChecked(State.includeAttachments);
    chkAlwaysPrintLegacyProviderIDs->setChecked(Request->PrintLegacyProviderIDs != 0);
    cbePayerID->setText(Q(State.payerID));
    cbePayerLOB->setText(Q(State.payerLOB));
    chkIncludePaperErrorClaims->setChecked(State.includeNonFatalErrors);
    chkPayerOptionsSubmission->setChecked(State.payerOptions[0]);
    chkPayerOptionsAltPayer1->setChecked(State.payerOptions[1]);
    chkPayerOptionsAltPayer2->setChecked(State.payerOptions[2]);
  }
  const core::Settings& s = core::core().settings;
  // Clearing and refilling would fire a change for each passing selection. One of those versions
  // might not offer legacy identifiers, and EnableFormControlsOnly would then clear the legacy box
  // just loaded from the request.
  cbClaimFormVersion->blockSignals(true);
  cbClaimFormVersion->clear();
  for (const ClaimPrintFormVersion& v : ClaimPrintFormVersions(State.institutional)) cbClaimFormVersion->addItem(Q(v.name));
  // The starting version comes from the settings for the claim kind, not from the form version
  // already in the request.
  cbClaimFormVersion->setCurrentIndex(ClaimPrintFormVersionIndex(
      State.institutional, State.institutional ? s.ClaimPrintFormVersion : s.ClaimPrintFormVersion1500));
  cbClaimFormVersion->blockSignals(false);
  EnableFormControlsOnly();
  activating_ = false;
}

// Recomputes what is usable from the present control values, so it can be run after any change. It
// also clears boxes that no longer apply: moving to a version without legacy identifiers and back
// leaves that box unchecked.
void TfrmPrintClaim::EnableFormControlsOnly() {
  // isHidden() tells whether the mode hid the button itself, whether or not the window is on
  // screen yet. Preview needs the complete claim image, so the pre-printed method disables it.
  if (!BtnPreview->isHidden())
    BtnPreview->setEnabled(rbClaimPrintMethodOverlayed->isChecked());
  const bool options =
      mode_ == TClaimPrintOptionsMode::cpomOptions || mode_ == TClaimPrintOptionsMode::cpomOptionsPaper;
  if (options) {
    cbdSignatureDate->setEnabled(chkSignatureDate->isChecked());
    const std::string version = A(cbClaimFormVersion->currentText());
    chkSignatureDate->setText(Q(SignatureDateCaption(State.institutional, version)));
    if (!State.institutional) {
      // The caption depends on the form version, so the width is set again each time. Text 150
      // pixels wide at a factor of 1.5 gives 150 + 28 * 1.5 = 192.
      const int width = chkSignatureDate->fontMetrics().horizontalAdvance(chkSignatureDate->text());
      chkSignatureDate->setFixedWidth(static_cast<int>(width + 28 * scale_));
    }
  }
  chkIncludeClaimAttachments->setEnabled(!State.institutional);
  // Cleared as well as disabled, because Print reads the check mark and not whether the box is
  // enabled.
  if (State.institutional) chkIncludeClaimAttachments->setChecked(false);
  const bool legacy = LegacyProviderIDsOffered(State.institutional, A(cbClaimFormVersion->currentText()));
  chkAlwaysPrintLegacyProviderIDs->setEnabled(legacy);
  if (!legacy) chkAlwaysPrintLegacyProviderIDs->setChecked(false);
  cbClaimFormVersion->setEnabled(formVersionChangesAllowed());
}

// Runs on a click only, so a method loaded from the request is not checked. With a reader path
// set, a failed search warns but keeps the choice; with no path, the choice falls back to
// pre-printed forms.
void TfrmPrintClaim::rbClaimPrintMethodOverlayedClick() {
  const core::Core& c = core::core();
  const std::string version = MinimumReaderVersionText(c.settings.AcrobatAllowVersion301);
  if (!c.settings.AcrobatExePath.empty()) {
    std::string found;
    core::FindAcrobatReader(c, c.settings.AcrobatExePath, true, c.settings.AcrobatAllowVersion301, found);
    if (found.empty()) message(ReaderVersionWarning(version), platform::MessageKind::warning);
  } else {
    message(ReaderMissingWarning(version), platform::MessageKind::warning);
    rbClaimPrintMethodPrePrinted->setChecked(true);
  }
  // Needed after the fallback too, since setChecked() emits no clicked signal and Preview would
  // otherwise stay enabled.
  EnableFormControlsOnly();
}

void TfrmPrintClaim::cbePayerIDChange() {
  // The stored line belonged to the earlier ID, so typing drops it. Setting the text from a
  // look-up does not emit textEdited, so a line filled in there survives.
  cbePayerLOB->clear();
  if (!activating_ && core::gui::ShouldAutoTab(cbePayerID)) focusNextChild();
}

void TfrmPrintClaim::lookupPayer() {
  parties::TPayerSelectionOptions o;
  o.Institutional = State.institutional;
  o.Professional = !State.institutional;
  o.SortOrder = 1;
  o.StartPayerID = common::Trim(A(cbePayerID->text()));
  o.StartLOB = common::Trim(A(cbePayerLOB->text()));
  parties::TPayerSelection p;
  // ID and line are replaced together, and only for a payer that was found; leaving the selection
  // without one keeps both as they were.
  if (SelectPayer && SelectPayer(o, p) && p.Found) {
    cbePayerID->setText(Q(common::Trim(p.PayerID)));
    cbePayerLOB->setText(Q(common::Trim(p.LOB)));
  }
}

void TfrmPrintClaim::PayerPopupMenuPopup() { lookupPayer(); }

// Checks a typed payer ID when the focus leaves the box. An empty ID stands for all payers and
// takes its line with it. The next widget matters because someone on the way to a button should
// not be stopped by a look-up window.
void TfrmPrintClaim::cbePayerIDExit(QWidget* next) {
  const std::string id = common::Trim(A(cbePayerID->text()));
  if (id.empty()) {
    cbePayerID->clear();
    cbePayerLOB->clear();
    return;
  }
  // Three outcomes follow. No answer keeps the typed ID but drops the line; a match rewrites both
  // in trimmed form; an answer without a match opens the look-up, if the setting allows it and the
  // focus is not going to a button.
  parties::TPayerSelection p;
  const bool answered = RetrievePayer && RetrievePayer(id, common::Trim(A(cbePayerLOB->text())), p);
  if (!answered) {
    cbePayerLOB->clear();
  } else if (p.Found) {
    cbePayerID->setText(Q(common::Trim(p.PayerID)));
    cbePayerLOB->setText(Q(common::Trim(p.LOB)));
  } else if (core::core().settings.EnableNonUniqueForcedLookup && next != BtnCancel && next != BtnPrint &&
             next != BtnPreview) {
    // One ID in several lines of business: the user picks the line.
    cbePayerID->setFocus();
    lookupPayer();
  }
}

bool TfrmPrintClaim::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbePayerID && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // A popup or a switch to another window is not really leaving the box. This also keeps a
    // look-up window opened by the handler from setting it off again as it takes the activation.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
      platform::guarded([this] { cbePayerIDExit(QApplication::focusWidget()); });
  }
  // The event is passed on, so the edit box still does its own focus handling.
  return QDialog::eventFilter(watched, event);
}

void TfrmPrintClaim::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2) {
    // The payer ID box's own menu is its look-up; F2 goes nowhere else.
    if (QApplication::focusWidget() == cbePayerID && cbePayerID->isVisible())
      platform::guarded([this] { PayerPopupMenuPopup(); });
    event->accept();
    return;
  }
  // Goes through the Cancel button and not QDialog's own Escape handling, which would hide a
  // progress window while the run goes on. With Cancel disabled, the key does nothing.
  if (event->key() == Qt::Key_Escape) {
    if (BtnCancel->isEnabled()) BtnCancel->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmPrintClaim::BtnPrintOrPreviewClick(bool preview) {
  // A message box below lets further events in, so a second click could arrive before the first is
  // finished. Without a request there is nothing to fill in.
  if (inButton_ || Request == nullptr) return;
  inButton_ = true;
  // Clears the flag on every way out, exceptions included; otherwise one rejected date would leave
  // both buttons dead.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{inButton_};
  // A bad date matters only when it is to be printed, so an unchecked box lets it pass.
  if (chkSignatureDate->isChecked() && !cbdSignatureDate->InputProblem().empty()) {
    message(cbdSignatureDate->InputProblem(), platform::MessageKind::error);
    cbdSignatureDate->setFocus();
    return;
  }
  const std::string printer = A(cbReportPrinter->currentText());
  // An empty name means the default printer, so the caption of the first entry never reaches the
  // request as if it were a device.
  Request->PrinterName.Set(cbReportPrinter->currentIndex() <= 0 ? std::string() : printer);
  Request->PrintCode = rbClaimPrintMethodOverlayed->isChecked() ? 1 : 0;
  Request->Preview = preview ? 1 : 0;
  Request->PrintSignatureDate = chkSignatureDate->isChecked() ? 1 : 0;
  // With the box unchecked, the request keeps the date it already had.
  if (chkSignatureDate->isChecked()) Request->SignatureDate = cbdSignatureDate->GetDateValue();
  Request->PrintLegacyProviderIDs = chkAlwaysPrintLegacyProviderIDs->isChecked() ? 1 : 0;
  Request->FormVersion = ClaimPrintFormVersionCode(State.institutional, A(cbClaimFormVersion->currentText()));
  State.includeAttachments = chkIncludeClaimAttachments->isChecked();
  State.payerID = common::Trim(A(cbePayerID->text()));
  State.payerLOB = common::Trim(A(cbePayerLOB->text()));
  State.includeNonFatalErrors = chkIncludePaperErrorClaims->isChecked();
  State.payerOptions = {chkPayerOptionsSubmission->isChecked(), chkPayerOptionsAltPayer1->isChecked(),
                        chkPayerOptionsAltPayer2->isChecked()};
  // Comes last because accept() leads to done(), which checks the State filled in just above.
  accept();
}

void TfrmPrintClaim::done(int result) {
  const bool options =
      mode_ == TClaimPrintOptionsMode::cpomOptions || mode_ == TClaimPrintOptionsMode::cpomOptionsPaper;
  if (options && result == QDialog::Accepted) {
    // A refusal returns before QDialog::done(), so the dialog stays open with the focus on the
    // field to correct. Request and State already hold the refused choices by then; the next Print
    // overwrites them. Cancelling is not checked.
    if (const auto refusal = ClaimPrintCloseQuery(mode_, State)) {
      message(refusal->text, platform::MessageKind::error);
      using Focus = ClaimPrintCloseRefusal::Focus;
      (refusal->focus == Focus::PayerID      ? static_cast<QWidget*>(cbePayerID)
       : refusal->focus == Focus::Submission ? chkPayerOptionsSubmission
                                             : chkPayerOptionsAltPayer1)
          ->setFocus();
      return;
    }
  }
  QDialog::done(result);
}

void TfrmPrintClaim::closeEvent(QCloseEvent* event) {
  // The print run closes a progress window itself.
  if (mode_ == TClaimPrintOptionsMode::cpomProgressSingle ||
      (mode_ == TClaimPrintOptionsMode::cpomProgressMultiple && (BtnCancel->isEnabled() || cancelRequested_))) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPrintClaim::BtnCancelClick() {
  const bool options =
      mode_ == TClaimPrintOptionsMode::cpomOptions || mode_ == TClaimPrintOptionsMode::cpomOptionsPaper;
  if (options) {
    reject();
    return;
  }
  // The flag is set before the button is disabled, so closeEvent keeps refusing to close in
  // between. Disabling prevents a second press, and handling pending messages shows the new text
  // at once, though the run stops only when it next reads the flag.
  cancelRequested_ = true;
  BtnCancel->setEnabled(false);
  OpsLabel->setText(QString::fromLatin1(kCancellationPendingText));
  platform::currentInteraction().processPendingMessages();
}

}  // namespace claims::operations::printing::qt
