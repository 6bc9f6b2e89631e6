/*
 * Settles the qualifiers of provider identifiers and takes out those that must not go out beside
 * an NPI. FillDefaultIdQualifiers works on the identifiers of one name entry. ApplyProviderIdRules
 * works on a whole list: it first retags and drops tax IDs, then passes the list owner by owner to
 * ApplyLegacyIdRules, which uses the role, loop and tax-ID functions to find what counts as
 * legacy. Records are changed in place, and the settings come from IdRuleContext, whose Options
 * and Switches may be null.
 */
#include "libs/profprepare/provider_ids.h"

#include <algorithm>

#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/bar_list.h"
#include "libs/prepcore/legacy_id_rules.h"

namespace profprepare {

using prepcore::RecIdList;

namespace {

bool in(std::string_view value, std::string_view list) { return prepcore::IsInBarList(value, list); }

// The first identifier of the owner with the first of the qualifiers that one has.
prepcore::TRecIDInfoRecord* firstOf(RecIdList& ids, std::string_view owner,
                                    std::initializer_list<std::string_view> qualifiers) {
  // The order of the qualifiers decides, not the place in the list: asked for 24, EI, TJ, an EI at
  // index 0 loses to a 24 at index 3. The pointer goes into the caller's list, so it must not be
  // kept once the list grows or is reordered.
  for (std::string_view q : qualifiers) {
    const int at = prepcore::FindRecIdIndex(ids, owner, q);
    if (at >= 0) return &ids[static_cast<std::size_t>(at)];
  }
  return nullptr;
}

bool hasAny(const RecIdList& ids, std::string_view owner, std::initializer_list<std::string_view> qualifiers) {
  for (std::string_view q : qualifiers)
    if (prepcore::FindRecIdIndex(ids, owner, q) >= 0) return true;
  return false;
}

// At most one identifier goes per call: with both a 34 and an SY held, the 34 is dropped and the
// SY stays.
void dropFirst(RecIdList& ids, std::string_view owner, std::initializer_list<std::string_view> qualifiers) {
  if (auto* id = firstOf(ids, owner, qualifiers)) prepcore::DropRecId(*id);
}

bool isMedicare(std::string_view lob) { return lob == "MCB" || lob == "MEB"; }

}  // namespace

std::string GetDefaultIdQualifier(std::string_view lobText, std::string_view code) {
  const std::string lob = common::Trim(lobText);
  // Receiver exceptions come before the general rules. A pair not named here falls through: 00820
  // with BS still gives 1B, while DSC at another receiver ends in the empty result, which the
  // caller has to handle.
  if (code == "00820") {
    if (lob == "DSC" || lob == "VSI") return "G2";
    if (lob == "WCP") return "0B";
  }
  if (code == "00951" && lob == "VA") return "1H";
  if (lob == "BS" || lob == "HMO" || lob == "HME") return "1B";
  if (isMedicare(lob)) return "1C";
  if (lob == "MCD") return "1D";
  if (lob == "CHA" || lob == "TRI") return "1H";
  if (lob == "COM") return "G2";
  return {};
}

void FillDefaultIdQualifiers(prepcore::TRecNameInfoRecord& entry, const IdRuleContext& ctx) {
  const std::string_view code = ctx.IntermediaryCode, lob = ctx.Lob;
  const bool blue = lob == "BS" || lob == "HMO" || lob == "HME";
  for (prepcore::TRecIDInfoRecord& id : entry.Ids) {
    std::string& q = id.Qualifier;
    const std::string_view owner = id.OwnerType;
    // The receiver rules fill only an empty qualifier, so one that came with the identifier
    // outlasts them.
    if (owner == "REFC" || owner == "REFL") {
      if (in(code, "00590|09102|09202|09302")) {
        if (q.empty() && blue) q = "1B";
      } else if (code == "00870") {
        if (q.empty() && lob == "BS") q = "N5";
      } else if (code == "DMA73" || code == "NCX14" || in(code, "00640|88848|88849|88851|88853|88856")) {
        if (q.empty() && lob == "MCD") q = "1D";
      }
      if (q.empty() && ctx.On<"Force_Refer_Prov_ID_Type_To_Upin">()) q = "1G";
      // The only step that also replaces a qualifier already set: on a dental claim below level 2,
      // 1G becomes 1E, even the 1G just forced above. It must run before the fallback below, which
      // would no longer leave an empty qualifier to find.
      if (ctx.ClaimFormatCode == "200" && ctx.Level < 2 && (q == "1G" || q.empty())) q = "1E";
    } else if (owner == "FACC" || owner == "FACL") {
      if (in(code, "00590|09102|09202|09302")) {
        if (q.empty() && blue) q = "1B";
      } else if (code == "DMA73" || code == "NCX14") {
        if (q.empty() && lob == "MCD") q = "1D";
      }
    } else if (owner == "PSSL") {
      if (code == "00760" && lob == "BS" && q.empty()) q = "1B";
    }
    // Owners without a branch above get their qualifier here too. The UPIN shape wins over the
    // line of business, and 1G closes the gap when no default exists, so no identifier leaves the
    // loop unqualified.
    if (q.empty()) {
      if (common::flatfile::IsUpinPattern(id.Id)) {
        q = "1G";
      } else {
        q = GetDefaultIdQualifier(lob, code);
        if (q.empty()) q = "1G";
      }
    }
  }
}

bool IsLegacyIdQualifier(std::string_view qualifier, const IdRuleContext& ctx) {
  return prepcore::IsLegacyIdQualifier(qualifier, ctx.AnsiOutput && ctx.Level >= 2);
}

std::string FormatTaxIdSeparator(std::string_view id, std::string_view qualifier,
                                 const prepcore::PrepareOptions& options) {
  using common::flatfile::TaxIdKind;
  // Most lines' rendering providers have none.
  if (id.empty()) return {};
  const std::string_view trimmed = common::TrimView(id);
  // A tax ID that already has a hyphen goes back untouched, so none is put in twice. Blanks around
  // the ID are lost only when a separator is inserted; the other paths return the text as it came.
  if (trimmed.empty() || trimmed.find('-') != std::string_view::npos) return std::string(id);
  const TaxIdKind kind = common::flatfile::TaxIdKindOf(qualifier);
  if ((kind == TaxIdKind::Employer && options.On<"Ansi_Force_Separator_Fed_Tax_EIN">()) ||
      (kind == TaxIdKind::SocialSecurity && options.On<"Ansi_Force_Separator_Fed_Tax_SSN">()))
    return common::flatfile::InsertTaxIdSeparator(trimmed, kind);
  return std::string(id);
}

// A loop does not identify a role: 14 and 15 share 2420F, and 10 and 16 share 2420B. Roles 6, 7,
// 11 and 12 depend on the version or format: role 6 is 2310D at level 1 but 2310C from level 2. An
// unknown role gives an empty loop.
std::string GetAnsiLoopId(int role, int level, std::string_view format) {
  const bool v5010 = level >= 2, dental = format == "200";
  switch (role) {
    case 1: return "2010AA";
    case 2: return "2010AB";
    case 3: return "2010BB";
    case 4: return "2310A";
    case 5: return "2310AP";
    case 6: return v5010 ? "2310C" : "2310D";
    case 7: return v5010 && !dental ? "2310D" : "2310E";
    case 8: return "2310D";
    case 9: return "2420A";
    case 10: return "2420B";
    case 11: return v5010 && dental ? "2420D" : "2420C";
    case 12: return v5010 && dental ? "2420C" : "2420D";
    case 13: return "2420E";
    case 14: return "2420F";
    case 15: return "2420F";
    case 16: return "2420B";
    default: return {};
  }
}

int RoleOfNameType(std::string_view type) {
  // The position is the role number less 4, so the order must match the cases of GetAnsiLoopId:
  // FACL at index 7 is role 11, loop 2420C or 2420D. Roles 1 to 3 have no name type here.
  static constexpr std::string_view kTypes[] = {"REFC", "RF2C", "FACC", "SUPC", "ASTC", "RNDL", "PSSL",
                                                "FACL", "SUPL", "ORDL", "REFL", "RF2L", "ASTL"};
  for (std::size_t i = 0; i < std::size(kTypes); ++i)
    if (kTypes[i] == type) return static_cast<int>(i) + 4;
  return 0;
}

bool IsPrimaryRole(int role, const IdRuleContext& ctx) {
  if (role == 1 || role == 2 || role == 9) return true;
  return role == 13 && ctx.On<"Treat_Cmn_Ordering_As_Primary_Provider">() && ctx.ClaimHasCmn;
}

bool IsTaxIdLegacyForPayer(std::string_view qualifier, std::string_view lob, std::string_view payer,
                           std::string_view code, bool taxIdsAreLegacy, std::string_view handlingList, int role,
                           int level, const IdRuleContext& ctx) {
  const bool primary = IsPrimaryRole(role, ctx);
  // Role 13 is either primary or secondary, depending on the option and the claim. Roles 0 and 3
  // are neither, so both flags go out false for them.
  const bool secondary = (role >= 4 && role <= 16 && role != 9 && role != 13) || (role == 13 && !primary);
  const std::string loop = GetAnsiLoopId(role, level, ctx.ClaimFormatCode);
  const std::string empty;
  const prepcore::TaxIdLegacyQuery query{
      qualifier, lob, payer, code, taxIdsAreLegacy, handlingList, loop, primary, secondary,
      ctx.Options != nullptr ? ctx.Options->Text("Ansi_Tax_Id_Is_Legacy_List") : empty,
      ctx.Options != nullptr ? ctx.Options->Text("Ansi_Tax_Id_Is_Not_Legacy_List") : empty};
  return prepcore::IsTaxIdLegacyForPayer(query);
}

void ApplyLegacyIdRules(std::string_view owner, bool primary, RecIdList& ids, const IdRuleContext& ctx) {
  // Every rule below touches only the owner's identifiers; most lists hold
  // those of one owner while each owner of the list is asked.
  if (std::none_of(ids.begin(), ids.end(), [&](const prepcore::TRecIDInfoRecord& id) { return id.OwnerType == owner; }))
    return;
  static const prepcore::NpiReportingSwitches kNone;
  // Without switches the default-made set stands in, so the code below needs no null test.
  const prepcore::NpiReportingSwitches& s = ctx.Switches != nullptr ? *ctx.Switches : kNone;
  const bool maskWith = primary ? s.PrimaryMaskWithNpi : s.SecondaryMaskWithNpi;
  const bool maskWithout = primary ? s.PrimaryMaskWithoutNpi : s.SecondaryMaskWithoutNpi;
  const std::string_view code = ctx.IntermediaryCode;
  if (maskWith || maskWithout) {
    const int role = RoleOfNameType(owner);
    std::array<std::string, 3> payerQualifiers;
    // Slots not asked for keep an empty qualifier. With lines BS, MCB and COM and a receiver
    // without exceptions, all payers give 1B, 1C and G2; with the option off and submission slot
    // 2, only the 1C is filled in.
    const bool allPayers = ctx.Options == nullptr || ctx.On<"Ansi_Suppress_Legacy_For_All_Claim_Payers">();
    for (int slot = 1; slot <= 3; ++slot)
      if (allPayers || slot == ctx.SubmissionSlot)
        payerQualifiers[slot - 1] = GetDefaultIdQualifier(ctx.PayerSlotLobs[slot - 1], code);
    const bool hasNpi = prepcore::FindRecIdIndex(ids, owner, "XX") >= 0;
    // Each switch covers one case only: maskWith needs an XX identifier for this owner,
    // maskWithout needs there to be none.
    if ((maskWith && hasNpi) || (maskWithout && !hasNpi)) {
      const std::string loop = GetAnsiLoopId(role, ctx.Level, ctx.ClaimFormatCode);
      prepcore::MaskLegacyIds(ids, {owner, s.LegacyIdHandling, loop, primary, ctx.AnsiOutput && ctx.Level >= 2,
                                    payerQualifiers});
      if (code == "00870") dropFirst(ids, owner, {"N5"});
      if (maskWith && hasNpi) {
        // EI and TJ are judged as if they were 24, and SY below as 34. This step needs an NPI, so
        // masking without one does not reach it.
        if (auto* id = firstOf(ids, owner, {"24", "EI", "TJ"});
            id != nullptr && IsTaxIdLegacyForPayer("24", ctx.Lob, ctx.Payer, code, s.TaxIdsAreLegacy,
                                                   s.LegacyIdHandling, role, ctx.Level, ctx))
          prepcore::DropRecId(*id);
        if (auto* id = firstOf(ids, owner, {"34", "SY"});
            id != nullptr && IsTaxIdLegacyForPayer("34", ctx.Lob, ctx.Payer, code, s.TaxIdsAreLegacy,
                                                   s.LegacyIdHandling, role, ctx.Level, ctx))
          prepcore::DropRecId(*id);
      }
    }
  }
  // These renames do not depend on the mask switches. They come after masking, which therefore
  // still sees the original qualifier and not G2.
  if (code == "00720" && ctx.Lob == "BS") {
    if (auto* id = firstOf(ids, owner, {"1B"})) id->Qualifier = "G2";
  } else if (code == "AVAMN" || code == "AVCMN") {
    if (auto* id = firstOf(ids, owner, {"1A", "1B", "1C", "1D", "1G", "1H"})) id->Qualifier = "G2";
  }
}

void ApplyProviderIdRules(RecIdList& ids, const IdRuleContext& ctx) {
  if (ids.empty()) return;  // every rule acts on identifiers held
  // Runs before the other rules, which then see the new qualifier: a FACC with XX and 34 has its
  // 34 turned into TJ, and the Medicare steps below no longer find a 34 to drop. An owner that
  // already has a TJ is left alone.
  if (ctx.On<"Force_Alternate_Tax_ID_Type_With_NPI">())
    for (std::string_view t : {"FACC", "FACL"})
      if (hasAny(ids, t, {"XX"}) && !hasAny(ids, t, {"TJ"}))
        if (auto* id = firstOf(ids, t, {"24", "EI", "34", "SY"})) id->Qualifier = "TJ";
  if (isMedicare(ctx.Lob)) {
    // The 34 or SY goes only if an NPI or employer number remains to identify the provider; the
    // next option drops it without that condition, for other owners.
    if (ctx.On<"Ignore_Medicare_SSN_with_NPI_or_EIN">())
      for (std::string_view t : {"REFC", "RF2C", "FACC", "ASTC", "PSSL", "FACL"})
        if (hasAny(ids, t, {"XX", "24", "EI"})) dropFirst(ids, t, {"34", "SY"});
    if (ctx.On<"Ignore_Medicare_SSN_in_NM1_and_REF">())
      for (std::string_view t : {"SUPC", "SUPL", "ORDL", "REFL", "RF2L", "ASTL"}) dropFirst(ids, t, {"34", "SY"});
  }
  // RNDL is in none of the lists of this function, so its identifiers pass through unchanged.
  for (std::string_view t : {"REFC", "RF2C", "FACC", "SUPC", "ASTC", "PSSL", "FACL", "SUPL"})
    ApplyLegacyIdRules(t, false, ids, ctx);
  // ORDL stands apart because its primary flag varies with the claim; it selects the primary or
  // the secondary mask switches.
  ApplyLegacyIdRules("ORDL", IsPrimaryRole(13, ctx), ids, ctx);
  for (std::string_view t : {"REFL", "RF2L", "ASTL"}) ApplyLegacyIdRules(t, false, ids, ctx);
}

}  // namespace profprepare
