/*
 * Builds the entry window for one Medicare eligibility request and acts as the view through which
 * MedicareHETSEntry reads and sets the controls. The constructor creates the widgets first, then
 * the entry_ object, then the signal connections, because the handlers call straight into entry_.
 * User actions go to entry_, which answers through the view methods, and these find the control by
 * its HETSControl value. Three flags follow the life of the window: the first show fills it once,
 * and automatic tabbing rests while it is being filled or is closing. EnterMedicareHETSRequest at
 * the end ties the services, the form and the modal run together.
 */
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "eligibility/hets/exchange/qt/hets_exchange_forms.h"
#include "eligibility/hets/qt/hets_forms.h"
#include "eligibility/hets/qt/hets_provider_rows.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "reference/parties/hub/window/reference_selection.h"

namespace eligibility::hets::qt {

namespace {
constexpr int kLookupKindPatient = 2;

// Hands back the same pointer in its own type, so a widget can be created, named and stored in one
// expression.
template <class T>
T* named(T* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The HETS identifier check takes digits and A-Z only and a name has to start with A-Z, so these
// edits are set to upper case. The length limit is given in characters.
dbaccess::TCBEdit* upperEdit(const char* name, int maxLength, QWidget* parent) {
  auto* e = named(new dbaccess::TCBEdit(parent), name);
  e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  e->setMaxLength(maxLength);
  return e;
}
}  // namespace

// Notes that the list was opened before the base class shows it, so the mark is already set when a
// choice from the list arrives.
void HETSProviderCombo::showPopup() {
  droppedDown_ = true;
  QComboBox::showPopup();
}

// Reads and clears the mark in one step, so one opening of the list is reported for one choice at
// the most.
bool HETSProviderCombo::TakeDroppedDown() { return std::exchange(droppedDown_, false); }

// Nothing here fills in request data: that waits for the first show event, when FirstActivation
// runs on a complete form.
TfrmEligReqEntryHETS::TfrmEligReqEntryHETS(HETSEntryServices services, core::Settings& settings, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmEligReqEntryHETS"));
  setWindowTitle(QStringLiteral("Medicare Eligibility Request Form (HETS)"));
  setProperty("HelpContext", 78);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* root = new QVBoxLayout(this);

  auto* providerBox = named(new QGroupBox(QStringLiteral(" Provider Information "), this), "gbProvider");
  auto* pl = new QHBoxLayout(providerBox);
  pl->addWidget(new QLabel(QStringLiteral("Provider NPI"), providerBox));
  cbProvider_ = named(new HETSProviderCombo(providerBox), "cbProvider");
  cbProvider_->setMinimumContentsLength(12);
  DrawProviderComboRows(*cbProvider_);
  pl->addWidget(cbProvider_, 1);
  BtnProvider_ = named(new QPushButton(QStringLiteral("Maintain"), providerBox), "BtnProvider");
  // Maintain can be clicked but is not reached with Tab, which is why the tab order below leaves
  // it out. Without auto-default it also never takes the Enter key over from Submit.
  BtnProvider_->setFocusPolicy(Qt::ClickFocus);
  BtnProvider_->setAutoDefault(false);
  pl->addWidget(BtnProvider_);
  root->addWidget(providerBox);

  auto* subscriber = new QGridLayout;
  SubMemberID_ = upperEdit("SubMemberID", 50, this);
  SubLastName_ = upperEdit("SubLastName", 60, this);
  SubFirstName_ = upperEdit("SubFirstName", 35, this);
  SubNameSuffix_ = upperEdit("SubNameSuffix", 10, this);
  // The lookup kind is stored above the low ten bits of Tag: 2 << 10 gives 2048, with the low bits
  // zero. Both tags are set before the lookup lists are attached further down.
  SubLastName_->Tag = kLookupKindPatient << 10;
  SubFirstName_->Tag = kLookupKindPatient << 10;
  cbSubGender_ = named(new QComboBox(this), "cbSubGender");
  cbSubGender_->addItems({QStringLiteral("Unspecified"), QStringLiteral("Female"), QStringLiteral("Male")});
  // Adding items to an empty combo makes the first one current, so the index is put back to -1 to
  // start with a blank gender.
  cbSubGender_->setCurrentIndex(-1);
  SubDOB_ = named(new dbaccess::TCBDateEdit(this), "SubDOB");
  int row = 0;
  // The label and its control share a grid row; the row counter moves on only with the second
  // call, so the order of the add calls is the order on screen.
  auto add = [&](const char* label, QWidget* w) {
    subscriber->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    subscriber->addWidget(w, row++, 1);
  };
  add("Subscriber ID", SubMemberID_);
  add("Last Name", SubLastName_);
  add("First Name", SubFirstName_);
  add("Name Suffix", SubNameSuffix_);
  add("Gender", cbSubGender_);
  add("Birthdate", SubDOB_);
  root->addLayout(subscriber);

  auto* periodBox = named(new QGroupBox(QStringLiteral(" Eligibility Period "), this), "gbEligPeriod");
  auto* gl = new QGridLayout(periodBox);
  rbEligPeriodAll_ = named(new QRadioButton(QStringLiteral("All eligibility information (12 months past + 4 months future)"),
                                            periodBox),
                           "rbEligPeriodAll");
  rbEligPeriodCurrent_ =
      named(new QRadioButton(QStringLiteral("Current eligibility information"), periodBox), "rbEligPeriodCurrent");
  rbEligPeriodSpecific_ =
      named(new QRadioButton(QStringLiteral("Specific eligibility period"), periodBox), "rbEligPeriodSpecific");
  // Checked before the toggled signals are connected, so this default does not reach entry_, which
  // does not exist yet.
  rbEligPeriodAll_->setChecked(true);
  lblFromDate_ = named(new QLabel(QStringLiteral("From Date:"), periodBox), "lblFromDate");
  lblThruDate_ = named(new QLabel(QStringLiteral("Thru Date:"), periodBox), "lblThruDate");
  SubEligDateFrom_ = named(new dbaccess::TCBDateEdit(periodBox), "SubEligDateFrom");
  SubEligDateThru_ = named(new dbaccess::TCBDateEdit(periodBox), "SubEligDateThru");
  gl->addWidget(rbEligPeriodAll_, 0, 0, 1, 4);
  gl->addWidget(rbEligPeriodCurrent_, 1, 0, 1, 4);
  gl->addWidget(rbEligPeriodSpecific_, 2, 0, 1, 4);
  gl->addWidget(lblFromDate_, 3, 0);
  gl->addWidget(SubEligDateFrom_, 3, 1);
  gl->addWidget(lblThruDate_, 3, 2);
  gl->addWidget(SubEligDateThru_, 3, 3);
  root->addWidget(periodBox);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnSubmit_ = named(new QPushButton(QStringLiteral("&Submit"), this), "BtnSubmit");
  // Enter presses Submit from the edits, while Cancel gives up auto-default so that it does not
  // become the Enter button when it has the focus.
  BtnSubmit_->setDefault(true);
  BtnCancel_ = named(new QPushButton(QStringLiteral("&Cancel"), this), "BtnCancel");
  BtnCancel_->setAutoDefault(false);
  buttons->addWidget(BtnSubmit_);
  buttons->addWidget(BtnCancel_);
  root->addLayout(buttons);

  // The setting is read once, here; a change to it shows only in a form opened later.
  if (settings.ShowClaimFormControlHints) {
    cbProvider_->setToolTip(QStringLiteral(
        "Provider NPI (required). Select from dropdown list. Click 'Maintain' to add/edit providers."));
    SubMemberID_->setToolTip(QStringLiteral("Subscriber's Medicare identification number - HICN  (required)"));
    SubLastName_->setToolTip(QStringLiteral("Subscriber's last name (required)"));
    SubFirstName_->setToolTip(QStringLiteral("Subscriber's first name (optional if Birthdate is specified)"));
    SubNameSuffix_->setToolTip(QStringLiteral("Subscriber's name suffix (optional)"));
    cbSubGender_->setToolTip(QStringLiteral("Subscriber's gender (optional)"));
    SubDOB_->setToolTip(QStringLiteral("Subscriber's birthdate (optional if First Name is specified)"));
    rbEligPeriodAll_->setToolTip(rbEligPeriodAll_->text());
    rbEligPeriodCurrent_->setToolTip(rbEligPeriodCurrent_->text());
    rbEligPeriodSpecific_->setToolTip(rbEligPeriodSpecific_->text());
    SubEligDateFrom_->setToolTip(QStringLiteral("Eligibility request service from date"));
    SubEligDateThru_->setToolTip(QStringLiteral("Eligibility request service thru date"));
  }

  // The tab order of the form: provider, subscriber, period, buttons.
  setTabOrder(cbProvider_, SubMemberID_);
  // Each call puts its second widget right behind its first, so the calls have to run in form
  // order, each starting where the previous one ended.
  setTabOrder(SubMemberID_, SubLastName_);
  setTabOrder(SubLastName_, SubFirstName_);
  setTabOrder(SubFirstName_, SubNameSuffix_);
  setTabOrder(SubNameSuffix_, cbSubGender_);
  setTabOrder(cbSubGender_, SubDOB_);
  setTabOrder(SubDOB_, rbEligPeriodAll_);
  setTabOrder(rbEligPeriodAll_, SubEligDateFrom_);
  setTabOrder(SubEligDateFrom_, SubEligDateThru_);
  setTabOrder(SubEligDateThru_, BtnSubmit_);
  setTabOrder(BtnSubmit_, BtnCancel_);

  // The lookup lists of the form; without their tables the edits keep the
  // shared edit menu.
  try {
    // A standard exception from here does not stop the form from opening; the edits then get the
    // shared menu in the handler below.
    core::gui::AttachLookupLists(this, "TfrmEligReqEntryHETS", core::kMainDataBaseName,
                                 core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())));
  } catch (const std::exception&) {
    core::gui::AttachEditPopupMenu(this);
  }
  // Set after both paths above, so the gender list has the shared edit menu whether or not the
  // lookup lists could be attached.
  core::gui::SetPopupMenu(cbSubGender_, core::gui::EditPopupMenu());

