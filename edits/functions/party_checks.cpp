// Whether the parties a document names exist and fit: patient, payer by
// usage and context, provider, group membership, physician, NPI and UPIN
// form, and the medigap payer behind Medicare Part B.
#include <cstdio>

#include "common/npi_check.h"
#include "common/text_util.h"
#include "dbaccess/cb_table.h"
#include "edits/document_handles.h"
#include "edits/edit_session.h"
#include "edits/functions/function_support.h"
#include "edits/functions/payer_rows.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Returns nothing, so a check can set its result and leave in one statement with "return
// Answer(...)".
void Answer(std::string& result, bool value) { result = EditLogical(value); }

// Upper-cased, cut at the first two plain commas; the third part is what
// follows the second comma.
struct ThreeParts {
  std::string first, second, third;
  bool hasThird = false;
};
ThreeParts SplitThree(std::string_view arguments) {
  // The whole argument text is upper-cased before the cuts, quoted literals included, so the usage
  // letters may be written in either case.
  const std::string text = UpperText(arguments);
  ThreeParts parts;
  const CommaCut a = CutAtComma(text);
  parts.first = a.first;
  if (!a.hadComma) return parts;
  const CommaCut b = CutAtComma(a.rest);
  parts.second = b.first;
  if (b.hadComma) {
    parts.third = common::Trim(b.rest);
    // Set by the second comma alone. "A,B," has an empty third part that is still present, and the
    // callers' usage checks then abort.
    parts.hasThird = true;
  }
  return parts;
}

void IsValidPatient(const EditCall& call, std::string& result) {
  // Trailing blanks are dropped and the number is padded back to 20 characters, so a short patient
  // number fills the width of the key.
  const std::string pcn = TrimRight(ArgumentText(call, call.Arguments, 20, false));
  Answer(result, ReferenceKeyExists(kRefPatient, "BY_PCN", PadRight(pcn, 20)));
}

void IsValidPayer(const EditCall& call, std::string& result) {
  const ThreeParts parts = SplitThree(call.Arguments);
  if (parts.first.empty() || parts.second.empty()) AbortEditFunction();
  if (parts.hasThird && parts.third != "U" && parts.third != "H" && parts.third != "B") AbortEditFunction();
  const std::string payerId = TrimRight(ArgumentText(call, parts.first, 9, false));
  const std::string lob = ArgumentText(call, parts.second, 3, false);
  std::vector<std::string> codes;
  std::string disqualifying;
  // The context picks the lines of business a payer may belong to and the usage letter that rules
  // a payer row out. Cases 2, 3 and 8 belong to neither side and rule out no usage; a context not
  // listed answers false.
  switch (EditContext()) {
    case 0: case 4: case 6: case 9: case 10: case 11: case 13:
      LobCodesOfSide(ClaimSide::Institutional, false, false, codes);
      disqualifying = "H";
      break;
    case 1: case 12: case 14:
      LobCodesOfSide(ClaimSide::Professional, true, false, codes);
      disqualifying = "U";
      break;
    case 5: case 7:
      LobCodesOfSide(ClaimSide::Professional, false, false, codes);
      disqualifying = "U";
      break;
    case 2: case 3: case 8:
      LobCodesOfSide(ClaimSide::None, false, true, codes);
      break;
    default:
      return Answer(result, false);
  }
  const bool both = parts.hasThird && parts.third == "B";
  // An explicit usage overrides the context's choice: asking for "U" rules out "H" rows and asking
  // for "H" rules out "U" rows. "B" clears the letter, because it has a stricter test of its own
  // in the loop.
  if (parts.hasThird && !both) disqualifying = parts.third == "U" ? "H" : "U";
  if (both) disqualifying.clear();
  // A line of business foreign to the context's side fails here, before the payer table is
  // fetched.
  if (!ListHoldsText(codes, common::Trim(lob))) return Answer(result, false);
  ReferenceLookup payers(kRefPayer, "BY_IDLOB");
  // Two fixed-width parts, 9 and 3 characters: payer 12345 with MCB gives "12345", four blanks and
  // "MCB". Without the padding, the id and the line of business would run together.
  const std::string key = PadRight(payerId, 9) + PadRight(lob, 3);
  if (!payers.Seek(key)) return Answer(result, false);
  // Several rows can share an id and line of business with different usages, so the walk goes on
  // until the key changes or one row is accepted. Deleted rows are passed over.
  for (; !payers->Eof(); payers->Skip(1)) {
    if (PadRight(payers->FieldAsStringRaw("PAYID"), 9) + PadRight(payers->FieldAsStringRaw("PAYLOB"), 3) != key) break;
    if (d4deleted(payers->DataHandle())) continue;
    const std::string usage = common::Trim(payers->FieldAsStringRaw("PAYUSAGE"));
    // For "B" the row must be blank or "B". Otherwise any usage but the ruled-out one passes: a
    // request for "U" accepts "U", "B" and blank rows and refuses "H".
    const bool accepted = both ? (usage.empty() || usage == "B") : disqualifying.empty() || usage != disqualifying;
    if (accepted) return Answer(result, true);
  }
  Answer(result, false);
}

bool ProfessionalContext() {
  const int c = EditContext();
  return c == 1 || c == 5 || c == 7 || c == 12 || c == 14;
}

