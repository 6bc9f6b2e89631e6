/*
 * Builds the patient records of a professional claim: one CA0, and a CB0 for the responsible
 * person when the output or the claim asks for it. BuildPatientGroup binds the header fields
 * first, then wraps input, fields and claim in a Patient, whose methods settle the values that
 * depend on receiver code, LOB and output kind. The two build functions append those values in
 * file order, so the order and widths of the calls are the record layout. The receiver picks are
 * kept per thread between claims, and the run's claim counter moves on as CA0 is written.
 */
#include "libs/profprepare/patient_records.h"

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/rec_id_list.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/receiver_rules.h"

namespace profprepare {

namespace {

using common::flatfile::FormatAnsiSignedAmount;
using common::flatfile::FormatAnsiSignedInteger;
using common::flatfile::KeepPrintableText;
using common::flatfile::ZeroFillNumericText;
using prepcore::EqualsLiteral;

// Gives a blank country for US and passes other values through; the result views the caller's
// text, so that text must outlive it.
std::string_view noUs(std::string_view country) { return EqualsLiteral(country, "US") ? std::string_view() : country; }

// The suppress and force lists of the claim extension, in field order.
constexpr std::array<std::string_view, 18> kClaimSuppressLists{
    "Ansi_Suppress_Claim_Ambulance_CR1_List",        "Ansi_Suppress_Claim_Spinal_CR2_List",
    "Ansi_Suppress_Claim_Ambulance_CRC_List",        "Ansi_Suppress_Claim_Last_Seen_DTP_List",
    "Ansi_Suppress_Claim_Last_XRay_DTP_List",        "Ansi_Suppress_Claim_Acute_Manifest_DTP_List",
    "Ansi_Suppress_Claim_Initial_Treat_DTP_List",    "Ansi_Suppress_Claim_Applicance_Place_DTP_List",
    "Ansi_Suppress_Claim_Referral_Num_REF_List",     "Ansi_Suppress_Claim_Prior_Auth_Num_REF_List",
    "Ansi_Suppress_Claim_Clia_Num_REF_List",         "Ansi_Suppress_Claim_Referring_Provider_List",
    "Ansi_Suppress_Claim_Refer2nd_Provider_List",    "Ansi_Suppress_Claim_Supervising_Provider_List",
    "Ansi_Suppress_Claim_Assistant_Surgeon_List",    "Ansi_Suppress_Claim_Amb_Pick_Up_Location_List",
    "Ansi_Suppress_Claim_Amb_Drop_Off_Location_List", "Ansi_Suppress_Claim_Mammography_Cert_Num_List"};
// One position is written for each entry, at the end of the ANSI CA0, so adding, dropping or
// moving an entry changes the record layout.
constexpr std::array<std::string_view, 3> kServiceFacilityLists{"Ansi_Force_Claim_Service_Facility_List",
                                                           "Ansi_Force_Claim_Service_Facility_Ambulance_List",
                                                           "Ansi_Force_Claim_Service_Facility_Contact_Info_List"};

// What the patient records ask of the receiver rules, picked for a code,
// LOB and output kind and kept while they stay: claim after claim asks
// the same. The picked values lie in the rule tables.
struct PatientPicks {
  // These are owned copies because the kept picks outlive the input they were asked with.
  std::string code, lob;
  bool ansi = false, set = false;
  std::string_view death, legal, typeOfClaim, sequence, contract, responsible;
};

// Keeps a single entry per thread. A call with another code, LOB or output kind overwrites it in
// place, so a reference returned earlier then shows the new values. Where no rule matches, the
// pick is empty, which the users below take as no special handling.
const PatientPicks& picksFor(const PatientGroupInput& in) {
  thread_local PatientPicks kept;
  if (kept.set && kept.ansi == in.AnsiOutput && kept.code == in.Code && kept.lob == in.Lob) return kept;
  const auto pick = [&](std::span<const ReceiverValueRule> rules) {
    return PickCachedReceiverValue(in.ReceiverValues, rules, in.Code, in.Lob, in.AnsiOutput).value_or("");
  };
  kept.code.assign(in.Code);
  kept.lob.assign(in.Lob);
  kept.ansi = in.AnsiOutput;
  kept.death = pick(PatientDeathRules());
  kept.legal = pick(LegalRepresentativeRules());
  kept.typeOfClaim = pick(TypeOfClaimRules());
  kept.sequence = pick(ClaimSequenceRules());
  kept.contract = pick(ContractTypeRules());
  kept.responsible = pick(ResponsiblePersonRules());
  kept.set = true;
  return kept;
}

// Holds references only, so input, bound fields and claim must outlive it. The default
// initialisers below read `in`, and members are initialised in declaration order, so `in` has to
// stay ahead of them.
struct Patient {
  const PatientGroupInput& in;
  const PatientGroupFields& h;
  const PreparedClaim& claim;
  const PatientPicks& picks = picksFor(in);
  // The switches the amounts and zip codes ask for, looked up once.
  bool signLast = in.AnsiOutput && in.Options->On<"Sign_Ansi_Negative_Numbers">();
  bool zeroFillZip = in.Options->On<"Zero_Fill_Zip_Codes">();

