/*
 * Builds the payer windows and the routines that open them: the update form, its local fields
 * editor, the matching strings dialog and the selection list. The widgets hold little logic; they
 * pass clicks and typed text to a core, controller or list object and then redraw from its state.
 * Flags such as busy_ and syncing_ keep that redrawing from being taken for user input, and
 * activated_ marks that the first show has done its set-up. ShowPayer and AddPayer run the update
 * form over the shared payer table, while SelectPayer runs the list and fills the caller's
 * selection from the current row.
 */
#include "reference/parties/payers/payer_forms.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "edits/edit_engine_services.h"
#include "edits/forms/edit_error_list.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/lookups/list_grid_keys.h"

namespace reference::parties::payers {

namespace {

// Holds the optional replacement for running a dialog. While it is empty, ExecDialog falls back to
// the dialog's own modal exec, so the modal windows opened through ExecDialog can be driven by one
// installed function.
std::function<int(QDialog&)>& DialogExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

int ExecDialog(QDialog& d) { return DialogExec() ? DialogExec()(d) : d.exec(); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // whichever one has the focus. With it off, Enter goes to the button marked as default, if there
  // is one.
  b->setAutoDefault(false);
  return b;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
  r->setObjectName(QString::fromLatin1(name));
  return r;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromLatin1(caption), parent);
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The edit engine is open while a payer form exists.
struct EditEngineUse {
  // Opening and closing are tied to the object's lifetime, so the engine is closed on an early
  // return or an exception too.
  EditEngineUse() { edits::OpenEditEngine(""); }
  ~EditEngineUse() { edits::CloseEditEngine(); }
};

}  // namespace

void SetPayerDialogExec(std::function<int(QDialog&)> exec) { DialogExec() = std::move(exec); }

// ---------------------------------------------------------------------------
// Local fields

TfrmLocalFields::TfrmLocalFields(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLocalFields"));
  setWindowTitle(QStringLiteral("Local Fields"));
  for (int n = 0; n < kLocalFieldCount; ++n) {
    const std::string num = std::to_string(n + 1);
    lblLocal[static_cast<std::size_t>(n)] = new QLabel(platform::fromAnsi("Local Field " + num), this);
    lblLocal[static_cast<std::size_t>(n)]->setObjectName(platform::fromAnsi("lblLocal" + num));
    auto* e = new dbaccess::TCBEdit(this);
    e->setObjectName(platform::fromAnsi("cbeFieldLocal" + num));
    e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    e->setMaxLength(40);
    // The tag counts from 1, unlike the array index, and KeyDown passes it on to name the field.
    e->Tag = n + 1;
    e->setGeometry(150, 10 + 28 * n, 300, 22);
    lblLocal[static_cast<std::size_t>(n)]->setGeometry(8, 12 + 28 * n, 140, 20);
    // Until activated_ is set, a change comes from showEvent filling the edits, and that must not
    // move the focus on to the next one.
    e->OnChange = [this](dbaccess::TCBEdit* edit) {
      if (activated_ && core::gui::ShouldAutoTab(edit)) focusNextChild();
    };
    cbeFieldLocal[static_cast<std::size_t>(n)] = e;
  }
  BtnOK = Button(this, "BtnOK", "OK");
  BtnOK->setDefault(true);
  BtnCancel = Button(this, "BtnCancel", "Cancel");
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

// Applies the caller's settings once, on the first show. A later show returns early, so it does
// not overwrite typed text with Values again.
void TfrmLocalFields::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  const LocalFieldsLayout layout =
      LayOutLocalFields(LocalFieldDefinitions(FieldSet), cbeFieldLocal[0]->width(), cbeFieldLocal[0]->y(),
                        BtnOK->sizeHint().height(), logicalDpiY(), ColumnWidths);
  for (int n = 0; n < kLocalFieldCount; ++n) {
    const LocalFieldSlot& slot = layout.Slots[static_cast<std::size_t>(n)];
    dbaccess::TCBEdit* e = cbeFieldLocal[static_cast<std::size_t>(n)];
    lblLocal[static_cast<std::size_t>(n)]->setVisible(slot.Visible);
    e->setVisible(slot.Visible);
    // A hidden slot keeps its entry in Values as the caller gave it, because neither this loop nor
    // done touches it further.
    if (!slot.Visible) continue;
    lblLocal[static_cast<std::size_t>(n)]->setText(platform::fromAnsi(slot.Caption));
    e->setMaxLength(slot.MaxLength);
    e->resize(slot.Width, e->height());
    if (QMenu* m = PopupMenus[static_cast<std::size_t>(n)]) core::gui::SetPopupMenu(e, m);
    e->setText(platform::fromAnsi(Values[static_cast<std::size_t>(n)]));
    // Without the update right the dialog is a viewer: the edits are read-only, OK disappears and
    // Cancel reads Close.
    e->setReadOnly(!UpdateRight);
  }
  BtnOK->setVisible(UpdateRight);
  if (!UpdateRight) BtnCancel->setText(QStringLiteral("&Close"));
  BtnOK->move(150, layout.ButtonTop);
  // Cancel is placed from OK's size hint, not from its current width, since OK is resized only on
  // the next line. With a hint 80 wide, Cancel starts at 150 + 80 + 8 = 238.
  BtnCancel->move(150 + BtnOK->sizeHint().width() + 8, layout.ButtonTop);
  BtnOK->resize(BtnOK->sizeHint());
  BtnCancel->resize(BtnCancel->sizeHint());
  platform::KeepTextsWhole(this);
  resize(470, layout.ClientHeight);
  // FocusField is a zero-based slot, and -1 leaves the focus where Qt puts it. A slot that is
  // hidden is not focused either.
  if (FocusField >= 0 && FocusField < kLocalFieldCount && cbeFieldLocal[static_cast<std::size_t>(FocusField)]->isVisible())
    cbeFieldLocal[static_cast<std::size_t>(FocusField)]->setFocus();
  // Set last, so the auto-tab in OnChange stays off during the whole fill.
  activated_ = true;
}

// Alt+F3 puts a reference to the focused local field on the clipboard. With the focus anywhere
// else it empties the clipboard, so no older content is left to be pasted as if it were the
// reference. Other keys return false.
bool TfrmLocalFields::KeyDown(QKeyEvent& e) {
  if (e.key() != Qt::Key_F3 || !(e.modifiers() & Qt::AltModifier)) return false;
  QWidget* focus = QApplication::focusWidget();
  for (dbaccess::TCBEdit* edit : cbeFieldLocal)
    if (edit == focus) {
      QApplication::clipboard()->setText(platform::fromAnsi(LocalFieldReference(FieldSet, edit->Tag)));
      return true;
    }
  QApplication::clipboard()->clear();
  return true;
}

// Accept, reject and closing the window all come through here, so Values also changes on Cancel
// and the caller must look at the result before using it. The texts are read before QDialog::done
// because that hides the dialog, after which isVisible is false for every edit.
void TfrmLocalFields::done(int result) {
  for (int n = 0; n < kLocalFieldCount; ++n)
    if (cbeFieldLocal[static_cast<std::size_t>(n)]->isVisible())
      Values[static_cast<std::size_t>(n)] = platform::toAnsi(cbeFieldLocal[static_cast<std::size_t>(n)]->text());
  QDialog::done(result);
}

// ---------------------------------------------------------------------------
// Matching strings

namespace {

// Payer mode: the string alone; all-strings mode: ID, LOB, usage and string
// under their headings.
class EntryDelegate : public QStyledItemDelegate {
 public:
  EntryDelegate(TfrmPayerPrintmorph& w) : QStyledItemDelegate(&w), w_(w) {}
  // The style draws the row with its text cleared, which gives background and selection, and the
  // columns are then painted on top. The entry comes from the text Refresh stored under UserRole;
  // if that does not parse, the row stays empty.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
    const auto entry = ParseEntry(platform::toAnsi(index.data(Qt::UserRole).toString()));
    if (!entry) return;
    p->save();
    p->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const int top = option.rect.top() + 1;
    const int h = option.rect.height();
    // Draws one column from offset x to the right edge of the row. The one pixel at the top
    // matches the two extra pixels that sizeHint adds to the font height.
    auto at = [&](int x, const std::string& text) {
      p->drawText(QRect(option.rect.left() + x, top, option.rect.width() - x, h), Qt::AlignLeft | Qt::AlignTop,
                  platform::fromAnsi(text));
    };
    if (!w_.Controller().AllStrings) {
      at(2, entry->Text);
    } else {
      // The headings and the list are children of the same dialog, so their x positions can be
      // subtracted to line a column up with its heading. With a heading at 110 and the list at 10,
      // the offset is 110 - 10 - 2 = 98.
      const auto left = [&](int i) { return w_.Headings[static_cast<std::size_t>(i)]->x() - w_.lbMatchStrings->x() - 2; };
      at(2, entry->Key.ID);
      at(left(1), entry->Key.LOB);
      // A usage other than "U" or "H", including "B" and blank, is shown as an empty column.
      at(left(2), entry->Key.Usage == "U" ? "INST" : entry->Key.Usage == "H" ? "PROF" : "");
      at(left(3), entry->Text);
    }
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {100, option.fontMetrics.height() + 2};
  }

