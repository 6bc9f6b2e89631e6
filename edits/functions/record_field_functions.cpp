// Fields of the records a document refers to (patient, payer, provider), one
// line of a multi-line field, the claim's service-from date and the list of
// not-otherwise-classified procedure codes.
#include "common/text_util.h"
#include "core/noc_codes.h"
#include "dbaccess/cb_table.h"
#include "edits/argument_parses.h"
#include "edits/functions/function_support.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Takes one argument at a time off the front of rest until only blanks are left. Blank text
// therefore gives no parts, and the callers' size checks abort on it.
std::vector<std::string> Arguments(std::string_view text) {
  std::vector<std::string> parts;
  std::string rest(text), first;
  while (!common::TrimView(rest).empty()) {
    SplitParenthesizedArgument(rest, first);
    parts.push_back(first);
  }
  return parts;
}

std::string FieldName(std::string_view text) {
  std::string name;
  StripBlanksAndQuotes(text, name);
  if (name.empty()) AbortEditFunction();
  return UpperText(name);
}

// The named field of the table's current row, right-trimmed and quoted.
void QuoteField(dbaccess::TCBTable& table, const std::string& name, std::string& result) {
  // RequireField has to run before this, because the field handle is used here without a test.
  // Memo fields are read through f4memoStr; other types go through the table's own reader.
  const DATA4 d = table.DataHandle();
  const FIELD4 field = d4field(d, name.c_str());
  const char* text = f4type(field) == 'M' ? f4memoStr(field) : nullptr;
  const std::string value = text ? std::string(text) : table.FieldAsStringRaw(name);
  QuoteEditLiteral(TrimRight(value), result);
}

// Called before the seek, so an unknown field name aborts even when the record itself would not be
// found.
void RequireField(dbaccess::TCBTable& table, const std::string& name) {
  if (d4fieldNumber(table.DataHandle(), name.c_str()) <= 0) AbortEditFunction();
}

void IsNocCode(const EditCall& call, std::string& result) {
  result = EditLogical(core::IsNocCode(ArgumentText(call, call.Arguments, 7, true)));
}

void ServiceFromDate(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  // DTOS gives the date as eight digits, year first, which is why the width below is 8.
  const char* expression =
      EditContext() == kContextInstitutionalClaim ? "DTOS(BCCLAIM->C_SERVFROM)" : "DTOS(BSCLAIM->C_SERVFROM)";
  QuoteEditLiteral(ArgumentText(call, expression, 8, true), result);
}

void GetPatientField(const EditCall& call, std::string& result) {
  const auto args = Arguments(call.Arguments);
  if (args.size() < 2) AbortEditFunction();
  const std::string name = FieldName(args[1]);
  const std::string pcn = TrimRight(ArgumentText(call, args[0], 20, false));
  ReferenceLookup patients(kRefPatient, "BY_PCN");
  RequireField(*patients, name);
  // The key is padded back to twenty characters, whatever padding the argument had. A patient that
  // is not found answers an empty literal and does not abort.
  if (!patients.Seek(PadRight(pcn, 20))) return QuoteEditLiteral("", result);
  QuoteField(*patients, name, result);
}

// The usage filter of a context: "U", "H" or none.
std::string UsageOfContext() {
  switch (SideOfContext(EditContext())) {
    case ClaimSide::Institutional: return "U";
    case ClaimSide::Professional: return "H";
    case ClaimSide::None: return {};
  }
  return {};
}

void GetPayerField(const EditCall& call, std::string& result) {
  const auto args = Arguments(call.Arguments);
  if (args.size() < 3) AbortEditFunction();
  const std::string name = FieldName(args[2]);
  std::string use = UsageOfContext();
  // A fourth argument replaces the usage taken from the context, and it must be one of the three
  // letters.
  if (args.size() > 3) {
    use = UpperText(common::Trim(args[3]));
    if (use != "U" && use != "H" && use != "B") AbortEditFunction();
  }
  const std::string payerId = TrimRight(ArgumentText(call, args[0], 9, false));
  const std::string lob = ArgumentText(call, args[1], 3, true);
  ReferenceLookup payers(kRefPayer, "BY_IDLOB");
  RequireField(*payers, name);
  // Nine characters of payer and three of line of business: payer 12345 with MCB gives "12345",
  // four blanks, "MCB".
  const std::string key = PadRight(payerId, 9) + PadRight(lob, 3);
  if (payers.Seek(key)) {
    // Several rows can share one payer and line of business. The walk starts at the first and ends
    // when the key changes; the first row that is not deleted and whose usage fits gives the
    // answer.
    for (; !payers->Eof(); payers->Skip(1)) {
      if (PadRight(payers->FieldAsStringRaw("PAYID"), 9) + PadRight(payers->FieldAsStringRaw("PAYLOB"), 3) != key) break;
      if (d4deleted(payers->DataHandle())) continue;
      const std::string usage = common::Trim(payers->FieldAsStringRaw("PAYUSAGE"));
      // "U" refuses only rows marked H, so blank, U and B rows pass, and "H" mirrors that. "B"
      // takes only blank or B rows, and with no filter every row passes.
      const bool fits = use == "U"   ? usage != "H"
                        : use == "H" ? usage != "U"
                        : use == "B" ? (usage.empty() || usage == "B")
                                     : true;
      if (fits) return QuoteField(*payers, name, result);
    }
  }
  // Reached when the key was not found or none of its rows fitted.
  QuoteEditLiteral("", result);
}

