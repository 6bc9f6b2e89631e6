#include "libs/instprepare/line_extension_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "common/flatfile/field_digits.h"
#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/counter_field.h"
#include "libs/instprepare/legacy_id_filter.h"
#include "libs/instprepare/line_row_fields.h"
#include "libs/instprepare/revenue_line_records.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/fixed_entry_records.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

namespace ff = common::flatfile;
using common::Trim;
using prepcore::FlatRecord;

// "5x" after a record 50, "6x" after a 60 or 61; the line number keeps its
// last digits, like the record sequences. A line starts several records:
// the line number and the patient control number are laid out once for
// them all (the control number once for the claim's lines), and each
// record copies them in one go.
class LineHead {
 public:
  static constexpr std::size_t kRestSize = 23;
  using Rest = std::array<char, kRestSize>;

  LineHead(std::string_view parent, const Rest& rest) : parent_(parent.empty() ? '6' : parent[0]), rest_(rest) {}
  FlatRecord operator()(char digit) const { return Start(parent_, digit); }
  FlatRecord Start(char parent, char digit) const {
    const char type[] = {parent, digit};
    FlatRecord r(std::string_view(type, 2));
    r.Text(std::string_view(rest_.data(), rest_.size()), static_cast<int>(kRestSize));
    return r;
  }

  static void PutPatientControlNumber(Rest& rest, const ClaimRecordContext& ctx) {
    putText(rest.data() + 3, ctx.run.claim.PatientControlNumber, 20);
  }
  static void PutLine(Rest& rest, int line) {
    // As WriteCounter, without a record of its own: a record's buffer is
    // blanked whole.
    if (line >= 0) {
      ff::PutZeroFilledDigits(rest.data(), static_cast<std::uint64_t>(line), 3);
    } else {
      const std::string digits = CounterDigits(line, 3);
      putText(rest.data(), digits, 3);
    }
  }

 private:
  // The text cut or blank-filled to its width.
  static void putText(char* at, std::string_view text, std::size_t width) {
    const std::size_t n = std::min(text.size(), width);
    std::copy_n(text.data(), n, at);
    std::fill(at + n, at + width, ' ');
  }
  char parent_;
  const Rest& rest_;
};

// The head's positions for one line, for a record written on its own.
struct OneLineHead {
  OneLineHead(const ClaimRecordContext& ctx, std::string_view parent, int line) : head(parent, rest) {
    LineHead::PutPatientControlNumber(rest, ctx);
    LineHead::PutLine(rest, line);
  }
  LineHead::Rest rest;
  LineHead head;
};

// The line's provider roles, in the order of their names and IDs.
constexpr std::string_view kLineRoles[] = {"OPRL", "OOPL", "RNDL", "REFL"};

std::string fiveDigits(std::size_t n) { return ff::ZeroFillNumericText(std::to_string(n), 5).text; }

const prepcore::LineSvdList* adjudicationsOf(const LoadedClaim& c, int line) {
  if (line < 1 || line > kMaxClaimLines) return nullptr;
  return &c.Line(line).Adjudications;
}

// LineName fills every field of a name it finds: one name is read into
// for all the roles.
void writeProviderNameRecord(const LineHead& head, const ClaimRecordContext& ctx, const ClaimLineSource& source,
                             int line, prepcore::TRecNameInfoLiteRecord& name) {
  if (!ctx.run.AnsiOutput || !source.NamesOpen()) return;
  FlatRecord r = head('3');
  // Most lines have no names: every role blank without asking for each.
  if (!source.LineHasNames(line)) {
    r.Blank(130 * static_cast<int>(std::size(kLineRoles)));
    ctx.Write(r);
    return;
  }
  for (const std::string_view type : kLineRoles) {
    if (source.LineName(type, line, name))
      r.Text(name.LastName, 60).Text(name.FirstName, 35).Text(name.MiddleInitial, 25).Text(name.Suffix, 10);
    else
      r.Blank(130);
  }
  ctx.Write(r);
}

void writeProviderIdRecords(const LineHead& head, const ClaimRecordContext& ctx, const ClaimLineSource& source,
                            int line) {
  const InstitutionalRunState& run = ctx.run;
  if (!run.AnsiOutput || !source.IdsOpen()) return;
  prepcore::RecIdList ids;
  source.LineIds(line, ids);
  // Most lines have none, and the rules below act on the line's own rows.
  if (ids.empty()) return;
  ApplyDefaultIdQualifiers(run, ids);
  for (const std::string_view role : kLineRoles) FilterLineLegacyIds(run, ids, role);
  for (const prepcore::TRecIDInfoRecord& id : ids) {
    if (id.Id.empty()) continue;
    const std::string& q = id.Qualifier;
    const bool taxId = q == "24" || q == "EI" || q == "34" || q == "SY";
    bool mapped = false;
    std::string payer;
    run.PayerIds.MapPayerIdFromControlFile(id.PayerId, mapped, payer);
    FlatRecord r = head('4');
    r.Text(id.OwnerType, 4).Text(taxId ? FormatTaxIdWithSeparator(id.Id, q, run.options) : id.Id, 50);
    r.Text(q, 3).Text(payer, 30);
    ctx.Write(r);
  }
}

