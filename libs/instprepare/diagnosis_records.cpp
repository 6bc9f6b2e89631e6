/*
 * Builds the diagnosis and procedure records 7001 and 7002 and the home health record 7101 from
 * one claim row. Fields are appended at fixed widths, so the order of the calls is the record
 * layout, and a group that is left out must be blanked at its full width. The 7001 record has a
 * base part and, for ANSI output, an extension that repeats the codes with room for the present on
 * admission indicator. One rule, poaText, decides how that indicator appears both there and in the
 * public formatter.
 */
#include "libs/instprepare/diagnosis_records.h"

#include <array>
#include <span>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/source_field_set.h"
#include "libs/prepcore/field_formats.h"

namespace instprepare {

namespace {

using common::flatfile::PadOrCutText;
using prepcore::DateOrZerosView;

// The claim row's fields of the diagnosis, procedure and home-health
// records. Numbered fields lie in order, so a number finds its slot.
constexpr auto kFields = std::to_array<std::string_view>({
    "C_PDIAG", "C_ODIAG1", "C_ODIAG2", "C_ODIAG3", "C_ODIAG4", "C_ODIAG5", "C_ODIAG6", "C_ODIAG7", "C_ODIAG8",
    "C_ODIAG9", "C_ODIAG10", "C_ODIAG11", "C_ODIAG12", "C_ODIAG13", "C_ODIAG14", "C_ODIAG15", "C_ODIAG16",
    "C_ODIAG17", "C_ODIAG18", "C_ODIAG19", "C_ODIAG20", "C_ODIAG21", "C_ODIAG22", "C_ODIAG23", "C_ODIAG24",
    "C_ECODE", "C_ECODE2", "C_ECODE3", "C_ECODE4", "C_ECODE5", "C_ECODE6", "C_ECODE7", "C_ECODE8", "C_ECODE9",
    "C_ECODE10", "C_ECODE11", "C_ECODE12", "C_RSNVST1", "C_RSNVST2", "C_RSNVST3", "C_OPROCCD1", "C_OPROCCD2",
    "C_OPROCCD3", "C_OPROCCD4", "C_OPROCCD5", "C_OPROCCD6", "C_OPROCCD7", "C_OPROCCD8", "C_OPROCCD9",
    "C_OPROCC10", "C_OPROCC11", "C_OPROCC12", "C_OPROCC13", "C_OPROCC14", "C_OPROCC15", "C_OPROCC16",
    "C_OPROCC17", "C_OPROCC18", "C_OPROCC19", "C_OPROCC20", "C_OPROCC21", "C_OPROCC22", "C_OPROCC23",
    "C_OPROCC24", "C_OPROCDT1", "C_OPROCDT2", "C_OPROCDT3", "C_OPROCDT4", "C_OPROCDT5", "C_OPROCDT6",
    "C_OPROCDT7", "C_OPROCDT8", "C_OPROCDT9", "C_OPROCD10", "C_OPROCD11", "C_OPROCD12", "C_OPROCD13",
    "C_OPROCD14", "C_OPROCD15", "C_OPROCD16", "C_OPROCD17", "C_OPROCD18", "C_OPROCD19", "C_OPROCD20",
    "C_OPROCD21", "C_OPROCD22", "C_OPROCD23", "C_OPROCD24", "C_PPROCCD", "C_PPROCDT", "C_ADIAG", "C_ADIAGTP",
    "C_CDMETHOD", "C_FL57", "C_PDIAGVS", "C_ODIAGVS", "C_ADIAGVS", "C_RSNVSTVS", "C_ECODEVS", "C_PPROCVS",
    "C_OPROCCVS", "C_SOC", "C_CERTFR", "C_CERTTO", "C_PDIAGDT", "C_SPROCCD", "C_SPROCDT", "C_ODIAGDT1",
    "C_ODIAGDT2", "C_ODIAGDT3", "C_ODIAGDT4", "C_PRGNOSIS", "C_VERBSOC", "C_MEDCOVER", "C_PHYLSAW", "C_PHYLCON",
    "C_1861J1", "C_CRTRECMO", "C_ADMITHH", "C_DSCHRGHH", "C_FACILITY",
});
using Fields = SourceFieldSet<kFields>;

// Numbered fields are reached by adding an offset to these first slots, so the names in kFields
// must stay in number order.
constexpr std::size_t kOtherDiagnosis = Fields::SlotOf("C_ODIAG1");   // to 24
constexpr std::size_t kExternalCause = Fields::SlotOf("C_ECODE");     // C_ECODE, then 2 to 12
constexpr std::size_t kReason = Fields::SlotOf("C_RSNVST1");          // to 3
constexpr std::size_t kProcedureCode = Fields::SlotOf("C_OPROCCD1");  // to 9, then C_OPROCC10 to 24
constexpr std::size_t kProcedureDate = Fields::SlotOf("C_OPROCDT1");  // to 9, then C_OPROCD10 to 24
// These stop the build if a run in kFields gains, loses or misplaces a name at its ends. The names
// change spelling at 10, yet C_OPROCC10 must still sit 9 slots after C_OPROCCD1.
static_assert(Fields::SlotOf("C_ODIAG24") == kOtherDiagnosis + 23);
static_assert(Fields::SlotOf("C_ECODE12") == kExternalCause + 11);
static_assert(Fields::SlotOf("C_RSNVST3") == kReason + 2 && Fields::SlotOf("C_OPROCC10") == kProcedureCode + 9 &&
              Fields::SlotOf("C_OPROCC24") == kProcedureCode + 23);
static_assert(Fields::SlotOf("C_OPROCD10") == kProcedureDate + 9);
static_assert(Fields::SlotOf("C_OPROCD24") == kProcedureDate + 23);

// Numbers count from 1 and slots from 0: diagnosis 9 is 8 slots after C_ODIAG1.
constexpr std::size_t otherDiagnosis(int n) { return kOtherDiagnosis + static_cast<std::size_t>(n - 1); }
constexpr std::size_t externalCause(int n) { return kExternalCause + static_cast<std::size_t>(n - 1); }

// A run of numbered fields the extension reports, or blanks whole when
// the site's structure lacks its first (`always`: never blanked).
struct DiagnosisBlock {
  std::size_t first, count;
  bool always = false;
};
// Diagnoses 9 to 17, then 18 to 24. A site whose fields end at 17 reports the first block and gets
// 7 x 8 = 56 blanks for the second.
constexpr DiagnosisBlock kOtherDiagnosisBlocks[] = {{otherDiagnosis(9), 9}, {otherDiagnosis(18), 7}};
// External causes 1, then 2 to 3, then 4 to 12.
constexpr DiagnosisBlock kExternalCauseBlocks[] = {
    {externalCause(1), 1, true}, {externalCause(2), 2}, {externalCause(4), 9}};

// Only the first field is tested; it stands for the whole block.
bool present(const Fields& claim, const DiagnosisBlock& b) { return b.always || claim.HasAt(b.first); }

// The indicator is the eighth character: "4019   Y" gives "Y". Shorter text has none, and the size
// test also keeps substr from throwing.
std::string_view indicatorOf(std::string_view stored) {
  return stored.size() >= 8 ? common::TrimView(stored.substr(7, 1)) : std::string_view();
}

std::string_view firstSeven(std::string_view stored) { return common::TrimView(stored.substr(0, 7)); }

// A diagnosis as FormatDiagnosisWithPoa gives it: a view of the stored
// text, or (exempt) its first seven positions and "1".
struct PoaText {
  std::string_view text;
  bool exempt = false;
};
// The first rule that fits wins. Filtering below version index 2 drops the indicator, even where
// an exempt mark was asked for; next, a missing indicator may be marked exempt; from index 2 on,
// an indicator of "1" is dropped and others stay. So "4019   1" stays whole at index 1 unfiltered,
// but becomes "4019" at index 2.
PoaText poaText(std::string_view stored, bool addExempt, bool filterIndicators, int ansiVersionIndex) {
  const std::string_view indicator = indicatorOf(stored);
  if (filterIndicators && ansiVersionIndex < 2) return {firstSeven(stored)};
  if (indicator.empty() && addExempt) return {stored, true};
  if (ansiVersionIndex < 2) return {stored};
  return {indicator == "1" ? firstSeven(stored) : stored};
}

// Both ends are included, counting from 1; each procedure takes 7 + 8 = 15 positions.
void procedures(prepcore::FlatRecord& r, const Fields& claim, int from, int to) {
  for (auto n = static_cast<std::size_t>(from - 1); n < static_cast<std::size_t>(to); ++n)
    r.Text(claim.SparseTextAt(kProcedureCode + n), 7).Text(DateOrZerosView(claim.SparseTextAt(kProcedureDate + n)), 8);
}

}  // namespace

std::string FormatDiagnosisWithPoa(std::string_view stored, bool addExempt, bool filterIndicators,
                                   int ansiVersionIndex) {
  const PoaText t = poaText(stored, addExempt, filterIndicators, ansiVersionIndex);
  // Padding to seven puts the mark in the eighth position: "4019" becomes "4019   1".
  return t.exempt ? PadOrCutText(t.text, 7) + "1" : std::string(t.text);
}

// True as soon as one principal, other or external cause diagnosis carries an indicator. Admitting
// and reason for visit codes are not looked at.
bool ClaimHasPoaIndicators(const FieldSource& row) {
  const Fields& claim = FieldsOf<kFields>(row);
  const auto any = [&](std::size_t first, std::size_t count) {
    for (std::size_t slot = first; slot < first + count; ++slot)
      if (!indicatorOf(claim.SparseTextAt(slot)).empty()) return true;
    return false;
  };
  const auto anyBlock = [&](std::span<const DiagnosisBlock> blocks) {
    for (const DiagnosisBlock& b : blocks)
      if (present(claim, b) && any(b.first, b.count)) return true;
    return false;
  };
  return !indicatorOf(claim.TextView<"C_PDIAG">()).empty() || any(otherDiagnosis(1), 8) ||
         anyBlock(kOtherDiagnosisBlocks) || anyBlock(kExternalCauseBlocks);
}

// The context's claim must not be null, since it is dereferenced at once; ClaimTailWriters tests
// it before calling.
void WriteDiagnosisRecords(const ClaimRecordContext& ctx) {
  const InstitutionalRunState& run = ctx.run;
  const Fields& c = FieldsOf<kFields>(*ctx.claim);
  const std::string& pcn = run.claim.PatientControlNumber;
  const int version = run.m.CurrentSubmitter.AnsiVersionOrdinal;
  const bool filter = run.AnsiOutput && run.options.On<"Filter_Present_On_Admission_Indicator">();
  // Below version index 2, one indicator anywhere on the claim makes the diagnoses without one
  // count as exempt.
  const bool exempt = run.AnsiOutput && version < 2 && ClaimHasPoaIndicators(*ctx.claim);
  // The fields both the base record and the extension carry, read once.
  std::array<std::string_view, 9> diagnoses;  // the principal one, then 1 to 8
  diagnoses[0] = c.TextView<"C_PDIAG">();
  for (int n = 1; n <= 8; ++n) diagnoses[static_cast<std::size_t>(n)] = c.SparseTextAt(otherDiagnosis(n));
  std::array<std::pair<std::string_view, std::string_view>, 5> firstProcedures;  // code, date
  for (std::size_t n = 0; n < firstProcedures.size(); ++n)
    firstProcedures[n] = {c.SparseTextAt(kProcedureCode + n), DateOrZerosView(c.SparseTextAt(kProcedureDate + n))};
  const auto writeFirstProcedures = [&](prepcore::FlatRecord& r) {
    for (const auto& [code, date] : firstProcedures) r.Text(code, 7).Text(date, 8);
  };
  const std::string_view admitting = c.TextView<"C_ADIAG">();

  prepcore::FlatRecord r("7001");
  r.Text(pcn, 20);
  // Six positions cut off the indicator, which sits in the eighth; it can appear only in the
  // extension.
  for (std::string_view d : diagnoses) r.Text(d, 6);
  r.Text(c.TextView<"C_PPROCCD">(), 7).Text(DateOrZerosView(c.TextView<"C_PPROCDT">()), 8);
  writeFirstProcedures(r);
  r.Text(admitting, 6).Text(c.SparseTextView<"C_ECODE">(), 6);
  const std::string_view method = c.TextView<"C_CDMETHOD">();
  // A blank coding method is sent as "9". The base part after the record number comes to 188
  // positions, the same as in the 7002 record.
  r.Text(method.empty() ? "9" : method, 1).Blank(11);
  if (run.AnsiOutput) {
    const auto poa = [&](std::string_view stored) {
      // A blank diagnosis reads blank unless it is marked exempt.
      if (stored.empty() && !exempt) {
        r.Blank(8);
        return;
      }
      const PoaText t = poaText(stored, exempt, filter, version);
      // Seven positions and then the mark give the same eight characters as
      // FormatDiagnosisWithPoa, without building a string.
      if (t.exempt) r.Text(t.text, 7).Text("1", 1);
      else r.Text(t.text, 8);
    };
    const auto block = [&](const DiagnosisBlock& b) {
      // An absent block still takes 8 positions a code, so what follows does not shift: 72 blanks
      // for diagnoses 9 to 17.
      if (!present(c, b)) r.Blank(static_cast<int>(8 * b.count));
      else
        for (std::size_t slot = b.first; slot < b.first + b.count; ++slot) poa(c.SparseTextAt(slot));
    };
    r.Text(c.SparseTextView<"C_ADIAGTP">(), 3);
    for (std::string_view d : diagnoses) poa(d);
    for (const DiagnosisBlock& b : kOtherDiagnosisBlocks) block(b);
    // The admitting code bypasses poa, so it never receives an exempt mark.
    r.Text(admitting, 8);
    if (c.Has<"C_RSNVST1">())
      for (std::size_t n = 0; n < 3; ++n) r.Text(c.SparseTextAt(kReason + n), 8);
    else
      r.Blank(24);
    for (const DiagnosisBlock& b : kExternalCauseBlocks) block(b);
    writeFirstProcedures(r);
    // Procedures 6 to 24 are 19 pairs of 15 positions, which is the 285 blanks written when the
    // site lacks them.
    if (c.Has<"C_OPROCCD6">()) procedures(r, c, 6, 24);
    else r.Blank(285);
    r.Blank(2);
    if (run.ini.EnableIcd10) {
      r.Text(c.SparseTextView<"C_PDIAGVS">(), 1).Text(c.SparseTextView<"C_ODIAGVS">(), 24).Text(c.SparseTextView<"C_ADIAGVS">(), 1);
      r.Text(c.SparseTextView<"C_RSNVSTVS">(), 3).Text(c.SparseTextView<"C_ECODEVS">(), 12).Text(c.SparseTextView<"C_PPROCVS">(), 1);
      r.Text(c.SparseTextView<"C_OPROCCVS">(), 24);
    } else {
      // Matches the widths of the other branch: 1 + 24 + 1 + 3 + 12 + 1 + 24 = 66.
      r.Blank(66);
    }
  }
  ctx.Write(r, kCount70s);

  const std::string_view fl57 = c.SparseTextView<"C_FL57">();
  // The second record exists only for a claim with text in C_FL57.
  if (fl57.empty()) return;
  prepcore::FlatRecord second("7002");
  second.Text(pcn, 20).Text(fl57, 27).Blank(141);
  ctx.Write(second, kCount70s);
}

void WriteHomeHealthRecord(const ClaimRecordContext& ctx) {
  const InstitutionalRunState& run = ctx.run;
  const Fields& c = FieldsOf<kFields>(*ctx.claim);
  // Returns the record so that a caller can go on chaining after a date.
  const auto date = [&](prepcore::FlatRecord& r, std::string_view stored) -> prepcore::FlatRecord& {
    return r.Text(DateOrZerosView(stored), 8);
  };
  prepcore::FlatRecord r("7101");
  r.Text(run.claim.PatientControlNumber, 20).Text("1", 1);
  date(r, c.TextView<"C_SOC">());
  date(r, c.TextView<"C_CERTFR">());
  date(r, c.TextView<"C_CERTTO">());
  date(r, c.TextView<"C_PDIAGDT">());
  r.Text(c.TextView<"C_SPROCCD">(), 7);
  date(r, c.TextView<"C_SPROCDT">());
  date(r, c.TextView<"C_ODIAGDT1">());
  date(r, c.TextView<"C_ODIAGDT2">());
  r.Blank(25).Text(c.TextView<"C_PRGNOSIS">(), 1);
  date(r, c.TextView<"C_VERBSOC">()).Blank(25);
  // The zip passed is empty on purpose of layout: the field keeps its place, and the option is the
  // only input that varies.
  prepcore::WriteZip(r, {}, run.options.On<"Zero_Fill_Zip_Codes">());
  r.Text(c.TextView<"C_MEDCOVER">(), 1);
  date(r, c.TextView<"C_PHYLSAW">());
  date(r, c.TextView<"C_PHYLCON">());
  r.Text(c.TextView<"C_1861J1">(), 1).Text(c.TextView<"C_CRTRECMO">(), 1);
  date(r, c.TextView<"C_ADMITHH">());
  date(r, c.TextView<"C_DSCHRGHH">());
  r.Text(c.TextView<"C_FACILITY">(), 1);
  // The third and fourth diagnosis dates belong at the end of the record, apart from the first
  // two; moving them up would shift every field between.
  date(r, c.TextView<"C_ODIAGDT3">());
  date(r, c.TextView<"C_ODIAGDT4">());
  ctx.Write(r, kCount70s);
}

}  // namespace instprepare
