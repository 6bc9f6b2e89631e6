#include "claims/framework/typed_store.h"

#include <string_view>
#include <unordered_map>

#include "claims/framework/control_table.h"
#include "claims/framework/form_view.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/typed_text.h"
#include "edits/edit_runs.h"

namespace claims::framework {

namespace {

FIELD4 fieldOf(DATA4 record, std::string_view field) {
  const FIELD4 f = record ? d4field(record, std::string(field).c_str()) : 0;
  if (!f) throw dbaccess::ECBFieldError("Invalid field name: " + std::string(field));
  return f;
}

std::string_view imageView(FIELD4 f) {
  const char* p = f4ptr(f);  // none for a memo field
  if (!p) return {};
  std::string_view s(p, f4len(f));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

// A claim's dates repeat from line to line and claim to claim: each stored
// image is formatted once for the display picture in force.
const std::string& ShownDate(std::string_view stored) {
  struct Shown {
    std::string picture;
    std::unordered_map<std::string, std::string> byImage;
  };
  thread_local Shown shown;
  const std::string& picture = dbaccess::TCBEnv::Instance().DateFormat;
  if (shown.picture != picture || shown.byImage.size() >= 4096) {
    shown.picture = picture;
    shown.byImage.clear();
  }
  const std::string key(stored);
  auto it = shown.byImage.find(key);
  if (it == shown.byImage.end())
    it = shown.byImage.emplace(key, dbaccess::DateToDisplay(dbaccess::DateFromYYYYMMDD(stored))).first;
  return it->second;
}

std::string StoredControlText(const ControlSpec& control, std::string_view text) {
  // The views give a masked control's value already read through the mask
  // it has now; a phone is kept as its digits whatever it was shown with.
  if (control.cls != ControlClass::PhoneEdit) return std::string(text);
  std::string kept;
  for (char c : text)
    if (c >= '0' && c <= '9') kept += c;
  return kept;
}

void StoreTextToField(DATA4 record, std::string_view field, std::string_view text) {
  const FIELD4 f = fieldOf(record, field);
  edits::ControlValue value;
  value.text = text;
  switch (f4type(f)) {
    case 'D':
      value.kind = edits::ControlValue::Kind::Date;
      // The store writes the date it is given: read the text here, so a
      // valid date typed as text is not stored blank.
      if (const std::string problem = dbaccess::DateTextProblem(text); !problem.empty())
        throw dbaccess::ECBFieldError(problem + " (" + std::string(field) + ")");
      value.date = dbaccess::DateFromDisplay(text);
      break;
    case 'N':
    case 'F':
      value.kind = edits::ControlValue::Kind::Number;
      // An empty text would be read as the number 0: say it is blank.
      value.blank = dbaccess::ReadNumberText(text, 0, f4decimals(f)).status == dbaccess::NumberReading::Status::Blank;
      break;
    case 'L':
      value.kind = edits::ControlValue::Kind::CheckBox;
      value.checked = !text.empty() && dbaccess::IsTrueChar(text.front());
      break;
    case 'M':
      value.kind = edits::ControlValue::Kind::Memo;
      break;
    default: {
      // The engine would cut a longer text to the field's width: refuse it.
      std::string_view kept = text;
      while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
      if (kept.size() > f4len(f))
        throw dbaccess::ECBFieldError("The text is longer than the " + std::to_string(f4len(f)) +
                                      " characters the field takes (" + std::string(field) + ")");
      break;
    }
  }
  edits::StoreControlValueToField(record, &value, field);
}

FIELD4 DisplayedField(DATA4 record, std::string_view field) { return fieldOf(record, field); }

std::string FieldDisplayText(DATA4 record, std::string_view field) { return FieldDisplayText(fieldOf(record, field)); }

std::string FieldDisplayText(FIELD4 f) {
  const std::string_view raw = imageView(f);
  switch (f4type(f)) {
    case 'D':
      return ShownDate(raw);
    case 'N':
    case 'F': {
      if (raw.find_first_not_of(' ') == std::string_view::npos) return {};
      std::string shown = dbaccess::NumberToText(f4double(f), 0, f4decimals(f));
      shown.erase(0, std::min(shown.size(), shown.find_first_not_of(' ')));
      return shown;
    }
    case 'L':
      return f4true(f) ? "T" : "F";
    case 'M':
      return std::string(f4memoStr(f), f4memoLen(f));
    default:
      return std::string(raw);
  }
}

void LoadViewControls(DATA4 record, FormView& view, const std::vector<ViewBinding>& bindings) {
  for (const ViewBinding& b : bindings) view.setValue(b.control, FieldDisplayText(record, b.field));
}

bool StoreViewControls(DATA4 record, const FormView& view, const std::vector<ViewBinding>& bindings,
                       std::string& problem) {
  problem.clear();
  try {
    for (const ViewBinding& b : bindings) StoreTextToField(record, b.field, view.value(b.control));
    if (d4flush(record) < 0) throw dbaccess::ECBFieldError("The record could not be written.");
    return true;
  } catch (const dbaccess::ECBFieldError& e) {
    problem = e.what();
    d4changed(record, 0);
    d4go(record, d4recNo(record));
    return false;
  }
}

}  // namespace claims::framework
