#include "libs/profprepare/attachment_data.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"

namespace profprepare {

namespace {

enum class Kind { Text, Date, Int, Float, Memo, PatientCount, Npi };

struct FieldDef {
  const char* name;
  Kind kind = Kind::Text;
  std::array<int, 4> widths{};  // memo fields
  const char* fallback = nullptr;  // memo read when the table lacks `name`
  bool blanksWhenMissing = false;  // a table without the memo gives the first width in blanks
  const char* group = nullptr;     // the whole group is empty when the table lacks this field
};

constexpr FieldDef T(const char* n) { return {n}; }
constexpr FieldDef D(const char* n) { return {n, Kind::Date}; }
constexpr FieldDef I(const char* n) { return {n, Kind::Int}; }
constexpr FieldDef F(const char* n) { return {n, Kind::Float}; }
constexpr FieldDef G(const char* n, const char* group) { return {n, Kind::Text, {}, nullptr, false, group}; }
constexpr FieldDef GD(const char* n, const char* group) { return {n, Kind::Date, {}, nullptr, false, group}; }

const FieldDef kAmb[] = {
    T("A_AMB_FLG1"), T("A_AMB_FLG2"), T("A_TRANSTYP"), T("A_TRANSCDE"), T("A_STRETCH"), T("A_BEDBFR"),
    T("A_BEDAFT"), T("A_BEDDUR"), T("A_SHOCK"), T("A_EMERSIT"), T("A_PHYSREST"), T("A_VISHEM"), T("A_SERVAVL"),
    T("A_MEDNEC"), T("A_HOSPADM"), T("A_PATDISCH"), T("A_PATADMIT"), T("A_EKGUPIN"), T("A_PATWGHT"), T("A_MILES"),
    T("A_TIMERUN"), T("A_EMTLNM"), T("A_EMTFNM"), T("A_EMTMI"), {"A_PATCNT", Kind::PatientCount},
    {"A_ORIGNAR", Kind::Memo, {40}}, {"A_DESTNAR", Kind::Memo, {40}}, T("A_AMBPUAD1"), T("A_AMBPUAD2"),
    T("A_AMBPUCTY"), T("A_AMBPUST"), T("A_AMBPUZIP"), T("A_AMBPUCNT"), T("A_AMBDOLOC"), T("A_AMBDOAD1"),
    T("A_AMBDOAD2"), T("A_AMBDOCTY"), T("A_AMBDOST"), T("A_AMBDOZIP"), T("A_AMBDOCNT"),
    {"A_TRIPDSC", Kind::Memo, {40, 40}, "A_TRIPNAR"}, {"A_STRCDSC", Kind::Memo, {40, 40}, "A_STRCNAR"}};
const FieldDef kCli[] = {T("A_CLI_FLG1"), T("A_CLI_FLG2"), T("A_CLIAIDNO")};
const FieldDef kPod[] = {T("A_POD_FLG1"), T("A_POD_FLG2"), D("A_LASTSEEN"), T("A_CLASFIND"), T("A_SRVCOND"),
                          T("A_PODDOC"), T("A_SRVCOND2"), T("A_THERIND"), T("A_THERTYP"), T("A_PSUPRIND"),
                          T("A_PSUPRID")};
const FieldDef kChi[] = {T("A_CHI_FLG1"), T("A_CHI_FLG2"), D("A_INITTRDT"), D("A_LSTXRYDT"), T("A_XRAYIND"),
                          T("A_NUMSER1"), T("A_NUMSER2"), T("A_SUBLXLEV"), T("A_TRTMOYR"), T("A_TRTMONTH"),
                          T("A_NATURCND"), D("A_MANFSTDT"), T("A_COMPLIND"),
                          {"A_CHIRDSC", Kind::Memo, {40, 40, 40, 40}, "A_CHIDESC"}};
const FieldDef kMam[] = {T("A_MAM_FLG1"), T("A_MAM_FLG2"), T("A_MAMCERT")};
const FieldDef kEpo[] = {T("A_EPO_FLG1"), T("A_EPO_FLG2"), D("A_HGBHCTDT"), F("A_HGBRSLT"), F("A_HCTRSLT"),
                          I("A_EPOPATWT"), I("A_DOSAGE"), D("A_CREADT"), F("A_CREARSLT")};
const FieldDef kLpt[] = {T("A_LPT_FLG1"), T("A_LPT_FLG2"), T("A_ATTPHYS"), D("A_PTLASTDT"), T("A_PLANFILE"),
                          D("A_PLANDATE")};
const FieldDef kFlu[] = {T("A_FLU_FLG1"), T("A_FLU_FLG2"), T("A_FLUSHOT"), T("A_FLUDOC"),
                          {"A_FLUNARR", Kind::Memo, {281}, nullptr, true}};
const FieldDef kCat[] = {T("A_CAT_FLG1"), T("A_CAT_FLG2"), {"A_CATNARR", Kind::Memo, {80}, nullptr, true}};
const FieldDef kHsp[] = {T("A_HSP_FLG1"), T("A_HSP_FLG2")};
const FieldDef kCpo[] = {T("A_CPO_FLG1"), T("A_CPO_FLG2")};
const FieldDef kDen[] = {
    T("A_DEN_FLG1"), T("A_DEN_FLG2"), T("A_TOOTHNUM"), T("A_TOOTHSRF"), G("A_TOOTHNM2", "A_TOOTHNM2"),
    G("A_TOOTHSF2", "A_TOOTHNM2"), G("A_TOOTHNM3", "A_TOOTHNM2"), G("A_TOOTHSF3", "A_TOOTHNM2"),
    G("A_TOOTHNM4", "A_TOOTHNM2"), G("A_TOOTHSF4", "A_TOOTHNM2"), T("A_QUADRANT"), G("A_QUADRNT2", "A_QUADRNT2"),
    G("A_QUADRNT3", "A_QUADRNT2"), G("A_QUADRNT4", "A_QUADRNT2"), G("A_QUADRNT5", "A_QUADRNT2"), T("A_ORTHOIND"),
    G("A_TREATTOT", "A_TREATTOT"), G("A_TREATREM", "A_TREATTOT"), G("A_PLACSTAT", "A_TREATTOT"),
    GD("A_PRIPLCDT", "A_TREATTOT"), GD("A_PRIESTDT", "A_TREATTOT"), GD("A_TRTSTRDT", "A_TREATTOT"),
    GD("A_TRTCMPDT", "A_TREATTOT"), GD("A_APPLNCDT", "A_TREATTOT"), GD("A_REPLCMDT", "A_TREATTOT")};
const FieldDef kEye[] = {T("A_EYE_FLG1"), T("A_EYE_FLG2"), {"A_EYECOMM", Kind::Memo, {50, 50, 50, 50}, nullptr, true},
                          T("A_EYEREPL"), T("A_NEWRTSPH"), T("A_NEWRTCYL"), T("A_NEWRTAD1"), T("A_NEWRTAD2"),
                          T("A_NEWLTSPH"), T("A_NEWLTCYL"), T("A_NEWLTAD1"), T("A_NEWLTAD2"), T("A_OLDRTSPH"),
                          T("A_OLDRTCYL"), T("A_OLDRTAD1"), T("A_OLDRTAD2"), T("A_OLDLTSPH"), T("A_OLDLTCYL"),
                          T("A_OLDLTAD1"), T("A_OLDLTAD2")};

std::vector<FieldDef> cmnFields() {
  std::vector<FieldDef> f = {T("D_CMN_FLG1"), T("D_CMN_FLG2"), T("D_CMNTYPE"), {"D_ORDRID", Kind::Npi},
                              T("D_ORDRUPN"), T("D_ORDRLN"), T("D_ORDRFN"), T("D_ORDRMI"), T("D_ORDRSX"),
                              T("D_ORDRAD1"), T("D_ORDRAD2"), T("D_ORDRCTY"), T("D_ORDRST"), T("D_ORDRZIP"),
                              T("D_ORDRPHN"), T("D_CERTTYP"), T("D_WARRPLY"), T("D_WARLEN"), T("D_WARTYPE"),
                              I("D_PATHGHT"), I("D_PATWGHT"), D("D_LASTEXAM"), D("D_INITDT"), D("D_RECRTDT"),
                              I("D_LENGNEED"), T("D_REPLACE"), D("D_CRTSGNDT"), T("D_CRTONFIL"), T("D_CERTFORM")};
  static std::vector<std::string> names;  // the generated names, alive for the program
  if (names.empty()) {
    char n[32];  // room for any int the compiler may assume
    const auto series = [&](const char* stem, int count) {
      for (int i = 1; i <= count; ++i) {
        std::snprintf(n, sizeof n, "%s%02d", stem, i);
        names.emplace_back(n);
      }
    };
    series("D_RAL01N", 24);
    series("D_RAL05N", 3);
    series("D_RDL08N", 4);
    series("D_RAL20N", 3);
    series("D_RAL60N", 1);
    series("D_RNL01N", 3);
    series("D_RNL04N", 7);
    series("D_RPL04N", 3);
  }
  for (const std::string& name : names) {
    Kind kind = Kind::Text;
    if (name.starts_with("D_RDL")) kind = Kind::Date;
    if (name.starts_with("D_RNL")) kind = Kind::Int;
    if (name.starts_with("D_RPL")) kind = Kind::Float;
    f.push_back({name.c_str(), kind});
  }
  for (const FieldDef& s :
       {T("D_OSYSTYP"), T("D_OEQPTYP1"), T("D_OEQPTYP2"), D("D_OEVALDT"), T("D_OFLOWRT"), T("D_OFRQUSE"),
        T("D_ODURATN"), F("D_OABLGAS4"), F("D_OOXMTRY4"), D("D_OTESTDT4"), T("D_OINPTIND"), F("D_OABLDGAS"),
        F("D_OOXIMTRY"), D("D_OTESTDT"), T("D_OOXIENTY"), T("D_OTSTCOND"), T("D_OCLNFND1"), T("D_OCLNFND2"),
        T("D_OCLNFND3"), T("D_OPFLOWRT"), T("D_ODLVRSYS"), T("D_OTFAD1"), T("D_OTFAD2"), T("D_OTFCTY"), T("D_OTFST"),
        T("D_OTFZIP")})
    f.push_back(s);
  return f;
}

std::span<const FieldDef> partFields(int kind) {
  static const std::vector<FieldDef> cmn = cmnFields();
  switch (kind) {
    case kAttAmbulance: return kAmb;
    case kAttClia: return kCli;
    case kAttPodiatry: return kPod;
    case kAttChiropractic: return kChi;
    case kAttMammography: return kMam;
    case kAttEpo: return kEpo;
    case kAttTherapy: return kLpt;
    case kAttFlu: return kFlu;
    case kAttCataract: return kCat;
    case kAttHospice: return kHsp;
    case kAttCarePlan: return kCpo;
    case kAttDental: return kDen;
    case kAttVision: return kEye;
    default: return cmn;
  }
}

void layOut(std::string& to, std::string_view text, const std::array<int, 4>& w) {
  // An empty memo lays out as its first field's blanks, in the storage the
  // line before left.
  if (text.empty()) to.assign(static_cast<std::size_t>(std::max(w[0], 0)), ' ');
  else to = common::flatfile::SplitMemoIntoFields(text, w[0], w[1], w[2], w[3], 0, 0, 0, 0);
}

// A field with its names measured once: a part reads them all on every
// line that has it.
struct NamedField {
  const FieldDef* def;
  std::string_view name, group, fallback;
};

// A kind's fields in the order of their names, so a part's map is built
// from its end without a search per field.
std::span<const NamedField> partFieldsByName(int kind) {
  static const auto sorted = [] {
    const auto view = [](const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); };
    std::array<std::vector<NamedField>, kAttachmentKinds> byKind;
    for (int k = 0; k < kAttachmentKinds; ++k) {
      std::vector<NamedField>& fields = byKind[static_cast<std::size_t>(k)];
      for (const FieldDef& def : partFields(k)) fields.push_back({&def, def.name, view(def.group), view(def.fallback)});
      std::stable_sort(fields.begin(), fields.end(),
                       [](const NamedField& a, const NamedField& b) { return a.name < b.name; });
    }
    return byKind;
  }();
  return sorted[static_cast<std::size_t>(kind)];
}

// The names of partFieldsByName, in one list for a kind.
std::span<const std::string_view> partNames(int kind) {
  static const auto names = [] {
    std::array<std::vector<std::string_view>, kAttachmentKinds> byKind;
    for (int k = 0; k < kAttachmentKinds; ++k)
      for (const NamedField& field : partFieldsByName(k)) byKind[static_cast<std::size_t>(k)].push_back(field.name);
    return byKind;
  }();
  return names[static_cast<std::size_t>(kind)];
}

// A kind's fields bound in one table, found by name once: a part is read
// on every line that has it.
struct BoundPart {
  // All a read of the field looks at, in one place.
  struct Field {
    prepcore::BoundField value, fallback;
    std::string_view name;
    const FieldDef* def = nullptr;
    Kind kind = Kind::Text;
    bool groupMissing = false;
  };
  DATA4 data = 0;
  std::vector<Field> fields;  // in the order of partFieldsByName
  // Counted at each binding: a part read by an earlier one reads anew.
  std::uint64_t binding = 0;
  // The fields' stored bytes; the fields whose text lies outside the
  // record (memos), by their place in `fields`, are read every time.
  StoredRuns runs;
  std::vector<std::size_t> outside;
};

// The runs of the stored bytes that the part's fields read.
void findRuns(BoundPart& part) {
  std::vector<const prepcore::BoundField*> stored;
  part.outside.clear();
  for (std::size_t i = 0; i < part.fields.size(); ++i) {
    const BoundPart::Field& f = part.fields[i];
    bool out = false;
    for (const prepcore::BoundField* b : {&f.value, &f.fallback}) {
      if (!b->Has()) continue;
      if (b->StoredBytes().empty()) out = true;
      else stored.push_back(b);
    }
    if (out) part.outside.push_back(i);
  }
  part.runs.Find(stored);
}

const BoundPart& boundPart(const prepcore::BoundTable& table, int kind) {
  // A handle is never handed out again once its table is closed.
  thread_local std::array<BoundPart, kAttachmentKinds> parts;
  BoundPart& part = parts[static_cast<std::size_t>(kind)];
  if (part.data == table.data() && part.data != 0) return part;
  part.data = table.data();
  ++part.binding;
  part.fields.clear();
  for (const NamedField& field : partFieldsByName(kind))
    part.fields.push_back({table.Bind(field.name),
                           field.fallback.empty() ? prepcore::BoundField() : table.Bind(field.fallback), field.name,
                           field.def, field.def->kind, !field.group.empty() && !table.Has(field.group)});
  findRuns(part);
  return part;
}

[[gnu::always_inline]] inline void readField(const BoundPart::Field& field, AttachmentValue& value) {
  const FieldDef& def = *field.def;
  if (field.groupMissing) {
    value.Text.clear();
    return;
  }
  switch (field.kind) {
    case Kind::Text: {
      // Mostly blank, as the line before left it: nothing to copy.
      const std::string_view text = field.value.TextView();
      if (!text.empty() || !value.Text.empty()) prepcore::KeepText(value.Text, text);
      break;
    }
    case Kind::Date: value.Text = common::flatfile::FormatDateOrBlank(field.value.TextView(), 8); break;
    case Kind::Int:
    case Kind::Float:
      value.Text.clear();
      value.Number = field.value.Number();
      if (field.kind == Kind::Int) value.Number = static_cast<double>(static_cast<long long>(value.Number));
      break;
    case Kind::PatientCount: {
      // Fewer than ten digits, above 0; 1 otherwise.
      const std::string_view text = field.value.TextView();
      long long count = 0;
      bool whole = !text.empty() && text.size() < 10;
      for (std::size_t i = 0; whole && i < text.size(); ++i) {
        whole = text[i] >= '0' && text[i] <= '9';
        count = count * 10 + (text[i] - '0');
      }
      if (!whole || count <= 0) count = 1;
      value.Number = static_cast<double>(count);
      char digits[10];
      const auto [end, error] = std::to_chars(digits, digits + sizeof digits, count);
      prepcore::KeepText(value.Text, {digits, static_cast<std::size_t>(end - digits)});
      break;
    }
    case Kind::Npi: {
      const std::string_view text = field.value.TextView();
      prepcore::KeepText(value.Text, common::IsValidNPI(text) ? text : std::string_view());
      break;
    }
    case Kind::Memo:
      if (field.value.Has())
        layOut(value.Text, field.value.TextView(), def.widths);
      else if (field.fallback.Has())
        layOut(value.Text, field.fallback.TextView(), def.widths);
      else if (def.blanksWhenMissing)
        value.Text.assign(static_cast<std::size_t>(def.widths[0]), ' ');
      else
        value.Text.clear();
      break;
  }
}

void readPart(const prepcore::BoundTable& table, int kind, AttachmentPart& part) {
  const BoundPart& boundFields = boundPart(table, kind);
  const std::vector<BoundPart::Field>& bound = boundFields.fields;
  const std::span<const std::string_view> names = partNames(kind);
  AttachmentPart::Source& source = part.ReadFrom;
  // A part read last by the same fields from the same stored bytes holds
  // what they read, but for the texts kept outside the record.
  const bool sameReader =
      source.fields == &boundFields && source.binding == boundFields.binding && part.Fields.HoldsAll(names);
  // Taken either way, for the next read.
  const bool sameBytes = boundFields.runs.SameAs(source.bytes);
  thread_local std::uint64_t reads = 0;
  part.Read = true;
  if (sameReader && sameBytes) {
    for (const std::size_t i : boundFields.outside)
      readField(bound[i], part.Fields.ValueAt(i));
    if (!boundFields.outside.empty()) source.read = ++reads;
    return;
  }
  source.fields = nullptr;
  source.read = ++reads;
  // Each number blanked, each text as the line before left it.
  const std::span<AttachmentFields::Entry> entries = part.Fields.RefillAll(names);
  if (entries.size() == bound.size()) {
    for (std::size_t i = 0; i < bound.size(); ++i) readField(bound[i], entries[i].second);
    if (part.Fields.HoldsAll(names)) {
      source.fields = &boundFields;
      source.binding = boundFields.binding;
    }
    return;
  }
  // A name given twice has its value given again.
  std::size_t filled = 0;
  for (const BoundPart::Field& field : bound) readField(field, part.Fields.RefillInOrder(filled, field.name));
  part.Fields.Cut(filled);
}

const char* const kFlagFields[kAttachmentKinds] = {"L_ATT_AMB", "L_ATT_CLI", "L_ATT_POD", "L_ATT_CHI", "L_ATT_MAM",
                                                   "L_ATT_EPO", "L_ATT_LPT", "L_ATT_FLU", "L_ATT_CAT", "L_ATT_HSP",
                                                   "",          "L_ATT_DEN", "L_ATT_EYE", "L_ATT_CPO"};

}  // namespace

