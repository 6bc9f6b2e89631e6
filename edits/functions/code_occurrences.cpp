// Whether codes of a list occur on the document, how often, and which occur
// more than once: the claim's condition, occurrence, span and value codes,
// the codes of the service lines, and the header's diagnoses and
// procedures. Range lists are matched item by item, never expanded.
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "common/text_util.h"
#include "edits/edit_session.h"
#include "edits/functions/code_lists.h"
#include "edits/functions/document_rows.h"
#include "edits/functions/function_support.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Code and Icd calls name a kind before the list and read claim codes or header fields; the other
// families take only a list and read the service lines.
enum class Family { Code, RevenueCode, Hcpcs, Modifier, PlaceOfService, Icd };

// The arguments of a call: the kind (CODE, ICD) and the list.
struct Question {
  explicit Question(Family f) : family(f) {}
  Family family;
  char kind = 0;  // C, O, S, V; D, P
  // Duplicates clears this before the arguments are read; the list then stays empty.
  bool wantList = true;
  CodeList list;
};

// Fills the kind and the list of the question. A missing or unknown kind aborts even when no list
// is wanted.
void ReadArguments(const EditCall& call, Question& q) {
  std::string listText;
  if (q.family == Family::Code || q.family == Family::Icd) {
    const std::string_view text = call.Arguments;
    const std::size_t comma = text.find(',');
    const std::string kind = UpperText(common::Trim(text.substr(0, comma)));
    if (comma != std::string_view::npos) listText = common::Trim(text.substr(comma + 1));
    if (kind.empty()) AbortEditFunction();
    const char* letters = q.family == Family::Code ? "COSV" : "DP";
    // The letters are tried in their own order and may stand anywhere in the text: OC is read as
    // C, because C is tried before O.
    for (const char* l = letters; *l != 0 && q.kind == 0; ++l)
      if (kind.find(*l) != std::string::npos) q.kind = *l;
    if (q.kind == 0) AbortEditFunction();
  } else {
    listText = common::Trim(call.Arguments);
  }
  if (!q.wantList) return;
  // A missing list aborts, but one that merely strips to nothing passes and is an empty list,
  // which Matches treats by family.
  if (listText.empty()) AbortEditFunction();
  q.list.Prepare(listText);
}

// The line fields a family reads on the tables.
std::span<const char* const> LineFields(Family family, bool claim, bool institutional) {
  static constexpr const char* revenue[] = {"L_REVCD"};
  static constexpr const char* hcpcs[] = {"L_HCPCS"};
  static constexpr const char* place[] = {"L_POS"};
  static constexpr const char* institutionalModifiers[] = {"L_MOD1", "L_MOD2"};
  static constexpr const char* professionalModifiers[] = {"L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4"};
  static constexpr const char* requestProcedure[] = {"EL_PRSVID"};
  static constexpr const char* requestModifiers[] = {"EL_PRMOD1", "EL_PRMOD2", "EL_PRMOD3", "EL_PRMOD4"};
  switch (family) {
    case Family::RevenueCode: return revenue;
    case Family::PlaceOfService: return place;
    case Family::Hcpcs: return claim ? std::span<const char* const>(hcpcs) : requestProcedure;
    default:
      if (!claim) return requestModifiers;
      // The two arrays differ in length, so one is turned into a span to give both branches a
      // common type. They are static, so the returned span stays valid.
      return institutional ? std::span<const char* const>(institutionalModifiers) : professionalModifiers;
  }
}