void writeNoteRecords(const LineHead& head, const ClaimRecordContext& ctx, const ClaimLineSource& source, int line) {
  const InstitutionalRunState& run = ctx.run;
  if (!run.AnsiOutput || !source.NotesOpen()) return;
  prepcore::RecReferenceList notes;
  source.LineNotes(line, notes);
  if (notes.empty()) return;
  // A 5010 file reports a line's attachment sent by mail without its control
  // number.
  const bool dropMailed =
      run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2 &&
      prepcore::IsLobPayerInList(run.claim.Lob, Trim(run.claim.Payer),
                                 run.options.Text("Ansi_Force_Line_Attachment_Control_Number_List")) != "Y";
  for (auto& [key, note] : notes) {
    if (dropMailed && note.SegmentId == "PWK" && note.TransmissionCode == "AA") {
      note.Identification.clear();
      note.NoteText.clear();
      note.NoteText2.clear();
    }
    FlatRecord r = head('5');
    r.Text(note.SegmentId, 3).Text(note.ReportTypeCode, 2).Text(note.TransmissionCode, 2);
    r.Text(note.Identification, 2).Text(note.NoteType, 3).Text(note.NoteText, 80).Text(note.NoteText2, 80);
    ctx.Write(r);
  }
}

// The line's fields over its row, or null for a line without one.
const LineRowFields* lineFieldsOf(const ClaimLineSource& source, int line) {
  const FieldSource* row = source.Line(line);
  return row != nullptr ? &LineRowFieldsOver(*row) : nullptr;
}

// `lineRow` the line's fields, or null; `hospiceNotice` whether the claim
// is a hospice notice claim, asked only for a first line without a
// description.
template <class HospiceNotice>
void writeDrugRecord(const LineHead& head, const ClaimRecordContext& ctx, const LineRowFields* lineRow, int line,
                     HospiceNotice&& hospiceNotice) {
  const InstitutionalRunState& run = ctx.run;
  if (!run.AnsiOutput) return;
  // Views into the line's row, which stays in place until the record is built.
  std::string_view drug, units, prescription, prescriptionType, description;
  double cost = 0, quantity = 0;
  if (lineRow != nullptr) {
    const LineRowFields& row = *lineRow;
    if (row.Has<"L_NDCODE">()) {
      drug = row.TextView<"L_NDCODE">();
      cost = row.Number<"L_NDCCOST">();
      quantity = row.Number<"L_NDUNITS">();
      units = row.TextView<"L_NDUNTYP">();
      prescription = row.TextView<"L_SCRPTNO">();
    }
    prescriptionType = row.TextView<"L_SCRPTTYP">();
    description = row.TextView<"L_PROCDSC">();
  }
  if (description.empty() && line == 1 && hospiceNotice()) description = "HOSPICE NOTIFICATION";
  FlatRecord r = head.Start('6', '6');
  // The record's decimals are ImpliedDecimalValue's texts, in place.
  r.Text(drug, 48).Decimal(6, 3, cost, false);
  r.Decimal(7, 3, quantity, false).Text(units, 2);
  r.Text(prescription, 50).Text(prescriptionType, 3).Text(description, 80);
  ctx.Write(r);
}

// The sign rule of the adjudications' ANSI amounts.
[[gnu::noinline]] bool adjudicationSignLast(const ClaimRecordContext& ctx) {
  return SignRulesOf(ctx.run.options, true).SignAnsiNegative;
}

// The adjudication records are written only for a claim with other payers'
// adjudications: kept out of the line's path.
[[gnu::noinline]] void writeAdjudicationCountRecord(const LineHead& head, const ClaimRecordContext& ctx, int line) {
  if (!ctx.run.AnsiOutput || !ctx.run.claim.CobIndicator) return;
  const prepcore::LineSvdList* list = adjudicationsOf(ctx.run.claim, line);
  FlatRecord r = head('7');
  r.Blank(14).Text(fiveDigits(list != nullptr ? list->size() : 0), 5);
  ctx.Write(r);
}

