/*
 * Settles by text lookup which identifiers count as legacy, keeping no state between calls. Tax ID
 * qualifiers get a yes or no from the LOB/payer lists and the handling list; MaskLegacyIds skips
 * those same qualifiers and drops others in place. Both ask the handling list for a report and a
 * suppress match, but rank the two differently.
 */
#include "libs/prepcore/legacy_id_rules.h"

#include "common/text_util.h"
#include "libs/prepcore/option_lists.h"

namespace prepcore {

namespace {

// Only the list is upper-cased, so `framed` must arrive in upper case or it cannot match.
bool framedIn(std::string_view list, std::string_view framed) {
  return common::UpperCase(list).find(framed) != std::string::npos;
}

// "|L|P|", "|L|" + the payer's first five + "|" (longer payers), "|L||".
bool lobPayerListed(std::string_view list, const std::string& lob, const std::string& payer) {
  if (list.empty()) return false;
  if (framedIn(list, "|" + lob + "|" + payer + "|")) return true;
  // Payer "ABCDE12" under LOB "MC" also matches an entry "|MC|ABCDE|"; a payer of five characters
  // or fewer was fully tested above.
  if (payer.size() > 5 && framedIn(list, "|" + lob + "|" + payer.substr(0, 5) + "|")) return true;
  return framedIn(list, "|" + lob + "||");
}

}  // namespace

bool IsLegacyIdQualifier(std::string_view qualifier, bool level5010, std::string_view list) {
  const std::string q = common::Trim(qualifier);
  // An empty qualifier would search for "||", hence the test before the find.
  return level5010 && !q.empty() && list.find("|" + q + "|") != std::string_view::npos;
}

bool IsTaxIdQualifier(std::string_view q) {
  return q == "24" || q == "34" || q == "EI" || q == "SY" || q == "E" || q == "S";
}

bool IsTaxIdLegacyForPayer(const TaxIdLegacyQuery& query) {
  const std::string_view q = query.Qualifier;
  if (!IsTaxIdQualifier(q)) return false;
  const std::string lob = common::UpperCase(common::Trim(query.Lob));
  const std::string payer = common::UpperCase(common::Trim(query.Payer));
  // Six qualifiers fold into two handling list kinds: "E" is looked up as "EI", "34" as "SY".
  const char* kind = q == "24" || q == "EI" || q == "E" ? "EI" : "SY";
  const bool legacy = query.TaxIdsAreLegacy || lobPayerListed(query.LegacyList, lob, payer);
  const bool notLegacy = lobPayerListed(query.NotLegacyList, lob, payer);
  const bool report = MatchOptionList(query.HandlingList, kind, query.LoopId, query.Primary, query.Secondary);
  const bool suppress = MatchOptionListAlt(query.HandlingList, kind, query.LoopId, query.Primary, query.Secondary);
  const std::string code = common::Trim(query.IntermediaryCode);
  // These codes need no legacy or suppress match, yet a not-legacy or report match still wins.
  if (code == "AVAIL" || code == "AVCON" || code == "AVCMN" || code == "AVAMN") return !(notLegacy || report);
  return (legacy || suppress) && !(notLegacy || report);
}

void MaskLegacyIds(RecIdList& ids, const LegacyMaskQuery& query) {
  for (TRecIDInfoRecord& id : ids) {
    if (id.OwnerType != query.Owner || IsTaxIdQualifier(id.Qualifier)) continue;
    const bool report = MatchOptionList(query.HandlingList, id.Qualifier, query.LoopId, query.Primary, !query.Primary);
    const bool suppress =
        MatchOptionListAlt(query.HandlingList, id.Qualifier, query.LoopId, query.Primary, !query.Primary);
    // Suppress wins over report here, the reverse of the tax ID rule.
    bool drop = suppress;
    if (!drop && !report) {
      bool payerQualifier = false;
      for (const std::string& p : query.PayerQualifiers)
        if (!p.empty() && p == id.Qualifier) payerQualifier = true;
      drop = payerQualifier || id.Qualifier == "1G" ||
             IsLegacyIdQualifier(id.Qualifier, query.Level5010, query.LegacyQualifiers);
    }
    if (drop) DropRecId(id);
  }
}

}  // namespace prepcore
