// The claim's payers (Medicare secondary payer edits, payer counts, lines of
// business and IDs), the submitter record that governs a document, its
// output and ANSI version with the dated 5010 rules, and whether ANSI 5010
// production is allowed.
#include "common/dated_rules.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/sharedtables/global_lists.h"
#include "dbaccess/cb_table.h"
#include "edits/functions/function_support.h"
#include "edits/functions/payer_rows.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Answers rule functions about who pays a claim and which submitter row applies; each handler
// takes its argument text from the call and leaves its answer as text in result. The payer
// handlers check the context first, load the claim's rows with ReadClaimPayerRows and address them
// by position, payer 01 being row 0. The submitter handlers let the edit context fill a
// SubmitterSearch, seek the submitter table from the most specific key down to the default, and
// read one field of the row found. An argument they do not know aborts the call, while a missing
// payer or submitter is an ordinary answer, such as empty text or false.
const char* ClaimAlias() { return EditContext() == kContextInstitutionalClaim ? "BCCLAIM" : "BSCLAIM"; }

// Call this only once the context is known to be a claim: ClaimAlias gives BSCLAIM for everything
// that is not institutional.
std::string ClaimField(const EditCall& call, const char* field, int width) {
  return ArgumentText(call, std::string(ClaimAlias()) + "->" + field, width, true);
}

// Asks whether a payer of the claim's own line of business stands behind the payer under edit.
// With claim LOB AAA, payer 01 of LOB BBB and payer 02 of LOB AAA, the edit on payer 01 gets true.
void MspEditsRequired(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  const std::string claimLob = ClaimField(call, "C_LOB", 3);
  const std::string id = ArgumentText(call, "CP_PAYID", 9, true);
  const std::string lob = ArgumentText(call, "CP_PAYLOB", 3, true);
  const std::string sequence = ArgumentText(call, "CP_PAYSEQ", 2, true);
  result = EditLogical(false);
  // False stands for a payer without an ID, for one that has the claim's own LOB, and for sequence
  // 03, which has no payer after it.
  if (id.empty() || lob == claimLob || (sequence != "01" && sequence != "02")) return;
  ClaimPayerRows payers;
  ReadClaimPayerRows(call, payers);
  auto hasClaimLob = [&](int n) { return payers.rows[n - 1].Present() && payers.rows[n - 1].lob == claimLob; };
  if (sequence == "01") result = EditLogical(hasClaimLob(2) || hasClaimLob(3));
  // For the second payer the claim's LOB must be on payer 03 and not already on payer 01.
  if (sequence == "02") result = EditLogical(!hasClaimLob(1) && hasClaimLob(3));
}

void PayerLineCount(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  ClaimPayerRows payers;
  ReadClaimPayerRows(call, payers);
  int count = 0;
  for (const ClaimPayerRow& row : payers.rows) count += row.Present();
  result = std::to_string(count);
}

// The returned row lies inside the caller's payers, so that object must outlive the reference.
const ClaimPayerRow& AskedPayer(const EditCall& call, ClaimPayerRows& payers) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  std::string word;
  StripQuotes(common::Trim(call.Arguments), word);
  word = UpperText(common::Trim(word));
  if (word != "01" && word != "02" && word != "03") AbortEditFunction();
  ReadClaimPayerRows(call, payers);
  // The check above leaves only 01 to 03, so the second digit maps to index 0 to 2.
  return payers.rows[word[1] - '1'];
}

void PayerLineExists(const EditCall& call, std::string& result) {
  ClaimPayerRows payers;
  result = EditLogical(AskedPayer(call, payers).Present());
}

void GetPayerLineLob(const EditCall& call, std::string& result) {
  ClaimPayerRows payers;
  const ClaimPayerRow& row = AskedPayer(call, payers);
  // A payer that is present but has a blank LOB gives three blanks, which a rule can tell from the
  // empty text of an absent payer.
  QuoteEditLiteral(row.Present() ? PadRight(row.lob, 3) : std::string(), result);
}

void GetClaimPayers(const EditCall& call, std::string& result) {
  RequireContext({kContextInstitutionalClaim, kContextProfessionalClaim});
  const std::string mode = UpperText(common::Trim(call.Arguments));
  const bool sub = mode.starts_with("SUB_"), nonSub = mode.starts_with("NON_SUB_");
  const bool withLob = mode.ends_with("_ID_LOB");
  // The exact list is needed because the prefix and suffix tests alone would let through a word
  // such as SUB_X_ID_LOB.
  if (!(mode == "ALL_ID_ONLY" || mode == "ALL_ID_LOB" || mode == "SUB_ID_ONLY" || mode == "SUB_ID_LOB" ||
        mode == "NON_SUB_ID_ONLY" || mode == "NON_SUB_ID_LOB"))
    AbortEditFunction();
  const std::string submission = ClaimField(call, "C_PAYER_S", 2);
  ClaimPayerRows payers;
  ReadClaimPayerRows(call, payers);
  std::string list;
  for (int i = 0; i < 3; ++i) {
    const ClaimPayerRow& row = payers.rows[i];
    if (!row.Present()) continue;
    const std::string sequence = "0" + std::to_string(i + 1);
    // With C_PAYER_S 02 and three payers, the SUB_ modes list payer 2 and the NON_SUB_ modes list
    // payers 1 and 3. A blank C_PAYER_S matches no sequence, so SUB_ lists nobody and NON_SUB_
    // lists everyone present.
    if ((sub && sequence != submission) || (nonSub && sequence == submission)) continue;
    AppendBarListItem(list, withLob ? row.id + "-" + row.lob : row.id);
  }
  QuoteEditLiteral(list, result);
}

