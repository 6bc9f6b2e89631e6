/*
 * Builds the header records of one provider batch: BA0, BA1 unless the receiver goes without it,
 * and BA2 for ANSI output. Identifiers, tax ID and names are settled first by receiver code, line
 * of business and payer, then written at fixed positions, with ANSI fields appended behind the
 * shared ones. One set of masking rules decides by loop which older identifiers are withheld. The
 * identifier slots belong to the caller and are changed in place, so masking must come before BA0
 * reads them, and the caller sees the result.
 */
#include "libs/profprepare/batch_records.h"

#include <array>
#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/legacy_id_rules.h"
#include "libs/prepcore/option_lists.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {

namespace {

using common::flatfile::KeepPrintableText;
using common::flatfile::PadOrCutText;

std::string trimmed(const std::string& text) { return KeepPrintableText(text); }
bool blank(const std::string& text) { return trimmed(text).empty(); }

// Fills with zeros from the left: 42 in width 4 gives "0042". A longer number isn't cut here, and
// the width must stay below the buffer's 24.
std::string digits(int value, int width) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// Does the payer begin with one of the "|" listed prefixes? An empty list takes any payer.
bool payerBegins(std::string_view payer, std::string_view prefixes) {
  if (prefixes.empty()) return true;
  while (!prefixes.empty()) {
    const std::size_t bar = prefixes.find('|');
    const std::string_view prefix = prefixes.substr(0, bar);
    // Empty entries are skipped, since an empty prefix would match every payer. "10001" takes
    // "100012" but not "1000".
    if (!prefix.empty() && payer.substr(0, prefix.size()) == prefix) return true;
    if (bar == std::string_view::npos) break;
    prefixes.remove_prefix(bar + 1);
  }
  return false;
}

// Is the payer one of the "|" listed payers, or does it begin with one of
// the listed prefixes? Two empty lists take any payer.
bool payerMatches(std::string_view payer, std::string_view exact, std::string_view prefixes) {
  if (exact.empty() && prefixes.empty()) return true;
  if (!exact.empty() && InList(common::TrimView(payer), exact)) return true;
  // The test for an empty prefix list is needed: payerBegins takes such a list as any payer, which
  // would undo a failed exact test.
  return !prefixes.empty() && payerBegins(payer, prefixes);
}

// A group receiver code by receiver, line of business and payer (the
// exact payers, or those beginning with a prefix).
struct GroupReceiverRule {
  std::string_view codes;
  int minOrdinal;
  // An empty lob fits every line of business. An empty value still ends the search and leaves the
  // receiver as it was.
  std::string_view lob, payers, payerPrefixes, value;
};
// The first match wins, so general rows must follow the special ones of their codes: for 00150
// with COM, payer 00023 or one beginning with 31478 gives PHP, and other payers reach EDIM.
constexpr std::array kGroupReceiverRules{
    GroupReceiverRule{"00720", 0, "", "", "", "107039"},
    GroupReceiverRule{kListE, 0, "", "", "", "030240928"},
    GroupReceiverRule{"00150|00650", 2, "BS", "47163", "", "BCBSKS"},
    GroupReceiverRule{"00150|00650", 2, "BS", "47171", "", "BCBSKC"},
    GroupReceiverRule{"00150|00650", 2, "BS", "00301|00800|00801|55204", "", "HNNY"},
    GroupReceiverRule{"00150|00650", 2, "COM", "00023", "31478", "PHP"},
    GroupReceiverRule{"00150|00650", 2, "COM", "", "", "EDIM"},
    GroupReceiverRule{"00150|00650", 2, "", "", "", ""},
    GroupReceiverRule{"00820", 2, "BS", "", "00820", "0055"},
    GroupReceiverRule{"00820", 2, "BS", "", "00960", "0056"},
    GroupReceiverRule{"00820", 2, "", "", "", ""},
    GroupReceiverRule{"ABAPC", 0, "", "", "", "MDOL837"},
};

// Receivers whose Medicaid claims of some payers force the taxonomy code.
struct PayerFlagRule {
  // The payers are prefixes here, not exact payers as in GroupReceiverRule.
  std::string_view codes, lob, payers;
};
constexpr std::array kForceTaxonomyRules{
    PayerFlagRule{"00870", "MCD", "10001"},
    PayerFlagRule{"00820", "MCD", "18049"},
    PayerFlagRule{"00720|AVAMN|AVCMN", "MCD", "DPWMN|SKMN0"},
};

constexpr std::string_view kG2Qualifiers = "1A|1B|1C|1D|1G|1H|G2";
// Not the same as kG2Qualifiers: this list has 1E and lacks 1G. It picks the number sent as G2
// secondary identifier, while the other lists what adjust renames.
constexpr std::string_view kSecondaryQualifiers = "1A|1B|1C|1D|1E|1H|G2";

// Decides which older identifiers are withheld. The drop tests need the qualifier in its original
// form, so adjust has to come after them.
struct Masking {
  const BatchInput& in;
  bool level5010;
  std::string idQualifier;

