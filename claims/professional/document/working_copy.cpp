/*
 * Defines the field lists of a claim's child rows and the functions that read, test, clear and
 * size their in-memory copy. A FieldValues pairs one of the static lists with texts in the same
 * order, read from the record its table stands on, and a LineRecord gathers several of them with
 * the line's other rows. For a new claim, ResetForLoad blanks the entries where they stand,
 * CoverLines grows the line list, and FitLines cuts it back after the load.
 */
#include "claims/professional/document/working_copy.h"

#include <algorithm>
#include <functional>
#include <type_traits>

#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"

namespace claims::professional::document {

namespace {
// A span only points at the array, so the array must outlive every user of the span. The lists
// below are therefore function-local statics.
template <std::size_t N>
std::span<const std::string_view> Span(const std::array<std::string_view, N>& a) {
  return {a.data(), a.size()};
}
template <class Row, std::size_t N>
std::span<const RowField<Row>> Span(const std::array<RowField<Row>, N>& a) {
  return {a.data(), a.size()};
}
const std::string kBlank;

// The number and date fields of the line tables: zero is no value there,
// while a text "0" (a manual attachment code, an answer) is one.
constexpr std::array<std::string_view, 67> kNumberOrDateFields = {
    "A_APPLNCDT",
    "A_CREADT",
    "A_CREARSLT",
    "A_DOSAGE",
    "A_EPOPATWT",
    "A_HCTRSLT",
    "A_HGBHCTDT",
    "A_HGBRSLT",
    "A_INITTRDT",
    "A_LASTSEEN",
    "A_LSTXRYDT",
    "A_MANFSTDT",
    "A_PRIESTDT",
    "A_PRIPLCDT",
    "A_PTLASTDT",
    "A_REPLCMDT",
    "A_TRTCMPDT",
    "A_TRTSTRDT",
    "D_CRTSGNDT",
    "D_INITDT",
    "D_LENGNEED",
    "D_OABLDGAS",
    "D_OABLGAS4",
    "D_OOXIMTRY",
    "D_OOXMTRY4",
    "D_OTESTDT",
    "D_OTESTDT4",
    "D_PATHGHT",
    "D_PATWGHT",
    "D_RDL08N01",
    "D_RDL08N02",
    "D_RDL08N03",
    "D_RDL08N04",
    "D_RECRTDT",
    "D_RNL01N01",
    "D_RNL01N02",
    "D_RNL01N03",
    "D_RNL04N01",
    "D_RNL04N02",
    "D_RNL04N03",
    "D_RNL04N04",
    "D_RNL04N05",
    "D_RNL04N06",
    "D_RNL04N07",
    "D_RPL04N01",
    "D_RPL04N02",
    "D_RPL04N03",
    "LA_APPROV",
    "LA_DMELEN",
    "LA_DMEPURC",
    "LA_DMERENT",
    "LA_INITRDT",
    "LA_NDCCOST",
    "LA_NDUNITS",
    "LA_OBASUNT",
    "LA_OBLIGAC",
    "LA_POSTTAX",
    "LA_SALETAX",
    "LA_SCRPTDT",
    "LA_SHIPDDT",
    "L_CHARGES",
    "L_FROM",
    "L_MINUTES",
    "L_PURSVCCH",
    "L_RENDSEQ",
    "L_TO",
    "L_UNITS"};

// The binary search needs the list above in byte order, where LA_ comes before L_ because 'A'
// sorts below '_'. A name added out of place may be missed, and its zeros would then count as
// data.
bool IsNumberOrDate(std::string_view field) {
  return std::binary_search(kNumberOrDateFields.begin(), kNumberOrDateFields.end(), field);
}
}  // namespace

std::string StoredText(FIELD4 f) {
  const char type = static_cast<char>(f4type(f));
  if (type == 'M' || type == 'B' || type == 'G') {
    const char* text = f4memoStr(f);
    std::string value = text ? std::string(text, f4memoLen(f)) : std::string();
    return type == 'M' ? dbaccess::TrimTrailingBlanks(value) : value;
  }
  // f4str gives the field at its full width: 99214 in a field ten wide arrives with five blanks
  // behind it. Only those at the end are cut, so a right-aligned number keeps the blanks in front.
  const char* text = f4str(f);
  return dbaccess::TrimTrailingBlanks(text ? std::string_view(text, f4len(f)) : std::string_view());
}

bool StoredValueSet(std::string_view field, const std::string& value) {
  // A number or date counts once it has a character other than blanks, zeros, point and signs:
  // "0.00" and "00000000" have none, "-12.50" has its 1. In a text field "0" already counts.
  if (IsNumberOrDate(field)) return value.find_first_not_of(" 0.+-") != std::string::npos;
  return value.find_first_not_of(' ') != std::string::npos;
}

// An unknown name gives the list's size, which At and Set treat as out of range. The empty test
// guards back(), which must not be called on an empty name.
std::size_t FieldIndex(std::span<const std::string_view> fields, std::string_view field) {
  // Names of a list differ mostly in their length or last letter.
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].size() == field.size() && (field.empty() || fields[i].back() == field.back()) && fields[i] == field)
      return i;
  return fields.size();
}