  // Asks the caller's answers when there are some and tests the list directly otherwise.
  bool code(std::string_view list) const {
    return in.Answers != nullptr ? in.Answers->In(in.Code, list) : InList(in.Code, list);
  }
  // The lists the records ask of more than once.
  bool listA = code(kListA), listD = code(kListD);
  template <prepcore::FieldLiteral F>
  std::string_view text() const {
    return InlineTextView<F>(h.Header);
  }
  bool sign() const { return signLast; }
  const std::string& payerLob(int n) const { return claim.Payers[static_cast<std::size_t>(n)].Lob; }
  // Looks at payer slots 1 to 3; slot 0 is not consulted.
  bool anyPayerLob(std::string_view lob) const {
    return payerLob(1) == lob || payerLob(2) == lob || payerLob(3) == lob;
  }
  template <prepcore::FieldLiteral F>
  void zip(prepcore::FlatRecord& r, bool alwaysZeroFill) const {
    WriteZip(r, text<F>(), alwaysZeroFill || zeroFillZip);
  }

  // C1: the death indicator and date (none: blanks).
  std::pair<std::string_view, std::string_view> death() const {
    std::string_view indicator = text<"C_PATDEATH">();
    std::string_view date = DateOrBlankView(text<"C_PATDOD">());
    const std::string_view mode = picks.death;
    // An empty mode leaves both header values as they are, and "N" overrides both. Any other mode
    // turns an empty indicator into N, and "N, date with D" also drops the date unless the
    // indicator is D: an empty indicator with a date gives N and blanks, while D keeps its date.
    if (EqualsLiteral(mode, "N")) {
      indicator = "N";
      date = {};
    } else if (!mode.empty()) {
      if (indicator.empty()) indicator = "N";
      if (EqualsLiteral(mode, "N, date with D") && !EqualsLiteral(indicator, "D")) date = {};
    }
    return {indicator, date};
  }

  // Once a rule is picked, everything except Y becomes N, an empty value included; with no rule
  // the header value goes out unchanged.
  std::string legalRepresentative() const {
    const std::string legal(text<"C_LEGREP">());
    return !picks.legal.empty() && !EqualsLiteral(legal, "Y") ? "N" : legal;
  }

  // C2.
  std::string otherInsurance() const {
    std::string value(text<"C_PATOINS">());
    // The header's own value wins; only an empty one is derived from whether payer slot 2 has a
    // row.
    if (value.empty()) value = claim.Payers[2].Row != 0 ? "1" : "3";
    // This override replaces even a value given in the header. The rfind from position 0 is a
    // prefix test, and BS is asked before MCB, so a claim with both gets 1.
    if (listD && in.Lob == "MCD" && in.ClaimPayerId.rfind("86916", 0) == 0) {
      if (anyPayerLob("BS")) value = "1";
      else if (anyPayerLob("MCB")) value = "4";
    }
    return value;
  }

  // C3: the first line with one of the procedure codes decides.
  std::string searchedType(bool withO) const {
    for (int n = 1; n <= claim.LastScannedLine(); ++n) {
      if (!claim.HasLine(n)) continue;
      const std::string procedure = KeepPrintableText(claim.Line(n).Procedure).substr(0, 5);
      if (procedure == "A2000") return "C";
      if (procedure == "M0101" || procedure == "11700" || procedure == "11701") return "K";
      if (withO && procedure == "76092") return "O";
    }
    return {};
  }
  // Three ways by the picked mode: "search" goes by the procedures alone, "list D" by the
  // attachments and LOB, anything else gives blanks. Under "list D", MCD claims are settled by
  // dental, then the billing specialty, and never reach the procedure search; for other LOBs
  // vision comes before dental, and the search leaves out O. A search that finds nothing gives Z.
  std::string typeOfClaim() const {
    const std::string_view mode = picks.typeOfClaim;
    const bool dental = EqualsLiteral(text<"C_DENTAL">(), "Y") || in.DentalAttachment;
    if (EqualsLiteral(mode, "search")) {
      const std::string found = searchedType(true);
      return found.empty() ? "Z" : found;
    }
    if (!EqualsLiteral(mode, "list D")) return {};
    if (in.Lob == "MCD") {
      if (dental) return "D";
      const std::string& specialty = claim.BillingProvider.Specialty;
      if (EqualsLiteral(specialty, "059")) return "A";
      if (EqualsLiteral(specialty, "017") || EqualsLiteral(specialty, "018") || EqualsLiteral(specialty, "041"))
        return "V";
      return "M";
    }
    if (in.VisionAttachment) return "O";
    if (dental) return "D";
    const std::string found = searchedType(false);
    return found.empty() ? "Z" : found;
  }

