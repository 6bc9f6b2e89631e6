/*
 * Writes the attachment records of a claim, types 74 to 77, from a header row and numbered line
 * rows. Most writers build an AttachmentRecord field by field in record order and hand it to
 * write(); the narratives use a plain FlatRecord. The lab, medication and therapy writers take
 * their record numbers from counters in the loaded claim, which carry over between calls, so the
 * order of calls decides the numbering.
 */
#include "libs/instprepare/attachment_records.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/ub92_formatting.h"
#include "common/stored_zip.h"

namespace instprepare {

namespace {

using common::flatfile::FormatDateField;
using common::flatfile::ZeroFillNumericText;

// The field routines of one attachment record.
class AttachmentRecord {
 public:
  AttachmentRecord(const ClaimRecordContext& ctx, const char* id)
      : r(id), signs_(SignRulesOf(ctx.run.options, ctx.run.AnsiOutput)),
        zeroZip_(ctx.run.options.On("Zero_Fill_Zip_Codes")) {}

  AttachmentRecord& Text(const FieldSource& row, const char* field, int width) {
    r.Text(row.TextView(field), width);
    return *this;
  }
  AttachmentRecord& Date(const FieldSource& row, const char* field) {
    r.Text(FormatDateField(row.TextView(field), 8), 8);
    return *this;
  }
  // The field is two positions wider than width, for the decimals: a width of 5 fills 7 positions.
  AttachmentRecord& Amount(double value, int width) {
    r.Number(common::flatfile::FormatOverpunchedAmount(width, value, signs_), width + 2);
    return *this;
  }
  AttachmentRecord& Amount(const FieldSource& row, const char* field, int width) {
    return Amount(row.Number(field), width);
  }
  // The cast drops a fraction, so 12.7 is sent as 12. Unlike in Amount(), width is the whole
  // field.
  AttachmentRecord& Integer(const FieldSource& row, const char* field, int width) {
    r.Number(OverpunchedInteger(static_cast<long long>(row.Number(field)), width, signs_),
             width);
    return *this;
  }
  AttachmentRecord& Digits(const FieldSource& row, const char* field, int width) {
    r.Number(ZeroFillNumericText(row.Text(field), width), width);
    return *this;
  }
  AttachmentRecord& Zip(const FieldSource& row, const char* field) {
    // Rows saved with the zip mask's hyphen send their digits.
    r.Text(common::flatfile::FormatNineDigitZip(common::StoredZipValue(row.Text(field)), zeroZip_), 9);
    return *this;
  }

  // Open to the writers for fixed texts and blanks. Its calls return the FlatRecord, so a chain
  // that has gone through r cannot go on with Date() or Amount() and has to start anew.
  prepcore::FlatRecord r;

 private:
  common::flatfile::NumericSignRules signs_;
  bool zeroZip_;
};

std::string sequenceText(int n) { return ZeroFillNumericText(std::to_string(n), 2).text; }

void write(const ClaimRecordContext& ctx, const AttachmentRecord& record) { ctx.Write(record.r, kCount70s); }

// The record numbers of a line table from entry 1 to its first empty entry.
std::vector<long> linesOf(const std::vector<long>& table) {
  std::vector<long> lines;
  // Entry 0 is passed over and the first zero after it ends the list: 0, 12, 15, 0, 9 gives 12 and
  // 15.
  for (std::size_t n = 1; n < table.size() && n <= kMaxAttachmentLines && table[n] != 0; ++n)
    lines.push_back(table[n]);
  return lines;
}

// Null both when no line source is set and when the source gives no row; the callers then write
// the slot's filler.
const FieldSource* lineRow(const AttachmentRows& rows, long recNo) { return rows.line ? rows.line(recNo) : nullptr; }

}  // namespace

// Needs a header row, which is read without a null check here and in the other writers. This
// raises the batch's attachment count, while the section count is left to the writers of the
// parts.
void WriteAttachmentHeaderRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view kind) {
  const FieldSource& m = *rows.header;
  AttachmentRecord r(ctx, "74");
  r.r.Blank(2).Text(ctx.run.claim.PatientControlNumber, 20).Text(kind == "02" ? "U" : "A", 2);
  r.Text(m, "M_HIC", 19).Text(m, "M_MEDREC", 17).Text(m, "M_PTLNAME", 20).Text(m, "M_PTFNAME", 9);
  r.Text(m, "M_PTMI", 1).Date(m, "M_PTDOB").Text(m, "M_PTSEX", 1).Text(m, "M_PDIAG", 6);
  r.r.Blank(24);
  r.Date(m, "M_ADMITDT").Date(m, "M_SRVFRDT").Date(m, "M_SRVTODT").Text(m, "M_PROVID", 13).Text(m, "M_ICNDCN", 23);
  r.r.Blank(1);
  write(ctx, r);
  ++ctx.run.m.Batch.Attachments;
}

void WriteAmbulanceRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows) {
  const FieldSource& m = *rows.header;
  const std::string& pcn = ctx.run.claim.PatientControlNumber;
  AttachmentRecord first(ctx, "7501");
  first.r.Text(pcn, 20);
  first.Text(m, "M_AMBRSN1", 3).Text(m, "M_AMBRSN2", 3).Text(m, "M_AMBRSN3", 3).Text(m, "M_TRIPS", 2);
  first.Text(m, "M_PICKUP", 3).Text(m, "M_DESTIN", 3).Amount(m, "M_BASECHG", 5).Integer(m, "M_MILES", 4);
  for (const char* cost : {"M_COSTPM", "M_COSTMS", "M_COSTIV", "M_COSTOX", "M_COSTID"}) first.Amount(m, cost, 4);
  first.Text(m, "M_PUADDR", 18).Text(m, "M_PUCITY", 15).Text(m, "M_PUST", 2).Zip(m, "M_PUZIP");
  first.Text(m, "M_DSTNM", 20).Text(m, "M_DSTADDR", 18).Text(m, "M_DSTCITY", 15).Text(m, "M_DSTST", 2);
  first.Zip(m, "M_DSTZIP").r.Blank(2);
  write(ctx, first);
  // The two ambulance records make one section, so the count goes up once.
  ++ctx.run.m.Batch.AttachmentSections;

  AttachmentRecord second(ctx, "7502");
  second.r.Text(pcn, 20);
  second.Text(m, "M_TFRRSN", 3).Text(m, "M_BYPSRSN", 3).Text(m, "M_AIRJUST", 3).Amount(m, "M_OTHCHG", 4);
  second.r.Text(common::flatfile::JoinLines(m.Text("M_AMBNARR")), 153);
  write(ctx, second);
}

void WriteLabRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows) {
  LoadedClaim& c = ctx.run.claim;
  const std::vector<long> lines = linesOf(c.AttachmentLtLineRecNo);
  // A record has four slots: six lines give two records, the second with two slots of filler. With
  // no lines nothing is written and no section is counted.
  for (std::size_t first = 0; first < lines.size(); first += 4) {
    if (first == 0) ++ctx.run.m.Batch.AttachmentSections;
    AttachmentRecord r(ctx, "76");
    r.r.Text(sequenceText(c.LabRecordSequence), 2).Text(c.PatientControlNumber, 20).Text("L", 1);
    for (std::size_t slot = first; slot < first + 4; ++slot) {
      const FieldSource* l = slot < lines.size() ? lineRow(rows, lines[slot]) : nullptr;
      if (l != nullptr) {
        r.Text(*l, "ML_HCPCS", 5).Text(*l, "ML_MOD1", 2).Text(*l, "ML_MOD2", 2).Amount(*l, "ML_PRVLB", 5);
        r.Date(*l, "ML_PRVLBDT").Amount(*l, "ML_CURLB", 5).Date(*l, "ML_CURLBDT");
      } else {
        // The filler must be as wide as a filled slot: 9 blanks for the texts of 5, 2 and 2, then
        // twice 7 for an amount and 8 for a date.
        r.r.Blank(9);
        r.Amount(0, 5).r.Text("00000000", 8);
        r.Amount(0, 5).r.Text("00000000", 8);
      }
    }
    r.r.Blank(11);
    write(ctx, r);
    ++c.LabRecordSequence;
  }
}

