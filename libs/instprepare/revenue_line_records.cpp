#include "libs/instprepare/revenue_line_records.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/counter_field.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/line_extension_records.h"
#include "libs/instprepare/line_row_fields.h"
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

// Fields at their widths in one text, with where the first value that does
// not fit starts: the filler slot, built once and added to each record that
// takes it whole. Like a record, the text is kept blank past its end: a
// field copies its value over the blanks, and a blank field only moves the
// end.
class Fields {
 public:
  // Room for `room` positions before the text grows.
  explicit Fields(std::size_t room = 64) : text_(room, ' ') {}
  std::size_t Size() const { return size_; }
  [[gnu::always_inline]] Fields& Text(std::string_view value, int width) {
    if (width <= 0) return *this;
    const auto w = static_cast<std::size_t>(width);
    room(w);
    FlatRecord::copyIn(text_.data() + size_, value.data(), value.size() < w ? value.size() : w);
    size_ += w;
    return *this;
  }
  Fields& Number(const FieldText& value, int width) {
    const bool fits = value.fits && value.text.size() == static_cast<std::size_t>(width);
    if (!fits && overflow_ == kNone) overflow_ = size_;
    return Text(value.text, width);
  }
  Fields& Blank(int width) {
    if (width > 0) {
      room(static_cast<std::size_t>(width));
      size_ += static_cast<std::size_t>(width);
    }
    return *this;
  }
  // Another's fields after these, its first value that does not fit too.
  Fields& Append(const Fields& other) {
    if (other.overflow_ != kNone && overflow_ == kNone) overflow_ = size_ + other.overflow_;
    return Text(std::string_view(other.text_.data(), other.size_), static_cast<int>(other.size_));
  }
  // The record marks the first value that does not fit at its own position.
  void AppendTo(FlatRecord& r) const {
    const std::string_view text(text_.data(), size_);
    if (overflow_ == kNone) {
      r.Text(text, static_cast<int>(text.size()));
      return;
    }
    r.Text(text.substr(0, overflow_), static_cast<int>(overflow_));
    const FieldText rest{std::string(text.substr(overflow_)), false};
    r.Number(rest, static_cast<int>(rest.text.size()));
  }

 private:
  static constexpr std::size_t kNone = std::string::npos;
  void room(std::size_t width) {
    if (text_.size() - size_ < width) grow(width);
  }
  [[gnu::noinline]] void grow(std::size_t width) { text_.resize(std::max(2 * text_.size(), size_ + width), ' '); }
  std::string text_;
  std::size_t size_ = 0;
  std::size_t overflow_ = kNone;
};

// One number field's text for the value it was last given: a claim's lines
// mostly repeat their units. Keyed by the value's bits, so a minus zero is
// not taken for a zero.
class KeptNumber {
 public:
  template <class Format>
  [[gnu::always_inline]] const FieldText& Of(double value, Format&& format) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (!kept_ || bits != bits_) {
      text_ = format(value);
      bits_ = bits;
      kept_ = true;
    }
    return text_;
  }

 private:
  bool kept_ = false;
  std::uint64_t bits_ = 0;
  FieldText text_;
};

// The filler slots' blank entries after the line's in each ANSI part, part
// after part: ten a record, inline.
struct PartPad {
  FlatRecord& r;
  const int* width;
  int fillers;
  [[gnu::always_inline]] void operator()() { r.Blank(*width++ * fillers); }
};

// FlatRecord::Decimal's text for the value it was last given, taken from
// the record it went into; only a text that fitted is kept, so a value too
// wide is always written (and marked) anew.
class KeptDecimal {
 public:
  KeptDecimal(int digits, int decimals) : digits_(digits), decimals_(decimals) {}
  [[gnu::always_inline]] void Write(FlatRecord& r, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if (kept_ && bits == bits_) {
      r.Text(std::string_view(text_.data(), width()), static_cast<int>(width()));
      return;
    }
    write(r, value, bits);
  }

