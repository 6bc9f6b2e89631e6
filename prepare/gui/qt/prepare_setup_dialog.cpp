/*
 * Builds the claim prepare set-up dialog from a kind descriptor and keeps its widgets in step with
 * a PrepareSetupState, which holds the choices and the enabled flags. A change in a box is copied
 * into State, a State handler runs, and showState paints the outcome back with signals blocked, so
 * the handlers are not entered again. The institutional and professional dialogs differ just in
 * the kind they pass. The Run functions at the end show a dialog and copy its state into the
 * caller's request only if it was accepted.
 */
#include "prepare/gui/qt/prepare_setup_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/input_query_dialog.h"
#include "core/gui/named_controls.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/typed_character.h"
#include "platform/qttext/qttext.h"
#include "prepare/gui/prepare_setup.h"
#include "prepare/gui/prepare_setup_kind.h"
#include "prepare/run/process_table.h"

namespace prepare::gui::qt {
namespace {

QComboBox* Box(QWidget* parent, const char* name) {
  auto* box = core::gui::Named(new QComboBox(parent), name);
  box->setEditable(false);
  box->setMinimumWidth(360);
  return box;
}

// The blocker has to come first: clearing, adding and selecting can each emit currentIndexChanged,
// and the dialog's handlers for it end in showState, which calls back into here.
void Fill(QComboBox* box, const std::vector<QString>& entries, int index, bool enabled) {
  const QSignalBlocker block(box);
  box->clear();
  for (const QString& e : entries) box->addItem(e);
  box->setCurrentIndex(index);
  box->setEnabled(enabled);
}

}  // namespace

TfrmPrepareSetup::TfrmPrepareSetup(const PrepareSetupKind& kind, QWidget* parent)
    : QDialog(parent), State(core::core(), kind) {
  setObjectName(QString::fromLatin1(kind.formName));
  setWindowTitle(QString::fromLatin1(kind.caption));
  setProperty("HelpContext", 17);
  auto* layout = new QVBoxLayout(this);
  // Ties the dialog's size to the layout's size hint, so hiding the options panel or the user ID
  // row makes the dialog smaller instead of leaving a gap.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  Panel1 = core::gui::Named(new QGroupBox(QStringLiteral(" Include Claims Matching "), this), "Panel1");
  auto* grid = new QGridLayout(Panel1);
  grid->addWidget(new QLabel(QStringLiteral("LOB:"), Panel1), 0, 0);
  grid->addWidget(cbLOB = Box(Panel1, "cbLOB"), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Payer:"), Panel1), 1, 0);
  grid->addWidget(cbPayer = Box(Panel1, "cbPayer"), 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Provider:"), Panel1), 2, 0);
  grid->addWidget(cbProvider = Box(Panel1, "cbProvider"), 2, 1);
  lblUserID = core::gui::Named(new QLabel(QStringLiteral("User ID:"), Panel1), "lblUserID");
  grid->addWidget(lblUserID, 3, 0);
  grid->addWidget(cbeUserID = core::gui::UpperCaseEdit(Panel1, "cbeUserID", 10), 3, 1, Qt::AlignLeft);
  layout->addWidget(Panel1);

  PanelOptions = core::gui::Named(new QWidget(this), "PanelOptions");
  auto* options = new QHBoxLayout(PanelOptions);
  options->setContentsMargins(0, 0, 0, 0);
  grpSubmitStatus = core::gui::Named(new QGroupBox(QStringLiteral(" Submission Status "), PanelOptions),
                                     "grpSubmitStatus");
  auto* status = new QVBoxLayout(grpSubmitStatus);
  status->addWidget(rbSubmitStatusProduction =
                        core::gui::NamedRadio(grpSubmitStatus, "rbSubmitStatusProduction", "Production"));
  status->addWidget(rbSubmitStatusTest = core::gui::NamedRadio(grpSubmitStatus, "rbSubmitStatusTest", "Test"));
  rbSubmitStatusProduction->setChecked(true);
  grpIncludeErrorClaims = core::gui::Named(new QGroupBox(QStringLiteral(" Include Error Claims? "), PanelOptions),
                                           "grpIncludeErrorClaims");
  auto* errors = new QVBoxLayout(grpIncludeErrorClaims);
  errors->addWidget(rbIncludeErrorsYes = core::gui::NamedRadio(grpIncludeErrorClaims, "rbIncludeErrorsYes", "Yes"));
  errors->addWidget(rbIncludeErrorsNo = core::gui::NamedRadio(grpIncludeErrorClaims, "rbIncludeErrorsNo", "No"));
  rbIncludeErrorsNo->setChecked(true);
  options->addWidget(grpSubmitStatus);
  options->addWidget(grpIncludeErrorClaims);
  layout->addWidget(PanelOptions);

  PanelButton = core::gui::Named(new QWidget(this), "PanelButton");
  auto* buttons = new QHBoxLayout(PanelButton);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch();
  buttons->addWidget(BtnPrepare = core::gui::NamedButton(PanelButton, "BtnPrepare", "&Prepare Claims"));
  buttons->addWidget(BtnCancel = core::gui::NamedButton(PanelButton, "BtnCancel", "&Cancel"));
  BtnPrepare->setDefault(true);
  layout->addWidget(PanelButton);

  // The state asks for provider IDs through this callback. The text goes in as the starting value
  // and is edited in place; a false return means the user cancelled.
  State.AskProviderIDs = [](std::string& text) {
    return core::InputQueryDialog(QStringLiteral("Multiple Provider Selection"),
                                  QStringLiteral("Enter Provider IDs (separate with \";\")"), text,
                                  core::kInputQueryUpperCase);
  };
  // FormCreate must run before the lines below, which read the state's flags. Those five
  // visibility and enabling flags are applied just once, here; showState does not repeat them, so
  // a later change to one would not reach its widget.
  platform::guarded([this] { State.FormCreate(); });
  PanelOptions->setVisible(State.OptionsVisible);
  grpSubmitStatus->setEnabled(State.SubmitStatusEnabled);
  grpIncludeErrorClaims->setEnabled(State.IncludeErrorsEnabled);
  lblUserID->setVisible(State.UserIDVisible);
  cbeUserID->setVisible(State.UserIDVisible);
  showState();

  // The signals are connected after the first showState. Options are read into State before its
  // handler runs because showState repaints the radio buttons from State; without that, a choice
  // just made there would be undone by changing the LOB.
  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            readOptions();
            State.LobIndex = index;
            State.cbLOBChange();
            showState();
          }));
  connect(cbPayer, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            readOptions();
            State.PayerIndex = index;
            State.cbPayerChange();
            showState();
          }));
  connect(cbProvider, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int index) {
            State.ProviderIndex = index;
            State.cbProviderChange();
            showState();
          }));
  // The filter sees the payer box's key presses before the box does, so eventFilter can take typed
  // characters for the type-ahead.
  cbPayer->installEventFilter(this);
  connect(BtnPrepare, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrepareClick(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Goes one way, from State to the widgets, converting the ANSI texts on the way. The user ID is
// not written back, so what was typed there stays as it is.
void TfrmPrepareSetup::showState() {
  const auto texts = [](const auto& entries, const auto& text) {
    std::vector<QString> out;
    for (const auto& e : entries) out.push_back(platform::fromAnsi(text(e)));
    return out;
  };
  const auto same = [](const std::string& s) -> const std::string& { return s; };
  Fill(cbLOB, texts(State.LobEntries, same), State.LobIndex, true);
  Fill(cbPayer, texts(State.PayerEntries, same), State.PayerIndex, State.PayerEnabled);
  Fill(cbProvider, texts(State.ProviderEntries, [](const ProviderEntry& e) -> const std::string& { return e.text; }),
       State.ProviderIndex, State.ProviderEnabled);
  // All four buttons are blocked because checking one also unchecks its neighbour, which would
  // emit as well.
  const QSignalBlocker a(rbSubmitStatusProduction), b(rbSubmitStatusTest), c(rbIncludeErrorsYes),
      d(rbIncludeErrorsNo);
  (State.Production ? rbSubmitStatusProduction : rbSubmitStatusTest)->setChecked(true);
  (State.IncludeErrors ? rbIncludeErrorsYes : rbIncludeErrorsNo)->setChecked(true);
  BtnPrepare->setEnabled(State.PrepareEnabled);
}

// These widgets have no change handler of their own, so State learns their values only here.
void TfrmPrepareSetup::readOptions() {
  State.Production = rbSubmitStatusProduction->isChecked();
  State.IncludeErrors = rbIncludeErrorsYes->isChecked();
  State.UserID = platform::toAnsi(cbeUserID->text());
}

// A dialog can be shown more than once; with FirstActivation cleared, a later show leaves the
// choices as they are.
void TfrmPrepareSetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!State.FirstActivation) return;
  platform::guarded([this] { State.FormActivate(); });
  showState();
}

