/*
 * Gathers what the record writers ask about one claim and keeps the answers, so that repeated
 * questions cost little. A RecordScope is built from the run's state; its line answers, line
 * header, providers and attachments are worked out on first request. PositionLine has to come
 * before questions about a line, because it moves the line tables and drops what was kept for the
 * line before. Thread-local slots carry the version ordinal and the line answers from claim to
 * claim. The free functions write counts, names and IDs into a flat record at fixed widths.
 */
#include "libs/profprepare/record_scope.h"

#include <cmath>
#include <cstdio>

#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/prepare_options.h"
#include "libs/prepcore/submitter_info.h"
#include "libs/profprepare/record_readers.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

namespace ff = common::flatfile;

namespace {

// Indexed by digit count: entry 3 is 1000, the first value that no longer fits three digits. The
// last index is 18, as the next power would overflow 64 bits, so callers must check the width
// before they index.
constexpr std::int64_t kPowersOfTen[] = {1,
                                         10,
                                         100,
                                         1000,
                                         10000,
                                         100000,
                                         1000000,
                                         10000000,
                                         100000000,
                                         1000000000,
                                         10000000000,
                                         100000000000,
                                         1000000000000,
                                         10000000000000,
                                         100000000000000,
                                         1000000000000000,
                                         10000000000000000,
                                         100000000000000000,
                                         1000000000000000000};

// The ordinal of a version: the claims of a run mostly share one, so the
// last one is kept.
int ordinalOf(const std::string& version) {
  // One pair per thread, so no lock is needed. An ordinal below zero counts as nothing kept and is
  // worked out again.
  thread_local std::string last;
  thread_local int ordinal = -1;
  if (ordinal < 0 || version != last) {
    ordinal = prepcore::AnsiVersionOrdinal(version);
    last = version;
  }
  return ordinal;
}

// Bound at the first scope of a run, and again if the run's tables change.
const ScopeFields& boundFields(ProfessionalRunState& run) {
  // Asked for on every scope; the run holds the bound fields, so they outlast the single claim.
  run.scopeFields.BindTo(run.tables);
  return run.scopeFields;
}

}  // namespace

RecordScope::RecordScope(ProfessionalRunState& r)
    : run(r), claim(r.claim), header(r.tables.Claims), fields(boundFields(r)), code(r.m.ClaimIntermediaryCode),
      defaultCode(r.DefaultIntermediaryCode), lob(r.row.Lob), payer(r.row.Payer),
      versionNational(r.m.CurrentSubmitter.VersionNational), ansi(r.AnsiOutput),
      signLast(r.AnsiOutput && r.options.On<"Sign_Ansi_Negative_Numbers">()),
      zeroFillZip(r.options.On<"Zero_Fill_Zip_Codes">()), pcn(r.row.Pcn) {
  // The version follows from the LOB, the payer and the dental mark, with the default submitter's
  // version as the last argument to fall back on.
  ordinal = ordinalOf(
      r.submitters.LookupAnsiVersionWithFallback(lob, payer, r.row.Dental, r.DefaultSubmitter.AnsiVersion));
  // Ordinals are compared, not version texts, so versions ranked above 2 count here as well.
  v5010 = ordinal >= 2;
  // These answers belong to the run and are shared by its scopes; this points them at the present
  // LOB and payer.
  r.scopeAnswers.Use(lob, payer, r.options);
  claimLevelLines_.fill(-1);
}

ClaimAttachments RecordScope::Attachments() const {
  return ClaimAttachments(claim, run.Triggers, run.tables.Attachments, run.tables.DmeAttachments, lob);
}

namespace {

// The last claim's line answers and what they were worked out from: the
// next claim of the same receiver, LOB and payer under unchanged options
// takes a copy of them.
struct KeptLineAnswers {
  // Stays false until the first Keep, so the empty starting values can never match a scope.
  bool valid = false;
  const prepcore::PrepareOptions* options = nullptr;
  // The options object can change while its address stays the same; the two version numbers reveal
  // that.
  std::uint64_t textsVersion = 0, switchesVersion = 0;
  // Part of the comparison because some answers come from the structure of the attachment table,
  // such as whether a field exists or has decimals.
  DATA4 attachments = 0;
  std::string code, lob, payer;
  // Shared ownership lets a scope go on using its answers after the slot has been refilled for
  // another receiver.
  std::shared_ptr<const LineAnswers> answers;

