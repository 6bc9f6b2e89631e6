/*
 * Builds the fixed-width records that describe a claim's payers. ClaimFacts holds what is the same
 * for the whole claim, PayerFacts joins it to one payer row, and each record writer takes a
 * PayerFacts with a sequence, appends fields in layout order and hands the record to the context's
 * Write. The append order is the layout, so a field moved or dropped shifts whatever follows it.
 * WritePayerRecords tries record 30 first; a payer whose 30 is refused gets no 31, 32 or 34 and
 * uses up no sequence number. In ANSI output, record 30 also stores the payer's ANSI ID in the
 * claim state.
 */
#include "libs/instprepare/payer_records.h"

#include <array>
#include <optional>
#include <vector>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/adjudication_records.h"
#include "libs/instprepare/claim_load.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/lob_payer_answers.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/receiver_rules.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/field_formats.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

using common::Trim;
using common::TrimView;
using common::flatfile::PadOrCutText;
using prepcore::DateOrZerosView;
using prepcore::FieldLiteral;

// The position matters: answer 0 is read as forceAddress and answer 1 as forceDemographics.
constexpr std::array<std::string_view, 2> kContactLists{"Ansi_Force_Insured_Address_Contact_List",
                                                        "Ansi_Force_Insured_Demographics_Contact_List"};

// What every payer record of a claim asks of the run and the claim row,
// found once a claim.
struct ClaimFacts {
  // The references and views point into the context and the run's claim, so a ClaimFacts must not
  // outlive either of them; here it is a local of one call.
  InstitutionalRunState& run;
  const ClaimRecordContext& ctx;
  std::string_view ic, lob, payerId;
  bool ansi, v5010, zeroFillZip, male;
  common::flatfile::NumericSignRules signs;
  // "Y" or "N" of the claim's LOB and payer (ANSI output).
  std::string_view forceAddress, forceDemographics;
  // The day counts of the claim's value codes 80 to 83, looked up once for
  // all its payers.
  mutable std::optional<std::array<long long, 4>> valueCodeDays;

  // The members are initialised in declaration order: run and ansi have to stand before signs,
  // which is worked out from both. A missing claim row counts as not male.
  explicit ClaimFacts(const ClaimRecordContext& context)
      : run(context.run), ctx(context), ic(TrimView(run.m.ClaimIntermediary)), lob(TrimView(run.claim.Lob)),
        payerId(TrimView(run.claim.Payer)), ansi(run.AnsiOutput),
        v5010(run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2), zeroFillZip(run.options.On<"Zero_Fill_Zip_Codes">()),
        male(context.claim != nullptr && context.claim->TextView("C_PATSEX") == "M"),
        signs(SignRulesOf(run.options, ansi)) {
    // Outside ANSI output both force views stay empty; they are written in the ANSI part of record
    // 30.
    if (!ansi) return;
    // The object lives on in the thread after the constructor returns, so the views stored below
    // do not hang on a local.
    thread_local LobPayerAnswers<kContactLists> answers;
    const auto& found = answers.For(run.options, lob, payerId);
    forceAddress = found[0];
    forceDemographics = found[1];
  }
};

// Holds the ClaimFacts by reference, so that object must outlive it. The day counts cached there
// are shared by the payers this way.
struct PayerFacts {
  const ClaimFacts& k;
  InstitutionalRunState& run;
  const LoadedClaim& c;
  const PayerFields& p;
  int n;
  std::string_view ic, lob, payerId, payLob;
  bool ansi, v5010;

  // Needs a payer sequence whose row is not null, since the row is dereferenced here without a
  // test. The field set p is declared before payLob because payLob is read through it.
  PayerFacts(const ClaimFacts& claim, int payer)
      : k(claim), run(claim.run), c(claim.run.claim),
        p(PayerFieldsOf(*claim.ctx.payers[static_cast<std::size_t>(payer)], payer)), n(payer), ic(claim.ic),
        lob(claim.lob), payerId(claim.payerId), payLob(p.TextView<"CP_PAYLOB">()), ansi(claim.ansi),
        v5010(claim.v5010) {}

