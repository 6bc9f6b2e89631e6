/*
 * Turns one roster entry, given as claim, line, provider and payer records, into the database rows
 * of a claim, each row a table name with its named columns. Service lines and their total are
 * settled first, then the diagnosis, since the header row needs both. Contractor, line of
 * business, roster type and service date choose the codes, and settings can replace some default
 * diagnoses. Rows are gathered through a small chained builder that trims and cuts text to the
 * column widths. Nothing is kept here between calls.
 */
#include "libs/roster/claim_building.h"

#include <cmath>
#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"

namespace roster {

namespace {

using common::TrimAndCutText;

// Compares exactly, without trimming or folding case, so the value must already be in the form of
// the list.
bool isOneOf(const std::string& value, std::initializer_list<const char*> values) {
  for (const char* v : values)
    if (value == v) return true;
  return false;
}

// An ID together with its qualifier; the two form the key by which duplicates are dropped.
struct RefID {
  std::string id, qualifier;
};

// Adds a trimmed, non-blank ID once, with its qualifier mapped.
void addRefID(std::vector<RefID>& list, const std::string& id, const std::string& qualifier) {
  // A blank ID is dropped even when a qualifier came with it.
  const std::string i = common::Trim(id);
  if (i.empty()) return;
  std::string q = common::Trim(qualifier);
  // Mapping comes before the duplicate check, so one ID given once with S and once with 34 is kept
  // once. The same ID under two different qualifiers stays as two entries.
  if (q == "E") q = "24";
  else if (q == "S") q = "34";
  else if (q == "X") q = "XX";
  for (const RefID& e : list)
    if (e.id == i && e.qualifier == q) return;
  list.push_back({i, q});
}

// Collects the columns of one row in the order of the calls. Each method returns the builder so
// that calls can be chained; the caller then moves the finished row into the claim.
struct RowBuilder {
  ClaimRow row;
  RowBuilder(const char* table) { row.table = table; }
  RowBuilder& text(const char* name, const std::string& value, std::size_t width) {
    row.fields.push_back({name, TrimAndCutText(value, width)});
    return *this;
  }
  // Writes the value as it stands, neither trimmed nor cut, so the caller answers for its width.
  // An empty value still adds the column. The text is copied, so passing the c_str() of a local
  // string is fine.
  RowBuilder& fixed(const char* name, const char* value) {
    row.fields.push_back({name, std::string(value)});
    return *this;
  }
  RowBuilder& number(const char* name, double value) {
    row.fields.push_back({name, value});
    return *this;
  }
  // Dates of 0 are never written.
  RowBuilder& date(const char* name, TDateTime value) {
    // Leaving the column out differs from writing it empty: a nonzero date that cannot be decoded
    // still adds the column, with empty text.
    if (value != 0) row.fields.push_back({name, DateText(value)});
    return *this;
  }
};

// The default diagnosis of one roster type in both code versions. The member pointers name the
// setting that may replace each code; they are null for types that have no such setting.
struct DiagnosisDefault {
  const char* type;
  const char* icd10;
  const char* icd9;
  std::string TRosterControlSettings::*icd10Override;
  std::string TRosterControlSettings::*icd9Override;
};

using S = TRosterControlSettings;
// Each type stands here once, so the order of the entries does not matter. Type R has no entry and
// gets no default diagnosis.
const DiagnosisDefault kDiagnoses[] = {
    {"P", "Z23", "V0382", &S::PneumoniaDiagnosisIcd10Override, &S::PneumoniaDiagnosisOverride},
    {"H", "Z23", "V053", &S::HepatitisDiagnosisIcd10Override, &S::HepatitisDiagnosisOverride},
    {"I", "Z23", "V0481", &S::InfluenzaDiagnosisIcd10Override, &S::InfluenzaDiagnosisOverride},
    {"T", "Z23", "V061", &S::TdapDiagnosisIcd10Override, &S::TdapDiagnosisOverride},
    {"M", "Z23", "V0389", &S::MeningococcalDiagnosisIcd10Override, &S::MeningococcalDiagnosisOverride},
    {"D", "E119", "25000", nullptr, nullptr},
    {"B", "I259", "4149", nullptr, nullptr},
    {"C", "I509", "4280", nullptr, nullptr},
    {"A", "J45909", "49390", nullptr, nullptr},
    {"E", "F909", "31400", nullptr, nullptr},
};

std::string defaultDiagnosis(const std::string& type, bool icd10, const RosterClaimContext& ctx) {
  // Checked ahead of the table, so for this contractor the hepatitis override settings have no
  // effect.
  if (type == "H" && ctx.SInter == "00820") return icd10 ? "I10" : "4019";
  for (const DiagnosisDefault& d : kDiagnoses) {
    if (type != d.type) continue;
    const auto over = icd10 ? d.icd10Override : d.icd9Override;
    // An override counts as soon as it is not empty and is cut to seven characters, the width of
    // the header's diagnosis column.
    if (over != nullptr && !(ctx.Settings.*over).empty()) return (ctx.Settings.*over).substr(0, 7);
    return icd10 ? d.icd10 : d.icd9;
  }
  return {};
}

// A line to be billed. The row number is not held here, because it follows from the line's place
// in the list once zero amounts have been skipped.
struct ServiceLine {
  std::string hcpcs;
  double charges;
  std::string description;
};

}  // namespace

// Gives year, month and day as eight digits with leading zeros, so month 3 and day 7 end in 0307.
// Zero and dates that cannot be decoded give an empty string, which callers must expect.
std::string DateText(TDateTime date) {
  if (date == 0) return {};
  const auto parts = platform::delphi::TryDecodeDate(date);
  if (!parts) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", parts->year, parts->month, parts->day);
  return text;
}

// Tables not named here, such as BSCLAIM, BSLINES and BSLINESA, share the plain CLAIM column. A
// new table with a prefixed key column needs its own branch.
const char* ClaimKeyField(const std::string& table) {
  if (table == "BSCPAYER") return "CP_CLAIM";
  if (table == "BSRECNM") return "NM_CLAIM";
  if (table == "BSRECID") return "ID_CLAIM";
  return "CLAIM";
}

// Answers true just when support is switched on and a matching rule says ICD-9 no longer applies.
// A missing rule list is treated as an empty one.
bool UsesIcd10Diagnosis(const RosterClaimContext& context, const std::string& lob, const std::string& payerId,
                        TDateTime serviceDate) {
  if (!context.Icd10Support) return false;
  common::TIcdVersionControlList none;
  const auto& rules = context.IcdRules != nullptr ? *context.IcdRules : none;
  bool useIcd9 = true;
  // The time of day is floored away so that the rules are searched by whole day. When no rule is
  // found the answer falls back to ICD-9.
  if (!common::FindIcdVersionControl(rules, lob, payerId, false, std::floor(serviceDate), useIcd9)) return false;
  return !useIcd9;
}

// The order of the tests matters, since contractor exceptions must win over the codes by type. For
// 00820 with BS, type P gives 90471 and not G0009; for 00150 with MCB the exceptions do not apply
// and type P gives G0009. A type without a code gives an empty string.
std::string AdministrationCode(const std::string& sInter, const std::string& lob, const std::string& type,
                               const std::string& hcpcs) {
  const bool medicareContractor = common::flatfile::IsValueInList(sInter, {"00150|00650"});
  if (medicareContractor && lob != "MCB") return "90471";
  if (sInter == "00820" && lob == "BS") {
    if (type == "I") return hcpcs == "G9142" ? "G9141" : "90471";
    return "90471";
  }
  if (type == "P") return "G0009";
  if (type == "H") return "G0010";
  // The vaccine code G9142 has its own administration code; other influenza vaccines take G0008.
  if (type == "I") return hcpcs == "G9142" ? "G9141" : "G0008";
  if (type == "T" || type == "M") return "90471";
  return {};
}

// Works from copies of the amounts and leaves its inputs unchanged. Optional rows depend on the
// context flags and on which fields are filled; the payer row and the header are written for every
// claim.
RosterClaim BuildRosterClaim(const TRosterClaimRecord& r, const TRosterLineInfoRecord& l, const TProviderInfo& p,
                             const TPayerInfo& payer, const RosterClaimContext& ctx) {
  RosterClaim claim;
  const auto& settings = ctx.Settings;

  // Amounts and service lines; the totals follow the lines written.
  double vaccine = r.Vaccine;
  const double admin = r.Admin;
  // These types are billed as one line. Its charge comes from the administration amount, while its
  // code and description are those of the roster entry.
  const bool singleLine =
      r.Type == "R" || (ctx.SInter == "00820" && isOneOf(r.Type, {"D", "B", "C", "A", "E", "H"}));
  if (singleLine) vaccine = admin;
  std::vector<ServiceLine> lines;
  // A zero amount keeps its line unless the setting skips it. With vaccine 0, administration 25
  // and skipping on, one line remains, numbered 1. If both are skipped, the claim has no line
  // rows, a count of 0 and a total of 0.
  if (vaccine > 0 || !settings.SkipZeroAmountVaccineServiceLines) lines.push_back({r.Hcpcs, vaccine, r.ProcDsc});
  if (!singleLine && (admin > 0 || !settings.SkipZeroAmountAdminServiceLines))
    lines.push_back({AdministrationCode(ctx.SInter, r.PayerLob, r.Type, r.Hcpcs), admin, {}});
  double total = 0;
  for (const ServiceLine& s : lines) total += s.charges;
  // Rounding to cents removes the binary residue of adding doubles, so that the header holds a
  // plain amount such as 45.00 for 19.99 + 25.01.
  total = std::round(total * 100) / 100;
  claim.TotalCharges = total;
  claim.LineCount = static_cast<int>(lines.size());

  // Diagnosis.
  std::string diag, diagVersion;
  // A diagnosis entered on the line wins over the defaults and brings its own version value along,
  // even if that is blank.
  if (!common::Trim(l.Diag).empty()) {
    diag = TrimAndCutText(l.Diag, 7);
    diagVersion = common::flatfile::PadOrCutText(l.DiagVS, 12);
  } else if (UsesIcd10Diagnosis(ctx, r.PayerLob, r.PayerID, r.ServiceDate)) {
    diagVersion = "0";
    diag = defaultDiagnosis(r.Type, true, ctx);
  } else {
    // Without ICD-10 support the version stays blank, although the code is still the ICD-9
    // default.
    diagVersion = ctx.Icd10Support ? "9" : "";
    diag = defaultDiagnosis(r.Type, false, ctx);
  }

  for (std::size_t i = 0; i < lines.size(); ++i) {
    RowBuilder b("BSLINES");
    b.number("LINE", static_cast<double>(i + 1))
        .date("L_FROM", r.ServiceDate)
        .date("L_TO", r.ServiceDate)
        .text("L_POS", r.Pos, 2)
        .text("L_HCPCS", lines[i].hcpcs, 5)
        .fixed("L_DIAG", "1")
        .number("L_CHARGES", lines[i].charges)
        .number("L_UNITS", 1);
    claim.Rows.push_back(std::move(b.row));
  }
  // The numbers match those of BSLINES, which ties a description to its line. The administration
  // line is created without a description, so at most one such row results.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (common::Trim(lines[i].description).empty()) continue;
    RowBuilder b("BSLINESA");
    b.number("LINE", static_cast<double>(i + 1)).text("LA_PROCDSC", lines[i].description, 80);
    claim.Rows.push_back(std::move(b.row));
  }

