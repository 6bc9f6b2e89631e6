/*
 * Shows the charges master list and its edit dialog and offers the calls that run them, for
 * maintenance or to pick one row. ChargesMasterList does the table work and calls back Execute,
 * which builds a dialog, fills it with Load, runs it and reads it with Store. In the dialog the
 * LOB governs the payer field, a code typed or looked up brings its description, and done() holds
 * back an OK until the entries pass. creating_ and lookupRunning_ keep field events quiet during
 * set-up and while a lookup is open.
 */
#include "reference/codes/chargemaster/charges_master_forms.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "reference/codes/lookups/code_lookups.h"
#include "reference/codes/procedures/procedure_forms.h"
#include "reference/parties/payers/payer_forms.h"

namespace reference::codes {

namespace {

constexpr int kPayerLookup = 5;
constexpr int kProcedureCodeLookup = 13;
constexpr const char* kTagProperty = "Tag";
// The edit is as wide as CM_CHARGE (N 10,2): a narrower one would cut the
// shown amount and write the cut value back.
constexpr int kChargeWidth = 10;
// With the width of 10 this leaves seven digits before the point, so 9999999.99 is the largest
// amount.
constexpr int kChargeDecimals = 2;

dbaccess::TCBEdit* Edit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new dbaccess::TCBEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
  e->setMaxLength(maxLength);
  return e;
}

QLabel* Label(QWidget* parent, const char* text, QWidget* buddy) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setBuddy(buddy);
  return l;
}

// Both colours come from the application palette, not the control's own, so switching off restores
// the normal look whatever was painted before.
void ButtonFace(QWidget* control, bool on) {
  QPalette p = control->palette();
  const QPalette app = QApplication::palette(control);
  p.setColor(QPalette::Base, on ? app.color(QPalette::Button) : app.color(QPalette::Base));
  control->setPalette(p);
}

}  // namespace

// ---- the edit dialog ----