 private:
  std::size_t width() const { return static_cast<std::size_t>(digits_ + decimals_); }
  [[gnu::noinline]] void write(FlatRecord& r, double value, std::uint64_t bits) {
    const bool marked = r.OverflowPosition() != 0;
    const std::size_t at = r.View().size();
    r.Decimal(digits_, decimals_, value, false);
    // Behind an earlier mark the fit of this value is not told.
    kept_ = !marked && r.OverflowPosition() == 0 && width() <= text_.size();
    if (kept_) {
      r.View().copy(text_.data(), width(), at);
      bits_ = bits;
    }
  }
  int digits_, decimals_;
  bool kept_ = false;
  std::uint64_t bits_ = 0;
  std::array<char, 16> text_{};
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

// A run switch read when first asked: a claim's lines ask few of them.
class Switch {
 public:
  Switch(const prepcore::PrepareOptions& options, const char* key) : options_(options), key_(key) {}
  [[gnu::always_inline]] bool On() const {
    if (state_ < 0) [[unlikely]] read();
    return state_ == 1;
  }

 private:
  [[gnu::noinline]] void read() const { state_ = options_.On(key_) ? 1 : 0; }
  const prepcore::PrepareOptions& options_;
  const char* key_;
  mutable signed char state_ = -1;
};

// An answer of the claim's that its lines ask, worked out on the first ask.
class ClaimAnswer {
 public:
  template <class Work>
  bool operator()(Work&& work) const {
    if (state_ < 0) state_ = work() ? 1 : 0;
    return state_ == 1;
  }

 private:
  mutable signed char state_ = -1;
};

// The line records of one type for one claim: slots are added one by one and
// the record is written when asked, padded with filler slots.
class LineRecordWriter {
 public:
  LineRecordWriter(const ClaimRecordContext& ctx, const ClaimLineSource& source, Kind kind)
      : ctx_(ctx), source_(source), run_(ctx.run), c_(ctx.run.claim), kind_(kind), layout_(layoutOf(kind)),
        version_(ctx.run.RecordVersionCode == "50" ? 1 : 0), ansi_(ctx.run.AnsiOutput),
        v5010_(ctx.run.m.CurrentSubmitter.AnsiVersionOrdinal >= 2), ic_(Trim(ctx.run.m.ClaimIntermediary)),
        payer_(Trim(ctx.run.claim.Payer)), signs_(SignRulesOf(ctx.run.options, ctx.run.AnsiOutput)),
        decimalAmounts_(signs_.AnsiOutput || !signs_.SignNumericFields),
        signLast_(signs_.AnsiOutput && signs_.SignAnsiNegative),
        accommodationHcpcs_(ctx.run.options, "Ansi_Report_Accommodation_Hcpcs"),
        accommodationModifiers_(ctx.run.options, "Ansi_Report_Accommodation_Hcpcs_Modifiers"),
        accommodationDates_(ctx.run.options, "Ansi_Report_Accommodation_Service_Date"),
        ancillaryRate_(ctx.run.options, "Ansi_Report_Ancilliary_Rate"),
        lineControl_(ctx.run.options, "Auto_Generate_Line_Control_Numbers"),
        suppressAssessmentDates_(ctx.run.options, "Suppress_Assessment_Date_For_All_Payers_Post_2011"),
        advancedLineControl_(ctx.run.options, "Use_Advanced_Line_Item_Control_Number_Algorithm") {
    if (ansi_) extensions_.emplace(ctx, source);
    const std::string& pcn = c_.PatientControlNumber;
    std::copy_n(pcn.data(), std::min(pcn.size(), patientControlNumber_.size()), patientControlNumber_.data());
  }

  int Slots() const { return slots_; }
  bool Full() const { return Slots() == layout_.slots; }