 private:
  TfrmPayerPrintmorph& w_;
};

}  // namespace

TfrmPayerPrintmorph::TfrmPayerPrintmorph(PayerKey payer, const std::string& description, bool canUpdate,
                                         QWidget* parent)
    : QDialog(parent), controller_(std::move(payer), description, canUpdate) {
  setObjectName(QStringLiteral("frmPayerPrintmorph"));
  setWindowTitle(QStringLiteral("Payer Printmorph Matching"));
  setProperty("HelpContext", 24);
  setMinimumSize(468, 280);
  core::gui::ScaleFormConstraints(this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  top->addWidget(Label(this, nullptr, "Description:"), 0, 0);
  top->addWidget(lblDescription = Label(this, "lblDescription", ""), 0, 1, 1, 3);
  top->addWidget(Label(this, nullptr, "Payer LOB:"), 1, 0);
  top->addWidget(lblPayerLOB = Label(this, "lblPayerLOB", ""), 1, 1);
  top->addWidget(Label(this, nullptr, "Payer ID:"), 2, 0);
  top->addWidget(lblPayerID = Label(this, "lblPayerID", ""), 2, 1);
  top->addWidget(lblUsage = Label(this, "lblUsage", ""), 2, 2);
  BtnCopy = new QToolButton(this);
  BtnCopy->setObjectName(QStringLiteral("BtnCopy"));
  BtnCopy->setText(QStringLiteral("Copy"));
  BtnCopy->setToolTip(QStringLiteral("Copy Matching Strings List to Windows Clipboard"));
  BtnPaste = new QToolButton(this);
  BtnPaste->setObjectName(QStringLiteral("BtnPaste"));
  BtnPaste->setText(QStringLiteral("Paste"));
  BtnPaste->setToolTip(QStringLiteral("Paste Matching Strings List from Windows Clipboard"));
  top->addWidget(BtnCopy, 0, 4);
  top->addWidget(BtnPaste, 1, 4);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);
  auto* headings = new QHBoxLayout;
  const char* names[] = {"lblHeadID", "lblHeadLOB", "lblHeadUsage", "lblHeadString"};
  for (int i = 0; i < 4; ++i) {
    // Refresh and the delegate both address the headings by this index: 0 is the ID, 1 the LOB, 2
    // the usage and 3 the string. The last one takes the spare width.
    Headings[static_cast<std::size_t>(i)] = Label(this, names[i], "");
    headings->addWidget(Headings[static_cast<std::size_t>(i)], i == 3 ? 1 : 0);
  }
  Headings[0]->setMinimumWidth(90);
  Headings[1]->setMinimumWidth(50);
  Headings[2]->setMinimumWidth(50);
  Headings[1]->setText(QStringLiteral("LOB"));
  Headings[2]->setText(QStringLiteral("Usage"));
  Headings[3]->setText(QStringLiteral("Payer Printmorph Matching Strings"));
  layout->addLayout(headings);
  lbMatchStrings = new QListWidget(this);
  lbMatchStrings->setObjectName(QStringLiteral("lbMatchStrings"));
  lbMatchStrings->setItemDelegate(new EntryDelegate(*this));
  layout->addWidget(lbMatchStrings, 1);
  auto* modes = new QHBoxLayout;
  modes->addWidget(rbShowPayer = Radio(this, "rbShowPayer", "Show strings for selected payer"));
  modes->addWidget(rbShowAll = Radio(this, "rbShowAll", "Show all strings"));
  modes->addStretch();
  rbShowPayer->setChecked(true);
  layout->addLayout(modes);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnNew = Button(this, "BtnNew", "&New"));
  buttons->addWidget(BtnEdit = Button(this, "BtnEdit", "&Edit"));
  buttons->addWidget(BtnDelete = Button(this, "BtnDelete", "&Delete"));
  buttons->addWidget(BtnTestMatch = Button(this, "BtnTestMatch", "&Test Match"));
  auto* kinds = new QWidget(this);
  auto* kindRow = new QHBoxLayout(kinds);
  kindRow->setContentsMargins(0, 0, 0, 0);
  kindRow->addWidget(rbInstitutional = Radio(kinds, "rbInstitutional", "Institutional"));
  kindRow->addWidget(rbProfessional = Radio(kinds, "rbProfessional", "Professional"));
  rbInstitutional->setChecked(true);
  buttons->addWidget(kinds);
  buttons->addStretch();
  buttons->addWidget(BtnClose = Button(this, "BtnClose", "Close"));
  layout->addLayout(buttons);
  platform::KeepTextsWhole(this);
  resize(560, 360);

  // The controller asks for text through this callback. It returns false on Cancel and leaves text
  // untouched, so the caller still has its old value.
  controller_.Prompt = [this](const std::string& caption, const std::string& prompt, std::string& text) {
    core::gui::TfrmSimplePrompt p(this);
    p.PromptCaption = caption;
    p.PromptText = prompt;
    p.UpperCaseInput = true;
    p.SelectAllInput = true;
    // The caption chooses the limit, so the prompt for a matching string must use exactly this
    // caption to get its 40 characters.
    p.InputMaxLength = caption == "Payer Printmorph Matching" ? 40 : 0;
    p.InputValue = text;
    if (ExecDialog(p) != QDialog::Accepted) return false;
    text = p.InputValue;
    return true;
  };
  // The clipboard is handed over as functions, which keeps Qt types out of the controller's
  // interface; the ANSI conversion happens here.
  controller_.ReadClipboard = [] { return platform::toAnsi(QApplication::clipboard()->text()); };
  controller_.WriteClipboard = [](const std::string& t) { QApplication::clipboard()->setText(platform::fromAnsi(t)); };

  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { Run(&PrintmorphController::New); }));
  connect(BtnEdit, &QPushButton::clicked, this, platform::guardedAction([this] { Run(&PrintmorphController::Edit); }));
  connect(BtnDelete, &QPushButton::clicked, this,
          platform::guardedAction([this] { Run(&PrintmorphController::Delete); }));
  connect(BtnTestMatch, &QPushButton::clicked, this, platform::guardedAction([this] {
            // The kind of claim has to be set before TestMatch runs, because the controller sees
            // only its own flag and not the radio buttons.
            controller_.Institutional = rbInstitutional->isChecked();
            Run(&PrintmorphController::TestMatch);
          }));
  connect(BtnCopy, &QToolButton::clicked, this, platform::guardedAction([this] { Run(&PrintmorphController::Copy); }));
  connect(BtnPaste, &QToolButton::clicked, this,
          platform::guardedAction([this] { Run(&PrintmorphController::Paste); }));
  // The clicked signal is used because setChecked does not send it, so checking a radio button in
  // code does not change the mode.
  connect(rbShowPayer, &QRadioButton::clicked, this, platform::guardedAction([this] {
            controller_.SetMode(false);
            Refresh();
          }));
  connect(rbShowAll, &QRadioButton::clicked, this, platform::guardedAction([this] {
            controller_.SetMode(true);
            Refresh();
          }));
  connect(lbMatchStrings, &QListWidget::currentRowChanged, this, platform::guardedSlot([this](int row) {
            // Refresh clears the list and sets the row again, and both can send this signal.
            // Without the guard those changes would overwrite Selected and start another Refresh.
            if (busy_) return;
            controller_.Selected = row;
            Refresh();
          }));
  connect(BtnClose, &QPushButton::clicked, this, platform::guardedAction([this] {
            // Holding Shift while closing runs an extra controller step, and it has to come before
            // reject ends the dialog.
            if (QApplication::keyboardModifiers() & Qt::ShiftModifier) controller_.ShiftClose();
            reject();
          }));
}