void IsValidProvider(const EditCall& call, std::string& result) {
  const ThreeParts parts = SplitThree(call.Arguments);
  if (parts.first.empty() || parts.second.empty()) AbortEditFunction();
  if (parts.hasThird && parts.third != "U" && parts.third != "H") AbortEditFunction();
  const std::string lob = ArgumentText(call, parts.first, 3, false);
  const int recSeq = EvalArgumentInteger(call.Record, parts.second);
  // Either an explicit "H" or a professional context selects the kRefBSProv table. A "U" does not
  // override a professional context; it has effect only as the default elsewhere.
  const int kind = (parts.third == "H" || ProfessionalContext()) ? kRefBSProv : kRefBCProv;
  ReferenceLookup providers(kind, "P_RECSEQ");
  // The record number finds the provider, and the row must also carry the line of business asked
  // for; a number that exists under another one answers false.
  Answer(result, providers.Seek(std::to_string(recSeq)) && providers->FieldAsStringRaw("P_ID_LOB") == lob);
}

void ProviderIsMember(const EditCall& call, std::string& result) {
  const CommaCut cut = CutAtComma(call.Arguments);
  const std::string second = common::Trim(cut.rest);
  if (cut.first.empty() || second.empty()) AbortEditFunction();
  RequireContext({kContextProfessionalClaim, kContextProfessionalProvider, kContextPatient});
  const int first = EvalArgumentInteger(call.Record, cut.first);
  const int other = EvalArgumentInteger(call.Record, second);
  ReferenceLookup providers(kRefBSProv, "P_RECSEQ");
  if (!providers.Seek(std::to_string(first))) return Answer(result, false);
  // The group must be saved before the second seek, because both seeks move the same table and the
  // first provider's row is then no longer current.
  const int group = providers->FieldAsInteger("P_GROUPREF");
  Answer(result, providers.Seek(std::to_string(other)) && providers->FieldAsInteger("P_GROUPREF") == group);
}

void IsValidUpin(const EditCall& call, std::string& result) {
  const std::string upin = ArgumentText(call, call.Arguments, 16, true);
  ReferenceLookup physicians(kRefUpin, "BYUPIN");
  // The key width is read from the table's own field, so the number is padded or cut to whatever
  // length the table was built with.
  const FIELD4 field = d4field(physicians->DataHandle(), "UPIN");
  if (field == 0) AbortEditFunction();
  Answer(result, physicians.Seek(FitWidth(upin, f4len(field))));
}

void IsValidNpi(const EditCall& call, std::string& result) {
  const std::string npi = ArgumentText(call, call.Arguments, 15, true);
  // The length is tested first, so the number check runs only on exactly ten characters.
  Answer(result, npi.size() == 10 && common::IsValidNPI(npi));
}

// One to three capital letters, then digits up to a total of six: "A12345" and "ABC123" pass,
// while "ABCD12" and "123456" fail. Lower-case letters fail too, since nothing here converts them.
bool UpinFormOk(std::string_view upin) {
  if (upin.size() != 6) return false;
  std::size_t letters = 0;
  while (letters < upin.size() && upin[letters] >= 'A' && upin[letters] <= 'Z') ++letters;
  if (letters < 1 || letters > 3) return false;
  for (std::size_t i = letters; i < upin.size(); ++i) {
    if (upin[i] < '0' || upin[i] > '9') return false;
  }
  return true;
}

void IsValidUpinFormat(const EditCall& call, std::string& result) {
  Answer(result, UpinFormOk(ArgumentText(call, call.Arguments, 16, true)));
}

void IsValidMedigapPayer(const EditCall& call, std::string& result) {
  if (common::TrimView(call.Arguments).empty()) AbortEditFunction();
  RequireContext({kContextProfessionalClaim});
  const std::string sequence = ArgumentText(call, call.Arguments, 2, false);
  if (sequence != "01" && sequence != "02" && sequence != "03") AbortEditFunction();
  // The first payer has none before it, so it cannot follow Medicare Part B and the claim's payer
  // rows need not be read.
  if (sequence == "01") return Answer(result, false);
  const std::string submission = ArgumentText(call, "BSCLAIM->C_PAYER_I", 9, true);
  ClaimPayerRows payers;
  ReadClaimPayerRows(call, payers);
  // The second character gives the payer's place, counted from 1, while the rows count from 0.
  // Sequence "03" gives 3: rows[2] must be the "GAP" payer, and rows[0] and rows[1] are searched.
  const int n = sequence[1] - '0';
  if (payers.rows[n - 1].lob != "GAP") return Answer(result, false);
  for (int earlier = 1; earlier < n; ++earlier) {
    const ClaimPayerRow& row = payers.rows[earlier - 1];
    // An earlier "MCB" row is not enough by itself; its id must also equal the payer id on the
    // claim.
    if (row.lob == "MCB" && row.id == submission) return Answer(result, true);
  }
  Answer(result, false);
}

constexpr EditFunctionEntry kPartyCheckFunctions[] = {
    {"RWT_IS_VALID_PATIENT", IsValidPatient},
    {"RWT_IS_VALID_PAYER", IsValidPayer},
    {"RWT_IS_VALID_PROVIDER", IsValidProvider},
    {"RWT_PROVIDER_IS_MEMBER", ProviderIsMember},
    {"RWT_IS_VALID_UPIN", IsValidUpin},
    {"RWT_IS_VALID_NPI", IsValidNpi},
    {"RWT_IS_VALID_UPIN_FORMAT", IsValidUpinFormat},
    {"RWT_IS_VALID_MEDIGAP_PAYER", IsValidMedigapPayer},
};

}  // namespace

std::span<const EditFunctionEntry> PartyCheckFunctions() { return kPartyCheckFunctions; }

}  // namespace edits
