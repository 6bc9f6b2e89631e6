/*
 * Builds the provider batch header record 10 and, for ANSI output, its extension and the record 11
 * that follows it. BatchFacts trims the keys and works out the masking flags once, and the helpers
 * read it to choose identifiers by receiver, LOB and payer. The writer first blanks or requalifies
 * the provider numbers, then appends the fields in sequence, so the order of the calls is the
 * record layout. Shared state changes on the way: the claim's ProviderIds are edited in place, and
 * the batch's tax number, type of bill and LOB are kept in the run state.
 */
#include "libs/instprepare/batch_header_records.h"

#include <string>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/receiver_rules.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/option_lists.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

using common::Trim;
using common::flatfile::PadOrCutText;

// An identifier and its qualifier travel together, so dropping one clears both and no qualifier is
// left without its number.
struct IdPair {
  std::string id, qualifier;
};

// What the batch header's rules look at, gathered once.
struct BatchFacts {
  // References into the run state, not copies: a change made to the claim's ProviderIds after
  // construction is seen through c. The strings below are trimmed copies and do not follow later
  // changes.
  InstitutionalRunState& run;
  LoadedClaim& c;
  const TPrepareProviderInfo& p;
  std::string ic, ri, lob, payerId;
  bool ansi, v5010, billingMask, payToMask;

  // Needs the claim and its billing provider loaded, since the initializers read them at once.
  explicit BatchFacts(InstitutionalRunState& state)
      : run(state), c(state.claim), p(state.claim.BillingProviderInfo), ic(Trim(state.m.ClaimIntermediary)),
        ri(Trim(state.RunIntermediary)), lob(Trim(state.claim.Lob)), payerId(Trim(state.claim.Payer)),
        ansi(state.AnsiOutput), v5010(state.m.CurrentSubmitter.AnsiVersionOrdinal >= 2) {
    const auto& npi = state.m.Npi.Current();
    // P_FORCLEG "Y" switches both masks off, whatever the NPI settings say.
    const bool forced = p.P_FORCLEG == "Y";
    // Two separate reasons to mask: the provider has an NPI and legacy IDs are masked, or it has
    // none and PrimaryMaskWithoutNpi is set. With P_NPI empty, MaskBillingLegacy alone therefore
    // masks nothing.
    billingMask = !forced && ((npi.MaskBillingLegacy && !p.P_NPI.empty()) ||
                              (npi.PrimaryMaskWithoutNpi && p.P_NPI.empty()));
    // Same rule for the pay-to provider, tested on its own NPI, so one side can be masked while
    // the other is not.
    payToMask = !forced && ((npi.MaskPayToLegacy && !p.P_PYNPI.empty()) ||
                            (npi.PrimaryMaskWithoutNpi && p.P_PYNPI.empty()));
  }

  bool on(const char* key) const { return run.options.On(key); }
  const std::string& handling() const { return run.m.Npi.Current().LegacyIdHandling; }
  // True when the handling list names this qualifier for the loop, which lets the ID through
  // although its mask is on.
  bool reported(std::string_view q, std::string_view loop) const {
    return prepcore::MatchOptionList(handling(), Trim(q), loop, true, false);
  }
  // Callers test the matching mask first; this only applies the list and qualifier rules. Pass the
  // qualifier as stored, before qualifierFor translates it.
  void drop(IdPair& pair, std::string_view loop) const {
    if (SecondaryIdDrop{run}.Dropped(pair.qualifier, loop)) pair = {};
  }
  std::string qualifierFor(std::string_view q) const { return ReceiverSecondaryQualifier(q, ic, lob); }
  // Written under the alternate-ID rule of ANSI output.
  bool ownKind(std::string_view lobs) const {
    // Without ANSI output or MaskAlternateIds each kind of number is written. Otherwise the
    // claim's own LOB must be among the kind's LOBs, or, with the option on, another payer's LOB
    // with a provider number.
    if (!ansi || !run.m.Npi.Current().MaskAlternateIds) return true;
    if (common::flatfile::IsValueInList(lob, {lobs})) return true;
    if (!on("Report_Non_Submission_Provider_IDs_From_Claim")) return false;
    // Walks the bar-separated LOBs. For "CHA|TRI" the first pass takes "CHA" and moves start to 4;
    // the second finds no bar, takes "TRI" up to the size 7 and moves start to 8, which ends the
    // loop.
    for (std::size_t start = 0; start <= lobs.size();) {
      const std::size_t bar = std::min(lobs.find('|', start), lobs.size());
      if (IsOtherPayerLob(c, lobs.substr(start, bar - start))) return true;
      start = bar + 1;
    }
    return false;
  }
};