const char* AttachmentFlagField(int kind) { return kFlagFields[kind]; }

std::vector<AttachmentFields::Entry>::const_iterator AttachmentFields::lowerBound(std::string_view name) const {
  return std::lower_bound(entries_.begin(), entries_.end(), name,
                          [](const Entry& e, std::string_view n) { return std::string_view(e.first) < n; });
}

const AttachmentValue* AttachmentFields::find(std::string_view name) const {
  // Most kinds are absent from a line: their parts hold nothing to look at.
  if (entries_.empty()) return nullptr;
  // The writers ask by literal name, and a kind's part holds its names in
  // one order line after line: where a name was last found is tried first.
  struct Recent {
    const char* at = nullptr;
    std::size_t index = 0;
  };
  thread_local std::array<Recent, 512> recent{};
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data()));
  Recent& slot = recent[static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 55)];
  if (slot.at == name.data() && slot.index < entries_.size()) {
    // The same literal as the kind's own name, mostly: merged by the linker.
    const std::string_view held = entries_[slot.index].first;
    if (held.size() == name.size() && (held.data() == name.data() || held == name)) return &entries_[slot.index].second;
  }
  const auto at = lowerBound(name);
  if (at == entries_.end() || at->first != name) return nullptr;
  slot = {name.data(), static_cast<std::size_t>(at - entries_.begin())};
  return &at->second;
}