void GetProviderField(const EditCall& call, std::string& result) {
  const auto args = Arguments(call.Arguments);
  if (args.size() < 2) AbortEditFunction();
  const std::string name = FieldName(args[1]);
  std::string kind;
  if (args.size() > 2) {
    kind = UpperText(common::Trim(args[2]));
    if (kind != "U" && kind != "H") AbortEditFunction();
  }
  const int recSeq = EvalArgumentInteger(call.Record, args[0]);
  // "H" picks the professional table in whatever context. With no kind given, the side of the
  // context decides, and a context without a side reads kRefBCProv.
  const bool professional = kind == "H" || SideOfContext(EditContext()) == ClaimSide::Professional;
  ReferenceLookup providers(professional ? kRefBSProv : kRefBCProv, "P_RECSEQ");
  RequireField(*providers, name);
  if (!providers.Seek(std::to_string(recSeq))) return QuoteEditLiteral("", result);
  QuoteField(*providers, name, result);
}

// The longest length each successive line of a form field may have; GetMemoLine breaks longer
// lines at these widths.
struct WrapWidths {
  const char* expression;
  std::initializer_list<std::size_t> widths;
};
const WrapWidths kWrapWidths[] = {
    {"BCCLAIM->C_FL1", {24, 24, 24, 24}},         {"BCCLAIM->C_FL2", {29, 30}},
    {"BCCLAIM->C_FL11", {12, 13}},                {"BCCLAIM->C_FL31", {5, 6}},
    {"BCCLAIM->C_FL38", {40, 40, 40, 40, 40}},    {"BCCLAIM->C_FL56", {13, 14, 14, 14, 14}},
    {"BCCLAIM->C_FL78", {2, 3}},                  {"BCCLAIM->C_REMARKS", {48, 48, 48, 48}},
};

void GetMemoLine(const EditCall& call, std::string& result) {
  const auto args = Arguments(call.Arguments);
  if (args.size() < 2) AbortEditFunction();
  const int number = EvalArgumentInteger(call.Record, args[1]);
  if (number < 1) AbortEditFunction();
  bool owned = false;
  const EXPR4 e = ParseArgumentExpression(call.Record, args[0], owned);
  if (e == 0) AbortEditFunction();
  std::string text;
  const int type = expr4typeCB(e);
  if (type == 'C') {
    // The text is copied because the expression that yields it may be freed a few lines below.
    const char* value = expr4str(e);
    text = value ? value : "";  // a memo whole
  }
  // The type was saved above so that an owned expression is freed before a wrong type aborts.
  if (owned) expr4free(e);
  if (type != 'C') AbortEditFunction();
  // The blanks that end the whole text are a fixed field's padding, not
  // part of its last line: the rules compare a line with a value and test
  // a line past the text for "''". A line's own blanks before a line
  // break stay.
  text = TrimRight(text);
  std::vector<std::string> lines;
  // Only a carriage return with a line feed ends a line. Empty text still gives one empty line.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  const std::string expression = UpperText(common::Trim(args[0]));
  for (const WrapWidths& w : kWrapWidths) {
    // The whole argument must be the listed field. A larger expression around that field is split
    // at its line breaks only.
    if (expression != w.expression) continue;
    std::size_t k = 0;
    // With widths 12 and 13, a single line of 30 characters becomes 12 and 18, and then the 18
    // becomes 13 and 5. Text past the last width stays on a line of its own.
    for (const std::size_t width : w.widths) {
      if (k < lines.size() && lines[k].size() > width) {
        // The tail is copied into a new line before the current one is cut, since cutting first
        // would lose it. Later lines move down by one, so the overflow is never joined to the line
        // that followed.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k) + 1, lines[k].substr(width));
        lines[k].resize(width);
      }
      ++k;
    }
  }
  const std::size_t index = static_cast<std::size_t>(number) - 1;
  // The line as it stands: its own blanks are part of it.
  QuoteEditLiteral(index < lines.size() ? lines[index] : std::string(), result);
}

constexpr EditFunctionEntry kRecordFieldFunctions[] = {
    {"RWT_SERVICE_FROM_DATE", ServiceFromDate},
    {"RWT_IS_NOC_CODE", IsNocCode},
    {"RWT_GET_PATIENT_FIELD", GetPatientField},
    {"RWT_GET_PAYER_FIELD", GetPayerField},
    {"RWT_GET_PROVIDER_FIELD", GetProviderField},
    {"RWT_GET_MEMO_LINE", GetMemoLine},
};

}  // namespace

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const EditFunctionEntry> RecordFieldFunctions() { return kRecordFieldFunctions; }

}  // namespace edits