TfrmChgMasterEdit::TfrmChgMasterEdit(QWidget* parent)
    : QDialog(parent), Flash(static_cast<std::uint32_t>(core::core().settings.PopupBlinkColor)) {
  setObjectName(QStringLiteral("frmChgMasterEdit"));
  setWindowTitle(QStringLiteral("Charges Master Information"));
  setProperty("HelpContext", 60);
  // Held as members so that others can be put in their place; PopupEvent calls them unchecked, and
  // an empty std::function would throw.
  PayerLookup = [](const parties::TPayerSelectionOptions& o, parties::TPayerSelection& p) {
    return parties::payers::SelectPayer(o, p);
  };
  ProcedureLookup = [](const THCPCSSelectionOptions& o, THCPCSSelection& h) { return SelectHCPCSCode(o, h); };

  BtnAudit = new QPushButton(QStringLiteral("..."), this);
  BtnAudit->setObjectName(QStringLiteral("BtnAudit"));
  BtnAudit->setToolTip(QStringLiteral("Audit Information"));
  // Push buttons in a QDialog take Enter when focused unless this is off; it is cleared here and
  // on Cancel so that Enter stays with OK.
  BtnAudit->setAutoDefault(false);
  cbeCode = Edit(this, "cbeCode", 5);
  cbeCode->setProperty(kTagProperty, core::forms::MakeControlTag(0, kProcedureCodeLookup));
  cbLOB = new QComboBox(this);
  cbLOB->setObjectName(QStringLiteral("cbLOB"));
  cbePayerID = Edit(this, "cbePayerID", 9);
  cbePayerID->setProperty(kTagProperty, core::forms::MakeControlTag(0, kPayerLookup));
  cbeDesc = Edit(this, "cbeDesc", 28);
  cbeDesc->setMinimumWidth(cbeDesc->fontMetrics().averageCharWidth() * 30 + 16);
  cbnCharge = new dbaccess::TCBNumEdit(this);
  cbnCharge->setObjectName(QStringLiteral("cbnCharge"));
  cbnCharge->SetLength(kChargeWidth);
  cbnCharge->SetDecimals(kChargeDecimals);
  cbnCharge->SetShowUnderScore(true);
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "Code:", cbeCode), 0, 0);
  grid->addWidget(cbeCode, 0, 1, Qt::AlignLeft);
  grid->addWidget(Label(this, "LOB:", cbLOB), 1, 0);
  grid->addWidget(cbLOB, 1, 1, Qt::AlignLeft);
  grid->addWidget(Label(this, "Payer ID:", cbePayerID), 2, 0);
  auto* payer = new QHBoxLayout;
  payer->addWidget(cbePayerID);
  payer->addWidget(new QLabel(QStringLiteral("(blank = all payers)"), this));
  payer->addStretch();
  grid->addLayout(payer, 2, 1);
  grid->addWidget(Label(this, "Description:", cbeDesc), 3, 0);
  grid->addWidget(cbeDesc, 3, 1);
  grid->addWidget(Label(this, "Charges:", cbnCharge), 4, 0);
  grid->addWidget(cbnCharge, 4, 1, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnAudit);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addLayout(buttons);
  column->setSizeConstraint(QLayout::SetFixedSize);

  // Every edit whose Tag names a lookup kind pops up the lookup hook.
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName(QStringLiteral("PopupEventHook"));
  core::gui::AttachEditPopupMenu(this);
  for (dbaccess::TCBEdit* e : {cbeCode, cbePayerID, cbeDesc}) {
    // cbeDesc gets no Tag, so its property reads as 0 and it receives no lookup hook.
    if (core::forms::GetControlTagValue(e->property(kTagProperty).toUInt(), core::forms::tsLookupKind) == 0) continue;
    core::gui::SetPopupMenu(e, PopupEventHook);
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e, &QWidget::customContextMenuRequested, this,
            platform::guardedSlot([this, e](const QPoint& pos) { PopupEvent(e, e->mapToGlobal(pos)); }));
  }
  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName(QStringLiteral("FlashPopupTimer"));
  FlashPopupTimer->setInterval(500);
  connect(FlashPopupTimer, &QTimer::timeout, this, platform::guardedAction([this] { FlashPopupTimerTimer(); }));

  // OK goes through done(), where the entries are checked; QDialog::reject ends there too, so both
  // ways stop the flashing.
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { done(QDialog::Accepted); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnAudit, &QPushButton::clicked, this, platform::guardedAction([this] {
            core::gui::ShowAuditInformation(auditUser_, auditAdded_, auditChanged_, this);
          }));
  connect(cbLOB, &QComboBox::currentIndexChanged, this, platform::guardedSlot([this](int) { SetPayerField(); }));
  for (QLineEdit* e : {static_cast<QLineEdit*>(cbeCode), static_cast<QLineEdit*>(cbeDesc),
                       static_cast<QLineEdit*>(cbnCharge), static_cast<QLineEdit*>(cbePayerID)})
    connect(e, &QLineEdit::textChanged, this, platform::guardedAction([this, e] { AutoTab(e); }));

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
  events_->setOnEnter(cbeCode, [this] { CodeEnter(); });
  events_->setOnExit(cbeCode, [this] { CodeExit(); });
}

void TfrmChgMasterEdit::Load(const ChgMastEntry& entry) {
  // Filling the box changes its current index, which would run SetPayerField before the read-only
  // state is known; it is called once at the end instead.
  const QSignalBlocker block(cbLOB);
  cbLOB->clear();
  for (const std::string& lob : entry.LobChoices) cbLOB->addItem(platform::fromAnsi(lob));
  if (cbLOB->count() == 0) cbLOB->addItem(QString::fromLatin1(kAllLobsItem));
  const QString lob = entry.LOB.empty() ? QString::fromLatin1(kAllLobsItem) : platform::fromAnsi(entry.LOB);
  int at = cbLOB->findText(lob);
  if (at < 0) {
    // A stored LOB outside the list is shown as it is.
    cbLOB->addItem(lob);
    at = cbLOB->count() - 1;
  }
  cbLOB->setCurrentIndex(at);
  cbePayerID->SetText(entry.PayerID);
  cbeCode->SetText(entry.Code);
  cbeDesc->SetText(entry.Description);
  if (entry.ChargeBlank)
    cbnCharge->SetText("");
  else
    cbnCharge->SetNumericValue(entry.Charge);
  auditUser_ = entry.AuditUser;
  auditAdded_ = entry.AuditAdded;
  auditChanged_ = entry.AuditChanged;
  keyReadOnly_ = entry.KeyReadOnly;
  readOnly_ = entry.ReadOnly;
  if (keyReadOnly_) {
    for (QWidget* w : {static_cast<QWidget*>(cbLOB), static_cast<QWidget*>(cbePayerID), static_cast<QWidget*>(cbeCode)}) {
      ButtonFace(w, true);
      w->setFocusPolicy(Qt::NoFocus);
    }
    cbeCode->setReadOnly(true);
    cbePayerID->setReadOnly(true);
    cbLOB->setEnabled(false);
  }
  BtnOK->setVisible(!readOnly_);
  if (readOnly_) {
    for (QLineEdit* e : {static_cast<QLineEdit*>(cbeCode), static_cast<QLineEdit*>(cbePayerID),
                         static_cast<QLineEdit*>(cbeDesc), static_cast<QLineEdit*>(cbnCharge)})
      e->setReadOnly(true);
    cbLOB->setEnabled(false);
    BtnCancel->setText(QStringLiteral("Close"));
  }
  // Comes after the read-only flags: a read-only payer is never emptied, so a stored row is shown
  // with the payer it has, even when its LOB is blank.
  SetPayerField();
}