// Runs one controller action and redraws afterwards. While busy_ is set, a second action is
// dropped, which matters because an action may open a prompt with its own event loop. If the
// action throws, the guard object clears busy_ and the redraw is skipped.
void TfrmPayerPrintmorph::Run(void (PrintmorphController::*action)()) {
  if (busy_) return;
  busy_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{busy_};
  (controller_.*action)();
  // Cleared by hand before Refresh, which sets and clears the same flag for its own work. The
  // guard's later reset changes nothing.
  busy_ = false;
  Refresh();
}

void TfrmPayerPrintmorph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  // Set before the fill, so a failure inside the guarded block is not repeated on the next show.
  activated_ = true;
  platform::guarded([this] {
    lblDescription->setText(platform::fromAnsi(controller_.Description()));
    lblPayerLOB->setText(platform::fromAnsi(controller_.Payer().LOB));
    lblPayerID->setText(platform::fromAnsi(controller_.Payer().ID));
    lblUsage->setText(platform::fromAnsi(controller_.UsageCaption()));
    controller_.Fill();
    Refresh();
  });
}

// Rebuilds the whole list and all button states from the controller, so callers need not track
// what changed.
void TfrmPayerPrintmorph::Refresh() {
  busy_ = true;
  lbMatchStrings->setUpdatesEnabled(false);
  lbMatchStrings->clear();
  for (const MatchEntry& e : controller_.Entries()) {
    auto* item = new QListWidgetItem(platform::fromAnsi(e.Text), lbMatchStrings);
    // The item carries the full entry in text form for the delegate; its visible text holds just
    // the string.
    item->setData(Qt::UserRole, platform::fromAnsi(EntryText(e)));
  }
  // Selected may be -1 when there is no choice, and the list then has no current row.
  lbMatchStrings->setCurrentRow(controller_.Selected);
  lbMatchStrings->setUpdatesEnabled(true);
  const bool all = controller_.AllStrings;
  // With one payer shown, the other three headings are hidden and the first takes over the title
  // of the string column.
  Headings[0]->setText(all ? QStringLiteral("Payer ID") : QStringLiteral("Payer Printmorph Matching Strings"));
  for (int i = 1; i < 4; ++i) Headings[static_cast<std::size_t>(i)]->setVisible(all);
  const PrintmorphButtons b = controller_.Buttons();
  BtnNew->setEnabled(b.New);
  BtnEdit->setEnabled(b.Edit);
  BtnDelete->setEnabled(b.Delete);
  BtnTestMatch->setEnabled(b.TestMatch);
  // The claim kind is read for a test match and nothing else in this dialog, so the two radio
  // buttons are enabled together with that button.
  rbInstitutional->setEnabled(b.TestMatch);
  rbProfessional->setEnabled(b.TestMatch);
  BtnCopy->setEnabled(b.Copy);
  BtnPaste->setEnabled(b.Paste);
  busy_ = false;
}