const std::string& FieldValues::Get(std::string_view field) const { return At(FieldIndex(fields_, field)); }

// The bound is the number of values, not of fields, because a moved-from object keeps its field
// list but may have no values left.
const std::string& FieldValues::At(std::size_t index) const { return index < values_.size() ? values_[index] : kBlank; }

void FieldValues::Set(std::string_view field, std::string value) {
  if (const std::size_t i = FieldIndex(fields_, field); i < values_.size()) values_[i] = std::move(value);
}

// Both reads write by place and need one value per field; for an object that was moved from, Clear
// has to restore that first.
void FieldValues::Read(dbaccess::TCBTable& table) {
  for (std::size_t i = 0; i < fields_.size(); ++i) values_[i] = table.FieldAsString(std::string(fields_[i]));
}

void FieldValues::Read(dbaccess::TCBTable& table, std::vector<FIELD4>& handles) {
  // Handles are looked up again only when their number differs from the list's. A vector filled
  // for another table or for another list of the same length would be used as it is, so the caller
  // must empty it.
  if (handles.size() != fields_.size()) {
    handles.clear();
    for (std::string_view f : fields_) handles.push_back(table.GetFieldHandle(std::string(f)));
  }
  for (std::size_t i = 0; i < fields_.size(); ++i) values_[i] = StoredText(handles[i]);
}

void FieldValues::Clear() {
  values_.resize(fields_.size());  // a moved-from list has none
  for (std::string& v : values_) v.clear();
}

bool FieldValues::AnySet() const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (StoredValueSet(fields_[i], values_[i])) return true;
  return false;
}

bool FieldValues::AnySetOf(std::span<const std::string_view> fields) const {
  for (std::string_view f : fields)
    if (StoredValueSet(f, Get(f))) return true;
  return false;
}

std::span<const std::string_view> LineValueFields() {
  static const std::array<std::string_view, 26> f = {
      "L_FROM",   "L_TO",     "L_POS",     "L_HCPCS",   "L_MOD1",     "L_MOD2",   "L_MOD3",
      "L_MOD4",   "L_DIAG",   "L_CHARGES", "L_UNITS",   "L_EPSDT",    "L_FAMILY", "L_EMER",
      "L_ATT_NAR", "L_RENDER", "L_RENDSEQ", "L_MINUTES", "L_PROCTYP", "L_UNITSTYP", "L_COPAYSTA",
      "L_PURSVC", "L_PURSVCCH", "L_LOCAL1", "L_LOCAL2", "L_LOCAL3"};
  return Span(f);
}