const AttachmentValue* AttachmentFields::findKeeping(std::string_view name, std::atomic<std::size_t>& last) const {
  const auto at = lowerBound(name);
  if (at == entries_.end() || at->first != name) return nullptr;
  last.store(static_cast<std::size_t>(at - entries_.begin()), std::memory_order_relaxed);
  return &at->second;
}

std::span<AttachmentFields::Entry> AttachmentFields::RefillAll(std::span<const std::string_view> names) {
  if (refilledFrom_ == names.data() && entries_.size() == names.size()) {
    for (Entry& entry : entries_) entry.second.Number = 0;
    return entries_;
  }
  std::size_t filled = 0;
  for (const std::string_view name : names) RefillInOrder(filled, name);
  Cut(filled);
  if (entries_.size() == names.size()) refilledFrom_ = names.data();
  return entries_;
}

AttachmentValue& AttachmentFields::operator[](std::string_view name) {
  refilledFrom_ = nullptr;
  const auto at = lowerBound(name);
  const auto index = static_cast<std::size_t>(at - entries_.begin());
  if (at == entries_.end() || at->first != name)
    entries_.emplace(entries_.begin() + static_cast<std::ptrdiff_t>(index), keptName(name), AttachmentValue());
  return entries_[index].second;
}

std::string_view AttachmentFields::keptName(std::string_view name) {
  // Few names come this way: each is kept once, in a node that never moves.
  static std::mutex guard;
  static std::set<std::string, std::less<>> names;
  const std::lock_guard<std::mutex> lock(guard);
  auto at = names.find(name);
  if (at == names.end()) at = names.emplace(name).first;
  return *at;
}