// ---------------------------------------------------------------------------
// The payer form

TfrmPayUp::TfrmPayUp(PayerFormCore& payer, QWidget* parent) : UpdateFormWindow(payer.Frame(), parent), payer_(payer) {
  setObjectName(QStringLiteral("frmPayUp"));
  setWindowTitle(QStringLiteral("Payer Information"));
  setProperty("HelpContext", 24);
  auto* layout = new QVBoxLayout(this);
  auto* main = new QGridLayout;
  grpFlags = new QGroupBox(QStringLiteral(" Flags "), this);
  grpFlags->setObjectName(QStringLiteral("grpFlags"));
  grpAddress = new QGroupBox(QStringLiteral(" Address && Contact Information "), this);
  grpAddress->setObjectName(QStringLiteral("grpAddress"));
  auto* flags = new QGridLayout(grpFlags);
  auto* address = new QGridLayout(grpAddress);
  int mainRow = 0, flagCol = 0, addrRow = 0, addrCol = 0;
  // Each table entry becomes one edit bound to its field, in table order. The group decides the
  // parent: the flags box, the address box or the form itself.
  for (const PayerControl& c : PayerControls()) {
    QWidget* owner = c.Group == PayerGroup::Flags ? static_cast<QWidget*>(grpFlags)
                     : c.Group == PayerGroup::Address ? static_cast<QWidget*>(grpAddress)
                                                      : static_cast<QWidget*>(this);
    // The edit type follows the name prefix, not the Phone flag: cbpFax gets a phone edit, while
    // cbeZip gets a plain one and its mask after the loop.
    dbaccess::TCBEdit* e = std::string(c.Name).starts_with("cbp") ? new dbaccess::TCBPhoneEdit(owner)
                                                                   : new dbaccess::TCBEdit(owner);
    e->setObjectName(QString::fromLatin1(c.Name));
    e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    // The length limit comes from the column, which can be asked only while the table is open.
    if (payer.Frame().Table().IsOpen()) e->setMaxLength(payer.Frame().Table().FieldLength(c.Field));
    Edits.push_back(e);
    BindEdit(e, c.Field);
    // Local edits are bound but stay hidden and get no label. They still take part in the form's
    // texts, supply their popup menus to OpenLocalFields and receive the editor's changes.
    if (c.Group == PayerGroup::Local) {
      e->hide();
      e->Tag = 1;  // group 1
      continue;
    }
    QLabel* label = new QLabel(QString::fromLatin1(c.Caption), owner);
    if (c.Group == PayerGroup::Form) {
      main->addWidget(label, mainRow, 0);
      main->addWidget(e, mainRow++, 1);
    } else if (c.Group == PayerGroup::Flags) {
      flags->addWidget(label, 0, flagCol);
      flags->addWidget(e, 1, flagCol++);
    } else {
      // Two edits a line: address lines alone, then city and state, zip, contact and phone, ext and fax.
      const std::string field = c.Field;
      // The address lines take rows 0 and 1 across. City and state then share row 2, the zip
      // stands alone on row 3, contact name and phone share row 4, ext and fax row 5. The zip must
      // force the new row, or the contact name would land beside it.
      const bool wide = field == "PAYADDR1" || field == "PAYADDR2";
      address->addWidget(label, addrRow, addrCol);
      address->addWidget(e, addrRow, addrCol + 1, 1, wide ? 3 : 1);
      if (wide || addrCol == 2 || field == "PAYZIP") {
        ++addrRow;
        addrCol = 0;
      } else {
        addrCol = 2;
      }
    }
  }
  // cbeZip has to stay in the control table, since Edit returns null for a name it does not find.
  Edit("cbeZip")->SetEditMask("99999-9999;0;_");
  layout->addLayout(main);
  layout->addWidget(grpFlags);
  layout->addWidget(grpAddress);
  BtnLocalFields = Button(PanelButton, "BtnLocalFields", "Local Fields");
  BtnPrintmorph = Button(PanelButton, "BtnPrintmorph", "Printmorph Matching Descriptions");
  if (auto* row = qobject_cast<QHBoxLayout*>(PanelButton->layout())) {
    row->insertWidget(1, BtnLocalFields);
    // Position 3 counts the button just inserted at 1, so the order of these two calls matters.
    row->insertWidget(3, BtnPrintmorph);
  }
  // The button appears only when at least one local field is defined for payers, as the editor
  // would otherwise have nothing to show.
  BtnLocalFields->setVisible(AnyLocalFieldInUse(LocalFieldDefinitions(LocalFieldSet::Payer)));
  layout->addWidget(PanelButton);
  LocalFieldTimer = new QTimer(this);
  LocalFieldTimer->setObjectName(QStringLiteral("LocalFieldTimer"));
  // One shot after 150 ms lets the refused save finish and return to the event loop before the
  // modal editor opens.
  LocalFieldTimer->setSingleShot(true);
  LocalFieldTimer->setInterval(150);
  connect(LocalFieldTimer, &QTimer::timeout, this, platform::guardedAction([this] {
            // The slot comes from the last digit of the field name: "PAYLOCAL3" gives '3' - '1' =
            // 2. Without an error, -1 opens the editor with no slot chosen.
            const int field = payer_.LocalFieldError;
            OpenLocalFields(field >= 0 ? payer_.Frame().Fields[static_cast<std::size_t>(field)].FieldName.back() - '1'
                                       : -1);
          }));
  connect(BtnLocalFields, &QPushButton::clicked, this, platform::guardedAction([this] { BtnLocalFieldsClick(); }));
  connect(BtnPrintmorph, &QPushButton::clicked, this, platform::guardedAction([this] { BtnPrintmorphClick(); }));
  core::gui::AttachLobPopupMenu(
      true, true, core::gui::ShowPopupMenu,
      [this](QWidget* control, const std::string& caption) {
        // The menu can be opened on a form that may not be changed, so the choice is refused here
        // before it reaches the edit.
        if (!payer_.Frame().UpdateAllowed()) return;
        core::gui::SetEditTextFromItem(control, caption);
        payer_.Frame().StopPopupFlash();
      },
      Edit("cbeLOB"), true);
  AttachLookupsAndHints("frmPayUp");
  // Comes last, because the texts can be shown only in edits that are already created and bound.
  ShowTexts();
}

