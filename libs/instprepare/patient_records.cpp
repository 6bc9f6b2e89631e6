/*
 * Builds the flat records that describe a claim's patient side, record types 20, 21, 22, 25 and
 * 26, from the claim row, the payer rows and the run's options. A writer first gathers a
 * PatientFacts over the context, then fills a FlatRecord field by field from left to right and
 * hands it to ctx.Write, so the order of the Text and Blank calls is the record layout.
 * WritePatientRecords shares one PatientFacts among the five writers and calls them in record
 * order, while the single entry points build their own. Record 20 is written for each claim and
 * steps the batch's claim count; the others depend on the output format, the intermediary and the
 * data present.
 */
#include "libs/instprepare/patient_records.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/lob_payer_answers.h"
#include "libs/instprepare/payer_records.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/receiver_rules.h"
#include "libs/instprepare/source_field_set.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/field_formats.h"
#include "libs/prepcore/option_lists.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

using common::Trim;
using common::TrimView;
using common::flatfile::PadOrCutText;
using prepcore::DateOrZerosView;
using prepcore::FieldLiteral;

// 81A to 82E: told by its characters, unless a bar makes it a search.
bool inT8(std::string_view tob) {
  // The list and the character test name the same ten codes: "82C" passes both, "81F" and "83A"
  // fail both. Change one and the other must follow.
  static constexpr std::string_view kT8 = "|81A|82A|81B|82B|81C|82C|81D|82D|81E|82E|";
  if (tob.find('|') != std::string_view::npos) return InBarList(kT8, tob);
  return tob.size() == 3 && tob[0] == '8' && (tob[1] == '1' || tob[1] == '2') && tob[2] >= 'A' && tob[2] <= 'E';
}

// Only the first character counts, and an empty frequency is read as a blank, which lies outside
// the range: "7" is true, "1", "9" and "" are false.
bool frequency3To8(const LoadedClaim& c) {
  const char f = c.BillFrequency.empty() ? ' ' : c.BillFrequency[0];
  return f >= '3' && f <= '8';
}

// The claim row's fields of the patient records.
constexpr auto kClaimFields = std::to_array<std::string_view>({
    "C_ACCSTATE", "C_ADMDATE",  "C_ADMHOUR",  "C_ADMSRCE",  "C_ADMTYPE",  "C_COBIND",   "C_DELRSNCD", "C_DISHOUR",
    "C_DRG",      "C_EAMTDUE",  "C_EPREFCD1", "C_EPREFCD2", "C_EPREFCD3", "C_EPREFIND", "C_FACADD1",  "C_FACADD2",
    "C_FACCITY",  "C_FACCNTRY", "C_FACID",    "C_FACIDTP",  "C_FACNAME",  "C_FACNPI",   "C_FACST",    "C_FACTAXID",
    "C_FACTAXTP", "C_FACTP",    "C_FACZIP",   "C_FL11",     "C_FL2",      "C_FL56",     "C_FL78",     "C_MEDREC",
    "C_PATADDR1", "C_PATADDR2", "C_PATCITY",  "C_PATCNTRY", "C_PATDOB",   "C_PATFNAME", "C_PATGEN",   "C_PATINIT",
    "C_PATLNAME", "C_PATMSTAT", "C_PATSEX",   "C_PATSTAT",  "C_PATSTATE", "C_PATZIP",   "C_PAYREC",   "C_SERVFROM",
    "C_SERVTHRU", "C_STATECD",
});
using ClaimFields = SourceFieldSet<kClaimFields>;

// What the writers ask of the claim again and again, worked out once. It holds references and
// views into the context, the run and the claim row and owns none of their text, so it must not
// outlive them, nor may those texts change while it is in use.
struct PatientFacts {
  InstitutionalRunState& run;
  const LoadedClaim& c;
  const FieldSource& row;
  const ClaimFields& fields;
  std::string_view ic, ri, lob, payerId;
  bool ansi, v5010, zeroFillZip;

  // Members are initialised in the order they are declared, and zeroFillZip asks on(), which reads
  // run; run must therefore stay declared ahead of it.
  explicit PatientFacts(const ClaimRecordContext& ctx)
      : run(ctx.run), c(ctx.run.claim), row(*ctx.claim), fields(FieldsOf<kClaimFields>(*ctx.claim)),
        ic(TrimView(ctx.run.m.ClaimIntermediary)), ri(TrimView(ctx.run.RunIntermediary)),
        lob(TrimView(ctx.run.claim.Lob)), payerId(TrimView(ctx.run.claim.Payer)), ansi(ctx.run.AnsiOutput),
        v5010(ctx.run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2), zeroFillZip(on<"Zero_Fill_Zip_Codes">()) {}