  template <FieldLiteral K>
  bool on() const {
    return run.options.On<K>();
  }
  template <FieldLiteral F>
  std::string_view view() const {
    return p.TextView<F>();
  }
  template <FieldLiteral F>
  void zip(prepcore::FlatRecord& r) const {
    prepcore::WriteZip(r, view<F>(), k.zeroFillZip);
  }
  void start(prepcore::FlatRecord& r, int sequence) const {
    // A sequence of 1 to 3: its two digits.
    if (sequence >= 0 && sequence < 100) r.Counter(static_cast<std::uint64_t>(sequence), 2);
    else r.Integer(sequence, 2, false);
    r.Text(c.PatientControlNumber, 20);
  }
};

// Converts the stored code twice, once to the letter and once to the filing indicator, and then
// corrects the pair together so that the two keep matching.
PayerSource payerSourceOf(const InstitutionalRunState& run, const PayerFields& p) {
  const std::string_view stored = p.TextView<"CP_PAYSRCE">();
  const int width = p.Width<"CP_PAYSRCE">();
  PayerSource source{ConvertPayerSourceCode(stored, false, width), ConvertPayerSourceCode(stored, true, width)};
  // An empty letter or a 9 means no usable source; the pair F and CI stands in and the Z rule is
  // passed over.
  if (source.letter.empty() || source.letter == "9") return {"F", "CI"};
  if (source.letter == "Z") {
    // In ANSI output the payer's own LOB decides whether Z becomes C. Otherwise either switch can
    // do it, the Medicare-only one just for an intermediary in list L5. A Z that is not converted
    // goes on as Z.
    const bool convert =
        run.AnsiOutput ? p.TextView<"CP_PAYLOB">() == "MCA"
                       : run.options.On<"Convert_Payer_Source_Code_Z_To_C">() ||
                             (run.options.On<"Is_Medicare_Only_Installation">() &&
                              InList(TrimView(run.m.ClaimIntermediary), kListL5));
    if (convert) source = {"C", "MA"};
  }
  return source;
}

// The payerId fills 9 positions at the front of record 30, the ansiId 30 positions in its ANSI
// extension.
struct PayerIds {
  std::string payerId, ansiId;
};

// Starts from the stored ID and the control file's mapping, then applies the first intermediary
// branch that matches. The rule for 526002033 comes last and replaces the ansiId whichever branch
// ran.
PayerIds payerIdentification(const PayerFacts& f, const std::string& letter, const std::string& payCard) {
  const std::string stored(f.view<"CP_PAYID">());
  bool mapped = false;
  std::string mappedId;
  f.run.PayerIds.MapPayerIdFromControlFile(stored, mapped, mappedId);
  PayerIds ids{stored, mappedId};
  // Without a mapping both IDs start out equal, so a trim of "123456789" to "12345" reaches both.
  // With a mapping the payerId stays as stored and the ansiId is the mapped one.
  if (!mapped) {
    if (f.on<"Trim_Payer_Id_Extensions">()) ids.payerId = ids.payerId.substr(0, 5);
    ids.ansiId = ids.payerId;
  }
  if (InList(f.ic, kListL1)) {
    // Cut and then padded to exactly five, so that a suffix added below begins at position six:
    // "123" keeps two blanks before its suffix.
    ids.payerId = PadOrCutText(ids.payerId.substr(0, 5), 5);
    // This ID goes out whole in ANSI although the payerId was just cut to 75283. The ansiId is set
    // before the suffix is added, so it carries none.
    if (stored == "752838447") ids.ansiId = stored;
    else if (!mapped) ids.ansiId = Trim(ids.payerId);
    // 77031 has a fixed suffix and skips the rule table; for other IDs the pay card, the claim's
    // LOB and the output kind pick the suffix, or none.
    if (Trim(ids.payerId) == "77031") ids.payerId = "77031AC";
    else if (auto suffix = PickReceiverValue(PayCardSuffixRules(), payCard, f.lob, f.ansi)) ids.payerId += *suffix;
  } else if (InList(f.ic, kListL3)) {
    // Leaves the payer ID of record 30 blank; the ansiId is not touched.
    if (!f.ansi && (f.lob == "BC" || f.lob == "HMO")) ids.payerId.clear();
  } else if (InList(f.ic, kListL5)) {
    // With letter C an unmapped "1234567" becomes "C12345", while a mapped ID follows the letter
    // uncut.
    ids.ansiId = letter + (mapped ? mappedId : ids.payerId.substr(0, 5));
  } else if (f.ic == "00260") {
    if (ids.ansiId.rfind("AIDNE", 0) == 0) ids.ansiId = "NEMEDICAID";
  } else if (f.on<"Prepend_Source_Code_To_Ansi_Payer_ID">()) {
    // Reached when no branch above took the intermediary, so the letter cannot be put in front
    // twice for list L5.
    ids.ansiId = letter + ids.ansiId;
  }
  if (stored == "526002033") ids.ansiId = "526002033MCP";
  return ids;
}