  // These two services need the user interface, so the form supplies them itself and replaces
  // whatever the caller had put there. It has to happen before services is moved into entry_.
  services.SelectPatient = [](reference::parties::TPatientSelection& p) {
    return reference::parties::SelectPatient(true, {}, p);
  };
  services.MaintainProviders = [this](bool& useFirst, std::string& text) {
    return RunPreferredHETSProvidersDialog(useFirst, text, this);
  };
  // Has to come after the widgets, since entry_ works on this form as its view, and before the
  // filters and connections below, whose handlers use entry_ without a null check.
  entry_ = std::make_unique<MedicareHETSEntry>(*this, std::move(services), settings);

  // The casts bring the date edits to the common base type, which the braced list needs.
  // textEdited is sent for the user's typing and not for setText, so text set by the program does
  // not move the focus.
  for (dbaccess::TCBEdit* e : {SubMemberID_, SubLastName_, SubFirstName_, SubNameSuffix_,
                               static_cast<dbaccess::TCBEdit*>(SubDOB_),
                               static_cast<dbaccess::TCBEdit*>(SubEligDateFrom_),
                               static_cast<dbaccess::TCBEdit*>(SubEligDateThru_)}) {
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, platform::guardedAction([this, e] { AutoAdvance(e); }));
  }
  for (dbaccess::TCBEdit* e : {SubLastName_, SubFirstName_}) {
    // A right click on a name edit starts the patient lookup instead of opening a menu. The policy
    // is set after the menus are attached, so it is the one that stands.
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    const HETSControl which = e == SubLastName_ ? HETSControl::LastName : HETSControl::FirstName;
    connect(e, &QWidget::customContextMenuRequested, this,
            platform::guardedAction([this, which] { entry_->PatientLookup(which); }));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cbProvider_, cbSubGender_}) w->installEventFilter(this);

  // activated is sent only for a choice by the user, so filling the list or calling
  // SetProviderIndex does not come back as a provider change. The argument tells whether the list
  // had been dropped down.
  connect(cbProvider_, &QComboBox::activated, this,
          platform::guardedAction([this] { entry_->ProviderChanged(cbProvider_->TakeDroppedDown()); }));
  connect(cbSubGender_, &QComboBox::activated, this, [this](int index) {
    // "Unspecified" works as a way to clear the field: choosing row 0 leaves the combo blank, the
    // same state as at the start.
    if (index == 0) cbSubGender_->setCurrentIndex(-1);
  });
  for (QRadioButton* rb : {rbEligPeriodAll_, rbEligPeriodCurrent_, rbEligPeriodSpecific_})
    connect(rb, &QRadioButton::toggled, this, platform::guardedSlot([this](bool on) {
              // A change of period toggles two buttons, one off and one on. Reacting only to the
              // one switched on gives a single call for each change.
              if (on) entry_->PeriodChoiceChanged();
            }));
  connect(BtnProvider_, &QPushButton::clicked, this, platform::guardedAction([this] { entry_->Maintain(); }));
  connect(BtnSubmit_, &QPushButton::clicked, this, platform::guardedAction([this] { entry_->Submit(); }));
  connect(BtnCancel_, &QPushButton::clicked, this, platform::guardedAction([this] { reject(); }));
  SubDOB_->ClearValue();
  SubEligDateFrom_->ClearValue();
  SubEligDateThru_->ClearValue();
}