  // A line into the next slot; without ANSI output.
  void AddLine(int line, const FieldSource& source, bool accommodation);
  // With ANSI output every line is a record of its own: written at once,
  // into the record in place, then the line's extension records.
  void WriteLine(int line, const FieldSource& source, bool accommodation);
  void AddSpecial(const SpecialSlot& slot);
  // Writes the record (filled up with filler slots) and, with ANSI output,
  // the extension records of `line`.
  void Write(int line);

 private:
  // What a line's slot and ANSI entries read of its row; texts in place.
  struct LineValues {
    std::string_view revenue, hcpcs, serviceDate, from, through;
    std::array<std::string_view, 4> modifiers;
    double rate, units, charges, nonCovered;
    bool accommodation, hcpcsOn;
  };
  LineValues read(const LineRowFields& row, int line, bool accommodation) const;
  void writeSlot(const LineValues& v, const LineRowFields& row, FlatRecord& slot);
  void writeEntries(const LineValues& v, const LineRowFields& row, int line, FlatRecord& r);
  void addSums(const LineValues& v);
  void writeHeader(FlatRecord& r) const;
  // The record is built: it goes out, then the line's extension records
  // (`row` the line's row where it is in hand).
  void finishRecord(const FlatRecord& r, int line, const LineRowFields* row);
  const Fields& filler() {
    if (!filler_) render(layout_.filler.slot, filler_.emplace());
    return *filler_;
  }
  // The filler slots after an ANSI record's one line, tails and all.
  const Fields& lineFillers() {
    if (!lineFillers_) {
      Fields& f = lineFillers_.emplace(static_cast<std::size_t>(filler().Size() + tail()) *
                                       static_cast<std::size_t>(layout_.slots));
      for (int slot = 1; slot < layout_.slots; ++slot) f.Append(filler()).Blank(tail());
    }
    return *lineFillers_;
  }
  // A slot's amount, its digits in place: FlatRecord::Decimal where the
  // file's sign rules are its own (ANSI output, or plain amounts without an
  // overpunched sign), else FlatRecord::Overpunched.
  void amountField(FlatRecord& r, double value) const {
    if (decimalAmounts_) r.Decimal(8, 2, value, signLast_);
    else r.Overpunched(8, value, signs_);
  }
  // A special slot's amount and units in tenths, the same way where they
  // take their usual widths.
  void amountPiece(Fields& f, double value, int width) const { f.Number(amount(value), width); }
  void amountPiece(FlatRecord& r, double value, int width) const {
    if (width == 10) amountField(r, value);
    else r.Number(amount(value), width);
  }
  void tenthsPiece(Fields& f, double value, int width) const { f.Number(ImpliedDecimalValue(7, 1, value), width); }
  void tenthsPiece(FlatRecord& r, double value, int width) const {
    if (width == 8) r.Decimal(7, 1, value, false);
    else r.Number(ImpliedDecimalValue(7, 1, value), width);
  }
  FieldText amount(double value) const { return OverpunchedAmount(8, value, signs_); }
  const FieldText& keptWholeUnits(KeptNumber& kept, double units, int width) const {
    return kept.Of(units, [&](double v) { return OverpunchedInteger(static_cast<long long>(v), width, signs_); });
  }
  // The claim's service dates, read from the claim row once per writer.
  const std::string& serviceFrom() const { return claimDate(serviceFrom_, "C_SERVFROM"); }
  const std::string& serviceThrough() const { return claimDate(serviceThrough_, "C_SERVTHRU"); }
  [[gnu::always_inline]] const std::string& claimDate(std::optional<std::string>& date, const char* field) const {
    if (!date) [[unlikely]] readClaimDate(date, field);
    return *date;
  }
  [[gnu::noinline]] void readClaimDate(std::optional<std::string>& date, const char* field) const {
    date = ctx_.claim->Text(field);
  }
  int& sequence() const {
    switch (kind_) {
      case Kind::Accommodation: return c_.AccommodationRecordSequence;
      case Kind::Ancillary: return c_.AncillaryRecordSequence;
      case Kind::Outpatient: break;
    }
    return c_.OutpatientRecordSequence;
  }
  template <class Out>
  void render(const Pieces& pieces, Out& f) const;
  // An ANSI record of special slots, filled up with filler slots.
  void writeSpecials(int line);
  int tail() const { return layout_.tail[version_]; }
  // Without ANSI output, the record the slots go into, begun at its first.
  FlatRecord& record() {
    if (!record_) writeHeader(record_.emplace(layout_.type));
    return *record_;
  }
  // In place: the line's own field (valid until it is read again) or a literal.
  std::string_view unitsQualifier(const LineRowFields& row, bool accommodation, std::string_view revenue) const;
  std::string_view procedureQualifier(const LineRowFields& row, bool accommodation, std::string_view revenue) const;
  std::string_view assessmentDate(const LineRowFields& row, std::string_view revenue,
                                  std::string_view serviceDate) const;
  void addLineItemControlNumber(const LineRowFields& row, int line, FlatRecord& r) const;
  template <prepcore::FieldLiteral Tax>
  void addTax(const LineRowFields& row, FlatRecord& r) const;