std::string federalTaxNumber(const BatchFacts& f, const FieldSource* claim) {
  // With the option on, the provider's number is used even when blank. The claim's C_FEDTAX is a
  // fallback for a blank number with the option off, and a null claim then gives an empty text.
  if (f.on("Enforce_Submission_Provider_On_File_Rule") || !Trim(f.p.P_FEDTAXID).empty()) return f.p.P_FEDTAXID;
  return claim != nullptr ? claim->Text("C_FEDTAX") : std::string();
}

// Each branch must fill the 7 positions at the end of the base record: 4 blanks, "A", a letter and
// a blank, or 5 blanks and a two-character code, or "Y" and 6 blanks.
std::string batchBlock(const BatchFacts& f) {
  if (f.ic == "00430")
    return std::string(4, ' ') + "A" + std::string(PickReceiverValue(BatchBlockLobLetterRules(), f.ic, f.lob, f.ansi).value_or(" ")) + " ";
  if (f.ic == "00150") {
    // For BC the code depends on the length of the claim's BC number: five characters give "23",
    // any other length "01". It reads the claim's number, not the writer's adjusted copy.
    const std::string code =
        f.lob == "BC" ? (Trim(f.c.ProviderIds.BC.Id).size() == 5 ? "23" : "01")
                      : std::string(PickReceiverValue(BatchBlockLobCodeRules(), f.ic, f.lob, f.ansi).value_or("  "));
    return std::string(5, ' ') + code;
  }
  if (f.lob == "COM" && f.on("Enforce_NEIC_Rules_For_COM_Claims")) return "Y" + std::string(6, ' ');
  return std::string(7, ' ');
}

// Starts from the submitter's own code, or its primary ID when that is blank, and lets one
// receiver branch override it. The branches exclude each other: a receiver in 00320 or kListL3
// never reaches the fixed rules, even if its branch changes nothing.
std::string groupSenderCode(const BatchFacts& f) {
  const auto& s = f.run.m.CurrentSubmitter;
  std::string value = !Trim(s.GroupSenderCode).empty() ? s.GroupSenderCode : f.run.m.SubmitterPrimaryId;
  if (f.ic == "00320") {
    // The run's intermediary, not the claim's, chooses between the two local numbers; a blank one
    // leaves the default in place.
    const std::string local = Trim(InList(f.ri, kListL1) ? f.p.P_LOCAL2 : f.p.P_LOCAL1);
    if (!local.empty()) value = local;
  } else if (InList(f.ic, kListL3)) {
    if (f.run.RunComm.Found && Trim(f.run.RunComm.LocalValue1) == "Y") value = "AV01101957";
  } else if (auto fixed = PickReceiverValue(FixedGroupSenderRules(), f.ic, f.lob, f.ansi, f.v5010)) {
    value = *fixed;
  }
  return value;
}