  bool forcedIn(std::string_view q, std::string_view loop) const {
    return prepcore::MatchOptionList(in.Switches->LegacyIdHandling, q, loop, false, true);
  }
  bool forcedOut(std::string_view q, std::string_view loop) const {
    return prepcore::MatchOptionListAlt(in.Switches->LegacyIdHandling, q, loop, false, true);
  }
  bool legacy(std::string_view q) const { return prepcore::IsLegacyIdQualifier(q, level5010); }
  // ForceLegacy ends masking altogether. Otherwise a given NPI needs the caller's switch and a
  // blank one needs PrimaryMaskWithoutNpi.
  bool active(bool maskSwitch, const std::string& npi) const {
    if (in.Provider->ForceLegacy == "Y") return false;
    return (maskSwitch && !blank(npi)) || (in.Switches->PrimaryMaskWithoutNpi && blank(npi));
  }
  bool billingActive() const { return active(in.Switches->MaskBillingLegacy, in.Provider->Npi); }
  // Provider numbers.
  bool dropsNumber(const std::string& q) const {
    // A forced-out qualifier goes in any case; forcing in rescues just one that would go for being
    // the provider's own or legacy.
    return billingActive() &&
           (forcedOut(q, "2010AA") || ((q == idQualifier || legacy(q)) && !forcedIn(q, "2010AA")));
  }
  // ANSI identifiers, claim LOB slot, secondary identifiers.
  bool dropsAnsi(const std::string& q, std::string_view loop, bool isActive) const {
    // The caller passes the active state because the pay-to provider has its own NPI and switch.
    // Besides legacy qualifiers, 1G and the default for this receiver and line of business go
    // unless forced in for the loop.
    return isActive && (forcedOut(q, loop) ||
                        ((q == GetDefaultIdQualifier(in.Lob, in.Code) || q == "1G" || legacy(q)) && !forcedIn(q, loop)));
  }
  std::string adjust(std::string q) const {
    if (in.Code == "00720" && in.Lob == "BS" && q == "1B") return "G2";
    if ((in.Code == "AVAMN" || in.Code == "AVCMN") && InList(q, kG2Qualifiers)) return "G2";
    return q;
  }
};

struct Id {
  std::string number, qualifier;
};

void dropIf(Id& id, bool drop) {
  if (drop) id = {};
}

}  // namespace