  template <FieldLiteral K>
  bool on() const {
    return run.options.On<K>();
  }
  // In place, for a text that goes straight into a record or a test.
  template <FieldLiteral F>
  std::string_view view() const {
    return fields.TextView<F>();
  }
  // The patient's name and address, which records 20 and 25 both carry:
  // read once; the initial and the second line are mostly blank.
  struct Patient {
    std::string_view last, first, initial, address1, address2, city;
  };
  // Read at the first call and kept, which is why patient_ is mutable. When one PatientFacts
  // serves both records, the second takes the same views without reading the row again.
  const Patient& patient() const {
    if (!patient_)
      patient_ = Patient{view<"C_PATLNAME">(),
                         view<"C_PATFNAME">(),
                         fields.SparseTextView<"C_PATINIT">(),
                         view<"C_PATADDR1">(),
                         fields.SparseTextView<"C_PATADDR2">(),
                         view<"C_PATCITY">()};
    return *patient_;
  }
  mutable std::optional<Patient> patient_;
  template <FieldLiteral F>
  void zip(prepcore::FlatRecord& r) const {
    prepcore::WriteZip(r, view<F>(), zeroFillZip);
  }
  // By name, for the rows read on the rare paths.
  std::string text(const char* field) const { return row.Text(field); }
  // FormatNineDigitZip's text, for a block cut as a whole.
  std::string zipText(std::string_view value) const {
    return common::flatfile::FormatNineDigitZip(value, zeroFillZip);
  }
  // Gives the list's answer as text, so callers compare it with "Y" instead of testing it as a
  // bool.
  std::string flag(const char* list) const {
    return prepcore::IsLobPayerInList(lob, payerId, run.options.Text(list));
  }
};

// The contract fields of the record 20 extension. Both empty means none, and they go out as
// blanks.
struct Contract {
  std::string type, code;
};

// Three steps, later ones depending on what the earlier ones left: receiver rules may set type
// "09" without a code, an IMS entry may replace that with a code, and a CN1 entry is considered
// only while the type is still empty. In both lookups the second authorization pair comes before
// the third.
Contract contract(const PatientFacts& f) {
  const TPreparePayerInfo& pi = f.c.PayerInfo;
  const TPrepareProviderInfo& p = f.c.BillingProviderInfo;
  Contract k;
  if (f.ic == "00451") {
    // The "Y" test is part of the condition, so a TRI claim of this receiver whose P_LOCAL2 is not
    // "Y" still goes on to the P_LOCAL1 test below.
    if (f.ri == "53589" && f.lob == "TRI" && Trim(p.P_LOCAL2) == "Y") k.type = "09";
    else if ((f.lob == "TRI" || f.lob == "VA") && Trim(p.P_LOCAL1) == "Y") k.type = "09";
  } else if (InList(f.ic, kListL1)) {
    if (f.lob == "TRI" && Trim(p.P_LOCAL1) == "Y") k.type = "09";
  }
  if ((f.ic == "00320" && f.lob == "MCD" && f.payerId.starts_with("18049")) ||
      (f.ic == "00190" && f.lob == "MCD" && f.payerId == "IACD")) {
    // An IMS entry counts only with a number: if the second pair says IMS but its number is blank,
    // the third pair is still tried.
    if (pi.CP_TRAUTP2 == "IMS" && !Trim(pi.CP_TRAUTH2).empty()) k = {"09", Trim(pi.CP_TRAUTH2)};
    else if (pi.CP_TRAUTP3 == "IMS" && !Trim(pi.CP_TRAUTH3).empty()) k = {"09", Trim(pi.CP_TRAUTH3)};
  }
  if (k.type.empty()) {
    // Unlike the IMS entries, a CN1 entry is taken even when its number is empty and the number is
    // not trimmed; the type is then "09" with a blank code.
    if (pi.CP_TRAUTP2 == "CN1") k = {"09", pi.CP_TRAUTH2};
    else if (pi.CP_TRAUTP3 == "CN1") k = {"09", pi.CP_TRAUTH3};
  }
  return k;
}

struct Facility {
  std::string id, qualifier, taxId, taxType, npi;
};