// Same scheme as groupSenderCode with its own default and rule table. Receiver 00190 and those in
// kListAV take P_LOCAL1 when it is filled and otherwise keep the default without consulting the
// table.
std::string submitterIdentification(const BatchFacts& f) {
  const auto& s = f.run.m.CurrentSubmitter;
  std::string value = !Trim(s.SubmitterNm109).empty() ? s.SubmitterNm109 : f.run.m.SubmitterPrimaryId;
  if (f.ic == "00320") {
    const std::string local = Trim(InList(f.ri, kListL1) ? f.p.P_LOCAL2 : f.p.P_LOCAL1);
    if (!local.empty()) value = local;
  } else if (f.ic == "00190" || InList(f.ic, kListAV)) {
    if (!Trim(f.p.P_LOCAL1).empty()) value = Trim(f.p.P_LOCAL1);
  } else if (auto fixed = PickReceiverValue(FixedSubmitterIdRules(), f.ic, f.lob, f.ansi)) {
    value = *fixed;
  }
  return value;
}

std::string groupReceiverCode(const BatchFacts& f) {
  const auto& s = f.run.m.CurrentSubmitter;
  std::string value = !Trim(s.GroupReceiverCode).empty() ? s.GroupReceiverCode : f.run.m.AnsiReceiverId;
  if (InList(f.ic, kListL3)) {
    if (f.run.RunComm.Found && Trim(f.run.RunComm.LocalValue1) == "Y") value = "030240928";
  } else if (f.ic == "00150") {
    // Receiver 00150 gets a fixed code only from the second ANSI version ordinal up, and only for
    // BC and COM. A BC payer that matches none of the values keeps the default.
    if (f.v5010 && f.lob == "BC") {
      if (f.payerId == "47163") value = "BCBSKS";
      else if (f.payerId == "47171") value = "BCBSKC";
      else if (common::flatfile::IsValueInList(f.payerId, {"00301|00800|00801|55204"})) value = "HNNY";
    } else if (f.v5010 && f.lob == "COM") {
      // The second test is a prefix match, so any payer ID that starts with 31478 gives "PHP";
      // other COM payers give "EDIM".
      value = f.payerId == "00023" || f.payerId.rfind("31478", 0) == 0 ? "PHP" : "EDIM";
    }
  } else if (auto fixed = PickReceiverValue(FixedGroupReceiverRules(), f.ic, f.lob, f.ansi)) {
    value = *fixed;
  }
  return value;
}

IdPair claimLobNumber(const BatchFacts& f) {
  const auto& p = f.p;
  // The claim's number for its own LOB is the default; the receiver and LOB pairs below replace it
  // from the provider's P_ID.
  IdPair pair{f.c.ProviderIds.ClaimLob.Id, f.c.ProviderIds.ClaimLob.Qualifier};
  const bool replaced = ((f.lob == "TRI" || f.lob == "VA") && f.ic == "00451") ||
                        (f.lob == "TRI" && (InList(f.ic, kListL1) || f.ic == "00320"));
  if (replaced) {
    const std::string type = Trim(p.P_IDTP);
    if (!type.empty() && type != "1H") {
      // Type "XX" falls through on purpose of the test: the claim's own number stays. Other types
      // take P_ID with its stored type.
      if (type != "XX") pair = {p.P_ID, p.P_IDTP};
    } else {
      // An empty or "1H" type gets a composite number of 9 + 5 + 4 = 18 positions, where the fixed
      // widths keep each part in its place even when a part is short.
      pair = {PadOrCutText(p.P_FEDTAXID, 9) + PadOrCutText(p.P_ZIP, 5) + PadOrCutText(p.P_ID, 4), "1H"};
    }
  }
  // Comes last so that a number put in by the replacement is subject to the mask as well.
  if (f.billingMask) f.drop(pair, "2010AA");
  return pair;
}

IdPair payerLoopId(const BatchFacts& f) {
  const auto& p = f.p;
  // The first usable pair wins, in this order. A dropped pair is empty by the time it is tested,
  // so the search moves on to the next one. An ID with type "1C" is returned with "G2"; only "LU"
  // keeps its own qualifier.
  for (IdPair pair : {IdPair{p.P_ID, p.P_IDTP}, IdPair{p.P_ANSIID1, p.P_ANSITP1}, IdPair{p.P_ANSIID2, p.P_ANSITP2}}) {
    if (f.billingMask) f.drop(pair, "2010BB");
    const std::string q = Trim(pair.qualifier);
    if (!Trim(pair.id).empty() && common::flatfile::IsValueInList(q, {"1A|1B|1C|1D|1H|G2|LU"}))
      return {Trim(pair.id), q == "LU" ? "LU" : "G2"};
  }
  return {};
}