AttachmentValue& AttachmentFields::refillInOrder(std::size_t& filled, std::string_view name) {
  // The entry in place, holding the very name, was taken by RefillInOrder
  // (no entry's name repeats the one before it).
  AttachmentValue* value = nullptr;
  if (filled > 0 && entries_[filled - 1].first == name) {
    value = &entries_[filled - 1].second;
  } else {
    Cut(filled);
    ++filled;
    return entries_.emplace_back(name, AttachmentValue()).second;
  }
  value->Number = 0;
  return *value;
}

void AttachmentFields::Cut(std::size_t filled) {
  refilledFrom_ = nullptr;
  if (filled < entries_.size()) entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(filled), entries_.end());
}

const std::string AttachmentPart::kNoText;

const std::string& AttachmentPart::textOf(std::string_view field) const {
  const AttachmentValue* found = Fields.find(field);
  return found != nullptr ? found->Text : kNoText;
}

double AttachmentPart::numberOf(std::string_view field) const {
  const AttachmentValue* found = Fields.find(field);
  return found != nullptr ? found->Number : 0.0;
}

bool ClaimAttachments::lineIncluded(int kind, const TLineInfo& line) const {
  char key[32];
  std::snprintf(key, sizeof key, "%-3.*s %-5s %s C   ", static_cast<int>(lob_.size()), lob_.data(), line.Procedure.c_str(),
                AttachmentKindName(kind));
  const auto& triggers = triggers_.Triggers();
  auto [first, last] = triggers.equal_range(key);
  if (first == last) {
    // The list's own lookup ignores case; its walk then takes exact texts.
    for (auto it = triggers.begin(); it != triggers.end(); ++it)
      if (common::CompareTextAscii(it->first, key) == 0) {
        first = it;
        last = std::next(it);
        break;
      }
  }
  bool included = false;
  for (auto it = first; it != last; ++it) {
    const std::string modifier = common::Trim(it->second.Code);
    // An empty modifier matches a line's empty modifier slot: with the
    // exclusion mark it excludes every line with fewer than four modifiers.
    bool match = false;
    for (std::size_t at = 0; at < 8 && !match; at += 2)
      if (common::Trim(line.Modifiers.substr(std::min(at, line.Modifiers.size()), 2)) == modifier) match = true;
    if (match && it->second.Negated) return false;
    if (!included && (modifier.empty() || match)) included = true;
  }
  return included;
}

