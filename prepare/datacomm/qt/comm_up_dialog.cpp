/*
 * Builds the form for one record and carries its values from a CommEditRequest into the edits and
 * back. The caller constructs it for a claim type, then calls Load, shows it and calls Store; the
 * first show runs FormActivate, which notes the opening LOB and payer and sets captions and
 * visibility, so Load must come before it. Each way of closing ends in done(), which checks the
 * entries on OK and can keep the dialog open. The flashing of the lookup edits is shared between
 * flash_, which holds its state, the timer, which drives it, and LookupSurface, which paints the
 * edits.
 */
#include "prepare/datacomm/qt/comm_up_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/controls/cb_edit.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "prepare/datacomm/comm_dialog_rules.h"

namespace prepare::datacomm {

namespace {

using dbaccess::TCBEdit;

std::string TextOf(const TCBEdit* edit) { return platform::toAnsi(edit->text()); }

// An edit with no menu, or with just the common edit menu, does not count as a lookup edit.
bool HasLookupMenu(const QWidget* control) {
  const QMenu* menu = core::gui::PopupMenuOf(control);
  return menu && menu != core::gui::EditPopupMenu();
}

// The window and button-face colours stand for the normal background, taken from the application
// palette. Other colours hold red in the low byte, then green, then blue: 0x00FFFF gives red 255,
// green 255, blue 0, which is yellow.
void Paint(QWidget* edit, edits::Colour colour) {
  QPalette p = edit->palette();
  if (colour == edits::clWindow || colour == edits::clBtnFace)
    p.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Base));
  else
    p.setColor(QPalette::Base, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                      static_cast<int>((colour >> 16) & 0xFF)));
  edit->setPalette(p);
}

// The lookup edits of the dialog as the flash sees them: those with a menu
// of their own that the user may type into.
class LookupSurface : public edits::FlashSurface {
 public:
  explicit LookupSurface(QWidget& form) : form_(form) {}
  // Nothing is visited here, as this surface serves the lookup flash alone.
  void VisitErrorEdits(const Visit&) override {}
  void VisitLookupEdits(const Visit& visit) override {
    // The edits are searched for on each visit, so a menu attached later, such as the LOB menu of
    // FormActivate, is picked up without any registration.
    for (TCBEdit* edit : form_.findChildren<TCBEdit*>()) {
      if (!HasLookupMenu(edit) || edit->isReadOnly()) continue;
      // The colour starts as the window colour, so an edit whose visit leaves it unchanged is
      // painted back to normal.
      edits::Colour colour = edits::clWindow;
      visit(edits::ControlRef(static_cast<QWidget*>(edit)), colour);
      Paint(edit, colour);
    }
  }

 private:
  QWidget& form_;
};

}  // namespace