// Shares record type 76 with the lab records but is told apart by the M, and has a counter of its
// own. A record takes three lines, so seven lines give three records.
void WriteMedicationRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows) {
  LoadedClaim& c = ctx.run.claim;
  const FieldSource& m = *rows.header;
  const std::vector<long> lines = linesOf(c.AttachmentLineRecNo);
  for (std::size_t first = 0; first < lines.size(); first += 3) {
    if (first == 0) ++ctx.run.m.Batch.AttachmentSections;
    AttachmentRecord r(ctx, "76");
    r.r.Text(sequenceText(c.MedicationRecordSequence), 2).Text(c.PatientControlNumber, 20).Text("M", 1);
    // Three parts, each holding the three slots; a line is positioned again
    // for each part.
    for (int part = 0; part < 3; ++part) {
      for (std::size_t slot = first; slot < first + 3; ++slot) {
        const FieldSource* l = slot < lines.size() ? lineRow(rows, lines[slot]) : nullptr;
        // A slot is 23 wide in this part, 9 in the next and 21 in the last. The fillers add up to
        // the same widths, which keeps the later fields in place when a line is absent.
        if (part == 0) {
          if (l != nullptr)
            r.Text(*l, "ML_NDC", 11).Integer(*l, "ML_UNITS", 4).Digits(*l, "ML_PLACE", 1).Digits(*l, "ML_ROUTE", 1)
                .Text(*l, "ML_FREQ", 6);
          else
            r.r.Blank(11).Text("0000", 4).Text("0", 1).Text("0", 1).Blank(6);
        } else if (part == 1) {
          if (l != nullptr) r.Date(*l, "ML_EXTDATE").Digits(*l, "ML_EXTJUST", 1);
          else r.r.Text("00000000", 8).Text("0", 1);
        } else {
          if (l != nullptr) r.Text(*l, "ML_OSHCPCS", 5).Date(*l, "ML_OSPRVDT").Date(*l, "ML_OSCURDT");
          else r.r.Blank(5).Text("00000000", 8).Text("00000000", 8);
        }
      }
    }
    r.Integer(m, "M_PTWEIGHT", 3).r.Blank(5);
    write(ctx, r);
    ++c.MedicationRecordSequence;
  }
}

// Opens a therapy section and is the one therapy writer that raises the section count. The A, R
// and N records of type 77 share TherapyRecordSequence, so they are numbered in the order they are
// written.
void WriteTherapyPlanHeaderRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows) {
  const FieldSource& m = *rows.header;
  LoadedClaim& c = ctx.run.claim;
  AttachmentRecord r(ctx, "77");
  r.r.Text(sequenceText(c.TherapyRecordSequence), 2).Text(c.PatientControlNumber, 20).Text("A", 1);
  r.Text(m, "M_DISCPLN", 2).Text(m, "M_PYUPIN", 16).Date(m, "M_PYREFDT").Date(m, "M_PYSIGDT");
  r.Text(m, "M_THUPIN", 16).Text(m, "M_THLNAME", 20).Text(m, "M_THFNAME", 9).Text(m, "M_THMI", 1);
  r.Text(m, "M_THDESIG", 7).Date(m, "M_THSIGDT").Date(m, "M_PRHFRDT").Date(m, "M_PRHTODT").Date(m, "M_ONSETDT");
  r.Date(m, "M_SOCDT").Integer(m, "M_VISITS", 4).Date(m, "M_EVENTDT").Text(m, "M_TRDIAG", 6);
  r.Text(m, "M_TRNARR", 21).r.Blank(1);
  write(ctx, r);
  ++c.TherapyRecordSequence;
  ++ctx.run.m.Batch.AttachmentSections;
}

