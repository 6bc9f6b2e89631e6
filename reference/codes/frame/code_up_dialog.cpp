/*
 * Builds a code member's edit dialog from its DialogFields, fills it from an EditRequest and reads
 * it back. controls_ runs parallel to DialogFields, so one index links a field's description, its
 * widget and its FieldValue. The constructor makes the widgets, Load puts the request into them,
 * and done() runs the entry checks before an accepted close; Store then copies the entries into
 * the request without checking them again. Three flags, creating_, closing_ and autoTabbing_, hold
 * back the automatic move to the next control while text changes that are not plain typing go on.
 */
#include "reference/codes/frame/code_up_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTimer>

#include "core/gui/form_controls.h"
#include "core/core_state.h"
#include "core/forms/form_helpers.h"
#include "core/gui/small_windows.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace reference::codes::frame {

namespace {

// Code, Text, TypeWord and Choice fall to the default, so the switch rule for a drop-down list is
// the one for a plain edit.
core::forms::ControlKind KindOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Memo: return core::forms::ControlKind::BoundMemo;
    case FieldKind::Date: return core::forms::ControlKind::DateEdit;
    case FieldKind::Number: return core::forms::ControlKind::NumEdit;
    default: return core::forms::ControlKind::BoundEdit;
  }
}

// The kind decides whether anything changes, the widget's real class decides how. Number and date
// edits are QLineEdits too, so the first cast serves them as well.
void SetReadOnly(QWidget* control, FieldKind kind, bool readOnly) {
  const core::forms::ReadOnlySwitch change = core::forms::ReadOnlySwitchFor(KindOf(kind), readOnly);
  if (change.action != core::forms::ReadOnlyAction::SetReadOnly) return;
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->setReadOnly(change.value);
  if (auto* memo = dynamic_cast<QPlainTextEdit*>(control)) memo->setReadOnly(change.value);
  // NoFocus is the mark MakeDisplayOnly leaves. A box that carries it stays disabled even when the
  // dialog is switched back to writable.
  if (auto* box = dynamic_cast<QComboBox*>(control); box && box->focusPolicy() != Qt::NoFocus)
    box->setEnabled(!change.value);
}