  const ClaimRecordContext& ctx_;
  const ClaimLineSource& source_;
  InstitutionalRunState& run_;
  LoadedClaim& c_;
  Kind kind_;
  const LineRecordLayout& layout_;
  std::size_t version_;
  bool ansi_, v5010_;
  std::string ic_, payer_;
  ff::NumericSignRules signs_;
  bool decimalAmounts_, signLast_;
  Switch accommodationHcpcs_, accommodationModifiers_, accommodationDates_;
  Switch ancillaryRate_, lineControl_, suppressAssessmentDates_, advancedLineControl_;
  // The claim's part of the qualifier and date rules.
  ClaimAnswer receiver00190Com_, daysForTheClaim_, otherProcedureQualifier_, noAssessmentDates_;
  mutable std::optional<std::string> serviceFrom_, serviceThrough_;
  std::optional<LineExtensionWriter> extensions_;  // with ANSI output
  // Every record's header carries it at its width: cut and blank-filled once.
  std::array<char, 20> patientControlNumber_ = [] {
    std::array<char, 20> blanks;
    blanks.fill(' ');
    return blanks;
  }();
  std::optional<Fields> filler_;  // the filler slot, the same every time
  std::optional<Fields> lineFillers_;
  std::optional<FlatRecord> record_;
  int slots_ = 0;
  // With ANSI output, the special slots of the record to come: their
  // entries follow every slot, so they are rendered when it is written.
  std::array<const SpecialSlot*, 4> specials_{};
  // The writer's signs hold for the claim: its units' texts are kept.
  KeptNumber units4_, units7_;
  KeptDecimal unitsTenths_{7, 1};  // the ANSI parts' units
};

template <class Out>
void LineRecordWriter::render(const Pieces& pieces, Out& f) const {
  for (const Piece& p : pieces) {
    switch (p.value) {
      case Value::Text: f.Text(p.text, p.width); break;
      case Value::Blanks: f.Blank(p.width); break;
      case Value::ZeroAmount: amountPiece(f, 0, p.width); break;
      case Value::TotalUnits:
        f.Number(ff::ZeroFillNumericText(std::to_string(static_cast<long long>(std::trunc(c_.TotalUnits))), p.width),
                 p.width);
        break;
      case Value::TotalCharges: amountPiece(f, c_.TotalCharges, p.width); break;
      case Value::NonCoveredCharges: amountPiece(f, c_.NonCoveredCharges, p.width); break;
      case Value::ServiceFrom: f.Text(ff::FormatDateField(serviceFrom(), 8), p.width); break;
      case Value::OneUnit: f.Number(OverpunchedInteger(1, p.width, signs_), p.width); break;
      case Value::TotalUnitsTenths: tenthsPiece(f, c_.TotalUnits, p.width); break;
      case Value::OneUnitTenths: tenthsPiece(f, 1.0, p.width); break;
    }
  }
}

void LineRecordWriter::AddSpecial(const SpecialSlot& slot) {
  if (ansi_) {
    specials_.at(static_cast<std::size_t>(slots_++)) = &slot;
    return;
  }
  FlatRecord& r = record();
  if (&slot == &layout_.filler) filler().AppendTo(r);
  else render(slot.slot, r);
  r.Blank(tail());
  ++slots_;
}

void LineRecordWriter::writeSpecials(int line) {
  FlatRecord r(layout_.type);
  writeHeader(r);
  const auto held = static_cast<std::size_t>(slots_);
  for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout_.slots); ++slot) {
    if (slot < held && specials_[slot] != &layout_.filler) render(specials_[slot]->slot, r);
    else filler().AppendTo(r);
    r.Blank(tail());
  }
  // Each part holds the slots' entries in slot order, at its width.
  for (std::size_t part = 0; part < layout_.entryWidths.size(); ++part) {
    const std::size_t end = r.View().size() + static_cast<std::size_t>(layout_.entryWidths[part] * layout_.slots);
    for (std::size_t slot = 0; slot < held; ++slot)
      if (const std::vector<Pieces>& entries = specials_[slot]->entries;
          part < entries.size() && !entries[part].empty())
        render(entries[part], r);
    if (const std::size_t size = r.View().size(); end > size) r.Blank(static_cast<int>(end - size));
  }
  slots_ = 0;
  finishRecord(r, line, nullptr);
}