TfrmCommUp::TfrmCommUp(QWidget* owner, bool institutional) : QDialog(owner), institutional_(institutional) {
  setObjectName(QStringLiteral("frmCommUp"));
  setWindowTitle(QStringLiteral("Data Communications Information"));
  setProperty("HelpContext", 63);

  // Makes an edit for one COMM field. FieldName is the column itself; LinkedField, which Alt+F3
  // turns into the copied reference, is looked up by claim type for linked edits and is the plain
  // column name for the others. institutional_ must therefore be set before the first edit is
  // made.
  auto edit = [this](QWidget* page, const char* name, int maxLength, bool upper, const char* field, bool linked) {
    auto* e = new TCBEdit(page);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    if (upper) e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    e->FieldName = field;
    e->LinkedField = linked ? CommLinkedField(field, institutional_) : std::string(field);
    return e;
  };
  auto label = [](QWidget* page, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text), page);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  tsGeneral = new QWidget;
  tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
  cbeLOB = edit(tsGeneral, "cbeLOB", 3, true, "COMMLOB", false);
  cbePayerID = edit(tsGeneral, "cbePayerID", 9, true, "COMMPAYER", false);
  cbeDesc = edit(tsGeneral, "cbeDesc", 40, true, "COMMDESC", false);
  cbeType = edit(tsGeneral, "cbeType", 1, true, "COMMTYPE", false);
  // Hidden and in no layout, this edit only carries the record's type from Load to Values().
  cbeType->hide();
  BtnAudit = new QPushButton(QStringLiteral("Audit Information"), tsGeneral);
  BtnAudit->setObjectName(QStringLiteral("BtnAudit"));
  BtnAudit->setAutoDefault(false);
  {
    auto* g = new QGridLayout(tsGeneral);
    g->addWidget(label(tsGeneral, "lblLOB", "LOB"), 0, 0);
    g->addWidget(cbeLOB, 0, 1);
    g->addWidget(label(tsGeneral, "lblLOBNote", "(leave blank for all LOBs)"), 0, 2);
    g->addWidget(label(tsGeneral, "lblPayerID", "Payer ID"), 1, 0);
    g->addWidget(cbePayerID, 1, 1);
    g->addWidget(label(tsGeneral, "lblPayerNote", "(leave blank for all Payers)"), 1, 2);
    g->addWidget(label(tsGeneral, "lblDesc", "Description"), 2, 0);
    g->addWidget(cbeDesc, 2, 1, 1, 2);
    g->addWidget(BtnAudit, 3, 0, 1, 3, Qt::AlignLeft);
    g->setRowStretch(4, 1);
    g->setColumnStretch(2, 1);
  }
  PageControl->addTab(tsGeneral, QStringLiteral("General"));

  tsHostInfo = new QWidget;
  tsHostInfo->setObjectName(QStringLiteral("tsHostInfo"));
  cbeHostID = edit(tsHostInfo, "cbeHostID", 20, false, "COMMHOSTID", true);
  cbeUserID = edit(tsHostInfo, "cbeUserID", 20, false, "COMMUSERID", true);
  cbePassword = edit(tsHostInfo, "cbePassword", 20, false, "COMMPASSWD", true);
  // The masking concerns the display only; Values() still reads the password as typed.
  cbePassword->setEchoMode(QLineEdit::Password);
  cbeHostFile = edit(tsHostInfo, "cbeHostFile", 20, true, "COMMHOSTFN", true);
  // These three captions hold until ApplyCaptions replaces them on first show.
  lblHostID = label(tsHostInfo, "lblHostID", "Comm Var 1");
  lblUserID = label(tsHostInfo, "lblUserID", "Comm Var 2");
  lblPassword = label(tsHostInfo, "lblPassword", "Comm Var 3");
  auto* phone = new QGroupBox(QStringLiteral(" Host Phone "), tsHostInfo);
  phone->setObjectName(QStringLiteral("grpHostPhone"));
  cbeHostPhonePrefix = edit(phone, "cbeHostPhonePrefix", 15, false, "COMMHPREFX", true);
  cbeHostPhoneAreaCode = edit(phone, "cbeHostPhoneAreaCode", 3, false, "COMMHAREAC", true);
  cbeHostPhoneNumber = edit(phone, "cbeHostPhoneNumber", 7, false, "COMMHPHONE", true);
  cbeHostPhoneSuffix = edit(phone, "cbeHostPhoneSuffix", 15, false, "COMMHSUFFX", true);
  {
    auto* p = new QGridLayout(phone);
    p->addWidget(label(phone, "lblPrefix", "Prefix"), 0, 0);
    p->addWidget(label(phone, "lblAreaCode", "Area Code"), 0, 1);
    p->addWidget(label(phone, "lblNumber", "Number"), 0, 2);
    p->addWidget(label(phone, "lblSuffix", "Suffix"), 0, 3);
    p->addWidget(cbeHostPhonePrefix, 1, 0);
    p->addWidget(cbeHostPhoneAreaCode, 1, 1);
    p->addWidget(cbeHostPhoneNumber, 1, 2);
    p->addWidget(cbeHostPhoneSuffix, 1, 3);
    auto* g = new QGridLayout(tsHostInfo);
    g->addWidget(lblHostID, 0, 0);
    g->addWidget(cbeHostID, 0, 1);
    g->addWidget(lblUserID, 1, 0);
    g->addWidget(cbeUserID, 1, 1);
    g->addWidget(lblPassword, 2, 0);
    g->addWidget(cbePassword, 2, 1);
    g->addWidget(label(tsHostInfo, "lblHostFile", "Host File"), 3, 0);
    g->addWidget(cbeHostFile, 3, 1);
    g->addWidget(phone, 4, 0, 1, 2);
    g->setRowStretch(5, 1);
  }
  PageControl->addTab(tsHostInfo, QStringLiteral("Host Info"));

  tsLocal = new QWidget;
  tsLocal->setObjectName(QStringLiteral("tsLocal"));
  {
    auto* g = new QGridLayout(tsLocal);
    for (int i = 0; i < kCommLocalCount; ++i) {
      // Names and fields count from 1 while the arrays count from 0: i = 0 makes cbeLocal1 on
      // COMMLOCAL1, i = 5 makes cbeLocal6 on COMMLOCAL6. The length of 40 is provisional;
      // ApplyCaptions sets that of each visible slot.
      const std::string n = std::to_string(i + 1);
      const std::string field = "COMMLOCAL" + n;
      cbeLocal[static_cast<std::size_t>(i)] = edit(tsLocal, ("cbeLocal" + n).c_str(), 40, true, field.c_str(), true);
      lblLocal[static_cast<std::size_t>(i)] = label(tsLocal, ("lblLocal" + n).c_str(), ("Local Field " + n).c_str());
      g->addWidget(lblLocal[static_cast<std::size_t>(i)], i, 0);
      g->addWidget(cbeLocal[static_cast<std::size_t>(i)], i, 1);
    }
    g->setRowStretch(kCommLocalCount, 1);
  }
  PageControl->addTab(tsLocal, QStringLiteral("Local"));

  BtnOK = new QPushButton(QStringLiteral("OK"), this);
  BtnOK->setObjectName(QStringLiteral("BtnOK"));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  BtnCancel->setAutoDefault(false);
  // accept() ends in done(), where the entries are checked, so OK does not by itself mean that the
  // dialog closes.
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnAudit, &QPushButton::clicked, this, platform::guardedAction([this] { BtnAuditClick(); }));

  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName(QStringLiteral("FlashPopupTimer"));
  // Only the interval is set here, half a second a step; the timer runs once Alt+F2 starts it.
  FlashPopupTimer->setInterval(500);
  connect(FlashPopupTimer, &QTimer::timeout, this, platform::guardedAction([this] { FlashPopupTimerTimer(); }));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  layout->addLayout(buttons);
  setMinimumSize(470, 330);

  // The lookup lists of the claim type's linked fields; without the lookup
  // tables the edits keep their edit menus only.
  try {
    core::gui::AttachLookupLists(
        this, "TfrmCommUp", core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
        [this](QWidget* control, QMenu* menu, const QPoint& at) {
          // A control on another page or a disabled one gets no menu. The focus is tested again
          // after setFocus because the control may not have received it, and the menu would then
          // open for an edit the user is not in.
          if (!control->isVisible() || !control->isEnabled()) return;
          control->setFocus();
          if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
        },
        [this](QWidget* control, const std::string& caption) { ChooseLookupEntry(control, caption); });
  } catch (const std::exception&) {
  }
  if (core::core().settings.ShowClaimFormControlHints) {
    try {
      core::gui::ApplyFieldHints(this);
    } catch (const std::exception&) {
      // No hint table: the edits go without hints.
    }
  }
  // Every edit moves on when complete; none has a change handler of its own.
  for (TCBEdit* e : findChildren<TCBEdit*>())
    connect(e, &QLineEdit::textEdited, this, platform::guardedAction([this, e] {
              // textEdited comes from the user's typing and not from text set by code, so Load
              // does not make the focus jump. The focus test keeps an edit without the focus from
              // moving it.
              if (e->hasFocus() && core::gui::ShouldAutoTab(e)) focusNextChild();
            }));

  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
  events_->setOnExit(cbeLOB, [this] { cbeLOBExit(); });
  PageControl->setCurrentWidget(tsGeneral);
}