  bool Holds(const RecordScope& s) const {
    const prepcore::PrepareOptions& o = s.run.options;
    return valid && options == &o && textsVersion == o.TextsVersion() && switchesVersion == o.SwitchesVersion() &&
           attachments == s.run.tables.Attachments.data() && code == s.code && lob == s.lob && payer == s.payer;
  }
  // The texts are copied, since they must outlast the scope they come from.
  void Keep(const RecordScope& s, std::shared_ptr<const LineAnswers> a) {
    const prepcore::PrepareOptions& o = s.run.options;
    valid = true;
    options = &o;
    textsVersion = o.TextsVersion();
    switchesVersion = o.SwitchesVersion();
    attachments = s.run.tables.Attachments.data();
    code.assign(s.code);
    lob.assign(s.lob);
    payer.assign(s.payer);
    answers = std::move(a);
  }
};

KeptLineAnswers& keptLineAnswers() {
  thread_local KeptLineAnswers kept;
  return kept;
}

}  // namespace

// Looks first in the scope, then in the thread's slot, and works the answers out only when neither
// has them. The scope shares ownership, so the reference stays good for the scope's life even if
// another scope replaces the kept answers. Options changed after the first call do not show in
// this scope.
const LineAnswers& RecordScope::Lines() {
  if (lineAnswers_) return *lineAnswers_;
  KeptLineAnswers& kept = keptLineAnswers();
  if (!kept.Holds(*this)) kept.Keep(*this, std::make_shared<const LineAnswers>(answerLines()));
  lineAnswers_ = kept.answers;
  return *lineAnswers_;
}

// Whatever the answers depend on must also be compared in KeptLineAnswers::Holds; an input left
// out there would let one claim's answers serve another wrongly.
LineAnswers RecordScope::answerLines() {
  // Of this scope's LOB and payer, whatever scope asked last: the answers
  // are kept under them.
  run.scopeAnswers.Use(lob, payer, run.options);
  LineAnswers a;
  a.ListA = In(kListA);
  a.ListB = In(kListB);
  a.ListD = In(kListD);
  a.AnsiTypeOfService = On<"Enable_Ansi_Type_Of_Service">();
  a.AnesthesiaMinutesForTos07 = On<"Force_Anesthesia_Minutes_For_Tos_07">();
  a.LineLevelRendering = On<"Force_Line_Level_Rendering_Provider">();
  a.AdvancedLineItemControl = On<"Use_Advanced_Line_Item_Control_Number_Algorithm">();
  a.AttachmentsConverted = run.tables.Attachments.Has("A_ANSICVT");
  // Tenths need both the option and a field that stores decimals; a whole-number field or a
  // missing one gives false.
  const auto tenths = [&](std::string_view field, bool on) {
    const FIELD4 f = run.tables.Attachments.Field(field);
    return on && f != 0 && f4decimals(f) > 0;
  };
  a.HgbResultTenths = tenths("A_HGBRSLT", On<"Format_Epo_Hgb_Result_As_Tenths">());
  a.CreatineResultTenths = tenths("A_CREARSLT", On<"Format_Epo_Creatine_Result_As_Tenths">());
  a.DefaultQualifier = GetDefaultIdQualifier(lob, code);
  // The default of true survives only for LOB "BS" with an empty list. Any other LOB, or a list
  // with content, needs an explicit "Y".
  a.MileageTenths = true;
  if (!OptionText("Ansi_Force_Amb_Mileage_Zero_Tenths_List").empty() || lob != "BS")
    a.MileageTenths = LobPayer("Ansi_Force_Amb_Mileage_Zero_Tenths_List") == "Y";
  a.MileageLeadingZero = LobPayer("Ansi_Force_Amb_Mileage_Leading_Zero_List") == "Y";
  // These four keep the answer's text rather than a yes or no, so their readers can tell more than
  // two cases apart.
  a.ForceLineRendering = LobPayer("Ansi_Force_Line_Rendering_Provider_List");
  a.ServiceFacility = LobPayer("Ansi_Force_Line_Service_Facility_List");
  a.ServiceFacilityAmbulance = LobPayer("Ansi_Force_Line_Service_Facility_Ambulance_List");
  a.ForceLineOrdering = LobPayer("Ansi_Force_Line_Ordering_Provider_List");
  // The names are handed over as one list, so their order has to stay in step with the way
  // FlagsBefore is read; the same goes for kAfter and FlagsAfter.
  static constexpr std::string_view kBefore[] = {
      "Ansi_Force_Line_Ambulance_CR1_List",       "Ansi_Force_Line_Spinal_CR2_List",
      "Ansi_Force_Line_Ambulance_CRC_List",       "Ansi_Force_Line_Last_Seen_DTP_List",
      "Ansi_Force_Line_Last_XRay_DTP_List",       "Ansi_Force_Line_Acute_Manifest_DTP_List",
      "Ansi_Force_Line_Initial_Treat_DTP_List",   "Ansi_Force_Line_Applicance_Place_DTP_List",
      "Ansi_Force_Line_Referral_Num_REF_List",    "Ansi_Force_Line_Prior_Auth_Num_REF_List",
      "Ansi_Force_Line_Clia_Num_REF_List",        "Ansi_Force_Line_Supervising_Provider_List"};
  static constexpr std::string_view kAfter[] = {
      "Ansi_Force_Line_Referring_Provider_List",   "Ansi_Force_Line_Refer2nd_Provider_List",
      "Ansi_Force_Line_Assistant_Surgeon_List",    "Ansi_Force_Line_Amb_Pick_Up_Location_List",
      "Ansi_Force_Line_Amb_Drop_Off_Location_List", "Ansi_Force_Line_Mammography_Cert_Num_List"};
  a.FlagsBefore = LobPayerFlags(kBefore);
  a.FlagsAfter = LobPayerFlags(kAfter);
  return a;
}

