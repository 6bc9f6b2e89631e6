/*
 * Turns a control table into widgets in three passes: create and place them, push the spare room
 * below the rows, link the tab order. In the first pass a spec is matched with its dictionary
 * field when structures are given, TypedClassOf settles the class from both, and makeControl
 * creates the widget. Parents are looked up among the controls built so far, so a table has to
 * list a page control, page or panel before what stands in it. DatabaseStructures can supply the
 * field structures beforehand, and SizeNameAndAddressBoxes works on the finished form.
 */
#include "claims/framework/qt/form_builder.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <map>

#include "claims/framework/control_table_check.h"
#include "claims/framework/qt/page_control.h"
#include "claims/framework/qt/qt_form_view.h"
#include "dbaccess/cb_database.h"
#include "dbaccess/cb_dictionary.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"

namespace claims::framework::qt {

// An unknown name gives nullptr; the first pass of BuildFormWidgets relies on that to notice a
// parent that is not built.
QWidget* BuiltForm::control(std::string_view name) const {
  auto it = controls.find(name);
  return it == controls.end() ? nullptr : it->second;
}

namespace {

QString fromDelphiCaption(const std::string& caption) {
  // "&&" is a literal ampersand in both, "&x" the mnemonic in both.
  return QString::fromStdString(caption);
}

dbaccess::TEditCharCase charCase(TextCase c) {
  switch (c) {
    case TextCase::Upper:
      return dbaccess::TEditCharCase::ecUpperCase;
    case TextCase::Lower:
      return dbaccess::TEditCharCase::ecLowerCase;
    default:
      return dbaccess::TEditCharCase::ecNormal;
  }
}

void bind(dbaccess::TCBControl& c, const ControlSpec& spec) {
  c.Tag = static_cast<std::int32_t>(spec.tag);
  c.LinkedField = spec.linkedField;
  c.FieldName = spec.fieldName;
}

// The table's length goes before the field's width: length 5 on a field of 30 gives 5, length 0
// gives 30, and with neither the edit keeps the limit it came with. An edit with a mask gets no
// length here.
void setupEdit(dbaccess::TCBEdit& e, const ControlSpec& spec, int width) {
  e.CharCase = charCase(spec.textCase);
  if (!spec.mask.empty()) e.SetEditMask(spec.mask);
  const int length = spec.length > 0 ? spec.length : width;
  if (length > 0 && spec.mask.empty()) e.setMaxLength(length);
}


QWidget* makeControl(const ControlSpec& spec, ControlClass cls, const dbaccess::TFieldNode* field) {
  const int width = field ? field->Len : 0;
  switch (cls) {
    case ControlClass::Edit:
    case ControlClass::Anchor: {
      auto* e = new dbaccess::TCBEdit;
      bind(*e, spec);
      // An anchor without a length in the table takes one character, however wide its field is.
      setupEdit(*e, spec, cls == ControlClass::Anchor ? 1 : width);
      return e;
    }
    case ControlClass::PhoneEdit: {
      auto* e = new dbaccess::TCBPhoneEdit;
      bind(*e, spec);
      e->setMinimumWidth(EditWidthForText(*e, QStringLiteral("(999) 999-9999")));
      return e;
    }
    case ControlClass::DateEdit: {
      auto* e = new dbaccess::TCBDateEdit;
      bind(*e, spec);
      // A grid column may be narrower than a date: the date keeps its ten
      // characters and the column widens instead.
      e->setMinimumWidth(EditWidthForText(*e, QStringLiteral("00/00/0000")));
      return e;
    }
    case ControlClass::NumEdit: {
      auto* e = new dbaccess::TCBNumEdit;
      bind(*e, spec);
      // Precedence differs between the two: the table's length goes before the field's, but the
      // field's decimals go before the table's. A table entry of length 8 with 3 decimals on a
      // field of 10 with 2 gives length 8 and 2 decimals.
      const int length = spec.length > 0 ? spec.length : width;
      if (length > 0) e->SetLength(length);
      e->SetDecimals(field ? field->Dec : spec.decimals);
      // The number shows right-aligned in its length: the edit is as wide
      // as that, or a grid column cuts off its first digits.
      e->setMinimumWidth(EditWidthForText(*e, QString(e->Length(), QLatin1Char('9'))));
      return e;
    }
    case ControlClass::Memo: {
      auto* m = new dbaccess::TCBMemo;
      bind(*m, spec);
      // A memo on a character field takes at most its width; a memo field
      // takes what the table gives.
      m->MaxLength = spec.length > 0 ? spec.length : field && field->FieldType == 'C' ? field->Len : 0;
      return m;
    }
    case ControlClass::ComboBox: {
      auto* c = new dbaccess::TCBComboBox;
      bind(*c, spec);
      return c;
    }
    case ControlClass::CheckBox: {
      auto* c = new dbaccess::TCBCheckBox;
      bind(*c, spec);
      c->setText(fromDelphiCaption(spec.caption));
      return c;
    }
    case ControlClass::Label: {
      auto* l = new QLabel;
      SetLabelCaption(*l, spec.caption);
      return l;
    }
    case ControlClass::Button:
      return new QPushButton(fromDelphiCaption(spec.caption));
    case ControlClass::PageControl:
      return new PageControl;
    case ControlClass::Page:
    case ControlClass::Panel:
      return new QWidget;
  }
  // A class without a case above gets an empty widget, so the builder can use the result without a
  // null check.
  return new QWidget;
}

// Expects a widget with a grid or with no layout at all, since Qt does not install a second layout
// on a widget.
QGridLayout* gridOf(QWidget* w) {
  if (auto* grid = qobject_cast<QGridLayout*>(w->layout())) return grid;
  return new QGridLayout(w);
}

}  // namespace

// Adds up from the inside out: the text in the edit's font, its text margins, 4 pixels more, then
// the frame and padding the style puts around a line edit. Font and style are read at the time of
// the call, so a later change of either needs a new measurement.
int EditWidthForText(const QLineEdit& edit, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
  const QFontMetrics metrics(edit.font());
  const QMargins margins = edit.textMargins();
  const QSize text_size(metrics.horizontalAdvance(text) + margins.left() + margins.right() + 4, metrics.height());
  return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text_size, &edit).width();
}

