#include "libs/profprepare/line_records.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/field_digits.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/derived_entry_keys.h"
#include "libs/prepcore/fixed_entry_records.h"
#include "libs/prepcore/legacy_id_rules.h"
#include "libs/prepcore/option_lists.h"
#include "libs/profprepare/record_readers.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

namespace ff = common::flatfile;
using prepcore::FlatRecord;

namespace {

bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The line's rendering provider: the line's own, the claim's, or the
// billing provider of a solo claim.
struct Rendering {
  bool found = false;
  // Read in place: the line's texts and the header row outlive the line's records.
  std::string_view id;
  const TProviderInfoRecord* provider = nullptr;
  const TProviderInfoRecord& info() const {
    static const TProviderInfoRecord kNone;
    return provider != nullptr ? *provider : kNone;
  }
};

Rendering renderingOf(RecordScope& s) {
  Rendering r;
  const TLineInfo& line = s.Line();
  std::int32_t sequence = line.RenderingSequence;
  r.id = line.RenderingId;
  if (r.id.empty()) {
    const LineHeader& claim = s.LineHeaderFields();
    r.id = claim.renderingId;
    sequence = claim.renderingSequence;
  }
  r.provider = s.Provider(sequence);
  r.found = r.provider != nullptr;
  return r;
}

bool maskActive(const RecordScope& s, const TProviderInfoRecord& p) {
  const prepcore::NpiReportingSwitches& sw = s.run.m.Npi.Current();
  if (!s.ansi || p.ForceLegacy == "Y") return false;
  return (sw.MaskRenderingLegacy && !blank(p.Npi)) || (sw.PrimaryMaskWithoutNpi && blank(p.Npi));
}

std::string renderingLoop(const RecordScope& s) { return GetAnsiLoopId(9, s.ordinal); }

bool forcedIn(const RecordScope& s, std::string_view q) {
  return prepcore::MatchOptionList(s.run.m.Npi.Current().LegacyIdHandling, q, renderingLoop(s), false, true);
}
bool forcedOut(const RecordScope& s, std::string_view q) {
  return prepcore::MatchOptionListAlt(s.run.m.Npi.Current().LegacyIdHandling, q, renderingLoop(s), false, true);
}

// "1B" to "G2" for the receivers that take G2 for legacy qualifiers.
std::string_view g2Qualifier(const RecordScope& s, std::string_view q) {
  if (s.code == "00720" && s.lob == "BS" && q == "1B") return "G2";
  if ((s.code == "AVAMN" || s.code == "AVCMN") && InList(q, "1A|1B|1C|1D|1G|1H|G2")) return "G2";
  return q;
}

// The pointers two positions each (cut or blank-filled), from the
// comma-separated list or one per character, in eight positions.
void writeDiagnosisPointers(FlatRecord& r, std::string_view diag) {
  char out[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::size_t at = 0;
  const auto put = [&](std::string_view pointer) {
    for (std::size_t i = 0; i < 2 && at < sizeof out; ++i, ++at)
      if (i < pointer.size()) out[at] = pointer[i];
  };
  if (diag.find(',') != std::string_view::npos) {
    if (diag.back() == ',') diag.remove_suffix(1);
    std::size_t start = 0;
    while (start <= diag.size()) {
      const std::size_t comma = diag.find(',', start);
      put(diag.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  } else {
    // One character a pointer, blank-filled: the first four fit.
    for (std::size_t i = 0; i < diag.size() && i < 4; ++i) out[2 * i] = diag[i];
  }
  r.Text({out, sizeof out}, 8);
}

// The inputs of a line's record, each but the claim's (the scope holds
// those for all its lines), side by side in one text: compared at once
// with those of the line before. Most are a few bytes, copied in place.
class LineInputs {
 public:
  // The text is not cleared: only what the pieces wrote is read.
  LineInputs() {}
  [[gnu::always_inline]] LineInputs& operator<<(std::string_view piece) {
    if (piece.size() > 255 || piece.size() > sizeof text_ - size_ - 1) {
      full_ = true;
      return *this;
    }
    text_[size_] = static_cast<char>(piece.size());
    FlatRecord::copyIn(text_ + size_ + 1, piece.data(), piece.size());
    size_ += 1 + piece.size();
    return *this;
  }
  LineInputs& Flag(bool flag) { return *this << std::string_view(flag ? "Y" : "N"); }
  LineInputs& Number(double value) {
    return *this << std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // Whether they are `kept`, which takes them; never for inputs that did
  // not fit. Asked a few times a line, mostly of a few bytes that are the
  // same: compared as words, without a call.
  [[gnu::always_inline]] bool SameAs(std::string& kept) const {
    if (!full_ && kept.size() == size_ &&
        (size_ <= 16 ? prepcore::SameShortName(kept.data(), text_, size_)
                     : std::memcmp(kept.data(), text_, size_) == 0))
      return true;
    keep(kept);
    return false;
  }

 private:
  [[gnu::noinline]] void keep(std::string& kept) const {
    // Inputs that did not fit are kept as a size byte with no piece after
    // it, which no inputs equal (not even none at all).
    if (full_) kept.assign(1, '\xff');
    else kept.assign(text_, size_);
  }
  // Pieces of up to 255 bytes: one byte of size in front.
  char text_[384];
  std::size_t size_ = 0;
  bool full_ = false;
};

// What the line records keep from one line to the next, claim after claim
// (a run's lines are built one after another on its thread): a record, or
// a run of its fields, whose inputs are a line before's is that one's text
// after the line's own positions. Every input is in the texts compared, so
// what is kept from an earlier run is only ever taken for the same inputs.
constexpr std::size_t kKeptExtensionFields = 45;

struct KeptLineRecord {
  std::uint64_t line = 0;  // the line the text was built or taken for; 0 for none
  std::string inputs, tail;
  std::array<double, 4> amounts{};
};
struct KeptLineRecords {
  // The lines built on the thread, counted: the line being built.
  std::uint64_t line = 0;
  // The claim's inputs of those records, taken at its first line.
  std::string claimInputs;
  // The extension row's bytes those records read, found at a claim's first
  // line (none when one of the fields is not held there as its text).
  const char* extension = nullptr;
  std::size_t extensionSize = 0;
  // Where each of the fields lies in those bytes and its width (0 for a
  // field the structure lacks): the same bytes are the same fields.
  std::array<std::uint32_t, 2 * kKeptExtensionFields> layout{};
  bool layoutChanged = false;
  // The extension table and the fields those were found for: the same
  // bound fields lie where they lay.
  DATA4 extensionTable = 0;
  const void* extensionFields = nullptr;
  // Those bytes of line `extensionLine` (and whether it has the row), and
  // whether they are the line before's.
  std::string extensionBytes;
  std::uint64_t extensionLine = 0;
  bool hadExtension = false, extensionSame = false;
  std::array<KeptLineRecord, 8> records;
};

KeptLineRecords& keptLines() {
  thread_local KeptLineRecords kept;
  return kept;
}

// The bytes of the extension row that hold the fields the kept records
// read: found once a claim. None (no record is kept) when one of them is
// not held in the row as its text.
void findExtensionSpan(const RecordScope& s) {
  KeptLineRecords& k = keptLines();
  const auto& x = s.fields.Extensions;
  // Bound again only for another table, which has a handle of its own.
  if (k.extensionFields == &x && k.extensionTable == s.run.tables.Extensions.data() && k.extensionTable != 0) {
    k.layoutChanged = false;
    return;
  }
  k.extensionFields = &x;
  k.extensionTable = s.run.tables.Extensions.data();
  k.extension = nullptr;
  k.extensionSize = 0;
  k.layoutChanged = false;
  const prepcore::BoundField* const fields[] = {
      &x.Get<"LA_ALLOW">(),   &x.Get<"LA_DEDUCT">(),  &x.Get<"LA_COINS">(),   &x.Get<"LA_ORDR">(),
      &x.Get<"LA_DMELEN">(),  &x.Get<"LA_ORDRST">(),  &x.Get<"LA_PURSVST">(), &x.Get<"LA_NDCODE">(),
      &x.Get<"LA_SCRPTNO">(), &x.Get<"LA_NDUNITS">(), &x.Get<"LA_PURSVNM">(), &x.Get<"LA_PURSVA1">(),
      &x.Get<"LA_PURSVA2">(), &x.Get<"LA_PURSVCT">(), &x.Get<"LA_PURSVZP">(), &x.Get<"LA_PURSVPH">(),
      &x.Get<"LA_DRUGSUP">(), &x.Get<"LA_NDCCOST">(), &x.Get<"LA_NDUNTYP">(), &x.Get<"LA_SCRPTYP">(),
      &x.Get<"LA_SCRPTDT">(), &x.Get<"LA_DMEPURC">(), &x.Get<"LA_DMERENT">(), &x.Get<"LA_DMEFREQ">(),
      &x.Get<"LA_PROCDSC">(), &x.Get<"LA_INITRDT">(), &x.Get<"LA_SHIPDDT">(), &x.Get<"LA_SALETAX">(),
      &x.Get<"LA_POSTTAX">(), &x.Get<"LA_OBASUNT">(), &x.Get<"LA_NDCTP">(),   &x.Get<"LA_ORDRUPN">(),
      &x.Get<"LA_ORDRLN">(),  &x.Get<"LA_ORDRFN">(),  &x.Get<"LA_ORDRMI">(),  &x.Get<"LA_REFRUPN">(),
      &x.Get<"LA_REFRLN">(),  &x.Get<"LA_REFRFN">(),  &x.Get<"LA_REFRMI">(),  &x.Get<"LA_SUPR">(),
      &x.Get<"LA_SUPRUPN">(), &x.Get<"LA_SUPRLN">(),  &x.Get<"LA_SUPRFN">(),  &x.Get<"LA_SUPRMI">(),
      &x.Get<"LA_OBLIGAC">()};
  static_assert(std::size(fields) == kKeptExtensionFields);
  const char* first = nullptr;
  const char* last = nullptr;
  for (const prepcore::BoundField* f : fields) {
    if (!f->Has()) continue;  // a field the structure lacks reads as empty
    const std::string_view bytes = f->StoredBytes();
    if (bytes.empty()) return;
    if (first == nullptr || bytes.data() < first) first = bytes.data();
    if (last == nullptr || bytes.data() + bytes.size() > last) last = bytes.data() + bytes.size();
  }
  // No field at all: nothing of the row is read.
  k.extension = first != nullptr ? first : "";
  k.extensionSize = first != nullptr ? static_cast<std::size_t>(last - first) : 0;
  std::array<std::uint32_t, 2 * kKeptExtensionFields> layout{};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    if (const std::string_view bytes = fields[i]->StoredBytes(); !bytes.empty()) {
      layout[2 * i] = static_cast<std::uint32_t>(bytes.data() - first);
      layout[2 * i + 1] = static_cast<std::uint32_t>(bytes.size());
    }
  k.layoutChanged = layout != k.layout;
  k.layout = layout;
}

// Whether the positioned line's extension row holds in those bytes what
// the line before's did (or neither has one); asked once a line.
bool sameExtension(const RecordScope& s) {
  KeptLineRecords& k = keptLines();
  if (k.extensionLine == k.line) return k.extensionSame;
  const std::string_view bytes =
      s.hasExtension && k.extension != nullptr ? std::string_view(k.extension, k.extensionSize) : std::string_view();
  k.extensionSame = k.extension != nullptr && k.extensionLine != 0 && k.extensionLine == k.line - 1 &&
                    k.hadExtension == s.hasExtension && bytes == k.extensionBytes;
  if (!k.extensionSame) k.extensionBytes.assign(bytes);
  k.extensionLine = k.line;
  k.hadExtension = s.hasExtension;
  return k.extensionSame;
}

constexpr std::string_view kZeros35 = "00000000000000000000000000000000000";

bool isProcedureWithModifier90(const PreparedClaim& claim) {
  for (int n = 1; claim.HasLine(n); ++n) {
    const TLineInfo& l = claim.Line(n);
    const std::string code = common::flatfile::PadOrCutText(l.Procedure, 5);
    bool digits = true;
    for (char c : code) digits = digits && c >= '0' && c <= '9';
    if (!digits) continue;  // a code that is no number is passed over
    const int value = std::stoi(code);
    if (value < 70000 || value > 89999) continue;
    for (std::size_t at = 0; at < 8; at += 2)
      if (l.Modifiers.substr(at, 2) == "90") return true;
  }
  return false;
}

const AttachmentPart kNoAttachment;

// Positions 4 to 39 of the line's records with the item value, made once
// a line: FA0 to FB2 take it in one copy of a constant width.
class LineHead {
 public:
  explicit LineHead(const RecordScope& s) : s_(s) {
    if (s.line < 0 || s.line >= 100) return;
    std::memset(text_, ' ', sizeof text_);
    text_[0] = static_cast<char>('0' + s.line / 10);
    text_[1] = static_cast<char>('0' + s.line % 10);
    const std::string_view pcn(s.pcn);
    const std::size_t cut = pcn.size() < 17 ? pcn.size() : 17;
    std::memcpy(text_ + 2, pcn.data(), cut);
    if (!s.ansi && (s.code == "00680" || s.code == "00870")) {
      std::memcpy(text_ + 19, pcn.data(), cut);
    } else {
      text_[19] = text_[0];
      text_[20] = text_[1];
    }
    made_ = true;
  }
  void WriteTo(FlatRecord& r) const {
    if (made_) r.Text({text_, sizeof text_}, sizeof text_);
    else WriteLineHead(r, s_, true);
  }

 private:
  const RecordScope& s_;
  char text_[36];
  bool made_ = false;
};

// The texts the line records keep in the scope, by what they are of.
enum KeptText : std::size_t { kKeptFb0, kKeptFb1, kKeptFb2, kKeptEpo, kKeptUnits, kKeptWideUnits, kKeptFrom, kKeptTo };

class ServiceLine {
 public:
  ServiceLine(RecordScope& s, LineSwitches& sw)
      : s_(s), a_(s.Lines()), sw_(sw), n_(s.line), rendering_(renderingOf(s)),
        modifiers_{s.LV<"L_MOD1">(), s.LV<"L_MOD2">(), s.LV<"L_MOD3">(), s.LV<"L_MOD4">()}, itemHead_(s),
        kept_(keptLines()) {
    ++kept_.line;
    if (n_ == 1) startClaim();
  }

  void Build(prepcore::FlatRecordSink& out) {
    out.push_back(fa0());
    if (sw_.Fb0) out.push_back(fb0());
    if (sw_.Fb1 && (s_.code != "00870" || s_.ansi || !s_.LAV<"LA_REFRUPN">().empty() || !s_.claim.Referring.Id.empty()))
      out.push_back(fb1());
    if (sw_.Fb2 && (s_.ansi || !(s_.code == "00870" || (s_.code == "00680" && s_.versionNational == "00104"))))
      out.push_back(fb2());
    if (s_.ansi && s_.CobIndicator()) adjudications(out);
    if (sw_.Fd0) out.push_back(fd0());
  }

 private:
  void head(FlatRecord& r, bool itemValue) const {
    if (itemValue) itemHead_.WriteTo(r);
    else WriteLineHead(r, s_, false);
  }

  // A kind the line has none of is an empty part, without a load.
  const AttachmentPart& attachment(int kind) { return has(kind) ? s_.LinePart(kind) : kNoAttachment; }
  bool has(int kind) const { return s_.HasAttachment(kind, n_); }

  FlatRecord fa0() {
    const ScopeText& code = s_.code;
    const TProviderInfoRecord& p = rendering_.info();
    const bool found = rendering_.found;
    std::string_view tos = s_.LV<"L_TOS">();
    char paddedTos[2] = {'0', ' '};
    if (code == "00680" && tos.size() == 1) {
      paddedTos[1] = tos[0];
      tos = {paddedTos, 2};
    }
    if (s_.ansi && !(a_.AnsiTypeOfService || code == "00690" || a_.ListD)) tos = {};
    // The line's texts are read in place: the line's rows stay where they
    // are while its records are built.
    std::string_view mod[4] = {modifiers_[0], modifiers_[1], modifiers_[2], modifiers_[3]};
    if (code == "00720" && !s_.ansi && s_.lob == "MCD" && !mod[2].empty()) {
      mod[1] = "99";
      mod[2] = {};
      mod[3] = {};
      sw_.AdditionalModifiers = true;
      s_.claim.Writer.NarrativeSwitch = true;
    }
    std::string_view renderId = rendering_.id;
    // The provider's texts are read in place: its row outlives the record.
    std::string_view qualifier = found ? std::string_view(p.IdQualifier) : std::string_view();
    std::string_view specialty = found ? std::string_view(p.Specialty) : std::string_view();
    std::string_view taxId = found ? std::string_view(p.TaxId) : std::string_view();
    std::string_view taxType = found ? std::string_view(p.TaxIdType) : std::string_view();
    // A solo biller's own tax ID stands for a rendering provider on file only.
    if (found && s_.LineHeaderFields().solo) {
      taxId = s_.claim.BillingProvider.TaxId;
      taxType = s_.claim.BillingProvider.TaxIdType;
    }
    std::string_view alt1 = p.AnsiId1, alt1q = p.AnsiIdQualifier1, alt2 = p.AnsiId2, alt2q = p.AnsiIdQualifier2;
    if (qualifier.empty()) qualifier = a_.DefaultQualifier;
    if ((code == "00150" || code == "00650") && s_.ansi && s_.lob == "COM") qualifier = "N5";
    std::string legacyText;
    std::string_view legacy, legacyQ;
    const bool tri = s_.lob == "TRI";
    if (((code == "00951" && (tri || s_.lob == "VA")) || (a_.ListA && tri) || (code == "00820" && tri)) &&
        found && (p.IdQualifier.empty() || p.IdQualifier == "1H")) {
      renderId = {};
      qualifier = {};
      legacyText = ff::PadOrCutText(p.TaxId, 9) + ff::PadOrCutText(p.Zip, 5) + ff::PadOrCutText(p.ProviderId, 4);
      legacy = legacyText;
      legacyQ = "1H";
    }
    if (a_.ListB) {
      if (!(a_.ListA || s_.lob == "COM") || specialty == "0") specialty = {};
    } else if (code == "00803") {
      if (s_.lob == "COM") specialty = {};
      if (!renderId.empty() && InList(s_.lob, "COM|CHA|TRI")) sw_.Fb1 = true;
    } else if (code == "00680") {
      sw_.Fb1 = true;
      if (!found) specialty = s_.claim.BillingProvider.Specialty;
    } else if (a_.ListD) {
      if (s_.lob == "COM") specialty = {};
      if (InList(s_.lob, "COM|CHA|TRI")) sw_.Fb1 = true;
      if (s_.lob == "MCB" && s_.payer.rfind("00882", 0) == 0) sw_.Fb1 = sw_.Fb2 = true;
    } else if (code == "00720") {
      if (s_.lob == "COM") sw_.Fb1 = true;
    } else if (code == "00150" || code == "00650") {
      if (s_.lob == "COM") sw_.Fb1 = sw_.Fb2 = true;
    }
    const bool masking = maskActive(s_, p);
    if (masking && !forcedIn(s_, qualifier)) {
      renderId = {};
      qualifier = {};
    }
    if (!taxId.empty() && s_.LineHeaderFields().group && masking && !blank(p.Npi)) {
      const prepcore::NpiReportingSwitches& sw = s_.run.m.Npi.Current();
      if (IsTaxIdLegacyForPayer(taxType, s_.lob, s_.payer, code, sw.TaxIdsAreLegacy, sw.LegacyIdHandling, 9,
                                s_.ordinal, s_.RuleContext())) {
        taxId = {};
        taxType = {};
      }
    }
    std::string_view cob = s_.LV<"L_COB">();
    const bool digitFirst = !cob.empty() && cob[0] >= '0' && cob[0] <= '9';
    if (code == "00803") {
      if (s_.lob == "MCB" || s_.lob == "COM") cob = {};
      else if (!digitFirst) cob = "0";
    } else if (a_.ListD) {
      if (InList(s_.lob, "MCB|COM|MCD")) {
        cob = {};
      } else if (!digitFirst) {
        const std::string& second = s_.claim.Payers[2].Lob;
        cob = s_.claim.Payers[2].Row == 0 ? "0"
              : second == "BS"             ? "1"
              : second == "COM"            ? "2"
              : second == "MCD"            ? "3"
              : second == "MCB"            ? "4"
                                           : "5";
      }
    }
    std::string_view purchased = s_.LV<"L_PURSVC">();
    if (code == "00680" || code == "00870") {
      if (!sw_.Fb0 && (!purchased.empty() || isProcedureWithModifier90(s_.claim))) sw_.Fb0 = true;
      if (purchased != "Y") purchased = "N";
    } else if (code == "00880" || a_.ListD) {
      if (purchased != "Y") purchased = "N";
    }
    double minutes = s_.LNumber<"L_MINUTES">();
    if (code == "00820" && !s_.ansi) minutes *= 10;
    if (a_.AnesthesiaMinutesForTos07 && minutes == 0 && InList(tos, "7| 7|07"))
      minutes = static_cast<double>(RoundWhole(s_.LNumber<"L_UNITS">()));
    std::string_view emergency = s_.LV<"L_EMER">();
    if (emergency.empty()) emergency = "N";
    if (code == "NV900") lookUpDescription();

    const AttachmentPart& epo = attachment(kAttEpo);
    const bool stored = a_.AttachmentsConverted;
    const AttachmentPart& pod = attachment(kAttPodiatry);
    std::string_view condition = pod.Text("A_SRVCOND");
    if (pod.Text("A_POD_FLG1") != "R" && (pod.Text("A_POD_FLG1") == "D" || !pod.Text("A_SRVCOND2").empty()))
      condition = pod.Text("A_SRVCOND2");
    const bool oldNational = code == "00680" && !s_.ansi && s_.versionNational == "00104";
    std::string_view clia = attachment(kAttClia).Text("A_CLIAIDNO");
    if (a_.ListD && !s_.ansi && s_.lob == "MCB" && clia.empty()) clia = s_.CV<"C_RSUBNO">();
    const double discC = s_.LANumber<"LA_DISCC">(), discO = s_.LANumber<"LA_DISCO">();
    std::string_view refId = s_.claim.Writer.OrderingProviderId, refState = s_.claim.Writer.OrderingProviderState;
    if (refId.empty() && refState.empty() && s_.hasExtension) {
      refId = s_.LAV<"LA_REFR">();
      refState = s_.LAV<"LA_REFRST">();
    }
    const std::string_view diag = s_.LV<"L_DIAG">();
    const double charges = s_.LNumber<"L_CHARGES">();
    // Most lines have the units of the line before: their texts are kept
    // by the stored bytes, and the number read only to build them.
    const std::string_view unitsStored = s_.fields.Lines.Get<"L_UNITS">().StoredBytes();

    FlatRecord r("FA0");
    head(r, true);
    // Most lines have the dates of the line before: known by their bytes.
    const auto& from = s_.fields.Lines.Get<"L_FROM">();
    const auto& to = s_.fields.Lines.Get<"L_TO">();
    keptFields(r, kept_.records[kKeptFrom], from.StoredBytes(), [&] { WriteDate(r, from.TextView()); });
    keptFields(r, kept_.records[kKeptTo], to.StoredBytes(), [&] { WriteDate(r, to.TextView()); });
    const std::string_view hcpcs = s_.LV<"L_HCPCS">();
    r.Texts({{s_.LV<"L_POS">(), 2}, {tos, 2}, {hcpcs, 5}, {mod[0], 2}, {mod[1], 2}, {mod[2], 2}});
    // Charges that are a whole number of cents and fit are their digits,
    // zero-filled, in both their fields: the digits found once.
    long long cents = 0;
    const bool plainCharges =
        charges > 0 && common::flatfile::ExactDecimalUnits(charges, 2, cents) && cents < 10000000;
    // With ANSI output the extension carries charges and units in wider fields.
    if (plainCharges) r.Counter(static_cast<std::uint64_t>(cents), 7);
    else if (s_.ansi) WriteCutAmount(r, 7, charges, s_.signLast);
    else WriteAmount(r, 7, charges, s_.signLast);
    // The pointers' first four characters, one a position (blank past the end).
    r.Text(diag.substr(0, 4), 4);
    keptFields(r, kept_.records[kKeptUnits], unitsStored, [&] {
      const double units = s_.LNumber<"L_UNITS">();
      if (s_.ansi) r.CutDecimal(3, 1, units, s_.signLast);
      else WriteValue(r, 3, 1, units, s_.signLast);
    });
    WriteInteger(r, 4, RoundWhole(minutes), s_.signLast);
    r.Texts({{emergency, 1}, {cob, 1}, {{}, 1}, {renderId, 15}, {refId, 15}, {refState, 2}, {purchased, 1}});
    WriteAmount(r, 7, discC, s_.signLast);
    WriteAmount(r, 7, discO, s_.signLast);
    r.Texts({{s_.LV<"L_REVIEW">(), 1},
             {s_.LV<"L_MULTIPRC">(), 1},
             {attachment(kAttMammography).Text("A_MAMCERT"), 10},
             {pod.Text("A_CLASFIND"), 9},
             {condition, 3},
             {clia, 15}});
    WriteAmount(r, 7, s_.LNumber<"L_PRIPAID">(), s_.signLast);
    const std::string_view none;
    r.Texts({{mod[3], 2},
             {specialty, 3},
             {oldNational ? none : pod.Text("A_THERIND"), 1},
             {oldNational ? none : pod.Text("A_THERTYP"), 1},
             {s_.LAV<"LA_HOSPICE">(), 1}});
    const auto epoFields = [&] {
      WriteDate(r, epo.Text("A_HGBHCTDT"));
      if (s_.ansi || a_.HgbResultTenths) WriteValue(r, 2, 1, epo.Number("A_HGBRSLT"), s_.signLast);
      else WriteInteger(r, 3, RoundWhole(epo.Number("A_HGBRSLT")), s_.signLast);
      WriteInteger(r, 2, RoundWhole(epo.Number("A_HCTRSLT")), s_.signLast);
      WriteInteger(r, 3,
                   ff::ConvertPatientWeight(static_cast<int>(RoundWhole(epo.Number("A_EPOPATWT"))), s_.ansi, stored),
                   s_.signLast);
      WriteInteger(r, 3, RoundWhole(epo.Number("A_DOSAGE")), s_.signLast);
      WriteDate(r, epo.Text("A_CREADT"));
      if (s_.ansi || a_.CreatineResultTenths)
        WriteValue(r, 2, 1, epo.Number("A_CREARSLT"), s_.signLast);
      else
        WriteInteger(r, 3, RoundWhole(epo.Number("A_CREARSLT")), s_.signLast);
    };
    // Most lines have no EPO results: the same text for every one of them.
    if (epo.Fields.empty()) keptFields(r, kept_.records[kKeptEpo], LineInputs(), epoFields);
    else epoFields();
    WriteAmount(r, 7, s_.LANumber<"LA_OBLIGAC">(), s_.signLast);
    if (oldNational) {
      r.Blank(90);
    } else {
      WriteAmount(r, 7, s_.LANumber<"LA_DRGDISC">(), s_.signLast);
      r.Texts({{{}, 1},
               {kZeros35, 35},
               {{}, 21},
               {s_.LV<"L_PRETRANS">(), 1},
               {{}, 21},
               {diag.size() > 4 ? diag.substr(4, 4) : std::string_view(), 4}});
    }
    if (s_.ansi) {
      if (found && maskActive(s_, p)) {
        const auto drop = [&](std::string_view& id, std::string_view& q) {
          if (forcedOut(s_, q) ||
              ((q == a_.DefaultQualifier || q == "1G" ||
                prepcore::IsLegacyIdQualifier(q, s_.v5010)) &&
               !forcedIn(s_, q))) {
            id = {};
            q = {};
          }
        };
        drop(alt1, alt1q);
        drop(alt2, alt2q);
        drop(legacy, legacyQ);
      }
      if (code == "00870") {
        for (auto* pair : {&alt1q, &alt2q, &legacyQ})
          if (*pair == "N5") {
            if (pair == &alt1q) alt1 = {};
            if (pair == &alt2q) alt2 = {};
            if (pair == &legacyQ) legacy = {};
            *pair = {};
          }
      }
      std::string_view procQ = s_.LV<"L_PROCTYP">();
      if (procQ.empty()) procQ = "HC";
      if (hcpcs == "XXXXX" || (code == "00870" && s_.lob == "BS" && !hcpcs.empty() && (hcpcs[0] == 'X' || hcpcs[0] == 'Y')))
        procQ = "ZZ";
      const std::string_view lineRendering =
          a_.LineLevelRendering ||
                  (code == "00870" && s_.lob == "MCD" && s_.payer.rfind("10001", 0) == 0)
              ? "Y"
              : std::string_view(a_.ForceLineRendering);
      r.Texts({{p.Contact, 60},
               {p.Taxonomy, 10},
               {FormatTaxIdSeparator(taxId, taxType, s_.run.options), 15},
               {taxType, 1}});
      WriteZeroPadded(r, found ? p.RecordSequence : 0, 8);
      r.Texts({{renderId.empty() ? std::string_view() : g2Qualifier(s_, qualifier), 2},
               {{}, 2},
               {alt1, 30},
               {alt1q, 2},
               {alt2, 30},
               {alt2q, 2},
               {hcpcs, 24},
               {procQ, 2},
               {s_.LHas<"L_UNITSTYP">() ? s_.LV<"L_UNITSTYP">() : "UN", 2},
               {lineRendering, 1},
               {p.Npi, 10}});
      WriteValue(r, 2, 1, epo.Number("A_HCTRSLT"), s_.signLast);
      keptFields(r, kept_.records[kKeptWideUnits], unitsStored,
                 [&] { WriteValue(r, 7, 2, s_.LNumber<"L_UNITS">(), s_.signLast); });
      r.Texts({{legacy, 30}, {g2Qualifier(s_, legacyQ), 2}});
      if (plainCharges) r.Counter(static_cast<std::uint64_t>(cents), 9);
      else WriteAmount(r, 9, charges, s_.signLast);
      writeDiagnosisPointers(r, diag);
      r.Texts({{a_.ServiceFacility, 1}, {a_.ServiceFacilityAmbulance, 1}});
    }
    ClaimCounters& c = s_.run.m.Claim;
    ++c.GroupF;
    c.LineDiscountC += discC;
    c.LineDiscountO += discO;
    return r;
  }

  void lookUpDescription() {
    const std::string key = ff::PadOrCutText(s_.L<"L_HCPCS">(), 5);
    for (const prepcore::BoundTable* t : {&s_.run.LocalProcedureCodes, &s_.run.ProcedureCodes}) {
      if (!t->IsOpen() || d4seek(t->data(), key.c_str()) != 0) continue;
      sw_.ProcedureDescription = t->Text("HCPCS_DESC");
      s_.claim.Writer.NarrativeSwitch = true;
      return;
    }
  }

  // The record's positions after its head: the kept ones when its inputs
  // (and the extension row, for a record that reads it) are the line
  // before's, else built by `build` (which gives its amounts) and kept when
  // every value fits.
  template <class Build>
  std::array<double, 4> keptOrBuilt(FlatRecord& r, KeptLineRecord& kept, const LineInputs& in,
                                    bool readsExtension, Build&& build) {
    // Both asked: each keeps what this line holds for the next.
    const bool sameInputs = in.SameAs(kept.inputs);
    const bool same = (!readsExtension || sameExtension(s_)) && sameInputs;
    if (same && kept.line == kept_.line - 1 && kept.line != 0) {
      r.Text(kept.tail, static_cast<int>(kept.tail.size()));
      kept.line = kept_.line;
      return kept.amounts;
    }
    kept.line = 0;
    const std::size_t headEnd = r.View().size();
    const std::array<double, 4> amounts = build();
    if ((!readsExtension || kept_.extension != nullptr) && r.OverflowPosition() == 0) {
      kept.tail.assign(r.View().substr(headEnd));
      kept.amounts = amounts;
      kept.line = kept_.line;
    }
    return amounts;
  }

  // A field's text that depends on its stored bytes alone (and the
  // claim's); built for a field not held in the row as its text.
  template <class Build>
  [[gnu::always_inline]] void keptFields(FlatRecord& r, KeptLineRecord& kept, std::string_view stored, Build&& build) {
    if (stored.empty()) {
      build();
      return;
    }
    keptFields(r, kept, LineInputs() << stored, build);
  }

  // A run of fields whose text depends on `in` alone (and the claim's):
  // the one kept from a line before when those are the same, else built
  // and kept when every value fits.
  template <class Build>
  [[gnu::always_inline]] void keptFields(FlatRecord& r, KeptLineRecord& kept, const LineInputs& in, Build&& build) {
    if (in.SameAs(kept.inputs) && kept.line != 0) {
      r.Text(kept.tail, static_cast<int>(kept.tail.size()));
      return;
    }
    kept.line = 0;
    const std::size_t start = r.View().size();
    build();
    if (r.OverflowPosition() == 0) {
      kept.tail.assign(r.View().substr(start));
      kept.line = kept_.line;
    }
  }

  FlatRecord fb0() {
    const ScopeText& code = s_.code;
    const bool nationalCharges = code == "00680" && !s_.ansi;
    // The texts are read in place: their rows and parts outlive the record.
    const AttachmentPart& cmn = attachment(kAttCmn);
    std::string_view lastTreatment = attachment(kAttPodiatry).Text("A_LASTSEEN");
    if (has(kAttTherapy)) lastTreatment = attachment(kAttTherapy).Text("A_PTLASTDT");
    std::string_view epsdt = s_.LV<"L_EPSDT">();
    if (code == "00720" && s_.ansi && (epsdt == "E" || epsdt == "R")) epsdt = "Y";
    std::string_view ordering = a_.ForceLineOrdering;
    if (s_.lob == "MCB")
      for (const std::string_view m : modifiers_)
        if (m == "EY") ordering = "Y";

    FlatRecord r("FB0");
    head(r, true);
    // Every input but the claim's, which the scope holds for all its lines.
    LineInputs in;
    // The purchased charge by its stored bytes where it has them: not read
    // as a number to be compared.
    if (const std::string_view stored = s_.fields.Lines.Get<"L_PURSVCCH">().StoredBytes(); !stored.empty())
      in.Flag(true) << stored;
    else
      in.Flag(false).Number(s_.LNumber<"L_PURSVCCH">());
    in << s_.Line().PurchasedService.Id;
    in.Flag(cmn.Read) << (cmn.Read ? std::string_view(cmn.Text("D_ORDRID")) : std::string_view()) << lastTreatment
                      << epsdt << s_.LV<"L_COPAYSTA">() << s_.LV<"L_FAMILY">() << ordering;
    if (nationalCharges) (in << s_.LV<"L_PURSVC">()).Number(s_.LNumber<"L_CHARGES">());
    const std::array<double, 4> amounts = keptOrBuilt(r, kept_.records[kKeptFb0], in, true, [&] {
      double purchased = s_.LNumber<"L_PURSVCCH">();
      std::string_view purchasedId = s_.Line().PurchasedService.Id;
      if (nationalCharges && s_.LV<"L_PURSVC">() != "Y") {
        purchased = s_.LNumber<"L_CHARGES">();
        purchasedId = {};
      }
      if (s_.ansi && s_.v5010 && purchased == 0) purchasedId = {};
      const double allowed = s_.LANumber<"LA_ALLOW">(), deductible = s_.LANumber<"LA_DEDUCT">(),
                   coinsurance = s_.LANumber<"LA_COINS">();
      std::string_view orderingId = s_.LAV<"LA_ORDR">();
      if (cmn.Read) orderingId = cmn.Text("D_ORDRID");
      const bool dme = s_.hasExtension && s_.LAHas<"LA_DMELEN">();
      // With ANSI output the extension carries the purchased charge wider.
      if (s_.ansi) WriteCutAmount(r, 7, purchased, s_.signLast);
      else WriteAmount(r, 7, purchased, s_.signLast);
      WriteAmount(r, 7, allowed, s_.signLast);
      WriteAmount(r, 7, deductible, s_.signLast);
      WriteAmount(r, 7, coinsurance, s_.signLast);
      r.Text(orderingId, 15).Text(s_.LAV<"LA_ORDRST">(), 2).Text(purchasedId, 15).Text(s_.LAV<"LA_PURSVST">(), 2);
      const std::string_view drugCode = s_.LAV<"LA_NDCODE">(), prescription = s_.LAV<"LA_SCRPTNO">();
      const double drugUnits = s_.LANumber<"LA_NDUNITS">();
      r.Text("00000000", 8).Text(drugCode, 11);
      WriteInteger(r, 7, RoundWhole(drugUnits), s_.signLast);
      r.Text(prescription, 15).Blank(8).Text("00", 2).Blank(1).Text(s_.LV<"L_COPAYSTA">(), 1).Text(epsdt, 1);
      r.Text(s_.LV<"L_FAMILY">(), 1).Blank(25).Text(s_.LAV<"LA_PURSVNM">(), 33).Text(s_.LAV<"LA_PURSVA1">(), 30);
      r.Text(s_.LAV<"LA_PURSVA2">(), 30).Text(s_.LAV<"LA_PURSVCT">(), 20);
      WriteZip(r, s_.LAV<"LA_PURSVZP">(), s_.zeroFillZip);
      WritePhone(r, s_.LAV<"LA_PURSVPH">());
      if (nationalCharges && s_.versionNational == "00104") {
        r.Text("00", 2).Blank(5);
      } else {
        WriteInteger(r, 3, RoundWhole(s_.LANumber<"LA_DRUGSUP">()), s_.signLast);
        r.Blank(4);
      }
      if (s_.ansi) {
        r.Blank(4);
        WriteValue(r, 6, 3, s_.LANumber<"LA_NDCCOST">(), s_.signLast);
        WriteValue(r, 7, 3, drugUnits, s_.signLast);
        r.Text(s_.LAV<"LA_NDUNTYP">(), 2).Text(prescription, 50).Text(s_.LAV<"LA_SCRPTYP">(), 3);
        WriteDate(r, s_.LAV<"LA_SCRPTDT">());
        WriteInteger(r, 5, dme ? RoundWhole(s_.LANumber<"LA_DMELEN">()) : 0, s_.signLast);
        WriteAmount(r, 9, dme ? s_.LANumber<"LA_DMEPURC">() : 0, s_.signLast);
        WriteAmount(r, 9, dme ? s_.LANumber<"LA_DMERENT">() : 0, s_.signLast);
        r.Text(dme ? s_.LAV<"LA_DMEFREQ">() : std::string_view(), 1);
        WriteDate(r, lastTreatment);
        r.Text(a_.FlagsBefore, 12).Text(ordering, 1).Text(a_.FlagsAfter, 6);
        r.Text(s_.LAV<"LA_PROCDSC">(), 80);
        WriteAmount(r, 9, purchased, s_.signLast);
        WriteDate(r, s_.LAV<"LA_INITRDT">());
        WriteDate(r, s_.LAV<"LA_SHIPDDT">());
        WriteAmount(r, 11, s_.LANumber<"LA_SALETAX">(), s_.signLast);
        WriteAmount(r, 11, s_.LANumber<"LA_POSTTAX">(), s_.signLast);
        WriteValue(r, 7, 3, s_.LANumber<"LA_OBASUNT">(), s_.signLast);
        r.Text(purchasedId, 30).Text(drugCode, 48).Text(s_.LAV<"LA_NDCTP">(), 2);
      }
      return std::array<double, 4>{purchased, allowed, deductible, coinsurance};
    });
    ClaimCounters& c = s_.run.m.Claim;
    ++c.GroupF;
    c.PurchasedService += amounts[0];
    c.LineAllowed += amounts[1];
    c.LineDeductible += amounts[2];
    c.LineCoinsurance += amounts[3];
    return r;
  }

  FlatRecord fb1() {
    const ScopeText& code = s_.code;
    const TProviderInfoRecord& p = rendering_.info();
    const AttachmentPart& pod = attachment(kAttPodiatry);
    const AttachmentPart& ther = attachment(kAttTherapy);
    const AttachmentPart& cmn = attachment(kAttCmn);
    // Most lines have no references to look through.
    std::string contractId;
    const prepcore::RecIdList& references = s_.Line().References;
    const bool contract = !references.empty() && prepcore::FindRecIdByQualifier(references, contractId, "CN1");
    const ReferringTexts& claimRef = s_.claim.Referring;
    const TProviderInfoRecord& billing = s_.claim.BillingProvider;

    FlatRecord r("FB1");
    head(r, true);
    LineInputs in;
    in.Flag(rendering_.found) << p.Upin << p.LastName << p.FirstName << p.MiddleName << p.OrganizationName << p.Suffix
                              << p.Npi << p.ForceLegacy;
    in << rendering_.id << pod.Text("A_PSUPRID") << ther.Text("A_ATTPHYS");
    in.Flag(cmn.Read);
    if (cmn.Read) in << cmn.Text("D_ORDRLN") << cmn.Text("D_ORDRFN") << cmn.Text("D_ORDRMI") << cmn.Text("D_ORDRUPN");
    in.Flag(contract) << contractId;
    if (!s_.ansi)
      in << claimRef.LastName << claimRef.FirstName << claimRef.MiddleInitial << claimRef.Id << billing.LastName
         << billing.FirstName << billing.MiddleName << billing.Upin;
    keptOrBuilt(r, kept_.records[kKeptFb1], in, true, [&] {
      // Read in place: the provider rows, the line's rows and the attachment
      // parts outlive the record.
      struct ProviderTexts {
        std::string_view Id, SecondId, LastName, FirstName, MiddleInitial;
      };
      ProviderTexts rendering, ordering, referring, supervising;
      std::string_view organisation, middleName, suffix, npi, forceLegacy;
      std::string_view upinQualifier = "1G";
      if (rendering_.found) {
        rendering = {p.Upin, "", p.LastName, p.FirstName, std::string_view(p.MiddleName).substr(0, 1)};
        organisation = p.OrganizationName;
        middleName = p.MiddleName;
        suffix = p.Suffix;
        npi = p.Npi;
        forceLegacy = p.ForceLegacy;
      }
      if (s_.lob == "MEB" && rendering.Id.empty()) rendering.Id = rendering_.id;
      if (s_.hasExtension) {
        ordering = {s_.LAV<"LA_ORDRUPN">(), "", s_.LAV<"LA_ORDRLN">(), s_.LAV<"LA_ORDRFN">(), s_.LAV<"LA_ORDRMI">()};
        referring = {s_.LAV<"LA_REFRUPN">(), "", s_.LAV<"LA_REFRLN">(), s_.LAV<"LA_REFRFN">(), s_.LAV<"LA_REFRMI">()};
        supervising = {s_.LAV<"LA_SUPR">(), s_.LAV<"LA_SUPRUPN">(), s_.LAV<"LA_SUPRLN">(), s_.LAV<"LA_SUPRFN">(),
                       s_.LAV<"LA_SUPRMI">()};
      }
      const auto fromClaim = [&](ProviderTexts& t) {
        t.LastName = claimRef.LastName;
        t.FirstName = claimRef.FirstName;
        t.MiddleInitial = claimRef.MiddleInitial;
        t.Id = claimRef.Id;
      };
      if (!s_.ansi) {
        if (a_.ListA) {
          if (referring.Id.empty()) fromClaim(referring);
        } else if (code == "00803" || a_.ListD) {
          if (referring.LastName.empty() && referring.Id.empty()) fromClaim(referring);
          if (ordering.Id.empty() || ordering.LastName.empty()) {
            ordering.Id = referring.Id;
            ordering.LastName = referring.LastName;
          }
        } else if (code == "00680") {
          if (referring.LastName.empty() && referring.Id.empty()) fromClaim(referring);
          if (!rendering_.found) {
            const TProviderInfoRecord& b = s_.claim.BillingProvider;
            rendering.LastName = b.LastName;
            rendering.FirstName = b.FirstName;
            rendering.MiddleInitial = std::string_view(b.MiddleName).substr(0, 1);
            rendering.Id = b.Upin;
          }
        } else if (code == "00870") {
          if (referring.LastName.empty() || referring.Id.empty()) fromClaim(referring);
          if (ordering.LastName.empty() || ordering.Id.empty()) fromClaim(ordering);
        }
      }
      if (s_.ansi && forceLegacy != "Y") {
        const prepcore::NpiReportingSwitches& sw = s_.run.m.Npi.Current();
        const bool mask = (sw.MaskRenderingLegacy && !blank(npi)) || (sw.PrimaryMaskWithoutNpi && blank(npi));
        if (mask && !forcedIn(s_, "1G")) {
          rendering.Id = {};
          upinQualifier = {};
        }
      }
      if (s_.ansi) {
        if (!supervising.LastName.empty() && supervising.SecondId.empty())
          supervising.SecondId = pod.Text("A_PSUPRID").empty() ? ther.Text("A_ATTPHYS") : pod.Text("A_PSUPRID");
      } else if (supervising.LastName.empty() && supervising.Id.empty() && supervising.SecondId.empty()) {
        supervising.SecondId = pod.Text("A_PSUPRID");
      }
      if (cmn.Read) {
        ordering.LastName = cmn.Text("D_ORDRLN");
        ordering.FirstName = cmn.Text("D_ORDRFN");
        ordering.MiddleInitial = cmn.Text("D_ORDRMI");
        ordering.Id = cmn.Text("D_ORDRUPN");
      }
      std::string_view contractType;
      std::string contractCode, contractVersion;
      bool contractAmount = false;
      const double obligated = s_.LANumber<"LA_OBLIGAC">();
      if (s_.CobIndicator() && s_.hasExtension && obligated != 0 && s_.ordinal < 2) {
        contractType = "09";
        contractAmount = true;
      } else if (contract) {
        contractType = "09";
        contractCode = contractId;
        if (s_.lob == "MCD" && s_.payer == "3900" && contractCode.size() > 2 &&
            InList(contractCode.substr(contractCode.size() - 2), "OT|CW|MC")) {
          contractVersion = contractCode.substr(contractCode.size() - 2);
          contractCode.erase(contractCode.size() - 2);
        }
      }

      r.Blank(33);
      for (const ProviderTexts* t : {&ordering, &referring, &rendering, &supervising})
        r.Text(t->LastName, 20).Text(t->FirstName, 12).Text(t->MiddleInitial, 1).Text(t->Id, 15);
      r.Text(supervising.SecondId, 15).Blank(41);
      if (s_.ansi) {
        r.Blank(4).Text(rendering.Id.empty() ? "" : upinQualifier, 2).Blank(4).Text(contractType, 2);
        if (contractAmount) WriteAmount(r, 10, obligated, s_.signLast);
        else r.Blank(10);
        r.Blank(8).Text(contractCode, 30).Blank(8).Text(contractVersion, 30).Text(organisation, 60);
        r.Text(rendering_.found ? p.LastName : "", 60).Text(rendering_.found ? p.FirstName : "", 35);
        r.Text(middleName, 25).Text(suffix, 10);
      }
      return std::array<double, 4>{};
    });
    ++s_.run.m.Claim.GroupF;
    return r;
  }

  FlatRecord fb2() {
    const AttachmentPart& cmn = attachment(kAttCmn);
    FlatRecord r("FB2");
    head(r, true);
    if (cmn.Read) {
      // A certificate's orderer joins the line's names as well: built every time.
      kept_.records[kKeptFb2].line = 0;
      fb2Fields(r, cmn);
    } else {
      LineInputs in;
      if (s_.lob == "MEB") in << s_.claim.Facility.State << s_.claim.Facility.Zip;
      if ((s_.code == "00150" || s_.code == "00650") && rendering_.found) {
        const TProviderInfoRecord& p = rendering_.info();
        in << p.Address1 << p.Address2 << p.City << p.State << p.Zip;
      }
      keptOrBuilt(r, kept_.records[kKeptFb2], in, false, [&] {
        fb2Fields(r, cmn);
        return std::array<double, 4>{};
      });
    }
    ++s_.run.m.Claim.GroupF;
    return r;
  }

  void fb2Fields(FlatRecord& r, const AttachmentPart& d) {
    std::string qualifier, a1, a2, city, state, zip;
    if (d.Read) {
      qualifier = "OD";
      a1 = d.Text("D_ORDRAD1");
      a2 = d.Text("D_ORDRAD2");
      city = d.Text("D_ORDRCTY");
      state = d.Text("D_ORDRST");
      zip = d.Text("D_ORDRZIP");
      if (s_.ansi && !d.Text("D_ORDRLN").empty()) {
        prepcore::RecNameList& names = s_.Line().Names;
        prepcore::TRecNameInfoRecord* e = prepcore::FindRecNameInfo(&names, "ORDL");
        if (e == nullptr) {
          names.push_back({});
          e = &names.back();
          e->Type = "ORDL";
          e->SequenceB = s_.Line().StoredLine;
        }
        e->EntityCode = "DK";
        e->EntityType = "1";
        e->LastName = d.Text("D_ORDRLN");
        e->FirstName = d.Text("D_ORDRFN");
        e->MiddleName = d.Text("D_ORDRMI");
        e->Address1 = a1;
        e->Address2 = a2;
        e->City = city;
        e->State = state;
        e->Zip = zip;
        prepcore::AddRecIdInfo(e->Ids, "ORDL", d.Text("D_ORDRUPN"), "", "");
        prepcore::AddRecIdInfo(e->Ids, "ORDL", d.Text("D_ORDRID"), "XX", "");
      }
    }
    if (s_.lob == "MEB") {
      state = s_.claim.Facility.State;
      zip = s_.claim.Facility.Zip;
    }
    if ((s_.code == "00150" || s_.code == "00650") && rendering_.found) {
      const TProviderInfoRecord& p = rendering_.info();
      a1 = p.Address1;
      a2 = p.Address2;
      city = p.City;
      state = p.State;
      zip = p.Zip;
    }
    r.Text(qualifier, 2).Text(a1, 30).Text(a2, 30).Text(city, 20).Text(state, 2);
    WriteZip(r, zip, s_.zeroFillZip);
    r.Blank(188);
  }

  void adjudications(prepcore::FlatRecordSink& out) {
    prepcore::LineSvdList& list = s_.Line().Adjudications;
    const int count = static_cast<int>(list.size());
    const double approved = s_.LANumber<"LA_APPROV">();
    FlatRecord r("FC0");
    head(r, false);
    WriteZeroPadded(r, count, 5);
    if (count > 0 && approved == 0) r.Text(std::string(11, 'Z'), 11);
    else WriteAmount(r, 11, approved, s_.signLast);
    for (const double v : {s_.LANumber<"LA_ALLOW">(), s_.LANumber<"LA_DEDUCT">(), s_.LANumber<"LA_COINS">(),
                           s_.LNumber<"L_PRIPAID">(), s_.LANumber<"LA_OBLIGAC">(), s_.LANumber<"LA_DISCC">(),
                           s_.LANumber<"LA_DISCO">()})
      WriteAmount(r, 11, v, s_.signLast);
    out.push_back(std::move(r));

    const auto hasAdjustment = [&](std::string_view group, std::string_view reason) {
      for (const auto& [key, svd] : list)
        for (const auto& [k, cas] : svd.Adjustments)
          if (cas.GroupCode == group && cas.ReasonCode == reason) return true;
      return false;
    };
    int number = 0;
    for (auto& [key, svd] : list) {
      ++number;
      FlatRecord fc1("FC1");
      head(fc1, false);
      const std::string& payerId = s_.claim.Writer.AnsiPayerIds[svd.PayerType == "S" ? 2 : 1];
      WriteZeroPadded(fc1, number, 5);
      fc1.Text(payerId, 30).Text(svd.Procedure, 48).Text(svd.ProcedureQualifier, 2);
      for (const std::string* m : {&svd.Modifier1, &svd.Modifier2, &svd.Modifier3, &svd.Modifier4}) fc1.Text(*m, 2);
      WriteAmount(fc1, 11, svd.PaidAmount, s_.signLast);
      WriteValue(fc1, 8, 3, svd.PaidUnits, s_.signLast);
      fc1.Text(svd.LineReference, 6).Text(YmdText(svd.PaidDate), 8).Text(svd.ProcedureDescription, 80);
      WriteAmount(fc1, 11, svd.PatientAmountOwed, s_.signLast);
      out.push_back(std::move(fc1));
      if (count == 1 && s_.hasExtension) {
        const double deductible = s_.LANumber<"LA_DEDUCT">(), coinsurance = s_.LANumber<"LA_COINS">();
        if (deductible != 0 && !hasAdjustment("PR", "1"))
          prepcore::AddEntryAfterLast(svd.Adjustments, prepcore::TCasInfoRecord{"PR", "1", deductible, 0});
        if (coinsurance != 0 && !hasAdjustment("PR", "2"))
          prepcore::AddEntryAfterLast(svd.Adjustments, prepcore::TCasInfoRecord{"PR", "2", coinsurance, 0});
      }
      std::vector<const prepcore::TCasInfoRecord*> entries;
      for (const auto& [k, cas] : svd.Adjustments) entries.push_back(&cas);
      const std::size_t records = entries.empty() ? 0 : prepcore::FixedEntryRecordCount(entries.size(), 10);
      for (std::size_t k = 0; k < records; ++k) {
        FlatRecord fc2("FC2");
        head(fc2, false);
        WriteCount(fc2, 5, number);
        WriteCount(fc2, 5, static_cast<std::int64_t>(k + 1));
        prepcore::WriteFixedEntries(
            fc2, entries.size(), k * 10, 10, 29,
            [&](FlatRecord& rec, std::size_t i) {
              const prepcore::TCasInfoRecord& e = *entries[i];
              rec.Text(e.GroupCode, 2).Text(e.ReasonCode, 5);
              WriteAmount(rec, 11, e.Amount, s_.signLast);
              WriteValue(rec, 8, 3, e.Units, s_.signLast);
            },
            [](FlatRecord& rec) { rec.Blank(7).Text(std::string(22, '0'), 22); });
        out.push_back(std::move(fc2));
      }
    }
  }

  FlatRecord fd0() {
    FlatRecord r("FD0");
    head(r, false);
    const AttachmentPart& d = attachment(kAttDental);
    const bool loaded = d.Read;
    if (!loaded) {
      r.Blank(281);
      if (s_.ansi) r.Blank(32);
      ++s_.run.m.Claim.GroupF;
      return r;
    }
    std::string prosthesis = d.Text("A_PLACSTAT");
    if (!s_.ansi) prosthesis = prosthesis == "I" ? "Y" : prosthesis == "R" ? "N" : "";
    const auto months = [&](const char* field) {
      const std::string v = d.Text(field);
      return v.empty() ? std::string() : ff::ZeroFillNumericText(v, 2).text;
    };
    std::string total = months("A_TREATTOT");
    if (s_.code == "DMA73" && total.empty() && d.Text("A_ORTHOIND") == "Y") total = "01";
    const bool stored = a_.AttachmentsConverted;
    r.Text(d.Text("A_TOOTHNUM"), 2).Text(d.Text("A_TOOTHSRF"), 5).Text(d.Text("A_TOOTHNM2"), 2);
    r.Text(d.Text("A_TOOTHSF2"), 5).Text(d.Text("A_TOOTHNM3"), 2).Text(d.Text("A_TOOTHSF3"), 5);
    r.Text(d.Text("A_TOOTHNM4"), 2).Text(d.Text("A_TOOTHSF4"), 5).Text(prosthesis, 1);
    WriteDate(r, d.Text("A_PRIPLCDT"));
    r.Blank(9).Text(d.Text("A_ORTHOIND"), 1).Text(total, 2);
    WriteDate(r, d.Text("A_APPLNCDT"));
    r.Blank(18);
    WriteDate(r, d.Text("A_REPLCMDT"));
    r.Text(months("A_TREATREM"), 2).Blank(134);
    r.Text(ff::ConvertOralCavityCode(d.Text("A_QUADRANT"), s_.ansi, stored), 2).Blank(60);
    if (s_.ansi) {
      for (const char* q : {"A_QUADRNT2", "A_QUADRNT3", "A_QUADRNT4", "A_QUADRNT5"}) r.Text(d.Text(q), 2);
      for (const char* date : {"A_PRIESTDT", "A_TRTSTRDT", "A_TRTCMPDT"}) WriteDate(r, d.Text(date));
    }
    ++s_.run.m.Claim.GroupF;
    return r;
  }

  // At a claim's first line: the bytes of its extension rows, and its
  // inputs of the kept records; those kept for other inputs are dropped.
  void startClaim() {
    findExtensionSpan(s_);
    const prepcore::NpiReportingSwitches& npi = s_.run.m.Npi.Current();
    LineInputs in;
    in << s_.code << s_.lob << s_.payer << s_.versionNational;
    in.Flag(s_.ansi).Flag(s_.signLast).Flag(s_.v5010).Flag(s_.zeroFillZip).Flag(s_.CobIndicator());
    in.Number(s_.ordinal) << a_.ForceLineOrdering << a_.FlagsBefore << a_.FlagsAfter;
    in.Flag(a_.AttachmentsConverted).Flag(a_.HgbResultTenths).Flag(a_.CreatineResultTenths);
    in.Flag(npi.MaskRenderingLegacy).Flag(npi.PrimaryMaskWithoutNpi) << npi.LegacyIdHandling;
    if (in.SameAs(kept_.claimInputs) && !kept_.layoutChanged) return;
    for (KeptLineRecord& r : kept_.records) r.line = 0;
    kept_.extensionLine = 0;
  }

  RecordScope& s_;
  const LineAnswers& a_;
  LineSwitches& sw_;
  int n_;
  Rendering rendering_;
  // The line's modifiers as stored, read in place: FA0 and FB0 take them.
  std::array<std::string_view, 4> modifiers_;
  const LineHead itemHead_;
  KeptLineRecords& kept_;
};

}  // namespace

void WriteLineHead(FlatRecord& r, const RecordScope& s, bool itemValue) {
  const bool pcnValue = itemValue && !s.ansi && (s.code == "00680" || s.code == "00870");
  if (s.line >= 0 && s.line < 100) {
    // The line's two digits, as the count and as LinePosition, without a
    // call or a text of their own.
    const char digits[2] = {static_cast<char>('0' + s.line / 10), static_cast<char>('0' + s.line % 10)};
    const std::string_view position(digits, 2);
    r.Texts({{position, 2}, {s.pcn, 17}, {pcnValue ? std::string_view(s.pcn) : position, 17}});
    return;
  }
  WriteCutCount(r, 2, s.line);
  r.Text(s.pcn, 17);
  if (pcnValue) r.Text(s.pcn, 17);
  else r.Text(LinePosition(s.line), 17);
}

namespace {

// The fields of the line and extension rows the switches read, told blank
// at once: found once per binding of the scope's fields. Most lines have
// none of them.
struct SwitchFields {
  const void* fields = nullptr;
  DATA4 lines = 0, extensions = 0;
  StoredRuns line, extension;
  bool narrativeInRuns = false;
};

const SwitchFields& switchFields(const RecordScope& s) {
  thread_local SwitchFields kept;
  const DATA4 lines = s.run.tables.Lines.data(), extensions = s.run.tables.Extensions.data();
  if (kept.fields == &s.fields && kept.lines == lines && kept.extensions == extensions && lines != 0) return kept;
  kept.fields = &s.fields;
  kept.lines = lines;
  kept.extensions = extensions;
  const auto& l = s.fields.Lines;
  const auto& x = s.fields.Extensions;
  const prepcore::BoundField* const line[] = {&l.Get<"L_PURSVC">(), &l.Get<"L_EPSDT">(), &l.Get<"L_FAMILY">(),
                                              &l.Get<"L_PRIPAID">()};
  kept.line.Find(line);
  const prepcore::BoundField& narrative = x.Get<"LA_NRTV">();
  // The narrative, a memo at some sites, joins the others only when it is
  // held in the row.
  kept.narrativeInRuns = !narrative.Has() || !narrative.StoredBytes().empty();
  const prepcore::BoundField* const extension[] = {
      &x.Get<"LA_ORDR">(),   &x.Get<"LA_ORDRST">(),  &x.Get<"LA_ALLOW">(),   &x.Get<"LA_DEDUCT">(),
      &x.Get<"LA_COINS">(),  &x.Get<"LA_NDCODE">(),  &x.Get<"LA_NDCTP">(),   &x.Get<"LA_NDUNITS">(),
      &x.Get<"LA_DRUGSUP">(), &x.Get<"LA_ORDRUPN">(), &x.Get<"LA_ORDRLN">(), &x.Get<"LA_REFR">(),
      &x.Get<"LA_REFRUPN">(), &x.Get<"LA_REFRLN">(), &x.Get<"LA_SUPR">(),    &x.Get<"LA_SUPRUPN">(),
      &x.Get<"LA_SUPRLN">(), kept.narrativeInRuns ? &narrative : &x.Get<"LA_ORDR">()};
  kept.extension.Find(extension);
  return kept;
}

}  // namespace

LineSwitches SetLineSwitches(RecordScope& s) {
  LineSwitches sw;
  const LineAnswers& a = s.Lines();
  const int n = s.line;
  const bool ext = s.hasExtension;
  // The line's fields below all blank: each reads as empty text and 0, and
  // none settles a record.
  // Told when a switch is not settled otherwise (ANSI output settles them).
  const SwitchFields& blank = switchFields(s);
  // 0 not told yet, 1 blank, 2 not.
  int extensionState = ext ? 0 : 1;
  const auto extensionBlank = [&] {
    if (extensionState == 0) extensionState = blank.extension.AllBlank() ? 1 : 2;
    return extensionState == 1;
  };
  if (s.ansi) {
    sw.Fb0 = true;
  } else if (blank.line.AllBlank() && extensionBlank()) {
    sw.Fb0 = false;
  } else if (s.LV<"L_PURSVC">() == "Y" || !s.LV<"L_EPSDT">().empty() || !s.LV<"L_FAMILY">().empty() ||
             (ext && (!s.LAV<"LA_ORDR">().empty() || !s.LAV<"LA_ORDRST">().empty())) || s.LNumber<"L_PRIPAID">() != 0) {
    sw.Fb0 = true;
  } else if (ext) {
    sw.Fb0 = s.LANumber<"LA_ALLOW">() != 0 || s.LANumber<"LA_DEDUCT">() != 0 || s.LANumber<"LA_COINS">() != 0 ||
             (s.LANumber<"LA_OBLIGAC">() == 0 && s.LANumber<"LA_DISCC">() == 0 && s.LANumber<"LA_DISCO">() == 0 &&
              (!s.LAV<"LA_NDCODE">().empty() || !s.LAV<"LA_NDCTP">().empty() || s.LANumber<"LA_NDUNITS">() != 0 ||
               s.LANumber<"LA_DRUGSUP">() != 0));
  }
  const bool cmn = s.HasAttachment(kAttCmn, n);
  // The line's providers are read only when nothing else settles the record.
  const auto lineProviders = [&] {
    if (extensionBlank()) return false;
    for (const std::string_view f :
         {s.LAV<"LA_ORDR">(), s.LAV<"LA_ORDRUPN">(), s.LAV<"LA_ORDRLN">(), s.LAV<"LA_REFR">(), s.LAV<"LA_REFRUPN">(),
          s.LAV<"LA_REFRLN">(), s.LAV<"LA_SUPR">(), s.LAV<"LA_SUPRUPN">(), s.LAV<"LA_SUPRLN">()})
      if (!f.empty()) return true;
    return false;
  };
  sw.Fb1 = s.ansi || a.ListA || s.code == "00820" || s.lob == "MEB" || cmn || lineProviders();
  sw.Fb2 = s.ansi || s.lob == "MEB" || cmn;
  sw.Fd0 = s.LineHeaderFields().dental || s.HasAttachment(kAttDental, n);
  sw.Ga0 = s.HasAttachment(kAttAmbulance, n);
  sw.Gc0 = s.HasAttachment(kAttChiropractic, n);
  if (cmn) {
    if (const AttachmentPart& d = s.LinePart(kAttCmn); d.Read) {
      const std::string& form = d.Text("D_CERTFORM");
      if (form == "OXYG") sw.Gx0 = sw.Gx2 = true;
      else if (!form.empty()) sw.Gu0 = true;
    }
  }
  bool& narrative = s.claim.Writer.NarrativeSwitch;
  if (!narrative) {
    const auto any = [&](std::initializer_list<int> kinds) {
      for (int k : kinds)
        if (s.HasAttachment(k, n)) return true;
      return false;
    };
    // Read unless it is known blank already.
    const bool noNarrative = blank.narrativeInRuns && extensionState == 1;
    if (!noNarrative && !common::TrimView(s.LAV<"LA_NRTV">()).empty()) narrative = true;
    else if (a.ListB) narrative = any({kAttFlu, kAttCataract});
    else if (s.code == "00803" || s.code == "00870") narrative = any({kAttCataract, kAttTherapy});
    else if (s.code == "00680") narrative = any({kAttCataract, kAttAmbulance, kAttTherapy});
    else if (a.ListD) narrative = any({kAttCataract, kAttTherapy, kAttVision});
    else narrative = any({kAttFlu, kAttCataract});
  }
  return sw;
}

void BuildServiceLineRecords(RecordScope& scope, LineSwitches& switches, prepcore::FlatRecordSink out) {
  ServiceLine(scope, switches).Build(out);
}

}  // namespace profprepare
