/*
 * Builds the filter dialog's widgets from the controls table and moves values between them and an
 * EligAdvSelectForm, which holds the filter and does the lookups. The form's copy goes stale while
 * the user types, so actions that read it call FromWidgets first and write changes back
 * afterwards. Object names double as keys into the widget maps and the form. Keys and focus
 * changes arrive through eventFilter, and two flags hold back auto-tab while the dialog is being
 * built or filled.
 */
#include "eligibility/advanced/qt/elig_adv_select_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"
#include "core/gui/form_controls.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/qtgui/guarded.h"

namespace eligibility::advanced::qt {

namespace {

// The low byte is red, so 0x00FFFF gives red 255, green 255 and blue 0, which is yellow.
QColor ColourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Raises a flag for the enclosing block and puts the earlier value back on leaving it, exceptions
// included, so a nested use does not lower the flag too early.
struct Scope {
  explicit Scope(bool& f) : f_(f), was_(f) { f_ = true; }
  ~Scope() { f_ = was_; }
  bool& f_;
  bool was_;
};

}  // namespace

TfrmEligReqAdvSelect::TfrmEligReqAdvSelect(bool institutional,
                                           claims::operations::list::advanced::AdvancedFilterLookups& lookups,
                                           QWidget* parent)
    : QDialog(parent), form_(std::make_unique<EligAdvSelectForm>(institutional, lookups)) {
  setObjectName(QStringLiteral("TfrmEligReqAdvSelect"));
  setWindowTitle(QString::fromLatin1(kAdvSelectCaption));
  setProperty("HelpContext", 34);
  auto* layout = new QVBoxLayout(this);
  grpCriteria = new QGroupBox(QString::fromLatin1(kAdvSelectGroup), this);
  grpCriteria->setObjectName(QStringLiteral("grpCriteria"));
  auto* grid = new QGridLayout(grpCriteria);
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName(QStringLiteral("PopupEventHook"));
  int row = -1, column = 0;
  for (const AdvControlSpec& c : EligAdvSelectControls()) {
    const std::string name = c.name;
    const bool thru = std::string(c.label) == "to";
    // A thru edit stays on its from edit's row, taking columns 2 and 3 after the from pair's 0 and
    // 1. Since row starts at -1, the table must not open with a "to" entry.
    if (!thru) {
      ++row;
      column = 0;
    }
    if (c.kind == AdvControlKind::CheckBox) {
      chkInvertFilter = new QCheckBox(QString::fromLatin1(kInvertCaption), grpCriteria);
      chkInvertFilter->setObjectName(QString::fromLatin1(c.name));
      grid->addWidget(chkInvertFilter, row, 1, 1, 3);
      continue;
    }
    grid->addWidget(new QLabel(QString::fromLatin1(c.label), grpCriteria), row, column++);
    QWidget* w = nullptr;
    if (c.kind == AdvControlKind::DateEdit) {
      auto* d = new dbaccess::TCBDateEdit(grpCriteria);
      dates_[name] = d;
      w = d;
      if (thru)
        d->installEventFilter(this);
    } else {
      auto* e = new dbaccess::TCBEdit(grpCriteria);
      e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
      e->setMaxLength(c.maxLength);
      e->setProperty("Tag", static_cast<uint>(c.tag));
      edits_[name] = e;
      w = e;
      if (LookupKindOf(name) != 0) {
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        // The name is captured by copy, since the loop's string is gone by the time the menu is
        // asked for.
        connect(e, &QWidget::customContextMenuRequested, this,
                platform::guardedAction([this, name] { PopupEventHookPopup(name); }));
      }
    }
    // Auto-tab, dates and texts alike, unless the dialog is being built or a
    // thru date filled.
    auto* typed = static_cast<dbaccess::TCBEdit*>(w);
    connect(typed, &QLineEdit::textEdited, this, [this, typed] {
      if (!creating_ && !filling_ && core::gui::ShouldAutoTab(typed)) focusNextChild();
    });
    w->setObjectName(QString::fromLatin1(c.name));
    w->installEventFilter(this);
    grid->addWidget(w, row, column++);
  }
  layout->addWidget(grpCriteria);
  auto* buttons = new QHBoxLayout;
  BtnClear = new QPushButton(QStringLiteral("&Clear"), this);
  BtnClear->setObjectName(QStringLiteral("BtnClear"));
  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnClear);
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnClear, &QPushButton::clicked, this, platform::guardedAction([this] { BtnClearClick(); }));
  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName(QStringLiteral("FlashPopupTimer"));
  FlashPopupTimer->setInterval(500);
  connect(FlashPopupTimer, &QTimer::timeout, this, [this] { FlashPopupTimerTimer(); });
}

TfrmEligReqAdvSelect::~TfrmEligReqAdvSelect() = default;

