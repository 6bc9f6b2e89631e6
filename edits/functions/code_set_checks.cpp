// Whether a code the document carries is in its code set: lines of business,
// types of bill, claim codes by type of bill, revenue and procedure codes,
// modifiers, ICD codes, treatments, places of service, specialties,
// taxonomies, service types, adjustment reasons and remark codes.
#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "edits/functions/function_support.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

void Answer(std::string& result, bool value) { result = EditLogical(value); }

// The arguments split at plain commas, each trimmed; an empty one aborts
// unless optional.
std::vector<std::string> CommaArguments(std::string_view text) {
  // Nothing aborts here: a blank text gives one empty part and a trailing comma a last empty one,
  // and RequiredArguments decides what to refuse.
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(common::Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Fewer parts than count abort the call. Extra commas go back into the last argument, so count 2
// turns "a, b, c" into "a" and "b,c"; an argument before the last can therefore hold no comma of
// its own.
std::vector<std::string> RequiredArguments(std::string_view text, std::size_t count) {
  std::vector<std::string> parts = CommaArguments(text);
  if (parts.size() < count) AbortEditFunction();
  if (parts.size() > count) {
    // The last argument keeps any further commas.
    std::string last = parts[count - 1];
    for (std::size_t i = count; i < parts.size(); ++i) last += "," + parts[i];
    parts.resize(count);
    parts[count - 1] = last;
  }
  for (const std::string& p : parts) {
    if (p.empty()) AbortEditFunction();
  }
  return parts;
}

// Passes false for Medigap codes on the professional side and true for a context of no side.
// LobCodesOfSide leaves the list empty for a context out of its range, and IsValidLob then answers
// false.
void SideLobs(std::vector<std::string>& codes) {
  LobCodesOfSide(SideOfContext(EditContext()), false, true, codes);
}

void IsValidLob(const EditCall& call, std::string& result) {
  if (common::TrimView(call.Arguments).empty()) AbortEditFunction();
  std::vector<std::string> codes;
  SideLobs(codes);
  const std::string value = ArgumentText(call, call.Arguments, 3, false);
  // The value is read untrimmed and tried as it stands, then once more trimmed, so a code with
  // trailing blanks from a fixed-width field still matches the list.
  Answer(result, ListHoldsText(codes, value) || ListHoldsText(codes, common::Trim(value)));
}

void GetLobs(const EditCall&, std::string& result) {
  std::vector<std::string> codes;
  SideLobs(codes);
  std::string list;
  for (const std::string& code : codes) {
    list += "|" + code;
    // A two-character code is listed again with a blank added, so that a search for the untrimmed
    // three-character value between bars also hits: "AB" and "CDE" give "|AB|AB |CDE|".
    if (code.size() == 2) list += "|" + code + " ";
  }
  if (!list.empty()) list += "|";
  QuoteEditLiteral(list, result);
}

void IsValidTob(const EditCall& call, std::string& result) {
  const auto args = RequiredArguments(call.Arguments, 2);
  const std::string lob = ArgumentText(call, args[0], 3, false);
  const std::string tob = ArgumentText(call, args[1], 3, false);
  // Only the first two characters of the type of bill enter the key: a line of business "AB" and a
  // type "131" look up "AB 13". FitWidth pads a shorter type, so the key keeps its five positions.
  Answer(result, ReferenceKeyExists(kRefTob, "BY_LOBTOB", PadRight(lob, 3) + FitWidth(tob.substr(0, 2), 2)));
}

void IsValidCode(const EditCall& call, std::string& result) {
  const auto args = RequiredArguments(call.Arguments, 4);
  const std::string lob = ArgumentText(call, args[0], 3, false);
  const std::string kind = ArgumentText(call, args[1], 1, false);
  // The kind is compared as read, in capitals only, and another letter aborts the call instead of
  // answering false.
  if (kind != "C" && kind != "O" && kind != "S" && kind != "V") AbortEditFunction();
  const std::string tob = ArgumentText(call, args[2], 3, false);
  const std::string code = ArgumentText(call, args[3], 2, false);
  // Each part is filled to its width so that the next one starts in place: "AB", "C", "131" and
  // "7" give the eight positions "AB C137 ".
  Answer(result, ReferenceKeyExists(kRefCtob, "TOB_KEY",
                                    PadRight(lob, 3) + kind + FitWidth(tob.substr(0, 2), 2) + PadRight(code, 2)));
}

void IsValidRevCode(const EditCall& call, std::string& result) {
  // One argument is the revenue code alone; three are line of business, type of bill and revenue
  // code. Only the first two commas cut, so the revenue code expression may hold commas of its
  // own.
  const CommaCut first = CutAtComma(call.Arguments);
  std::string lobExpression, tobExpression, codeExpression;
  if (!first.hadComma) {
    codeExpression = first.first;
    if (codeExpression.empty()) AbortEditFunction();
  } else {
    lobExpression = first.first;
    const CommaCut second = CutAtComma(first.rest);
    if (second.hadComma) {
      tobExpression = second.first;
      codeExpression = common::Trim(second.rest);
    } else {
      tobExpression = second.first;  // the whole rest: no revenue code
    }
    // Two arguments are refused; three with neither type of bill nor
    // revenue code are not: no revenue code is on file.
    if (lobExpression.empty() || tobExpression.empty() != codeExpression.empty()) AbortEditFunction();
  }
  const std::string code = codeExpression.empty() ? std::string() : ArgumentText(call, codeExpression, 4, false);
  ReferenceLookup revenueCodes(kRefRevCode, "BY_CODE");
  if (!revenueCodes.Seek(PadRight(code, 4))) return Answer(result, false);
  if (lobExpression.empty()) return Answer(result, true);
  const std::string lob = ArgumentText(call, lobExpression, 3, false);
  // The flag is read from the row Seek has just found. Without a line of business value, or with
  // REV_DETAIL off, being in the general table is enough and the type of bill is not evaluated.
  if (lob.empty() || !revenueCodes->FieldAsBoolean("REV_DETAIL")) return Answer(result, true);
  const std::string tob = ArgumentText(call, tobExpression, 3, false);
  ReferenceLookup rules(kRefRevl, "BY_REVLKEY");
  Answer(result, LookupRevenueCodeFlag(*rules, lob, tob, code, "REVL_VALID", true));
}

void IsValidHcpcs(const EditCall& call, std::string& result) {
  const std::string code = ArgumentText(call, call.Arguments, 7, true);
  if (code.size() > 5) return Answer(result, false);
  const std::string key = PadRight(code, 5);
  Answer(result, ReferenceKeyExists(kRefHcpcsl, "BY_CODE", key) || ReferenceKeyExists(kRefHcpcs, "BY_CODE", key));
}

void IsValidModifier(const EditCall& call, std::string& result) {
  const auto args = RequiredArguments(call.Arguments, 3);
  const std::string word = UpperText(args[0]);
  bool institutional = false, professional = false;
  // The first argument is searched as written, not evaluated, so quotes around the word do no
  // harm. The order decides when several words occur: "UB92" wins over "1500", and that over
  // "ALL".
  if (word.find("UB92") != std::string::npos) {
    institutional = true;
  } else if (word.find("1500") != std::string::npos) {
    professional = true;
  } else if (word.find("ALL") != std::string::npos) {
    institutional = professional = true;
  } else {
    AbortEditFunction();
  }
  const std::string lob = ArgumentText(call, args[1], 3, false);
  const std::string modifier = ArgumentText(call, args[2], 2, true);
  ReferenceLookup table(kRefModl, "BY_LOBMOD");
  if (!table.Seek(PadRight(lob, 3) + PadRight(modifier, 2))) return Answer(result, false);
  Answer(result, (institutional && table->FieldAsBoolean("MODL_UB92")) ||
                     (professional && table->FieldAsBoolean("MODL_1500")));
}

void IsValidIcd(const EditCall& call, std::string& result) {
  const auto args = RequiredArguments(call.Arguments, 2);
  const std::string word = UpperText(args[0]);
  // D is looked for first, so a word holding both letters counts as D. The digit leads the key: D
  // with code "4019" looks up "14019" and three blanks.
  const char* digit = word.find('D') != std::string::npos   ? "1"
                      : word.find('P') != std::string::npos ? "2"
                                                            : nullptr;
  if (digit == nullptr) AbortEditFunction();
  const std::string code = ArgumentText(call, args[1], 7, true);
  std::string indicator;
  // Takes the argument's expression, not the code it gave. Only an indicator of "0" selects the
  // ICD-10 table below; another answer, an empty one included, selects the other table.
  GetIcdVersionIndicator(call.Record, args[1], indicator);
  Answer(result, ReferenceKeyExists(indicator == "0" ? kRefIcd10 : kRefIcd, "BY_CODE", digit + PadRight(code, 7)));
}

void IsValidPocTreatment(const EditCall& call, std::string& result) {
  const auto args = RequiredArguments(call.Arguments, 2);
  const std::string discipline = ArgumentText(call, args[0], 2, false);
  const std::string treatment = ArgumentText(call, args[1], 3, false);
  Answer(result, ReferenceKeyExists(kRefHhTreatment, "BY_DISCODE", PadRight(discipline, 2) + PadRight(treatment, 3)));
}

void IsValidPos(const EditCall& call, std::string& result) {
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string posExpression = cut.hadComma ? common::Trim(cut.rest) : cut.first;
  if (posExpression.empty() || (cut.hadComma && cut.first.empty())) AbortEditFunction();
  const std::string lob = cut.hadComma ? ArgumentText(call, cut.first, 3, false) : std::string();
  const std::string pos = ArgumentText(call, posExpression, 2, false);
  // An empty line of business value falls through to the general table below, whereas an empty
  // expression before the comma has already aborted the call.
  if (!lob.empty()) return Answer(result, ReferenceKeyExists(kRefPosl, "BY_LOBCD", PadRight(lob, 3) + PadRight(pos, 2)));
  Answer(result, ReferenceKeyExists(kRefPos, "BY_CODE", PadRight(pos, 2)));
}

template <int Kind, int Width>
void IsValidSimpleCode(const EditCall& call, std::string& result) {
  // Width is both the reading limit and the key width: the value is trimmed, then padded back so a
  // short code lines up with the fixed-width key.
  const std::string code = ArgumentText(call, call.Arguments, Width, true);
  Answer(result, ReferenceKeyExists(Kind, "BY_CODE", PadRight(code, Width)));
}

void IsValidTaxonomy(const EditCall& call, std::string& result) {
  const std::string code = ArgumentText(call, call.Arguments, 10, true);
  const std::string key = PadRight(code, 10);
  ReferenceLookup table(kRefTaxonomy, "BY_CODE");
  if (table.Seek(key)) return Answer(result, true);
  // The padded key has a tenth character even for a short code; there it is a blank, so no other
  // ending is tried.
  const char last = key[9];
  if (core::settings().AllowTaxonomyLastPositionYNX && (last == 'Y' || last == 'N' || last == 'X')) {
    // The first nine characters are kept and the endings tried in turn: a missing "123456789N" is
    // accepted when "123456789X" is on file.
    for (const char ending : {'X', 'Y', 'N'}) {
      if (table.Seek(key.substr(0, 9) + ending)) return Answer(result, true);
    }
  }
  Answer(result, false);
}

constexpr EditFunctionEntry kCodeSetCheckFunctions[] = {
    {"RWT_IS_VALID_LOB", IsValidLob},
    {"RWT_GET_LOBS", GetLobs},
    {"RWT_IS_VALID_TOB", IsValidTob},
    {"RWT_IS_VALID_CODE", IsValidCode},
    {"RWT_IS_VALID_REVCODE", IsValidRevCode},
    {"RWT_IS_VALID_HCPCS", IsValidHcpcs},
    {"RWT_IS_VALID_MODIFIER", IsValidModifier},
    {"RWT_IS_VALID_ICD", IsValidIcd},
    {"RWT_IS_VALID_POC_TREATMENT", IsValidPocTreatment},
    {"RWT_IS_VALID_POS", IsValidPos},
    {"RWT_IS_VALID_SPECIALTY", IsValidSimpleCode<kRefBSPrSpec, 3>},
    {"RWT_IS_VALID_TAXONOMY", IsValidTaxonomy},
    {"RWT_IS_VALID_ELIG_SERV_TYPE", IsValidSimpleCode<kRefEligServiceType, 2>},
    {"RWT_IS_VALID_ADJ_REASON_CODE", IsValidSimpleCode<kRefCaReason, 5>},
    {"RWT_IS_VALID_REMIT_REMARK_CODE", IsValidSimpleCode<kRefRemitRemark, 5>},
};

}  // namespace

std::span<const EditFunctionEntry> CodeSetCheckFunctions() { return kCodeSetCheckFunctions; }

}  // namespace edits
