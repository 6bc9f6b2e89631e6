#include "libs/instprepare/diagnosis_records.h"

#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"

namespace instprepare {

namespace {

using common::flatfile::PadOrCutText;

// Field names by number, built once: the writers read them for every claim.
std::vector<std::string> names(const char* stem, int to) {
  std::vector<std::string> all(1);
  for (int n = 1; n <= to; ++n) all.push_back(stem + std::to_string(n));
  return all;
}

const std::string& numbered(const char* stem, int n) {
  static const std::vector<std::string> diagnoses = names("C_ODIAG", 24), causes = names("C_ECODE", 12),
                                         reasons = names("C_RSNVST", 3);
  const std::string_view s(stem);
  const auto& list = s == "C_ODIAG" ? diagnoses : s == "C_ECODE" ? causes : reasons;
  return list[static_cast<std::size_t>(n)];
}

// The other procedure fields: C_OPROCCD1 to 9, then C_OPROCC10 to 24.
const std::string& procedureCode(int n) {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v = names("C_OPROCCD", 9), wide = names("C_OPROCC", 24);
    v.insert(v.end(), wide.begin() + 10, wide.end());
    return v;
  }();
  return all[static_cast<std::size_t>(n)];
}
const std::string& procedureDate(int n) {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> v = names("C_OPROCDT", 9), wide = names("C_OPROCD", 24);
    v.insert(v.end(), wide.begin() + 10, wide.end());
    return v;
  }();
  return all[static_cast<std::size_t>(n)];
}

struct DiagnosisBlock {
  const char* presence;  // the field whose absence blanks the block; null: always
  std::vector<std::string> fields;
};

std::vector<std::string> range(const char* stem, int from, int to) {
  std::vector<std::string> fields;
  for (int n = from; n <= to; ++n) fields.push_back(numbered(stem, n));
  return fields;
}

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
PoaText poaText(std::string_view stored, bool addExempt, bool filterIndicators, int ansiVersionIndex) {
  const std::string_view indicator = indicatorOf(stored);
  if (filterIndicators && ansiVersionIndex < 2) return {firstSeven(stored)};
  if (indicator.empty() && addExempt) return {stored, true};
  if (ansiVersionIndex < 2) return {stored};
  return {indicator == "1" ? firstSeven(stored) : stored};
}

// FormatDateField at 8 positions, in place: the date's text when it has
// eight characters, else zeros.
std::string_view dateOf8(std::string_view date) {
  const std::string_view text = common::TrimView(date);
  return text.size() == 8 ? text : std::string_view("00000000");
}

void procedures(prepcore::FlatRecord& r, const FieldSource& claim, int from, int to) {
  for (int n = from; n <= to; ++n)
    r.Text(claim.TextView(procedureCode(n)), 7).Text(dateOf8(claim.TextView(procedureDate(n))), 8);
}

// The POA blocks of the extension, with the fields each one needs.
const std::vector<DiagnosisBlock>& otherDiagnosisBlocks() {
  static const std::vector<DiagnosisBlock> blocks{{"C_ODIAG9", range("C_ODIAG", 9, 17)},
                                                  {"C_ODIAG18", range("C_ODIAG", 18, 24)}};
  return blocks;
}

const std::vector<DiagnosisBlock>& externalCauseBlocks() {
  static const std::vector<DiagnosisBlock> blocks{{nullptr, {"C_ECODE"}},
                                                  {"C_ECODE2", range("C_ECODE", 2, 3)},
                                                  {"C_ECODE4", range("C_ECODE", 4, 12)}};
  return blocks;
}

}  // namespace

std::string FormatDiagnosisWithPoa(std::string_view stored, bool addExempt, bool filterIndicators,
                                   int ansiVersionIndex) {
  const PoaText t = poaText(stored, addExempt, filterIndicators, ansiVersionIndex);
  return t.exempt ? PadOrCutText(t.text, 7) + "1" : std::string(t.text);
}

bool ClaimHasPoaIndicators(const FieldSource& claim) {
  const auto any = [&](const std::vector<std::string>& fields) {
    for (const std::string& f : fields)
      if (!indicatorOf(claim.TextView(f)).empty()) return true;
    return false;
  };
  static const std::vector<std::string> base = [] {
    std::vector<std::string> fields{"C_PDIAG"};
    for (const std::string& f : range("C_ODIAG", 1, 8)) fields.push_back(f);
    return fields;
  }();
  if (any(base)) return true;
  for (const auto* blocks : {&otherDiagnosisBlocks(), &externalCauseBlocks()})
    for (const DiagnosisBlock& b : *blocks)
      if ((b.presence == nullptr || claim.Has(b.presence)) && any(b.fields)) return true;
  return false;
}

