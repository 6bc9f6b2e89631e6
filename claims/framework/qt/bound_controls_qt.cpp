/*
 * Moves values between a record's fields and the controls bound to them. Loading picks the setter
 * by the control's class and, for dates and memos, by the field's type as well. Storing first asks
 * the controls for input problems, then fills the record buffer and flushes it; a refusal on the
 * way goes through refuse, which reads the row back so that no partial change stays.
 */
#include "claims/framework/qt/bound_controls_qt.h"

#include <QWidget>

#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/typed_text.h"
#include "edits/qt/store_control_value_qt.h"
#include "platform/interaction/interaction.h"

namespace claims::framework::qt {

namespace {

std::string trimmed(const char* s, unsigned len) {
  // Leading blanks stay, so text comes back with its indent.
  std::string out(s, len);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void load(DATA4 record, const BoundControl& b) {
  const FIELD4 f = d4field(record, b.field.c_str());
  if (!f) return;
  const std::string image = trimmed(f4ptr(f), f4len(f));
  // The number and date edits are tried before TCBEdit, so one that is also a TCBEdit still gets
  // its typed setter.
  if (auto* n = dynamic_cast<dbaccess::TCBNumEdit*>(b.control)) {
    // An all-blank field makes the search return npos, which min cuts to the length; lead is then
    // empty and the edit shows blank instead of 0.
    const std::string lead = image.substr(std::min(image.size(), image.find_first_not_of(' ')));
    if (lead.empty())
      n->SetText("");
    else
      n->SetNumericValue(f4double(f));
  } else if (auto* d = dynamic_cast<dbaccess::TCBDateEdit*>(b.control)) {
    // A field of another type than D gives the date 0.
    d->SetDateValue(f4type(f) == 'D' ? dbaccess::DateFromYYYYMMDD(image) : 0);
  } else if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(b.control)) {
    e->SetText(image);
  } else if (auto* m = dynamic_cast<dbaccess::TCBMemo*>(b.control)) {
    m->SetText(f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : image);
  } else if (auto* c = dynamic_cast<dbaccess::TCBCheckBox*>(b.control)) {
    c->setChecked(f4true(f) != 0);
  } else if (auto* c = dynamic_cast<dbaccess::TCBComboBox*>(b.control)) {
    c->setCurrentText(QString::fromStdString(image));
  }
}

std::string inputProblem(QWidget* control) {
  if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(control)) return e->InputProblem();
  return {};
}

void refuse(DATA4 record, QWidget* control, const std::string& message) {
  // The changed mark goes first, since d4go would otherwise write the altered buffer before
  // rereading the row.
  d4changed(record, 0);
  d4go(record, d4recNo(record));
  if (control) control->setFocus(Qt::OtherFocusReason);
  platform::currentInteraction().message(message, platform::MessageKind::error);
}

}  // namespace

void LoadBoundControls(DATA4 record, const std::vector<BoundControl>& controls) {
  if (!record) return;
  for (const BoundControl& b : controls) load(record, b);
}

bool StoreBoundControls(DATA4 record, const std::vector<BoundControl>& controls) {
  if (!record) return false;
  // A pass of its own, so that a bad entry in the last control is refused before the first field
  // is touched.
  for (const BoundControl& b : controls) {
    if (const std::string problem = inputProblem(b.control); !problem.empty()) {
      refuse(record, b.control, problem);
      return false;
    }
  }
  for (const BoundControl& b : controls) {
    try {
      // A value may still fail here after earlier controls have filled their fields; refuse then
      // discards those too. Exceptions other than ECBFieldError pass to the caller without that.
      edits::StoreControlValueToField(record, b.control, b.field);
    } catch (const dbaccess::ECBFieldError& e) {
      refuse(record, b.control, e.what());
      return false;
    }
  }
  if (d4flush(record) < 0) {
    // No single control is to blame, so the focus stays where it is.
    refuse(record, nullptr, "The record could not be written.");
    return false;
  }
  return true;
}

}  // namespace claims::framework::qt