std::string_view LineRecordWriter::unitsQualifier(const LineRowFields& row, bool accommodation,
                                                  std::string_view revenue) const {
  if (const std::string_view own = row.TextView<"L_UNITSTYP">(); !own.empty()) return own;
  if (kind_ == Kind::Outpatient) return "UN";
  const std::string& lob = c_.Lob;
  static constexpr std::string_view kDayRevenueCodes = "|010|011|012|013|014|015|016|017|018|020|021|065|0724|085|";
  const auto dayCode = [&] {
    return InBarList(kDayRevenueCodes, revenue.substr(0, 3)) || InBarList(kDayRevenueCodes, revenue);
  };
  const bool receiver00190 = receiver00190Com_([&] { return ic_ == "00190" && lob == "COM"; }) && dayCode();
  if (kind_ == Kind::Ancillary && !accommodation) return receiver00190 ? "DA" : "UN";
  const bool days = receiver00190 || daysForTheClaim_([&] {
                      const std::string& forced = run_.options.Text("Ansi_Force_Accom_Days_Units_Qualifier_List");
                      return ic_ == "00230" || ic_ == "DMA73" || (InList(ic_, kListL4) && lob == "COM") ||
                             (InList(ic_, kListL1) && lob == "COM") ||
                             prepcore::IsLobPayerInList(lob, payer_, forced) == "Y";
                    });
  return days ? "DA" : "UN";
}

std::string_view LineRecordWriter::procedureQualifier(const LineRowFields& row, bool accommodation,
                                                      std::string_view revenue) const {
  if (const std::string_view own = row.TextView<"L_PROCTYP">(); !own.empty()) return own;
  if (kind_ == Kind::Outpatient || (kind_ == Kind::Ancillary && !accommodation)) {
    const char* other = v5010_ ? "HP" : "ZZ";
    if (revenue.starts_with("002")) return other;
    if (otherProcedureQualifier_(
            [&] { return ic_ == "00370" && c_.Lob == "BC" && c_.UsedCodeList.find("|04|") != std::string::npos; }))
      return other;
  }
  if (kind_ == Kind::Ancillary && accommodation && !accommodationHcpcs_.On()) return {};
  return "HC";
}