dbaccess::TCBEdit* TfrmPayUp::Edit(const char* name) const {
  for (dbaccess::TCBEdit* e : Edits)
    if (e->objectName() == QLatin1String(name)) return e;
  return nullptr;
}

std::vector<QWidget*> TfrmPayUp::ExitButtons() const {
  return {BtnSave, BtnClose, BtnSaveWithErrors, BtnLocalFields};
}

void TfrmPayUp::FieldLeft(int index) {
  // The LOB is shortened only once the form has been activated, so focus changes while it is being
  // set up do not alter the loaded text.
  if (index == payer_.Field("PAYLOB") && payer_.Frame().FirstActivated) payer_.LobExit();
}

frame::SaveOutcome TfrmPayUp::RunSave(bool withErrors) {
  frame::SaveOutcome out = payer_.Save(withErrors);
  // The payer core has set LocalFieldError during Save, and starting the timer here leaves the
  // outcome free to return first.
  if (payer_.LocalFieldError >= 0) LocalFieldTimer->start();
  return out;
}

void TfrmPayUp::FocusErrorField(int index) {
  // With no local error the remembered index is -1, so a real field index goes on to the base
  // class.
  if (index == payer_.LocalFieldError) return;  // the editor opens on it
  UpdateFormWindow::FocusErrorField(index);
}

// The matching strings belong to a stored key, so the button needs an existing row with a record
// number and no edit in progress. It also gives way while the save-with-errors button is visible.
void TfrmPayUp::MemberButtons() {
  frame::UpdateFormCore& f = payer_.Frame();
  BtnPrintmorph->setVisible(!BtnSaveWithErrors->isVisible());
  BtnPrintmorph->setEnabled(f.Table().IsOpen() && f.RecNo() > 0 && f.RecordExists && !f.Editing());
}

// Passes copies of the local texts to the editor and takes them back on OK. The busy_ flag is
// shared with BtnPrintmorphClick, so neither dialog can open over the other, and the guard clears
// it on every way out.
void TfrmPayUp::OpenLocalFields(int focusField) {
  if (busy_) return;
  busy_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{busy_};
  TfrmLocalFields d(this);
  d.FieldSet = LocalFieldSet::Payer;
  d.setWindowTitle(QStringLiteral("Payer Local Fields"));
  const std::vector<std::string> texts = payer_.LocalFieldTexts();
  dbaccess::TCBTable& table = payer_.Frame().Table();
  for (int n = 0; n < kLocalFieldCount; ++n) {
    d.Values[static_cast<std::size_t>(n)] = texts[static_cast<std::size_t>(n)];
    // The column length is known only with the table open; otherwise ColumnWidths keeps its
    // initial value.
    if (table.IsOpen()) d.ColumnWidths[static_cast<std::size_t>(n)] = table.FieldLength("PAYLOCAL" + std::to_string(n + 1));
    QMenu* menu = core::gui::PopupMenuOf(Edit(("cbeLocal" + std::to_string(n + 1)).c_str()));
    // The general edit menu is passed as null, so the dialog replaces an edit's menu only where
    // the field has one of its own.
    d.PopupMenus[static_cast<std::size_t>(n)] = menu == core::gui::EditPopupMenu() ? nullptr : menu;
  }
  d.FocusField = focusField;
  d.UpdateRight = payer_.Frame().UpdateAllowed();
  // Both tests are needed: the dialog writes Values on Cancel as well, and a viewer without the
  // right must not change the payer.
  if (ExecDialog(d) != QDialog::Accepted || !d.UpdateRight) return;
  payer_.ApplyLocalFields(std::vector<std::string>(d.Values.begin(), d.Values.end()));
  // The applied texts may have started edit mode, and the buttons have to follow that.
  UpdateButtons();
}