// Views of the row's texts, or of literals.
struct Group {
  // Being views, they are good only while the payer's field set stays bound to the same row.
  std::string_view number, name;
};

// The rules run in order and later ones overwrite earlier ones. For intermediary 00150 and a payer
// of LOB MCA the name becomes MEDICARE, yet under v5010 the last rule empties it again together
// with the number.
Group groupOf(const PayerFacts& f) {
  Group g{f.view<"CP_GROUPNO">(), f.view<"CP_GROUPNM">()};
  const auto unknown = [](std::string_view& value) {
    if (value.empty()) value = "UNKNOWN";
  };
  // This looks at the claim's LOB, while the MEDICARE rules below look at the payer's.
  if (f.lob == "MCA" && !common::flatfile::IsValueInList(f.ic, {"00280|0060M|00230", kListAV, kListL5})) {
    unknown(g.number);
    unknown(g.name);
  }
  if (f.ic == "00230") {
    if (!f.ansi) {
      unknown(g.number);
      unknown(g.name);
    } else if (f.payLob == "MCA") {
      g.name = "MEDICARE";
    } else if (g.name.empty()) {
      g.name = PickReceiverValue(DefaultGroupNameRules(), f.ic, f.payLob, f.ansi).value_or("");
    }
  }
  if ((f.ic == "00150" || (f.ic == "00220" && f.ansi)) && f.payLob == "MCA") g.name = "MEDICARE";
  // The test is on the submitter's version ordinal, not on AnsiOutput, and it must stay last to
  // undo the fillers above.
  if (f.v5010 && f.payLob == "MCA") g = {};
  return g;
}

// The claim's own code is used unless the intermediary is in list L3. There the source letter
// picks the code, and 3 stands in when no rule matches.
std::string primaryPayerCode(const PayerFacts& f, const std::string& letter) {
  std::string code = f.c.PrimarySourceOfPayment;
  if (InList(f.ic, kListL3)) {
    code = PickReceiverValue(L3PrimaryPayerCodeRules(), letter, "", f.ansi).value_or("3");
    // When payer 1 has the claim's own LOB, BC or HMO, payers 2 and 3 may not keep code 2 and are
    // given 3.
    if (code == "2" && (f.lob == "BC" || f.lob == "HMO") && f.c.PayerLobBySeq[1] == f.lob && f.n >= 2) code = "3";
  }
  return code;
}

// The number at 50 positions and its type at 3, in place in the record.
template <FieldLiteral Number, FieldLiteral Type>
void furtherAuthorization(prepcore::FlatRecord& r, const PayerFacts& f) {
  // The 53 blanks stand for the number's 50 positions and the type's 3, so the fields behind keep
  // their places.
  if (!f.p.Has<Number>()) {
    r.Blank(53);
    return;
  }
  std::string_view id = f.view<Number>(), q = f.view<Type>();
  // For these types the number is dropped with its type, because a number without a type would
  // still fill the field.
  if (q == "CN1" || (q == "IMS" && (f.ic == "00320" || f.ic == "00190"))) id = q = {};
  r.Text(id, 50).Text(q, 3);
}

struct OtherPayerProvider {
  std::string_view id;
  std::string qualifier;
};