BatchRecords BuildBatchRecords(BatchInput& in) {
  const TProviderInfoRecord& p = *in.Provider;
  ProviderIdSlots& slots = *in.Slots;
  const prepcore::TSubmitterInfoRecord& s = *in.Submitter;
  const bool ansi = in.AnsiOutput;
  const int ordinal = s.AnsiVersionOrdinal;
  const bool commY = in.Comm && in.Comm->Found && in.Comm->LocalValue1 == "Y";
  const auto code = [&](std::string_view list) { return InList(in.Code, list); };
  const auto on = [&](std::string_view key) { return in.Options->On(key); };
  Masking mask{in, ansi && ordinal >= 2, trimmed(p.IdQualifier)};
  BatchRecords out;

  // EMC provider ID.
  out.EmcId = trimmed(p.ProviderId);
  out.EmcQualifier = trimmed(p.IdQualifier);
  if (in.Code == "00870" && !ansi) out.EmcId = trimmed(in.SectionSubmitterId);
  if (in.Code == "00803" && in.Lob == "COM") {
    // Copied before the slots are masked below, so masking doesn't blank this identifier.
    out.EmcId = slots.BlueShield;
    out.EmcQualifier = slots.BlueShieldQualifier;
  }
  out.BatchType = in.ClaimFormatCode;
  out.BatchNumber = in.BatchNumber;
  // Six characters by receiver: the payer's local value, blanks, or the serial number with zeros,
  // so that 123 gives "000123".
  if (in.Code == "00430") out.BatchId = PadOrCutText(in.PayerLocal1, 6);
  else if (in.Code == "00680" || in.Code == "00870") out.BatchId = std::string(6, ' ');
  else out.BatchId = digits(in.SerialNumber, 6);

  // Tax ID.
  out.TaxId = p.TaxId;
  out.TaxIdType = p.TaxIdType;
  if (code(kListB) && in.Lob == "COM" && !in.ClaimTaxId.empty()) {
    out.TaxId = in.ClaimTaxId;
    out.TaxIdType = in.ClaimTaxIdType;
  } else if (in.Code == "00680" && !in.ClaimTaxId.empty() && in.ClaimTaxId != p.TaxId) {
    // For 00680 the claim's differing tax ID also becomes the commercial number, set before the
    // masking that may blank it. The type follows the claim just for E, S or X.
    out.TaxId = in.ClaimTaxId;
    slots.Commercial = PadOrCutText(in.ClaimTaxId, 15);
    if (InList(in.ClaimTaxIdType, "E|S|X")) out.TaxIdType = in.ClaimTaxIdType;
  }
  if (ansi && out.TaxIdType.empty()) out.TaxIdType = "E";
  out.TaxId = PadOrCutText(out.TaxId, 9);

  // UPIN.
  std::string upin;
  if (ansi) {
    upin = p.Upin;
    // In ANSI output the UPIN is handled as qualifier 1G, but under PrimaryMaskWithNpi instead of
    // the billing switch. NSF output doesn't mask it and gives it to the receivers named below
    // alone.
    if (mask.active(in.Switches->PrimaryMaskWithNpi, p.Npi) && !mask.forcedIn("1G", "2010AA")) upin.clear();
  } else if (code(kListB) || in.Code == "00680" || in.Code == "00880") {
    upin = p.Upin;
  }

  // Provider numbers.
  Id number1, number2;
  if (code(kListA) && in.Lob == "COM") {
    // Up to four characters are filled with zeros on the right to 15: "1234" gives
    // "123400000000000", and an empty value gives fifteen zeros.
    number2.number = trimmed(p.Local[1].substr(0, 4));
    number2.number.resize(15, '0');
  } else if (in.Code == "00430" && InList(trimmed(in.PayerLocal1), "WA05|WA10|WA12|WA14")) {
    number2 = {slots.Medicaid, slots.MedicaidQualifier};
  } else if (in.Code == "00865") {
    number1.number = "MS 54771";
  }
  // Blanks the slots whose qualifier is the provider's own or legacy. Forcing in the provider's
  // qualifier skips the whole step, legacy slots included. number2 was copied earlier, so it gets
  // its own test in the next loop.
  if (mask.billingActive() && !mask.forcedIn(mask.idQualifier, "2010AA")) {
    for (auto [id, q] : {std::pair{&slots.Medicare, &slots.MedicareQualifier},
                         std::pair{&slots.Medicaid, &slots.MedicaidQualifier},
                         std::pair{&slots.Champus, &slots.ChampusQualifier},
                         std::pair{&slots.Commercial, &slots.CommercialQualifier},
                         std::pair{&slots.BlueShield, &slots.BlueShieldQualifier}})
      if (*q == mask.idQualifier || mask.legacy(*q)) {
        *id = std::string(15, ' ');
        q->clear();
      }
  }
  for (Id* n : {&number1, &number2}) {
    if (!n->number.empty() && mask.dropsNumber(n->qualifier)) *n = {};
    n->qualifier = mask.adjust(n->qualifier);
  }

  // Names.
  const bool group = p.ProviderType == "G";
  std::string organization = p.OrganizationName;
  std::string last = group ? "" : p.LastName, first = group ? "" : p.FirstName, middle = group ? "" : p.MiddleName;
  // Copies, so that the NSF rules below can change the short name fields without touching the
  // names themselves.
  std::string nsfOrganization = organization, nsfLast = last, nsfFirst = first;
  if (!ansi) {
    if (code(kListA) && in.Lob == "MCD") {
      // Both names are wanted here, so a blank one is filled from the other.
      if (blank(nsfOrganization)) nsfOrganization = nsfLast;
      else if (blank(nsfLast)) nsfLast = nsfOrganization;
    } else if (code(kListC) && group && in.Lob == "COM") {
      const std::string name = trimmed(organization);
      const std::size_t space = name.find(' ');
      if (space == std::string::npos) {
        nsfLast = nsfFirst = name;
      } else {
        // A group's name is split into words: "ONE TWO THREE" gives last ONE and first TWO, and
        // the rest is left out. A single word serves as both.
        nsfLast = name.substr(0, space);
        const std::string rest = trimmed(name.substr(space + 1));
        nsfFirst = rest.substr(0, rest.find(' '));
      }
    } else if (code(kListD) && in.Lob == "MCD" && in.ClaimPayerId.rfind("86916", 0) == 0 && !group) {
      nsfOrganization.clear();
    }
  }

  // Slot identifiers; the alternate-ID switch keeps only the claim's own category.
  const bool maskAlternate = ansi && in.Switches->MaskAlternateIds;
  // Without the switch every slot shows. With it, a COM claim shows its commercial slot and the
  // other four are written blank.
  const auto slotShown = [&](std::string_view lobs) { return !maskAlternate || InList(in.Lob, lobs); };
  struct Slot {
    std::string* id;
    std::string* qualifier;
    std::string_view lobs;
  };
  // The order is layout: BA0 places the first slot by itself, the other four after the UPIN, and
  // later the five qualifiers in this same order.
  const std::array<Slot, 5> slotList{{{&slots.Medicare, &slots.MedicareQualifier, "MCB|MEB"},
                                      {&slots.Medicaid, &slots.MedicaidQualifier, "MCD"},
                                      {&slots.Champus, &slots.ChampusQualifier, "CHA|TRI"},
                                      {&slots.BlueShield, &slots.BlueShieldQualifier, "BS|HMO|HME"},
                                      {&slots.Commercial, &slots.CommercialQualifier, "COM"}}};

  // The fields up to the last filler add up to 317 characters after the record name. ANSI fields
  // are appended behind them, so a changed width here moves all that follows.
  prepcore::FlatRecord ba0("BA0");
  ba0.Text(out.EmcId, 15)
      .Text(out.BatchType, 3)
      .Text(digits(out.BatchNumber, 4), 4)
      .Text(out.BatchId, 6)
      .Text(out.TaxId, 9)
      .Blank(6)
      .Text(out.TaxIdType, 1)
      .Text(slotShown(slotList[0].lobs) ? *slotList[0].id : "", 15)
      .Text(upin, 6)
      .Blank(6);
  for (std::size_t i = 1; i < slotList.size(); ++i) ba0.Text(slotShown(slotList[i].lobs) ? *slotList[i].id : "", 15);
  ba0.Text(number1.number, 15)
      .Text(number2.number, 15)
      .Text(nsfOrganization, 33)
      .Text(nsfLast, 20)
      .Text(nsfFirst, 12)
      .Text(middle, 1)
      .Text(p.Specialty, 3)
      .Blank(60)
      .Text(p.Participating, 1)
      .Blank(26);

  if (ansi) {
    // Group sender code and submitter identifier.
    const std::string local1 = trimmed(p.Local[0]), local6 = trimmed(p.Local[5]);
    const std::string providerLocal = InList(in.DefaultCode, kListA) ? local6 : local1;
    // The submitter's own code comes before the section's, and the receiver cases below override
    // both, the first that fits winning. The submitter identifier is settled the same way.
    std::string sender = blank(s.GroupSenderCode) ? in.SectionSubmitterId : s.GroupSenderCode;
    if (in.Code == "00820" && !providerLocal.empty()) sender = providerLocal;
    else if (code(kListC) && commY) sender = "AV01101957";
    else if (in.Code == "00760" && in.Lob == "BS") sender = "KESTR";
    else if (code(kListE))
      sender = ordinal <= 1 ? "AV01101957" : InList(in.Code, "AVAIL|AVAMN") ? "V08888" : "58267";
    std::string submitterId = blank(s.SubmitterNm109) ? in.SectionSubmitterId : s.SubmitterNm109;
    if (in.Code == "00820" && !providerLocal.empty()) submitterId = providerLocal;
    else if (in.Code == "00680" && in.Lob == "MCB") submitterId = "N059";
    else if (in.Code == "00680" && in.Lob == "COM") submitterId = "999921540";
    else if ((in.Code == "00690" || code(kListE) || in.Code == "ABCBS") && !local1.empty()) submitterId = local1;

    std::string receiver = blank(s.GroupReceiverCode) ? in.SectionReceiverId : s.GroupReceiverCode;
    // These receivers skip the rule table even when commY is false, and then keep the receiver
    // code set above.
    if (code(kListC)) {
      if (commY) receiver = "030240928";
    } else {
      for (const auto& rule : kGroupReceiverRules)
        if (code(rule.codes) && ordinal >= rule.minOrdinal && (rule.lob.empty() || rule.lob == in.Lob) &&
            payerMatches(in.ClaimPayerId, rule.payers, rule.payerPrefixes)) {
          if (!rule.value.empty()) receiver = std::string(rule.value);
          break;
        }
    }

    // ANSI identifiers of the billing provider.
    const bool active = mask.billingActive();
    Id ansi1{p.AnsiId1, p.AnsiIdQualifier1}, ansi2{p.AnsiId2, p.AnsiIdQualifier2};
    dropIf(ansi1, mask.dropsAnsi(ansi1.qualifier, "2010AA", active));
    dropIf(ansi2, mask.dropsAnsi(ansi2.qualifier, "2010AA", active));

    // The claim's own line of business slot.
    Id lobSlot{slots.ClaimLob, slots.ClaimLobQualifier};
    const bool tricare = (in.Code == "00951" && InList(in.Lob, "TRI|VA")) || (code(kListA) && in.Lob == "TRI") ||
                         (in.Code == "00820" && in.Lob == "TRI");
    // With an empty or 1H qualifier the number is made of 9 characters of tax ID, 5 of zip and 4
    // of provider ID, 18 in all. Another qualifier brings the provider's own ID, except XX, which
    // keeps the claim's slot. The drop test below covers the outcome.
    if (tricare) {
      if (mask.idQualifier.empty() || mask.idQualifier == "1H")
        lobSlot = {PadOrCutText(p.TaxId, 9) + PadOrCutText(p.Zip, 5) + PadOrCutText(p.ProviderId, 4), "1H"};
      else if (mask.idQualifier != "XX")
        lobSlot = {p.ProviderId, p.IdQualifier};
    }
    dropIf(lobSlot, mask.dropsAnsi(lobSlot.qualifier, "2010AA", active));

    // From ordinal 2 up this is already Y, so the payer rules below matter for lower ordinals
    // without the option.
    std::string forceTaxonomy = on("Force_Billing_Provider_Taxonomy_Code") || ordinal >= 2 ? "Y" : "";
    for (const auto& rule : kForceTaxonomyRules)
      if (code(rule.codes) && in.Lob == rule.lob && payerBegins(in.ClaimPayerId, rule.payers)) forceTaxonomy = "Y";
    if (code(kListA) && in.Lob == "MCD" && in.ClaimPayerId == "SD48MED") forceTaxonomy = "Y";

    std::string suppressRendering =
        on("Suppress_Claim_Level_Rendering_Provider") ||
                (in.Code == "00870" && in.Lob == "MCD" && payerBegins(in.ClaimPayerId, "10001"))
            ? "Y"
            : prepcore::IsLobPayerInList(in.Lob, in.ClaimPayerId,
                                         in.Options->Text("Ansi_Suppress_Claim_Rendering_Provider_List"));

    // Secondary identifiers.
    std::array<Id, 3> candidates{{{p.ProviderId, p.IdQualifier}, {p.AnsiId1, p.AnsiIdQualifier1},
                                  {p.AnsiId2, p.AnsiIdQualifier2}}};
    // Tested for loop 2010BB, so what is forced for 2010AA has no say here. A dropped candidate
    // loses its qualifier too and can't match below.
    for (auto& c : candidates) dropIf(c, mask.dropsAnsi(c.qualifier, "2010BB", active));
    Id secondary1, secondary2;
    // The first fitting number is sent as G2 whatever its qualifier was, and an LU number takes
    // the next free place: a 1C provider ID and an LU first ANSI ID give secondary1 G2 and
    // secondary2 LU.
    for (const auto& c : candidates)
      if (!blank(c.number) && InList(c.qualifier, kSecondaryQualifiers)) {
        secondary1 = {c.number, "G2"};
        break;
      }
    for (const auto& c : candidates)
      if (c.qualifier == "LU") {
        (secondary1.number.empty() ? secondary1 : secondary2) = {c.number, "LU"};
        break;
      }

    std::string taxonomyQualifier = p.TaxonomyQualifier;
    if (in.Code == "00690" && p.Local[1].rfind("PT", 0) == 0) taxonomyQualifier = "PT";

    ba0.Text(p.Contact, 60)
        .Text(p.Taxonomy, 10)
        .Text(in.ClaimBillType == "G" ? "G" : "S", 1)
        .Text(digits(p.RecordSequence, 8), 8)
        .Text(sender, 15)
        .Text(submitterId, 30)
        .Text(FormatTaxIdSeparator(out.TaxId, out.TaxIdType, *in.Options), 15)
        .Text(out.EmcId.empty() ? "" : mask.adjust(out.EmcQualifier), 2);
    // An empty or hidden slot gets no qualifier, so none stands without its number.
    for (const auto& slot : slotList)
      ba0.Text(blank(*slot.id) || !slotShown(slot.lobs) ? "" : mask.adjust(*slot.qualifier), 2);
    ba0.Text(number1.number.empty() ? "" : number1.qualifier, 2)
        .Text(number2.number.empty() ? "" : number2.qualifier, 2)
        .Text(ansi1.number, 30)
        .Text(mask.adjust(ansi1.qualifier), 2)
        .Text(ansi2.number, 30)
        .Text(mask.adjust(ansi2.qualifier), 2)
        .Text(receiver, 15)
        .Text(p.Npi, 10)
        .Text(taxonomyQualifier, 2)
        .Text(lobSlot.number, 30)
        .Text(mask.adjust(lobSlot.qualifier), 2)
        .Text(forceTaxonomy, 1)
        .Text(suppressRendering, 1)
        .Text(prepcore::IsLobPayerInList(in.Lob, in.ClaimPayerId,
                                         in.Options->Text("Ansi_Force_Billing_Provider_Contact_List")),
              1)
        .Text(prepcore::IsLobPayerInList(in.Lob, in.ClaimPayerId, in.Options->Text("Ansi_Force_Pay_To_Provider_List")),
              1)
        .Text(organization, 60)
        .Text(last, 60)
        .Text(first, 35)
        .Text(middle, 25)
        .Text(p.Suffix, 10)
        .Text(secondary1.number, 30)
        .Text(mask.adjust(secondary1.qualifier), 2)
        .Text(secondary2.number, 30)
        .Text(mask.adjust(secondary2.qualifier), 2);
  }
  out.Records.push_back(ba0);

  // BA1, left out for NSF output of these receivers.
  const bool leaveOut = !ansi && code(kListB) &&
                        ((code(kListA) && InList(in.Lob, "HMO|HME")) ||
                         (in.Code != "00430" && !code(kListA) && InList(in.Lob, "BS|HMO|HME")));
  // A kListB receiver outside kListA, 00430 apart, gets no NSF BA1 for BS, HMO or HME; one that is
  // also in kListA loses it for HMO and HME but keeps it for BS. ProviderAddressWritten records
  // the outcome.
  if (!leaveOut) {
    const bool payTo = !blank(p.PayToAddress1);
    Id payToId{trimmed(p.PayToId), trimmed(p.PayToIdQualifier)};
    Id payToAnsi1{p.PayToAnsiId1, p.PayToAnsiIdQualifier1}, payToAnsi2{p.PayToAnsiId2, p.PayToAnsiIdQualifier2};
    const bool payToActive = mask.active(in.Switches->MaskPayToLegacy, p.PayToNpi);
    // While masking is active the pay-to ID goes unless forced in, whether legacy or not; the two
    // ANSI IDs are judged by qualifier instead.
    if (payToActive && !mask.forcedIn(payToId.qualifier, "2010AB")) payToId = {};
    dropIf(payToAnsi1, mask.dropsAnsi(payToAnsi1.qualifier, "2010AB", payToActive));
    dropIf(payToAnsi2, mask.dropsAnsi(payToAnsi2.qualifier, "2010AB", payToActive));

    std::string a1, a2, city, state, zip, phone;
    // The first address line decides whether there is a pay-to address. Without one, NSF repeats
    // the provider's own and ANSI leaves the block blank. Where a phone is written, it is the
    // provider's.
    if (payTo) {
      a1 = p.PayToAddress1, a2 = p.PayToAddress2, city = p.PayToCity, state = p.PayToState, zip = p.PayToZip;
      phone = p.Phone;
    } else if (!ansi) {
      a1 = p.Address1, a2 = p.Address2, city = p.City, state = p.State, zip = p.Zip, phone = p.Phone;
    }
    prepcore::FlatRecord ba1("BA1");
    ba1.Text(out.EmcId, 15)
        .Text(out.BatchType, 3)
        .Text(digits(out.BatchNumber, 4), 4)
        .Text(out.BatchId, 6)
        .Text(p.OrganizationType, 3)
        .Text(p.Address1, 30)
        .Text(p.Address2, 30)
        .Text(p.City, 20)
        .Text(p.State, 2)
        .Text(p.Zip, 9)
        .Text(p.Phone, 10);
    // 101 is the sum of the six fields written otherwise: 30, 30, 20, 2, 9 and 10.
    if (!ansi && in.Code == "00803") ba1.Blank(101);
    else ba1.Text(a1, 30).Text(a2, 30).Text(city, 20).Text(state, 2).Text(zip, 9).Text(phone, 10);
    ba1.Blank(84);
    // The addresses are repeated here at 55 characters a line and 30 for the city, because the
    // shared fields above have room for just 30 and 20.
    if (ansi) {
      const auto country = [](const std::string& c) { return c == "US" ? std::string() : c; };
      ba1.Text(p.PayToOrganizationName, 60)
          .Text(p.PayToLastName, 60)
          .Text(p.PayToFirstName, 35)
          .Text(p.PayToMiddleName, 25)
          .Text(FormatTaxIdSeparator(p.PayToTaxId, p.PayToTaxIdType, *in.Options), 15)
          .Text(p.PayToTaxIdType, 1)
          .Text(payToId.number, 15)
          .Text(mask.adjust(payToId.qualifier), 2)
          .Text(country(p.Country), 3)
          .Text(country(p.PayToCountry), 3)
          .Text(p.PayToSuffix, 10)
          .Text(payToAnsi1.number, 30)
          .Text(mask.adjust(payToAnsi1.qualifier), 2)
          .Text(payToAnsi2.number, 30)
          .Text(mask.adjust(payToAnsi2.qualifier), 2)
          .Text(p.PayToNpi, 10)
          .Text(p.Address1, 55)
          .Text(p.Address2, 55)
          .Text(p.City, 30)
          .Text(a1, 55)
          .Text(a2, 55)
          .Text(city, 30)
          .Text(p.Fax, 10);
    }
    out.Records.push_back(ba1);
    out.ProviderAddressWritten = true;
  }
  if (ansi) {
    prepcore::FlatRecord ba2("BA2");
    ba2.Text(p.Email, 80);
    out.Records.push_back(ba2);
  }
  return out;
}

}  // namespace profprepare