void TfrmPayUp::BtnLocalFieldsClick() { OpenLocalFields(-1); }

void TfrmPayUp::BtnPrintmorphClick() {
  if (busy_) return;
  busy_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{busy_};
  frame::UpdateFormCore& f = payer_.Frame();
  // The dialog receives the key from the edits. The button is enabled only outside editing, so
  // these texts match the row that was loaded or saved.
  TfrmPayerPrintmorph w({f.Text("PAYID"), f.Text("PAYLOB"), f.Text("PAYUSAGE")}, f.Text("PAYFULDESC"),
                        f.UpdateAllowed(), this);
  ExecDialog(w);
}

// ---------------------------------------------------------------------------
// Entry routines of the payer form

namespace {

// The body runs with the form of one call over the shared payer table,
// the edit engine open; the row is released whatever happens.
template <class Body>
auto WithPayerForm(Body body) {
  // The order of the locals is the order of clean-up in reverse: the window goes first, then the
  // row is released, then the core is destroyed, the engine closed and the table use ended. Moving
  // one of them could leave a later step with an object that no longer exists.
  core::SharedTableUse use(core::kSharedPayer);
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedPayer);
  table.SetTag("BYDESC");
  EditEngineUse engine;
  PayerFormCore payer(table, core::core());
  struct Release {
    frame::UpdateFormCore& f;
    ~Release() {
      // A destructor that throws while another exception is on its way ends the program, so a
      // failed release is swallowed.
      try {
        f.Release();
      } catch (...) {
      }
    }
  } release{payer.Frame()};
  TfrmPayUp form(payer);
  return body(payer, form);
}

}  // namespace

// The right and RecordExists are set before OpenRow so that they hold while the row is loaded. If
// the row cannot be opened, no window appears.
void ShowPayer(std::int32_t recNo, bool canUpdate) {
  WithPayerForm([&](PayerFormCore& payer, TfrmPayUp& form) {
    payer.Frame().CanUpdate = canUpdate;
    payer.Frame().RecordExists = true;
    if (payer.Frame().OpenRow(recNo)) form.Exec();
  });
}

// Returns the frame's add result, or 0 when no row could be appended, in which case the form is
// not shown. A positive copyFromRecNo copies that payer and blanks the copy's LOB; zero or less
// starts without a source row.
std::int32_t AddPayer(std::int32_t copyFromRecNo) {
  return WithPayerForm([&](PayerFormCore& payer, TfrmPayUp& form) -> std::int32_t {
    if (payer.Frame().AppendRow(copyFromRecNo, copyFromRecNo > 0 ? BlankLobOfCopy : nullptr) == 0) return 0;
    form.Exec();
    return payer.Frame().AddResult();
  });
}

// ---------------------------------------------------------------------------
// The payer list

class TfrmPayerSelect::UsageProxy : public QIdentityProxyModel {
 public:
  // DUMMY: an empty column after Usage that takes up the rest of the grid.
  static constexpr int kFillerColumn = 5;
  using QIdentityProxyModel::QIdentityProxyModel;
  // Supplies the six titles by position, so they must keep the order of the columns set in
  // MakeModel. Usage, column 4, is centred to match its cells.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const char* titles[] = {"Payer ID", "LOB", "Description", "State", "Usage", " "};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section <= kFillerColumn)
      return QString::fromLatin1(titles[section]);
    if (o == Qt::Horizontal && role == Qt::TextAlignmentRole)
      return QVariant::fromValue(section == 4 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    return QIdentityProxyModel::headerData(section, o, role);
  }
  // Only columns 4 and 5 differ from the source: usage codes go through PayerUsageText, and the
  // filler returns an empty text because its source column repeats the usage. Other roles and
  // columns pass through unchanged.
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == kFillerColumn && role == Qt::DisplayRole) return QString();
    if (index.column() == 4 && role == Qt::DisplayRole)
      return platform::fromAnsi(PayerUsageText(platform::toAnsi(QIdentityProxyModel::data(index, role).toString())));
    if (index.column() == 4 && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    return QIdentityProxyModel::data(index, role);
  }
};

