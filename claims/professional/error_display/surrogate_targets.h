// The professional form's surrogate controls: hidden one-character fields
// through which the rule base reports an error on a recurring group as a
// whole (its first row, its first empty row, a role's name). Before an
// entry enters the error list it moves to the group's real control and the
// row the user should be taken to.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "claims/error_display/error_entries.h"
#include "claims/framework/control_table.h"
#include "claims/professional/document/working_copy.h"

namespace claims::professional::error_display {

using claims::error_display::ErrorTarget;

// The rows whose first empty slot a surrogate chooses.
enum class SurrogateRows { None, ClaimPaperwork, ClaimNotes, ToothStatus, LinePaperwork, LineNotes, ClaimRefIds,
                           LineRefIds, PayerRefIds, LineMiscRefIds };

// What a surrogate sets: each of the entry's rows is kept, a constant, the
// form's current line, or the chosen row.
enum class RowValue { Keep, Zero, One, Two, Line, Chosen };

struct SurrogateSpec {
  std::string_view surrogate;  // the hidden control
  std::string_view field;      // the field it is bound to
  std::string_view target;     // the control the entry moves to
  bool firstEmpty = false;     // chooses the first empty row, else row 0
  SurrogateRows rows = SurrogateRows::None;
  std::string_view typeCode;   // the row type (ID and name types), "" for none
  // The linked name: field, then "(" [payer ","] row + 1 ")" when indexed,
  // then "," + suffix when there is one.
  std::string_view linkedField;
  bool indexed = false;
  std::string_view suffix;
  RowValue group = RowValue::Keep, subRow = RowValue::Keep, row = RowValue::Keep;  // the entry's rows A, B, C
  RowValue keyRow = RowValue::Zero, keySubRow = RowValue::Zero;                    // for the screen key
};

std::span<const SurrogateSpec> ProfessionalSurrogates();
const SurrogateSpec* FindProfessionalSurrogate(std::string_view control);

// The form's side of the mapping.
struct SurrogateContext {
  const framework::ControlTable* table = nullptr;  // the surrogates' tags (payer p = Tag − 23)
  const document::WorkingCopy* copy = nullptr;
  std::function<int()> currentLine;  // 0-based; -1 none
  claims::error_display::PositionKey key;
};

// MapSurrogateErrorTarget: a surrogate's target replaced as its row says;
// false, untouched, for any other control.
bool MapSurrogateErrorTarget(const SurrogateContext& context, ErrorTarget& target);

// The row a first-empty surrogate chooses in the working copy (0-based).
int FirstEmptyRow(const SurrogateContext& context, const SurrogateSpec& spec, int payer);

}  // namespace claims::professional::error_display