// What one context contributes to the search. The type is the first part of the submitter key, and
// rules points into the shared global lists, so it is not owned here.
struct SubmitterSearch {
  bool eligibility = false;
  bool dental = false;
  std::string type, lob, payerId;  // lob 3, payer 9 as read
  const common::TPrepare5010ControlList* rules = nullptr;
};

void SubmitterOfContext(const EditCall& call, SubmitterSearch& s) {
  const core::GlobalLists& lists = core::globalLists();
  auto read = [&](const char* lobExpression, const char* payerExpression) {
    s.lob = ArgumentText(call, lobExpression, 3, false);
    s.payerId = payerExpression ? ArgumentText(call, payerExpression, 9, false) : std::string();
  };
  auto readEligibility = [&](const char* alias) {
    const std::string a(alias);
    s.lob = ArgumentText(call, a + "->E_LOB", 3, false);
    const std::string code = ArgumentText(call, a + "->E_ISIDCD", 2, true);
    const std::string qualifier = ArgumentText(call, a + "->E_ISIDQ01", 2, true);
    // Other codes or qualifiers leave payerId empty, and the search then rests on the LOB and the
    // default rows.
    if (code == "PR" && (qualifier == "PI" || qualifier == "NI")) s.payerId = ArgumentText(call, a + "->E_ISID01", 9, false);
    s.eligibility = true;
  };
  switch (EditContext()) {
    case 0:
      read("BCCLAIM->C_LOB", "BCCLAIM->C_PAYER_I");
      s.type = "U";
      s.rules = &lists.MasterUB92Prepare5010ControlList;
      break;
    case 4:
      read("BCPROV->P_ID_LOB", "BCPROV->P_ID_PAYER");
      s.type = "U";
      s.rules = &lists.MasterUB92Prepare5010ControlList;
      break;
    case 1:
      read("BSCLAIM->C_LOB", "BSCLAIM->C_PAYER_I");
      s.type = "1";
      s.dental = ArgumentText(call, "BSCLAIM->C_DENTAL", 1, true) == "Y";
      s.rules = &lists.Master1500Prepare5010ControlList;
      break;
    case 5:
      read("BSPROV->P_ID_LOB", "BSPROV->P_ID_PAYER");
      s.type = "1";
      s.dental = ArgumentText(call, "BSPROV->P_DENTAL", 1, true) == "Y";
      s.rules = &lists.Master1500Prepare5010ControlList;
      break;
    case 7:
      read("BSROSTER->R_PAYERLOB", "BSROSTER->R_PAYERID");
      s.type = "1";
      s.rules = &lists.Master1500Prepare5010ControlList;
      break;
    case 11:
    case 13:
      readEligibility("BCELGRQ");
      s.type = "U";
      s.rules = &lists.MasterUB92Prepare5010ControlList270;
      break;
    case 12:
    case 14:
      readEligibility("BSELGRQ");
      s.type = "1";
      s.rules = &lists.Master1500Prepare5010ControlList270;
      break;
    // The contexts handled here are the same ones the callers pass to RequireContext; a new
    // context has to be added in both places.
    default:
      AbortEditFunction();
  }
}

// Positions the table on the governing submitter; false when there is none.
bool SeekSubmitter(ReferenceLookup& submitters, const std::string& type, std::string_view lob, std::string_view payer) {
  // The key is type, LOB in 3 and payer in 9 characters. For LOB ABC and payer 1234567 the order
  // is ABC with 1234567, ABC with 12345, blank LOB with 1234567, blank LOB with 12345, ABC with
  // blank payer, and last both blank. A payer match under the blank LOB therefore wins over the
  // LOB's own general row.
  const std::string l = FitWidth(lob, 3), p = FitWidth(payer, 9);
  const std::string trimmedPayer = common::Trim(payer);
  const std::string blankLob(3, ' '), blankPayer(9, ' ');
  // With five characters or fewer the prefix would only repeat the full payer key.
  const bool longPayer = trimmedPayer.size() >= 6;
  const std::string prefix = longPayer ? FitWidth(trimmedPayer.substr(0, 5), 9) : std::string();
  if (submitters.Seek(type + l + p)) return true;
  if (longPayer && submitters.Seek(type + l + prefix)) return true;
  if (!trimmedPayer.empty() && submitters.Seek(type + blankLob + p)) return true;
  if (longPayer && submitters.Seek(type + blankLob + prefix)) return true;
  if (!common::TrimView(lob).empty() && submitters.Seek(type + l + blankPayer)) return true;
  return submitters.Seek(type + blankLob + blankPayer);
}