// Gathers the facility's identifiers and then removes the legacy ones the NPI settings want
// suppressed. The texts are copied out of the row because they may be cleared or rewritten here.
Facility serviceFacility(const PatientFacts& f) {
  const ClaimFields& row = f.fields;
  Facility fac{std::string(row.TextView<"C_FACID">()), std::string(row.TextView<"C_FACIDTP">()),
               std::string(row.TextView<"C_FACTAXID">()), std::string(row.TextView<"C_FACTAXTP">()), {}};
  // An NPI that fails validation is left empty, so the facility counts as having none in the
  // masking tests below as well as in the record.
  if (row.Has<"C_FACNPI">() && common::IsValidNPI(row.TextView<"C_FACNPI">())) fac.npi = row.TextView<"C_FACNPI">();
  const auto& npi = f.run.m.Npi.Current();
  const bool hasNpi = !fac.npi.empty();
  // Two separate settings decide whether an id is examined at all, one for facilities with an NPI
  // and one for those without. When the setting that applies is off, the id is kept whatever its
  // qualifier.
  if (!fac.id.empty() && ((npi.SecondaryMaskWithNpi && hasNpi) || (npi.SecondaryMaskWithoutNpi && !hasNpi))) {
    std::vector<std::string> payerQualifiers;
    // Collects the qualifiers that the claim's payers use for their own provider numbers. Slots
    // without a payer row are passed over, and payers other than the submission payer count only
    // when the option asks for them.
    for (std::size_t n = 1; n <= 3; ++n) {
      if (f.c.PayerRecNo[n] == 0) continue;
      if (!f.on<"Ansi_Suppress_Legacy_For_All_Claim_Payers">() && static_cast<int>(n) != f.c.SubmissionPayerSeq)
        continue;
      payerQualifiers.push_back(DefaultProviderIdQualifier(f.c.PayerLobBySeq[n], f.ic));
    }
    const std::string& list = npi.LegacyIdHandling;
    const std::string q = fac.qualifier;
    // A match here drops the id outright. Otherwise the id is dropped when its qualifier is empty,
    // "1G", a payer's own or a legacy one, unless MatchOptionList finds it in the same handling
    // list.
    bool drop = prepcore::MatchOptionListAlt(list, q, "2310E", false, true);
    if (!drop) {
      const bool payerOwn = std::find(payerQualifiers.begin(), payerQualifiers.end(), q) != payerQualifiers.end();
      drop = (payerOwn || q.empty() || q == "1G" || IsLegacyIdQualifier(q, f.ansi, f.run.m.CurrentSubmitter.AnsiVersionOrdinal)) &&
             !prepcore::MatchOptionList(list, q, "2310E", false, true);
    }
    // Comes after the list tests so that it overrides a list entry that would have kept the id; it
    // still applies only within the masking condition above.
    if (f.ic == "00370" && q == "N5") drop = true;
    if (drop) fac.id.clear(), fac.qualifier.clear();
  }
  // Done last because the tests above compare the qualifier as stored; rewriting it earlier would
  // change which ids match.
  if (!fac.id.empty()) fac.qualifier = ReceiverSecondaryQualifier(fac.qualifier, f.ic, f.lob);
  // The tax id is examined only when an NPI is present; the setting for facilities without one has
  // no effect on it. The number and its type are cleared together so that neither goes out alone.
  if (!fac.taxId.empty() && npi.SecondaryMaskWithNpi && hasNpi) {
    TaxIdLegacyArgs args;
    args.IdType = fac.taxType;
    args.Lob = f.lob;
    args.Payer = f.payerId;
    args.Loop = 9;
    args.HandlingList = npi.LegacyIdHandling;
    args.TreatAsLegacy = npi.TaxIdsAreLegacy;
    args.IntermediaryCode = f.ic;
    args.Options = &f.run.options;
    if (IsTaxIdLegacy(args)) fac.taxId.clear(), fac.taxType.clear();
  }
  return fac;
}

// Leaves the country blank for "US" and passes other values through as a view of the caller's
// bytes.
std::string_view noUs(std::string_view country) { return country == "US" ? std::string_view() : country; }

