// What the claim, line and trailer record writers of a professional run
// read: the claim header row, the current line's rows positioned on
// demand, the claim's receiver, output kind and options, and the field
// formats of the file at their widths.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/flatfile/numeric_fields.h"
#include "libs/prepcore/flat_file_writer.h"
#include "libs/prepcore/literal_key_cache.h"
#include "libs/prepcore/literal_text.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/profprepare/attachment_data.h"
#include "libs/profprepare/field_formats.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/professional_run_state.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {

// A text of the scope the writers compare with literals a hundred times a line.
using ScopeText = prepcore::LiteralText;

// What every line of a claim asks of its receiver, LOB, payer and options:
// answered once, at the first line that asks.
struct LineAnswers {
  bool ListA = false, ListB = false, ListD = false;
  bool AnsiTypeOfService = false, AnesthesiaMinutesForTos07 = false, LineLevelRendering = false;
  bool AdvancedLineItemControl = false;
  bool AttachmentsConverted = false;  // the attachment table has A_ANSICVT
  // The EPO results in tenths: by the option, for a field with decimals.
  bool HgbResultTenths = false, CreatineResultTenths = false;
  std::string DefaultQualifier;       // GetDefaultIdQualifier of the LOB and code
  // The ambulance mileage in tenths, and with a zero before the point.
  bool MileageTenths = false, MileageLeadingZero = false;
  // LobPayer of the ANSI line options.
  std::string ForceLineRendering, ServiceFacility, ServiceFacilityAmbulance, ForceLineOrdering;
  // The one-position flags of FB0 before and after its ordering flag.
  std::string FlagsBefore, FlagsAfter;
};

// What every line's records read of the claim's header.
struct LineHeader {
  // The rendering provider of a line without its own: the claim's, or
  // the billing provider of a solo claim.
  std::string renderingId;
  std::int32_t renderingSequence = 0;
  bool solo = false, group = false, dental = false;  // C_BILLTYPE S, G; C_DENTAL Y
};

class RecordScope {
 public:
  explicit RecordScope(ProfessionalRunState& run);

  ProfessionalRunState& run;
  PreparedClaim& claim;
  const prepcore::BoundTable& header;
  const ScopeFields& fields;
  ScopeText code, defaultCode, lob, payer, versionNational;
  bool ansi = false, signLast = false, v5010 = false, zeroFillZip = false;
  int ordinal = 0;
  std::string pcn;  // the process row's patient control number