// Shown read-only for good: button-face colour, out of the tab order.
void MakeDisplayOnly(QWidget* control) {
  if (auto* edit = dynamic_cast<QLineEdit*>(control)) edit->setReadOnly(true);
  if (auto* box = dynamic_cast<QComboBox*>(control)) box->setEnabled(false);  // a list has no read-only state
  QPalette p = control->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  control->setPalette(p);
  // Besides leaving the tab order, this is what SetReadOnly tests to recognise a display-only
  // drop-down list.
  control->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

void SetDialogControlsReadOnly(CodeUpDialog& dialog, bool readOnly) {
  const CodeMember& m = dialog.Member();
  for (std::size_t i = 0; i < m.DialogFields.size(); ++i)
    SetReadOnly(dialog.Control(static_cast<int>(i)), m.DialogFields[i].Kind, readOnly);
}

// The unscaled sizes go onto the form first, because the scaling call is handed only the form and
// its DPI, not the two numbers.
void ScaleMinimumSize(QWidget& form, int minWidth, int minHeight) {
  form.setMinimumSize(minWidth, minHeight);
  core::gui::ScaleFormConstraints(&form, form.logicalDpiY());
}

CodeUpDialog::CodeUpDialog(const CodeMember& member, QWidget* parent) : QDialog(parent), member_(member) {
  // Drops the leading class letter: "TfrmCasReasonUp" becomes "frmCasReasonUp". The class name
  // must not be empty, since substr(1) throws on an empty string.
  setObjectName(platform::fromAnsi(member.DialogClass.substr(1)));
  setWindowTitle(platform::fromAnsi(member.Texts.DialogCaption));
  setProperty("HelpContext", member.HelpContext);
  auto* grid = new QGridLayout;
  controls_.resize(member.DialogFields.size(), nullptr);
  // The controls are made before any layout, because a row looks ahead to the controls of later
  // fields. Making them in field order also gives Qt's default tab order, which follows
  // construction.
  for (std::size_t i = 0; i < member.DialogFields.size(); ++i) controls_[i] = MakeControl(static_cast<int>(i));
  int row = 0;
  // One pass is one grid row, not one field: i jumps over the fields a row has taken in. Code,
  // Date, Date, Memo give three rows, with the memo on row 2.
  for (std::size_t i = 0; i < member.DialogFields.size(); ++i) {
    const DialogField& f = member.DialogFields[i];
    auto* label = new QLabel(platform::fromAnsi(f.Label), this);
    label->setBuddy(controls_[i]);
    grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
    // Two neighbouring Date fields make a pair, and a pair ignores SameRow. A third date in a row
    // starts a new grid row.
    const bool pair = f.Kind == FieldKind::Date && i + 1 < member.DialogFields.size() &&
                      member.DialogFields[i + 1].Kind == FieldKind::Date;
    // Controls that follow on this row, each after the one before.
    std::size_t last = i;
    while (!pair && last + 1 < member.DialogFields.size() && member.DialogFields[last + 1].SameRow) ++last;
    // If fields 3 and 4 have SameRow and i is 2, last ends at 4, the three controls share the row,
    // and the loop goes on with field 5. Only field 2's label appears.
    if (last > i) {
      auto* line = new QHBoxLayout;
      for (std::size_t k = i; k <= last; ++k) line->addWidget(controls_[k]);
      line->addStretch();
      grid->addLayout(line, row, 1);
      i = last;
    } else if (pair) {
      // The date range on one row: "Effective Date Range:" date "thru" date.
      auto* range = new QHBoxLayout;
      range->addWidget(controls_[i]);
      auto* thru = new QLabel(platform::fromAnsi(member.DialogFields[i + 1].Label), this);
      thru->setBuddy(controls_[i + 1]);
      range->addWidget(thru);
      range->addWidget(controls_[i + 1]);
      range->addStretch();
      grid->addLayout(range, row, 1);
      ++i;
    } else {
      grid->addWidget(controls_[i], row, 1);
    }
    ++row;
  }
  BtnOK = new QPushButton(platform::fromAnsi(member.Texts.OkCaption), this);
  BtnOK->setObjectName(platform::fromAnsi(member.Texts.OkName));
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(platform::fromAnsi(member.Texts.CancelCaption), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  QObject::connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { done(QDialog::Accepted); }));
  // reject() ends in the virtual done() with Rejected, so Cancel and Escape pass the override
  // below too, which skips the checks for them but still sets closing_.
  QObject::connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  if (member.AuditFields) {
    // Made after OK and Cancel, so it follows them in the tab order although it stands leftmost.
    BtnAudit = new QPushButton(QStringLiteral("..."), this);
    BtnAudit->setObjectName(QStringLiteral("BtnAudit"));
    BtnAudit->setToolTip(QStringLiteral("Audit Information"));
    // The audit members are read at the click, so the window shows what the last Load stored.
    QObject::connect(BtnAudit, &QPushButton::clicked, this, platform::guardedAction([this] {
                       core::gui::ShowAuditInformation(auditUser_, auditAdded_, auditChanged_, this);
                     }));
    buttons->addWidget(BtnAudit);
  }
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed dialog border
}