// Adds the ANSI-only tail of record 20. Positions are fixed, so both sides of a branch on a
// field's presence must fill the same width, or what follows shifts.
void appendPatientExtension(prepcore::FlatRecord& r, const PatientFacts& f, const std::string& admHour,
                            const std::string& disHour) {
  const ClaimFields& row = f.fields;
  r.Text(f.view<"C_DRG">(), 4);
  r.Text(f.c.TobUse == "IP" ? "I" : "O", 1);
  r.Text(f.on<"Ansi_Treat_Prior_Auth_As_Payer_Specific">() ? "P" : "C", 1);
  const Contract k = contract(f);
  r.Text(k.type, 2).Blank(18).Text(k.code, 30).Blank(38);
  r.Text(f.on<"New_Ansi_ST_Segment_On_Claim_Break">() ? "Y" : "N", 1);
  // A field the structure lacks reads empty.
  r.Text(f.view<"C_COBIND">(), 1);
  // Worked out before the branch because the NPI is written further on, outside the facility
  // block, whether or not the structure has C_FACTP.
  const Facility fac = serviceFacility(f);
  if (row.Has<"C_FACTP">()) {
    // A claim names a facility of its own now and then.
    r.Text(f.view<"C_FACTP">(), 3).Text(row.SparseTextView<"C_FACNAME">(), 60);
    r.Text(row.SparseTextView<"C_FACADD1">(), 55).Text(row.SparseTextView<"C_FACADD2">(), 55);
    r.Text(row.SparseTextView<"C_FACCITY">(), 30).Text(f.view<"C_FACST">(), 2);
    f.zip<"C_FACZIP">(r);
    r.Text(noUs(f.view<"C_FACCNTRY">()), 3);
    r.Text(fac.id, 50).Text(fac.qualifier, 3).Text(fac.taxId, 15).Text(fac.taxType, 1);
  } else {
    // The width of the block above: 3 + 60 + 55 + 55 + 30 + 2 is 205, nine for the zip code, 3 for
    // the country, and 50 + 3 + 15 + 1 for the identifiers, 286 together.
    r.Blank(286);
  }
  // The payer's own value comes first. For this one intermediary the claim's C_FL78 stands in when
  // that is empty, and only if it is "A" or "C".
  std::string_view assignment = f.c.PayerInfo.CP_PRVASSN;
  if (f.ic == "DMA73" && assignment.empty() && (f.view<"C_FL78">() == "A" || f.view<"C_FL78">() == "C"))
    assignment = f.view<"C_FL78">();
  r.Text(assignment, 1).Text(f.view<"C_MEDREC">(), 50).Text(f.c.PayerInfo.CP_PROVSOF, 1);
  r.Text(f.view<"C_DELRSNCD">(), 2);
  r.Text(noUs(f.view<"C_PATCNTRY">()), 3);
  r.Text(fac.npi, 10);
  if (row.Has<"C_EPREFIND">()) {
    r.Text(f.view<"C_EPREFIND">(), 1).Text(f.view<"C_EPREFCD1">(), 2).Text(f.view<"C_EPREFCD2">(), 2);
    r.Text(f.view<"C_EPREFCD3">(), 2);
  } else {
    // One position for the indicator and two for each of the three codes.
    r.Blank(7);
  }
  // The hours again, four wide: the fields earlier in the record are two wide and have no room for
  // minutes.
  r.Text(admHour, 4).Text(disHour, 4);
}

// The force lists of record 25, in field order.
constexpr std::array<std::string_view, 7> kForceLists{
    "Ansi_Force_Claim_Rendering_Provider_List",      "Ansi_Force_Claim_Service_Facility_List",
    "Ansi_Force_Claim_Referring_Provider_List",      "Ansi_Force_Line_Operating_Provider_List",
    "Ansi_Force_Line_Other_Operating_Provider_List", "Ansi_Force_Line_Rendering_Provider_List",
    "Ansi_Force_Line_Referring_Provider_List"};

// SplitIntoFixedLines's lines at their widths, in place; most of the texts
// are empty, which is blanks.
void fixedLines(prepcore::FlatRecord& r, std::string_view text, std::initializer_list<int> widths) {
  // Both paths fill the sum of the widths, since lines the text does not reach are written blank;
  // with {29, 30} that is 59 positions.
  if (text.empty()) {
    for (int width : widths) r.Blank(width);
    return;
  }
  const std::vector<std::string> lines = common::flatfile::SplitIntoFixedLines(text, widths);
  std::size_t at = 0;
  for (int width : widths) r.Text(at < lines.size() ? std::string_view(lines[at++]) : std::string_view(), width);
}