// LA_NDUNITS is also among the number fields, so a stored "0" there is no data; LA_NDCODE is not,
// so any non-blank text in it counts. A field added here whose zero means no value must join that
// list too.
std::span<const std::string_view> LineExtFields() {
  static const std::array<std::string_view, 42> f = {
      "LA_PROCDSC", "LA_INITRDT", "LA_SHIPDDT", "LA_SALETAX", "LA_POSTTAX", "LA_OBASUNT", "LA_HOSPICE",
      "LA_APPROV",  "LA_OBLIGAC", "LA_NDCODE",  "LA_NDCTP",   "LA_NDCCOST", "LA_NDUNITS", "LA_NDUNTYP",
      "LA_SCRPTNO", "LA_SCRPTYP", "LA_SCRPTDT", "LA_DMELEN",  "LA_DMEPURC", "LA_DMERENT", "LA_DMEFREQ",
      "LA_FACNAME", "LA_FACADD1", "LA_FACADD2", "LA_FACCITY", "LA_FACST",   "LA_FACZIP",  "LA_FACCTRY",
      "LA_FACTP",   "LA_ORDRAD1", "LA_ORDRAD2", "LA_ORDRCTY", "LA_ORDRST",  "LA_ORDRZIP", "LA_ORDRCNT",
      "LA_LOCAL1",  "LA_LOCAL2",  "LA_LOCAL3",  "LA_LOCAL4",  "LA_LOCAL5",  "LA_LOCAL6",  "LA_LOCAL7"};
  return Span(f);
}

std::span<const std::string_view> AttachPageFields(int page) {
  static const std::array<std::string_view, 33> amb = {
      "A_AMB_FLG1", "A_AMB_FLG2", "A_TRANSTYP", "A_TRANSCDE", "A_STRETCH",  "A_BEDBFR",   "A_BEDAFT",
      "A_BEDDUR",   "A_SHOCK",    "A_EMERSIT",  "A_PHYSREST", "A_VISHEM",   "A_SERVAVL",  "A_MEDNEC",
      "A_HOSPADM",  "A_PATCNT",   "A_PATWGHT",  "A_MILES",    "A_AMBPUAD1", "A_AMBPUAD2", "A_AMBPUCTY",
      "A_AMBPUST",  "A_AMBPUZIP", "A_AMBPUCNT", "A_AMBDOLOC", "A_AMBDOAD1", "A_AMBDOAD2", "A_AMBDOCTY",
      "A_AMBDOST",  "A_AMBDOZIP", "A_AMBDOCNT", "A_TRIPDSC",  "A_STRCDSC"};
  static const std::array<std::string_view, 3> cli = {"A_CLI_FLG1", "A_CLI_FLG2", "A_CLIAIDNO"};
  static const std::array<std::string_view, 4> pod = {"A_POD_FLG1", "A_POD_FLG2", "A_LASTSEEN", "A_PSUPRID"};
  static const std::array<std::string_view, 8> chi = {"A_CHI_FLG1", "A_CHI_FLG2", "A_INITTRDT", "A_LSTXRYDT",
                                                      "A_XRAYIND",  "A_NATURCND", "A_MANFSTDT", "A_CHIRDSC"};
  static const std::array<std::string_view, 3> mam = {"A_MAM_FLG1", "A_MAM_FLG2", "A_MAMCERT"};
  static const std::array<std::string_view, 9> epo = {"A_EPO_FLG1", "A_EPO_FLG2", "A_HGBHCTDT",
                                                      "A_HGBRSLT",  "A_HCTRSLT",  "A_EPOPATWT",
                                                      "A_DOSAGE",   "A_CREADT",   "A_CREARSLT"};
  static const std::array<std::string_view, 5> lpt = {"A_LPT_FLG1", "A_LPT_FLG2", "A_ATTPHYS", "A_PTLASTDT",
                                                      "A_PLANFILE"};
  static const std::array<std::string_view, 25> den = {
      "A_DEN_FLG1", "A_DEN_FLG2", "A_TOOTHNUM", "A_TOOTHSRF", "A_TOOTHNM2", "A_TOOTHSF2", "A_TOOTHNM3",
      "A_TOOTHSF3", "A_TOOTHNM4", "A_TOOTHSF4", "A_QUADRANT", "A_QUADRNT2", "A_QUADRNT3", "A_QUADRNT4",
      "A_QUADRNT5", "A_ORTHOIND", "A_TREATTOT", "A_TREATREM", "A_PLACSTAT", "A_PRIPLCDT", "A_PRIESTDT",
      "A_TRTSTRDT", "A_TRTCMPDT", "A_APPLNCDT", "A_REPLCMDT"};
  switch (page) {
    case 0: return Span(amb);
    case 1: return Span(cli);
    case 2: return Span(pod);
    case 3: return Span(chi);
    case 4: return Span(mam);
    case 5: return Span(epo);
    case 6: return Span(lpt);
    // Serves page 7 and also whatever number lies outside 0 to 6, so callers must keep within
    // kAttachPages.
    default: return Span(den);
  }
}