// The two read-only modes are only ever switched on here, never off again, so a dialog serves one
// request and a new one is made for the next.
void TfrmCommUp::Load(const CommEditRequest& request) {
  const CommDialogValues& v = request.Values;
  cbeType->SetText(v.Type);
  cbeLOB->SetText(v.LOB);
  cbePayerID->SetText(v.PayerID);
  cbeDesc->SetText(v.Desc);
  cbeHostID->SetText(v.HostID);
  cbeUserID->SetText(v.UserID);
  cbePassword->SetText(v.Password);
  cbeHostFile->SetText(v.HostFile);
  cbeHostPhonePrefix->SetText(v.HostPhonePrefix);
  cbeHostPhoneAreaCode->SetText(v.HostPhoneAreaCode);
  cbeHostPhoneNumber->SetText(v.HostPhoneNumber);
  cbeHostPhoneSuffix->SetText(v.HostPhoneSuffix);
  for (std::size_t i = 0; i < cbeLocal.size(); ++i) cbeLocal[i]->SetText(v.Local[i]);
  auditUser_ = request.AuditUser;
  auditAdded_ = request.AuditAdded;
  auditChanged_ = request.AuditChanged;
  keyReadOnly_ = request.KeyReadOnly;
  readOnly_ = request.ReadOnly;
  if (keyReadOnly_) {
    // Being read-only as well as disabled also makes cbeLOBExit and ChooseLookupEntry leave the
    // LOB as it is.
    for (TCBEdit* e : {cbeLOB, cbePayerID}) {
      e->setReadOnly(true);
      e->setEnabled(false);
      e->setFocusPolicy(Qt::NoFocus);
    }
  }
  if (readOnly_) {
    BtnOK->hide();
    core::gui::SetDataControlsReadOnly(this, true);
    // With OK hidden, the remaining button becomes the default, so Enter closes the dialog.
    BtnCancel->setText(QStringLiteral("Close"));
    BtnCancel->setDefault(true);
  }
}