// Load, Values and done() static_cast by field kind to the class chosen here, so a kind that gets
// another widget class must change in those places as well. The dialog is the parent and owns the
// control.
QWidget* CodeUpDialog::MakeControl(int field) {
  const DialogField& f = member_.DialogFields[static_cast<std::size_t>(field)];
  QWidget* control = nullptr;
  if (f.Kind == FieldKind::Memo) {
    auto* memo = new dbaccess::TCBMemo(this);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    memo->setMinimumSize(360, 80);
    if (f.MaxLength > 0) {
      // QPlainTextEdit has no length limit of its own, so the excess is cut after the change. Text
      // inserted in the middle therefore pushes characters off the end.
      QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max = f.MaxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= max) return;
        // This fires textChanged again. With a limit of 5 and 8 characters pasted, the nested call
        // finds 5 and returns, which ends the recursion.
        memo->setPlainText(text.left(max));
        // setPlainText puts the cursor at the start, so without this the next typed character
        // would land there.
        memo->moveCursor(QTextCursor::End);
      });
    }
    if (!f.EnterNewLine) {
      memo->OneLine = true;
      // Routes the memo's keys through eventFilter, where Enter accepts the dialog. Memos with
      // EnterNewLine are not filtered and keep their line breaks.
      memo->installEventFilter(this);
    }
    control = memo;
  } else if (f.Kind == FieldKind::Number) {
    auto* number = new dbaccess::TCBNumEdit(this);
    if (f.MaxLength > 0) number->SetLength(f.MaxLength);
    number->SetDecimals(f.Decimals);
    number->SetShowUnderScore(true);
    // Length() is read only after the length and decimals are set. A length of 6 at 7 pixels a
    // character gives 8 * 7 + 16 = 72 pixels.
    number->setFixedWidth(number->fontMetrics().averageCharWidth() * (number->Length() + 2) + 16);
    if (member_.AutoTabAllEdits)
      QObject::connect(number, &QLineEdit::textChanged, this,
                       platform::guardedAction([this, field] { AutoTabAtMaxLength(field); }));
    control = number;
  } else if (f.Kind == FieldKind::Choice) {
    // A list to choose from, not to type into: only its names are offered.
    auto* box = new QComboBox(this);
    box->setEditable(false);
    for (const std::string& name : f.Choices) box->addItem(platform::fromAnsi(name));
    // A QComboBox selects its first item as soon as one is added. Without this reset an untouched
    // list would be stored as its first name.
    box->setCurrentIndex(-1);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    control = box;
  } else if (f.Kind == FieldKind::Date) {
    auto* date = new dbaccess::TCBDateEdit(this);
    QObject::connect(date, &QLineEdit::textChanged, this,
                     platform::guardedAction([this, field] { AutoTabAtMaxLength(field); }));
    control = date;
  } else {
    auto* edit = new dbaccess::TCBEdit(this);
    if (f.MaxLength > 0) edit->setMaxLength(f.MaxLength);
    if (f.UpperCase) edit->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    if (!f.EditMask.empty()) edit->SetEditMask(f.EditMask);
    edit->LinkedField = f.LinkedField;
    if (f.Kind == FieldKind::TypeWord) MakeDisplayOnly(edit);
    if (f.Kind == FieldKind::Code || (f.Kind == FieldKind::Text && member_.AutoTabAllEdits))
      QObject::connect(edit, &QLineEdit::textChanged, this,
                       platform::guardedAction([this, field] { AutoTabAtMaxLength(field); }));
    // Short texts get an edit of their own size.
    const int places = !f.EditMask.empty() ? static_cast<int>(f.EditMask.find(';')) : f.MaxLength;
    // With a mask, places is the position of the first ';': "99999\-9999;0;_" gives 11, the
    // backslash included. A mask without ';' gives -1 and so takes the wide minimum.
    if (f.Kind == FieldKind::Text && places > 0 && places < 20)
      edit->setFixedWidth(edit->fontMetrics().averageCharWidth() * (places + 2) + 16);
    else
      edit->setMinimumWidth(f.Kind == FieldKind::Text ? 360 : 80);
    control = edit;
  }
  control->setObjectName(platform::fromAnsi(f.Name));
  return control;
}

// request.Values must hold one entry per dialog field, in the same order. Load expects a freshly
// built dialog: the display-only and read-only steps are applied here but not taken back.
void CodeUpDialog::Load(const EditRequest& request) {
  for (std::size_t i = 0; i < member_.DialogFields.size(); ++i) {
    const DialogField& f = member_.DialogFields[i];
    const FieldValue& v = request.Values[i];
    QWidget* c = controls_[i];
    if (f.Kind == FieldKind::Date) {
      static_cast<dbaccess::TCBDateEdit*>(c)->SetDateValue(v.Date);
    } else if (f.Kind == FieldKind::Number) {
      auto* number = static_cast<dbaccess::TCBNumEdit*>(c);
      // NumberValue returns 0 for an empty text, so a blank is handled apart to keep it from
      // showing as zero.
      if (dbaccess::TrimBlanks(v.Text).empty())
        number->SetText("");
      else
        number->SetNumericValue(NumberValue(v.Text));
    } else if (f.Kind == FieldKind::Memo) {
      static_cast<dbaccess::TCBMemo*>(c)->SetText(v.Text);
    } else if (f.Kind == FieldKind::Choice) {
      static_cast<QComboBox*>(c)->setCurrentIndex(ChoiceIndex(f, v.Text));
    } else {
      static_cast<dbaccess::TCBEdit*>(c)->SetText(f.Kind == FieldKind::TypeWord ? request.TypeWord : v.Text);
    }
    // The key may have two parts, the code and the field that leads the uniqueness key, and both
    // are locked together. KeyPrefixField is -1 when there is none and then matches no index.
    const bool keyField = f.Kind == FieldKind::Code || static_cast<int>(i) == member_.KeyPrefixField;
    if (keyField && request.CodeReadOnly) MakeDisplayOnly(c);
  }
  auditUser_ = request.AuditUser;
  auditAdded_ = request.AuditAdded;
  auditChanged_ = request.AuditChanged;
  BtnOK->setVisible(!request.ReadOnly);
  if (request.ReadOnly) {
    SetDialogControlsReadOnly(*this, true);
    BtnCancel->setText(platform::fromAnsi(member_.Texts.CloseCaption));
  }
}