// Until the first showing creating_ stays true, and edits do not move the focus.
void TfrmEligReqAdvSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  creating_ = false;
}

void TfrmEligReqAdvSelect::ToWidgets() {
  Scope filling(filling_);
  for (auto& [name, e] : edits_) e->SetText(form_->Text(name));
  for (auto& [name, d] : dates_) d->SetDateValue(form_->Date(name));
  chkInvertFilter->setChecked(form_->invert);
}

void TfrmEligReqAdvSelect::FromWidgets() {
  for (auto& [name, e] : edits_) form_->Text(name) = e->Text();
  for (auto& [name, d] : dates_) form_->Date(name) = d->GetDateValue();
  form_->invert = chkInvertFilter->isChecked();
}

void TfrmEligReqAdvSelect::SetValues(const EligListAdvancedValues& values) {
  form_->Load(values);
  ToWidgets();
}

EligListAdvancedValues TfrmEligReqAdvSelect::Values() {
  FromWidgets();
  return form_->Read();
}

void TfrmEligReqAdvSelect::PopupEventHookPopup(const std::string& control) {
  StopBlink();
  if (QWidget* w = edits_.count(control) ? edits_.at(control) : nullptr; w && !w->hasFocus()) w->setFocus();
  // Lookup may fill a second control and ToWidgets rewrites them all, so text typed elsewhere must
  // reach the form first or older values would replace it.
  FromWidgets();
  if (form_->Lookup(control)) ToWidgets();
}

// Needs no FromWidgets, as everything typed is thrown away. The caller's values change only if OK
// follows.
void TfrmEligReqAdvSelect::BtnClearClick() {
  form_->Clear();
  ToWidgets();
}

// Takes the widgets first so that a from date just typed counts: with 1 March 2024 there and the
// thru edit empty, the thru edit gets 1 March 2024, selected so that typing replaces it. The
// control must be a key of dates_, because at() throws otherwise.
void TfrmEligReqAdvSelect::ThruDateEnter(const std::string& control) {
  FromWidgets();
  if (!form_->EnterThruDate(control)) return;
  Scope filling(filling_);
  dates_.at(control)->SetDateValue(form_->Date(control));
  dates_.at(control)->selectAll();
}

void TfrmEligReqAdvSelect::Paint(bool blinkOn) {
  const QColor blink = ColourOf(core::settings().PopupBlinkColor);
  for (auto& [name, e] : edits_) {
    if (LookupKindOf(name) == 0) continue;
    QPalette p = e->palette();
    // The dialog's own palette is not recoloured here, so it still has the normal background to go
    // back to.
    p.setColor(QPalette::Base, blinkOn ? blink : palette().color(QPalette::Base));
    e->setPalette(p);
  }
}

void TfrmEligReqAdvSelect::FlashPopupTimerTimer() {
  blinkOn_ = !blinkOn_;
  Paint(blinkOn_);
}

void TfrmEligReqAdvSelect::ToggleBlink() {
  if (FlashPopupTimer->isActive()) return StopBlink();
  blinkOn_ = true;
  // Painted here because the first timer tick comes only 500 ms later.
  Paint(true);
  FlashPopupTimer->start();
}

void TfrmEligReqAdvSelect::StopBlink() {
  FlashPopupTimer->stop();
  blinkOn_ = false;
  Paint(false);
}

bool TfrmEligReqAdvSelect::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  const std::string name = w ? w->objectName().toStdString() : std::string();
  // The event still goes on to the edit afterwards, so its own focus handling runs after the fill.
  if (event->type() == QEvent::FocusIn && dates_.count(name)) {
    ThruDateEnter(name);
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Tested before plain F2, whose condition ignores modifiers; the other way round, Alt+F2 on a
    // lookup edit would open the lookup instead of toggling the blink.
    if (key->key() == Qt::Key_F2 && (key->modifiers() & Qt::AltModifier)) {
      ToggleBlink();
      return true;
    }
    if (key->key() == Qt::Key_F2 && LookupKindOf(name) != 0) {
      PopupEventHookPopup(name);
      return true;
    }
    // Not consumed, so Escape also reaches the dialog's usual handling and cancels it.
    if (key->key() == Qt::Key_Escape) StopBlink();
  }
  return QDialog::eventFilter(watched, event);
}

bool RunEligReqAdvSelect(bool institutional, EligListAdvancedValues& values, QWidget* parent) {
  TfrmEligReqAdvSelect dialog(institutional, claims::operations::list::qt::AdvancedFilterLookupsInUse(), parent);
  dialog.SetValues(values);
  if (dialog.exec() != QDialog::Accepted) return false;
  // A cancel has returned before this and leaves the caller's values as they were. The dialog
  // object is still alive after exec, so its widgets can be read.
  values = dialog.Values();
  return true;
}

}  // namespace eligibility::advanced::qt