// Typed characters in the payer box go to the state's type-ahead. A '\0' means the key typed none;
// it falls through to the base class and then the box, so keys that move or close still work.
bool TfrmPrepareSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbPayer && event->type() == QEvent::KeyPress) {
    const char c = platform::TypedCharacter(*static_cast<QKeyEvent*>(event));
    if (c != '\0') {
      platform::guarded([this, c] {
        readOptions();
        State.cbPayerKeyPress(c);
      });
      showState();
      return true;  // the box does no search of its own
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog closes only if State accepts the choices; otherwise it stays open with them intact.
void TfrmPrepareSetup::BtnPrepareClick() {
  readOptions();
  if (State.BtnPrepareClick()) accept();
}

TfrmUB92PrepareSetup::TfrmUB92PrepareSetup(QWidget* parent) : TfrmPrepareSetup(InstitutionalPrepareSetup(), parent) {}
Tfrm1500PrepareSetup::Tfrm1500PrepareSetup(QWidget* parent) : TfrmPrepareSetup(ProfessionalPrepareSetup(), parent) {}

// The static is returned by reference, so assigning to the call installs a replacement for every
// set-up dialog in the process, and assigning nullptr brings back exec.
std::function<int(QDialog&)>& PrepareSetupExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

namespace {

// Without acceptance, request and info are left untouched. FillRequest reads the dialog's state
// after it has closed, so the callers keep the dialog on their stack until this returns.
bool RunSetup(TfrmPrepareSetup& dialog, common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info) {
  const int result = PrepareSetupExec() ? PrepareSetupExec()(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return false;
  dialog.State.FillRequest(request, info);
  return true;
}

}  // namespace

}  // namespace prepare::gui::qt

namespace prepare::gui {

bool RunUB92PrepareSetup(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info) {
  qt::TfrmUB92PrepareSetup dialog;
  return qt::RunSetup(dialog, request, info);
}

bool Run1500PrepareSetup(common::TPrepareClaimsRequest& request, run::TLocalPrepareClaimsInfo& info) {
  qt::Tfrm1500PrepareSetup dialog;
  return qt::RunSetup(dialog, request, info);
}

}  // namespace prepare::gui