void WriteDiagnosisRecords(const ClaimRecordContext& ctx) {
  const InstitutionalRunState& run = ctx.run;
  const FieldSource& c = *ctx.claim;
  const std::string& pcn = run.claim.PatientControlNumber;
  prepcore::FlatRecord r("7001");
  r.Text(pcn, 20).Text(c.TextView("C_PDIAG"), 6);
  for (int n = 1; n <= 8; ++n) r.Text(c.TextView(numbered("C_ODIAG", n)), 6);
  r.Text(c.TextView("C_PPROCCD"), 7).Text(dateOf8(c.TextView("C_PPROCDT")), 8);
  procedures(r, c, 1, 5);
  r.Text(c.TextView("C_ADIAG"), 6).Text(c.TextView("C_ECODE"), 6);
  const std::string method = c.Text("C_CDMETHOD");
  r.Text(method.empty() ? "9" : method, 1).Blank(11);
  if (run.AnsiOutput) {
    const int version = run.m.CurrentSubmitter.AnsiVersionOrdinal;
    const bool filter = run.options.On("Filter_Present_On_Admission_Indicator");
    const bool exempt = version < 2 && ClaimHasPoaIndicators(c);
    const auto poa = [&](std::string_view field) {
      const PoaText t = poaText(c.TextView(field), exempt, filter, version);
      if (t.exempt) r.Text(t.text, 7).Text("1", 1);
      else r.Text(t.text, 8);
    };
    const auto block = [&](const DiagnosisBlock& b, int width) {
      if (b.presence != nullptr && !c.Has(b.presence)) r.Blank(width);
      else
        for (const std::string& f : b.fields) poa(f);
    };
    r.Text(c.TextView("C_ADIAGTP"), 3);
    poa("C_PDIAG");
    for (int n = 1; n <= 8; ++n) poa(numbered("C_ODIAG", n));
    block(otherDiagnosisBlocks()[0], 72);
    block(otherDiagnosisBlocks()[1], 56);
    r.Text(c.TextView("C_ADIAG"), 8);
    if (c.Has("C_RSNVST1"))
      for (int n = 1; n <= 3; ++n) r.Text(c.TextView(numbered("C_RSNVST", n)), 8);
    else
      r.Blank(24);
    block(externalCauseBlocks()[0], 8);
    block(externalCauseBlocks()[1], 16);
    block(externalCauseBlocks()[2], 72);
    procedures(r, c, 1, 5);
    if (c.Has("C_OPROCCD6")) procedures(r, c, 6, 24);
    else r.Blank(285);
    r.Blank(2);
    if (run.ini.EnableIcd10) {
      for (const auto& [field, width] : {std::pair{"C_PDIAGVS", 1}, {"C_ODIAGVS", 24}, {"C_ADIAGVS", 1},
                                         {"C_RSNVSTVS", 3}, {"C_ECODEVS", 12}, {"C_PPROCVS", 1}, {"C_OPROCCVS", 24}})
        r.Text(c.TextView(field), width);
    } else {
      r.Blank(66);
    }
  }
  ctx.Write(r, kCount70s);

  const std::string fl57 = c.Text("C_FL57");
  if (fl57.empty()) return;
  prepcore::FlatRecord second("7002");
  second.Text(pcn, 20).Text(fl57, 27).Blank(141);
  ctx.Write(second, kCount70s);
}

void WriteHomeHealthRecord(const ClaimRecordContext& ctx) {
  const InstitutionalRunState& run = ctx.run;
  const FieldSource& c = *ctx.claim;
  const auto date = [&](prepcore::FlatRecord& r, const char* field) -> prepcore::FlatRecord& {
    return r.Text(dateOf8(c.TextView(field)), 8);
  };
  prepcore::FlatRecord r("7101");
  r.Text(run.claim.PatientControlNumber, 20).Text("1", 1);
  for (const char* field : {"C_SOC", "C_CERTFR", "C_CERTTO", "C_PDIAGDT"}) date(r, field);
  r.Text(c.TextView("C_SPROCCD"), 7);
  for (const char* field : {"C_SPROCDT", "C_ODIAGDT1", "C_ODIAGDT2"}) date(r, field);
  r.Blank(25).Text(c.TextView("C_PRGNOSIS"), 1);
  date(r, "C_VERBSOC").Blank(25);
  r.Text(common::flatfile::FormatNineDigitZip("", run.options.On("Zero_Fill_Zip_Codes")), 9);
  r.Text(c.TextView("C_MEDCOVER"), 1);
  date(r, "C_PHYLSAW");
  date(r, "C_PHYLCON");
  r.Text(c.TextView("C_1861J1"), 1).Text(c.TextView("C_CRTRECMO"), 1);
  date(r, "C_ADMITHH");
  date(r, "C_DSCHRGHH");
  r.Text(c.TextView("C_FACILITY"), 1);
  date(r, "C_ODIAGDT3");
  date(r, "C_ODIAGDT4");
  ctx.Write(r, kCount70s);
}

}  // namespace instprepare