void SizeNameAndAddressBoxes(const BuiltForm& form, const ControlTable& table) {
  for (const ControlSpec& spec : table.controls()) {
    if (spec.cls != ControlClass::Edit) continue;
    const std::string_view name = spec.name;
    // Matches any part of the name and minds the case: "CityEdit" counts, "cityedit" does not.
    if (name.find("Name") == std::string_view::npos && name.find("Addr") == std::string_view::npos &&
        name.find("City") == std::string_view::npos)
      continue;
    auto* edit = qobject_cast<QLineEdit*>(form.control(name));
    if (!edit) continue;
    // The usual text: capitals and digits of their mean width.
    static const QString kSample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789");
    const int length = std::min(kUsualNameOrAddressLength, edit->maxLength());
    const int sample = EditWidthForText(*edit, kSample), frame = EditWidthForText(*edit, QString());
    // The frame is taken out before scaling and added once. With a frame of 10 and the 37 sample
    // characters measuring 380, a length of 18 gives 10 + 370 * 18 / 37 = 190. Multiplying before
    // dividing keeps the integer division from losing most of the width.
    const int usual = frame + (sample - frame) * length / static_cast<int>(kSample.size());
    edit->setMinimumWidth(std::max(edit->minimumWidth(), usual));
  }
}

const std::vector<dbaccess::TFileNode>* DatabaseStructures(const std::string& databaseName) {
  // Lives as long as the program, and map entries do not move when others are added, so the
  // pointers handed out stay valid. No lock guards it: calls belong on one thread.
  static std::map<std::string, std::vector<dbaccess::TFileNode>> read;  // by structure file
  const dbaccess::TCBDataBase* database = dbaccess::TCBEnv::Instance().FindDatabase(databaseName);
  if (!database) return nullptr;
  const std::string file = database->GetStruFileName();
  if (file.empty()) return nullptr;
  if (const auto known = read.find(file); known != read.end()) return &known->second;
  try {
    dbaccess::TCBDataDictionary dictionary("cbdFormStructures");
    dictionary.SetDataBaseName(databaseName);
    dictionary.LoadDictionary();
    return &read.emplace(file, dictionary.FileList()).first->second;
  } catch (const std::exception&) {
    // A failed load is not stored, so the next call tries again. With nullptr in the binding, the
    // form is built from the table's classes alone.
    return nullptr;
  }
}

