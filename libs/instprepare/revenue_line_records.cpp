#include "libs/instprepare/revenue_line_records.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/line_extension_records.h"
#include "libs/instprepare/provider_id_rules.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/prepcore/prepare_options.h"

namespace instprepare {

namespace {

namespace ff = common::flatfile;
using common::Trim;
using ff::FieldText;
using prepcore::FlatRecord;

enum class Kind { Accommodation, Ancillary, Outpatient };

// Fields at their widths, each knowing whether its value fits, so a slot or
// an ANSI entry can be built before the record it goes into.
class Fields {
 public:
  Fields& Text(std::string_view value, int width) {
    fields_.push_back({ff::PadOrCutText(value, width), true});
    return *this;
  }
  Fields& Number(const FieldText& value, int width) {
    const bool fits = value.fits && value.text.size() == static_cast<std::size_t>(width);
    fields_.push_back({ff::PadOrCutText(value.text, width), fits});
    return *this;
  }
  Fields& Blank(int width) { return Text({}, width); }
  void AppendTo(FlatRecord& r) const {
    for (const FieldText& f : fields_) r.Number(f, static_cast<int>(f.text.size()));
  }

 private:
  std::vector<FieldText> fields_;
};

// What a special slot's field holds.
enum class Value { Text, Blanks, ZeroAmount, TotalUnits, TotalCharges, NonCoveredCharges, ServiceFrom, OneUnit,
                   TotalUnitsTenths, OneUnitTenths };
struct Piece {
  Value value;
  int width;
  std::string_view text = {};
};
using Pieces = std::vector<Piece>;

// A slot that holds no line: its fields before the version's tail, and its
// entry in each ANSI part (empty: none).
struct SpecialSlot {
  Pieces slot;
  std::vector<Pieces> entries;
};

const Piece kZeroAmount{Value::ZeroAmount, 10};
const Piece kNoDate{Value::Text, 8, "00000000"};

// The ANSI entries of a total line; a hospice notice differs in two parts.
std::vector<Pieces> totalLineEntries(bool hospice) {
  return {{},
          {{Value::Text, 2, "UN"}},
          {{Value::Text, 2, "HC"}},
          {kNoDate},
          {kNoDate},
          {{Value::Text, 9, "000000000"}},
          hospice ? Pieces{} : Pieces{{Value::Blanks, 30}},
          {{Value::Text, 11, "00000000000"}},
          {{Value::Text, 11, "00000000000"}},
          {{hospice ? Value::OneUnitTenths : Value::TotalUnitsTenths, 8}}};
}

struct LineRecordLayout {
  std::string_view type;
  int slots;
  // By record version: 60, then 50.
  std::array<int, 2> sequenceWidth, headerFiller, tail;
  std::vector<int> entryWidths;  // one entry of each ANSI part
  ClaimCountGroup group;
  SpecialSlot filler;
  std::optional<SpecialSlot> total, hospice;
};

const LineRecordLayout& layoutOf(Kind kind) {
  static const LineRecordLayout k50{
      "50", 4, {3, 2}, {3, 0}, {0, 1}, {2, 23, 8, 8, 30, 11, 11, 8}, kCount50s,
      {{{Value::Text, 4, "0000"}, {Value::Text, 9, "000000000"}, {Value::Text, 4, "0000"}, kZeroAmount, kZeroAmount,
        {Value::Blanks, 4}},
       {}},
      std::nullopt, std::nullopt};
  static const LineRecordLayout k60{
      "60", 3, {3, 2}, {2, 0}, {3, 4}, {4, 2, 2, 8, 8, 9, 30, 11, 11, 8}, kCount60s,
      {{{Value::Text, 4, "0000"}, {Value::Blanks, 9}, {Value::Text, 7, "0000000"}, kZeroAmount, kZeroAmount,
        {Value::Blanks, 4}, kNoDate},
       {}},
      SpecialSlot{{{Value::Text, 4, "0001"}, {Value::Blanks, 9}, {Value::TotalUnits, 7}, {Value::TotalCharges, 10},
                   {Value::NonCoveredCharges, 10}, {Value::Blanks, 4}, kNoDate},
                  totalLineEntries(false)},
      std::nullopt};
  static const LineRecordLayout k61{
      "61", 3, {3, 2}, {2, 0}, {1, 2}, {4, 2, 2, 8, 8, 9, 30, 11, 11, 8}, kCount60s,
      {{{Value::Text, 4, "0000"}, {Value::Blanks, 9}, {Value::Text, 7, "0000000"}, {Value::Blanks, 6}, kZeroAmount,
        kZeroAmount, kNoDate},
       {}},
      SpecialSlot{{{Value::Text, 4, "0001"}, {Value::Blanks, 9}, {Value::TotalUnits, 7}, {Value::Blanks, 6},
                   {Value::TotalCharges, 10}, {Value::NonCoveredCharges, 10}, kNoDate},
                  totalLineEntries(false)},
      SpecialSlot{{{Value::Text, 4, "0650"}, {Value::Text, 5, "Q5009"}, {Value::Blanks, 4}, {Value::OneUnit, 7},
                   {Value::Blanks, 6}, kZeroAmount, kZeroAmount, {Value::ServiceFrom, 8}},
                  totalLineEntries(true)}};
  switch (kind) {
    case Kind::Accommodation: return k50;
    case Kind::Ancillary: return k60;
    case Kind::Outpatient: break;
  }
  return k61;
}

bool billFrequencyIn(const LoadedClaim& c, std::string_view letters) {
  return c.BillFrequency.size() == 1 && letters.find(c.BillFrequency[0]) != std::string_view::npos;
}

// The line records of one type for one claim: slots are added one by one and
// the record is written when asked, padded with filler slots.
class LineRecordWriter {
 public:
  LineRecordWriter(const ClaimRecordContext& ctx, const ClaimLineSource& source, Kind kind)
      : ctx_(ctx), source_(source), run_(ctx.run), c_(ctx.run.claim), kind_(kind), layout_(layoutOf(kind)),
        version_(ctx.run.RecordVersionCode == "50" ? 1 : 0), ansi_(ctx.run.AnsiOutput),
        ic_(Trim(ctx.run.m.ClaimIntermediary)), payer_(Trim(ctx.run.claim.Payer)),
        signs_(SignRulesOf(ctx.run.options, ctx.run.AnsiOutput)), parts_(layout_.entryWidths.size()) {}

