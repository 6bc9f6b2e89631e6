#include "libs/instprepare/patient_records.h"

#include <map>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/npi_check.h"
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
using common::flatfile::FormatDateField;
using common::flatfile::PadOrCutText;

bool inT8(std::string_view tob) {
  static constexpr std::string_view kT8 = "|81A|82A|81B|82B|81C|82C|81D|82D|81E|82E|";
  return !tob.empty() && InBarList(kT8, tob);
}

bool frequency3To8(const LoadedClaim& c) {
  const char f = c.BillFrequency.empty() ? ' ' : c.BillFrequency[0];
  return f >= '3' && f <= '8';
}

struct PatientFacts {
  InstitutionalRunState& run;
  const LoadedClaim& c;
  const FieldSource& row;
  std::string ic, ri, lob, payerId;
  bool ansi, v5010;

  explicit PatientFacts(const ClaimRecordContext& ctx)
      : run(ctx.run), c(ctx.run.claim), row(*ctx.claim), ic(Trim(ctx.run.m.ClaimIntermediary)),
        ri(Trim(ctx.run.RunIntermediary)), lob(Trim(ctx.run.claim.Lob)), payerId(Trim(ctx.run.claim.Payer)),
        ansi(ctx.run.AnsiOutput), v5010(ctx.run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2) {}

  bool on(const char* key) const { return run.options.On(key); }
  std::string text(const char* field) const { return row.Text(field); }
  // In place, for a text that goes straight into a record or a test.
  std::string_view view(const char* field) const { return row.TextView(field); }
  std::string zip(const std::string& value) const {
    return common::flatfile::FormatNineDigitZip(value, on("Zero_Fill_Zip_Codes"));
  }
  common::flatfile::FieldText amount(double value) const {
    return OverpunchedAmount(8, value, SignRulesOf(run.options, ansi));
  }
  std::string flag(const char* list) const {
    return prepcore::IsLobPayerInList(lob, payerId, run.options.Text(list));
  }
};

struct Contract {
  std::string type, code;
};

Contract contract(const PatientFacts& f) {
  const TPreparePayerInfo& pi = f.c.PayerInfo;
  const TPrepareProviderInfo& p = f.c.BillingProviderInfo;
  Contract k;
  if (f.ic == "00451") {
    if (f.ri == "53589" && f.lob == "TRI" && Trim(p.P_LOCAL2) == "Y") k.type = "09";
    else if ((f.lob == "TRI" || f.lob == "VA") && Trim(p.P_LOCAL1) == "Y") k.type = "09";
  } else if (InList(f.ic, kListL1)) {
    if (f.lob == "TRI" && Trim(p.P_LOCAL1) == "Y") k.type = "09";
  }
  if ((f.ic == "00320" && f.lob == "MCD" && f.payerId.rfind("18049", 0) == 0) ||
      (f.ic == "00190" && f.lob == "MCD" && f.payerId == "IACD")) {
    if (pi.CP_TRAUTP2 == "IMS" && !Trim(pi.CP_TRAUTH2).empty()) k = {"09", Trim(pi.CP_TRAUTH2)};
    else if (pi.CP_TRAUTP3 == "IMS" && !Trim(pi.CP_TRAUTH3).empty()) k = {"09", Trim(pi.CP_TRAUTH3)};
  }
  if (k.type.empty()) {
    if (pi.CP_TRAUTP2 == "CN1") k = {"09", pi.CP_TRAUTH2};
    else if (pi.CP_TRAUTP3 == "CN1") k = {"09", pi.CP_TRAUTH3};
  }
  return k;
}

struct Facility {
  std::string id, qualifier, taxId, taxType, npi;
};

