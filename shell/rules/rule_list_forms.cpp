/*
 * Dialogs for editing lists of dated rules in three families: NPI, 5010 and ICD version.
 * ShowRuleListForm hands two rule texts to a list form, which parses them when first shown,
 * displays one row per rule and opens an update form to add or change one. Each update form copies
 * a rule into its controls, checks the input when OK is pressed and only then writes it back. The
 * list form checks whole lists on its own OK and rebuilds the texts, which reach the request only
 * if the dialog was accepted.
 */
#include "shell/rules/rule_list_forms.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"

namespace shell {

using namespace shell::configuration;
using platform::fromAnsi;
using platform::toAnsi;

namespace {

// Text typed beyond maxLength characters is refused by the edit itself, so the LOB and payer
// widths are limited here before the form checks run.
QLineEdit* upperEdit(QWidget* parent, const char* name, int maxLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(maxLength);
  platform::makeUpperCase(edit);  // the edits store what they show in upper case
  return edit;
}

QLineEdit* dateEdit(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  // With a mask set, text() keeps the slashes and drops the blanks, so an untouched field reads as
  // "//" and not as an empty string. The mask does not stop a half-filled date from being read;
  // callers have to parse the text to find out.
  edit->setInputMask(QStringLiteral("99/99/9999;_"));
  edit->setMaxLength(10);
  return edit;
}

// Returns the pointer with its own type, so a widget can be created, named and assigned to a typed
// member in one expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

void showError(std::string_view text) { platform::currentInteraction().message(text, platform::MessageKind::error); }

// The order must match the headings given by the list forms, since cells are filled by position.
// With withKind there are seven columns, the type third and the version sixth; without it the five
// are LOB, payer, start, end and flags.
std::vector<QString> columnsOf(const RuleListLine& line, bool withKind) {
  std::vector<QString> c;
  c.push_back(fromAnsi(line.lob));
  c.push_back(fromAnsi(line.payer));
  if (withKind) c.push_back(fromAnsi(line.kind));
  c.push_back(fromAnsi(line.start));
  c.push_back(fromAnsi(line.end));
  if (withKind) c.push_back(fromAnsi(line.version));
  c.push_back(fromAnsi(line.flags));
  return c;
}

}  // namespace

// ---- Update forms ----

RuleUpdateFormBase::RuleUpdateFormBase(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(this);

  auto* ids = new QFormLayout();
  LOB = upperEdit(this, "LOB", 3);
  PayerID = upperEdit(this, "PayerID", 9);
  ids->addRow(QStringLiteral("LOB:"), LOB);
  ids->addRow(QStringLiteral("Payer ID:"), PayerID);
  outer->addLayout(ids);

  auto* dates = new QGroupBox(QStringLiteral("Rule Start/End Dates"), this);
  auto* dl = new QFormLayout(dates);
  EffectiveDate = dateEdit(dates, "EffectiveDate");
  TerminateDate = dateEdit(dates, "TerminateDate");
  dl->addRow(QStringLiteral("Start Date:"), EffectiveDate);
  dl->addRow(QStringLiteral("End Date:"), TerminateDate);
  outer->addWidget(dates);

  // An empty slot between the dates and the buttons. Derived constructors add their own controls
  // through body(), so these land above OK and Cancel although the base has already laid out both.
  body_ = new QVBoxLayout();
  outer->addLayout(body_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  BtnOK = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  BtnCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "BtnCancel");
  BtnOK->setDefault(true);
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  outer->addLayout(buttons);
  // accept() is virtual, so the click reaches the derived form's check and store step. It runs
  // inside guardedAction because that step can do real work; Cancel only closes the dialog.
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Call this before the LOB codes are first asked for: LobCodes() picks its list by this flag once
// and keeps it, and the claim type handling of the derived forms reads the flag too.
void RuleUpdateFormBase::SetInstitutional(bool institutional) { institutional_ = institutional; }

void RuleUpdateFormBase::SetLobPayerEditable(bool editable) {
  LOB->setEnabled(editable);
  PayerID->setEnabled(editable);
}

// Gives the checks a plain copy of the input. LOB and payer are trimmed and put in upper case, so
// " ab" becomes "AB"; the dates keep their mask characters and are left for the date helpers to
// interpret.
RuleFormFields RuleUpdateFormBase::Fields() const {
  return RuleFormFields{toAnsi(LOB->text().trimmed().toUpper()), toAnsi(PayerID->text().trimmed().toUpper()),
                        toAnsi(EffectiveDate->text()), toAnsi(TerminateDate->text())};
}

void RuleUpdateFormBase::SetCommonFields(const std::string& lob, const std::string& payer, common::TDateTime start,
                                         common::TDateTime end) {
  LOB->setText(fromAnsi(lob));
  PayerID->setText(fromAnsi(payer));
  EffectiveDate->setText(fromAnsi(FormatMaskedDate(start)));
  TerminateDate->setText(fromAnsi(FormatMaskedDate(end)));
}

// Zero stands for a date that is not there. A blank end date and one that cannot be parsed both
// give 0, so the difference is lost here; it has to be caught by a check on Fields() beforehand.
void RuleUpdateFormBase::ReadDates(common::TDateTime& start, common::TDateTime& end) const {
  const auto fields = Fields();
  start = ParseMaskedDate(fields.StartDate).value_or(0);
  end = IsBlankMaskedDate(fields.EndDate) ? 0 : ParseMaskedDate(fields.EndDate).value_or(0);
}

// Loaded at the first call and then kept, so repeated OK attempts do not fetch the codes again.
// The returned reference points into this form and lives no longer than it does.
const std::vector<std::string>& RuleUpdateFormBase::LobCodes() {
  if (!lobCodes_) lobCodes_ = RuleFormLobCodes(institutional_);
  return *lobCodes_;
}

// Maps the control named by a failed check to a widget. Derived forms test their own controls
// first and pass the rest on to this version; null means that there is nothing to focus.
QWidget* RuleUpdateFormBase::ControlFor(RuleFormControl control) {
  switch (control) {
    case RuleFormControl::LOB:
      return LOB;
    case RuleFormControl::StartDate:
      return EffectiveDate;
    case RuleFormControl::EndDate:
      return TerminateDate;
    default:
      return nullptr;
  }
}

// The message comes first and the focus moves afterwards, so the user returns to the field at
// fault. If no widget matches, the message still appears and the focus stays where it was.
void RuleUpdateFormBase::ShowProblem(const RuleFormProblem& problem) {
  showError(problem.message);
  if (QWidget* w = ControlFor(problem.focus)) w->setFocus();
}

void RuleUpdateFormBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive several show events, for instance when hidden and shown again. The flag
  // makes FormActivate run for the first one only, and it is set before the call, so a failure in
  // there does not lead to a second run.
  if (!activated_) {
    activated_ = true;
    platform::guarded([this] { FormActivate(); });
  }
}

// -- NPI --

namespace {

// The rule's switches, each with its check box, in the order they show.
struct NpiSwitch {
  // Pointers to members rather than to objects: one constant table serves any form and any rule,
  // which are supplied at the point of use, as in this->*sw.box and rule.*sw.field.
  QCheckBox* TfrmMandateNPIUpdate::*box;
  const char* name;
  const char* caption;
  bool common::TMandatedNPIControlInfo::*field;
};

// The constructor, SetRule and accept all loop over this table, so a row is enough to have a
// switch created, shown and stored. A row that pairs a box with the wrong field would show and
// save the wrong setting consistently, without any error.
constexpr NpiSwitch kNpiSwitches[] = {
    {&TfrmMandateNPIUpdate::chkRequiredStage3Primary, "chkRequiredStage3Primary",
     "Reporting of the NPI is required for most primary providers (Stage 3)",
     &common::TMandatedNPIControlInfo::RequiredStage3Primary},
    {&TfrmMandateNPIUpdate::chkRequiredStage3Secondary, "chkRequiredStage3Secondary",
     "Reporting of the NPI is required for most secondary providers (Stage 3)",
     &common::TMandatedNPIControlInfo::RequiredStage3Secondary},
    {&TfrmMandateNPIUpdate::chkRequiredStage4Primary, "chkRequiredStage4Primary",
     "Reporting of the NPI is required for all primary providers (Stage 4)",
     &common::TMandatedNPIControlInfo::RequiredStage4Primary},
    {&TfrmMandateNPIUpdate::chkRequiredStage4Secondary, "chkRequiredStage4Secondary",
     "Reporting of the NPI is required for all secondary providers (Stage 4)",
     &common::TMandatedNPIControlInfo::RequiredStage4Secondary},
    {&TfrmMandateNPIUpdate::chkPrimaryReportLegacyIDsWithNPI, "chkPrimaryReportLegacyIDsWithNPI",
     "Report primary provider legacy IDs when NPI is available",
     &common::TMandatedNPIControlInfo::PrimaryReportLegacyIDsWithNPI},
    {&TfrmMandateNPIUpdate::chkPrimaryReportLegacyIDsMissingNPI, "chkPrimaryReportLegacyIDsMissingNPI",
     "Report primary provider legacy IDs when NPI is not available",
     &common::TMandatedNPIControlInfo::PrimaryReportLegacyIDsMissingNPI},
    {&TfrmMandateNPIUpdate::chkSecondaryReportLegacyIDsWithNPI, "chkSecondaryReportLegacyIDsWithNPI",
     "Report secondary provider legacy IDs when NPI is available",
     &common::TMandatedNPIControlInfo::SecondaryReportLegacyIDsWithNPI},
    {&TfrmMandateNPIUpdate::chkSecondaryReportLegacyIDsMissingNPI, "chkSecondaryReportLegacyIDsMissingNPI",
     "Report secondary provider legacy IDs when NPI is not available",
     &common::TMandatedNPIControlInfo::SecondaryReportLegacyIDsMissingNPI},
    {&TfrmMandateNPIUpdate::chkReportAlternateIDs, "chkReportAlternateIDs",
     "Report alternate (associated) provider legacy IDs", &common::TMandatedNPIControlInfo::ReportAlternateIDs},
    {&TfrmMandateNPIUpdate::chkTreatTaxIDsAsLegacyIDs, "chkTreatTaxIDsAsLegacyIDs",
     "Treat Tax IDs (EIN/SSN) as Legacy IDs for suppression purposes",
     &common::TMandatedNPIControlInfo::TreatTaxIDsAsLegacyIDs},
};

}  // namespace

TfrmMandateNPIUpdate::TfrmMandateNPIUpdate(QWidget* parent)
    : RuleUpdateFormBase(QStringLiteral("NPI Mandate Rule Information"), parent) {
  setObjectName(QStringLiteral("frmMandateNPIUpdate"));
  // This loop is what sets the check box members, so it has to come before the code below that
  // uses them by name.
  for (const auto& sw : kNpiSwitches) {
    this->*sw.box = named(new QCheckBox(QString::fromLatin1(sw.caption), this), sw.name);
    body()->addWidget(this->*sw.box);
  }

  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Special Legacy ID Handling"), this));
  SpecialLegacyIdHandler = upperEdit(this, "SpecialLegacyIdHandler", 255);
  row->addWidget(SpecialLegacyIdHandler, 1);
  BtnLegacyIdHelp = named(new QPushButton(QStringLiteral("?"), this), "BtnLegacyIdHelp");
  BtnLegacyIdHelp->setFixedWidth(28);
  row->addWidget(BtnLegacyIdHelp);
  body()->addLayout(row);

  for (QCheckBox* b : {chkRequiredStage3Primary, chkRequiredStage3Secondary, chkRequiredStage4Primary,
                       chkRequiredStage4Secondary}) {
    // clicked is emitted for user actions but not for setChecked(). EnableFormControlsOnly can
    // therefore change these same boxes without calling itself again.
    connect(b, &QCheckBox::clicked, this, platform::guardedAction([this] { EnableFormControlsOnly(); }));
  }
  connect(BtnLegacyIdHelp, &QPushButton::clicked, this, platform::guardedAction([this] { BtnLegacyIdHelpClick(); }));
}

void TfrmMandateNPIUpdate::SetRule(const common::TMandatedNPIControlInfo& rule) {
  // The whole rule is kept, not just the parts on show. accept() writes the edited fields over
  // this copy, so anything the form does not display survives an edit.
  rule_ = rule;
  ShowCommonFields(rule);
  for (const auto& sw : kNpiSwitches) (this->*sw.box)->setChecked(rule.*sw.field);
  SpecialLegacyIdHandler->setText(fromAnsi(rule.LegacyIdHandling));
}

// Applies the dependencies between the four stage boxes after each click. The array order, Stage 3
// primary, Stage 3 secondary, Stage 4 primary, Stage 4 secondary, is shared with
// ApplyNpiStageForcing, and its result is applied by the same index, so the order must not change
// on one side alone.
void TfrmMandateNPIUpdate::EnableFormControlsOnly() {
  std::array<QCheckBox*, 4> boxes = {chkRequiredStage3Primary, chkRequiredStage3Secondary, chkRequiredStage4Primary,
                                     chkRequiredStage4Secondary};
  std::array<bool, 4> checked{};
  // All four states are read before any box is changed, so the result depends on what the user
  // left and not on a half-updated set.
  for (std::size_t i = 0; i < 4; ++i) checked[i] = boxes[i]->isChecked();
  const NpiStageBoxes state = ApplyNpiStageForcing(checked);
  for (std::size_t i = 0; i < 4; ++i) {
    boxes[i]->setChecked(state.checked[i]);
    boxes[i]->setEnabled(state.enabled[i]);
  }
}

void TfrmMandateNPIUpdate::BtnLegacyIdHelpClick() {
  platform::currentInteraction().message(LegacyIdHandlingHelpText(), platform::MessageKind::information);
}

QWidget* TfrmMandateNPIUpdate::ControlFor(RuleFormControl control) {
  if (control == RuleFormControl::LegacyIdHandling) return SpecialLegacyIdHandler;
  return RuleUpdateFormBase::ControlFor(control);
}

// rule_ stays untouched until the check has passed. On a problem the method returns without
// calling QDialog::accept(), which keeps the dialog open with the input as typed.
void TfrmMandateNPIUpdate::accept() {
  std::string normalized;
  // The check also fills normalized, the form of the handling text that is stored further down.
  if (auto problem = CheckNpiRuleForm(Fields(), LobCodes(), toAnsi(SpecialLegacyIdHandler->text()), normalized)) {
    ShowProblem(*problem);
    return;
  }
  ReadCommonFields(rule_);
  for (const auto& sw : kNpiSwitches) rule_.*sw.field = (this->*sw.box)->isChecked();
  rule_.LegacyIdHandling = normalized;  // never the typed text
  QDialog::accept();
}

// -- 5010 and ICD --

ClaimTypeRuleUpdateForm::ClaimTypeRuleUpdateForm(const QString& caption, QWidget* parent)
    : RuleUpdateFormBase(caption, parent) {
  pnlProfDentClaimType = named(new QGroupBox(QStringLiteral("Claim Type:"), this), "pnlProfDentClaimType");
  auto* l = new QHBoxLayout(pnlProfDentClaimType);
  // Both buttons have the group box as parent, and Qt makes radio buttons exclusive among
  // siblings. Choosing one clears the other without a button group.
  rbProfessional = named(new QRadioButton(QStringLiteral("&Professional"), pnlProfDentClaimType), "rbProfessional");
  rbDental = named(new QRadioButton(QStringLiteral("&Dental"), pnlProfDentClaimType), "rbDental");
  l->addWidget(rbProfessional);
  l->addWidget(rbDental);
  l->addStretch();
  body()->addWidget(pnlProfDentClaimType);
}

// Locks the choice without losing it: a disabled radio button keeps its checked state, so
// ChosenDental() still gives the rule's type when OK is pressed.
void ClaimTypeRuleUpdateForm::SetClaimTypeEditable(bool editable) {
  rbProfessional->setEnabled(editable);
  rbDental->setEnabled(editable);
}

void ClaimTypeRuleUpdateForm::ShowClaimType(bool dental) {
  if (!Institutional()) (dental ? rbDental : rbProfessional)->setChecked(true);
}

// Three outcomes: true for dental, false for professional, and empty when neither button is set,
// so that a check can ask for a choice. Institutional forms answer false without looking at the
// buttons, which are hidden there.
std::optional<bool> ClaimTypeRuleUpdateForm::ChosenDental() const {
  if (Institutional()) return false;
  if (rbDental->isChecked()) return true;
  if (rbProfessional->isChecked()) return false;
  return std::nullopt;
}

// Runs at the first show rather than in the constructor, because the institutional flag is set
// after construction. adjustSize() takes back the room that the hidden panel occupied.
void ClaimTypeRuleUpdateForm::FormActivate() {
  if (Institutional()) {
    pnlProfDentClaimType->hide();
    adjustSize();
  }
}

QWidget* ClaimTypeRuleUpdateForm::ControlFor(RuleFormControl control) {
  // Either button would do for the focus; the first of the pair stands for the whole group.
  if (control == RuleFormControl::ClaimType) return rbProfessional;
  return RuleUpdateFormBase::ControlFor(control);
}

// -- 5010 --

TfrmAnsi5010PrepareUpdate::TfrmAnsi5010PrepareUpdate(QWidget* parent)
    : ClaimTypeRuleUpdateForm(QStringLiteral("ANSI Version 005010 Prepare Rule Information"), parent) {
  setObjectName(QStringLiteral("frmAnsi5010PrepareUpdate"));
  auto* row = new QFormLayout();
  cbAnsiVersion = named(new QComboBox(this), "cbAnsiVersion");
  row->addRow(QStringLiteral("ANSI Version:"), cbAnsiVersion);
  body()->addLayout(row);
  chkAnsi5010PrepareSeparateFile =
      named(new QCheckBox(QStringLiteral("Prepare 4010A1 and 5010 transactions in separate physical files"), this),
            "chkAnsi5010PrepareSeparateFile");
  chkAnsi5010PrepareSeparateFileAddenda =
      named(new QCheckBox(QStringLiteral(" Prepare different 5010 addenda in separate physical files"), this),
            "chkAnsi5010PrepareSeparateFileAddenda");
  body()->addWidget(chkAnsi5010PrepareSeparateFile);
  body()->addWidget(chkAnsi5010PrepareSeparateFileAddenda);
  // The addenda option depends on the separate file option, which starts unticked. SetDefaults and
  // the click handler keep the two in step from here on.
  chkAnsi5010PrepareSeparateFileAddenda->setEnabled(false);

  connect(rbProfessional, &QRadioButton::clicked, this, platform::guardedAction([this] { ClaimTypeClick(); }));
  connect(rbDental, &QRadioButton::clicked, this, platform::guardedAction([this] { ClaimTypeClick(); }));
  connect(chkAnsi5010PrepareSeparateFile, &QCheckBox::clicked, this,
          platform::guardedAction([this] { chkAnsi5010PrepareSeparateFileClick(); }));
}

// Replaces the choices with those of the given claim kind and drops any earlier selection.
void TfrmAnsi5010PrepareUpdate::FillVersions(Ansi5010ClaimKind kind) {
  cbAnsiVersion->clear();
  for (const auto& v : Ansi5010VersionChoices(kind)) cbAnsiVersion->addItem(fromAnsi(v));
  // A combo box selects its first item by itself when it is filled from empty. Resetting the index
  // to -1 leaves no version chosen, so the user has to pick one and accept() can tell that none
  // was picked.
  cbAnsiVersion->setCurrentIndex(-1);
}

void TfrmAnsi5010PrepareUpdate::SetDefaults(bool separateFile, bool separateAddendaFiles) {
  chkAnsi5010PrepareSeparateFile->setChecked(separateFile);
  // Addenda files make sense only together with separate files. Given false and true, both boxes
  // end up unticked and the second one is disabled.
  chkAnsi5010PrepareSeparateFileAddenda->setChecked(separateFile && separateAddendaFiles);
  chkAnsi5010PrepareSeparateFileAddenda->setEnabled(separateFile);
}

// Expects SetInstitutional to have been called, since the flag decides whether the claim type is
// shown and which versions are offered.
void TfrmAnsi5010PrepareUpdate::SetRule(const common::TPrepare5010ControlInfo& rule) {
  rule_ = rule;
  ShowCommonFields(rule);
  ShowClaimType(rule.Dental);
  // The list must be filled before the version is looked up in it. The institutional flag wins
  // over rule.Dental, which matters only on professional and dental forms.
  FillVersions(Institutional()  ? Ansi5010ClaimKind::Institutional
               : rule.Dental    ? Ansi5010ClaimKind::Dental
                                : Ansi5010ClaimKind::Professional);
  // findText gives -1 for a version that is not among the choices, so such a rule opens with
  // nothing selected and needs a new choice.
  cbAnsiVersion->setCurrentIndex(cbAnsiVersion->findText(fromAnsi(rule.AnsiVersion)));
  SetDefaults(rule.SeparateFile, rule.SeparateAddendaFiles);
}

void TfrmAnsi5010PrepareUpdate::FormActivate() {
  // For a new institutional rule no claim type is ever clicked, so the versions are filled here.
  // The count test protects a list that SetRule has already filled, along with its selection. On
  // other forms a new rule has no versions until a claim type is clicked.
  if (Institutional() && cbAnsiVersion->count() == 0) FillVersions(Ansi5010ClaimKind::Institutional);
  ClaimTypeRuleUpdateForm::FormActivate();
}

// The versions on offer depend on the claim type, so the list is rebuilt and the version has to be
// chosen again after a click.
void TfrmAnsi5010PrepareUpdate::ClaimTypeClick() {
  FillVersions(Institutional()           ? Ansi5010ClaimKind::Institutional
               : rbDental->isChecked()   ? Ansi5010ClaimKind::Dental
                                         : Ansi5010ClaimKind::Professional);
}

void TfrmAnsi5010PrepareUpdate::chkAnsi5010PrepareSeparateFileClick() {
  const bool on = chkAnsi5010PrepareSeparateFile->isChecked();
  // Cleared before it is disabled, since a ticked box that is greyed out would still look like an
  // active setting.
  if (!on) chkAnsi5010PrepareSeparateFileAddenda->setChecked(false);
  chkAnsi5010PrepareSeparateFileAddenda->setEnabled(on);
}

QWidget* TfrmAnsi5010PrepareUpdate::ControlFor(RuleFormControl control) {
  if (control == RuleFormControl::AnsiVersion) return cbAnsiVersion;
  return ClaimTypeRuleUpdateForm::ControlFor(control);
}

void TfrmAnsi5010PrepareUpdate::accept() {
  // An empty string tells the check that no version was selected.
  const std::string version = cbAnsiVersion->currentIndex() < 0 ? std::string() : toAnsi(cbAnsiVersion->currentText());
  if (auto problem = Check5010RuleForm(Fields(), LobCodes(), !Institutional(), ChosenDental(), version)) {
    ShowProblem(*problem);
    return;
  }
  ReadCommonFields(rule_);
  // ChosenDental() can be empty only if neither button is set; false is then the fallback.
  // Institutional rules are stored with Dental false.
  rule_.Dental = ChosenDental().value_or(false);
  rule_.AnsiVersion = version;
  rule_.SeparateFile = chkAnsi5010PrepareSeparateFile->isChecked();
  // Combined with the main option once more, so a stored rule cannot ask for addenda files without
  // separate files.
  rule_.SeparateAddendaFiles = rule_.SeparateFile && chkAnsi5010PrepareSeparateFileAddenda->isChecked();
  QDialog::accept();
}

// -- ICD --

TfrmIcd10RuleUpdate::TfrmIcd10RuleUpdate(QWidget* parent)
    : ClaimTypeRuleUpdateForm(QStringLiteral("ICD Version Rule Information"), parent) {
  setObjectName(QStringLiteral("frmIcd10RuleUpdate"));
  auto* group = named(new QGroupBox(QStringLiteral("ICD Version:"), this), "grpIcdVersion");
  auto* l = new QHBoxLayout(group);
  // These buttons belong to their own group box, so choosing an ICD version does not clear the
  // claim type chosen in the other box.
  rbIcdVerICD9 = named(new QRadioButton(QStringLiteral("ICD-9"), group), "rbIcdVerICD9");
  rbIcdVerICD10 = named(new QRadioButton(QStringLiteral("ICD-10"), group), "rbIcdVerICD10");
  l->addWidget(rbIcdVerICD9);
  l->addWidget(rbIcdVerICD10);
  l->addStretch();
  body()->addWidget(group);
}

// The claim type is shown only on forms that are not institutional, while the ICD version is set
// for every rule.
void TfrmIcd10RuleUpdate::SetRule(const common::TIcdVersionControlInfo& rule) {
  rule_ = rule;
  ShowCommonFields(rule);
  ShowClaimType(rule.Dental);
  (rule.UseIcd9 ? rbIcdVerICD9 : rbIcdVerICD10)->setChecked(true);
}

QWidget* TfrmIcd10RuleUpdate::ControlFor(RuleFormControl control) {
  if (control == RuleFormControl::IcdVersion) return rbIcdVerICD9;
  return ClaimTypeRuleUpdateForm::ControlFor(control);
}

void TfrmIcd10RuleUpdate::accept() {
  const std::optional<bool> dental = ChosenDental();
  std::optional<bool> icd9;
  // Separates "nothing chosen" from "ICD-10 chosen": with ICD-9 set the value is true, with ICD-10
  // set it is false, and with neither it stays empty so that the check can report it.
  if (rbIcdVerICD9->isChecked() || rbIcdVerICD10->isChecked()) icd9 = rbIcdVerICD9->isChecked();
  if (auto problem = CheckIcdRuleForm(Fields(), LobCodes(), !Institutional(), dental, icd9)) {
    ShowProblem(*problem);
    return;
  }
  ReadCommonFields(rule_);
  rule_.Dental = dental.value_or(false);
  rule_.UseIcd9 = icd9.value_or(false);
  QDialog::accept();
}

// ---- List forms ----

RuleListFormBase::RuleListFormBase(const QString& caption, const QString& listName, const QStringList& headings,
                                   QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(this);
  // Left empty here and placed above the list, so a derived form can add a selector there, as the
  // NPI form does with its claim type buttons.
  top_ = new QVBoxLayout();
  outer->addLayout(top_);

  RuleListbox = new QTreeWidget(this);
  RuleListbox->setObjectName(listName);
  RuleListbox->setRootIsDecorated(false);
  RuleListbox->setUniformRowHeights(true);
  RuleListbox->setAllColumnsShowFocus(true);
  RuleListbox->setHeaderLabels(headings);
  RuleListbox->header()->setStretchLastSection(true);
  RuleListbox->setMinimumSize(620, 220);
  outer->addWidget(RuleListbox, 1);

  auto* buttons = new QHBoxLayout();
  BtnNew = named(new QPushButton(QStringLiteral("&New"), this), "BtnNew");
  BtnModify = named(new QPushButton(QStringLiteral("&Vew/Update"), this), "BtnModify");
  BtnDelete = named(new QPushButton(QStringLiteral("&Delete"), this), "BtnDelete");
  BtnOK = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  BtnCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "BtnCancel");
  buttons->addWidget(BtnNew);
  buttons->addWidget(BtnModify);
  buttons->addWidget(BtnDelete);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  outer->addLayout(buttons);
  lblList = nullptr;