void WriteTherapyPlanRecord(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view kind) {
  const FieldSource& m = *rows.header;
  LoadedClaim& c = ctx.run.claim;
  const std::string service = m.Text("M_SERVSTAT"), certification = m.Text("M_CERTSTAT");
  AttachmentRecord r(ctx, "77");
  r.r.Text(sequenceText(c.TherapyRecordSequence), 2).Text(c.PatientControlNumber, 20).Text("R", 1);
  r.Text(m, "M_DISCPLN", 2).r.Text(kind == "01" ? "700" : "701", 3);
  r.Date(m, "M_POTESTDT").Date(m, "M_POTFRDT").Date(m, "M_POTTODT").Text(m, "M_FREQDUR", 6).Date(m, "M_ESTCOMP");
  // C gives 1, D gives 2, and anything else, an empty status too, gives 0.
  r.r.Text(service == "C" ? "1" : service == "D" ? "2" : "0", 1);
  // N and M both give 99, and an unknown or empty status gives 00.
  r.r.Text(certification == "C"                            ? "01"
           : certification == "R"                          ? "02"
           : certification == "N" || certification == "M" ? "99"
                                                           : "00",
           2);
  r.Date(m, "M_LSTCRTDT").Text(m, "M_RTEADIM", 1).Text(m, "M_RTEADIV", 1).Text(m, "M_RTEADPO", 1);
  r.r.Text(common::flatfile::JoinLines(m.Text("M_DRGNARR")), 90);
  r.Text(m, "M_PROGNOS", 1).r.Blank(19);
  write(ctx, r);
  ++c.TherapyRecordSequence;
}

void WriteTherapyNarratives(const ClaimRecordContext& ctx, const AttachmentRows& rows) {
  // A narrative is sent up to its size (the form takes no more; a row
  // written before it was held to that keeps the rest on file only).
  struct Narrative {
    const char* code;
    const char* field;
    std::size_t size;
  };
  static constexpr Narrative kNarratives[] = {
      {"01", "M_MHNARR", 456}, {"02", "M_IANARR", 456}, {"03", "M_FGNARR", 456}, {"04", "M_PTNARR", 456},
      {"05", "M_PRNARR", 912}, {"06", "M_CTNARR", 456}, {"07", "M_JSNARR", 456}, {"08", "M_SBNARR", 456}};
  for (const Narrative& n : kNarratives) {
    // The string must outlive the call below, since only a view of it is passed on.
    const std::string text = rows.header->Text(n.field);
    // The cut comes before the lines are joined. The sizes are whole multiples of the 152 a record
    // takes: 456 is three records, 912 is six.
    WriteTherapyNarrativeRecords(ctx, rows, n.code, std::string_view(text).substr(0, std::min(text.size(), n.size)));
  }
}

void WriteTherapyNarrativeRecords(const ClaimRecordContext& ctx, const AttachmentRows& rows, std::string_view code,
                                  std::string_view text) {
  LoadedClaim& c = ctx.run.claim;
  const std::string discipline = rows.header->Text("M_DISCPLN");
  std::string rest = common::flatfile::JoinLines(text);
  // An empty text writes no record and uses up no number.
  while (!rest.empty()) {
    prepcore::FlatRecord r("77");
    r.Text(sequenceText(c.TherapyRecordSequence), 2).Text(c.PatientControlNumber, 20).Text("N", 1);
    r.Text(discipline, 2).Text(code, 2).Text(rest, 152).Blank(11);
    ctx.Write(r, kCount70s);
    ++c.TherapyRecordSequence;
    // A joined text of 200 letters gives a record of 152 and one of 48. Trimming the right end
    // lets a rest of mere blanks end the loop without a further record, while blanks at the start
    // of a rest stay in place.
    rest = rest.size() > 152 ? std::string(common::TrimRightView(std::string_view(rest).substr(152))) : std::string();
  }
}

}  // namespace instprepare