// `signLast` the run's rule for ANSI amounts (SignRulesOf's SignAnsiNegative).
[[gnu::noinline]] void writeAdjudicationRecords(const LineHead& head, const ClaimRecordContext& ctx, int line,
                                                bool signLast) {
  const InstitutionalRunState& run = ctx.run;
  const LoadedClaim& c = run.claim;
  const prepcore::LineSvdList* list = adjudicationsOf(c, line);
  if (!run.AnsiOutput || !c.CobIndicator || list == nullptr) return;
  // The adjustments in order, read where they are.
  std::vector<const prepcore::TCasInfoRecord*> adjustments;
  // ANSI amounts and values: the record's decimals write what
  // OverpunchedAmount and ImpliedDecimalValue give them, in place.
  std::size_t i = 0;
  for (const auto& [key, a] : *list) {
    ++i;
    FlatRecord r = head('8');
    r.Blank(14).Text(fiveDigits(i), 5).Text(c.PayerAnsiIdBySeq[a.PayerType == "S" ? 2 : 1], 30);
    r.Text(a.RevenueCode, 48).Text(a.Procedure, 48).Text(a.ProcedureQualifier, 2);
    for (const std::string* m : {&a.Modifier1, &a.Modifier2, &a.Modifier3, &a.Modifier4}) r.Text(*m, 2);
    r.Decimal(9, 2, a.PaidAmount, signLast);
    r.Decimal(8, 3, a.PaidUnits, false).Text(a.LineReference, 6);
    r.Text(prepcore::YmdTextFromDate(a.PaidDate), 8).Text(a.ProcedureDescription, 80);
    r.Decimal(9, 2, a.PatientAmountOwed, signLast);
    ctx.Write(r);

    adjustments.clear();
    for (const auto& [adjustmentKey, adjustment] : a.Adjustments) adjustments.push_back(&adjustment);
    for (std::size_t n = 0; n < prepcore::FixedEntryRecordCount(adjustments.size(), 10); ++n) {
      FlatRecord cas = head('9');
      cas.Blank(14).Text(fiveDigits(i), 5).Text(fiveDigits(n + 1), 5);
      prepcore::WriteFixedEntries(
          cas, adjustments.size(), n * 10, 10, 29,
          [&](FlatRecord& record, std::size_t k) {
            const prepcore::TCasInfoRecord& adj = *adjustments[k];
            record.Text(adj.GroupCode, 2).Text(adj.ReasonCode, 5);
            record.Decimal(9, 2, adj.Amount, signLast);
            record.Decimal(8, 3, adj.Units, false);
          },
          [&](FlatRecord& record) {
            record.Blank(7).Decimal(9, 2, 0, signLast);
            record.Decimal(8, 3, 0, false);
          });
      ctx.Write(cas);
    }
  }
}

}  // namespace

LineExtensionWriter::LineExtensionWriter(const ClaimRecordContext& ctx, const ClaimLineSource& source)
    : ctx_(ctx), source_(source) {
  LineHead::PutPatientControlNumber(head_, ctx);
}

void LineExtensionWriter::Write(std::string_view parent, int line, const LineRowFields* row) {
  if (!ctx_.run.AnsiOutput) return;
  LineHead::PutLine(head_, line);
  const LineHead head(parent, head_);
  writeProviderNameRecord(head, ctx_, source_, line, name_);
  writeProviderIdRecords(head, ctx_, source_, line);
  writeNoteRecords(head, ctx_, source_, line);
  // A record 50 has no drug data.
  if (parent.size() != 2 || parent[0] != '5' || parent[1] != '0') {
    writeDrugRecord(head, ctx_, row != nullptr ? row : lineFieldsOf(source_, line), line, [&] {
      if (!hospiceNotice_) hospiceNotice_ = IsHospiceNoticeClaim(ctx_.run.claim);
      return *hospiceNotice_;
    });
  }
  if (!ctx_.run.claim.CobIndicator) return;
  writeAdjudicationCountRecord(head, ctx_, line);
  if (!signLast_) signLast_ = adjudicationSignLast(ctx_);
  writeAdjudicationRecords(head, ctx_, line, *signLast_);
}

void WriteLineProviderNameRecord(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                                 int line) {
  prepcore::TRecNameInfoLiteRecord name;
  writeProviderNameRecord(OneLineHead(ctx, parent, line).head, ctx, source, line, name);
}

void WriteLineProviderIdRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                                int line) {
  writeProviderIdRecords(OneLineHead(ctx, parent, line).head, ctx, source, line);
}

void WriteLineNoteRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                          int line) {
  writeNoteRecords(OneLineHead(ctx, parent, line).head, ctx, source, line);
}

void WriteLineDrugRecord(const ClaimRecordContext& ctx, const ClaimLineSource& source, int line) {
  writeDrugRecord(OneLineHead(ctx, "6", line).head, ctx, lineFieldsOf(source, line), line,
                  [&] { return IsHospiceNoticeClaim(ctx.run.claim); });
}

void WriteLineAdjudicationCountRecord(const ClaimRecordContext& ctx, std::string_view parent, int line) {
  writeAdjudicationCountRecord(OneLineHead(ctx, parent, line).head, ctx, line);
}

void WriteLineAdjudicationRecords(const ClaimRecordContext& ctx, std::string_view parent, int line) {
  writeAdjudicationRecords(OneLineHead(ctx, parent, line).head, ctx, line, adjudicationSignLast(ctx));
}

void WriteLineExtensionRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source, std::string_view parent,
                               int line) {
  LineExtensionWriter(ctx, source).Write(parent, line, nullptr);
}

}  // namespace instprepare