// Gives an empty pair unless the row has a provider ID and the switch is on; the record then gets
// blanks for both.
OtherPayerProvider otherPayerProvider(const PayerFacts& f) {
  const std::string_view id = f.view<"CP_PROVID">();
  if (id.empty() || !f.on<"Report_Other_Payer_Service_Facility_Provider_ID">()) return {};
  std::string q = DefaultProviderIdQualifier(f.payLob, f.ic);
  // The order of these corrections counts. A 1A that the switch turns into 1B still ends as G2 for
  // 00220 with LOB BC, since that rule accepts both. The receiver's own rewriting comes after
  // them.
  if (q.empty() || q == "1H") q = "G2";
  if (q == "1A" && f.on<"Force_Other_Payer_Service_Facility_Provider_ID_Type_BC_To_BS">()) q = "1B";
  if (f.ic == "00220" && f.lob == "BC" && (q == "1A" || q == "1B")) q = "G2";
  return {id, ReceiverSecondaryQualifier(q, f.ic, f.lob)};
}

// The presence of CP_COVDAYS decides for all four counts; a row that has it is not filled up from
// the value codes. The amounts lose their fraction in the cast.
std::array<long long, 4> dayCounts(const ClaimRecordContext& ctx, const PayerFacts& f) {
  if (f.p.Has<"CP_COVDAYS">())
    return {static_cast<long long>(f.p.Number<"CP_COVDAYS">()), static_cast<long long>(f.p.Number<"CP_NCOVDAY">()),
            static_cast<long long>(f.p.Number<"CP_CODAYS">()), static_cast<long long>(f.p.Number<"CP_LTRDAYS">())};
  std::optional<std::array<long long, 4>>& days = f.k.valueCodeDays;
  // Looked up when the first payer without its own counts asks, then kept, even if zero. The
  // emplace starts the four at zero, and a context without a lookup function leaves them there.
  if (!days) {
    days.emplace();
    const char* codes[] = {"80", "81", "82", "83"};
    for (std::size_t i = 0; i < days->size(); ++i)
      (*days)[i] = ctx.valueCodeAmount ? static_cast<long long>(ctx.valueCodeAmount(codes[i])) : 0;
  }
  return *days;
}

// A day count as OverpunchedInteger gives it: one that fits is its digits
// zero-filled, written in place; another is cut (`cut`) or refused.
void dayCount(prepcore::FlatRecord& r, long long days, int width, bool cut,
              const common::flatfile::NumericSignRules& signs) {
  // Most claims count no days.
  if (days == 0 && width <= 8) {
    // The literal has eight zeros and is cut to the width, which is why wider fields may not take
    // this path.
    r.Text("00000000", width);
    return;
  }
  // False means that the count did not fit as plain digits and nothing was written, so the field
  // is still to be filled below.
  if (prepcore::WriteZeroFilledCount(r, days, width)) return;
  const auto text = OverpunchedInteger(days, width, signs);
  if (cut) r.Text(text.text, width);
  else r.Number(text, width);
}