Facility serviceFacility(const PatientFacts& f) {
  Facility fac{f.text("C_FACID"), f.text("C_FACIDTP"), f.text("C_FACTAXID"), f.text("C_FACTAXTP"), {}};
  if (f.row.Has("C_FACNPI") && common::IsValidNPI(f.text("C_FACNPI"))) fac.npi = f.text("C_FACNPI");
  const auto& npi = f.run.m.Npi.Current();
  const bool hasNpi = !fac.npi.empty();
  if (!fac.id.empty() && ((npi.SecondaryMaskWithNpi && hasNpi) || (npi.SecondaryMaskWithoutNpi && !hasNpi))) {
    std::vector<std::string> payerQualifiers;
    for (std::size_t n = 1; n <= 3; ++n) {
      if (f.c.PayerRecNo[n] == 0) continue;
      if (!f.on("Ansi_Suppress_Legacy_For_All_Claim_Payers") && static_cast<int>(n) != f.c.SubmissionPayerSeq)
        continue;
      payerQualifiers.push_back(DefaultProviderIdQualifier(f.c.PayerLobBySeq[n], f.ic));
    }
    const std::string& list = npi.LegacyIdHandling;
    const std::string q = fac.qualifier;
    bool drop = prepcore::MatchOptionListAlt(list, q, "2310E", false, true);
    if (!drop) {
      const bool payerOwn = std::find(payerQualifiers.begin(), payerQualifiers.end(), q) != payerQualifiers.end();
      drop = (payerOwn || q.empty() || q == "1G" || IsLegacyIdQualifier(q, f.ansi, f.run.m.CurrentSubmitter.AnsiVersionOrdinal)) &&
             !prepcore::MatchOptionList(list, q, "2310E", false, true);
    }
    if (f.ic == "00370" && q == "N5") drop = true;
    if (drop) fac.id.clear(), fac.qualifier.clear();
  }
  if (!fac.id.empty()) fac.qualifier = ReceiverSecondaryQualifier(fac.qualifier, f.ic, f.lob);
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

void appendPatientExtension(prepcore::FlatRecord& r, const PatientFacts& f, const std::string& admHour,
                            const std::string& disHour) {
  const auto& row = f.row;
  r.Text(f.view("C_DRG"), 4);
  r.Text(f.c.TobUse == "IP" ? "I" : "O", 1);
  r.Text(f.on("Ansi_Treat_Prior_Auth_As_Payer_Specific") ? "P" : "C", 1);
  const Contract k = contract(f);
  r.Text(k.type, 2).Blank(18).Text(k.code, 30).Blank(38);
  r.Text(f.on("New_Ansi_ST_Segment_On_Claim_Break") ? "Y" : "N", 1);
  r.Text(row.Has("C_COBIND") ? f.text("C_COBIND") : std::string(), 1);
  const Facility fac = serviceFacility(f);
  if (row.Has("C_FACTP")) {
    r.Text(f.view("C_FACTP"), 3).Text(f.view("C_FACNAME"), 60).Text(f.view("C_FACADD1"), 55);
    r.Text(f.view("C_FACADD2"), 55).Text(f.view("C_FACCITY"), 30).Text(f.view("C_FACST"), 2);
    r.Text(f.zip(f.text("C_FACZIP")), 9);
    const std::string country = f.text("C_FACCNTRY");
    r.Text(country == "US" ? std::string() : country, 3);
    r.Text(fac.id, 50).Text(fac.qualifier, 3).Text(fac.taxId, 15).Text(fac.taxType, 1);
  } else {
    r.Blank(286);
  }
  std::string assignment = f.c.PayerInfo.CP_PRVASSN;
  if (f.ic == "DMA73" && assignment.empty() && (f.text("C_FL78") == "A" || f.text("C_FL78") == "C"))
    assignment = f.text("C_FL78");
  r.Text(assignment, 1).Text(f.view("C_MEDREC"), 50).Text(f.c.PayerInfo.CP_PROVSOF, 1);
  r.Text(row.Has("C_DELRSNCD") ? f.text("C_DELRSNCD") : std::string(), 2);
  const std::string country = row.Has("C_PATCNTRY") ? f.text("C_PATCNTRY") : std::string();
  r.Text(country == "US" ? std::string() : country, 3);
  r.Text(fac.npi, 10);
  if (row.Has("C_EPREFIND"))
    r.Text(f.view("C_EPREFIND"), 1).Text(f.view("C_EPREFCD1"), 2).Text(f.view("C_EPREFCD2"), 2).Text(f.view("C_EPREFCD3"), 2);
  else
    r.Blank(7);
  r.Text(admHour, 4).Text(disHour, 4);
}

std::string employerBlock(const PatientFacts& f, const FieldSource& payer) {
  std::string block = PadOrCutText(payer.Text("CP_ENAME"), 24);
  if (payer.Has("CP_EADDR"))
    block += PadOrCutText(payer.Text("CP_EADDR"), 18) + PadOrCutText(payer.Text("CP_ECITY"), 15) +
             PadOrCutText(payer.Text("CP_ESTATE"), 2) + f.zip(payer.Text("CP_EZIP"));
  else
    block += std::string(35, ' ') + f.zip("");
  const std::string status = payer.Text("CP_EMPSTAT");
  return block + (status.empty() ? "9" : PadOrCutText(status, 1)) + "00" + std::string(13, ' ');
}

}  // namespace

