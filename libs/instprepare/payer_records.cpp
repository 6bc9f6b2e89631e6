#include "libs/instprepare/payer_records.h"

#include <vector>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/adjudication_records.h"
#include "libs/instprepare/claim_load.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/receiver_rules.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

using common::Trim;
using common::flatfile::FormatDateField;
using common::flatfile::PadOrCutText;

struct PayerFacts {
  InstitutionalRunState& run;
  const LoadedClaim& c;
  const FieldSource& p;
  int n;
  std::string ic, lob, payerId, payLob;
  bool ansi, v5010;

  PayerFacts(const ClaimRecordContext& ctx, int payer)
      : run(ctx.run), c(ctx.run.claim), p(*ctx.payers[static_cast<std::size_t>(payer)]), n(payer),
        ic(Trim(ctx.run.m.ClaimIntermediary)), lob(Trim(ctx.run.claim.Lob)), payerId(Trim(ctx.run.claim.Payer)),
        payLob(p.Text("CP_PAYLOB")), ansi(ctx.run.AnsiOutput),
        v5010(ctx.run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2) {}

  bool on(const char* key) const { return run.options.On(key); }
  std::string text(const char* field) const { return p.Text(field); }
  // In place, for a text that goes straight into a record or a test.
  std::string_view view(const char* field) const { return p.TextView(field); }
  std::string zip(const std::string& value) const {
    return common::flatfile::FormatNineDigitZip(value, on("Zero_Fill_Zip_Codes"));
  }
  common::flatfile::NumericSignRules signs() const { return SignRulesOf(run.options, ansi); }
  void start(prepcore::FlatRecord& r, int sequence) const {
    r.Number(common::flatfile::ZeroFillNumericText(std::to_string(sequence), 2), 2).Text(c.PatientControlNumber, 20);
  }
};

struct PayerIds {
  std::string payerId, ansiId;
};

PayerIds payerIdentification(const PayerFacts& f, const std::string& letter, const std::string& payCard) {
  const std::string stored = f.text("CP_PAYID");
  bool mapped = false;
  std::string mappedId;
  f.run.PayerIds.MapPayerIdFromControlFile(stored, mapped, mappedId);
  PayerIds ids{stored, mappedId};
  if (!mapped) {
    if (f.on("Trim_Payer_Id_Extensions")) ids.payerId = ids.payerId.substr(0, 5);
    ids.ansiId = ids.payerId;
  }
  if (InList(f.ic, kListL1)) {
    ids.payerId = PadOrCutText(ids.payerId.substr(0, 5), 5);
    if (stored == "752838447") ids.ansiId = stored;
    else if (!mapped) ids.ansiId = Trim(ids.payerId);
    if (Trim(ids.payerId) == "77031") ids.payerId = "77031AC";
    else if (auto suffix = PickReceiverValue(PayCardSuffixRules(), payCard, f.lob, f.ansi)) ids.payerId += *suffix;
  } else if (InList(f.ic, kListL3)) {
    if (!f.ansi && (f.lob == "BC" || f.lob == "HMO")) ids.payerId.clear();
  } else if (InList(f.ic, kListL5)) {
    ids.ansiId = letter + (mapped ? mappedId : ids.payerId.substr(0, 5));
  } else if (f.ic == "00260") {
    if (ids.ansiId.rfind("AIDNE", 0) == 0) ids.ansiId = "NEMEDICAID";
  } else if (f.on("Prepend_Source_Code_To_Ansi_Payer_ID")) {
    ids.ansiId = letter + ids.ansiId;
  }
  if (stored == "526002033") ids.ansiId = "526002033MCP";
  return ids;
}

struct Group {
  std::string number, name;
};

Group groupOf(const PayerFacts& f) {
  Group g{f.text("CP_GROUPNO"), f.text("CP_GROUPNM")};
  const auto unknown = [](std::string& value) {
    if (value.empty()) value = "UNKNOWN";
  };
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
  if (f.v5010 && f.payLob == "MCA") g = {};
  return g;
}