// The entries are returned as they stand in the edits, hidden ones included and without trimming.
// Store and the check in done() both use this, so what is checked is what is handed back.
CommDialogValues TfrmCommUp::Values() const {
  CommDialogValues v;
  v.Type = TextOf(cbeType);
  v.LOB = TextOf(cbeLOB);
  v.PayerID = TextOf(cbePayerID);
  v.Desc = TextOf(cbeDesc);
  v.HostID = TextOf(cbeHostID);
  v.UserID = TextOf(cbeUserID);
  v.Password = TextOf(cbePassword);
  v.HostFile = TextOf(cbeHostFile);
  v.HostPhonePrefix = TextOf(cbeHostPhonePrefix);
  v.HostPhoneAreaCode = TextOf(cbeHostPhoneAreaCode);
  v.HostPhoneNumber = TextOf(cbeHostPhoneNumber);
  v.HostPhoneSuffix = TextOf(cbeHostPhoneSuffix);
  for (std::size_t i = 0; i < cbeLocal.size(); ++i) v.Local[i] = TextOf(cbeLocal[i]);
  return v;
}

// Only the values are replaced; the audit data and the modes of the request stay as they were.
void TfrmCommUp::Store(CommEditRequest& request) const { request.Values = Values(); }

void TfrmCommUp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, but a second FormActivate would put the claim type
  // before the title again and take edited keys for the opening ones.
  if (!activated_) {
    activated_ = true;
    platform::guarded([this] { FormActivate(); });
  }
}