// Runs while the edits still exist, because Qt deletes the child widgets later, in the base class
// destructor.
TfrmEligReqEntryHETS::~TfrmEligReqEntryHETS() { core::gui::FreeLookupPopupMenus(this); }

// Rows keep the order of items, so a row index is also an index into that list. Qt makes the first
// row added to an empty combo current, so a caller that wants another row, or none (-1), has to
// set the index after this call.
void TfrmEligReqEntryHETS::SetProviderItems(const PreferredProviderList& items) {
  cbProvider_->clear();
  for (const TPreferredProviderInfo& p : items) cbProvider_->addItem(platform::fromAnsi(p.NPI));
}

int TfrmEligReqEntryHETS::ProviderIndex() const { return cbProvider_->currentIndex(); }
void TfrmEligReqEntryHETS::SetProviderIndex(int index) { cbProvider_->setCurrentIndex(index); }

// Knows only the four plain text edits. Null for anything else makes Text return an empty string
// and SetText do nothing, also for the date controls.
dbaccess::TCBEdit* TfrmEligReqEntryHETS::EditOf(HETSControl control) const {
  switch (control) {
    case HETSControl::LastName: return SubLastName_;
    case HETSControl::FirstName: return SubFirstName_;
    case HETSControl::NameSuffix: return SubNameSuffix_;
    case HETSControl::SubscriberID: return SubMemberID_;
    default: return nullptr;
  }
}