  int Slots() const { return static_cast<int>(slots_.size()); }
  bool Full() const { return Slots() == layout_.slots; }

  void AddLine(int line, const FieldSource& row, bool accommodation);
  void AddSpecial(const SpecialSlot& slot);
  // Writes the record (filled up with filler slots) and, with ANSI output,
  // the extension records of `line`.
  void Write(int line);

 private:
  bool on(const char* key) const { return run_.options.On(key); }
  FieldText amount(double value) const { return ff::FormatOverpunchedAmount(8, value, signs_); }
  std::string serviceFrom() const { return ctx_.claim->Text("C_SERVFROM"); }
  int& sequence() const {
    switch (kind_) {
      case Kind::Accommodation: return c_.AccommodationRecordSequence;
      case Kind::Ancillary: return c_.AncillaryRecordSequence;
      case Kind::Outpatient: break;
    }
    return c_.OutpatientRecordSequence;
  }
  Fields render(const Pieces& pieces) const;
  std::string unitsQualifier(const FieldSource& row, bool accommodation) const;
  std::string procedureQualifier(const FieldSource& row, bool accommodation) const;
  std::string assessmentDate(const FieldSource& row) const;
  std::string lineItemControlNumber(const FieldSource& row, int line) const;
  void addTaxes(const FieldSource& row, int firstPart);
  void entry(std::size_t part, Fields fields) { parts_[part].push_back(std::move(fields)); }