std::string_view LineRecordWriter::assessmentDate(const LineRowFields& row, std::string_view revenue,
                                                  std::string_view serviceDate) const {
  // A 5010 file carries no assessment date.
  if (ansi_ && v5010_) return {};
  std::string_view date = row.TextView<"L_ASSESSDT">();
  if (ansi_ && (revenue == "0022" || revenue == "0024") && date.empty()) date = serviceDate;
  if (noAssessmentDates_([&] {
        if (c_.Lob != "MCA" && !suppressAssessmentDates_.On()) return false;
        const std::string& from = serviceFrom();
        return prepcore::DateFromYmdText(from) != 0 && from >= "20110101";
      }))
    date = {};
  return date;
}

void LineRecordWriter::addLineItemControlNumber(const LineRowFields& row, int line, FlatRecord& r) const {
  if (const std::string_view own = row.TextView<"L_LNREF">(); !own.empty()) {
    r.Text(own, 30);
  } else if (!lineControl_.On()) {
    r.Blank(30);
  } else if (advancedLineControl_.On()) {
    r.Text(BuildLineItemControlNumber(line, c_.Number, static_cast<double>(run_.ctx.request.RunDateTime)), 30);
  } else {
    // As wide as the field: GCC cannot see the number's size below it.
    char text[32];
    const int size = std::snprintf(text, sizeof text, "%-3.3d", line);
    r.Text(std::string_view(text, static_cast<std::size_t>(size)), 30);
  }
}

// A tax is an ANSI amount: FlatRecord::Decimal writes what the sign rules
// give it.
template <prepcore::FieldLiteral Tax>
void LineRecordWriter::addTax(const LineRowFields& row, FlatRecord& r) const {
  if (row.Has<Tax>()) r.Decimal(9, 2, row.template Number<Tax>(), signLast_);
  else r.Text("00000000000", 11);
}

// The fields a slot and its ANSI entries date, at eight characters.
std::string_view date8(std::string_view date) {
  constexpr std::string_view kNone = "00000000";
  // Most are eight characters as read, or none: told without the trim.
  if (date.size() < 8) return kNone;
  if (date.size() == 8 && !common::isTrimmedAway(date.front()) && !common::isTrimmedAway(date.back())) return date;
  const std::string_view text = common::TrimView(date);
  return text.size() == 8 ? text : kNone;
}

LineRecordWriter::LineValues LineRecordWriter::read(const LineRowFields& row, int line, bool accommodation) const {
  LineValues v{};
  v.accommodation = accommodation;
  v.revenue = row.TextView<"L_REVCD">();
  v.hcpcs = row.TextView<"L_HCPCS">();
  // Only what the record takes is read: the rate of accommodations (and
  // in ANSI output by switch), the ANSI parts' dates and modifiers.
  if (kind_ == Kind::Accommodation || (ansi_ && (accommodation || ancillaryRate_.On())))
    v.rate = row.Number<"L_RATE">();
  if (const LineAmounts* kept = source_.KeptAmounts(line)) {
    v.units = kept->Units;
    v.charges = kept->Charges;
    v.nonCovered = kept->NonCovered;
  } else {
    v.units = row.Number<"L_UNITS">();
    v.charges = row.Number<"L_TOTCHGS">();
    v.nonCovered = row.Number<"L_NCOVCHGS">();
  }
  v.hcpcsOn = !accommodation || accommodationHcpcs_.On();
  const bool datesOn = !accommodation || accommodationDates_.On();
  v.serviceDate = row.TextView<"L_SERVDATE">();
  v.from = datesOn ? v.serviceDate : std::string_view();
  if (ansi_ && datesOn) v.through = row.TextView<"L_SERVTHRU">();
  if (!accommodation || accommodationModifiers_.On()) {
    v.modifiers[0] = row.TextView<"L_MOD1">();
    v.modifiers[1] = row.TextView<"L_MOD2">();
    if (ansi_) {
      v.modifiers[2] = row.TextView<"L_MOD3">();
      v.modifiers[3] = row.TextView<"L_MOD4">();
    }
  }
  return v;
}