std::string HourValue(std::string_view stored, bool ansiOutput) {
  std::string value = Trim(stored);
  if (value.empty()) return value;
  if (!common::flatfile::IsNonNegativeInteger(value)) return {};
  value = common::flatfile::ZeroFillNumericText(value, value.size() <= 2 ? 2 : 4).text;
  if (ansiOutput && value.rfind("99", 0) == 0) return {};
  return value;
}

void WritePatientRecord(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  const LoadedClaim& c = f.c;
  prepcore::FlatRecord r("20");
  r.Blank(2).Text(c.PatientControlNumber, 20);
  r.Text(f.view("C_PATLNAME"), 20).Text(f.view("C_PATFNAME"), 9).Text(f.view("C_PATINIT"), 1);
  r.Text(f.view("C_PATSEX"), 1).Text(FormatDateField(f.view("C_PATDOB"), 8), 8);
  std::string marital = f.text("C_PATMSTAT");
  r.Text(marital.empty() ? "U" : marital, 1);
  std::string admType = f.text("C_ADMTYPE");
  if (admType.empty() && f.lob == "COM" && !f.ansi) admType = "9";
  r.Text(admType, 1);
  std::string source = f.text("C_ADMSRCE");
  if (source.empty()) {
    if (f.lob == "MCA" && inT8(c.TypeOfBill)) source = "1";
    else if (f.ic == "80881") source = "9";
  }
  r.Text(source, 1);
  r.Text(f.view("C_PATADDR1"), 18).Text(f.view("C_PATADDR2"), 12).Text(f.view("C_PATCITY"), 15);
  r.Text(f.view("C_PATSTATE"), 2).Text(f.zip(f.text("C_PATZIP")), 9);
  r.Text(FormatDateField(f.view("C_ADMDATE"), 8), 8);
  const std::string admHour = HourValue(f.text("C_ADMHOUR"), f.ansi);
  const std::string disHour = HourValue(f.text("C_DISHOUR"), f.ansi);
  r.Text(admHour.empty() && InList(f.ic, kListL5) && !f.ansi ? std::string("00") : admHour, 2);
  r.Text(FormatDateField(f.view("C_SERVFROM"), 8), 8).Text(FormatDateField(f.view("C_SERVTHRU"), 8), 8);
  std::string status = f.text("C_PATSTAT");
  if (status.empty()) status = !f.ansi ? "00" : f.lob == "MCA" && inT8(c.TypeOfBill) ? "30" : "";
  r.Text(status, 2).Text(disHour, 2);
  r.Number(f.amount(f.row.Number("C_PAYREC")), 10);
  double due = f.row.Number("C_EAMTDUE");
  if (!f.ansi && due == 0) due = c.EstimatedAmountDue;
  r.Number(f.amount(due), 10);
  r.Text(f.view("C_MEDREC"), 17).Text(f.lob == "COM" ? f.text("C_DRG") : std::string(), 3);
  if (f.ansi) appendPatientExtension(r, f, admHour, disHour);
  ctx.Write(r, kCount20s);
  ++ctx.run.m.Batch.Claims;
}