  // By a literal name of the set in scope_fields.h: read by its slot.
  template <prepcore::FieldLiteral F>
  std::string_view CV() const { return fields.Header.Get<F>().TextView(); }
  template <prepcore::FieldLiteral F>
  std::string C() const { return std::string(CV<F>()); }
  template <prepcore::FieldLiteral F>
  double CNumber() const { return fields.Header.Get<F>().Number(); }
  template <prepcore::FieldLiteral F>
  bool CHas() const { return fields.Header.Get<F>().Has(); }
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] std::string_view LV() const { return fields.Lines.Get<F>().TextView(); }
  template <prepcore::FieldLiteral F>
  std::string L() const { return std::string(LV<F>()); }
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] double LNumber() const { return fields.Lines.Get<F>().Number(); }
  template <prepcore::FieldLiteral F>
  bool LHas() const { return fields.Lines.Get<F>().Has(); }
  // The line's writers read some fifty fields of each row a line, mostly
  // blank: each read is a few instructions in place.
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] std::string_view LAV() const {
    return hasExtension ? fields.Extensions.Get<F>().TextView() : std::string_view();
  }
  template <prepcore::FieldLiteral F>
  std::string LA() const { return std::string(LAV<F>()); }
  template <prepcore::FieldLiteral F>
  [[gnu::always_inline]] double LANumber() const { return hasExtension ? fields.Extensions.Get<F>().Number() : 0; }
  template <prepcore::FieldLiteral F>
  bool LAHas() const { return fields.Extensions.Get<F>().Has(); }

  // By a name built at run time.
  std::string C(std::string_view field) const { return header.Text(field); }
  double CNumber(std::string_view field) const { return header.Number(field); }
  bool CHas(std::string_view field) const { return header.Has(field); }
  bool In(std::string_view list) const { return run.scopeAnswers.In(code, list); }
  bool On(std::string_view option) const { return run.options.On(option); }
  template <prepcore::FieldLiteral K>
  bool On() const {
    return run.options.template On<K>();
  }
  const std::string& OptionText(std::string_view option) const { return run.options.Text(option); }
  // "Y" or "N" for the claim's LOB and payer in the option's list.
  const std::string& LobPayer(std::string_view option) const { return run.scopeAnswers.LobPayer(option); }
  // The first character of LobPayer for each option of a fixed list (blank
  // for an empty answer), in the list's order: one text for a run of one-
  // position fields. The list is a constant: known by its address.
  std::string_view LobPayerFlags(std::span<const std::string_view> options) const {
    return run.scopeAnswers.LobPayerFlags(options);
  }
  bool CobIndicator() const { return !CHas<"C_COBIND">() || CV<"C_COBIND">() == "Y"; }
  ClaimAttachments Attachments() const;
  // The answers the claim's line records share, found at the first ask.
  const LineAnswers& Lines();
  // What every line's records read of the header row, which stays while
  // the claim's lines are written: read at the first line that asks.
  const LineHeader& LineHeaderFields() { return lineHeader_ ? *lineHeader_ : readLineHeader(); }
  IdRuleContext RuleContext() const;

  // Positions line n's service line row and its extension row (when it has
  // one); false for no line.
  bool PositionLine(int n);
  int line = 0;
  bool hasExtension = false;
  std::string L(std::string_view field) const { return run.tables.Lines.Text(field); }
  double LNumber(std::string_view field) const { return run.tables.Lines.Number(field); }
  bool LHas(std::string_view field) const { return run.tables.Lines.Has(field); }
  std::string LA(std::string_view field) const {
    return hasExtension ? run.tables.Extensions.Text(field) : std::string();
  }
  double LANumber(std::string_view field) const { return hasExtension ? run.tables.Extensions.Number(field) : 0; }
  bool LAHas(std::string_view field) const { return run.tables.Extensions.Has(field); }
  TLineInfo& Line() { return claim.Line(line); }
  // A provider row by its record sequence, read once per claim; null when
  // there is none.
  const TProviderInfoRecord* Provider(std::int32_t sequence);

  // The kind's attachment of line n (the claim-level one by the triggers);
  // 0 for none.
  int AttachmentLine(int kind, int n) const {
    // The line's writers ask a dozen times of its kinds: found without a call.
    if (n >= 1 && kind >= 0 && kind < kAttachmentKinds) {
      if (n == line && (lineKinds_ >> kind & 1u) == 0) return 0;
      if (n == attachmentsOf_) return attachmentLines_[static_cast<std::size_t>(kind)];
    }
    return attachmentLine(kind, n);
  }
  bool HasAttachment(int kind, int n) const { return AttachmentLine(kind, n) != 0; }
  // The kind's attachment data of line n; false when there is none or it
  // does not load.
  bool LoadAttachment(int kind, int n, TAttachmentData& data) const;
  // The kind's part of the positioned line, Read when it loads (empty
  // otherwise): loaded once a line into the run's parts, whichever of the
  // line's writers asks first; nothing they write changes it.
  const AttachmentPart& LinePart(int kind) {
    // Asked a dozen times a line, mostly of kinds the claim has none of, or
    // tried already.
    if ((lineKinds_ >> kind & 1u) == 0) return kNoPart;
    if (partsOf_ == line && line != 0 && partsTried_[static_cast<std::size_t>(kind)]) return run.lineAttachments[kind];
    return loadLinePart(kind);
  }

 private:
  std::map<std::int32_t, std::optional<TProviderInfoRecord>> providers_;
  // Shared with the answers kept for the next claim alike: not copied.
  std::shared_ptr<const LineAnswers> lineAnswers_;
  std::optional<LineHeader> lineHeader_;
  const LineHeader& readLineHeader();
  LineAnswers answerLines();
  const AttachmentPart& loadLinePart(int kind);
  int attachmentLine(int kind, int n) const;
  // The attachment line of each kind for line `attachmentsOf_` (0: none
  // looked for yet): the writers of a line ask a dozen times, and nothing
  // they write changes the answer.
  mutable int attachmentsOf_ = 0;
  mutable std::array<int, kAttachmentKinds> attachmentLines_{};
  // The kinds LinePart loaded for line `partsOf_` (0: none yet).
  int partsOf_ = 0;
  std::array<bool, kAttachmentKinds> partsTried_{};
  // Each claim-level kind's line by the triggers (-1: not found yet),
  // found once a claim.
  mutable std::array<int, kAttachmentKinds> claimLevelLines_{};
  // The kinds flagged on line 1 (found at the first line positioned), and
  // those flagged on it or the positioned line: the only kinds that may
  // have an attachment there (all until a line is positioned).
  std::optional<std::uint32_t> firstLineKinds_;
  std::uint32_t lineKinds_ = ~0u;
  static const AttachmentPart kNoPart;
};

