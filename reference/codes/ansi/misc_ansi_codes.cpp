/*
 * Shows a dialog with one button for each of five code tables and opens the upkeep window of the
 * one clicked. The constructor builds the widgets, connects them and ends with FormCreate, which
 * enables the buttons from the site settings. Every code table click goes through Run, which lets
 * one upkeep routine run at a time by means of busy_.
 */
#include "reference/codes/ansi/misc_ansi_codes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "platform/qtgui/guarded.h"
#include "reference/codes/ansi/ansi_code_set_buttons.h"
#include "reference/codes/ansi/cas_reason_codes.h"
#include "reference/codes/ansi/elig_service_types.h"
#include "reference/codes/ansi/remit_remark_codes.h"
#include "reference/codes/ansi/status_response_codes.h"
#include "reference/codes/providers/provider_taxonomy.h"

namespace reference::codes::ansi {

namespace {

// The parent owns the new button and deletes it, so the dialog keeps plain pointers.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TfrmMiscAnsiCodes::TfrmMiscAnsiCodes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmMiscAnsiCodes"));
  setWindowTitle(QStringLiteral("ANSI Code Set Maintenance"));
  setProperty("HelpContext", 11);
  grpAnsiCodeSets = new QGroupBox(QStringLiteral(" Miscellaneous ANSI Code Sets "), this);
  grpAnsiCodeSets->setObjectName(QStringLiteral("grpAnsiCodeSets"));
  cmdTaxonomy = Button(grpAnsiCodeSets, "cmdTaxonomy", "Provider &Taxonomy Codes");
  cmdClaimAdjReason = Button(grpAnsiCodeSets, "cmdClaimAdjReason", "Claim &Adjustment Reason Codes");
  cmdRemitRemark = Button(grpAnsiCodeSets, "cmdRemitRemark", "&Remittance Remark Codes");
  cmdEligServiceType = Button(grpAnsiCodeSets, "cmdEligServiceType", "&Eligibility Service Type Codes");
  cmdClaimStatusResponse = Button(grpAnsiCodeSets, "cmdClaimStatusResponse", "Claim &Status Response Codes");
  auto* group = new QVBoxLayout(grpAnsiCodeSets);
  // The order of this list is the order on screen. The common minimum width keeps short captions
  // from giving narrow buttons.
  for (QPushButton* b : {cmdTaxonomy, cmdClaimAdjReason, cmdRemitRemark, cmdEligServiceType, cmdClaimStatusResponse}) {
    b->setMinimumWidth(260);
    group->addWidget(b);
  }
  connect(cmdTaxonomy, &QPushButton::clicked, this, platform::guardedAction([this] { cmdTaxonomyClick(); }));
  connect(cmdClaimAdjReason, &QPushButton::clicked, this, platform::guardedAction([this] { cmdClaimAdjReasonClick(); }));
  connect(cmdRemitRemark, &QPushButton::clicked, this, platform::guardedAction([this] { cmdRemitRemarkClick(); }));
  connect(cmdEligServiceType, &QPushButton::clicked, this,
          platform::guardedAction([this] { cmdEligServiceTypeClick(); }));
  connect(cmdClaimStatusResponse, &QPushButton::clicked, this,
          platform::guardedAction([this] { cmdClaimStatusResponseClick(); }));
  BtnClose = Button(this, "BtnClose", "&Close");
  // Close goes straight to accept and does not pass through Run.
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grpAnsiCodeSets);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
  // Comes last because it uses the five buttons made above.
  FormCreate();
}

void TfrmMiscAnsiCodes::FormCreate() {
  busy_ = false;
  // The settings are read once, when the dialog is built; a later change shows only in a new
  // dialog.
  const TAnsiCodeSetButtons enabled = AnsiCodeSetButtons(core::core().settings);
  cmdTaxonomy->setEnabled(enabled.Taxonomy);
  cmdClaimAdjReason->setEnabled(enabled.ClaimAdjReason);
  cmdRemitRemark->setEnabled(enabled.RemitRemark);
  cmdEligServiceType->setEnabled(enabled.EligServiceType);
  cmdClaimStatusResponse->setEnabled(enabled.ClaimStatusResponse);
}

void TfrmMiscAnsiCodes::Run(void (*maintain)()) {
  // A click that arrives while an upkeep routine is still running is dropped, not queued.
  if (busy_) return;
  busy_ = true;
  // The destructor resets the flag on return and also when maintain throws. A plain assignment
  // after the call would be skipped by an exception, and the buttons would then do nothing until
  // the dialog was built again.
  struct Clear {
    bool& busy;
    ~Clear() { busy = false; }
  } clear{busy_};
  maintain();
}

// The handlers differ only in the routine they pass, which must be a plain function without
// arguments.
void TfrmMiscAnsiCodes::cmdTaxonomyClick() { Run(providers::MaintainProviderTaxonomy); }
void TfrmMiscAnsiCodes::cmdClaimAdjReasonClick() { Run(MaintainCasReasonCodes); }
void TfrmMiscAnsiCodes::cmdRemitRemarkClick() { Run(MaintainRemitRemarkCodes); }
void TfrmMiscAnsiCodes::cmdEligServiceTypeClick() { Run(MaintainEligServiceTypes); }
void TfrmMiscAnsiCodes::cmdClaimStatusResponseClick() { Run(MaintainStatusResponseCodes); }

}  // namespace reference::codes::ansi
