/*
 * Builds an advanced selection dialog from a SelectionLayout and moves its values between the
 * controls and SelectionValues. The constructor makes one edit per layout control and files it by
 * name in edits_ and isDate_; AttachMenus then settles which edits offer a lookup or a list menu.
 * A caller fills the dialog with Load and reads Values after OK, which closes it only when
 * CheckOnOk refuses nothing. eventFilter sees the edits' focus and key events first, for the
 * thru-date pre-fill and F2. While creating_ or prefilling_ is set, a changed text does not move
 * the focus on.
 */
#include "attachments/advanced/qt/advanced_selection_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "claims/framework/qt/lookup_menu.h"
#include "claims/operations/list/qt/advanced_filter_reference_lookups.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace attachments::advanced::qt {

namespace {

QString Q(std::string_view s) { return platform::fromAnsi(s); }

// Settings keep colours as $00BBGGRR.
QColor ColourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace

// creating_ is true from its initializer until the last line here, so texts that change during the
// build cannot trigger an auto-advance.
AdvancedSelectionDialog::AdvancedSelectionDialog(SelectionDialog dialog, QWidget* parent)
    : QDialog(parent), kind_(dialog),
      lookup_(std::make_unique<SelectionLookup>(claims::operations::list::qt::AdvancedFilterLookupsInUse())) {
  const SelectionLayout& layout = Layout(dialog);
  setObjectName(Q(layout.objectName));
  setWindowTitle(Q(layout.caption));
  setProperty("HelpContext", layout.helpTopic);
  auto* outer = new QVBoxLayout(this);
  grpCriteria = new QGroupBox(Q(layout.groupCaption), this);
  grpCriteria->setObjectName("grpCriteria");
  auto* grid = new QGridLayout(grpCriteria);
  int line = 0;
  // Each edit goes into edits_ and isDate_ under the same name. The static_casts to TCBDateEdit
  // elsewhere rely on isDate_ being true exactly for the edits made as TCBDateEdit here.
  auto makeEdit = [&](const ControlPart& part, const SelectionRow& row) {
    dbaccess::TCBEdit* edit = row.kind == FieldKind::Date ? new dbaccess::TCBDateEdit(grpCriteria)
                                                          : new dbaccess::TCBEdit(grpCriteria);
    edit->setObjectName(Q(part.control));
    edit->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    // A layout gives dates the length 0, which leaves the date edit's own limit alone.
    if (row.maxLength > 0) edit->setMaxLength(row.maxLength);
    // The lookup kind rides in bits 10-15 of the tag, as the lookups read it.
    edit->setProperty("Tag", static_cast<int>(row.lookup) << 10);
    // Without the filter neither the pre-fill on focus nor F2 on the edit would reach this dialog,
    // as both start in eventFilter.
    edit->installEventFilter(this);
    const std::string name(part.control);
    edits_[name] = edit;
    isDate_[name] = row.kind == FieldKind::Date;
    edit->OnChange = [this, edit](dbaccess::TCBEdit*) {
      if (!creating_ && !prefilling_ && core::gui::ShouldAutoTab(edit)) focusNextChild();
    };
    return edit;
  };
  for (const SelectionRow& row : layout.rows) {
    grid->addWidget(new QLabel(Q(row.label), grpCriteria), line, 0);
    grid->addWidget(makeEdit(row.from, row), line, 1);
    if (row.thru) {
      grid->addWidget(new QLabel(Q(kRangeLabel), grpCriteria), line, 2);
      grid->addWidget(makeEdit(*row.thru, row), line, 3);
    }
    // The note spans columns 2 and 3, the ones a range's label and thru control would take, so it
    // suits a row with a single control.
    if (row.lookup == LookupKind::TypeOfBill) grid->addWidget(new QLabel(Q(kTobNote), grpCriteria), line, 2, 1, 2);
    ++line;
  }
  chkInvertFilter = new QCheckBox(Q(kInvertCaption), grpCriteria);
  chkInvertFilter->setObjectName("chkInvertFilter");
  grid->addWidget(chkInvertFilter, line, 0, 1, 4);
  outer->addWidget(grpCriteria);

  auto* buttons = new QHBoxLayout;
  BtnOK = new QPushButton("OK", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton("Cancel", this);
  BtnCancel->setObjectName("BtnCancel");
  BtnClear = new QPushButton("&Clear", this);
  BtnClear->setObjectName("BtnClear");
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  buttons->addWidget(BtnClear);
  outer->addLayout(buttons);
  connect(BtnOK, &QPushButton::clicked, this, &AdvancedSelectionDialog::accept);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnClear, &QPushButton::clicked, this, &AdvancedSelectionDialog::Clear);

  FlashPopupTimer = new QTimer(this);
  FlashPopupTimer->setObjectName("FlashPopupTimer");
  FlashPopupTimer->setInterval(500);
  connect(FlashPopupTimer, &QTimer::timeout, this, [this] {
    flashOn_ = !flashOn_;
    Paint(flashOn_);
  });
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName("PopupEventHook");
  // Has to follow the loop over the rows and the creation of PopupEventHook: it walks edits_ and
  // hands that menu to the lookup fields.
  AttachMenus();
  core::gui::ScaleFormConstraints(this);
  creating_ = false;
}

// Runs before the base class deletes the child widgets, so the timer and the menus are dealt with
// while the edits still exist.
AdvancedSelectionDialog::~AdvancedSelectionDialog() {
  FlashPopupTimer->stop();
  core::gui::FreeLookupPopupMenus(this);
}

void AdvancedSelectionDialog::AttachMenus() {
  try {
    core::gui::AttachLookupLists(
        this, objectName().toStdString(), core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())), core::gui::ShowPopupMenu,
        [this](QWidget* control, const std::string& caption) {
          ListValueChosen(platform::toAnsi(control->objectName()), caption);
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep the shared edit menu only.
    core::gui::AttachEditPopupMenu(this);
  }
  // edits_ is sorted by name, so popups_ ends up in name order, not in the order of the layout.
  for (const auto& [name, edit] : edits_) {
    if (LookupKindOf(kind_, name) != LookupKind::None) {
      // The lookup fields run their lookup instead of a list.
      core::gui::SetPopupMenu(edit, PopupEventHook);
      // With this policy Qt emits customContextMenuRequested instead of opening a menu.
      // PopupEventHook gets no items here; it serves as the mark by which KeyDown tells a lookup
      // field from one with a list.
      edit->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(edit, &QWidget::customContextMenuRequested, this, [this, n = name](const QPoint&) { Lookup(n); });
    }
    // The shared edit menu does not count: only edits with a menu of their own flash on Alt+F2.
    const QMenu* menu = core::gui::PopupMenuOf(edit);
    if (menu && menu != core::gui::EditPopupMenu()) popups_.push_back(name);
  }
}

void AdvancedSelectionDialog::Lookup(std::string_view control) {
  dbaccess::TCBEdit* edit = Edit(control);
  if (!edit) return;
  StopFlash();
  if (!edit->hasFocus()) edit->setFocus();
  // The lookup works on a copy of the values, so a cancelled one leaves the controls untouched.
  SelectionValues v = Values();
  if (!lookup_->Run(kind_, control, v)) return;
  creating_ = true;
  // One lookup can fill two fields, as a from name also fills an empty thru name, so every text
  // edit is compared and only the changed ones are written. creating_ keeps the focus on the field
  // that was looked up.
  for (const auto& [name, e] : edits_)
    if (!isDate_.at(name) && e->Text() != v.Text(name)) e->SetText(v.Text(name));
  creating_ = false;
  edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void AdvancedSelectionDialog::ListValueChosen(std::string_view control, std::string_view caption) {
  dbaccess::TCBEdit* edit = Edit(control);
  if (!edit) return;
  const std::string_view value = common::TrimView(caption);
  // For "JANE  Jane Smith" the first blank is at 4, which gives "JANE". Without a blank, find
  // returns npos and the whole caption is taken.
  edit->SetText(common::Trim(value.substr(0, value.find(' '))));
  // Comes after SetText, so the edit has the focus at the end even if the new text caused an
  // auto-advance.
  edit->setFocus();
  StopFlash();
}

bool AdvancedSelectionDialog::Flashing() const { return FlashPopupTimer->isActive(); }

void AdvancedSelectionDialog::ToggleFlash() {
  if (Flashing()) return StopFlash();
  flashOn_ = true;
  // Painted at once, as the timer's first tick comes only after 500 ms.
  Paint(true);
  FlashPopupTimer->start();
}

// Also called when nothing flashes; it then just repaints the normal background.
void AdvancedSelectionDialog::StopFlash() {
  FlashPopupTimer->stop();
  flashOn_ = false;
  Paint(false);
}

void AdvancedSelectionDialog::Paint(bool flashOn) {
  // The lowest byte is red: a setting of $000000FF paints pure red. The normal colour is taken
  // from the dialog's palette, so no edit's old colour has to be kept.
  const QColor blink = ColourOf(core::settings().PopupBlinkColor);
  for (const std::string& name : popups_) {
    dbaccess::TCBEdit* e = Edit(name);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, flashOn ? blink : palette().color(QPalette::Base));
    e->setPalette(p);
  }
}

// Returns true when the key is used up. keyPressEvent passes null for watched, and then only
// Alt+F2 can act, since there is no edit whose menu could open.
bool AdvancedSelectionDialog::KeyDown(QObject* watched, QKeyEvent& key) {
  if (key.key() != Qt::Key_F2) return false;
  if (key.modifiers() & Qt::AltModifier) {
    ToggleFlash();
    return true;
  }
  auto* edit = dynamic_cast<dbaccess::TCBEdit*>(watched);
  QMenu* menu = edit ? core::gui::PopupMenuOf(edit) : nullptr;
  if (!menu || menu == core::gui::EditPopupMenu()) return false;
  if (menu == PopupEventHook)
    Lookup(platform::toAnsi(edit->objectName()));
  else
    core::gui::ShowPopupMenu(edit, menu, claims::framework::qt::LookupMenuPoint(*edit));
  return true;
}

// Returns null for a name the dialog does not have, so callers test the result before use.
dbaccess::TCBEdit* AdvancedSelectionDialog::Edit(std::string_view control) const {
  const auto it = edits_.find(control);
  return it == edits_.end() ? nullptr : it->second;
}

void AdvancedSelectionDialog::Load(const SelectionValues& values) {
  creating_ = true;
  for (const auto& [name, edit] : edits_) {
    if (isDate_.at(name))
      static_cast<dbaccess::TCBDateEdit*>(edit)->SetDateValue(values.Date(name));
    else
      edit->SetText(values.Text(name));
  }
  chkInvertFilter->setChecked(values.invert);
  creating_ = false;
}

SelectionValues AdvancedSelectionDialog::Values() const {
  SelectionValues v;
  for (const auto& [name, edit] : edits_) {
    if (isDate_.at(name))
      v.SetDate(name, static_cast<dbaccess::TCBDateEdit*>(edit)->GetDateValue());
    else
      v.SetText(name, edit->Text());
  }
  v.invert = chkInvertFilter->isChecked();
  return v;
}

void AdvancedSelectionDialog::Clear() {
  creating_ = true;
  for (const auto& [name, edit] : edits_) {
    if (isDate_.at(name))
      static_cast<dbaccess::TCBDateEdit*>(edit)->ClearValue();
    else
      edit->SetText("");
  }
  chkInvertFilter->setChecked(false);
  creating_ = false;
}

void AdvancedSelectionDialog::accept() {
  std::map<std::string, std::string, std::less<>> texts;
  // Dates are included as typed text, since an unreadable date can only be refused from its text.
  // CheckOnOk may also rewrite entries of this map.
  for (const auto& [name, edit] : edits_) texts[name] = edit->Text();
  if (auto refusal = CheckOnOk(kind_, texts)) {
    platform::currentInteraction().message(refusal->message, platform::MessageKind::error);
    if (dbaccess::TCBEdit* focus = Edit(refusal->focus)) focus->setFocus();
    return;
  }
  // Serials come back as six digits.
  for (const auto& [name, edit] : edits_)
    if (!isDate_.at(name) && texts[name] != edit->Text()) edit->SetText(texts[name]);
  // Closes only after the rewritten texts are back in the edits, so Values read afterwards gives
  // "000123" for a typed "123".
  QDialog::accept();
}

// Called for each edit that gains the focus; ThruDateSource yields nothing for those that are not
// the thru date of a range, and they are left alone.
void AdvancedSelectionDialog::ThruEntered(std::string_view thru) {
  const auto from = ThruDateSource(kind_, thru);
  if (!from) return;
  auto* thruEdit = static_cast<dbaccess::TCBDateEdit*>(Edit(thru));
  auto* fromEdit = static_cast<dbaccess::TCBDateEdit*>(Edit(*from));
  if (!thruEdit || !fromEdit || thruEdit->GetDateValue() != 0) return;
  // A complete date could count as a filled field and push the focus on. The flag prevents that,
  // and the selection lets typing replace the proposed date.
  prefilling_ = true;
  thruEdit->SetDateValue(fromEdit->GetDateValue());
  thruEdit->selectAll();
  prefilling_ = false;
}

bool AdvancedSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
  // The focus event is not swallowed: it goes on to the base class, so the edit still handles it
  // itself.
  if (event->type() == QEvent::FocusIn)
    ThruEntered(platform::toAnsi(watched->objectName()));
  if (event->type() == QEvent::KeyPress && KeyDown(watched, *static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void AdvancedSelectionDialog::keyPressEvent(QKeyEvent* event) {
  // Esc stops the flashing and never closes the dialog.
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own key handler rejects the dialog on Esc, so this branch returns before reaching
    // it.
    StopFlash();
    event->accept();
    return;
  }
  if (KeyDown(nullptr, *event)) return;
  QDialog::keyPressEvent(event);
}

}  // namespace attachments::advanced::qt