// Appends to the base record the caller has begun, so it must run after the last base field. The
// numbers and written arrays are the ones used for the base record, which keeps each qualifier in
// step with its ID.
void appendAnsiExtension(prepcore::FlatRecord& r, const BatchFacts& f, const std::string& tax,
                         const std::array<std::pair<ProviderNumber*, std::string_view>, 5>& numbers,
                         const std::array<bool, 5>& written) {
  const auto& p = f.p;
  const auto& o = f.run.options;
  const bool zeroZip = f.on("Zero_Fill_Zip_Codes");
  r.Text(p.P_CONTACT, 33);
  std::string taxType = p.P_FEDTAXTP;
  // A tax number without a type counts as "E". The default is set before the type field is written
  // because the separator formatting further down uses it too.
  if (Trim(taxType).empty() && !Trim(tax).empty()) taxType = "E";
  r.Text(taxType, 1).Text(p.P_ADDR2, 25).Text(p.P_PYNAME, 25).Text(p.P_PYADDR, 25).Text(p.P_PYADDR2, 25);
  r.Text(p.P_PYCITY, 15).Text(p.P_PYSTATE, 2).Text(common::flatfile::FormatNineDigitZip(p.P_PYZIP, zeroZip), 9);
  r.Text(FormatTaxIdWithSeparator(p.P_PYTAXID, p.P_PYTAXTP, o), 15).Text(p.P_PYTAXTP, 1);
  r.Text(groupSenderCode(f), 15).Text(submitterIdentification(f), 30);
  // Applies below the second version ordinal and only when the claim has a facility; MCD payers
  // starting with 18049 at receiver 00320 are excepted and keep their taxonomy.
  const bool suppressTaxonomy = !f.v5010 && f.c.HasFacility && f.on("Suppress_Taxonomy_With_Service_Facility") &&
                                !(f.ic == "00320" && f.lob == "MCD" && f.payerId.rfind("18049", 0) == 0);
  r.Text(suppressTaxonomy ? std::string() : p.P_TAXONMY, 10);
  r.Text(FormatTaxIdWithSeparator(tax, taxType, o), 15);

  IdPair payTo{Trim(p.P_PYID), Trim(p.P_PYIDTP)};
  // Masked unless the handling list reports the qualifier, which is stricter than drop: the
  // qualifier need not be a legacy one. The test comes before the translation on the next line.
  if (f.payToMask && !f.reported(payTo.qualifier, "2010AB")) payTo = {};
  payTo.qualifier = f.qualifierFor(payTo.qualifier);
  r.Text(payTo.id, 15).Text(payTo.qualifier, 2);

  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const ProviderNumber& n = *numbers[i].first;
    // A blank or unwritten number still takes its two positions, so the later fields do not shift.
    r.Text(!Trim(n.Id).empty() && written[i] ? n.Qualifier : std::string(), 2);
  }

  for (IdPair pair : {IdPair{p.P_ANSIID1, p.P_ANSITP1}, IdPair{p.P_ANSIID2, p.P_ANSITP2}}) {
    if (f.billingMask) f.drop(pair, "2010AA");
    r.Text(pair.id, 30).Text(f.qualifierFor(pair.qualifier), 2);
  }
  r.Text(groupReceiverCode(f), 15);
  r.Text(Trim(p.P_PYCNTRY) == "US" ? std::string() : p.P_PYCNTRY, 3);
  for (IdPair pair : {IdPair{Trim(p.P_PYANID1), Trim(p.P_PYANTP1)}, IdPair{Trim(p.P_PYANID2), Trim(p.P_PYANTP2)}}) {
    if (f.payToMask) f.drop(pair, "2010AB");
    r.Text(pair.id, 30).Text(f.qualifierFor(pair.qualifier), 2);
  }
  r.Text(p.P_NPI, 10).Text(p.P_PYNPI, 10).Text(p.P_TAXONTP, 2);
  const IdPair own = claimLobNumber(f);
  r.Text(own.id, 30).Text(own.qualifier, 2);
  r.Text(prepcore::IsLobPayerInList(f.lob, f.payerId, o.Text("Ansi_Force_Pay_To_Provider_List")), 1);
  const IdPair loop = payerLoopId(f);
  r.Text(loop.id, 50).Text(loop.qualifier, 2);
  r.Text(prepcore::IsLobPayerInList(f.lob, f.payerId, o.Text("Ansi_Force_Billing_Provider_Contact_List")), 1);
}

}  // namespace