  const ClaimRecordContext& ctx_;
  const ClaimLineSource& source_;
  InstitutionalRunState& run_;
  LoadedClaim& c_;
  Kind kind_;
  const LineRecordLayout& layout_;
  std::size_t version_;
  bool ansi_;
  std::string ic_, payer_;
  ff::NumericSignRules signs_;
  std::vector<Fields> slots_;
  std::vector<std::vector<Fields>> parts_;  // the entries of each ANSI part
};

Fields LineRecordWriter::render(const Pieces& pieces) const {
  Fields f;
  for (const Piece& p : pieces) {
    switch (p.value) {
      case Value::Text: f.Text(p.text, p.width); break;
      case Value::Blanks: f.Blank(p.width); break;
      case Value::ZeroAmount: f.Number(amount(0), p.width); break;
      case Value::TotalUnits:
        f.Number(ff::ZeroFillNumericText(std::to_string(static_cast<long long>(std::trunc(c_.TotalUnits))), p.width),
                 p.width);
        break;
      case Value::TotalCharges: f.Number(amount(c_.TotalCharges), p.width); break;
      case Value::NonCoveredCharges: f.Number(amount(c_.NonCoveredCharges), p.width); break;
      case Value::ServiceFrom: f.Text(ff::FormatDateField(serviceFrom(), 8), p.width); break;
      case Value::OneUnit: f.Number(ff::FormatOverpunchedInteger(1, p.width, signs_), p.width); break;
      case Value::TotalUnitsTenths: f.Number(ff::FormatImpliedDecimalValue(7, 1, c_.TotalUnits), p.width); break;
      case Value::OneUnitTenths: f.Number(ff::FormatImpliedDecimalValue(7, 1, 1.0), p.width); break;
    }
  }
  return f;
}

void LineRecordWriter::AddSpecial(const SpecialSlot& slot) {
  slots_.push_back(render(slot.slot));
  if (!ansi_) return;
  for (std::size_t part = 0; part < slot.entries.size() && part < parts_.size(); ++part)
    if (!slot.entries[part].empty()) entry(part, render(slot.entries[part]));
}

std::string LineRecordWriter::unitsQualifier(const FieldSource& row, bool accommodation) const {
  if (const std::string own = row.Has("L_UNITSTYP") ? row.Text("L_UNITSTYP") : std::string(); !own.empty())
    return own;
  if (kind_ == Kind::Outpatient) return "UN";
  const std::string& lob = c_.Lob;
  const std::string revenue = row.Text("L_REVCD");
  static constexpr std::string_view kDayRevenueCodes = "|010|011|012|013|014|015|016|017|018|020|021|065|0724|085|";
  const bool dayCode = kDayRevenueCodes.find("|" + revenue.substr(0, 3) + "|") != std::string_view::npos ||
                       kDayRevenueCodes.find("|" + revenue + "|") != std::string_view::npos;
  const bool receiver00190 = ic_ == "00190" && lob == "COM" && dayCode;
  if (kind_ == Kind::Ancillary && !accommodation) return receiver00190 ? "DA" : "UN";
  const std::string& forced = run_.options.Text("Ansi_Force_Accom_Days_Units_Qualifier_List");
  const bool days = ic_ == "00230" || ic_ == "DMA73" || (InList(ic_, kListL4) && lob == "COM") || receiver00190 ||
                    (InList(ic_, kListL1) && lob == "COM") || prepcore::IsLobPayerInList(lob, payer_, forced) == "Y";
  return days ? "DA" : "UN";
}

std::string LineRecordWriter::procedureQualifier(const FieldSource& row, bool accommodation) const {
  if (const std::string own = row.Has("L_PROCTYP") ? row.Text("L_PROCTYP") : std::string(); !own.empty())
    return own;
  if (kind_ == Kind::Outpatient || (kind_ == Kind::Ancillary && !accommodation)) {
    const std::string other = run_.m.CurrentSubmitter.AnsiVersionOrdinal >= 2 ? "HP" : "ZZ";
    if (row.Text("L_REVCD").rfind("002", 0) == 0) return other;
    if (ic_ == "00370" && c_.Lob == "BC" && c_.UsedCodeList.find("|04|") != std::string::npos) return other;
  }
  if (kind_ == Kind::Ancillary && accommodation && !on("Ansi_Report_Accommodation_Hcpcs")) return {};
  return "HC";
}

std::string LineRecordWriter::assessmentDate(const FieldSource& row) const {
  std::string date = row.Has("L_ASSESSDT") ? row.Text("L_ASSESSDT") : std::string();
  const bool v5010 = run_.m.CurrentSubmitter.AnsiVersionOrdinal >= 2;
  const std::string revenue = row.Text("L_REVCD");
  if (ansi_ && !v5010 && (revenue == "0022" || revenue == "0024") && date.empty()) date = row.Text("L_SERVDATE");
  if (c_.Lob == "MCA" || on("Suppress_Assessment_Date_For_All_Payers_Post_2011")) {
    const std::string from = serviceFrom();
    if (prepcore::DateFromYmdText(from) != 0 && from >= "20110101") date.clear();
  }
  if (ansi_ && v5010) date.clear();
  return date;
}

std::string LineRecordWriter::lineItemControlNumber(const FieldSource& row, int line) const {
  if (const std::string own = row.Has("L_LNREF") ? row.Text("L_LNREF") : std::string(); !own.empty()) return own;
  if (!on("Auto_Generate_Line_Control_Numbers")) return {};
  if (on("Use_Advanced_Line_Item_Control_Number_Algorithm"))
    return BuildLineItemControlNumber(line, c_.Number, static_cast<double>(run_.ctx.request.RunDateTime));
  char text[16];
  std::snprintf(text, sizeof text, "%-3.3d", line);
  return text;
}

void LineRecordWriter::addTaxes(const FieldSource& row, int firstPart) {
  int part = firstPart;
  for (const char* field : {"L_SERVTAX", "L_FACTAX"}) {
    Fields f;
    if (row.Has(field)) f.Number(ff::FormatOverpunchedAmount(9, row.Number(field), signs_), 11);
    else f.Text("00000000000", 11);
    entry(static_cast<std::size_t>(part++), std::move(f));
  }
}

void LineRecordWriter::AddLine(int line, const FieldSource& row, bool accommodation) {
  const std::string revenue = row.Text("L_REVCD"), hcpcs = row.Text("L_HCPCS");
  const double rate = row.Number("L_RATE"), units = row.Number("L_UNITS");
  const double charges = row.Number("L_TOTCHGS"), nonCovered = row.Number("L_NCOVCHGS");
  const bool hcpcsOn = !accommodation || on("Ansi_Report_Accommodation_Hcpcs");
  const bool modifiersOn = !accommodation || on("Ansi_Report_Accommodation_Hcpcs_Modifiers");
  const bool datesOn = !accommodation || on("Ansi_Report_Accommodation_Service_Date");
  const std::string from = datesOn ? row.Text("L_SERVDATE") : std::string();
  const std::string through = datesOn && row.Has("L_SERVTHRU") ? row.Text("L_SERVTHRU") : std::string();
  const auto wholeUnits = static_cast<long long>(units);
  const auto date = [](const std::string& d) { return ff::FormatDateField(d, 8); };
  const auto modifier = [&](int n) { return row.Text("L_MOD" + std::to_string(n)); };

  Fields slot;
  slot.Text(revenue, 4);
  if (kind_ == Kind::Accommodation) {
    if (ansi_ && rate == 0) slot.Text("ZZZZZZZZZ", 9);
    else slot.Number(ff::FormatImpliedDecimalAmount(7, rate), 9);
    // In ANSI output the units in tenths decide whether the units fit.
    const FieldText four = ff::FormatOverpunchedInteger(wholeUnits, 4, signs_);
    if (ansi_) slot.Text(four.text, 4);
    else slot.Number(four, 4);
    slot.Number(amount(charges), 10).Number(amount(nonCovered), 10).Blank(4);
  } else {
    slot.Text(hcpcsOn ? hcpcs : std::string(), 5);
    slot.Text(modifiersOn ? modifier(1) : std::string(), 2).Text(modifiersOn ? modifier(2) : std::string(), 2);
    slot.Number(ff::FormatOverpunchedInteger(wholeUnits, 7, signs_), 7);
    if (kind_ == Kind::Outpatient) {
      slot.Text(row.Text("L_FL49"), 6).Number(amount(charges), 10).Number(amount(nonCovered), 10);
      const std::string own = row.Text("L_SERVDATE");
      const std::string claimFrom = serviceFrom();
      slot.Text(!own.empty() ? date(own) : claimFrom == ctx_.claim->Text("C_SERVTHRU") ? date(claimFrom)
                                                                                        : std::string("00000000"),
                8);
    } else {
      slot.Number(amount(charges), 10).Number(amount(nonCovered), 10).Blank(4).Text(date(from), 8);
    }
  }
  slots_.push_back(std::move(slot));
  std::array<double, 4>& sums = run_.m.Claim.Amounts;
  const std::size_t first = kind_ == Kind::Accommodation ? 0 : 2;
  sums[first] += charges;
  sums[first + 1] += nonCovered;
  if (!ansi_) return;

  const std::string lic = lineItemControlNumber(row, line);
  if (kind_ == Kind::Accommodation) {
    entry(0, Fields().Text(unitsQualifier(row, true), 2));
    Fields procedure;
    procedure.Text(hcpcsOn ? hcpcs : std::string(), 5).Text(hcpcsOn ? procedureQualifier(row, true) : std::string(), 2);
    for (int n = 1; n <= 4; ++n) procedure.Text(modifiersOn ? modifier(n) : std::string(), 2);
    entry(1, std::move(procedure.Text(date(from), 8)));
    entry(2, Fields().Text(date(through), 8));
    entry(3, Fields().Text(date(assessmentDate(row)), 8));
    entry(4, Fields().Text(lic, 30));
    addTaxes(row, 5);
    entry(7, Fields().Number(ff::FormatImpliedDecimalValue(7, 1, units), 8));
    return;
  }
  const std::string none;
  entry(0, Fields().Text(modifiersOn ? modifier(3) : none, 2).Text(modifiersOn ? modifier(4) : none, 2));
  entry(1, Fields().Text(unitsQualifier(row, accommodation), 2));
  entry(2, Fields().Text(procedureQualifier(row, accommodation), 2));
  entry(3, Fields().Text(date(through), 8));
  entry(4, Fields().Text(date(assessmentDate(row)), 8));
  Fields rateEntry;
  if (accommodation && rate == 0) rateEntry.Text("ZZZZZZZZZ", 9);
  else if (accommodation || on("Ansi_Report_Ancilliary_Rate"))
    rateEntry.Number(ff::FormatImpliedDecimalAmount(7, rate), 9);
  else rateEntry.Text("000000000", 9);
  entry(5, std::move(rateEntry));
  entry(6, Fields().Text(lic, 30));
  addTaxes(row, 7);
  if (IsAmbulanceMileageLine(revenue, hcpcs, charges, units))
    entry(9, Fields().Text(FormatAmbulanceMileage(units, c_.Lob, payer_, run_.options), 8));
  else
    entry(9, Fields().Number(ff::FormatImpliedDecimalValue(7, 1, units), 8));
}

void LineRecordWriter::Write(int line) {
  while (!Full()) AddSpecial(layout_.filler);
  FlatRecord r(layout_.type);
  const int width = layout_.sequenceWidth[version_];
  // The sequence keeps its last digits, as the file's other counters do.
  r.Text(ff::ZeroFillNumericText(std::to_string(sequence()), width).text, width);
  r.Text(c_.PatientControlNumber, 20).Blank(layout_.headerFiller[version_]);
  for (const Fields& slot : slots_) {
    slot.AppendTo(r);
    r.Blank(layout_.tail[version_]);
  }
  if (ansi_) {
    for (std::size_t part = 0; part < parts_.size(); ++part) {
      const int end = r.NextPosition() + layout_.entryWidths[part] * layout_.slots;
      for (const Fields& e : parts_[part]) e.AppendTo(r);
      r.Blank(end - r.NextPosition());
    }
  }
  ctx_.Write(r, layout_.group);
  ++sequence();
  slots_.clear();
  for (auto& part : parts_) part.clear();
  if (ansi_) WriteLineExtensionRecords(ctx_, source_, layout_.type, line);
}

// The lines of the claim that the record type takes, walked in order; the
// walk ends at the first line number without a row. Returns that number.
template <class Take>
int walkLines(LineRecordWriter& w, const ClaimRecordContext& ctx, const ClaimLineSource& source, Take&& take) {
  const LoadedClaim& c = ctx.run.claim;
  int n = 1;
  for (; n <= kMaxClaimLines; ++n) {
    const FieldSource* row = source.Line(n);
    if (row == nullptr) break;
    const bool accommodation = c.Line(n).Accommodation;
    if (!take(accommodation)) continue;
    w.AddLine(n, *row, accommodation);
    if (ctx.run.AnsiOutput || w.Full()) w.Write(n);
  }
  return n;
}

// The total line step of records 60 and 61, then the last record.
void closeWithTotalLine(LineRecordWriter& w, const ClaimRecordContext& ctx, Kind kind, int after, bool notice) {
  const InstitutionalRunState& run = ctx.run;
  const LoadedClaim& c = run.claim;
  const LineRecordLayout& layout = layoutOf(kind);
  const bool hasLineOne = c.Line(1).RecNo != 0;
  if (hasLineOne || notice) {
    const std::string ic = Trim(run.m.ClaimIntermediary);
    bool total = !run.AnsiOutput || !run.options.On("Skip_0001_Service_Line_For_Ansi_Output");
    if (InList(ic, kListL3) && (c.Lob == "BC" || c.Lob == "HMO")) total = false;
    if (ic == "00150") total = false;
    if (total) w.AddSpecial(*layout.total);
    else if (!hasLineOne)
      w.AddSpecial(kind == Kind::Outpatient && IsHospiceNoticeClaim(c) ? *layout.hospice : layout.filler);
    if (w.Full()) w.Write(after);
  }
  if (w.Slots() > 0) w.Write(after);
}

}  // namespace

bool IsHospiceNoticeClaim(const LoadedClaim& c) {
  static constexpr std::string_view kTypesOfBill = "|81A|82A|81B|82B|81C|82C|81D|82D|81E|82E|";
  return c.Lob == "MCA" && kTypesOfBill.find("|" + Trim(c.TypeOfBill) + "|") != std::string_view::npos;
}

bool IsAmbulanceMileageLine(std::string_view revenueCode, std::string_view hcpcs, double charges, double units) {
  static constexpr std::string_view kRevenue = "|0540|0542|0543|0545|0546|0549|";
  static constexpr std::string_view kHcpcs = "|A0380|A0390|A0425|A0435|A0436|";
  const auto framed = [](std::string_view code) { return "|" + std::string(code) + "|"; };
  return kRevenue.find(framed(revenueCode)) != std::string_view::npos &&
         kHcpcs.find(framed(hcpcs)) != std::string_view::npos && charges > 0 && units < 100;
}

void WriteAccommodationRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source) {
  const LoadedClaim& c = ctx.run.claim;
  if (ctx.claim == nullptr || billFrequencyIn(c, "ABD")) return;
  LineRecordWriter w(ctx, source, Kind::Accommodation);
  if (c.Lob == "MEA") {
    w.Write(1);
    return;
  }
  const int after = walkLines(w, ctx, source, [](bool accommodation) { return accommodation; });
  if (w.Slots() > 0) w.Write(after);
}

void WriteAncillaryRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source) {
  const InstitutionalRunState& run = ctx.run;
  const LoadedClaim& c = run.claim;
  if (ctx.claim == nullptr || c.Lob == "MEA") return;
  const std::string& in50 = run.options.Text("Ansi_Report_Accommodations_In_50_Record_List");
  const bool accommodationsToo = run.AnsiOutput && prepcore::IsLobPayerInList(c.Lob, Trim(c.Payer), in50) == "N";
  LineRecordWriter w(ctx, source, Kind::Ancillary);
  const int after = walkLines(w, ctx, source, [&](bool accommodation) { return !accommodation || accommodationsToo; });
  closeWithTotalLine(w, ctx, Kind::Ancillary, after, c.Lob == "MCA" && billFrequencyIn(c, "ABD"));
}

void WriteOutpatientRecords(const ClaimRecordContext& ctx, const ClaimLineSource& source) {
  const LoadedClaim& c = ctx.run.claim;
  if (ctx.claim == nullptr) return;
  LineRecordWriter w(ctx, source, Kind::Outpatient);
  const int after = walkLines(w, ctx, source, [](bool) { return true; });
  closeWithTotalLine(w, ctx, Kind::Outpatient, after, c.Lob == "MCA" && billFrequencyIn(c, "ABCDE"));
}

}  // namespace instprepare