std::span<const std::string_view> CmnFields() {
  static const std::array<std::string_view, 86> f = {
      "D_CMN_FLG1", "D_CMN_FLG2", "D_CMNTYPE", "D_CERTFORM", "D_ORDRUPN", "D_ORDRID", "D_ORDRLN", "D_ORDRFN", "D_ORDRMI",
      "D_ORDRSX", "D_ORDRAD1", "D_ORDRAD2", "D_ORDRCTY", "D_ORDRST", "D_ORDRZIP", "D_ORDRPHN",
      "D_CERTTYP", "D_REPLACE", "D_CRTONFIL", "D_PATHGHT", "D_PATWGHT", "D_INITDT", "D_RECRTDT",
      "D_CRTSGNDT", "D_LENGNEED", "D_RAL01N01", "D_RAL01N02", "D_RAL01N03", "D_RAL01N04", "D_RAL01N05",
      "D_RAL01N06", "D_RAL01N07", "D_RAL01N08", "D_RAL01N09", "D_RAL01N10", "D_RAL01N11", "D_RAL01N12",
      "D_RAL01N13", "D_RAL01N14", "D_RAL01N15", "D_RAL01N18", "D_RAL01N19", "D_RAL01N20", "D_RAL05N01",
      "D_RAL05N02", "D_RAL05N03", "D_RAL20N01", "D_RAL20N02", "D_RAL20N03", "D_RAL60N01", "D_RDL08N01",
      "D_RDL08N02", "D_RDL08N03", "D_RDL08N04", "D_RNL01N01", "D_RNL01N02", "D_RNL01N03", "D_RNL04N01",
      "D_RNL04N02", "D_RNL04N03", "D_RNL04N04", "D_RNL04N05", "D_RNL04N06", "D_RNL04N07", "D_RPL04N01",
      "D_RPL04N02", "D_RPL04N03", "D_OSYSTYP", "D_OFLOWRT", "D_OINPTIND", "D_OTSTCOND", "D_OABLGAS4",
      "D_OOXMTRY4", "D_OABLDGAS", "D_OOXIMTRY", "D_OTESTDT4", "D_OTESTDT", "D_OOXIENTY", "D_OCLNFND1",
      "D_OCLNFND2", "D_OCLNFND3", "D_OTFAD1", "D_OTFAD2", "D_OTFCTY", "D_OTFST", "D_OTFZIP",
  };
  return Span(f);
}

std::span<const RowField<PaperworkRow>> PaperworkFields() {
  static const auto f = claims::document::PaperworkValueFields<PaperworkRow>();
  return Span(f);
}

std::span<const RowField<ToothRow>> ToothFields() {
  static const std::array<RowField<ToothRow>, 2> f = {{
      {"RE_TSTNM", &ToothRow::tooth},
      {"RE_TSTTP", &ToothRow::status},
  }};
  return Span(f);
}

std::span<const RowField<SvdRow>> SvdFields() {
  static const auto f = claims::document::SvdValueFields<SvdRow>();
  return Span(f);
}

LineRecord::LineRecord() {
  // FieldValues has no default constructor, so the pages are added one by one, each bound to its
  // own field list; entry p holds page p.
  pages.reserve(kAttachPages);
  for (int p = 0; p < kAttachPages; ++p) pages.emplace_back(AttachPageFields(p));
}

namespace {
// Most rows of a line are blank: a look is cheaper than a write.
template <class Rows>
void ClearRows(Rows& rows) {
  using Row = std::remove_cvref_t<decltype(rows[0])>;
  // One blank row is kept for each row type. The comparison decides whether a row is reset, so a
  // member its == ignored could carry an old value over.
  static const Row blank{};
  for (Row& r : rows)
    if (!(r == blank)) r = blank;
}
}  // namespace