  // C4: views of the input, the claim or `printable`.
  std::pair<std::string_view, std::string_view> providerIdentifier(std::string& printable) const {
    // The EMC values are the default, and the first matching case below replaces them. The named
    // codes come before the list D test, so for those codes list D has no say.
    std::string_view id = in.EmcId, qualifier = in.EmcQualifier;
    const TProviderInfoRecord& billing = claim.BillingProvider;
    if (in.Code == "00591") {
      id = claim.RenderingProviderId;
      qualifier = in.RenderingProviderFound ? std::string_view(in.RenderingIdQualifier) : std::string_view();
    } else if (in.Code == "00803") {
      // The cleaned text is a new string, so it is put in the caller's `printable`; a view of a
      // local would dangle after the return. If nothing printable is left, COM claims get blanks
      // and the others keep the EMC values.
      printable = KeepPrintableText(billing.Local[0]);
      if (!printable.empty()) {
        id = printable;
        qualifier = {};
      } else if (in.Lob == "COM") {
        id = {};
        qualifier = {};
      }
    } else if (in.Code == "00870") {
      printable = KeepPrintableText(billing.ProviderId);
      id = printable;
      qualifier = billing.IdQualifier;
    } else if (listD && in.Lob == "COM") {
      id = {};
      qualifier = {};
    }
    return {id, qualifier};
  }

  // C5.
  void claimSequence(prepcore::FlatRecord& r) const {
    // This return comes before the counter is touched, so a claim with a blank sequence uses up no
    // number.
    if (EqualsLiteral(picks.sequence, "blank")) {
      r.Blank(6);
      return;
    }
    // The caller's counter is raised first and then written: at 41 it becomes 42 and the field
    // reads 000042. Without a counter each claim is number 1.
    const int sequence = in.RunClaimCount != nullptr ? ++*in.RunClaimCount : 1;
    // Six digits whole, as the text below gives them.
    if (sequence >= 0 && sequence <= 999999) {
      r.Counter(static_cast<std::uint64_t>(sequence), 6);
      return;
    }
    char digits[24];
    // Reached by negative numbers and those above 999999. The precision gives at least six digits,
    // so 1000000 yields seven characters for a six-position field.
    std::snprintf(digits, sizeof digits, "%-6.6d", sequence);
    r.Text(ZeroFillNumericText(digits, 6).text, 6);
  }

  // C6: type, amount, code of the contract.
  struct Contract {
    // The amount starts as ten blanks, the full width of its field, for contracts that carry none.
    std::string type, amount = std::string(10, ' '), code;
  };
  Contract contract() const {
    Contract c;
    // The sources are tried in turn, each only while the type is still empty: the header's R with
    // a rule, another payer's amount, then a CN1 identifier. So the amount comes only from the
    // second and the code only from the third.
    if (!picks.contract.empty() && EqualsLiteral(text<"C_SPECPRGI">(), "R")) c.type = "09";
    if (c.type.empty() && claim.CobIndicator && in.Ordinal <= 1) {
      // Slot 2 goes before slot 1 and a zero amount is passed over: 0 in slot 2 and 25.50 in slot
      // 1 writes 25.50. With both zero the type stays empty and the CN1 search still runs.
      for (const int payer : {2, 1}) {
        const double other = claim.OtherPayers[static_cast<std::size_t>(payer)].OtherAmount;
        if (other == 0) continue;
        c.type = "09";
        c.amount = FormatAnsiSignedAmount(8, other, sign()).text;
        break;
      }
    }
    if (c.type.empty() && claim.SubmissionPayerSlot != 0) {
      std::string id;
      if (prepcore::FindRecIdByQualifier(claim.Payers[static_cast<std::size_t>(claim.SubmissionPayerSlot)].Ids, id,
                                         "CN1")) {
        c.type = "09";
        c.code = id;
      }
    }
    return c;
  }