  // The handlers use virtual methods such as Kind(), which may not be relied on while the base is
  // being constructed. That is harmless in these lambdas, which run later, but it is why the
  // derived constructors, and not this one, make the first RefreshButtons() call.
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(BtnModify, &QPushButton::clicked, this, platform::guardedAction([this] { BtnModifyClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(RuleListbox, &QTreeWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
  connect(RuleListbox, &QTreeWidget::itemDoubleClicked, this, platform::guardedAction([this] {
            // A double click is a shortcut for the Modify button and must obey the same state, so
            // it does nothing while that button is disabled.
            if (BtnModify->isEnabled()) BtnModifyClick();
          }));
}

// Turns the texts into lists and shows them, once. Texts and the family's options must be set
// before the first show, because later changes to them are not read. Both showEvent and accept
// call this, and the flag keeps the second call from parsing again and throwing away edits.
void RuleListFormBase::Activate() {
  if (activated_) return;
  activated_ = true;
  ParseTexts();
  FillList();
}

void RuleListFormBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  platform::guarded([this] { Activate(); });
}

// The row number is also the index of the rule in the current list, because FillList adds rows in
// list order and the tree is not sorted. Turning on sorting would make edit and delete hit the
// wrong rule. The result is -1 when nothing is selected.
int RuleListFormBase::SelectedLine() const {
  const auto items = RuleListbox->selectedItems();
  return items.isEmpty() ? -1 : RuleListbox->indexOfTopLevelItem(items.front());
}

// Works out the state of all four buttons from the form family, whether a list is chosen and
// whether a row is selected. It has to be called after each change to one of these.
void RuleListFormBase::RefreshButtons() {
  const RuleListButtons b = RuleListButtonStates(IsNpiForm(), Kind() >= 0, SelectedLine() >= 0);
  BtnNew->setEnabled(b.newRule);
  BtnModify->setEnabled(b.modify);
  BtnDelete->setEnabled(b.remove);
  BtnOK->setEnabled(b.ok);
}

// Rebuilds every row from the current list, which also drops the selection. A negative Kind()
// means that no list is chosen yet, and the tree then stays empty.
void RuleListFormBase::FillList() {
  RuleListbox->clear();
  const int kind = Kind();
  if (kind >= 0) {
    QList<QTreeWidgetItem*> items;
    const std::size_t n = RuleCount(kind);
    items.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
      // Created without a parent and handed over in one batch below; from addTopLevelItems on, the
      // tree owns the items and clear() deletes them.
      auto* item = new QTreeWidgetItem();
      const auto columns = LineOf(i);
      for (std::size_t c = 0; c < columns.size(); ++c) item->setText(static_cast<int>(c), columns[c]);
      items.push_back(item);
    }
    RuleListbox->addTopLevelItems(items);
    for (int c = 0; c < RuleListbox->columnCount(); ++c) RuleListbox->resizeColumnToContents(c);
  }
  RefreshButtons();
}

// Passes on codes that the list form already holds, which spares the update form from loading them
// itself. Without them, the update form falls back on its own lookup.
void RuleListFormBase::ApplyLobCodes(RuleUpdateFormBase& form) const {
  if (lobCodes_) form.SetLobCodes(*lobCodes_);
}

void RuleListFormBase::BtnNewClick() {
  if (Kind() < 0) return;
  // The rows are rebuilt only when a rule was really added. After a cancel they stay as they are,
  // together with the user's selection.
  if (NewRule()) FillList();
  RefreshButtons();
}

void RuleListFormBase::BtnModifyClick() {
  const int line = SelectedLine();
  // The handlers test this themselves instead of relying on disabled buttons: a negative kind or
  // line would otherwise be used as an index into the lists.
  if (Kind() < 0 || line < 0) return;
  if (ModifyRule(static_cast<std::size_t>(line))) FillList();
  RefreshButtons();
}

void RuleListFormBase::BtnDeleteClick() {
  const int line = SelectedLine();
  if (Kind() < 0 || line < 0) return;
  const auto answer = platform::currentInteraction().confirm(DeleteQuestion(), platform::MessageKind::confirmation,
                                                             platform::kOkCancel, platform::Button::ok);
  if (answer == platform::ModalResult::ok) {
    // The line was read before the question was asked and the rows are rebuilt straight after the
    // removal, so row numbers and rule indexes agree again before the next action.
    RemoveRule(static_cast<std::size_t>(line));
    FillList();
  }
  RefreshButtons();
}

void RuleListFormBase::accept() {
  // Makes sure that the lists are parsed even if the dialog is accepted without having been shown;
  // otherwise the texts would be rebuilt from lists that were never filled.
  Activate();
  if (auto problem = CheckLists()) {
    showError(*problem);
    return;
  }
  // Reached only when the lists pass, so Texts keeps its earlier content after a failed check and
  // the dialog stays open.
  BuildTexts();
  QDialog::accept();
}

// -- NPI --

TfrmMandateNPIConfig::TfrmMandateNPIConfig(QWidget* parent)
    : DatedRuleListForm(QStringLiteral("National Provider ID (NPI) Mandate Control Settings"),
                       QStringLiteral("NpiControlListbox"),
                       {QStringLiteral("LOB"), QStringLiteral("Payer ID"), QStringLiteral("Rule Start Date"),
                        QStringLiteral("Rule End Date"), QStringLiteral("Rule Control Settings")},
                       parent) {
  setObjectName(QStringLiteral("frmMandateNPIConfig"));
  auto* row = new QHBoxLayout();
  row->addWidget(new QLabel(QStringLiteral("Select claim type before making changes:"), this));
  rbInstitutional = named(new QRadioButton(QStringLiteral("Institutional"), this), "rbInstitutional");
  rbProfessional = named(new QRadioButton(QStringLiteral("Professional"), this), "rbProfessional");
  row->addWidget(rbInstitutional);
  row->addWidget(rbProfessional);
  row->addStretch();
  top()->addLayout(row);
  connect(rbInstitutional, &QRadioButton::clicked, this, platform::guardedAction([this] { ClaimTypeSelectorClick(); }));
  connect(rbProfessional, &QRadioButton::clicked, this, platform::guardedAction([this] { ClaimTypeSelectorClick(); }));
  // Must follow the creation of the radio buttons, because Kind() reads them. Neither is checked
  // at the start, so the form opens without a list.
  RefreshButtons();
}

void TfrmMandateNPIConfig::ClaimTypeSelectorClick() { FillList(); }

// Index into lists_: 0 for institutional, 1 for professional, and -1 until the user picks one.
// Code that uses it as an index must rule out -1 first.
int TfrmMandateNPIConfig::Kind() const {
  if (rbInstitutional->isChecked()) return 0;
  if (rbProfessional->isChecked()) return 1;
  return -1;
}

std::vector<QString> TfrmMandateNPIConfig::LineOf(std::size_t index) const {
  return columnsOf(RuleListLineOf(lists_[Kind()].at(index)), false);
}

void TfrmMandateNPIConfig::PrepareNewRule(TfrmMandateNPIUpdate& form, bool listEmpty) {
  form.SetLobPayerEditable(RuleLobPayerEditable(true, true, listEmpty));
}

std::string_view TfrmMandateNPIConfig::DeleteQuestion() const { return DeleteRuleQuestion(true, false); }

std::optional<std::string> TfrmMandateNPIConfig::CheckLists() {
  // Both lists are checked, including the one not on view, since OK saves the two together.
  auto problem = CheckNpiRuleLists(lists_[0], lists_[1]);
  if (!problem) return std::nullopt;
  (problem->professional ? rbProfessional : rbInstitutional)->setChecked(true);
  // setChecked() does not emit clicked, so the rows have to be refilled by hand after switching to
  // the list with the problem. The user then sees the rule that the message is about.
  FillList();
  return problem->message;
}

// -- 5010 --

TfrmAnsi5010PrepareConfig::TfrmAnsi5010PrepareConfig(QWidget* parent)
    : DatedRuleListForm(QStringLiteral("ANSI Version 005010 Prepare Control Settings"),
                       QStringLiteral("Prepare5010ControlListbox"),
                       {QStringLiteral("LOB"), QStringLiteral("Payer ID"), QStringLiteral("Type"),
                        QStringLiteral("Rule Start Date"), QStringLiteral("Rule End Date"),
                        QStringLiteral("ANSI Version"), QStringLiteral("Rule Control Settings")},
                       parent) {
  setObjectName(QStringLiteral("frmAnsi5010PrepareConfig"));
  RefreshButtons();
}

std::vector<QString> TfrmAnsi5010PrepareConfig::LineOf(std::size_t index) const {
  return columnsOf(RuleListLineOf(lists_[Kind()].at(index), Professional), true);
}

void TfrmAnsi5010PrepareConfig::PrepareNewRule(TfrmAnsi5010PrepareUpdate& form, bool) {
  // Starts a new rule with the defaults that ShowRuleListForm copied from the request.
  form.SetDefaults(DefaultSeparateFile, DefaultSeparateAddendaFiles);
}

void TfrmAnsi5010PrepareConfig::PrepareChange(TfrmAnsi5010PrepareUpdate& form) {
  // The claim type of an existing rule is fixed and can be picked only for a new one.
  // Institutional forms hide the choice, so there is nothing to lock.
  if (Professional) form.SetClaimTypeEditable(false);
}

std::string_view TfrmAnsi5010PrepareConfig::DeleteQuestion() const { return DeleteRuleQuestion(false, true); }

std::optional<std::string> TfrmAnsi5010PrepareConfig::CheckLists() {
  // Uses Kind() directly as an index, so this form relies on it being zero or more at all times,
  // unlike the NPI form.
  return Check5010RuleList(lists_[Kind()], Professional);
}

// -- ICD --

TfrmIcd10RuleConfig::TfrmIcd10RuleConfig(QWidget* parent)
    : DatedRuleListForm(QStringLiteral("ICD Version Control Settings"), QStringLiteral("IcdVersionControlListbox"),
                       {QStringLiteral("LOB"), QStringLiteral("Payer ID"), QStringLiteral("Type"),
                        QStringLiteral("Rule Start Date"), QStringLiteral("Rule End Date"),
                        QStringLiteral("ICD Version"), QStringLiteral("Rule Control Settings")},
                       parent) {
  setObjectName(QStringLiteral("frmIcd10RuleConfig"));
  RefreshButtons();
}

std::vector<QString> TfrmIcd10RuleConfig::LineOf(std::size_t index) const {
  return columnsOf(RuleListLineOf(lists_[Kind()].at(index), Professional), true);
}

void TfrmIcd10RuleConfig::PrepareChange(TfrmIcd10RuleUpdate& form) {
  // Same rule as on the 5010 form: an existing professional or dental rule keeps its claim type.
  if (Professional) form.SetClaimTypeEditable(false);
}

std::string_view TfrmIcd10RuleConfig::DeleteQuestion() const { return DeleteRuleQuestion(false, false); }

std::optional<std::string> TfrmIcd10RuleConfig::CheckLists() { return CheckIcdRuleList(lists_[Kind()], Professional); }

// ---- The callback of the rule configuration buttons ----

bool ShowRuleListForm(RuleListFormRequest& request) {
  // An open modal dialog is preferred as parent, so the new one is stacked above it. If there is
  // no active window either, the parent stays null and the dialog opens as a window of its own.
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  // The texts go in before exec(), because showing the form parses them. They are copied back only
  // after OK, so a cancelled dialog leaves the request as it was and the function returns false.
  auto run = [&](RuleListFormBase& form) {
    form.Texts[0] = request.texts[0];
    form.Texts[1] = request.texts[1];
    if (form.exec() != QDialog::Accepted) return false;
    request.texts[0] = form.Texts[0];
    request.texts[1] = form.Texts[1];
    return true;
  };
  switch (request.family) {
    case RuleFamily::Npi: {
      TfrmMandateNPIConfig form(parent);
      return run(form);
    }
    case RuleFamily::Prepare5010: {
      TfrmAnsi5010PrepareConfig form(parent);
      // The options are set before run(), since the first show already fills the list and uses
      // them.
      form.Professional = request.professional;
      form.DefaultSeparateFile = request.defaultSeparateFile;
      form.DefaultSeparateAddendaFiles = request.defaultSeparateAddendaFiles;
      return run(form);
    }
    case RuleFamily::IcdVersion: {
      TfrmIcd10RuleConfig form(parent);
      form.Professional = request.professional;
      return run(form);
    }
  }
  // Reached only for a family value that has no case above; no dialog is shown and the request is
  // unchanged.
  return false;
}

}  // namespace shell