bool LineRecord::Deleted() const {
  static const std::size_t hcpcs = FieldIndex(LineValueFields(), "L_HCPCS");
  return values.At(hcpcs) == kDeletedLineMarker;
}

// Names every member by hand, so a member added to LineRecord has to be added here as well, or its
// value carries over to the next claim.
void LineRecord::Clear() {
  recNo = 0;
  extRecNo = attachRecNo = cmnRecNo = -1;
  // Texts left waiting would otherwise go into a companion row of the next claim.
  for (auto& w : waiting) w.clear();
  values.Clear();
  ext.Clear();
  for (std::string& f : pageFlags) f.clear();
  for (FieldValues& p : pages) p.Clear();
  cmn.Clear();
  svd.clear();
  ClearRows(names);
  for (auto& group : refIds) ClearRows(group);
  ClearRows(miscRefIds);
  ClearRows(paperwork);
  ClearRows(notes);
  hcpcsChanged = modifiersChanged = attNarChanged = false;
  lastHcpcs.clear();
  lastModifiers.clear();
  lastAttNar.clear();
  triggerFlags = {};
  attachFlagsChanged = attachValuesChanged = cliaTyped = mammographyTyped = false;
}

// Lets the entries of a long claim go before the reset, while ResetForLoad alone keeps them all
// for reuse.
void WorkingCopy::Reset() {
  if (lines.size() > static_cast<std::size_t>(kLineGrowth)) lines.resize(kLineGrowth);
  ResetForLoad();
}

void WorkingCopy::ResetForLoad() {
  payers = {};
  // Line entries are cleared where they stand rather than made anew.
  for (LineRecord& l : lines) l.Clear();
  CoverLines(1);
  claimPaperwork = {};
  notes = {};
  tooth = {};
  claimNames = {};
  claimRefIds = {};
}

// Count 1 on an empty list gives 6 entries and count 8 gives 12; a count already covered changes
// nothing. Growing may move the entries, so pointers and references taken before become invalid.
void WorkingCopy::CoverLines(int count) {
  while (static_cast<int>(lines.size()) < count) lines.resize(lines.size() + kLineGrowth);
}

void WorkingCopy::FitLines() {
  std::size_t stored = 0;
  for (std::size_t i = lines.size(); i > 0 && stored == 0; --i)
    if (lines[i - 1].recNo != 0) stored = i;
  const std::size_t growth = static_cast<std::size_t>(kLineGrowth);
  const std::size_t fit = std::max<std::size_t>(1, (stored + growth - 1) / growth) * growth;
  if (lines.size() > fit) lines.resize(fit);
}

// The range is checked before the cast, so zero and negative numbers return nullptr too. The
// pointer lasts until the list is next resized.
LineRecord* WorkingCopy::StoredLine(long line) {
  if (line < 1 || line > static_cast<long>(lines.size())) return nullptr;
  LineRecord& l = lines[static_cast<std::size_t>(line - 1)];
  return l.recNo != 0 ? &l : nullptr;
}

int TypeSlot(const RowType& type) {
  using Slots = std::array<int, std::tuple_size_v<std::remove_cvref_t<decltype(RowTypes())>>>;
  // Each type's count of the types of its table and owner before it.
  static const Slots slots = [] {
    // A type with two earlier entries of the same table and owner gets slot 2, the first of the
    // three slot 0. Slots follow the order of RowTypes(), so reordering it moves types to other
    // places.
    Slots s{};
    const auto& types = RowTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (types[j].table == types[i].table && types[j].owner == types[i].owner) ++s[i];
    return s;
  }();
  const auto& types = RowTypes();
  // std::less orders any two pointers, where a plain < promises nothing for pointers into
  // different arrays.
  const std::less<const RowType*> before;
  // The type is found by its address, so it must be an entry of RowTypes() itself; a copy of one
  // gives -1.
  if (before(&type, types.data()) || !before(&type, types.data() + types.size())) return -1;
  return slots[static_cast<std::size_t>(&type - types.data())];
}

}  // namespace claims::professional::document