  // Each date's eight positions.
  void serviceDates(prepcore::FlatRecord& r) const {
    // One missing date zeroes both: a known latest date with an earliest of 0 still gives sixteen
    // zeros.
    if (claim.EarliestServiceDate == 0 || claim.LatestServiceDate == 0) {
      r.Text("0000000000000000", 16);
      return;
    }
    r.Text(prepcore::YmdTextFromDate(claim.EarliestServiceDate, "00000000"), 8)
        .Text(prepcore::YmdTextFromDate(claim.LatestServiceDate, "00000000"), 8);
  }
};

prepcore::FlatRecord buildCa0(const Patient& p) {
  const PatientGroupInput& in = p.in;
  const auto [deathIndicator, deathDate] = p.death();
  std::string_view editCode = p.claim.Payer.ClaimEditCode;
  if (p.listA && editCode.empty()) editCode = p.claim.Payer.SourceCode;
  // Must stay alive until the record is finished, because providerId may view it and is read again
  // in the ANSI part.
  std::string printableId;
  const auto [providerId, providerQualifier] = p.providerIdentifier(printableId);

  // The name and address go in twice for ANSI output: read once.
  const std::string_view last = p.text<"C_PATLNAME">(), first = p.text<"C_PATFNAME">(),
                         initial = p.text<"C_PATINIT">(), generation = p.text<"C_PATGEN">(),
                         address1 = p.text<"C_PATADDR1">(), address2 = p.text<"C_PATADDR2">(),
                         city = p.text<"C_PATCITY">();
  prepcore::FlatRecord r("CA0");
  r.Texts({{{}, 2},
           {in.Pcn, 17},
           {last, 20},
           {first, 12},
           {initial, 1},
           {generation, 3},
           {DateOrBlankView(p.text<"C_PATDOB">()), 8},
           {p.text<"C_PATSEX">(), 1},
           {p.text<"C_PATTRES">(), 1},
           {address1, 30},
           {address2, 30},
           {city, 20},
           {p.text<"C_PATSTATE">(), 2}});
  p.zip<"C_PATZIP">(r, in.Code == "00680");
  WritePhone(r, p.text<"C_PATPHONE">());
  const std::string otherInsurance = p.otherInsurance(), typeOfClaim = p.typeOfClaim(),
                    legal = p.legalRepresentative();
  r.Texts({{p.text<"C_PATMSTAT">(), 1},
           {p.text<"C_PATSSTAT">(), 1},
           {p.text<"C_PATESTAT">(), 1},
           {deathIndicator, 1},
           {deathDate, 8},
           {otherInsurance, 1},
           {editCode, 1},
           {typeOfClaim, 2},
           {legal, 1},
           {p.listD ? p.text<"C_RSUBNO">() : std::string_view(), 9},
           {{}, 17},
           {providerId, 15}});
  p.claimSequence(r);
  r.Blank(87);
  // Other output ends here; everything below is appended for ANSI only, so the shared part keeps
  // the same layout for both.
  if (!in.AnsiOutput) return r;

  const auto contract = p.contract();
  std::string pregnancy(p.text<"C_PREGIND">());
  // The local field stands in only when the pregnancy indicator is empty and the default code is
  // in list A.
  if (pregnancy.empty() && DefaultCodeInListA(in.DefaultCode)) pregnancy = p.text<"C_LOCAL1">();
  const double weight = p.h.Header.Has<"C_PATWGHT">() ? p.h.Header.Number<"C_PATWGHT">() : 0;
  // The qualifier is written only beside an identifier, since some cases can return a qualifier
  // with an empty id.
  r.Text(p.text<"C_FREQTYPE">(), 1)
      .Text(providerId.empty() ? std::string_view() : providerQualifier, 2)
      .Text(contract.type, 2)
      .Text(contract.amount, 10)
      .Blank(8)
      .Text(contract.code, 30)
      .Blank(8)
      .Blank(30)
      .Text(p.text<"C_COBIND">(), 1)
      .Text(in.Options->On<"New_Ansi_ST_Segment_On_Claim_Break">() ? "Y" : "N", 1)
      .Text(in.Pcn, 38)
      .Text(pregnancy, 1);
  p.serviceDates(r);
  r.Text(noUs(p.text<"C_PATCNTRY">()), 3);
  WriteLobPayerFlags(r, in.Answers, in.Lob, in.ClaimPayerId, *in.Options, kClaimSuppressLists);
  // The cast drops the fraction, so 72.9 is written as 72, and a missing weight counts as 0. The
  // names and address then go into wider fields: a last name of 25 characters fits the 60
  // positions here but not the 20 above.
  r.Number(FormatAnsiSignedInteger(static_cast<std::int64_t>(weight), 3, p.sign()), 3)
      .Text(last, 60)
      .Text(first, 35)
      .Text(initial, 25)
      .Text(generation, 10)
      .Text(address1, 55)
      .Text(address2, 55)
      .Text(city, 30);
  WriteLobPayerFlags(r, in.Answers, in.Lob, in.ClaimPayerId, *in.Options, kServiceFacilityLists);
  return r;
}

// Uses the same writers for zip and phone as CA0, but the zip is zero filled only when the option
// asks for it. The country is added for ANSI output alone.
prepcore::FlatRecord buildCb0(const Patient& p) {
  prepcore::FlatRecord r("CB0");
  r.Texts({{{}, 2},
           {p.in.Pcn, 17},
           {p.text<"C_RPLNAME">(), 20},
           {p.text<"C_RPFNAME">(), 12},
           {p.text<"C_RPMI">(), 1},
           {p.text<"C_RPADD1">(), 30},
           {p.text<"C_RPADD2">(), 30},
           {p.text<"C_RPCITY">(), 20},
           {p.text<"C_RPST">(), 2}});
  p.zip<"C_RPZIP">(r, false);
  WritePhone(r, p.text<"C_RPPHONE">());
  r.Blank(164);
  if (p.in.AnsiOutput) r.Text(noUs(p.text<"C_RPCNTRY">()), 3);
  return r;
}

}  // namespace

// Collects the records in a vector for callers without a sink; two is the most a claim can give.
std::vector<prepcore::FlatRecord> BuildPatientGroup(const PatientGroupInput& in) {
  std::vector<prepcore::FlatRecord> out;
  out.reserve(2);
  BuildPatientGroup(in, prepcore::FlatRecordSink(out));
  return out;
}

// Returns how many records were pushed, 1 or 2. Header, Claim and Options are dereferenced
// unchecked, so they must be set. Each call may advance the run's claim counter, so calling it
// twice for one claim uses two numbers.
int BuildPatientGroup(const PatientGroupInput& in, prepcore::FlatRecordSink out) {
  // Filled only when the caller brings no fields of its own. It is declared at function level
  // because the Patient below keeps a reference to it.
  std::optional<PatientGroupFields> own;
  PatientGroupFields& fields = in.Fields != nullptr ? *in.Fields : own.emplace();
  fields.Header.BindTo(*in.Header);
  const Patient p{in, fields, *in.Claim};
  out.push_back(buildCa0(p));
  const bool representative = EqualsLiteral(p.text<"C_LEGREP">(), "Y") || !p.text<"C_RPLNAME">().empty();
  // ANSI output gets a CB0 even without a representative, other output only with a Y or a last
  // name. The pick "none" holds it back in both cases.
  if ((in.AnsiOutput || representative) && !EqualsLiteral(p.picks.responsible, "none")) {
    out.push_back(buildCb0(p));
    return 2;
  }
  return 1;
}

// Writes one position per list, in list order, on either path. With answers the flags come as one
// text as wide as the number of lists, and lob, payer and options are not read; without them each
// list's text is looked up in the options.
void WriteLobPayerFlags(prepcore::FlatRecord& record, ScopeAnswers* answers, std::string_view lob,
                       std::string_view payer, const prepcore::PrepareOptions& options,
                       std::span<const std::string_view> lists) {
  if (answers != nullptr) {
    record.Text(answers->LobPayerFlags(lists), static_cast<int>(lists.size()));
    return;
  }
  for (const std::string_view list : lists) record.Text(prepcore::IsLobPayerInList(lob, payer, options.Text(list)), 1);
}

// The first match wins, so a code in list D takes the ambulance values even if it is also named in
// the second test. The ambulance state is given only when the physician was found, while the UPIN
// goes out regardless; codes that match neither test get empty values.
OrderingProviderValues PickOrderingProvider(std::string_view code, std::string_view ambulanceUpin,
                                            const TUPINSelection& ambulancePhysician, const ReferringTexts& referring,
                                            ScopeAnswers* answers) {
  if (EqualsLiteral(code, "00803") || (answers != nullptr ? answers->In(code, kListD) : InList(code, kListD)))
    return {std::string(ambulanceUpin), ambulancePhysician.Found ? ambulancePhysician.State : std::string()};
  if (EqualsLiteral(code, "00680") || EqualsLiteral(code, "00870")) return {referring.Id, referring.State};
  return {};
}

}  // namespace profprepare