// Built whole: a zip code longer than its nine positions pushes the rest on.
std::string employerBlock(const PatientFacts& f, const PayerFields& payer) {
  // One employer's half of a record 21: 24 + 18 + 15 + 2 + 9 for name, address and zip code, then
  // 1 for the status, "00" and 13 blanks, 84 in all.
  std::string block = PadOrCutText(payer.TextView<"CP_ENAME">(), 24);
  if (payer.Has<"CP_EADDR">())
    block += PadOrCutText(payer.TextView<"CP_EADDR">(), 18) + PadOrCutText(payer.TextView<"CP_ECITY">(), 15) +
             PadOrCutText(payer.TextView<"CP_ESTATE">(), 2) + f.zipText(payer.TextView<"CP_EZIP">());
  else
    block += std::string(35, ' ') + f.zipText("");
  // The 35 blanks above stand for the address, city and state. The zip code still goes through
  // zipText there, so the zero-fill option applies to an absent one too. An empty status becomes
  // "9".
  const std::string_view status = payer.TextView<"CP_EMPSTAT">();
  return block + (status.empty() ? "9" : PadOrCutText(status, 1)) + "00" + std::string(13, ' ');
}

}  // namespace

// Normalises an hour to two digits or, with minutes, four: "9" gives "09" and "930" gives "0930".
// Text that is not a non-negative integer gives an empty result, just as a blank does, so callers
// cannot tell the two apart.
std::string HourValue(std::string_view stored, bool ansiOutput) {
  std::string value = Trim(stored);
  if (value.empty()) return value;
  if (!common::flatfile::IsNonNegativeInteger(value)) return {};
  value = common::flatfile::ZeroFillNumericText(value, value.size() <= 2 ? 2 : 4).text;
  // Tests the start of the value, so for ANSI output "9930" is blanked as well as "99"; other
  // output keeps both.
  if (ansiOutput && value.rfind("99", 0) == 0) return {};
  return value;
}

namespace {

// Fills the base layout common to both output formats first and appends the ANSI extension after
// it, so the base positions do not depend on the format.
void writePatientRecord(const ClaimRecordContext& ctx, const PatientFacts& f) {
  const LoadedClaim& c = f.c;
  prepcore::FlatRecord r("20");
  r.Blank(2).Text(c.PatientControlNumber, 20);
  const PatientFacts::Patient& patient = f.patient();
  r.Text(patient.last, 20).Text(patient.first, 9).Text(patient.initial, 1);
  r.Text(f.view<"C_PATSEX">(), 1).Text(DateOrZerosView(f.view<"C_PATDOB">()), 8);
  const std::string_view marital = f.view<"C_PATMSTAT">();
  r.Text(marital.empty() ? "U" : marital, 1);
  std::string_view admType = f.view<"C_ADMTYPE">();
  if (admType.empty() && f.lob == "COM" && !f.ansi) admType = "9";
  r.Text(admType, 1);
  std::string_view source = f.view<"C_ADMSRCE">();
  if (source.empty()) {
    // The bill type rule is tried first: an MCA claim of one of these types gets "1" even when the
    // intermediary is 80881.
    if (f.lob == "MCA" && inT8(c.TypeOfBill)) source = "1";
    else if (f.ic == "80881") source = "9";
  }
  r.Text(source, 1);
  r.Text(patient.address1, 18).Text(patient.address2, 12).Text(patient.city, 15);
  r.Text(f.view<"C_PATSTATE">(), 2);
  f.zip<"C_PATZIP">(r);
  r.Text(DateOrZerosView(f.view<"C_ADMDATE">()), 8);
  const std::string admHour = HourValue(f.view<"C_ADMHOUR">(), f.ansi);
  const std::string disHour = HourValue(f.view<"C_DISHOUR">(), f.ansi);
  // "00" is put in only for these receivers in non-ANSI output; admHour itself stays empty.
  r.Text(admHour.empty() && InList(f.ic, kListL5) && !f.ansi ? std::string_view("00") : std::string_view(admHour), 2);
  r.Text(DateOrZerosView(f.view<"C_SERVFROM">()), 8).Text(DateOrZerosView(f.view<"C_SERVTHRU">()), 8);
  std::string_view status = f.view<"C_PATSTAT">();
  // An empty status becomes "00" in non-ANSI output. In ANSI output it becomes "30" for an MCA
  // claim of one of the inT8 bill types and otherwise stays blank.
  if (status.empty()) status = !f.ansi ? "00" : f.lob == "MCA" && inT8(c.TypeOfBill) ? "30" : "";
  r.Text(status, 2).Text(disHour, 2);
  const common::flatfile::NumericSignRules signs = SignRulesOf(f.run.options, f.ansi);
  r.Overpunched(8, f.fields.Number<"C_PAYREC">(), signs);
  double due = f.fields.Number<"C_EAMTDUE">();
  // A zero amount counts as not given here, and the estimate from the claim's load takes its
  // place; ANSI output keeps the zero.
  if (!f.ansi && due == 0) due = c.EstimatedAmountDue;
  r.Overpunched(8, due, signs);
  // The DRG appears here for COM claims only; the ANSI extension carries it for any LOB, four
  // wide.
  r.Text(f.view<"C_MEDREC">(), 17).Text(f.lob == "COM" ? f.view<"C_DRG">() : std::string_view(), 3);
  if (f.ansi) appendPatientExtension(r, f, admHour, disHour);
  ctx.Write(r, kCount20s);
  // Steps once per call, so this writer must run once for each claim or the batch total is off.
  ++ctx.run.m.Batch.Claims;
}

}  // namespace