// Reads the current claim row and replaces any header held before.
const LineHeader& RecordScope::readLineHeader() {
  LineHeader& h = lineHeader_.emplace();
  h.solo = CV<"C_BILLTYPE">() == "S";
  h.group = CV<"C_BILLTYPE">() == "G";
  h.dental = CV<"C_DENTAL">() == "Y";
  h.renderingId = CV<"C_PIN_PROV">();
  h.renderingSequence = static_cast<std::int32_t>(CNumber<"C_PINPRSEQ">());
  // Only a solo claim falls back to its billing provider; a group claim without a rendering ID
  // keeps it empty. ID and sequence are replaced together, so they always name the same provider.
  if (h.renderingId.empty() && h.solo) {
    h.renderingId = CV<"C_BILLPROV">();
    h.renderingSequence = static_cast<std::int32_t>(CNumber<"C_BILLSEQ">());
  }
  return h;
}

IdRuleContext RecordScope::RuleContext() const {
  IdRuleContext ctx;
  ctx.Lob = lob;
  ctx.Payer = payer;
  ctx.IntermediaryCode = code;
  ctx.ClaimFormatCode = run.row.ClaimFormatCode;
  ctx.AnsiOutput = ansi;
  ctx.Level = ordinal;
  // The options and the switches are passed as pointers into the run, so the context must not be
  // used after it.
  ctx.Options = &run.options;
  ctx.Switches = &run.m.Npi.Current();
  // Claim payers are numbered from 1 and the context's slots from 0: payer 1 goes to slot 0, payer
  // 3 to slot 2.
  for (std::size_t i = 0; i < 3; ++i) ctx.PayerSlotLobs[i] = claim.Payers[i + 1].Lob;
  ctx.SubmissionSlot = claim.SubmissionPayerSlot;
  // Asked anew on each call, so a caller with many IDs to judge does better to reuse one context.
  ctx.ClaimHasCmn = Attachments().AnyLineHasAttachmentKind(kAttCmn);
  return ctx;
}

const AttachmentPart RecordScope::kNoPart;

int RecordScope::attachmentLine(int kind, int n) const {
  if (n < 1 || kind < 0 || kind >= kAttachmentKinds) return Attachments().GetAttachmentLine(kind, n);
  if (attachmentsOf_ != n) {
    // The flags gathered by PositionLine narrow the search only for the current line; any other
    // line is searched for all kinds. Just one line's results are kept, so switching between two
    // lines searches each time.
    const std::uint32_t kinds = n == line ? lineKinds_ : ~0u;
    // No flags at all means no attachment of any kind, and the search is spared.
    if (kinds == 0) attachmentLines_.fill(0);
    else Attachments().GetAttachmentLines(n, kinds, claimLevelLines_, attachmentLines_);
    attachmentsOf_ = n;
  }
  return attachmentLines_[static_cast<std::size_t>(kind)];
}