// Calls visit(value) for each value of the family on the service lines of
// the document; visit answers false to stop.
template <class Visit>
void ForEachLineValue(const EditCall& call, Family family, Visit&& visit) {
  const int context = EditContext();
  const bool claim = context == kContextInstitutionalClaim || context == kContextProfessionalClaim;
  const bool request = context == kContextInstitutionalEligibility || context == kContextProfessionalEligibility ||
                       context == kContextInstitutionalEligibilityLite ||
                       context == kContextProfessionalEligibilityLite;
  const bool institutional = context == kContextInstitutionalClaim;
  // Revenue codes exist only for institutional claims and places of service only for professional
  // ones; procedures and modifiers may also be asked about on eligibility requests. Any other
  // pairing aborts.
  const bool allowed = family == Family::RevenueCode      ? institutional
                       : family == Family::PlaceOfService ? context == kContextProfessionalClaim
                                                          : claim || request;
  if (!allowed) AbortEditFunction();
  const ClaimEditSession& session = claimEditSession();
  // Lines already loaded in the session are used instead of the tables, but only if the session
  // holds the same type of claim as the context.
  if (claim && session.Active && session.Lines.Loaded && session.Institutional == institutional) {
    for (const auto& [key, line] : session.Lines.Rows) {
      switch (family) {
        case Family::RevenueCode:
          if (!visit(std::string_view(line.RevenueCode))) return;
          break;
        case Family::Hcpcs:
          if (!visit(std::string_view(line.Hcpcs))) return;
          break;
        case Family::PlaceOfService:
          if (!visit(std::string_view(line.PlaceOfService))) return;
          break;
        default:
          for (const std::string& modifier : line.Modifiers)
            if (!visit(std::string_view(modifier))) return;
      }
    }
    return;
  }
  const char* alias;
  const char* tag = "L_CLAIM";
  const char* keyField = "CLAIM";
  double number;
  if (claim) {
    alias = institutional ? "BCLINES" : "BSLINES";
    number = ClaimNumberOf(call, institutional);
  } else {
    // The lite contexts read the same request lines as the full ones.
    const bool institutionalRequest =
        context == kContextInstitutionalEligibility || context == kContextInstitutionalEligibilityLite;
    alias = institutionalRequest ? "BCELGRQL" : "BSELGRQL";
    tag = keyField = "EL_REQNUM";
    // The request number is cut to a whole number before it serves as the key of the line scan.
    number =
        std::trunc(EvalArgumentNumber(call.Record, institutionalRequest ? "BCELGRQ->E_REQNUM" : "BSELGRQ->E_REQNUM"));
  }
  const std::span<const char* const> names = LineFields(family, claim, institutional);
  RequireDocumentTable(alias);
  // One slot for each name LineFields can return, at most four; a longer field list there needs a
  // larger array here.
  FIELD4 fields[4] = {};
  ForEachDocumentRow(alias, tag, keyField, number, [&](DATA4 row) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Each field is looked up on the first row that needs it and kept for the later ones. An
      // absent field therefore aborts only when the request or claim has a line.
      if (fields[i] == 0 && (fields[i] = FieldOf(row, names[i])) == 0) AbortEditFunction();
      // The view lies over the text f4str returns, so a visitor that keeps a value past its call
      // has to copy it.
      if (!visit(common::TrimView(f4str(fields[i])))) return false;
    }
    return true;
  });
}

// The header's diagnosis or procedure fields of the context, in order.
const std::vector<std::string>& IcdFields(char kind, bool& onRecord) {
  // Appends numbered names to the ones given: C_PDIAG with C_ODIAG from 1 to 24 yields 25 names,
  // C_PDIAG first.
  auto numbered = [](std::vector<std::string> names, const char* prefix, int from, int to) {
    for (int i = from; i <= to; ++i) names.push_back(prefix + std::to_string(i));
    return names;
  };
  static const std::vector<std::string> institutionalDiagnoses = numbered({"C_PDIAG"}, "C_ODIAG", 1, 24);
  // The field prefix changes at the tenth procedure, C_OPROCCD9 being followed by C_OPROCC10, so
  // two numbered runs are joined.
  static const std::vector<std::string> institutionalProcedures =
      numbered(numbered({"C_PPROCCD"}, "C_OPROCCD", 1, 9), "C_OPROCC", 10, 24);
  static const std::vector<std::string> professionalDiagnoses = numbered({}, "C_DIAG", 1, 12);
  static const std::vector<std::string> requestDiagnoses = numbered({}, "E_SBDIAG", 1, 8);
  onRecord = false;
  switch (EditContext()) {
    case kContextInstitutionalClaim: return kind == 'D' ? institutionalDiagnoses : institutionalProcedures;
    case kContextProfessionalClaim:
      if (kind == 'D') return professionalDiagnoses;
      break;
    case kContextInstitutionalEligibility:
    case kContextProfessionalEligibility:
      // Request diagnoses are evaluated on the call's record, claim fields on its header.
      onRecord = true;
      if (kind == 'D') return requestDiagnoses;
      break;
    default: break;
  }
  // Reached for procedures outside institutional claims and for contexts without header codes, the
  // lite requests among them. The function has no value to return here and relies on the abort not
  // coming back.
  AbortEditFunction();
}

// Calls visit(value) for every value the question examines, blank ones
// included; visit answers false to stop.
template <class Visit>
void ForEachValue(const EditCall& call, const Question& q, Visit&& visit) {
  switch (q.family) {
    case Family::Code:
      ForEachClaimCode(call, q.kind, [&](std::string_view code, double) { return visit(code); });
      return;
    case Family::Icd: {
      bool onRecord = false;
      const std::vector<std::string>& fields = IcdFields(q.kind, onRecord);
      // One buffer is refilled for each field, so the view handed to visit holds only until the
      // next field.
      std::string value;
      for (const std::string& field : fields) {
        EvalArgumentText(onRecord ? call.Record : call.Header, field, 7, true, value);
        if (!visit(std::string_view(value))) return;
      }
      return;
    }
    default:
      ForEachLineValue(call, q.family, visit);
  }
}