// The all-LOBs item becomes an empty string, the form in which the entry carries it.
std::string TfrmChgMasterEdit::SelectedLob() const {
  const std::string lob = dbaccess::TrimBlanks(platform::toAnsi(cbLOB->currentText()));
  return lob == kAllLobsItem ? std::string() : lob;
}

// Only the entry fields are written; the LOB choices, audit values and flags stay as they were, so
// the same entry can be loaded into another dialog.
void TfrmChgMasterEdit::Store(ChgMastEntry& entry) const {
  entry.LOB = SelectedLob();
  entry.PayerID = dbaccess::TrimBlanks(cbePayerID->Text());
  entry.Code = dbaccess::TrimBlanks(cbeCode->Text());
  entry.Description = dbaccess::TrimBlanks(cbeDesc->Text());
  entry.Charge = cbnCharge->GetNumericValue();
  entry.ChargeBlank = cbnCharge->IsBlank();
}

void TfrmChgMasterEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!creating_) return;
  creating_ = false;
  SetPayerField();
  // With a locked code the first useful field is the description; the zero timer waits until
  // control is back in the event loop, after the show has been handled.
  if (cbeCode->isReadOnly()) QTimer::singleShot(0, cbeDesc, [this] { cbeDesc->setFocus(); });
}

// Runs at each LOB change. Moving from one LOB to the all-LOBs item disables and empties an
// editable payer; moving back enables it but does not bring the old payer back.
void TfrmChgMasterEdit::SetPayerField() {
  const bool payerReadOnly = cbePayerID->isReadOnly();
  const PayerFieldState s = PayerField(payerReadOnly, SelectedLob());
  cbePayerID->setEnabled(s.Enabled);
  ButtonFace(cbePayerID, !s.Enabled);
  if (s.Emptied) cbePayerID->SetText("");
}

bool TfrmChgMasterEdit::HasLookupMenu(QWidget* control) const {
  const QMenu* menu = control ? core::gui::PopupMenuOf(control) : nullptr;
  return menu != nullptr && menu != core::gui::EditPopupMenu();
}

void TfrmChgMasterEdit::Paint(QWidget* control, std::uint32_t colour) {
  QPalette p = control->palette();
  // The window colour is not split into bytes but taken from the palette. Other values hold red in
  // the lowest byte: 0x0000FF is pure red, 0xFF0000 pure blue.
  if (colour == LookupFlash::kWindowColour)
    p.setColor(QPalette::Base, QApplication::palette(control).color(QPalette::Base));
  else
    p.setColor(QPalette::Base, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                      static_cast<int>((colour >> 16) & 0xFF)));
  control->setPalette(p);
}

// One tick gives one colour for all lookup fields, so they blink together. Read-only and disabled
// ones are passed over and keep the button colour from ButtonFace.
void TfrmChgMasterEdit::FlashPopupTimerTimer() {
  const std::uint32_t colour = Flash.Tick();
  for (dbaccess::TCBEdit* e : {cbeCode, cbePayerID, cbeDesc})
    if (HasLookupMenu(e) && !e->isReadOnly() && e->isEnabled()) Paint(e, colour);
}