namespace {

// Collects the employer blocks of the claim's payers and writes them two to a record.
void writeEmployerRecords(const ClaimRecordContext& ctx, const PatientFacts& f) {
  // In non-ANSI output these receivers get no employer records. The kListL3 ones still get them
  // for MCA claims.
  if (!f.ansi && (InList(f.ic, kListL4) || InList(f.ic, kListL5) || (InList(f.ic, kListL3) && f.lob != "MCA") ||
                  f.lob == "MEA"))
    return;
  std::vector<std::string> blocks;
  for (std::size_t n = 1; n <= 3; ++n) {
    if (ctx.payers[n] == nullptr) continue;
    const PayerFields& payer = PayerFieldsOf(*ctx.payers[n], static_cast<int>(n));
    // A payer with neither an employer name nor a status adds no block, so the blocks close up:
    // with payers 1 and 3 filled, both land in record 2101.
    if (payer.TextView<"CP_ENAME">().empty() && payer.TextView<"CP_EMPSTAT">().empty()) continue;
    blocks.push_back(employerBlock(f, payer));
  }
  // Fills the second half when the number of blocks is odd. It must keep employerBlock's layout:
  // 68 + 1 + 2 + 13 is 84.
  static const std::string empty = std::string(68, ' ') + "9" + "00" + std::string(13, ' ');
  // Three blocks give 2101 with the first two and 2102 with the third and the empty one; no blocks
  // give no record.
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    prepcore::FlatRecord r(i == 0 ? "2101" : "2102");
    r.Text(f.c.PatientControlNumber, 20).Text(blocks[i], 84).Text(i + 1 < blocks.size() ? blocks[i + 1] : empty, 84);
    ctx.Write(r, kCount20s);
  }
}

}  // namespace

namespace {

// The intermediary's list decides three things: whether the record is due, which state it carries,
// and whether the ICN/DCN replaces form locator 11. The lists are tried in order and the first
// that holds the intermediary settles it.
void writeStateFormLocatorRecord(const ClaimRecordContext& ctx, const PatientFacts& f) {
  const LoadedClaim& c = f.c;
  // The form locators' texts, mostly blank, read once for the test and
  // the record.
  const std::string_view fl11 = f.fields.SparseTextView<"C_FL11">(), fl2 = f.fields.SparseTextView<"C_FL2">(),
                         fl56 = f.fields.SparseTextView<"C_FL56">(), fl78 = f.fields.SparseTextView<"C_FL78">();
  const bool freq = frequency3To8(c);
  // Form locator 11 gives way to the primary ICN/DCN on its second line.
  bool icn = false;
  std::string_view state;
  bool write = false;
  if (InList(f.ic, kListL4)) {
    state = "MD";
    // A MCD claim with text in form locator 11 gets the record at any frequency and keeps that
    // text; the ICN/DCN goes in only for other LOBs at frequencies 3 to 8.
    write = freq || (f.lob == "MCD" && !fl11.empty());
    icn = write && freq && f.lob != "MCD";
  } else if (InList(f.ic, kListLA)) {
    // These receivers need the ICN/DCN itself: without one the record is not due, whatever the
    // frequency.
    write = freq && f.lob != "COM" && !c.PrimaryIcnDcn.empty();
    if (write) {
      state = f.view<"C_STATECD">();
      if (state.empty()) state = f.view<"C_PATSTATE">();
      icn = true;
    }
  } else if (InList(f.ic, kListL5)) {
    write = freq && f.lob != "COM";
    if (write) {
      state = "TX";
      icn = !f.ansi;
    }
  } else {
    state = f.view<"C_STATECD">();
    // The patient's state is filled in only after this test, since it alone must not cause a
    // record.
    write = !state.empty() || !fl2.empty() || !fl11.empty() || !fl56.empty() || !fl78.empty();
    if (write && state.empty()) state = f.view<"C_PATSTATE">();
  }
  // ANSI output gets the record even when nothing above made it due; fields without a value then
  // go out blank.
  if (!write && !f.ansi) return;
  prepcore::FlatRecord r("2201");
  r.Text(c.PatientControlNumber, 20).Text(state, 2);
  fixedLines(r, fl2, {29, 30});
  // Takes the same 25 positions as the 12 and 13 of the other branch, so form locator 56 starts at
  // the same place either way.
  if (icn) r.Blank(12).Text(c.PrimaryIcnDcn, 13);
  else fixedLines(r, fl11, {12, 13});
  fixedLines(r, fl56, {13, 14, 14, 14, 14});
  fixedLines(r, fl78, {2, 3});
  r.Blank(8);
  ctx.Write(r, kCount20s);
}

}  // namespace