void WriteEmployerRecords(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  if (!f.ansi && (InList(f.ic, kListL4) || InList(f.ic, kListL5) || (InList(f.ic, kListL3) && f.lob != "MCA") ||
                  f.lob == "MEA"))
    return;
  std::vector<std::string> blocks;
  for (std::size_t n = 1; n <= 3; ++n) {
    const FieldSource* payer = ctx.payers[n];
    if (payer == nullptr || (payer->Text("CP_ENAME").empty() && payer->Text("CP_EMPSTAT").empty())) continue;
    blocks.push_back(employerBlock(f, *payer));
  }
  const std::string empty = std::string(68, ' ') + "9" + "00" + std::string(13, ' ');
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    prepcore::FlatRecord r(i == 0 ? "2101" : "2102");
    r.Text(f.c.PatientControlNumber, 20).Text(blocks[i], 84).Text(i + 1 < blocks.size() ? blocks[i + 1] : empty, 84);
    ctx.Write(r, kCount20s);
  }
}

void WriteStateFormLocatorRecord(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  const LoadedClaim& c = f.c;
  const auto split = [](const std::string& text, std::initializer_list<int> widths) {
    std::vector<std::string> lines = common::flatfile::SplitIntoFixedLines(text, widths);
    lines.resize(widths.size());
    return lines;
  };
  const std::string fl11 = f.text("C_FL11");
  const std::vector<std::string> fl2 = split(f.text("C_FL2"), {29, 30});
  std::vector<std::string> fl11Lines = split(fl11, {12, 13});
  const std::vector<std::string> fl56 = split(f.text("C_FL56"), {13, 14, 14, 14, 14});
  const std::vector<std::string> fl78 = split(f.text("C_FL78"), {2, 3});
  const bool freq = frequency3To8(c);
  const auto icnLines = [&] { fl11Lines = {std::string(), PadOrCutText(c.PrimaryIcnDcn, 13)}; };
  std::string state;
  bool write = false;
  if (InList(f.ic, kListL4)) {
    state = "MD";
    write = freq || (f.lob == "MCD" && !fl11.empty());
    if (write && freq && f.lob != "MCD") icnLines();
  } else if (InList(f.ic, kListLA)) {
    write = freq && f.lob != "COM" && !c.PrimaryIcnDcn.empty();
    if (write) {
      state = f.text("C_STATECD");
      if (state.empty()) state = f.text("C_PATSTATE");
      icnLines();
    }
  } else if (InList(f.ic, kListL5)) {
    write = freq && f.lob != "COM";
    if (write) {
      state = "TX";
      if (!f.ansi) icnLines();
    }
  } else {
    state = f.text("C_STATECD");
    write = !state.empty() || !f.view("C_FL2").empty() || !fl11.empty() || !f.view("C_FL56").empty() ||
            !f.view("C_FL78").empty();
    if (write && state.empty()) state = f.text("C_PATSTATE");
  }
  if (!write && !f.ansi) return;
  prepcore::FlatRecord r("2201");
  r.Text(c.PatientControlNumber, 20).Text(state, 2).Text(fl2[0], 29).Text(fl2[1], 30);
  r.Text(fl11Lines[0], 12).Text(fl11Lines[1], 13);
  r.Text(fl56[0], 13).Text(fl56[1], 14).Text(fl56[2], 14).Text(fl56[3], 14).Text(fl56[4], 14);
  r.Text(fl78[0], 2).Text(fl78[1], 3).Blank(8);
  ctx.Write(r, kCount20s);
}

void WritePatientNameRecord(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  if (!f.ansi) return;
  prepcore::FlatRecord r("25");
  r.Blank(2).Text(f.c.PatientControlNumber, 20);
  r.Text(f.view("C_PATLNAME"), 60).Text(f.view("C_PATFNAME"), 35).Text(f.view("C_PATINIT"), 25);
  r.Text(f.view("C_PATGEN"), 10).Text(f.view("C_PATADDR1"), 55).Text(f.view("C_PATADDR2"), 55);
  r.Text(f.view("C_PATCITY"), 30).Text(f.row.Has("C_ACCSTATE") ? f.text("C_ACCSTATE") : std::string(), 2);
  const bool hospice = f.lob == "MCA" && f.c.TypeOfBill.rfind("85", 0) == 0;
  r.Text(hospice ? std::string("Y") : f.flag("Ansi_Force_Claim_Rendering_Provider_List"), 1);
  for (const char* list : {"Ansi_Force_Claim_Service_Facility_List", "Ansi_Force_Claim_Referring_Provider_List",
                           "Ansi_Force_Line_Operating_Provider_List", "Ansi_Force_Line_Other_Operating_Provider_List",
                           "Ansi_Force_Line_Rendering_Provider_List", "Ansi_Force_Line_Referring_Provider_List"})
    r.Text(f.flag(list), 1);
  ctx.Write(r, kCount20s);
}