std::vector<FieldValue> CodeUpDialog::Values() const {
  std::vector<FieldValue> values(member_.DialogFields.size());
  for (std::size_t i = 0; i < member_.DialogFields.size(); ++i) {
    const DialogField& f = member_.DialogFields[i];
    QWidget* c = controls_[i];
    if (f.Kind == FieldKind::Date) {
      // An incomplete or impossible date reads as no date: it must not
      // pass for a blank one.
      auto* date = static_cast<dbaccess::TCBDateEdit*>(c);
      values[i].Unreadable = !date->InputProblem().empty();
      values[i].Date = values[i].Unreadable ? 0 : date->GetDateValue();
    } else if (f.Kind == FieldKind::Number) {
      auto* number = static_cast<dbaccess::TCBNumEdit*>(c);
      values[i].Unreadable = !number->InputProblem().empty();
      // A blank number leaves Text empty instead of storing a zero. Otherwise the text is rebuilt
      // from the value with the field's decimals, not copied as typed.
      if (!number->IsBlank()) values[i].Text = NumberText(number->GetNumericValue(), f.Decimals);
    } else if (f.Kind == FieldKind::Memo) {
      values[i].Text = static_cast<dbaccess::TCBMemo*>(c)->Text();
    } else if (f.Kind == FieldKind::Choice) {
      // Only the first letter is stored, so "Monthly" becomes "M", and names in one list need
      // different first letters to be told apart. With nothing chosen the index is -1 and Text
      // stays empty.
      const int chosen = static_cast<QComboBox*>(c)->currentIndex();
      if (chosen >= 0 && chosen < static_cast<int>(f.Choices.size()) && !f.Choices[static_cast<std::size_t>(chosen)].empty())
        values[i].Text = f.Choices[static_cast<std::size_t>(chosen)].substr(0, 1);
    } else {
      values[i].Text = static_cast<dbaccess::TCBEdit*>(c)->Text();
    }
  }
  return values;
}

void CodeUpDialog::Store(EditRequest& request) const { request.Values = Values(); }

// Both buttons and Enter in a one-line memo end here. Returning before QDialog::done keeps the
// dialog open, with the focus on the field at fault. One problem is reported per attempt, and
// numbers come first, so CheckEntries sees only numbers that read.
void CodeUpDialog::done(int result) {
  if (result == QDialog::Accepted) {
    // A number that does not read or fit is refused here, with the entries kept.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (member_.DialogFields[i].Kind != FieldKind::Number) continue;
      const std::string problem = static_cast<dbaccess::TCBNumEdit*>(controls_[i])->InputProblem();
      if (problem.empty()) continue;
      platform::currentInteraction().message(problem, platform::MessageKind::error);
      controls_[i]->setFocus();
      return;
    }
    if (const auto problem = CheckEntries(member_, Values())) {
      platform::currentInteraction().message(problem->Message, platform::MessageKind::error);
      // Field is used directly as an index into controls_, so a check has to name a real field of
      // the dialog.
      controls_[static_cast<std::size_t>(problem->Field)]->setFocus();
      return;
    }
  }
  // Set only once the checks have passed, so a refused OK leaves auto-tabbing at work, and before
  // the base call, so text changes during closing no longer move the focus.
  closing_ = true;
  QDialog::done(result);
}

void CodeUpDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The zero timer fires when control is back in the event loop, so text changes made while
  // loading and showing come before auto-tabbing starts. With this as context, the call is dropped
  // if the dialog is gone by then.
  QTimer::singleShot(0, this, [this] { creating_ = false; });
}

bool CodeUpDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The memo takes no line break: Enter is the default button's.
      platform::guarded([this] { done(QDialog::Accepted); });
      // Swallowing the key keeps the memo from inserting a line break after the dialog has already
      // acted on it.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CodeUpDialog::AutoTabAtMaxLength(int field) {
  if (creating_ || closing_ || autoTabbing_) return;
  QWidget* c = controls_[static_cast<std::size_t>(field)];
  // Text set by code in a control the user is not in must not move the focus.
  if (!c->hasFocus()) return;
  // The form helper expands a typed two-digit year into the edit, which
  // changes its text again: one decision per keystroke.
  autoTabbing_ = true;
  // Clears the flag on each way out, also when an exception passes through. It goes out of scope
  // after focusNextChild, so changes caused by leaving the control are held back as well.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{autoTabbing_};
  if (core::gui::ShouldAutoTab(c)) focusNextChild();
}

}  // namespace reference::codes::frame
