/*
 * Provides the dialog that maintains the ordered list of preferred HETS providers and the small
 * dialog that enters one of them. In the first, list_ holds the entries and the selection, and the
 * list box only mirrors it: a button changes list_, then Refill rebuilds the rows and the button
 * states from it. Adding goes through runner_, which by default opens the second dialog and hands
 * its values back. RunPreferredHETSProvidersDialog wraps the whole as a call that changes the
 * caller's values only on OK.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dbaccess/controls/cb_edit.h"
#include "eligibility/hets/qt/hets_forms.h"
#include "eligibility/hets/qt/hets_provider_rows.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace eligibility::hets::qt {

namespace {
// Being in an unnamed namespace, this helper does not clash with the one of the same name in the
// entry form's source.
template <class T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// A button in a dialog is auto-default unless told otherwise and would take the Enter key when
// focused. Switching that off here leaves Enter to OK.
QPushButton* button(const char* caption, const char* name, QWidget* parent) {
  auto* b = named(new QPushButton(QString::fromLatin1(caption), parent), name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// The list is built from the text into a member of the dialog, so edits touch only that copy and
// Cancel simply drops them.
TfrmEligPrefHETS::TfrmEligPrefHETS(bool useFirstAsDefault, const std::string& listText, QWidget* parent)
    : QDialog(parent), list_(listText) {
  setObjectName(QStringLiteral("TfrmEligPrefHETS"));
  setWindowTitle(QStringLiteral("Medicare Eligibility (HETS) Preferences"));
  setProperty("HelpContext", 78);
  auto* root = new QVBoxLayout(this);
  auto* group = named(new QGroupBox(QStringLiteral(" Provider Selection List "), this), "gbProviderSelection");
  auto* gl = new QVBoxLayout(group);
  auto* row = new QHBoxLayout;
  ProviderListBox_ = named(new QListWidget(group), "ProviderListBox");
  DrawProviderListRows(*ProviderListBox_, list_.Items());
  ProviderListBox_->setMinimumWidth(420);
  row->addWidget(ProviderListBox_, 1);
  auto* arrows = new QVBoxLayout;
  BtnProviderUp_ = button("Up", "BtnProviderUp", group);
  BtnProviderDown_ = button("Down", "BtnProviderDown", group);
  arrows->addWidget(BtnProviderUp_);
  arrows->addWidget(BtnProviderDown_);
  arrows->addStretch();
  row->addLayout(arrows);
  gl->addLayout(row);
  auto* edits = new QHBoxLayout;
  BtnAddProvider_ = button("&Add", "BtnAddProvider", group);
  BtnRemoveProvider_ = button("&Remove", "BtnRemoveProvider", group);
  edits->addWidget(BtnAddProvider_);
  edits->addWidget(BtnRemoveProvider_);
  edits->addStretch();
  gl->addLayout(edits);
  chkUseFirstProviderAsHETSDefault_ = named(
      new QCheckBox(QStringLiteral("Use first provider as default for HETS requests "), group),
      "chkUseFirstProviderAsHETSDefault");
  chkUseFirstProviderAsHETSDefault_->setChecked(useFirstAsDefault);
  gl->addWidget(chkUseFirstProviderAsHETSDefault_);
  root->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  ok->setDefault(true);
  auto* cancel = button("Cancel", "BtnCancel", this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);

  // The default way to ask for a provider; SetProviderDialogRunner can replace it. On Cancel it
  // returns false before writing to any of the four references, so the caller's values stay as
  // they were.
  runner_ = [this](std::string& npi, bool& hospital, bool& facility, bool& psych) {
    TfrmEligProvUpHETS dialog(this);
    if (dialog.exec() != QDialog::Accepted) return false;
    npi = dialog.ProviderNPI();
    hospital = dialog.Hospital();
    facility = dialog.Facility();
    psych = dialog.Psychiatric();
    return true;
  };
  // Carries the user's selection into list_, on which Up, Down and Remove then act. Qt passes -1
  // when no row is current, and that goes to list_ as well.
  connect(ProviderListBox_, &QListWidget::currentRowChanged, this, platform::guardedSlot([this](int r) {
            list_.Select(r);
            UpdateButtons();
          }));
  // MoveUp and MoveDown change only list_; without the Refill the box would go on showing the old
  // order.
  connect(BtnProviderUp_, &QPushButton::clicked, this, platform::guardedAction([this] {
            list_.MoveUp();
            Refill();
          }));
  connect(BtnProviderDown_, &QPushButton::clicked, this, platform::guardedAction([this] {
            list_.MoveDown();
            Refill();
          }));
  connect(BtnAddProvider_, &QPushButton::clicked, this, platform::guardedAction([this] { BtnAddProviderClick(); }));
  connect(BtnRemoveProvider_, &QPushButton::clicked, this,
          platform::guardedAction([this] { BtnRemoveProviderClick(); }));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // A list that takes the focus first would select its first entry.
  ok->setFocus();
  // Shows the list passed in and sets the first state of the buttons, which are all enabled until
  // then.
  Refill();
}

bool TfrmEligPrefHETS::UseFirstAsDefault() const { return chkUseFirstProviderAsHETSDefault_->isChecked(); }

// Rebuilds the box from list_ and puts the selection back, so it has to follow each change to the
// entries.
void TfrmEligPrefHETS::Refill() {
  const int selected = list_.Selected();
  // Clearing and refilling the box would otherwise send currentRowChanged and write passing rows
  // into list_ through Select. As the signal is held back, the button states have to be updated by
  // hand at the end.
  const QSignalBlocker block(ProviderListBox_);
  ProviderListBox_->clear();
  for (const TPreferredProviderInfo& p : list_.Items()) ProviderListBox_->addItem(platform::fromAnsi(p.NPI));
  ProviderListBox_->setCurrentRow(selected);
  UpdateButtons();
}

// The limits, such as whether the selected entry can still go up, are decided by list_; this only
// shows them. It has to run after a change of the selection as well as of the entries.
void TfrmEligPrefHETS::UpdateButtons() {
  BtnProviderUp_->setEnabled(list_.CanMoveUp());
  BtnProviderDown_->setEnabled(list_.CanMoveDown());
  BtnRemoveProvider_->setEnabled(list_.CanRemove());
}

void TfrmEligPrefHETS::BtnAddProviderClick() {
  // A second call while the provider dialog is still open returns at once, so only one entry is
  // being added at a time.
  if (adding_) return;
  adding_ = true;
  // Resets adding_ on each way out of the method: after Cancel, after a refused entry and when an
  // exception passes through. A flag left set would make Add do nothing from then on.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{adding_};
  std::string npi;
  bool hospital = false, facility = false, psych = false;
  if (!runner_(npi, hospital, facility, psych)) return;
  // The type is passed as two flags, and both false stands for the plain "Provider" choice. The
  // box is rebuilt only when Add reports that it took the entry.
  if (list_.Add(npi, ProviderTypeCode(hospital, facility), psych)) Refill();
}

void TfrmEligPrefHETS::BtnRemoveProviderClick() {
  // Without a successful removal the box already matches list_, so it is left alone.
  if (list_.Remove()) Refill();
}

TfrmEligProvUpHETS::TfrmEligProvUpHETS(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmEligProvUpHETS"));
  setWindowTitle(QStringLiteral("Provider Information"));
  setProperty("HelpContext", 78);
  auto* root = new QVBoxLayout(this);
  auto* npiRow = new QHBoxLayout;
  npiRow->addWidget(new QLabel(QStringLiteral("Provider NPI"), this));
  ProviderNPI_ = named(new dbaccess::TCBEdit(this), "ProviderNPI");
  ProviderNPI_->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  // An NPI has ten digits. The limit stops longer input only; whether the entry is acceptable is
  // decided in accept.
  ProviderNPI_->setMaxLength(10);
  npiRow->addWidget(ProviderNPI_);
  root->addLayout(npiRow);
  auto* typeRow = new QHBoxLayout;
  typeRow->addWidget(new QLabel(QStringLiteral("Type:"), this));
  rbTypeProvider_ = named(new QRadioButton(QStringLiteral("Provider"), this), "rbTypeProvider");
  rbTypeHospital_ = named(new QRadioButton(QStringLiteral("Hospital"), this), "rbTypeHospital");
  rbTypeFacility_ = named(new QRadioButton(QStringLiteral("Facility"), this), "rbTypeFacility");
  // The three buttons share one parent and so exclude one another. With one checked from the start
  // there is always a type, and Hospital and Facility cannot both be true.
  rbTypeProvider_->setChecked(true);
  for (QRadioButton* rb : {rbTypeProvider_, rbTypeHospital_, rbTypeFacility_}) typeRow->addWidget(rb);
  root->addLayout(typeRow);
  chkIncludePsychData_ = named(new QCheckBox(QStringLiteral("Request psychiatric benefit data for this provider"), this),
                               "chkIncludePsychData");
  root->addWidget(chkIncludePsychData_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "BtnOK");
  ok->setDefault(true);
  auto* cancel = button("Cancel", "BtnCancel", this);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  // Calls this class's own accept, so the entry is checked before the dialog closes; Enter takes
  // the same way because OK is the default button.
  connect(ok, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TfrmEligProvUpHETS::ProviderNPI() const { return ProviderNPI_->Text(); }
bool TfrmEligProvUpHETS::Hospital() const { return rbTypeHospital_->isChecked(); }
bool TfrmEligProvUpHETS::Facility() const { return rbTypeFacility_->isChecked(); }
bool TfrmEligProvUpHETS::Psychiatric() const { return chkIncludePsychData_->isChecked(); }

// A refused entry returns without calling the base class, so the dialog stays open with its values
// kept and the focus on the control to correct. Only an entry without a refusal reaches
// QDialog::accept, and so the caller never sees an unchecked one.
void TfrmEligProvUpHETS::accept() {
  switch (CheckProviderEntry(ProviderNPI(), Psychiatric())) {
    case ProviderEntryRefusal::NPI: ProviderNPI_->setFocus(); return;
    case ProviderEntryRefusal::Psychiatric: chkIncludePsychData_->setFocus(); return;
    case ProviderEntryRefusal::None: break;
  }
  QDialog::accept();
}

// Both references are written only after OK, so on false the caller still has its old values.
// Since the dialog lives on the stack, its results have to be copied out before the return.
bool RunPreferredHETSProvidersDialog(bool& useFirstAsDefault, std::string& listText, QWidget* parent) {
  TfrmEligPrefHETS dialog(useFirstAsDefault, listText, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  useFirstAsDefault = dialog.UseFirstAsDefault();
  listText = dialog.ListText();
  return true;
}

}  // namespace eligibility::hets::qt