std::string BuildPoaText(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  std::vector<std::string> fields = {"C_PDIAG"};
  for (int i = 1; i <= 8; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  if (f.row.Has("C_ODIAG9"))
    for (int i = 9; i <= 17; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  if (f.row.Has("C_ODIAG18"))
    for (int i = 18; i <= 24; ++i) fields.push_back("C_ODIAG" + std::to_string(i));
  const auto parts = [&](const std::string& field, std::string& code, std::string& indicator) {
    const std::string text = f.row.Text(field);
    code = Trim(text.substr(0, 7));
    indicator = text.size() > 7 ? Trim(text.substr(7, 1)) : std::string();
  };
  std::string indicators;
  bool anyIndicator = false;
  for (const std::string& field : fields) {
    std::string code, indicator;
    parts(field, code, indicator);
    if (code.empty()) continue;
    if (!indicator.empty()) anyIndicator = true;
    indicators += indicator.empty() ? "1" : indicator;
  }
  if (!anyIndicator) return {};
  std::string text = "POA" + indicators;
  const std::string type = f.row.Has("C_POATYPE") ? f.text("C_POATYPE") : std::string();
  text += type.empty() ? "Z" : type;
  if (!f.view("C_ECODE").empty() && (f.on("Report_Present_On_Admission_For_First_E_Code") ||
                                     InList(f.ic, kListL4) || f.ic == "AVAMN" || f.ic == "AVCMN")) {
    std::string code, indicator;
    parts("C_ECODE", code, indicator);
    if (!code.empty()) text += indicator.empty() ? "1" : indicator;
  }
  return text;
}

void WriteSupplementalInfoRecords(const ClaimRecordContext& ctx) {
  const PatientFacts f(ctx);
  if (!f.ansi || !ctx.recrnTableOpen) return;
  std::map<std::string, TRecrnInfoRecord> rows;
  const auto keyOf = [](const TRecrnInfoRecord& row) {
    return PadOrCutText(row.RE_SEGID, 3) + common::flatfile::ZeroFillNumericText(std::to_string(row.RE_SEQC), 5).text;
  };
  for (const TRecrnInfoRecord& row : ctx.recrn) rows.emplace(keyOf(row), row);
  const auto isPoaNote = [](const TRecrnInfoRecord& row) {
    return Trim(row.RE_SEGID) == "K3" && row.RE_NRTVA.rfind("POA", 0) == 0;
  };
  if (!f.v5010) {
    if (f.on("Report_Present_On_Admission_In_File_Info_Segment_K3")) {
      const std::string poa = BuildPoaText(ctx);
      bool present = false;
      for (const auto& [key, row] : rows) present = present || isPoaNote(row);
      if (!poa.empty() && !present) {
        TRecrnInfoRecord note;
        note.RE_TYPE = "NKC";
        note.RE_SEGID = "K3";
        note.RE_NTTYP = "K3";
        note.RE_NRTVA = poa;
        rows.emplace("K3 00000", note);
      }
    }
  } else {
    std::erase_if(rows, [&](const auto& entry) { return isPoaNote(entry.second); });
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
    r.Number(common::flatfile::ZeroFillNumericText(std::to_string(line % 100), 2), 2);
    r.Text(f.c.PatientControlNumber, 20).Text(row.RE_SEGID, 3).Text(row.RE_PWRTC, 2).Text(row.RE_PWATC, 2);
    r.Text(row.RE_PWIDQ, 2).Text(row.RE_NTTYP, 3).Text(row.RE_NRTVA, 80).Text(row.RE_NRTVB, 80);
    ctx.Write(r);
  }
}

}  // namespace instprepare
