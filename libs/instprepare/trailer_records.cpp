/*
 * Builds the records that close claims, batches and file groups from the counts and sums in the
 * run state, each filled left to right and passed to ctx.Write. The claim trailer settles whether
 * the remarks continue and leaves that in RemarksDue and the claim's RemarksContinuationDue. The
 * batch trailer adds one to the file's batch count, which the group trailer prints, so a group's
 * last 95 must come before its 99.
 */
#include "libs/instprepare/trailer_records.h"

#include <cstdio>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/counter_field.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/field_formats.h"

namespace instprepare {

namespace {

using common::flatfile::ZeroFillNumericText;

bool version50(const InstitutionalRunState& run) { return run.RecordVersionCode == "50"; }

bool neicRemarks(const InstitutionalRunState& run) {
  return common::TrimView(run.claim.Lob) == "COM" && run.options.On("Enforce_NEIC_Rules_For_COM_Claims");
}

// The fallback appends the whole field itself, so it relies on a false return having added nothing
// to the record.
void count(prepcore::FlatRecord& r, long long value, int width) {
  if (!prepcore::WriteZeroFilledCount(r, value, width))
    r.Number(ZeroFillNumericText(std::to_string(value), width), width);
}

// The check keeps substr from throwing when the remarks end before the starting point; the field
// is then all blanks.
std::string remarksPart(const std::string& remarks, std::size_t from, int width) {
  return common::flatfile::PadOrCutText(from < remarks.size() ? remarks.substr(from) : std::string(), width);
}

}  // namespace

std::size_t RemarksShownInClaimTrailer(const InstitutionalRunState& run) {
  // The NEIC text gives up 58 characters to the fields written after it: 52 + 28 + 10 + 5 + 15 =
  // 110, or 47 + 58 = 105, so the record keeps its length.
  if (neicRemarks(run)) return version50(run) ? 52 : 47;
  return RemarksBeforeRecord91(run);
}

// The NEIC block shows fewer characters, but the continuation still starts
// here: remarks longer than that block and no longer than this lose their end.
std::size_t RemarksBeforeRecord91(const InstitutionalRunState& run) { return version50(run) ? 110 : 105; }

// Version 50 has three counts one digit narrower and no two blanks after the amounts. Its remarks
// take up those five characters, 110 against 105, so a width changed in one layout must be made
// good within it.
void WriteClaimTrailerRecord(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  MutableRunState& m = run.m;
  const bool v50 = version50(run);
  const std::string& remarks = run.claim.Remarks;
  const std::size_t shown = RemarksShownInClaimTrailer(run);
  // Remarks of exactly 110 characters (105 in the other layout) are not continued, and an
  // intermediary in kListL3 gets no continuation at any length.
  const bool continued = remarks.size() > RemarksBeforeRecord91(run) && !InList(m.ClaimIntermediary, kListL3);
  const auto& g = m.Claim.Groups;
  long long total = 0;
  for (const std::int32_t n : g) total += n;

  prepcore::FlatRecord r("90");
  r.Blank(2).Text(run.claim.PatientControlNumber, 20);
  WriteCounter(r, total, v50 ? 3 : 4);
  WriteCounter(r, g[kCount20s], 2);
  WriteCounter(r, g[kCount30s], 2);
  WriteCounter(r, g[kCount40s], 2);
  WriteCounter(r, g[kCount50s], v50 ? 2 : 3);
  WriteCounter(r, g[kCount60s], v50 ? 2 : 3);
  WriteCounter(r, g[kCount70s], 2);
  WriteCounter(r, g[kCount80s], 2);
  r.Text(continued ? "1" : "0", 1);
  const common::flatfile::NumericSignRules signs = SignRulesOf(run.options, run.AnsiOutput);
  for (const double amount : m.Claim.Amounts) r.Overpunched(8, amount, signs);
  if (!v50) r.Blank(2);
  if (neicRemarks(run)) {
    r.Text(remarks, static_cast<int>(shown)).Blank(28).Overpunched(8, 0.0, signs);
    r.Blank(5).Text("000000000000000", 15);
  } else {
    r.Text(remarks, static_cast<int>(shown));
  }
  ctx.Write(r);
  // Both flags are set to false as well as true, so an earlier claim's continuation does not carry
  // over.
  m.RemarksDue = continued;
  run.claim.RemarksContinuationDue = continued;
}

// One record takes 82 or 87 characters, so the remarks end at the 192nd: 110 + 82 or 105 + 87.
void WriteRemarksRecord(const ClaimRecordContext& ctx) {
  const InstitutionalRunState& run = ctx.run;
  const bool v50 = version50(run);
  prepcore::FlatRecord r("91");
  r.Blank(2).Text(run.claim.PatientControlNumber, 20);
  r.Text(remarksPart(run.claim.Remarks, RemarksBeforeRecord91(run), v50 ? 82 : 87), v50 ? 82 : 87);
  r.Blank(v50 ? 86 : 81);
  ctx.Write(r);
}

void WriteBatchTrailerRecord(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  MutableRunState& m = run.m;
  const RecordTotals& b = m.Batch;
  const common::flatfile::NumericSignRules signs = SignRulesOf(run.options, run.AnsiOutput);
  prepcore::FlatRecord r("95");
  r.Text(m.BatchFederalTaxNumber, 10).Text(m.FileReceiverId, 9).Text(m.BatchTypeOfBill, 3);
  count(r, b.Claims + b.Attachments, 6);
  count(r, b.AttachmentSections, 6);
  for (const double amount : b.Amounts) r.Overpunched(10, amount, signs);
  // The intermediary blocks follow the receiver in hand as the trailer is
  // written: the claim that opens the next batch or group, or the last one.
  const std::string& code = m.ClaimIntermediary;
  const std::string lob = common::Trim(m.BatchLob);
  // Three outcomes share the same 24 characters: blanks for kListL5, sums for an MCA or MEA batch
  // outside both lists, zeros for the rest. Amounts of 100, 5, 20 and 1 give sums of 120 and 6.
  const bool sums = !InList(code, kListL4) && !InList(code, kListL5) && (lob == "MCA" || lob == "MEA");
  if (InList(code, kListL5)) {
    r.Blank(24);
  } else {
    r.Overpunched(10, sums ? b.Amounts[0] + b.Amounts[2] : 0, signs);
    r.Overpunched(10, sums ? b.Amounts[1] + b.Amounts[3] : 0, signs);
  }
  r.Blank(84);
  ctx.Write(r);
  // Cleared only now because the choice of sums above reads it.
  m.BatchLob.clear();
  ++m.File.Batches;
}

// Each form of the intermediary block is 115 characters: 9 + 106 for 00380, 115 of one character
// for kListL5, and 13 + 13 + 8 + 8 + 73 otherwise.
void WriteFileGroupTrailerRecord(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  MutableRunState& m = run.m;
  const RecordTotals& f = m.File;
  const common::flatfile::NumericSignRules signs = SignRulesOf(run.options, run.AnsiOutput);
  prepcore::FlatRecord r("99");
  r.Text(m.FileSubmitterId, 10).Text(m.FileReceiverId, 9);
  count(r, f.Batches, 4);
  for (const double amount : f.Amounts) r.Overpunched(11, amount, signs);
  const std::string& code = m.ClaimIntermediary;
  if (code == "00380") {
    r.Text(m.FileSubmitterCode, 9).Blank(106);
  } else if (InList(code, kListL5)) {
    // This LOB is that of the claim in hand, while the branch below goes by the LOB of the group
    // being closed.
    r.Text(common::TrimView(run.claim.Lob) == "COM" ? std::string(115, ' ') : std::string(115, '0'), 115);
  } else {
    const std::string lob = common::Trim(m.FileHeaderLob);
    const bool zeros = InList(code, kListL4) || !run.options.On("Create_01_on_LOB_Break") ||
                       (lob != "MCA" && lob != "MEA");
    if (zeros) {
      r.Overpunched(11, 0.0, signs).Overpunched(11, 0.0, signs);
      r.Text("00000000", 8).Text("00000000", 8);
    } else {
      r.Overpunched(11, f.Amounts[0] + f.Amounts[2], signs);
      r.Overpunched(11, f.Amounts[1] + f.Amounts[3], signs);
      // The count includes this record.
      count(r, f.Claims, 8);
      count(r, m.FileRecordCount + 1, 8);
    }
    r.Blank(73);
  }
  ctx.Write(r);
  // The count is the group's: the next group's 99 counts from its own 01.
  m.FileRecordCount = 0;
  m.FileHeaderLob.clear();
}

}  // namespace instprepare