// The field formats of the file, each written at its width. A record
// takes dozens of the numbers, most of them none: no call for those.
inline void WriteAmount(prepcore::FlatRecord& r, int width, double value, bool signLast) {  // A(n)
  r.Decimal(width - 2, 2, value, signLast);
}
inline void WriteValue(prepcore::FlatRecord& r, int digits, int decimals, double value, bool signLast) {  // V(i,d)
  r.Decimal(digits, decimals, value, signLast);
}
inline void WriteInteger(prepcore::FlatRecord& r, int width, std::int64_t value, bool signLast) {  // I(n)
  r.Integer(value, width, signLast);
}
void WriteCount(prepcore::FlatRecord& r, int width, std::int64_t value);  // N(n)
// N(n) that keeps its last digits instead of refusing the claim. Most are
// a line's or a record's number in two positions: no call for those.
void WriteCutCountOther(prepcore::FlatRecord& r, int width, std::int64_t value);
inline void WriteCutCount(prepcore::FlatRecord& r, int width, std::int64_t value) {
  if (width == 2 && value >= 0 && value < 100) r.Counter(static_cast<std::uint64_t>(value), 2);
  else WriteCutCountOther(r, width, value);
}
// A(n) judged by a wider field of the same record's extension: a value
// that does not fit keeps its last digits here.
inline void WriteCutAmount(prepcore::FlatRecord& r, int width, double value, bool signLast) {
  r.CutDecimal(width - 2, 2, value, signLast);
}
// The name fields of EAL and JAL from the entry type code to the country.
void WriteNameFields(prepcore::FlatRecord& r, const prepcore::TRecNameInfoRecord& entry);
// The identifier fields of EAM, JAM and JAN from the sequence number to the
// mapped payer ID; tax IDs with their separator.
void WriteIdFields(prepcore::FlatRecord& r, const prepcore::TRecIDInfoRecord& id, const RecordScope& scope);
// The same of an identifier's parts.
void WriteIdFields(prepcore::FlatRecord& r, int sequence, std::string_view id, std::string_view qualifier,
                   std::string_view payerId, const RecordScope& scope);
// "%-2.2d" of the line position, blank-filled to the width.
std::string LinePosition(int line);
// "%-5.5d"
std::string Sequence5(int value);
// "%-n.nd"
using prepcore::ZeroPaddedDigits;
// ZeroPaddedDigits(value, digits) at `digits` positions. Mostly a value of
// no more digits, whose zero-filled digits go straight in.
void WriteZeroPaddedOther(prepcore::FlatRecord& r, int value, int digits);
inline void WriteZeroPadded(prepcore::FlatRecord& r, int value, int digits) {
  constexpr int kTenTo[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  if (value >= 0 && digits >= 1 && digits <= 9 && value < kTenTo[digits]) r.Counter(static_cast<std::uint64_t>(value), digits);
  else WriteZeroPaddedOther(r, value, digits);
}
// Halves away from zero, as llround. Below 2^52 the fraction left after
// the cut is exact, so the test of it is: no call for the stored numbers.
long RoundWholeOutOfRange(double value);
inline long RoundWhole(double value) {
  if (value > -4503599627370496.0 && value < 4503599627370496.0) {
    const auto whole = static_cast<long>(value);
    const double rest = value - static_cast<double>(whole);
    return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
  }
  return RoundWholeOutOfRange(value);
}
// "yyyymmdd" of a date; 8 blanks for none.
std::string YmdText(double date);

}  // namespace profprepare