void LineRecordWriter::writeSlot(const LineValues& v, const LineRowFields& row, FlatRecord& slot) {
  slot.Text(v.revenue, 4);
  if (kind_ == Kind::Accommodation) {
    if (ansi_ && v.rate == 0) slot.Text("ZZZZZZZZZ", 9);
    else slot.Decimal(7, 2, v.rate, false);
    // In ANSI output the units in tenths decide whether the units fit.
    const FieldText& four = keptWholeUnits(units4_, v.units, 4);
    if (ansi_) slot.Text(four.text, 4);
    else slot.Number(four, 4);
    amountField(slot, v.charges);
    amountField(slot, v.nonCovered);
    slot.Blank(4);
  } else {
    slot.Text(v.hcpcsOn ? v.hcpcs : std::string_view(), 5);
    slot.Text(v.modifiers[0], 2).Text(v.modifiers[1], 2);
    slot.Number(keptWholeUnits(units7_, v.units, 7), 7);
    if (kind_ == Kind::Outpatient) {
      slot.Text(row.TextView<"L_FL49">(), 6);
      amountField(slot, v.charges);
      amountField(slot, v.nonCovered);
      const std::string& claimFrom = serviceFrom();
      slot.Text(!v.serviceDate.empty()              ? date8(v.serviceDate)
                : claimFrom == serviceThrough() ? date8(claimFrom)
                                                    : std::string_view("00000000"),
                8);
    } else {
      amountField(slot, v.charges);
      amountField(slot, v.nonCovered);
      slot.Blank(4).Text(date8(v.from), 8);
    }
  }
  slot.Blank(tail());
}

void LineRecordWriter::addSums(const LineValues& v) {
  std::array<double, 4>& sums = run_.m.Claim.Amounts;
  const std::size_t first = kind_ == Kind::Accommodation ? 0 : 2;
  sums[first] += v.charges;
  sums[first + 1] += v.nonCovered;
}

// The record's ANSI parts after its slots: the line's entry in each, then
// blanks for the filler slots' (which have none).
void LineRecordWriter::writeEntries(const LineValues& v, const LineRowFields& row, int line, FlatRecord& r) {
  // Parts are written in order, each at its width for all the slots: the
  // line's entry takes its part's width exactly, the filler slots' are
  // blank.
  PartPad next{r, layout_.entryWidths.data(), layout_.slots - 1};
  const std::string_view revenue = v.revenue;
  // The line's through and assessment dates, and its control number and
  // taxes, each in a part of its own: both kinds of record have them.
  const auto dates = [&] {
    r.Text(date8(v.through), 8);
    next();
    r.Text(date8(assessmentDate(row, revenue, v.serviceDate)), 8);
    next();
  };
  const auto controlAndTaxes = [&] {
    addLineItemControlNumber(row, line, r);
    next();
    addTax<"L_SERVTAX">(row, r);
    next();
    addTax<"L_FACTAX">(row, r);
    next();
  };
  if (kind_ == Kind::Accommodation) {
    r.Text(unitsQualifier(row, true, revenue), 2);
    next();
    r.Text(v.hcpcsOn ? v.hcpcs : std::string_view(), 5);
    r.Text(v.hcpcsOn ? procedureQualifier(row, true, revenue) : std::string_view(), 2);
    for (const std::string_view modifier : v.modifiers) r.Text(modifier, 2);
    r.Text(date8(v.from), 8);
    next();
    dates();
    controlAndTaxes();
    unitsTenths_.Write(r, v.units);
    next();
    return;
  }
  r.Text(v.modifiers[2], 2).Text(v.modifiers[3], 2);
  next();
  r.Text(unitsQualifier(row, v.accommodation, revenue), 2);
  next();
  r.Text(procedureQualifier(row, v.accommodation, revenue), 2);
  next();
  dates();
  if (v.accommodation && v.rate == 0) r.Text("ZZZZZZZZZ", 9);
  else if (v.accommodation || ancillaryRate_.On()) r.Decimal(7, 2, v.rate, false);
  else r.Text("000000000", 9);
  next();
  controlAndTaxes();
  if (IsAmbulanceMileageLine(revenue, v.hcpcs, v.charges, v.units))
    r.Text(FormatAmbulanceMileage(v.units, c_.Lob, payer_, run_.options), 8);
  else
    unitsTenths_.Write(r, v.units);
  next();
}