void TfrmCommUp::FormActivate() {
  // The key as opened is kept for CheckCommClose, so it has to be read before the user can change
  // it.
  openedLob_ = TextOf(cbeLOB);
  openedPayer_ = TextOf(cbePayerID);
  core::gui::AttachLobPopupMenu(
      institutional_, !institutional_,
      [this](QWidget* control, QMenu* menu, const QPoint& at) {
        if (!control->isEnabled()) return;
        control->setFocus();
        core::gui::ShowPopupMenu(control, menu, at);
      },
      [this](QWidget* control, const std::string& caption) { ChooseLookupEntry(control, caption); }, cbeLOB, false);
  // The prefix goes before the title of the constructor, giving for example "Professional Data
  // Communications Information".
  setWindowTitle(QString::fromLatin1(institutional_ ? "Institutional " : "Professional ") + windowTitle());
  ApplyCaptions();
  (keyReadOnly_ ? cbeDesc : cbeLOB)->setFocus();
}

// Fits the form to the claim type and the local field settings. A hidden edit keeps its loaded
// text and Values() still reads it, so the value goes back with the others although the user
// cannot see it.
void TfrmCommUp::ApplyCaptions() {
  const CommCaptions c = CommCaptionsFor(institutional_, core::LocalFields());
  const std::array<QLabel*, 3> labels{lblHostID, lblUserID, lblPassword};
  const std::array<TCBEdit*, 3> edits{cbeHostID, cbeUserID, cbePassword};
  for (std::size_t i = 0; i < 3; ++i) {
    labels[i]->setText(platform::fromAnsi(c.VarCaption[i]));
    labels[i]->setVisible(c.VarVisible[i]);
    edits[i]->setVisible(c.VarVisible[i]);
  }
  for (std::size_t i = 0; i < cbeLocal.size(); ++i) {
    const CommLocalSlot& slot = c.Local[i];
    lblLocal[i]->setVisible(slot.Visible);
    cbeLocal[i]->setVisible(slot.Visible);
    // A hidden slot needs no caption or width, so it keeps those of the constructor.
    if (!slot.Visible) continue;
    lblLocal[i]->setText(platform::fromAnsi(slot.Caption));
    cbeLocal[i]->setMaxLength(slot.MaxLength);
    // The full width is 42 average characters and 8 pixels, so 302 pixels at 7 a character;
    // GetLocalFieldEditWidth works out the slot's limit from that, its length and the screen
    // resolution.
    cbeLocal[i]->setMaximumWidth(
        core::GetLocalFieldEditWidth(slot.MaxLength, cbeLocal[i]->fontMetrics().averageCharWidth() * 42 + 8,
                                     logicalDpiX()));
  }
  // The tab is found through its page widget, so the order of the pages can change without
  // touching this.
  PageControl->setTabVisible(PageControl->indexOf(tsLocal), c.LocalPageVisible);
}

// Runs when the focus leaves the LOB and again from done(), since Enter can accept the dialog
// while the cursor is still in the edit. The text is set only when the rule changed it.
void TfrmCommUp::cbeLOBExit() {
  if (cbeLOB->isReadOnly()) return;
  const std::string lob = TextOf(cbeLOB);
  const std::string left = CommLobOnExit(lob, core::core().settings.InhibitBluesTruncation);
  if (left != lob) cbeLOB->SetText(left);
}

void TfrmCommUp::ShowPage(CommPage page) {
  PageControl->setCurrentWidget(page == CommPage::General ? tsGeneral : page == CommPage::HostInfo ? tsHostInfo : tsLocal);
}

