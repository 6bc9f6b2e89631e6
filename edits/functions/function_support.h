// What the edit-language function families share: the reference table of a
// lookup for the length of a call, fixed-width keys, argument cutting, the
// context checks, and the three lookups several families use (revenue-code
// flags, ICD version indicators, ICD code counts).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "edits/edit_function_table.h"
#include "edits/edit_functions.h"
#include "platform/delphi/date_time.h"

namespace dbaccess {
class TCBTable;
}

namespace edits {

// The reference table of a kind with a tag selected, handed back when the
// call is done, also when it aborts.
class ReferenceLookup {
 public:
  ReferenceLookup(int kind, const std::string& tag);
  ~ReferenceLookup();
  ReferenceLookup(const ReferenceLookup&) = delete;
  ReferenceLookup& operator=(const ReferenceLookup&) = delete;
  dbaccess::TCBTable& operator*() const { return *table_; }
  dbaccess::TCBTable* operator->() const { return table_; }
  // The exact-prefix seek; false also when the table cannot be read.
  bool Seek(const std::string& key);

 private:
  dbaccess::TCBTable* table_;
};

// One seek of a key on a kind's tag.
bool ReferenceKeyExists(int kind, const char* tag, const std::string& key);

// "%-Ns": padded with blanks on the right, never cut.
std::string PadRight(std::string_view text, std::size_t width);
// Padded or cut to exactly width.
std::string FitWidth(std::string_view text, std::size_t width);
std::string UpperText(std::string_view text);
// "%-.Nf" of a total, rounded half away from zero on its decimal digits.
std::string FixedDecimalText(double value, int decimals);

// Text before the first comma (trimmed) and the rest after it (untrimmed);
// without a comma the whole text, trimmed, and no rest.
struct CommaCut {
  std::string first, rest;
  bool hadComma = false;
};
CommaCut CutAtComma(std::string_view text);

// Aborts unless the edit context is one of these.
void RequireContext(std::initializer_list<int> contexts);
bool ContextIn(std::initializer_list<int> contexts);

// The expression read as text (EvalArgumentText); aborts on an empty
// expression.
std::string ArgumentText(const EditCall& call, std::string_view expression, int maxLength, bool trim);
std::string TrimRight(std::string_view text);

// Today by the process clock, whole days.
platform::delphi::TDateTime Today();

// The line-of-business list of the claim side of the edit context (the
// medigap pseudo code added as the family asks).
void LobCodesOfSide(ClaimSide side, bool professionalWithMedigap, bool noneWithMedigap,
                    std::vector<std::string>& codes);
bool ListHoldsText(const std::vector<std::string>& codes, std::string_view code);

// Revenue-code rules: the flag field of the most specific REVL row of the
// line of business, type of bill and revenue code, else the default.
bool LookupRevenueCodeFlag(dbaccess::TCBTable& revenueRules, std::string_view lob, std::string_view tob,
                           std::string_view revenueCode, const std::string& fieldName, bool defaultValue);
// The ICD version character stored beside the code the field reference
// names, read on the record: "0", "9" or empty.
void GetIcdVersionIndicator(DATA4 record, std::string_view fieldReference, std::string& indicator);
// The document's codes of a kind ("D", "P", "B"): the ICD-10 ones when which
// is "0", else the others.
int CountDocumentIcdCodes(const EditCall& call, std::string_view kind, std::string_view which);

// The dispatch rows of each family.
std::span<const EditFunctionEntry> CodeSetCheckFunctions();
std::span<const EditFunctionEntry> PartyCheckFunctions();
std::span<const EditFunctionEntry> ReferenceDateFunctions();
std::span<const EditFunctionEntry> ScalarFunctions();
std::span<const EditFunctionEntry> SubmitterFunctions();
std::span<const EditFunctionEntry> IcdVersionFunctions();
std::span<const EditFunctionEntry> RecordFieldFunctions();
std::span<const EditFunctionEntry> ClaimPredicateFunctions();
std::span<const EditFunctionEntry> DiagnosisPointerFunctions();
std::span<const EditFunctionEntry> CodeOccurrenceFunctions();
std::span<const EditFunctionEntry> AmountSumFunctions();
std::span<const EditFunctionEntry> RecurringGroupFunctions();
std::span<const EditFunctionEntry> CobRowFunctions();
std::span<const EditFunctionEntry> CobSumFunctions();

}  // namespace edits