// Whether a value answers the question's list.
bool Matches(const Question& q, std::string_view value, bool onTable) {
  // Blank values reach this function from every source; they match only on the claim-codes table
  // with an empty list.
  if (value.empty()) return onTable && q.list.Empty();
  // For claim codes and ICD codes an empty list takes any value that is not blank. Modifiers and
  // places of service get no such rule, and an empty list matches none of them.
  if ((q.family == Family::Code || q.family == Family::Icd) && q.list.Empty()) return true;
  // On claims, revenue and procedure codes may be listed by their beginning; on eligibility
  // requests the procedure must match whole.
  const bool byPrefix = (q.family == Family::RevenueCode || q.family == Family::Hcpcs) &&
                        (EditContext() == kContextInstitutionalClaim || EditContext() == kContextProfessionalClaim);
  if (!byPrefix) return q.list.MatchesWhole(value);
  // The length of the list's first code sets the cut for every comparison. With the list 045,025
  // the value 0450 is cut to 045 and matches; in 045,0636 the second code never matches, as 0636
  // is cut to 063. A range list of full-length codes compares the whole value.
  return q.list.MatchesCode(value, q.family == Family::RevenueCode ? 4 : 5);
}

// On the claim-codes table a blank code of the kind answers an empty list.
bool ReadsCodeTable(const Question& q) {
  // This can be true only for family Code, so blank values of the other families are rejected
  // whatever the list.
  return q.family == Family::Code && !(claimEditSession().Active && claimEditSession().CodesLoaded);
}

template <Family F>
void Exists(const EditCall& call, std::string& result) {
  Question q(F);
  ReadArguments(call, q);
  const bool onTable = ReadsCodeTable(q);
  bool found = false;
  ForEachValue(call, q, [&](std::string_view value) {
    found = Matches(q, value, onTable);
    // Stopping at the first match is needed for the answer too, since the next value would
    // overwrite found.
    return !found;
  });
  result = EditLogical(found);
}

// Counts every matching value, repeats included, so the walk always runs to its end.
template <Family F>
void Count(const EditCall& call, std::string& result) {
  Question q(F);
  ReadArguments(call, q);
  const bool onTable = ReadsCodeTable(q);
  int count = 0;
  ForEachValue(call, q, [&](std::string_view value) {
    if (Matches(q, value, onTable)) ++count;
    return true;
  });
  result = std::to_string(count);
}

// Reads no list and compares all values of the document with each other, so the same modifier on
// two different lines is a repeat.
template <Family F>
void Duplicates(const EditCall& call, std::string& result) {
  Question q(F);
  q.wantList = false;
  ReadArguments(call, q);
  std::unordered_set<std::string> seen;
  std::string list;
  ForEachValue(call, q, [&](std::string_view value) {
    // Upper case is used only for the comparison; the list receives the value as written. With 25,
    // 59 and 25 the third value is the one appended.
    if (!value.empty() && !seen.insert(UpperText(value)).second) AppendBarListItem(list, value);
    return true;
  });
  QuoteEditLiteral(list, result);
}

// Each name is bound to a template instance, so the family is fixed here and never taken from the
// arguments. A new family needs its Exists, Count and Duplicates entries here as well as its cases
// in LineFields and ForEachLineValue if it reads service lines.
constexpr EditFunctionEntry kCodeOccurrenceFunctions[] = {
    {"RWT_CODE_EXISTS", Exists<Family::Code>},
    {"RWT_CODE_COUNT", Count<Family::Code>},
    {"RWT_CODE_DUPLICATES", Duplicates<Family::Code>},
    {"RWT_REVCODE_EXISTS", Exists<Family::RevenueCode>},
    {"RWT_REVCODE_COUNT", Count<Family::RevenueCode>},
    {"RWT_REVCODE_DUPLICATES", Duplicates<Family::RevenueCode>},
    {"RWT_HCPCS_EXISTS", Exists<Family::Hcpcs>},
    {"RWT_HCPCS_COUNT", Count<Family::Hcpcs>},
    {"RWT_HCPCS_DUPLICATES", Duplicates<Family::Hcpcs>},
    {"RWT_MODIFIER_EXISTS", Exists<Family::Modifier>},
    {"RWT_MODIFIER_COUNT", Count<Family::Modifier>},
    {"RWT_MODIFIER_DUPLICATES", Duplicates<Family::Modifier>},
    {"RWT_POS_EXISTS", Exists<Family::PlaceOfService>},
    {"RWT_POS_COUNT", Count<Family::PlaceOfService>},
    {"RWT_POS_DUPLICATES", Duplicates<Family::PlaceOfService>},
    {"RWT_ICD_EXISTS", Exists<Family::Icd>},
    {"RWT_ICD_COUNT", Count<Family::Icd>},
    {"RWT_ICD_DUPLICATES", Duplicates<Family::Icd>},
};

}  // namespace

// The span points at the static table above and stays valid after the call.
std::span<const EditFunctionEntry> CodeOccurrenceFunctions() { return kCodeOccurrenceFunctions; }

}  // namespace edits