void TfrmCommUp::done(int result) {
  // Cancel, Escape and a read-only dialog skip the checks and close directly.
  if (result == QDialog::Accepted && !readOnly_) {
    // The result lives outside the lambda because a return in there would leave only the lambda,
    // not done().
    bool stay = false;
    platform::guarded([&] {
      // The LOB is put in its final form first, so that the check sees the value that will be
      // stored.
      cbeLOBExit();
      if (const auto problem = CheckCommClose(Values(), openedLob_, openedPayer_)) {
        stay = true;
        platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
        // Both edits that can get the focus are on the General page, which must be in front before
        // setFocus.
        ShowPage(CommPage::General);
        (problem->Focus == CommFocus::LOB ? cbeLOB : cbeDesc)->setFocus();
      }
    });
    if (stay) return;
  }
  // Reached only when the dialog really closes; a refused OK leaves the flashing on.
  StopFlashing();
  QDialog::done(result);
}

void TfrmCommUp::BtnAuditClick() { core::gui::ShowAuditInformation(auditUser_, auditAdded_, auditChanged_, this); }

void TfrmCommUp::FlashPopupTimerTimer() {
  // The surface holds no more than a reference to the form, so a new one for each tick costs
  // little; what must last between ticks is in flash_.
  LookupSurface surface(*this);
  edits::FlashPopupStep(flash_, edits::FlashSettings::FromCore(core::core()), surface);
}

void TfrmCommUp::StopFlashing() {
  // The timer stops first, so that no further tick colours the edits after they are restored. When
  // nothing was flashing and the colour is already normal the edits are not repainted, which makes
  // this harmless to call on each close.
  FlashPopupTimer->stop();
  if (!flash_.PopupTimerEnabled && flash_.PopupFlashColor == edits::clWindow) return;
  LookupSurface surface(*this);
  edits::StopPopupFlash(flash_, edits::FlashSettings::FromCore(core::core()), surface);
}

// Takes the code in front of the first blank of the menu caption: "ABC Some text" enters "ABC". A
// caption without a blank is entered whole, because find then returns npos. Read-only edits and
// controls that are not TCBEdit are left alone.
void TfrmCommUp::ChooseLookupEntry(QWidget* control, const std::string& caption) {
  auto* edit = dynamic_cast<TCBEdit*>(control);
  if (readOnly_ || !edit || edit->isReadOnly()) return;
  edit->setFocus();
  edit->SetText(caption.substr(0, caption.find(' ')));
  // A choice has been made, so the hint at the lookup edits is no longer needed.
  StopFlashing();
}

bool TfrmCommUp::KeyDown(QKeyEvent& e) {
  const int key = e.key();
  const Qt::KeyboardModifiers mods = e.modifiers();
  // Alt+F2 has to be tested before plain F2, since the next test ignores the modifiers and would
  // take it too.
  if (key == Qt::Key_F2 && (mods & Qt::AltModifier)) {
    if (flash_.PopupTimerEnabled) {
      StopFlashing();
    } else {
      // The flag and the timer go on together, as StopFlashing and the Escape key rely on the
      // flag; the first colour step comes with the first tick.
      flash_.PopupTimerEnabled = true;
      FlashPopupTimer->start();
    }
    return true;
  }
  if (key == Qt::Key_F2) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && HasLookupMenu(focus))
      core::gui::ShowPopupMenu(focus, core::gui::PopupMenuOf(focus),
                               focus->mapToGlobal(QPoint(0, focus->height())));
    // F2 counts as handled even when the focused control has no lookup menu.
    return true;
  }
  if (key == Qt::Key_F3 && (mods & Qt::AltModifier)) {
    // The clipboard keeps its content when the focus is not in one of the data edits.
    if (auto* edit = dynamic_cast<TCBEdit*>(QApplication::focusWidget()))
      QApplication::clipboard()->setText(platform::fromAnsi(CommFieldReference(edit->LinkedField)));
    return true;
  }
  // While the edits flash, Escape only ends the flashing; with none running it falls through, and
  // the dialog can take it as Cancel.
  if (key == Qt::Key_Escape && flash_.PopupTimerEnabled) {
    StopFlashing();
    return true;
  }
  return false;
}

}  // namespace prepare::datacomm