// The kept state is dropped before anything can fail, so after a false return no answer of the
// previous line remains. By then line already holds n, though the tables may not be on its row.
bool RecordScope::PositionLine(int n) {
  line = n;
  hasExtension = false;
  attachmentsOf_ = 0;
  partsOf_ = 0;
  // All bits set means every kind is possible, which holds until the flags have been read.
  lineKinds_ = ~0u;
  if (!claim.HasLine(n)) return false;
  const ClaimAttachments attachments = Attachments();
  if (!firstLineKinds_) firstLineKinds_ = attachments.FlaggedKinds(1);
  lineKinds_ = *firstLineKinds_ | attachments.FlaggedKinds(n);
  // d4go returns zero on success; without its line row the line cannot be written.
  if (d4go(run.tables.Lines.data(), claim.Line(n).LineRow) != 0) return false;
  // An extension is optional: row 0, a closed table or a failed move only leaves hasExtension
  // false.
  const long extension = claim.Line(n).ExtensionRow;
  hasExtension = extension != 0 && run.tables.Extensions.IsOpen() && d4go(run.tables.Extensions.data(), extension) == 0;
  return true;
}

// Sequence 0 means no provider. A sequence that was not found is kept as an empty entry, so it is
// sought once per scope. The sequence alone is enough as key because LOB and code belong to the
// scope. A first request moves the provider table to another row; a repeated one does not.
const TProviderInfoRecord* RecordScope::Provider(std::int32_t sequence) {
  if (sequence == 0) return nullptr;
  auto [it, added] = providers_.try_emplace(sequence);
  if (added) {
    TProviderInfoRecord info;
    if (ReadProviderInfo(run.tables.Providers, sequence, lob, code, zeroFillZip, info)) it->second = std::move(info);
  }
  return it->second ? &*it->second : nullptr;
}

bool RecordScope::LoadAttachment(int kind, int n, TAttachmentData& data) const {
  const int at = AttachmentLine(kind, n);
  // Returns with data untouched, which is why loadLinePart empties the part itself.
  if (at == 0) return false;
  // A part read over an earlier one keeps its storage; one that does not
  // load is left empty.
  data[kind].Read = false;
  // Success needs both the call's result and the Read mark.
  if (Attachments().LoadAttachmentData(at, kind, data) && data[kind].Read) return true;
  data[kind] = {};
  return false;
}

const AttachmentPart& RecordScope::loadLinePart(int kind) {
  TAttachmentData& parts = run.lineAttachments;
  if (partsOf_ != line || line == 0) {
    partsTried_.fill(false);
    partsOf_ = line;
  }
  AttachmentPart& part = parts[kind];
  if (bool& tried = partsTried_[static_cast<std::size_t>(kind)]; !tried) {
    // Marked before loading, so a part that is not there is not sought again for the same line.
    tried = true;
    // One that does not load is left empty; its storage is kept.
    if (!LoadAttachment(kind, line, parts)) {
      part.Read = false;
      part.Fields.clear();
    }
  }
  return part;
}

void WriteCount(prepcore::FlatRecord& r, int width, std::int64_t value) {
  // A count of up to six digits that fits is its digits zero-filled.
  if (value >= 0 && value < 1000000 && width >= 1 && width < 10 && value < kPowersOfTen[width]) {
    // The cast to int loses nothing, as the value is below a million here; 42 at width 3 becomes
    // "042".
    WriteZeroPadded(r, static_cast<int>(value), width);
    return;
  }
  // Negative counts, those of a million or more and those too wide take the general text route.
  r.Number(ff::ZeroFillNumericText(std::to_string(value), width), width);
}

namespace {
// Apart from the usual counts, which then need no frame of their own.
[[gnu::noinline]] void writeCutCountText(prepcore::FlatRecord& r, int width, std::int64_t value) {
  // A negative count is written as zero.
  std::string digits = std::to_string(value < 0 ? 0 : value);
  if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  // Keeps the last digits when the count is too long: 12345 at width 3 becomes "345".
  r.Text(std::string_view(digits).substr(digits.size() - static_cast<std::size_t>(width)), width);
}
[[gnu::noinline]] void writeZeroPaddedText(prepcore::FlatRecord& r, int value, int digits) {
  r.Text(ZeroPaddedDigits(value, digits), digits);
}
}  // namespace