namespace {

// Repeats the name and address of record 20 in wider fields, 60 instead of 20 for the last name,
// and adds the force flags.
void writePatientNameRecord(const ClaimRecordContext& ctx, const PatientFacts& f) {
  if (!f.ansi) return;
  prepcore::FlatRecord r("25");
  r.Blank(2).Text(f.c.PatientControlNumber, 20);
  const PatientFacts::Patient& patient = f.patient();
  r.Text(patient.last, 60).Text(patient.first, 35).Text(patient.initial, 25);
  r.Text(f.fields.SparseTextView<"C_PATGEN">(), 10).Text(patient.address1, 55).Text(patient.address2, 55);
  // A field the structure lacks reads empty.
  r.Text(patient.city, 30).Text(f.view<"C_ACCSTATE">(), 2);
  const bool hospice = f.lob == "MCA" && f.c.TypeOfBill.starts_with("85");
  // Kept per thread so that the answers carry over from one claim to the next; a plain local would
  // look up the seven lists for each claim.
  thread_local LobPayerAnswers<kForceLists> answers;
  const auto& flags = answers.For(f.run.options, f.lob, f.payerId);
  // The first flag is the claim rendering provider list's. A MCA bill of type 85 sets it to "Y"
  // whatever the list says; the other six follow as looked up.
  r.Text(hospice ? std::string_view("Y") : std::string_view(flags[0]), 1);
  for (std::size_t i = 1; i < flags.size(); ++i) r.Text(flags[i], 1);
  ctx.Write(r, kCount20s);
}

}  // namespace

