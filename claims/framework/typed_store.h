// The typed store of the binding layer without widgets: a control's text
// goes into its field by the field's type in the structure (D, N, F, L, C,
// M), and comes back as the control shows it. What cannot be read or does
// not fit is refused and the field keeps its value.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace claims::framework {

class FormView;

// Throws dbaccess::ECBFieldError with the reason for a refused text (one
// that does not read, or is longer than a character field).
void StoreTextToField(DATA4 record, std::string_view field, std::string_view text);

struct ControlSpec;
// The text a control stores, given its value from the view (read through
// the control's live mask, so "12345-6789" shown is "123456789"): a phone
// edit keeps only its digits, any other control its value.
std::string StoredControlText(const ControlSpec& control, std::string_view text);

// Dates "MM/DD/YYYY", numbers with the field's decimals, "" for a blank
// date or number, "T"/"F" for logicals, texts without trailing blanks.
std::string FieldDisplayText(DATA4 record, std::string_view field);
// The same through the field's handle, found once by DisplayedField (which
// refuses a name the record lacks as FieldDisplayText does).
FIELD4 DisplayedField(DATA4 record, std::string_view field);
std::string FieldDisplayText(FIELD4 field);
// A stored date image ("YYYYMMDD") in the display picture.
const std::string& ShownDate(std::string_view stored);

struct ViewBinding {
  std::string control, field;
};

void LoadViewControls(DATA4 record, FormView& view, const std::vector<ViewBinding>& bindings);

// All or none, then the row is written: on a refusal the row is read back
// as it was, problem holds the message and the result is false.
bool StoreViewControls(DATA4 record, const FormView& view, const std::vector<ViewBinding>& bindings,
                       std::string& problem);

}  // namespace claims::framework