std::string primaryPayerCode(const PayerFacts& f, const std::string& letter) {
  std::string code = f.c.PrimarySourceOfPayment;
  if (InList(f.ic, kListL3)) {
    code = PickReceiverValue(L3PrimaryPayerCodeRules(), letter, "", f.ansi).value_or("3");
    if (code == "2" && (f.lob == "BC" || f.lob == "HMO") && f.c.PayerLobBySeq[1] == f.lob && f.n >= 2) code = "3";
  }
  return code;
}

// The number at 50 positions and its type at 3, in place in the record.
void furtherAuthorization(prepcore::FlatRecord& r, const PayerFacts& f, const char* number, const char* type) {
  if (!f.p.Has(number)) {
    r.Blank(53);
    return;
  }
  std::string_view id = f.view(number), q = f.view(type);
  if (q == "CN1" || (q == "IMS" && (f.ic == "00320" || f.ic == "00190"))) id = q = {};
  r.Text(id, 50).Text(q, 3);
}

struct OtherPayerProvider {
  std::string id, qualifier;
};

OtherPayerProvider otherPayerProvider(const PayerFacts& f) {
  const std::string id = f.text("CP_PROVID");
  if (!f.on("Report_Other_Payer_Service_Facility_Provider_ID") || id.empty()) return {};
  std::string q = DefaultProviderIdQualifier(f.payLob, f.ic);
  if (q.empty() || q == "1H") q = "G2";
  if (q == "1A" && f.on("Force_Other_Payer_Service_Facility_Provider_ID_Type_BC_To_BS")) q = "1B";
  if (f.ic == "00220" && f.lob == "BC" && (q == "1A" || q == "1B")) q = "G2";
  return {id, ReceiverSecondaryQualifier(q, f.ic, f.lob)};
}

std::array<long long, 4> dayCounts(const ClaimRecordContext& ctx, const PayerFacts& f) {
  if (f.p.Has("CP_COVDAYS"))
    return {static_cast<long long>(f.p.Number("CP_COVDAYS")), static_cast<long long>(f.p.Number("CP_NCOVDAY")),
            static_cast<long long>(f.p.Number("CP_CODAYS")), static_cast<long long>(f.p.Number("CP_LTRDAYS"))};
  std::array<long long, 4> days{};
  const char* codes[] = {"80", "81", "82", "83"};
  for (std::size_t i = 0; i < days.size(); ++i)
    days[i] = ctx.valueCodeAmount ? static_cast<long long>(ctx.valueCodeAmount(codes[i])) : 0;
  return days;
}

bool hasPayer(const ClaimRecordContext& ctx, int n) { return ctx.payers[static_cast<std::size_t>(n)] != nullptr; }

}  // namespace

std::string AuthorizationQualifier(const InstitutionalRunState& run, const FieldSource& payer) {
  if (payer.Text("CP_TRAUTH").empty()) return {};
  const std::string own = payer.Text("CP_TRAUTP");
  if (!own.empty()) return own;
  return run.options.On("Ansi_Use_Prior_Auth_Qualifier_G1") ? "G1" : "9F";
}

PayerSource PayerSourceOf(const InstitutionalRunState& run, const FieldSource& payer) {
  const std::string stored = payer.Text("CP_PAYSRCE");
  const int width = payer.Width("CP_PAYSRCE");
  PayerSource source{ConvertPayerSourceCode(stored, false, width), ConvertPayerSourceCode(stored, true, width)};
  if (source.letter.empty() || source.letter == "9") return {"F", "CI"};
  if (source.letter == "Z") {
    const bool convert =
        run.AnsiOutput ? payer.Text("CP_PAYLOB") == "MCA"
                       : run.options.On("Convert_Payer_Source_Code_Z_To_C") ||
                             (run.options.On("Is_Medicare_Only_Installation") &&
                              InList(Trim(run.m.ClaimIntermediary), kListL5));
    if (convert) source = {"C", "MA"};
  }
  return source;
}

bool WriteThirdPartyPayerRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const PayerFacts f(ctx, payer);
  if (InList(f.ic, kListL1) && f.lob == "COM" && payer >= 2 && f.payLob == "MCA") return false;
  const PayerSource source = PayerSourceOf(f.run, f.p);
  const PayerIds ids = payerIdentification(f, source.letter, ctx.payCard[static_cast<std::size_t>(payer)]);
  const Group group = groupOf(f);
  const auto days = dayCounts(ctx, f);
  const auto signs = f.signs();

  prepcore::FlatRecord r("30");
  f.start(r, sequence);
  r.Text(source.letter, 1).Text(ids.payerId, 9).Text(f.view("CP_CERT"), 19);
  std::string indicator;
  if (f.lob == "MCA") {
    if ((source.letter == "C" || source.letter == "Z") &&
        common::flatfile::IsValueInList(f.ic, {kListL4, "00430|00320|00450|00452|00453|00454"}))
      indicator = "XV";
  } else if (f.lob != "MEA") {
    indicator = f.text("CP_PAYIND");
  }
  r.Text(indicator, 2).Text(f.view("CP_PAYNAME"), 23).Text(primaryPayerCode(f, source.letter), 1);
  r.Text(group.number, 17).Text(group.name, 14);
  r.Text(f.view("CP_LNAME"), 20).Text(f.view("CP_FNAME"), 9).Text(f.view("CP_INIT"), 1).Text(f.view("CP_SEX"), 1);
  const std::string release = f.text("CP_RELINFO"), assigned = f.text("CP_ASNBEN");
  r.Text(release.empty() ? "Y" : release, 1).Text(assigned.empty() ? "Y" : assigned, 1);
  const bool toAnsi = f.ansi || f.on("Enable_Ansi_Patient_Relationship");
  const bool male = ctx.claim != nullptr && ctx.claim->Text("C_PATSEX") == "M";
  r.Text(common::flatfile::ConvertPatientRelationshipCode(f.text("CP_PATREL"), toAnsi, male, f.p.Has("CP_ANSICVT")), 2);
  const std::string employment = f.text("CP_EMPSTAT");
  r.Text(employment.empty() ? "9" : employment, 1);
  // In ANSI output the wide copies of the day counts decide whether they fit.
  const int widths[] = {3, 4, 3, 3};
  for (std::size_t i = 0; i < days.size(); ++i) {
    const auto text = OverpunchedInteger(days[i], widths[i], signs);
    if (f.ansi) r.Text(text.text, widths[i]);
    else r.Number(text, widths[i]);
  }
  r.Text(f.view("CP_PROVID"), 13);
  r.Number(OverpunchedAmount(8, f.p.Number("CP_PAYREC"), signs), 10);
  if (!f.ansi && f.lob == "COM" && f.on("Enforce_NEIC_Rules_For_COM_Claims")) {
    r.Number(OverpunchedAmount(7, f.p.Number("CP_EAMTDUE"), signs), 9);
    r.Text(f.view("CP_PAYID") == f.payerId && f.payLob == f.lob ? "X" : " ", 1);
  } else {
    r.Number(OverpunchedAmount(8, f.p.Number("CP_EAMTDUE"), signs), 10);
  }

  if (f.ansi) {
    r.Text(FormatDateField(f.view("CP_DOB"), 8), 8);
    r.Text(payer == f.c.SubmissionPayerSeq ? "Y" : " ", 1);
    r.Text(ids.ansiId, 30).Blank(33).Text(f.view("CP_PATID"), 30);
    r.Text(source.filingIndicator.empty() ? std::string("ZZ") : source.filingIndicator, 3).Blank(40);
    r.Text(f.view("CP_PAYNAME"), 60);
    const OtherPayerProvider other = otherPayerProvider(f);
    r.Text(other.id, 15).Text(other.qualifier, 3);
    r.Text(f.view("CP_LNAME"), 60).Text(f.view("CP_FNAME"), 35).Text(f.view("CP_INIT"), 25).Text(f.view("CP_SUFX"), 10);
    r.Text(group.number, 30).Text(group.name, 40).Text(f.view("CP_CERT"), 30);
    r.Text(f.view("CP_TRAUTH"), 50).Text(AuthorizationQualifier(f.run, f.p), 3);
    furtherAuthorization(r, f, "CP_TRAUTH2", "CP_TRAUTP2");
    furtherAuthorization(r, f, "CP_TRAUTH3", "CP_TRAUTP3");
    for (long long d : days) r.Number(OverpunchedInteger(d, 8, signs), 8);
    const auto& o = f.run.options;
    r.Text(prepcore::IsLobPayerInList(f.lob, f.payerId, o.Text("Ansi_Force_Insured_Address_Contact_List")), 1);
    r.Text(prepcore::IsLobPayerInList(f.lob, f.payerId, o.Text("Ansi_Force_Insured_Demographics_Contact_List")), 1);
    f.run.claim.PayerAnsiIdBySeq[static_cast<std::size_t>(payer)] = PadOrCutText(ids.ansiId, 30);
  }
  ctx.Write(r, kCount30s);
  return true;
}

void WriteInsuredRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const PayerFacts f(ctx, payer);
  std::string contractCode = f.text("CP_CONTRAC");
  if (InList(f.ic, kListL3) && f.on("Is_Medicare_Only_Installation")) contractCode = f.c.BillingProviderInfo.P_LOCAL1;
  if (f.ic == "80881" && f.lob == "MEA") contractCode = f.run.m.CurrentSubmitter.Local1;
  bool write = !f.view("CP_IADDR1").empty() || !f.view("CP_ENAME").empty() || !f.view("CP_ICNDCN").empty() ||
               (f.ic == "80881" && f.lob == "MEA") || (f.ic == "00370" && f.lob == "BC");
  if (InList(f.ic, kListL5) && !f.ansi) {
    if (f.lob == "MCD" || f.c.BillFrequency == "A") return;
    const std::string status = f.text("CP_EMPSTAT");
    write = f.lob == "BC" || f.lob == "COM" || common::flatfile::IsValueInList(status, {"1|2|5|6"}) ||
            (f.lob == "MCA" && (f.c.BillFrequency == "7" || f.c.BillFrequency == "8"));
  }
  if (!write && Trim(contractCode).empty() && !f.ansi) return;

  prepcore::FlatRecord r("31");
  f.start(r, sequence);
  r.Text(f.view("CP_IADDR1"), 18).Text(f.view("CP_IADDR2"), 18).Text(f.view("CP_ICITY"), 15);
  r.Text(f.view("CP_ISTATE"), 2).Text(f.zip(f.text("CP_IZIP")), 9).Text(f.view("CP_ENAME"), 24);
  if (f.p.Has("CP_EADDR"))
    r.Text(f.view("CP_EADDR"), 18).Text(f.view("CP_ECITY"), 15).Text(f.view("CP_ESTATE"), 2).Text(f.zip(f.text("CP_EZIP")), 9);
  else
    r.Blank(35).Text(f.zip(""), 9);
  r.Text(f.view("CP_ICNDCN"), 23).Text(contractCode, 5).Blank(10);
  if (f.ansi) {
    const std::string country = f.text("CP_ICNTRY");
    r.Text(country == "US" ? std::string() : country, 3);
    r.Text(f.view("CP_IADDR1"), 55).Text(f.view("CP_IADDR2"), 55).Text(f.view("CP_ICITY"), 30);
    r.Text(f.view("CP_ICNDCN"), 50);
  }
  ctx.Write(r, kCount30s);
}

void WritePayerAddressRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const PayerFacts f(ctx, payer);
  const std::string id = f.text("CP_PAYID");
  const bool write = f.ansi || (InList(f.ic, kListL1) && f.payLob == "COM" && id.rfind("98999", 0) == 0) ||
                     (InList(f.ic, kListL5) && f.payLob == "COM" &&
                      (id.rfind("PRINT", 0) == 0 || id.rfind("PAPER", 0) == 0));
  if (!write) return;
  prepcore::FlatRecord r("32");
  f.start(r, sequence);
  r.Text(f.view("CP_PAYNAME"), 25).Text(f.view("CP_PADDR1"), 18).Text(f.view("CP_PADDR2"), 18);
  r.Text(f.view("CP_PCITY"), 15).Text(f.view("CP_PSTATE"), 2).Text(f.zip(f.text("CP_PZIP")), 9).Blank(81);
  if (f.ansi) r.Text(f.view("CP_PADDR1"), 55).Text(f.view("CP_PADDR2"), 55).Text(f.view("CP_PCITY"), 30);
  ctx.Write(r, kCount30s);
}

void WriteAuthorizationRecord(const ClaimRecordContext& ctx, int payer, int sequence) {
  const PayerFacts f(ctx, payer);
  const auto field = [](const char* name, int n) { return name + std::to_string(n); };
  bool any = false;
  for (int n = 1; n <= 3; ++n)
    any = any || !f.view(field("CP_AUTHTP", n).c_str()).empty() || !f.view(field("CP_AUTHNO", n).c_str()).empty();
  if (!any) return;
  prepcore::FlatRecord r("34");
  f.start(r, sequence);
  for (int n = 1; n <= 3; ++n) {
    const std::string number = f.text(field("CP_AUTHNO", n).c_str());
    const std::string typeField = field("CP_AUTHTP", n);
    const std::string type = f.p.Has(typeField) ? f.p.Text(typeField) : number.empty() ? "" : "LX";
    r.Text(type, 2).Text(number, 18);
    r.Text(FormatDateField(f.p.TextView(field("CP_AUTHFD", n)), 8), 8);
    r.Text(FormatDateField(f.p.TextView(field("CP_AUTHTD", n)), 8), 8);
    r.Text(f.p.TextView(field("CP_AUTHRV", n)), 4).Text(f.p.TextView(field("CP_AUTHHC", n)), 5);
  }
  r.Blank(33);
  if (f.ansi)
    for (int n = 1; n <= 3; ++n) r.Text(f.p.TextView(field("CP_AUTHNO", n)), 30);
  ctx.Write(r, kCount30s);
}

void WritePayerRecords(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  run.claim.PayerAnsiIdBySeq = {};
  if (run.options.On("Group_As_30_31_30_31_30_31") || run.AnsiOutput) {
    int sequence = 1;
    for (int n = 1; n <= 3; ++n) {
      if (!hasPayer(ctx, n) || !WriteThirdPartyPayerRecord(ctx, n, sequence)) continue;
      WriteInsuredRecord(ctx, n, sequence);
      WritePayerAddressRecord(ctx, n, sequence);
      WriteAuthorizationRecord(ctx, n, sequence);
      if (n <= 2) WriteOtherPayerAdjustmentRecords(ctx, n);
      ++sequence;
    }
    return;
  }
  std::vector<std::pair<int, int>> written;  // payer, record sequence
  for (int n = 1; n <= 3; ++n) {
    const int sequence = static_cast<int>(written.size()) + 1;
    if (hasPayer(ctx, n) && WriteThirdPartyPayerRecord(ctx, n, sequence)) written.emplace_back(n, sequence);
  }
  for (const auto& [n, sequence] : written) WriteInsuredRecord(ctx, n, sequence);
  for (const auto& [n, sequence] : written) WritePayerAddressRecord(ctx, n, sequence);
  for (const auto& [n, sequence] : written) WriteAuthorizationRecord(ctx, n, sequence);
}

}  // namespace instprepare