BuiltForm BuildFormWidgets(QWidget& form, const ControlTable& table, const FormBinding& binding) {
  BuiltForm built;
  gridOf(&form);
  for (const ControlSpec& spec : table.controls()) {
    const dbaccess::TFieldNode* field =
        binding.structures ? BoundFieldOf(spec, binding.prefixes, binding.headerTable, *binding.structures) : nullptr;
    QWidget* w = makeControl(spec, TypedClassOf(spec, field), field);
    w->setObjectName(QString::fromStdString(spec.name));
    // Set on every widget, also on the labels, buttons and panels that bind() does not handle.
    w->setProperty("Tag", static_cast<qulonglong>(spec.tag));
    QWidget* parent = spec.parent.empty() ? &form : built.control(spec.parent);
    if (!parent) parent = &form;
    // A page becomes a tab only under a tab widget; under any other parent it is placed in the
    // grid like a panel.
    if (auto* pages = qobject_cast<QTabWidget*>(parent); pages && spec.cls == ControlClass::Page) {
      pages->addTab(w, fromDelphiCaption(spec.caption));
      gridOf(w);
    } else {
      gridOf(parent)->addWidget(w, spec.place.row, spec.place.column, spec.place.rowSpan, spec.place.columnSpan);
      if (spec.cls == ControlClass::Page || spec.cls == ControlClass::Panel) gridOf(w);
    }
    if (spec.cls == ControlClass::Anchor) w->setVisible(false);
    // Without a place in the tab order a data control can still be clicked into, but Tab passes it
    // by.
    if (spec.tabOrder < 0 && IsDataClass(spec.cls)) w->setFocusPolicy(Qt::ClickFocus);
    // With a duplicate name the first control keeps the entry, and later lookups find that one.
    built.controls.emplace(spec.name, w);
  }
  // The controls of a page or panel keep their rows at the top, as placed:
  // the room left over goes below the last row, not between the rows. A
  // page control within takes that room itself.
  for (const ControlSpec& spec : table.controls()) {
    if (spec.cls != ControlClass::Page && spec.cls != ControlClass::Panel) continue;
    auto* grid = qobject_cast<QGridLayout*>(built.control(spec.name)->layout());
    if (!grid || grid->count() == 0) continue;
    bool holdsPages = false;
    for (int i = 0; i < grid->count() && !holdsPages; ++i)
      holdsPages = qobject_cast<QTabWidget*>(grid->itemAt(i)->widget()) != nullptr;
    // Rows count from 0, so rowCount() is the index of the first unused row: with rows 0 to 2
    // filled, the empty row 3 gets the stretch and takes the spare height.
    if (!holdsPages) grid->setRowStretch(grid->rowCount(), 1);
  }
  std::vector<const ControlSpec*> tabbed;
  for (const ControlSpec& spec : table.controls())
    if (spec.tabOrder >= 0) tabbed.push_back(&spec);
  // Stable, so that controls with the same tab order keep their sequence in the table.
  std::stable_sort(tabbed.begin(), tabbed.end(),
                   [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
  // Links neighbours from first to last: orders 1, 2 and 5 give the pairs 1-2 and 2-5. The
  // sequence matters, because each call puts the second widget right after the first in the focus
  // chain.
  for (std::size_t i = 1; i < tabbed.size(); ++i)
    QWidget::setTabOrder(built.control(tabbed[i - 1]->name), built.control(tabbed[i]->name));
  return built;
}

}  // namespace claims::framework::qt