void TfrmChgMasterEdit::StopFlashing() {
  FlashPopupTimer->stop();
  Flash.Stop();
  for (dbaccess::TCBEdit* e : {cbeCode, cbePayerID, cbeDesc})
    if (HasLookupMenu(e) && !e->isReadOnly() && e->isEnabled()) Paint(e, Flash.Colour);
}

void TfrmChgMasterEdit::PopupEvent(QWidget* control, const QPoint& at) {
  if (lookupRunning_) return;
  StopFlashing();
  auto* edit = dynamic_cast<dbaccess::TCBEdit*>(control);
  if (!edit || edit->isReadOnly() || !edit->isEnabled()) return;
  if (!edit->hasFocus()) edit->setFocus();
  LastPopupControl = control;
  LastPopupAt = at;
  lookupRunning_ = true;
  // The destructor lowers the flag on every way out, an exception included; left set, it would
  // block later lookups and the check in CodeExit.
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{lookupRunning_};
  const int kind = core::forms::GetControlTagValue(edit->property(kTagProperty).toUInt(), core::forms::tsLookupKind);
  if (kind == kPayerLookup) {
    parties::TPayerSelectionOptions o;
    o.Institutional = false;
    o.Professional = true;
    o.BothOnly = false;
    o.SortOrder = 1;
    // One LOB serves as both ends of the range and as the start, so the request names just the
    // row's LOB; it is empty for all LOBs.
    o.LobFrom = o.LobTo = o.StartLOB = SelectedLob();
    o.StartPayerID = dbaccess::TrimBlanks(cbePayerID->Text());
    parties::TPayerSelection payer;
    if (PayerLookup(o, payer) && payer.Found) {
      cbePayerID->SetText(payer.PayerID);
      if (!cbeCode->isReadOnly()) cbeCode->setFocus();
    }
  } else if (kind == kProcedureCodeLookup) {
    THCPCSSelectionOptions o;
    o.ShowGlobalLocal = true;
    o.List = 1;
    o.StartCode = dbaccess::TrimBlanks(cbeCode->Text());
    THCPCSSelection chosen;
    if (ProcedureLookup(o, chosen) && chosen.Found) {
      cbeCode->SetText(chosen.Code);
      // Noted as the entry value, so CodeExit sees no change and does not fetch the same code
      // again. The focus move below also happens while lookupRunning_ is still true, which makes
      // CodeExit return at once.
      codeAtEntry_ = chosen.Code;
      cbeDesc->SetText(chosen.Description);
      cbnCharge->setFocus();
    }
  }
}

void TfrmChgMasterEdit::CodeEnter() { codeAtEntry_ = cbeCode->Text(); }

// Looks a code up only when it was changed: entering with 99213 and leaving with 99213 does
// nothing, so a description typed by hand survives. An empty code is left for done() to refuse.
void TfrmChgMasterEdit::CodeExit() {
  if (lookupRunning_ || cbeCode->isReadOnly()) return;
  const std::string text = dbaccess::TrimBlanks(cbeCode->Text());
  if (text != cbeCode->Text()) cbeCode->SetText(text);
  if (text.empty() || text == dbaccess::TrimBlanks(codeAtEntry_)) return;
  codeAtEntry_ = text;
  THCPCSSelection found;
  if (RetrieveHCPCSCode(text, found)) {
    cbeDesc->SetText(found.Description);
    cbnCharge->setFocus();
  } else {
    // The bad code stays in the field and the focus is not pulled back; CheckChgMastEntry refuses
    // the code at OK.
    platform::currentInteraction().message(kInvalidChargesMasterCode, platform::MessageKind::error);
  }
}

// The early returns leave the dialog open with its entries, because QDialog::done is what closes
// it. Only an accepted close is checked, so Cancel works with unfinished entries.
void TfrmChgMasterEdit::done(int result) {
  if (result == QDialog::Accepted) {
    ChgMastEntry entry;
    Store(entry);
    if (const auto problem = CheckChgMastEntry(entry)) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      (problem->Control == ChgMastControl::Code ? static_cast<QWidget*>(cbeCode) : cbeDesc)->setFocus();
      return;
    }
    // An amount that does not read or fit is refused here, the entries kept.
    if (const std::string problem = cbnCharge->InputProblem(); !problem.empty()) {
      platform::currentInteraction().message(problem, platform::MessageKind::error);
      cbnCharge->setFocus();
      return;
    }
  }
  StopFlashing();
  QDialog::done(result);
}