namespace {

// A flag of one character, compared in place.
bool isFlag(const std::string& flag, char value) { return flag.size() == 1 && flag[0] == value; }

}  // namespace

int ClaimAttachments::FindClaimAttachmentLine(int kind, int wantedLine) const {
  if (!claim_.HasLine(1) || !isFlag(claim_.Line(1).AttachmentFlags[static_cast<std::size_t>(kind)], 'C')) return 0;
  for (int n = 1; claim_.HasLine(n); ++n) {
    const TLineInfo& line = claim_.Line(n);
    if (!line.NarrativeFlag.empty()) continue;
    if (lineIncluded(kind, line) && (wantedLine == 0 || wantedLine == n)) return n;
  }
  return 0;
}

int ClaimAttachments::FindLineAttachmentLine(int kind, int line) const {
  const auto k = static_cast<std::size_t>(kind);
  if (line >= 1 && line <= kMaxClaimLines)
    return claim_.HasLine(line) && isFlag(claim_.Line(line).AttachmentFlags[k], 'L') ? line : 0;
  if (line < 1)
    for (int n = 1; claim_.HasLine(n); ++n)
      if (!claim_.Line(n).AttachmentFlags[k].empty()) return n;
  return 0;
}

int ClaimAttachments::GetAttachmentLine(int kind, int line) const {
  // Line 1 tells a claim-level kind, without the call.
  if (claim_.HasLine(1) && isFlag(claim_.Line(1).AttachmentFlags[static_cast<std::size_t>(kind)], 'C'))
    if (const int b = FindClaimAttachmentLine(kind, 0); b > 0) return line == 0 || line == b ? 1 : 0;
  // Mostly a line's own flag.
  if (line >= 1 && line <= kMaxClaimLines) {
    const bool flagged =
        claim_.HasLine(line) && isFlag(claim_.Line(line).AttachmentFlags[static_cast<std::size_t>(kind)], 'L');
    return flagged ? line : 0;
  }
  return FindLineAttachmentLine(kind, line);
}