  // The payer row; the insured is the patient unless another relationship is given.
  const std::string rel = common::Trim(l.PRel).empty() ? "18" : TrimAndCutText(l.PRel, 2);
  // Decides whose name, birth date and address fill the insured columns. For another relationship
  // the insured fields of the line record are used, the sex is left blank and the birth date
  // column is left out.
  const bool self = rel == "18";
  // The central flu marker goes into the payer row if both columns exist. The reference ID further
  // down is added just when PayerHasPriAut is false, so the marker is not written twice.
  const bool fluInPayer = r.CentralFluBiller && ctx.PayerHasPriAut && ctx.PayerHasPriAtp;
  {
    RowBuilder b("BSCPAYER");
    b.fixed("CP_PAYSEQ", "01")
        .text("CP_PAYID", r.PayerID, 9)
        .text("CP_PAYLOB", r.PayerLob, 3)
        .text("CP_PAYSRC", payer.Source, 3)
        .text("CP_PAYNAME", payer.FullDesc, 60)
        .text("CP_EDITIND", payer.ClaimEdit, 3)
        .fixed("CP_PRIAUT", fluInPayer ? "39" : "")
        .fixed("CP_PRIATP", fluInPayer ? "P4" : "")
        .text("CP_ASNBEN", common::Trim(l.AOB).empty() ? "Y" : l.AOB, 1)
        .text("CP_SIGSRC", common::Trim(l.Src).empty() ? "C" : l.Src, 1)
        .fixed("CP_RELINS", rel.c_str())
        .text("CP_INSID", l.HIC, 30)
        .text("CP_LNAME", self ? l.LName : l.ILName, 60)
        .text("CP_FNAME", self ? l.FName : l.IFName, 35)
        .text("CP_MI", self ? l.Init : l.IInit, 25)
        .text("CP_GEN", self ? l.Gen : l.IGen, 10)
        .text("CP_SEX", self ? l.Sex : std::string(), 1);
    if (self) b.date("CP_DOB", l.DOB);
    b.fixed("CP_ESTAT", "9")
        .text("CP_PADDR1", payer.Addr1, 55)
        .text("CP_PADDR2", payer.Addr2, 55)
        .text("CP_PCITY", payer.City, 30)
        .text("CP_PSTATE", payer.State, 2)
        .text("CP_PZIP", payer.Zip, 9)
        .text("CP_IADDR1", self ? l.Addr1 : l.IAddr1, 55)
        .text("CP_IADDR2", self ? l.Addr2 : l.IAddr2, 55)
        .text("CP_ICITY", self ? l.City : l.ICity, 30)
        .text("CP_ISTATE", self ? l.State : l.IState, 2)
        .text("CP_IZIP", self ? l.Zip : l.IZip, 9);
    claim.Rows.push_back(std::move(b.row));
  }