// The counterpart of EditOf for the three dates; with null, Date gives 0 and SetDate does nothing.
dbaccess::TCBDateEdit* TfrmEligReqEntryHETS::DateEditOf(HETSControl control) const {
  switch (control) {
    case HETSControl::BirthDate: return SubDOB_;
    case HETSControl::FromDate: return SubEligDateFrom_;
    case HETSControl::ThruDate: return SubEligDateThru_;
    default: return nullptr;
  }
}

// Asks the two narrower lookups first, so a new edit added to one of them can also take the focus.
// HETSControl::None ends in null.
QWidget* TfrmEligReqEntryHETS::WidgetOf(HETSControl control) const {
  if (QWidget* e = EditOf(control)) return e;
  if (QWidget* d = DateEditOf(control)) return d;
  switch (control) {
    case HETSControl::Provider: return cbProvider_;
    case HETSControl::Gender: return cbSubGender_;
    case HETSControl::Submit: return BtnSubmit_;
    default: return nullptr;
  }
}

std::string TfrmEligReqEntryHETS::Text(HETSControl control) const {
  const dbaccess::TCBEdit* e = EditOf(control);
  return e ? e->Text() : std::string();
}

void TfrmEligReqEntryHETS::SetText(HETSControl control, const std::string& text) {
  if (dbaccess::TCBEdit* e = EditOf(control)) e->SetText(text);
}

// Row 1 is Female and row 2 is Male, as added in the constructor; both the blank state (-1) and
// row 0 count as None. SetGender uses the same numbers, so all three places have to change
// together.
HETSGender TfrmEligReqEntryHETS::Gender() const {
  switch (cbSubGender_->currentIndex()) {
    case 1: return HETSGender::Female;
    case 2: return HETSGender::Male;
    default: return HETSGender::None;
  }
}

void TfrmEligReqEntryHETS::SetGender(HETSGender gender) {
  cbSubGender_->setCurrentIndex(gender == HETSGender::Female ? 1 : gender == HETSGender::Male ? 2 : -1);
}

TDateTime TfrmEligReqEntryHETS::Date(HETSControl control) const {
  const dbaccess::TCBDateEdit* d = DateEditOf(control);
  return d ? d->GetDateValue() : 0;
}

void TfrmEligReqEntryHETS::SetDate(HETSControl control, TDateTime value) {
  if (dbaccess::TCBDateEdit* d = DateEditOf(control)) d->SetDateValue(value);
}

// The buttons exclude one another, so the order of the tests does not matter; All is also the
// answer if none is checked.
PeriodChoice TfrmEligReqEntryHETS::Period() const {
  if (rbEligPeriodSpecific_->isChecked()) return PeriodChoice::Specific;
  if (rbEligPeriodCurrent_->isChecked()) return PeriodChoice::Current;
  return PeriodChoice::All;
}