void LineRecordWriter::AddLine(int line, const FieldSource& source, bool accommodation) {
  // Views into the line's row, which stays in place while the line is added.
  const LineRowFields& row = LineRowFieldsOver(source);
  const LineValues v = read(row, line, accommodation);
  writeSlot(v, row, record());
  ++slots_;
  addSums(v);
}

void LineRecordWriter::WriteLine(int line, const FieldSource& source, bool accommodation) {
  const LineRowFields& row = LineRowFieldsOver(source);
  const LineValues v = read(row, line, accommodation);
  FlatRecord r(layout_.type);
  writeHeader(r);
  writeSlot(v, row, r);
  lineFillers().AppendTo(r);
  addSums(v);
  writeEntries(v, row, line, r);
  finishRecord(r, line, &row);
}

void LineRecordWriter::writeHeader(FlatRecord& r) const {
  const int width = layout_.sequenceWidth[version_];
  // The sequence keeps its last digits, as the file's other counters do.
  WriteCounter(r, sequence(), width);
  r.Text(std::string_view(patientControlNumber_.data(), patientControlNumber_.size()), 20)
      .Blank(layout_.headerFiller[version_]);
}

void LineRecordWriter::finishRecord(const FlatRecord& r, int line, const LineRowFields* row) {
  ctx_.Write(r, layout_.group);
  ++sequence();
  if (extensions_) extensions_->Write(layout_.type, line, row);
}

void LineRecordWriter::Write(int line) {
  if (ansi_) {
    writeSpecials(line);
    return;
  }
  while (!Full()) AddSpecial(layout_.filler);
  const FlatRecord r = std::move(*record_);
  record_.reset();
  slots_ = 0;
  finishRecord(r, line, nullptr);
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
    if (ctx.run.AnsiOutput) {
      w.WriteLine(n, *row, accommodation);
      continue;
    }
    w.AddLine(n, *row, accommodation);
    if (w.Full()) w.Write(n);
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
  if (c.Lob != "MCA") return false;
  const std::string_view tob = common::TrimView(c.TypeOfBill);
  // The members are 81 or 82 and a letter A to E: told in place, but for a
  // type with a bar, which may span members.
  if (tob.find('|') != std::string_view::npos) return InBarList(kTypesOfBill, tob);
  return tob.size() == 3 && tob[0] == '8' && (tob[1] == '1' || tob[1] == '2') && tob[2] >= 'A' && tob[2] <= 'E';
}

bool IsAmbulanceMileageLine(std::string_view revenueCode, std::string_view hcpcs, double charges, double units) {
  static constexpr std::string_view kRevenue = "|0540|0542|0543|0545|0546|0549|";
  static constexpr std::string_view kHcpcs = "|A0380|A0390|A0425|A0435|A0436|";
  // Every line asks: most codes are told from the list's shared start
  // (a code with a bar may still span members, and is looked up).
  // A code is a few bytes: looked through in place, without a call.
  if (!revenueCode.starts_with("054") && std::find(revenueCode.begin(), revenueCode.end(), '|') == revenueCode.end())
    return false;
  return InBarList(kRevenue, revenueCode) && InBarList(kHcpcs, hcpcs) && charges > 0 && units < 100;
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