// Returns false for the one refusal at its top, before anything is written. Callers use that to
// skip the payer's other records and to keep the sequence number for the next payer.
bool writeThirdPartyPayerRecord(const PayerFacts& f, int sequence) {
  const ClaimFacts& k = f.k;
  const ClaimRecordContext& ctx = k.ctx;
  const int payer = f.n;
  // An MCA payer in second or third place of a COM claim is refused here; the same payer in first
  // place is written.
  if (InList(f.ic, kListL1) && f.lob == "COM" && payer >= 2 && f.payLob == "MCA") return false;
  const PayerSource source = payerSourceOf(f.run, f.p);
  const PayerIds ids = payerIdentification(f, source.letter, ctx.payCard[static_cast<std::size_t>(payer)]);
  const Group group = groupOf(f);
  const auto days = dayCounts(ctx, f);
  const auto& signs = k.signs;

  prepcore::FlatRecord r("30");
  f.start(r, sequence);
  r.Text(source.letter, 1).Text(ids.payerId, 9).Text(f.view<"CP_CERT">(), 19);
  // An MCA claim gets XV or nothing, an MEA claim stays blank, and other claims pass on the stored
  // indicator. The letter tested is the one after conversion, so Z here is a Z that was not turned
  // into C.
  std::string_view indicator;
  if (f.lob == "MCA") {
    if ((source.letter == "C" || source.letter == "Z") &&
        common::flatfile::IsValueInList(f.ic, {kListL4, "00430|00320|00450|00452|00453|00454"}))
      indicator = "XV";
  } else if (f.lob != "MEA") {
    indicator = f.view<"CP_PAYIND">();
  }
  r.Text(indicator, 2).Text(f.view<"CP_PAYNAME">(), 23).Text(primaryPayerCode(f, source.letter), 1);
  r.Text(group.number, 17).Text(group.name, 14);
  r.Text(f.view<"CP_LNAME">(), 20).Text(f.view<"CP_FNAME">(), 9).Text(f.view<"CP_INIT">(), 1);
  r.Text(f.view<"CP_SEX">(), 1);
  const std::string_view release = f.view<"CP_RELINFO">(), assigned = f.view<"CP_ASNBEN">();
  // Both answers default to Y when the row has none.
  r.Text(release.empty() ? "Y" : release, 1).Text(assigned.empty() ? "Y" : assigned, 1);
  // The switch gives non-ANSI output the ANSI relationship codes too.
  const bool toAnsi = f.ansi || f.on<"Enable_Ansi_Patient_Relationship">();
  r.Text(common::flatfile::ConvertPatientRelationshipCode(f.view<"CP_PATREL">(), toAnsi, k.male,
                                                          f.p.Has<"CP_ANSICVT">()),
         2);
  const std::string_view employment = f.view<"CP_EMPSTAT">();
  r.Text(employment.empty() ? "9" : employment, 1);
  // In ANSI output the wide copies of the day counts decide whether they fit.
  const int widths[] = {3, 4, 3, 3};
  for (std::size_t i = 0; i < days.size(); ++i) dayCount(r, days[i], widths[i], f.ansi, signs);
  r.Text(f.view<"CP_PROVID">(), 13);
  r.Overpunched(8, f.p.Number<"CP_PAYREC">(), signs);
  // Under these rules the amount due gives one of its 8 positions to a flag, so the record keeps
  // its length (7 + 1). The X marks the payer whose ID and LOB are the claim's own.
  if (!f.ansi && f.lob == "COM" && f.on<"Enforce_NEIC_Rules_For_COM_Claims">()) {
    r.Overpunched(7, f.p.Number<"CP_EAMTDUE">(), signs);
    r.Text(f.view<"CP_PAYID">() == f.payerId && f.payLob == f.lob ? "X" : " ", 1);
  } else {
    r.Overpunched(8, f.p.Number<"CP_EAMTDUE">(), signs);
  }

  // The extension repeats several front fields at greater widths: the last name has 20 positions
  // above and 60 here. The front part stays in place, so readers of the short layout find their
  // fields.
  if (f.ansi) {
    r.Text(DateOrZerosView(f.view<"CP_DOB">()), 8);
    r.Text(payer == f.c.SubmissionPayerSeq ? "Y" : " ", 1);
    r.Text(ids.ansiId, 30).Blank(33).Text(f.view<"CP_PATID">(), 30);
    r.Text(source.filingIndicator.empty() ? std::string_view("ZZ") : std::string_view(source.filingIndicator), 3);
    r.Blank(40).Text(f.view<"CP_PAYNAME">(), 60);
    const OtherPayerProvider other = otherPayerProvider(f);
    r.Text(other.id, 15).Text(other.qualifier, 3);
    r.Text(f.view<"CP_LNAME">(), 60).Text(f.view<"CP_FNAME">(), 35).Text(f.view<"CP_INIT">(), 25);
    r.Text(f.view<"CP_SUFX">(), 10);
    r.Text(group.number, 30).Text(group.name, 40).Text(f.view<"CP_CERT">(), 30);
    r.Text(f.view<"CP_TRAUTH">(), 50).Text(AuthorizationQualifier(f.run, f.p), 3);
    furtherAuthorization<"CP_TRAUTH2", "CP_TRAUTP2">(r, f);
    furtherAuthorization<"CP_TRAUTH3", "CP_TRAUTP3">(r, f);
    // A count of 1200 was cut to three positions in the front part, but goes out whole here as
    // 00001200. Cutting is off, so a count too large for eight positions is refused.
    for (long long d : days) dayCount(r, d, 8, false, signs);
    r.Text(k.forceAddress, 1).Text(k.forceDemographics, 1);
    // In place: the string keeps its room from claim to claim.
    std::string& ansiId = f.run.claim.PayerAnsiIdBySeq[static_cast<std::size_t>(payer)];
    // Brought to exactly 30 positions, the width of the field above: NEMEDICAID is followed by 20
    // blanks. A payer without a record 30 keeps the empty string that WritePayerRecords set.
    ansiId.assign(std::string_view(ids.ansiId).substr(0, 30));
    ansiId.resize(30, ' ');
  }
  ctx.Write(r, kCount30s);
  return true;
}