// The width is tested before it indexes the powers table, which ends at 18; wider fields and
// negative values go through text.
void WriteCutCountOther(prepcore::FlatRecord& r, int width, std::int64_t value) {
  // A count that fits is its zero-filled digits.
  if (value >= 0 && width > 0 && width < 19 && value < kPowersOfTen[width]) {
    r.Integer(value, width, false);
    return;
  }
  writeCutCountText(r, width, value);
}

// The order and widths are the record's layout, 313 characters together; a change to one shifts
// whatever follows it.
void WriteNameFields(prepcore::FlatRecord& r, const prepcore::TRecNameInfoRecord& e) {
  r.Text(e.Type, 4);
  for (const int sequence : {e.SequenceA, e.SequenceB, e.SequenceC}) WriteZeroPadded(r, sequence, 5);
  r.Texts({{e.EntityCode, 3},
           {e.EntityType, 1},
           {e.LastName, 60},
           {e.FirstName, 35},
           {e.MiddleName, 25},
           {e.Suffix, 10},
           {e.Address1, 55},
           {e.Address2, 55},
           {e.City, 30},
           {e.State, 2},
           {e.Zip, 15},
           {e.Country, 3}});
}

void WriteIdFields(prepcore::FlatRecord& r, const prepcore::TRecIDInfoRecord& id, const RecordScope& scope) {
  WriteIdFields(r, id.Sequence, id.Id, id.Qualifier, id.PayerId, scope);
}

// Lays out four fields of 5, 50, 3 and 30 characters. The payer ID is written as the mapping call
// leaves it, whether or not it reports a find.
void WriteIdFields(prepcore::FlatRecord& r, int sequence, std::string_view id, std::string_view q,
                   std::string_view payerId, const RecordScope& scope) {
  // Most qualifiers are two characters and no tax ID's.
  const auto is = [&](const char (&code)[3]) { return q[0] == code[0] && q[1] == code[1]; };
  // The length test must come first, because the direct comparison reads two characters unchecked.
  // Other lengths, and texts containing the list's separator, are left to InList.
  const bool taxId = q.size() == 2 && q[0] != '|' && q[1] != '|' ? is("24") || is("EI") || is("34") || is("SY")
                                                                 : InList(q, "24|EI|34|SY");
  bool found = false;
  std::string payer;
  scope.run.PayerIds.MapPayerIdFromControlFile(payerId, found, payer);
  WriteZeroPadded(r, sequence, 5);
  // Only a tax ID is formatted anew: the others are written as they are held.
  if (taxId) r.Text(FormatTaxIdSeparator(id, q, scope.run.options), 50);
  else r.Text(id, 50);
  r.Text(q, 3).Text(payer, 30);
}

// Two digits up to 99, so 7 gives "07"; 100 gives three characters, so the width is not fixed
// beyond that.
std::string LinePosition(int line) {
  if (line >= 0 && line < 100) return {static_cast<char>('0' + line / 10), static_cast<char>('0' + line % 10)};
  return std::to_string(line);
}

std::string Sequence5(int value) { return ZeroPaddedDigits(value, 5); }

void WriteZeroPaddedOther(prepcore::FlatRecord& r, int value, int digits) { writeZeroPaddedText(r, value, digits); }

std::string YmdText(double date) {
  // Zero stands for no date, and eight spaces keep the column's width.
  if (date == 0) return std::string(8, ' ');
  const platform::delphi::DateParts d = platform::delphi::DecodeDate(date);
  if (d.year >= 0 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31) {
    std::string text(8, '0');
    const auto put = [&](std::size_t at, int value, int width) {
      // Fills from the right, lowest digit first, so 5 March 2024 becomes "20240305".
      for (int i = width - 1; i >= 0; --i, value /= 10) text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(0, d.year, 4);
    put(4, d.month, 2);
    put(6, d.day, 2);
    return text;
  }
  // Only dates with parts outside the usual ranges get here; snprintf cuts a longer result to the
  // buffer instead of writing past it.
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// llround takes halves away from zero whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
long RoundWholeOutOfRange(double value) { return static_cast<long>(std::llround(value)); }

}  // namespace profprepare