// The at-sign match is decisive and drops any qualifier. Otherwise only legacy qualifiers, which
// include "1G" and the default for the claim's LOB and receiver, are dropped, and only if the list
// does not report them for the loop.
bool SecondaryIdDrop::Dropped(std::string_view qualifierText, std::string_view loop) const {
  const std::string q = Trim(qualifierText);
  const std::string& list = run.m.Npi.Current().LegacyIdHandling;
  if (prepcore::MatchOptionListAlt(list, q, loop, true, false)) return true;
  const bool legacy = q == DefaultProviderIdQualifier(Trim(run.claim.Lob), Trim(run.m.ClaimIntermediary)) ||
                      q == "1G" || IsLegacyIdQualifier(q, run.AnsiOutput, run.m.CurrentSubmitter.AnsiVersionOrdinal);
  return legacy && !prepcore::MatchOptionList(list, q, loop, true, false);
}

bool IsOtherPayerLob(const LoadedClaim& claim, std::string_view lob) {
  // The payer tables are read from index 1 to 3, and a record number of 0 means there is no payer
  // at that place.
  for (std::size_t n = 1; n <= 3; ++n)
    if (claim.PayerRecNo[n] != 0 && claim.PayerLobBySeq[n] == lob && !claim.PayerProviderIdBySeq[n].empty())
      return true;
  return false;
}