// Outside ANSI output the record is written when the row has something to report, a contract code
// is present or an intermediary rule demands it; ANSI output writes it even if blank.
void writeInsuredRecord(const PayerFacts& f, int sequence) {
  const ClaimFacts& k = f.k;
  std::string_view contractCode = f.view<"CP_CONTRAC">();
  // The contract code may come from the provider or the submitter instead of the row. The 80881
  // rule stands second and so wins where both would apply.
  if (InList(f.ic, kListL3) && f.on<"Is_Medicare_Only_Installation">()) contractCode = f.c.BillingProviderInfo.P_LOCAL1;
  if (f.ic == "80881" && f.lob == "MEA") contractCode = f.run.m.CurrentSubmitter.Local1;
  bool write = !f.view<"CP_IADDR1">().empty() || !f.view<"CP_ENAME">().empty() || !f.view<"CP_ICNDCN">().empty() ||
               (f.ic == "80881" && f.lob == "MEA") || (f.ic == "00370" && f.lob == "BC");
  // For list L5 this replaces the conditions above. LOB MCD or bill frequency A ends it at once,
  // even with a contract code. An MCA claim with frequency 1 and status 3 leaves write false, and
  // then only a contract code brings the record.
  if (InList(f.ic, kListL5) && !f.ansi) {
    if (f.lob == "MCD" || f.c.BillFrequency == "A") return;
    const std::string_view status = f.view<"CP_EMPSTAT">();
    write = f.lob == "BC" || f.lob == "COM" || common::flatfile::IsValueInList(status, {"1|2|5|6"}) ||
            (f.lob == "MCA" && (f.c.BillFrequency == "7" || f.c.BillFrequency == "8"));
  }
  if (!write && TrimView(contractCode).empty() && !f.ansi) return;

  prepcore::FlatRecord r("31");
  f.start(r, sequence);
  r.Text(f.view<"CP_IADDR1">(), 18).Text(f.view<"CP_IADDR2">(), 18).Text(f.view<"CP_ICITY">(), 15);
  r.Text(f.view<"CP_ISTATE">(), 2);
  f.zip<"CP_IZIP">(r);
  r.Text(f.view<"CP_ENAME">(), 24);
  // The blanks cover address 18, city 15 and state 2. The ZIP still goes through WriteZip, so the
  // zero-fill switch works on a missing one too.
  if (f.p.Has<"CP_EADDR">()) {
    r.Text(f.view<"CP_EADDR">(), 18).Text(f.view<"CP_ECITY">(), 15).Text(f.view<"CP_ESTATE">(), 2);
    f.zip<"CP_EZIP">(r);
  } else {
    r.Blank(35);
    prepcore::WriteZip(r, {}, k.zeroFillZip);
  }
  r.Text(f.view<"CP_ICNDCN">(), 23).Text(contractCode, 5).Blank(10);
  if (f.ansi) {
    const std::string_view country = f.view<"CP_ICNTRY">();
    // The home country is left blank; other countries are written as stored.
    r.Text(country == "US" ? std::string_view() : country, 3);
    r.Text(f.view<"CP_IADDR1">(), 55).Text(f.view<"CP_IADDR2">(), 55).Text(f.view<"CP_ICITY">(), 30);
    r.Text(f.view<"CP_ICNDCN">(), 50);
  }
  k.ctx.Write(r, kCount30s);
}