void ClaimAttachments::GetAttachmentLines(int line, std::array<int, kAttachmentKinds>& lines) const {
  std::array<int, kAttachmentKinds> claimLevel;
  claimLevel.fill(-1);
  GetAttachmentLines(line, (1u << kAttachmentKinds) - 1, claimLevel, lines);
}

void ClaimAttachments::GetAttachmentLines(int line, std::uint32_t kinds, std::array<int, kAttachmentKinds>& claimLevel,
                                          std::array<int, kAttachmentKinds>& lines) const {
  lines.fill(0);
  const bool first = claim_.HasLine(1), own = claim_.HasLine(line);
  for (kinds &= (1u << kAttachmentKinds) - 1; kinds != 0; kinds &= kinds - 1) {
    const int k = std::countr_zero(kinds);
    const auto at = static_cast<std::size_t>(k);
    // A claim-level kind goes the whole way: the triggers decide, once a
    // claim.
    if (first && isFlag(claim_.Line(1).AttachmentFlags[at], 'C')) {
      int& chosen = claimLevel[at];
      if (chosen < 0) chosen = FindClaimAttachmentLine(k, 0);
      lines[at] = chosen > 0 ? (line == 0 || line == chosen ? 1 : 0) : FindLineAttachmentLine(k, line);
      continue;
    }
    lines[at] = own && isFlag(claim_.Line(line).AttachmentFlags[at], 'L') ? line : 0;
  }
}