void WriteProviderBatchHeaderRecord(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  const BatchFacts f(run);
  const auto& p = f.p;
  MutableRunState& m = run.m;
  ProviderNumbers& ids = f.c.ProviderIds;
  const bool zeroZip = f.on("Zero_Fill_Zip_Codes");

  const std::string tax = federalTaxNumber(f, ctx.claim);
  // ANSI output keeps the tax number as text in 10 positions; the flat file takes it as a
  // zero-filled number.
  const common::flatfile::FieldText taxText =
      f.ansi ? common::flatfile::FieldText{PadOrCutText(tax, 10), true} : common::flatfile::ZeroFillNumericText(tax, 10);
  m.BatchFederalTaxNumber = taxText.text;
  m.BatchTypeOfBill = PadOrCutText(f.c.TypeOfBill, 3);

  // A working copy, so the changed ID below goes into the record while the claim keeps its BC
  // number. Only the qualifier is copied back.
  ProviderNumber bc = ids.BC;
  // A six-character number is moved one position to the right by a leading blank, then brought to
  // 13 positions.
  if (!f.ansi && f.ic == "00220" && Trim(bc.Id).size() == 6) bc.Id = PadOrCutText(" " + Trim(bc.Id), 13);
  if (f.billingMask && !f.reported(p.P_IDTP, "2010AA")) {
    const std::string own = Trim(p.P_IDTP);
    const auto mask = [&](ProviderNumber& n) {
      const std::string q = Trim(n.Qualifier);
      // Masks the numbers whose qualifier is the provider's own ID type or a legacy one; others
      // stay.
      if (q == own || IsLegacyIdQualifier(q, f.ansi, run.m.CurrentSubmitter.AnsiVersionOrdinal)) {
        n.Id = std::string(13, ' ');
        n.Qualifier.clear();
      }
    };
    for (ProviderNumber* n : {&ids.MCA, &ids.MCD, &ids.CHA, &ids.COM}) mask(*n);
    mask(bc);
    ids.BC.Qualifier = bc.Qualifier;
  }
  // Must follow the masking: a masked number is blank, so g2 skips it and does not give it a new
  // qualifier. Qualifiers other than the empty or the kind's own one are left alone.
  if (f.ic == "AVAMN" || f.ic == "AVCMN" || f.ic == "00220") {
    const auto g2 = [](ProviderNumber& n, std::string_view own) {
      if (!Trim(n.Id).empty() && (n.Qualifier.empty() || n.Qualifier == own)) n.Qualifier = "G2";
    };
    if (f.ic != "00220") {
      g2(ids.MCA, "1C");
      g2(ids.MCD, "1D");
      g2(ids.CHA, "1H");
      g2(ids.COM, "G2");
    }
    g2(bc, "1A");
    ids.BC.Qualifier = bc.Qualifier;
  }

  // The order is the field order of the IDs and, in the extension, of their qualifiers. The BC
  // entry points at the local copy to pick up its adjustments.
  const std::array<std::pair<ProviderNumber*, std::string_view>, 5> numbers{
      {{&ids.MCA, "MCA|MEA"}, {&ids.MCD, "MCD"}, {&ids.CHA, "CHA|TRI"}, {&bc, "BC|HMO"}, {&ids.COM, "COM"}}};
  std::array<bool, 5> written{};
  for (std::size_t i = 0; i < numbers.size(); ++i) written[i] = f.ownKind(numbers[i].second);

  prepcore::FlatRecord r("10");
  r.Text(m.BatchTypeOfBill, 3);
  r.Number(common::flatfile::ZeroFillNumericText(std::to_string(m.BatchNumber), 2), 2);
  r.Number(taxText, 10);
  r.Text(p.P_TAXSUBID, 4);
  for (std::size_t i = 0; i < numbers.size(); ++i) r.Text(written[i] ? numbers[i].first->Id : std::string(), 13);
  r.Text(common::flatfile::ZeroFillToTen(p.P_PHONE), 10);
  r.Text(p.P_NAME, 25).Text(p.P_ADDR, 25).Text(p.P_CITY, 14).Text(p.P_STATE, 2);
  r.Text(common::flatfile::FormatNineDigitZip(p.P_ZIP, zeroZip), 9);
  r.Text(common::flatfile::ZeroFillToTen(p.P_FAX), 10);
  r.Text(f.ansi && Trim(p.P_COUNTRY) == "US" ? std::string() : p.P_COUNTRY, 4);
  r.Text(batchBlock(f), 7);
  if (f.ansi) appendAnsiExtension(r, f, tax, numbers, written);

  ctx.Write(r);
  // Set after the record is written; record 11 must come directly behind record 10.
  m.BatchLob = f.lob;
  if (f.ansi) WriteBillingProviderNameRecord(ctx);
}

// Repeats names and addresses in wider fields: the name has 60 positions here against 25 in record
// 10, the city 30 against 14.
void WriteBillingProviderNameRecord(const ClaimRecordContext& ctx) {
  const TPrepareProviderInfo& p = ctx.run.claim.BillingProviderInfo;
  prepcore::FlatRecord r("11");
  r.Text(p.P_NAME, 60).Text(p.P_ADDR, 55).Text(p.P_ADDR2, 55).Text(p.P_CITY, 30).Text(p.P_CONTACT, 60);
  r.Text(p.P_EMAIL, 80).Text(p.P_PYNAME, 60).Text(p.P_PYADDR, 55).Text(p.P_PYADDR2, 55).Text(p.P_PYCITY, 30);
  ctx.Write(r);
}

}  // namespace instprepare