// Builds "POA", one character for each diagnosis code present, then the type, or "Z" where that is
// empty. Indicators Y, none and N on three codes give "POAY1NZ". The result is empty when no
// diagnosis carries an indicator.
std::string BuildPoaText(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  std::vector<std::string> fields = {"C_PDIAG"};
  for (int i = 1; i <= 8; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  // One field tells whether the structure has the whole run: C_ODIAG9 answers for 9 to 17, and
  // C_ODIAG18 below for 18 to 24.
  if (f.row.Has("C_ODIAG9"))
    for (int i = 9; i <= 17; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  if (f.row.Has("C_ODIAG18"))
    for (int i = 18; i <= 24; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  const auto parts = [&](const std::string& field, std::string& code, std::string& indicator) {
    const std::string text = f.row.Text(field);
    // The stored text holds the code in its first seven characters and the indicator in the
    // eighth. The length is tested first because substr throws when it starts past the end.
    code = Trim(text.substr(0, 7));
    indicator = text.size() > 7 ? Trim(text.substr(7, 1)) : std::string();
  };
  std::string indicators;
  bool anyIndicator = false;
  for (const std::string& field : fields) {
    std::string code, indicator;
    parts(field, code, indicator);
    // Empty codes leave no gap, so an indicator's place counts the codes present, not the field
    // numbers.
    if (code.empty()) continue;
    if (!indicator.empty()) anyIndicator = true;
    indicators += indicator.empty() ? "1" : indicator;
  }
  // Without this a claim that reports no indicators would yield a row of "1"s. The E code's
  // indicator is not considered in the test.
  if (!anyIndicator) return {};
  std::string text = "POA" + indicators;
  const std::string type = f.row.Has("C_POATYPE") ? f.text("C_POATYPE") : std::string();
  text += type.empty() ? "Z" : type;
  // The E code's indicator goes after the type: with Y, the example above becomes "POAY1NZY".
  if (!f.row.TextView("C_ECODE").empty() && (f.on<"Report_Present_On_Admission_For_First_E_Code">() ||
                                     InList(f.ic, kListL4) || f.ic == "AVAMN" || f.ic == "AVCMN")) {
    std::string code, indicator;
    parts("C_ECODE", code, indicator);
    if (!code.empty()) text += indicator.empty() ? "1" : indicator;
  }
  return text;
}

namespace {

// Copies the rows into a map, adjusts the copies for the ANSI version and writes one record 26 for
// each that remains; the context's own rows are left as they are.
void writeSupplementalInfoRecords(const ClaimRecordContext& ctx, const PatientFacts& f) {
  if (!f.ansi || !ctx.recrnTableOpen) return;
  std::map<std::string, TRecrnInfoRecord> rows;
  const auto keyOf = [](const TRecrnInfoRecord& row) {
    // Segment id and sequence at fixed widths make the text order the record order: sequence 2
    // ("00002") sorts before 10 ("00010").
    return PadOrCutText(row.RE_SEGID, 3) + common::flatfile::ZeroFillNumericText(std::to_string(row.RE_SEQC), 5).text;
  };
  // emplace keeps the first row when two share a segment and sequence.
  for (const TRecrnInfoRecord& row : ctx.recrn) rows.emplace(keyOf(row), row);
  const auto isPoaNote = [](const TRecrnInfoRecord& row) {
    return Trim(row.RE_SEGID) == "K3" && row.RE_NRTVA.rfind("POA", 0) == 0;
  };
  if (!f.v5010) {
    if (f.on<"Report_Present_On_Admission_In_File_Info_Segment_K3">()) {
      const std::string poa = BuildPoaText(ctx);
      bool present = false;
      // A POA note already among the rows wins, and the built one is then not added.
      for (const auto& [key, row] : rows) present = present || isPoaNote(row);
      if (!poa.empty() && !present) {
        TRecrnInfoRecord note;
        note.RE_TYPE = "NKC";
        note.RE_SEGID = "K3";
        note.RE_NTTYP = "K3";
        note.RE_NRTVA = poa;
        // Written in keyOf's form, with the id padded to three, so that the note sorts ahead of K3
        // rows numbered from 1.
        rows.emplace("K3 00000", note);
      }
    }
  } else {
    // From version ordinal 2 on, POA notes are taken out instead of added.
    std::erase_if(rows, [&](const auto& entry) { return isPoaNote(entry.second); });
    // Unless the list forces the control number, attachments sent as "AA" lose their id qualifier
    // and texts but still get their record.
    if (f.flag("Ansi_Force_Claim_Attachment_Control_Number_List") != "Y")
      for (auto& [key, row] : rows)
        if (Trim(row.RE_SEGID) == "PWK" && Trim(row.RE_PWATC) == "AA") {
          row.RE_PWIDQ.clear();
          row.RE_NRTVA.clear();
          row.RE_NRTVB.clear();
        }
  }
  int line = 0;
  for (const auto& [key, row] : rows) {
    ++line;
    prepcore::FlatRecord r("26");
    // The field has two positions, so the count wraps: the hundredth record is numbered 00.
    r.Number(common::flatfile::ZeroFillNumericText(std::to_string(line % 100), 2), 2);
    r.Text(f.c.PatientControlNumber, 20).Text(row.RE_SEGID, 3).Text(row.RE_PWRTC, 2).Text(row.RE_PWATC, 2);
    r.Text(row.RE_PWIDQ, 2).Text(row.RE_NTTYP, 3).Text(row.RE_NRTVA, 80).Text(row.RE_NRTVB, 80);
    // Written without kCount20s, unlike the other records here.
    ctx.Write(r);
  }
}

}  // namespace

// Each of these gathers the facts anew; to write the whole set, WritePatientRecords does that
// once.
void WritePatientRecord(const ClaimRecordContext& ctx) { writePatientRecord(ctx, PatientFacts(ctx)); }
void WriteEmployerRecords(const ClaimRecordContext& ctx) { writeEmployerRecords(ctx, PatientFacts(ctx)); }
void WriteStateFormLocatorRecord(const ClaimRecordContext& ctx) { writeStateFormLocatorRecord(ctx, PatientFacts(ctx)); }
void WritePatientNameRecord(const ClaimRecordContext& ctx) { writePatientNameRecord(ctx, PatientFacts(ctx)); }
void WriteSupplementalInfoRecords(const ClaimRecordContext& ctx) {
  writeSupplementalInfoRecords(ctx, PatientFacts(ctx));
}

void WritePatientRecords(const ClaimRecordContext& ctx) {
  // The claim's facts found once for all its records.
  const PatientFacts f(ctx);
  writePatientRecord(ctx, f);
  writeEmployerRecords(ctx, f);
  writeStateFormLocatorRecord(ctx, f);
  writePatientNameRecord(ctx, f);
  writeSupplementalInfoRecords(ctx, f);
}

}  // namespace instprepare