bool TfrmChgMasterEdit::KeyDown(QKeyEvent& e) {
  const int key = e.key();
  // Must come before the plain F2 test, which ignores modifiers and would take Alt+F2 too.
  if (key == Qt::Key_F2 && (e.modifiers() & Qt::AltModifier)) {
    if (FlashPopupTimer->isActive()) {
      StopFlashing();
    } else {
      Flash.Start();
      FlashPopupTimer->start();
    }
    return true;
  }
  if (key == Qt::Key_F2) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->isVisible() && HasLookupMenu(focus))
      PopupEvent(focus, focus->mapToGlobal(QPoint(focus->width() / 2, focus->height())));
    return true;
  }
  if (key == Qt::Key_Escape) {
    if (FlashPopupTimer->isActive())
      StopFlashing();
    else
      done(QDialog::Rejected);
    return true;
  }
  return false;
}

// Load sets its texts before the first show, and a description filled in for a code lands in a
// field without focus; neither may move the focus on.
void TfrmChgMasterEdit::AutoTab(QWidget* control) {
  if (creating_ || !control->hasFocus()) return;
  if (core::gui::ShouldAutoTab(control)) focusNextChild();
}

// ---- the list window ----

TfrmChargesMasterList::TfrmChargesMasterList(QWidget* parent)
    : frame::CodeListWindow(ChgMastMember, core::core(), parent),
      list_(ChgMastMember, core::core(), static_cast<ChgMastEditDialog&>(*this)) {
  // The window is also the edit dialog that the list calls. ChgMastMember lives in the first base
  // class, which C++ builds before CodeListWindow and list_, so both are handed a finished object.
  list_.Attach(Controller());
}

TfrmChargesMasterList::~TfrmChargesMasterList() {
  // Runs while list_ and the window base still exist. After a ListCloser this is the second
  // CloseList; the work table is normally gone by then and the ordinary close is taken.
  try {
    list_.CloseList();
  } catch (...) {
  }
}

void TfrmChargesMasterList::PrepareSelect(const TChgMastSelectionOptions& Options) {
  frame::CodeListWindow::PrepareSelect(Options.AllowMaintenance, Options.StartCode);
  list_.PrepareSelect(Options);
}

void TfrmChargesMasterList::OpenList() { list_.OpenList(); }

bool TfrmChargesMasterList::Execute(ChgMastEntry& entry) {
  TfrmChgMasterEdit dialog(this);
  dialog.Load(entry);
  const int result = ExecChgMastDialog ? ExecChgMastDialog(dialog) : dialog.exec();
  // The fields are read back after a cancel too, so callers go by the result. After OK the entry
  // holds what was typed, and New can show it again when the combination is taken.
  dialog.Store(entry);
  return result == QDialog::Accepted;
}

namespace {

struct ListCloser {
  TfrmChargesMasterList& w;
  ~ListCloser() {
    try {
      w.List().CloseList();
    } catch (...) {
    }
  }
};

}  // namespace

void MaintainChargesMaster() {
  TfrmChargesMasterList window;
  window.PrepareMaintenance();
  // Declared after the window and before OpenList, so it closes the list ahead of the window's own
  // destruction, also when opening fails halfway.
  ListCloser closer{window};
  window.OpenList();
  frame::ExecListWindow(window);
}

bool SelectChargesMasterEntry(const TChgMastSelectionOptions& Options, TChgMastSelection& Entry) {
  // Cleared first, because SelectResult leaves Entry untouched when nothing is chosen.
  Entry.Found = Entry.HasOtherEntries = Entry.Unique = false;
  TfrmChargesMasterList window;
  window.PrepareSelect(Options);
  ListCloser closer{window};
  window.OpenList();
  const bool ok = frame::ExecListWindow(window) == QDialog::Accepted;
  // The row is read before closer closes the list, since the return value is formed before local
  // objects are destroyed.
  return window.List().SelectResult(ok, Entry);
}

}  // namespace reference::codes