  // The referring provider's name row.
  if (ctx.RefNamesInUse && !common::Trim(r.RefLName).empty()) {
    // Without a first name the provider is taken as an organization: the entity code is 2, and
    // middle name and suffix are blanked even if given.
    const bool person = !common::Trim(r.RefFName).empty();
    RowBuilder b("BSRECNM");
    b.fixed("NM_TYPE", "REFC")
        .number("NM_SEQA", 0)
        .number("NM_SEQB", 0)
        .number("NM_SEQC", 0)
        .fixed("NM_ENTCD", person ? "1" : "2")
        .text("NM_LNAME", r.RefLName, 60)
        .text("NM_FNAME", person ? r.RefFName : std::string(), 35)
        .text("NM_MI", person ? r.RefMI : std::string(), 25)
        .text("NM_SUFX", person ? r.RefSx : std::string(), 10);
    claim.Rows.push_back(std::move(b.row));
  }

  // Reference IDs, as held in the claim (trimmed, cut to the header widths).
  if (ctx.RefIdsInUse) {
    std::vector<RefID> referring, facility, misc;
    // The order sets the sequence numbers, so a given NPI comes first. If the second ID repeats
    // the NPI with qualifier X, it is mapped to XX and dropped as a duplicate.
    addRefID(referring, TrimAndCutText(r.RefNPI, 10), "XX");
    addRefID(referring, TrimAndCutText(r.Upin, 30), TrimAndCutText(r.IdTp, 3));
    addRefID(referring, TrimAndCutText(r.RefTaxID, 9), TrimAndCutText(r.RefTaxTp, 1));
    addRefID(facility, TrimAndCutText(r.FacNPI, 10), "XX");
    addRefID(facility, TrimAndCutText(r.FacID, 30), TrimAndCutText(r.FacIdTp, 3));
    addRefID(facility, TrimAndCutText(r.FacTaxID, 15), TrimAndCutText(r.FacTaxTp, 1));
    if (r.CentralFluBiller && !ctx.PayerHasPriAut) addRefID(misc, "39", "P4");
    // Numbering in ID_SEQC starts again at 1 for each list, and an empty list writes no row.
    const auto emit = [&](const std::vector<RefID>& list, const char* type, double seqB) {
      for (std::size_t i = 0; i < list.size(); ++i) {
        RowBuilder b("BSRECID");
        b.fixed("ID_TYPE", type)
            .number("ID_SEQA", 0)
            .number("ID_SEQB", seqB)
            .number("ID_SEQC", static_cast<double>(i + 1))
            .text("ID_ID", list[i].id, 50)
            .text("ID_IDTP", list[i].qualifier, 3)
            .fixed("ID_PAYID", "");
        claim.Rows.push_back(std::move(b.row));
      }
    };
    emit(referring, "REFC", 0);
    emit(facility, "FACC", 0);
    emit(misc, "MSCP", 1);
  }

