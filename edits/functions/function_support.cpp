/*
 * Gives the edit functions their common tools: reference table lookups, fixed-width key text,
 * argument cutting and reading, context tests and line of business lists. Callers read a value
 * with ArgumentText, pad it into a key and seek that through ReferenceLookup or
 * ReferenceKeyExists. A blank argument or a context that is not allowed aborts the call.
 */
#include "edits/functions/function_support.h"

#include <algorithm>
#include <cmath>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/number_text.h"

namespace edits {

// The table is taken here and given back in the destructor, so an early return in between still
// releases it.
ReferenceLookup::ReferenceLookup(int kind, const std::string& tag) : table_(GetEditReferenceTable(kind, tag)) {}

ReferenceLookup::~ReferenceLookup() { ReleaseEditReferenceTable(table_); }

bool ReferenceLookup::Seek(const std::string& key) { return table_->Seek(key); }

bool ReferenceKeyExists(int kind, const char* tag, const std::string& key) {
  ReferenceLookup table(kind, tag);
  return table.Seek(key);
}

std::string PadRight(std::string_view text, std::size_t width) { return common::PadToWidth(text, width); }

// Cuts as well as pads: with width 2, "131" gives "13" and "4" gives "4 ".
std::string FitWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(width, text.size())));
  out.resize(width, ' ');
  return out;
}

std::string UpperText(std::string_view text) { return common::UpperCase(text); }

std::string FixedDecimalText(double value, int decimals) {
  return platform::delphi::FloatToStrF(value, platform::delphi::ffFixed, 15, decimals);
}

CommaCut CutAtComma(std::string_view text) {
  CommaCut cut;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) {
    cut.first = common::Trim(text);
    return cut;
  }
  cut.first = common::Trim(text.substr(0, comma));
  // The rest stays untrimmed for the caller to cut again or trim: " 1 , 2,3" gives "1" and " 2,3".
  // The flag below tells "a," from "a", which both leave the rest empty.
  cut.rest = std::string(text.substr(comma + 1));
  cut.hadComma = true;
  return cut;
}

bool ContextIn(std::initializer_list<int> contexts) {
  const int context = EditContext();
  return std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

void RequireContext(std::initializer_list<int> contexts) {
  if (!ContextIn(contexts)) AbortEditFunction();
}

std::string ArgumentText(const EditCall& call, std::string_view expression, int maxLength, bool trim) {
  // Callers must test an optional argument before this; an expression that is present but has an
  // empty value does not abort.
  if (common::TrimView(expression).empty()) AbortEditFunction();
  std::string value;
  EvalArgumentText(call.Record, expression, maxLength, trim, value);
  return value;
}

std::string TrimRight(std::string_view text) { return std::string(common::TrimRightView(text)); }

// The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000.
platform::delphi::TDateTime Today() { return std::floor(platform::delphi::Now()); }

void LobCodesOfSide(ClaimSide side, bool professionalWithMedigap, bool noneWithMedigap,
                    std::vector<std::string>& codes) {
  codes.clear();
  const int context = EditContext();
  // The list is already cleared, so a context outside 0 to 14 gives no codes, not those of an
  // earlier call.
  if (context < 0 || context > 14) return;
  switch (side) {
    case ClaimSide::Institutional:
      common::GetInstitutionalLobCodes(codes);
      break;
    case ClaimSide::Professional:
      common::GetProfessionalLobCodes(codes, professionalWithMedigap);
      break;
    case ClaimSide::None:
      common::GetAllLobCodes(codes, noneWithMedigap);
      break;
  }
}

bool ListHoldsText(const std::vector<std::string>& codes, std::string_view code) {
  return std::any_of(codes.begin(), codes.end(),
                     [&](const std::string& c) { return common::CompareTextAscii(c, code) == 0; });
}

}  // namespace edits