TfrmPayerSelect::TfrmPayerSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPayerSelect"));
  setWindowTitle(QStringLiteral("Payer Selection"));
  auto* layout = new QVBoxLayout(this);
  auto* sort = new QHBoxLayout;
  auto* sortLabel = new QLabel(QStringLiteral("&Sort By:"), this);
  sort->addWidget(sortLabel);
  sort->addWidget(rbPayIDSeq = Radio(this, "rbPayIDSeq", "Payer ID"));
  sortLabel->setBuddy(rbPayIDSeq);
  sort->addWidget(rbPayNameSeq = Radio(this, "rbPayNameSeq", "Payer Description"));
  sort->addWidget(rbPayLOBSeq = Radio(this, "rbPayLOBSeq", "Payer LOB"));
  sort->addWidget(rbPayStateSeq = Radio(this, "rbPayStateSeq", "Payer State"));
  sort->addStretch();
  rbPayIDSeq->setChecked(true);
  layout->addLayout(sort);
  CBGridPayer = new QTableView(this);
  CBGridPayer->setObjectName(QStringLiteral("CBGridPayer"));
  CBGridPayer->setSelectionBehavior(QAbstractItemView::SelectRows);
  CBGridPayer->setSelectionMode(QAbstractItemView::SingleSelection);
  CBGridPayer->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CBGridPayer->setTabKeyNavigation(false);
  CBGridPayer->verticalHeader()->hide();
  CBGridPayer->verticalHeader()->setDefaultSectionSize(CBGridPayer->fontMetrics().height() * 120 / 100 + 4);
  CBGridPayer->horizontalHeader()->setSectionsMovable(false);
  CBGridPayer->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(CBGridPayer, 1);
  grpFilter = new QGroupBox(QStringLiteral(" List Filter Options "), this);
  grpFilter->setObjectName(QStringLiteral("grpFilter"));
  auto* g = new QGridLayout(grpFilter);
  // The filter edits start disabled, matching the "show all" choice below; ShowFilterState enables
  // them with their filter.
  auto edit = [&](const char* name, int length) {
    auto* e = new QLineEdit(grpFilter);
    e->setObjectName(QString::fromLatin1(name));
    platform::makeUpperCase(e);
    e->setMaxLength(length);
    e->setEnabled(false);
    return e;
  };
  g->addWidget(rbShowAllPayers = Radio(grpFilter, "rbShowAllPayers", "Show all payers (no filter applied)"), 0, 0, 1, 4);
  g->addWidget(rbShowPayerID = Radio(grpFilter, "rbShowPayerID", "Filter list to include Payer IDs starting with"), 1, 0);
  g->addWidget(txtPayerID = edit("txtPayerID", 9), 1, 1);
  g->addWidget(rbShowPayerName = Radio(grpFilter, "rbShowPayerName", "Filter list to include Payer Names starting with"),
               2, 0);
  g->addWidget(txtPayerName = edit("txtPayerName", 16), 2, 1);
  g->addWidget(new QLabel(QStringLiteral("or containing"), grpFilter), 2, 2);
  g->addWidget(txtPayerNameAll = edit("txtPayerNameAll", 16), 2, 3);
  g->addWidget(BtnApplySearch = Button(grpFilter, "BtnApplySearch", "&Apply"), 2, 4);
  // Apply serves the name filter alone and stays off until that filter is chosen.
  BtnApplySearch->setEnabled(false);
  rbShowAllPayers->setChecked(true);
  layout->addWidget(grpFilter);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnSelect = Button(this, "BtnSelect", "&Select"));
  buttons->addWidget(BtnCancel = Button(this, "BtnCancel", "&Cancel"));
  BtnSelect->setDefault(true);
  layout->addLayout(buttons);
  setMinimumSize(560, 420);
  core::gui::ScaleFormConstraints(this);
  platform::KeepTextsWhole(this);
  resize(700, 480);

  proxy_ = new UsageProxy(this);
  // The view keeps this one proxy for its whole life. The source model is attached later, when the
  // list first reports a view.
  CBGridPayer->setModel(proxy_);
  list_.OnViewChanged = [this] { ViewChanged(); };

  const std::pair<QRadioButton*, PayerSort> sorts[] = {{rbPayIDSeq, PayerSort::ID},
                                                       {rbPayNameSeq, PayerSort::Description},
                                                       {rbPayLOBSeq, PayerSort::LOB},
                                                       {rbPayStateSeq, PayerSort::State}};
  for (const auto& [button, sortOrder] : sorts)
    connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, s = sortOrder] {
              if (!activated_ || busy_) return;
              platform::WaitCursor wait;
              list_.ClickSort(s);
              CBGridPayer->setFocus();
            }));
  const std::pair<QRadioButton*, PayerFilter> filters[] = {{rbShowAllPayers, PayerFilter::All},
                                                           {rbShowPayerID, PayerFilter::ID},
                                                           {rbShowPayerName, PayerFilter::Name}};
  for (const auto& [button, filter] : filters)
    connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, f = filter] {
              if (busy_) return;
              platform::WaitCursor wait;
              // The filter is applied before the focus moves: ID leads to its edit, Name to the
              // "starting with" edit and All back to the grid.
              list_.ClickFilter(f);
              (f == PayerFilter::ID ? static_cast<QWidget*>(txtPayerID)
               : f == PayerFilter::Name ? static_cast<QWidget*>(txtPayerName)
                                        : static_cast<QWidget*>(CBGridPayer))
                  ->setFocus();
            }));
  connect(txtPayerID, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            // ShowFilterState may set this text itself, and that change must not be sent back to
            // the list as typing.
            if (syncing_) return;
            platform::WaitCursor wait;
            list_.IdTextChanged(platform::toAnsi(t));
          }));
  connect(txtPayerName, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            if (syncing_) return;
            platform::WaitCursor wait;
            list_.NameTextChanged(platform::toAnsi(t));
          }));
  connect(txtPayerNameAll, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            // This text is handed to the list without a wait cursor, as the search over it has its
            // own step in ApplySearch. The state is shown again afterwards because the list may
            // have changed its other texts.
            if (!syncing_) list_.NameAllTextChanged(platform::toAnsi(t));
            ShowFilterState();
          }));
  connect(BtnApplySearch, &QPushButton::clicked, this, platform::guardedAction([this] {
            platform::WaitCursor wait;
            list_.ApplySearch();
            CBGridPayer->setFocus();
          }));
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] { SelectIfEnabled(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(CBGridPayer, &QTableView::doubleClicked, this, platform::guardedAction([this] { SelectIfEnabled(); }));
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

// The callback goes first so that the list cannot call into a half-destroyed window. Then the view
// lets go of the proxy and the proxy is deleted before the model it reads from.
TfrmPayerSelect::~TfrmPayerSelect() {
  list_.OnViewChanged = nullptr;
  CBGridPayer->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

// Builds a grid model over the list's current data set and remembers which set that was, so
// ViewChanged can tell when a new model is needed.
void TfrmPayerSelect::MakeModel() {
  modelSet_ = &list_.DataSet();
  auto model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(modelSet_);
  // The filler stands on a field it never shows.
  model->SetColumns({"PAYID", "PAYLOB", "PAYFULDESC", "PAYSTATE", "PAYUSAGE", "PAYUSAGE"});
  // The proxy moves to the new model before the assignment below frees the old one, so it does not
  // point at a deleted source.
  proxy_->setSourceModel(model.get());
  model_ = std::move(model);
  const int ch = CBGridPayer->fontMetrics().averageCharWidth();
  // Widths are in average characters plus 8 pixels: at 7 pixels a character the ID column is 12 *
  // 7 + 8 = 92 wide. There must be one entry for each column up to the filler.
  const int widths[] = {12, 6, 50, 6, 10, 200};
  for (int i = 0; i <= UsageProxy::kFillerColumn; ++i) CBGridPayer->setColumnWidth(i, ch * widths[i] + 8);
  platform::KeepColumnsFitted(CBGridPayer);
  if (CBGridPayer->selectionModel())
    connect(CBGridPayer->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
              // A row set by ViewChanged comes from the data set already, so it must not move that
              // set again. Rows without a positive bookmark are left alone too.
              if (syncing_ || current.row() < 0 || !model_) return;
              const std::int32_t mark = model_->BookmarkOf(current.row());
              if (mark > 0) list_.DataSet().GoToRecNo(mark);
              if (activated_) BtnSelect->setEnabled(list_.CanSelect());
            }));
}

// Called by the list after its contents or order change. A different data set needs a new model,
// while the same one is just read again; the current record's row is then selected and scrolled
// into view, or the first row when it has none.
void TfrmPayerSelect::ViewChanged() {
  syncing_ = true;
  if (!model_ || modelSet_ != &list_.DataSet())
    MakeModel();
  else
    model_->Reset();
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    CBGridPayer->setCurrentIndex(proxy_->index(row, 0));
    CBGridPayer->scrollTo(proxy_->index(row, 0));
  } else if (proxy_->rowCount() > 0) {
    CBGridPayer->setCurrentIndex(proxy_->index(0, 0));
  }
  syncing_ = false;
  ShowFilterState();
  BtnSelect->setEnabled(list_.CanSelect());
}