std::uint32_t ClaimAttachments::FlaggedKinds(int line) const {
  if (!claim_.HasLine(line)) return 0;
  const auto& flags = claim_.Line(line).AttachmentFlags;
  // Told of every kind in one run, with no branch or loop.
  return [&]<std::size_t... K>(std::index_sequence<K...>) {
    return ((static_cast<std::uint32_t>(!flags[K].empty()) << K) | ...);
  }(std::make_index_sequence<kAttachmentKinds>());
}

bool ClaimAttachments::AnyLineHasAttachmentKind(int kind) const {
  for (int n = 1; claim_.HasLine(n); ++n) {
    const auto& flags = claim_.Line(n).AttachmentFlags;
    if (kind >= 0) {
      if (kind < kAttachmentKinds && !flags[static_cast<std::size_t>(kind)].empty()) return true;
      continue;
    }
    for (int k = 0; k < kAttachmentKinds; ++k)
      if (!flags[static_cast<std::size_t>(k)].empty()) return true;
  }
  return false;
}

bool ClaimAttachments::LoadAttachmentData(int line, int kind, TAttachmentData& data) const {
  if (line < 1 || line > kMaxClaimLines) return false;
  const TLineInfo& info = claim_.Line(line);
  bool read = false;
  if ((kind == -1 || kind == kAttCmn) && info.DmeAttachmentRow != 0 && dme_.IsOpen() &&
      d4go(dme_.data(), info.DmeAttachmentRow) == 0) {
    readPart(dme_, kAttCmn, data[kAttCmn]);
    read = true;
  }
  if (kind != kAttCmn && info.AttachmentRow != 0 && attach_.IsOpen() && d4go(attach_.data(), info.AttachmentRow) == 0) {
    for (int k = 0; k < kAttCmn; ++k)
      if (kind == -1 || kind == k) readPart(attach_, k, data[k]);
    read = true;
  }
  return read;
}

}  // namespace profprepare
