#include "attachments/advanced/qt/advanced_selection_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/gui/form_controls.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "platform/interaction/interaction.h"
#include "platform/qttext/qttext.h"

namespace attachments::advanced::qt {

namespace {

QString Q(std::string_view s) { return platform::fromAnsi(s); }

}  // namespace

AdvancedSelectionDialog::AdvancedSelectionDialog(SelectionDialog dialog, QWidget* parent)
    : QDialog(parent), kind_(dialog) {
  const SelectionLayout& layout = Layout(dialog);
  setObjectName(Q(layout.objectName));
  setWindowTitle(Q(layout.caption));
  setProperty("HelpContext", layout.helpTopic);
  auto* outer = new QVBoxLayout(this);
  grpCriteria = new QGroupBox(Q(layout.groupCaption), this);
  grpCriteria->setObjectName("grpCriteria");
  auto* grid = new QGridLayout(grpCriteria);
  int line = 0;
  auto makeEdit = [&](const ControlPart& part, const SelectionRow& row) {
    dbaccess::TCBEdit* edit = row.kind == FieldKind::Date ? new dbaccess::TCBDateEdit(grpCriteria)
                                                          : new dbaccess::TCBEdit(grpCriteria);
    edit->setObjectName(Q(part.control));
    edit->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    if (row.maxLength > 0) edit->setMaxLength(row.maxLength);
    // The lookup kind rides in bits 10-15 of the tag, as the lookups read it.
    edit->setProperty("Tag", static_cast<int>(row.lookup) << 10);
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
  creating_ = false;
}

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
  for (const auto& [name, edit] : edits_) texts[name] = edit->Text();
  if (auto refusal = CheckOnOk(kind_, texts)) {
    platform::currentInteraction().message(refusal->message, platform::MessageKind::error);
    if (dbaccess::TCBEdit* focus = Edit(refusal->focus)) focus->setFocus();
    return;
  }
  // Serials come back as six digits.
  for (const auto& [name, edit] : edits_)
    if (!isDate_.at(name) && texts[name] != edit->Text()) edit->SetText(texts[name]);
  QDialog::accept();
}

void AdvancedSelectionDialog::ThruEntered(std::string_view thru) {
  const auto from = ThruDateSource(kind_, thru);
  if (!from) return;
  auto* thruEdit = static_cast<dbaccess::TCBDateEdit*>(Edit(thru));
  auto* fromEdit = static_cast<dbaccess::TCBDateEdit*>(Edit(*from));
  if (!thruEdit || !fromEdit || thruEdit->GetDateValue() != 0) return;
  prefilling_ = true;
  thruEdit->SetDateValue(fromEdit->GetDateValue());
  thruEdit->selectAll();
  prefilling_ = false;
}

bool AdvancedSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    ThruEntered(platform::toAnsi(watched->objectName()));
  return QDialog::eventFilter(watched, event);
}

void AdvancedSelectionDialog::keyPressEvent(QKeyEvent* event) {
  // Esc stops the flashing and never closes the dialog.
  if (event->key() == Qt::Key_Escape) {
    FlashPopupTimer->stop();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace attachments::advanced::qt