// Copies the list's filter, texts and sort to the widgets. Both flags are raised because the
// changes below send signals of their own.
void TfrmPayerSelect::ShowFilterState() {
  busy_ = true;
  syncing_ = true;
  const PayerFilter f = list_.Filter;
  txtPayerID->setEnabled(f == PayerFilter::ID);
  txtPayerName->setEnabled(f == PayerFilter::Name);
  txtPayerNameAll->setEnabled(f == PayerFilter::Name);
  BtnApplySearch->setEnabled(f == PayerFilter::Name);
  // The text is set only when it differs, since setText would move the cursor to the end while the
  // user types in the middle.
  if (platform::toAnsi(txtPayerID->text()) != list_.IdText()) txtPayerID->setText(platform::fromAnsi(list_.IdText()));
  if (platform::toAnsi(txtPayerName->text()) != list_.NameText())
    txtPayerName->setText(platform::fromAnsi(list_.NameText()));
  if (platform::toAnsi(txtPayerNameAll->text()) != list_.NameAllText())
    txtPayerNameAll->setText(platform::fromAnsi(list_.NameAllText()));
  (f == PayerFilter::ID ? rbShowPayerID : f == PayerFilter::Name ? rbShowPayerName : rbShowAllPayers)->setChecked(true);
  const PayerSort s = list_.Sort;
  (s == PayerSort::ID ? rbPayIDSeq : s == PayerSort::Description ? rbPayNameSeq : s == PayerSort::LOB ? rbPayLOBSeq
                                                                                                    : rbPayStateSeq)
      ->setChecked(true);
  syncing_ = false;
  busy_ = false;
}

// Shared by the button, the double click and Enter. With nothing selectable it does nothing; a
// current record that is not valid closes the dialog as rejected.
void TfrmPayerSelect::SelectIfEnabled() {
  if (!list_.CanSelect()) return;
  done(list_.DataSet().IsValidRecord() ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmPayerSelect::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CBGridPayer->horizontalHeader()->setSectionsMovable(false);
  if (activated_) return;
  // From here on the sort buttons and the row handler's update of the Select button take effect.
  activated_ = true;
  BtnSelect->setEnabled(list_.CanSelect());
  CBGridPayer->setFocus();
}

// Describes this window to the shared key handler, which decides what each key does. The structure
// is built anew for each key because the set of search edits depends on it.
bool TfrmPayerSelect::KeyDown(QKeyEvent& e) {
  lookups::ListGridKeys keys;
  keys.Grid = CBGridPayer;
  keys.Enter = [this] { SelectIfEnabled(); };
  keys.SwitchOrder = [this] {
    platform::WaitCursor wait;
    list_.SwitchOrder();
  };
  keys.StartTypedSearch = [this] {
    platform::WaitCursor wait;
    // The list picks the filter that suits its state, and the matching edit is returned for the
    // handler to use: the name edit for Name, otherwise the ID edit.
    return list_.StartTypedSearch() == PayerFilter::Name ? txtPayerName : txtPayerID;
  };
  keys.SearchEdits = {txtPayerID, txtPayerName};
  // The moving keys and Tab pass from the "or containing" edit to the grid
  // as from the others; only its Enter differs (it runs the search).
  if (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter) keys.SearchEdits.push_back(txtPayerNameAll);
  keys.ContainingEdit = txtPayerNameAll;
  keys.ApplyContaining = [this] {
    // The same steps as the Apply button, so Enter in the "or containing" edit and a click give
    // the same result.
    platform::WaitCursor wait;
    list_.ApplySearch();
    CBGridPayer->setFocus();
  };
  return lookups::ListGridKeyDown(keys, e);
}

bool SelectPayer(const TPayerSelectionOptions& options, TPayerSelection& payer) {
  // Cleared first, so a cancelled choice does not leave an earlier result looking valid.
  payer.Found = false;
  TfrmPayerSelect dialog;
  // Declared after the dialog and so destroyed before it: the list is closed while its window
  // still exists, even if Start or the dialog throws.
  struct Closer {
    PayerList& l;
    ~Closer() {
      try {
        l.Close();
      } catch (...) {
      }
    }
  } closer{dialog.List()};
  // Options come before Start, so the first view already respects them.
  dialog.List().SetOptions(options);
  dialog.List().Start();
  // CanSelect is asked again after the dialog has ended, so FillSelection runs only with a
  // selectable row. On any other end the function returns false and Found stays false.
  if (ExecDialog(dialog) != QDialog::Accepted || !dialog.List().CanSelect()) return false;
  dialog.List().FillSelection(payer);
  return true;
}

}  // namespace reference::parties::payers