void TfrmEligReqEntryHETS::SetPeriod(PeriodChoice choice) {
  QRadioButton* rb = choice == PeriodChoice::Specific  ? rbEligPeriodSpecific_
                     : choice == PeriodChoice::Current ? rbEligPeriodCurrent_
                                                       : rbEligPeriodAll_;
  // Checking a button that was off sends toggled and so calls entry_->PeriodChoiceChanged, just as
  // a click does. Setting the period already shown sends nothing.
  rb->setChecked(true);
}

void TfrmEligReqEntryHETS::EnablePeriodDates(bool enabled) {
  // A disabled label is drawn grey, an enabled one in the window text colour.
  for (QWidget* w : std::initializer_list<QWidget*>{lblFromDate_, lblThruDate_, SubEligDateFrom_, SubEligDateThru_})
    w->setEnabled(enabled);
}

void TfrmEligReqEntryHETS::Focus(HETSControl control) {
  // A disabled control is passed over and the focus stays where it was, as with the period dates
  // after EnablePeriodDates(false).
  if (QWidget* w = WidgetOf(control); w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

void TfrmEligReqEntryHETS::EnableSubmitAndCancel(bool enabled) {
  BtnSubmit_->setEnabled(enabled);
  BtnCancel_->setEnabled(enabled);
}

// Ends the dialog as accepted without the CanClose question that reject asks; entry_ makes that
// decision before it calls this.
void TfrmEligReqEntryHETS::CloseWithOK() {
  closing_ = true;
  accept();
}

void TfrmEligReqEntryHETS::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!firstActivation_) return;
  // Cleared before the call, so a further show event during or after FirstActivation does not fill
  // the form again. activating_ keeps AutoAdvance from moving the focus in the meantime.
  firstActivation_ = false;
  activating_ = true;
  platform::guarded([this] { entry_->FirstActivation(); });
  activating_ = false;
}

// Handles the window's close button. QDialog::closeEvent calls reject on a visible dialog, so
// CanClose can be asked twice for one close and has to give the same answer both times.
void TfrmEligReqEntryHETS::closeEvent(QCloseEvent* event) {
  if (!entry_->CanClose()) {
    event->ignore();
    return;
  }
  closing_ = true;
  QDialog::closeEvent(event);
}

// Cancel and the Escape key both end here; a refusal by CanClose leaves the form open and closing_
// unset.
void TfrmEligReqEntryHETS::reject() {
  if (!entry_->CanClose()) return;
  closing_ = true;
  QDialog::reject();
}

// Moves on to the next control in the tab order once ShouldAutoTab says so for the edit just typed
// in.
void TfrmEligReqEntryHETS::AutoAdvance(QWidget* edit) {
  if (activating_ || closing_) return;
  if (core::gui::ShouldAutoTab(edit)) focusNextChild();
}

bool TfrmEligReqEntryHETS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Only Alt lets F2 through to normal handling; Shift+F2 and Ctrl+F2 are treated like F2 alone.
  if (key->key() != Qt::Key_F2 || (key->modifiers() & Qt::AltModifier)) return QDialog::eventFilter(watched, event);
  // F2 never reaches the control; on a name edit it looks the patient up,
  // on another with a menu of its own it opens that menu.
  platform::guarded([&] {
    if (watched == SubLastName_ || watched == SubFirstName_) {
      entry_->PatientLookup(watched == SubLastName_ ? HETSControl::LastName : HETSControl::FirstName);
      return;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
    // The menu opens at the middle of the control's lower edge: for one 200 wide and 24 high that
    // is the point (100, 24), turned into screen coordinates. The shared edit menu does not count
    // as a menu of the control's own.
    if (w && w->isVisible() && menu && menu != core::gui::EditPopupMenu())
      menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
  });
  // Reports the key as handled even where nothing was opened, so F2 goes no further.
  return true;
}

// Catches F2 from controls without the event filter, such as the buttons, whose unused keys travel
// up to the dialog.
void TfrmEligReqEntryHETS::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2 && !(event->modifiers() & Qt::AltModifier)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool EnterMedicareHETSRequest(const std::string& pcn, TMedicareHETSRequestInfo& info) {
  // RunPrepare has to be set before the form is built, because the services are moved into it.
  // RunMedicareHETSEntry receives the form only as its entry object and a function that shows it
  // and tells whether it was accepted.
  HETSEntryServices services = ProgramHETSEntryServices();
  // Submit runs the exchange in its progress window.
  services.RunPrepare = RunMedicareHETSExchangeWindow;
  TfrmEligReqEntryHETS form(std::move(services), core::settings());
  return RunMedicareHETSEntry(form.Entry(), [&] { return form.exec() == QDialog::Accepted; }, pcn, info);
}

}  // namespace eligibility::hets::qt
