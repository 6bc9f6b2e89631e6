/*
 * Lets header handlers work with controls by name: it reads and classifies their text, finds their
 * tag group and writes them to the document. Control specs come from the control table, and the
 * view holds the current text. put shows a value and then goes through store, which reads that
 * text back from the view, so the order matters. isEmpty decides for store whether a row may be
 * made, and fieldExit uses store when the form supplies no exit of its own.
 */
#include "claims/institutional/header/header_access.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "claims/framework/linked_field.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "dbaccess/cb_values.h"

namespace claims::institutional::header {

using framework::ControlClass;

bool IsFormButton(std::string_view control) {
  static constexpr std::array<std::string_view, 6> kButtons = {
      "BtnSave", "BtnClose", "BtnSaveWithErrors", "BtnShowPaymentHistory", "BtnErrorList", "BtnCancelRun"};
  for (std::string_view b : kButtons)
    if (b == control) return true;
  return false;
}

// Negative decimals count as 0, and snprintf cuts the text to the buffer. 12.5 with 2 decimals
// gives 12.50.
std::string FormatNumber(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
  return buffer;
}

double NumberOf(std::string_view text) {
  const std::string t = common::Trim(text);
  if (t.empty()) return 0;
  // Separators and currency signs are dropped wherever they stand, so $1,250.50 is tested as
  // 1250.50. Text that still is not numeric gives 0, the same as a blank.
  std::string plain;
  for (char ch : t)
    if (ch != ',' && ch != '$') plain += ch;
  return dbaccess::IsNumericText(plain) ? dbaccess::NumberFromText(plain) : 0;
}

std::string Trimmed(std::string_view text) { return common::Trim(text); }

// The context and the control table are kept as references and must outlive this object; the seams
// are moved in.
HeaderAccess::HeaderAccess(form::InstitutionalFormContext& context, const framework::ControlTable& controls,
                           HeaderSeams seams)
    : context(context), controls(controls), seams(std::move(seams)), groups_(controls) {}

const core::Settings& HeaderAccess::settings() const { return document().core().settings; }

const framework::ControlSpec* HeaderAccess::spec(std::string_view control) const { return controls.find(control); }

bool HeaderAccess::isEmpty(std::string_view control) const {
  const framework::ControlSpec* s = spec(control);
  if (!s) return true;
  const std::string t = trimmed(control);
  switch (s->cls) {
    case ControlClass::Edit:
    case ControlClass::PhoneEdit:
    case ControlClass::ComboBox:
      return t.empty();
    case ControlClass::NumEdit:
      return NumberOf(t) == 0;
    case ControlClass::DateEdit:
      // A half-typed or invalid date counts as empty, so store never makes a row for it. Validity
      // is tested before the conversion.
      return t.empty() || !dbaccess::IsValidDisplayDate(t) || dbaccess::DateFromDisplay(t) == 0;
    default:
      return true;
  }
}

bool HeaderAccess::store(std::string_view control, bool allowAppend) {
  const framework::ControlSpec* s = spec(control);
  if (!s) return false;
  // The control's own binding text wins and the table's field name is the fallback; with neither,
  // nothing is stored.
  const std::string binding = framework::BindingText(*s).empty() ? s->fieldName : framework::BindingText(*s);
  if (binding.empty()) return false;
  // A blank value has nothing to keep: it never allocates a row.
  const bool append = allowAppend && !isEmpty(control);
  return document().StoreControlToRow(control, binding, text(control), append);
}

void HeaderAccess::put(std::string_view control, std::string_view text, bool allowAppend) {
  view().setValue(control, text);
  store(control, allowAppend);
}

// The group rules number payers from 1, slots from 0.
int HeaderAccess::payerSlotOf(std::string_view control) const { return claims::header::PayerOfRowGroup(group(control)) - 1; }

bool HeaderAccess::payerPresent(int slot) const {
  // Slot 0 is read from group 21, slot 1 from group 22. A numeric control that holds 0 does not
  // make the payer present.
  for (const std::string& c : groupControls(21 + slot))
    if (!isEmpty(c)) return true;
  return false;
}

void HeaderAccess::commonChange(std::string_view control) {
  document().ControlChanged(control, view().readOnly(control));
}

void HeaderAccess::fieldExit(std::string_view control) {
  if (seams.fieldExit) {
    seams.fieldExit(control);
    return;
  }
  // Without the form's field exit the value is kept all the same.
  if (store(control, true) && context.startEdit) context.startEdit();
}

}  // namespace claims::institutional::header