// The field of the governing submitter; false when no record is found.
bool SubmitterField(const EditCall& call, std::string_view fieldName, SubmitterSearch& s, std::string& value) {
  RequireContext({0, 1, 4, 5, 7, 11, 12, 13, 14});
  std::string name;
  StripBlanksAndQuotes(fieldName, name);
  name = UpperText(name);
  if (name.empty()) AbortEditFunction();
  SubmitterOfContext(call, s);
  ReferenceLookup submitters(kRefSubmit, "BY_TYLOBPY");
  // An unknown field name is a mistake in the rule and aborts, unlike a missing submitter, which
  // returns false.
  if (d4fieldNumber(submitters->DataHandle(), name.c_str()) <= 0) AbortEditFunction();
  // These two fields are read only from the type's default row, so the seek gets a blank LOB and
  // payer. The search in s keeps the values read from the context.
  const bool defaultOnly = name == "S_SERIAL" || name == "S_FILESEQ";
  if (!SeekSubmitter(submitters, s.type, defaultOnly ? "" : s.lob, defaultOnly ? "" : s.payerId)) return false;
  value = TrimRight(submitters->FieldAsStringRaw(name));
  return true;
}

void GetSubmitterField(const EditCall& call, std::string& result) {
  SubmitterSearch s;
  std::string value;
  if (!SubmitterField(call, call.Arguments, s, value)) value.clear();
  QuoteEditLiteral(value, result);
}

void IsEmcOutputAnsi(const EditCall& call, std::string& result) {
  SubmitterSearch s;
  std::string value;
  const bool found = SubmitterField(call, "S_OUTPUT", s, value);
  // In the eligibility contexts any submitter found counts as ANSI, whatever S_OUTPUT holds.
  result = EditLogical(found && (common::Trim(value) == "A" || s.eligibility));
}

void GetAnsiVersion(const EditCall& call, std::string& result) {
  RequireContext({0, 1, 4, 5, 7, 11, 12, 13, 14});
  // The context is read once ahead of the lookup because the field to ask for depends on it;
  // SubmitterField then fills its own search. Eligibility is tested before dental.
  SubmitterSearch probe;
  SubmitterOfContext(call, probe);
  const char* field = probe.eligibility ? "S_ANSIV270" : probe.dental ? "S_ANSIVDN" : "S_ANSIVER";
  SubmitterSearch s;
  std::string version;
  if (SubmitterField(call, field, s, version)) {
    // Only the first D is dropped, so 12D3 becomes 123.
    if (const std::size_t d = version.find('D'); d != std::string::npos) version.erase(d, 1);
  } else {
    version.clear();
  }
  std::string ruled;
  bool separateFile = false, separateAddenda = false;
  // A dated rule in force today replaces the submitter's version, and it applies even when no
  // submitter row was found, since SubmitterField fills s before it seeks.
  if (s.rules != nullptr && common::FindPrepare5010Control(*s.rules, common::Trim(s.lob), common::Trim(s.payerId),
                                                           s.dental, Today(), ruled, separateFile, separateAddenda))
    version = ruled;
  QuoteEditLiteral(version, result);
}

void Is5010Allowed(const EditCall& call, std::string& result) {
  // The word is compared with its quotes still on, so it has to be written bare.
  const std::string word = UpperText(common::Trim(call.Arguments));
  if (word == "UB92") {
    result = EditLogical(core::settings().AllowUB92Ansi5010Production);
  } else if (word == "1500") {
    result = EditLogical(core::settings().Allow1500Ansi5010Production);
  } else {
    AbortEditFunction();
  }
}

constexpr EditFunctionEntry kSubmitterFunctions[] = {
    {"RWT_MSP_EDITS_REQUIRED", MspEditsRequired},
    {"RWT_PAYER_LINE_COUNT", PayerLineCount},
    {"RWT_PAYER_LINE_EXISTS", PayerLineExists},
    {"RWT_GET_PAYER_LINE_LOB", GetPayerLineLob},
    {"RWT_GET_CLAIM_PAYERS", GetClaimPayers},
    {"RWT_GET_SUBMITTER_FIELD", GetSubmitterField},
    {"RWT_IS_EMC_OUTPUT_ANSI", IsEmcOutputAnsi},
    {"RWT_GET_ANSI_VERSION", GetAnsiVersion},
    {"RWT_IS_5010_ALLOWED", Is5010Allowed},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const EditFunctionEntry> SubmitterFunctions() { return kSubmitterFunctions; }

}  // namespace edits