void writePayerAddressRecord(const PayerFacts& f, int sequence) {
  const ClaimFacts& k = f.k;
  const std::string_view id = f.view<"CP_PAYID">();
  // Outside ANSI output two kinds of COM payer get an address: IDs beginning with 98999 for list
  // L1, and those beginning with PRINT or PAPER for list L5.
  const bool write = f.ansi || (InList(f.ic, kListL1) && f.payLob == "COM" && id.starts_with("98999")) ||
                     (InList(f.ic, kListL5) && f.payLob == "COM" &&
                      (id.starts_with("PRINT") || id.starts_with("PAPER")));
  if (!write) return;
  prepcore::FlatRecord r("32");
  f.start(r, sequence);
  r.Text(f.view<"CP_PAYNAME">(), 25).Text(f.view<"CP_PADDR1">(), 18).Text(f.view<"CP_PADDR2">(), 18);
  r.Text(f.view<"CP_PCITY">(), 15).Text(f.view<"CP_PSTATE">(), 2);
  f.zip<"CP_PZIP">(r);
  r.Blank(81);
  if (f.ansi) r.Text(f.view<"CP_PADDR1">(), 55).Text(f.view<"CP_PADDR2">(), 55).Text(f.view<"CP_PCITY">(), 30);
  k.ctx.Write(r, kCount30s);
}

void writeAuthorizationRecord(const PayerFacts& f, int sequence) {
  const ClaimFacts& k = f.k;
  // The numbered fields' slots: the first of each, then one a number.
  constexpr std::size_t kType = PayerFields::SlotOf("CP_AUTHTP1"), kNumber = PayerFields::SlotOf("CP_AUTHNO1");
  constexpr std::size_t kFrom = PayerFields::SlotOf("CP_AUTHFD1"), kThrough = PayerFields::SlotOf("CP_AUTHTD1");
  constexpr std::size_t kRevenue = PayerFields::SlotOf("CP_AUTHRV1"), kProcedure = PayerFields::SlotOf("CP_AUTHHC1");
  // The loops below reach fields 1 to 3 as first slot plus n, which is right only while they lie
  // side by side in kPayerFieldNames. Moving a third field away stops the build instead of reading
  // another field.
  static_assert(PayerFields::SlotOf("CP_AUTHTP3") == kType + 2 && PayerFields::SlotOf("CP_AUTHNO3") == kNumber + 2);
  static_assert(PayerFields::SlotOf("CP_AUTHFD3") == kFrom + 2 && PayerFields::SlotOf("CP_AUTHTD3") == kThrough + 2);
  static_assert(PayerFields::SlotOf("CP_AUTHRV3") == kRevenue + 2);
  static_assert(PayerFields::SlotOf("CP_AUTHHC3") == kProcedure + 2);
  // A type or a number in one of the three groups is enough; dates, revenue codes or procedures
  // alone do not bring the record.
  bool any = false;
  for (std::size_t n = 0; n < 3; ++n)
    any = any || !f.p.TextAt(kType + n).empty() || !f.p.TextAt(kNumber + n).empty();
  if (!any) return;
  prepcore::FlatRecord r("34");
  f.start(r, sequence);
  for (std::size_t n = 0; n < 3; ++n) {
    const std::string_view number = f.p.TextAt(kNumber + n);
    // A type the row has is taken as it is, even if empty. Without one, a number gets LX and an
    // empty group stays blank.
    const std::string_view type = f.p.HasAt(kType + n) ? f.p.TextAt(kType + n) : number.empty() ? "" : "LX";
    r.Text(type, 2).Text(number, 18);
    r.Text(DateOrZerosView(f.p.TextAt(kFrom + n)), 8).Text(DateOrZerosView(f.p.TextAt(kThrough + n)), 8);
    r.Text(f.p.TextAt(kRevenue + n), 4).Text(f.p.TextAt(kProcedure + n), 5);
  }
  r.Blank(33);
  // Numbers longer than the 18 positions above are repeated here at 30.
  if (f.ansi)
    for (std::size_t n = 0; n < 3; ++n) r.Text(f.p.TextAt(kNumber + n), 30);
  k.ctx.Write(r, kCount30s);
}

bool hasPayer(const ClaimRecordContext& ctx, int n) { return ctx.payers[static_cast<std::size_t>(n)] != nullptr; }

}  // namespace