  // The header, written last.
  std::string billNpi;
  // Falls back to the provider ID when its type marks it as an NPI; otherwise the column stays
  // blank.
  if (!p.NPI.empty()) billNpi = TrimAndCutText(p.NPI, 10);
  else if (common::Trim(p.IdTp) == "XX") billNpi = TrimAndCutText(p.ID, 10);
  const bool group = p.Type == "G";
  // State, zip and facility type alone do not count as a facility; one of the fields tested here
  // must be filled.
  const bool facility = !common::Trim(r.FacNPI).empty() || !common::Trim(r.FacID).empty() ||
                        !common::Trim(r.FacName).empty() || !common::Trim(r.FacAdd1).empty() ||
                        !common::Trim(r.FacAdd2).empty() || !common::Trim(r.FacCity).empty() ||
                        !common::Trim(r.FacTaxID).empty();
  RowBuilder h("BSCLAIM");
  h.date("DT_ENTERED", r.RunDate)
      .text("CLERK", r.Clerk, 10)
      .fixed("LOCATION", "CL")
      .fixed("STATUS", settings.SaveClaimsWithCleanStatus ? "CLN" : "UNP")
      .fixed("SOURCE", "R")
      .fixed("MEDIA", "E")
      .text("C_LOB", r.PayerLob, 3)
      .text("C_PAYER_D", payer.FullDesc, 60)
      .text("C_PAYER_I", r.PayerID, 9)
      .text("C_BILLPROV", p.ID, 15)
      .number("C_BILLSEQ", p.RecSeq)
      .fixed("C_BILLTYPE", group ? "G" : "S")
      .text("C_BILLPAY", p.PayerID, 9)
      .text("C_BILLGPNO", p.GrpNum, 15)
      .text("C_BILLNPI", billNpi, 10)
      .date("C_SERVFROM", r.ServiceDate)
      .date("C_SERVTHRU", r.ServiceDate)
      .text("C_EDITIND", payer.ClaimEdit, 3)
      .text("C_PCN", l.PCN, 20)
      .text("C_PATLNAME", l.LName, 60)
      .text("C_PATFNAME", l.FName, 35)
      .text("C_PATINIT", l.Init, 25)
      .text("C_PATGEN", l.Gen, 10)
      .date("C_PATDOB", l.DOB)
      .text("C_PATSEX", l.Sex, 1)
      .text("C_PATADDR1", l.Addr1, 55)
      .text("C_PATADDR2", l.Addr2, 55)
      .text("C_PATCITY", l.City, 30)
      .text("C_PATSTATE", l.State, 2)
      .text("C_PATZIP", l.Zip, 9)
      .fixed("C_PATOINS", "3")
      .fixed("C_EMPLREL", "N")
      .fixed("C_ACCIREL", "N")
      .fixed("C_PATSIG", "C")
      .fixed("C_RELINFO", "Y")
      .date("C_ROIDATE", r.ServiceDate)
      .text("C_REFUPIN", r.Upin, 30)
      .text("C_REFIDTP", r.IdTp, 3)
      .text("C_REFTAXTP", r.RefTaxTp, 1)
      .text("C_REFTAXID", r.RefTaxID, 9)
      .text("C_REFLNAME", r.RefLName, 60)
      .text("C_REFFNAME", r.RefFName, 35)
      .text("C_REFMI", r.RefMI, 25)
      .text("C_REFSUFX", r.RefSx, 10)
      .text("C_REFSTATE", r.RefState, 2)
      .fixed("C_LABIND", "N")
      .text("C_DIAG1", diag, 7)
      .fixed("C_DIAGVS", diagVersion.c_str())
      .text("C_PRVASSN", p.Assigned, 1)
      .text("C_PRVSIGI", p.SigDate != 0 ? "Y" : p.SigInd, 1)
      .date("C_PRVSIGD", p.SigDate)
      .text("C_FEDTAXID", p.FedTaxID, 9)
      .text("C_FEDTAXTP", p.FedTaxTp, 1)
      .fixed("C_FACIND", facility ? "Y" : "")
      .text("C_FACID", r.FacID, 30)
      .text("C_FACIDTP", r.FacIdTp, 3)
      .text("C_FACNAME", r.FacName, 60)
      .text("C_FACADD1", r.FacAdd1, 55)
      .text("C_FACADD2", r.FacAdd2, 55)
      .text("C_FACCITY", r.FacCity, 30)
      .text("C_FACST", r.FacSt, 2)
      .text("C_FACZIP", r.FacZip, 9)
      .text("C_FACTP", r.FacTp, 3)
      .text("C_FACTAXID", r.FacTaxID, 15)
      .text("C_FACTAXTP", r.FacTaxTp, 1)
      .number("C_TOTUNITS", claim.LineCount)
      .number("C_TOTCHGS", total)
      .number("C_BALDUE", total)
      .number("C_AMTPAID", 0);
  // In a group the individual provider goes into the PIN columns and the billing provider becomes
  // the group. A solo provider fills the PIN columns itself and the group column is written blank.
  if (group) {
    h.text("C_PIN_PROV", p.IndID, 15).number("C_PINPRSEQ", p.IndRecSeq).fixed("C_PINTYPE", "I").text("C_GRP_PROV", p.ID, 15);
  } else {
    h.text("C_PIN_PROV", p.ID, 15).number("C_PINPRSEQ", p.RecSeq).fixed("C_PINTYPE", "S").fixed("C_GRP_PROV", "");
  }
  claim.Rows.push_back(std::move(h.row));

  // Cut to the same widths as the header columns, so that these values agree with the stored row.
  claim.Lob = TrimAndCutText(r.PayerLob, 3);
  claim.PayerID = TrimAndCutText(r.PayerID, 9);
  claim.BillProv = TrimAndCutText(p.ID, 15);
  claim.PCN = TrimAndCutText(l.PCN, 20);
  // Empty for a service date of 0, where the header leaves the column out.
  claim.ServFrom = DateText(r.ServiceDate);
  claim.ServThru = claim.ServFrom;
  // No input is refused on the way here, so the flag is set for every claim built.
  claim.OK = true;
  return claim;
}

}  // namespace roster