// The reference is to a set shared within the thread. A second call for the same sequence binds it
// to the new row, also for callers still holding the earlier reference.
const PayerFields& PayerFieldsOf(const FieldSource& row, int payer) {
  // Slot 0 serves a row read on its own.
  thread_local std::array<PayerFields, 4> sets;
  PayerFields& set = sets[static_cast<std::size_t>(payer >= 1 && payer <= 3 ? payer : 0)];
  set.BindTo(row);
  return set;
}

std::string_view AuthorizationQualifier(const InstitutionalRunState& run, const PayerFields& p) {
  if (p.TextView<"CP_TRAUTH">().empty()) return {};
  if (const std::string_view own = p.TextView<"CP_TRAUTP">(); !own.empty()) return own;
  return run.options.On<"Ansi_Use_Prior_Auth_Qualifier_G1">() ? "G1" : "9F";
}

PayerSource PayerSourceOf(const InstitutionalRunState& run, const FieldSource& payer) {
  // Slot 0 is used so that sets 1 to 3, which the claim's writers may be holding, are not bound to
  // another row.
  return payerSourceOf(run, PayerFieldsOf(payer, 0));
}

// This and the three functions below serve one record of one payer and build the claim's facts
// anew. The caller must make sure that the payer has a row.
bool WriteThirdPartyPayerRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const ClaimFacts k(ctx);
  return writeThirdPartyPayerRecord(PayerFacts(k, payer), sequence);
}

void WriteInsuredRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const ClaimFacts k(ctx);
  writeInsuredRecord(PayerFacts(k, payer), sequence);
}

void WritePayerAddressRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const ClaimFacts k(ctx);
  writePayerAddressRecord(PayerFacts(k, payer), sequence);
}

void WriteAuthorizationRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const ClaimFacts k(ctx);
  writeAuthorizationRecord(PayerFacts(k, payer), sequence);
}

void WritePayerRecords(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  // Cleared before the first record, so that no ID of the previous claim remains for a payer that
  // is absent or refused.
  for (std::string& id : run.claim.PayerAnsiIdBySeq) id.clear();
  // Declared before the payers, which keep references to it.
  const ClaimFacts k(ctx);
  // Each payer's row bound once for its records.
  std::array<std::optional<PayerFacts>, 4> payers;
  for (int n = 1; n <= 3; ++n)
    if (hasPayer(ctx, n)) payers[static_cast<std::size_t>(n)].emplace(k, n);
  if (run.AnsiOutput || run.options.On<"Group_As_30_31_30_31_30_31">()) {
    int sequence = 1;
    for (int n = 1; n <= 3; ++n) {
      const std::optional<PayerFacts>& f = payers[static_cast<std::size_t>(n)];
      // A refused payer leaves the sequence alone: with payer 2 refused, payers 1 and 3 go out as
      // 01 and 02.
      if (!f || !writeThirdPartyPayerRecord(*f, sequence)) continue;
      writeInsuredRecord(*f, sequence);
      writePayerAddressRecord(*f, sequence);
      writeAuthorizationRecord(*f, sequence);
      // Takes the payer number, not the sequence; the two can differ after a skipped payer.
      if (n <= 2) WriteOtherPayerAdjustmentRecords(ctx, n);
      ++sequence;
    }
    return;
  }
  // In this order the 30s come first, then the 31s, the 32s and the 34s. Each payer's sequence is
  // remembered so that its later records match its 30. The pointers stay good because payers is
  // not changed again.
  std::array<std::pair<const PayerFacts*, int>, 3> written;  // payer, record sequence
  std::size_t count = 0;
  for (int n = 1; n <= 3; ++n) {
    const int sequence = static_cast<int>(count) + 1;
    const std::optional<PayerFacts>& f = payers[static_cast<std::size_t>(n)];
    if (f && writeThirdPartyPayerRecord(*f, sequence)) written[count++] = {&*f, sequence};
  }
  for (std::size_t i = 0; i < count; ++i) writeInsuredRecord(*written[i].first, written[i].second);
  for (std::size_t i = 0; i < count; ++i) writePayerAddressRecord(*written[i].first, written[i].second);
  for (std::size_t i = 0; i < count; ++i) writeAuthorizationRecord(*written[i].first, written[i].second);
}

}  // namespace instprepare
