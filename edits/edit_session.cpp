/*
 * Prepares the state that one claim's edits share, in a single session object that is refilled for
 * each claim. Beginning a session wipes the old one, stores the claim's header values, fetches the
 * type-of-bill lists, settles the service-from date and only then builds the quoted literals from
 * those values. When the optimization setting is on, the claim's child rows are also copied into
 * caches, keyed by fixed-width text, so the cached values are a snapshot from that moment. Ending
 * a session puts an empty one in its place. The remaining helpers read single rows, open and
 * position tables, and summarize line modifiers.
 */
#include "edits/edit_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <span>
#include <stdexcept>

#include <sys/stat.h>

#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/expr_quote.h"
#include "edits/document_handles.h"
#include "edits/edit_engine.h"
#include "edits/ncci_state.h"
#include "edits/record_fields.h"
#include "edits/reference_tables.h"
#include "edits/rule_text.h"

namespace edits {
namespace {

// Fills up with blanks but never cuts: "11" at width 3 becomes "11 ", while a four-character text
// stays four long.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

// "%5.5s" of a number's decimal text: right-aligned in five.
std::string Right5(int number) {
  // 42 becomes three blanks and "42", so key parts written one after another keep their column
  // positions without a separator.
  char text[16];
  std::snprintf(text, sizeof text, "%5.5s", std::to_string(number).c_str());
  return text;
}

// The claim's rows of one child table: through a clone of the table the
// form holds, positioned by the table's claim tag. False when no form holds
// the table open.
template <class F>
bool ForEachClaimRow(std::string_view alias, const char* tag, const char* claimField, int claimNo, F&& row) {
  // The clone has its own position and selected tag, so the walk leaves the form's current row
  // alone. Nothing here closes it.
  const DATA4 d = DocumentTableReadingClone(alias);
  if (d == 0) return false;
  const TAG4 t = d4tag(d, tag);
  if (t == 0) throw std::runtime_error("Could not locate tag: " + std::string(tag));
  // Both the seek and the skips follow the selected tag; in any other order the claim's rows would
  // not stand together.
  d4tagSelect(d, t);
  char key[16];
  // The claim number is right-aligned in ten characters to match the tag's key: 1234 is sought as
  // six blanks and "1234".
  std::snprintf(key, sizeof key, "%10.10s", std::to_string(claimNo).c_str());
  const FIELD4 claim = d4field(d, claimField);
  if (claim == 0) throw std::runtime_error("Invalid field name: " + std::string(claimField));
  // A claim without rows fails the seek and the loop body never runs, yet the function still
  // returns true. A true result therefore means the table could be read, not that rows were found.
  for (int rc = d4seek(d, key); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
    // The first row of another claim ends the walk. This test comes before the deleted test, so
    // deleted rows of later claims are not walked through.
    if (f4long(claim) != claimNo) break;
    if (d4deleted(d)) continue;
    row(d);
  }
  return true;
}

// The fields of a table read row after row, each found by name once per
// handle.
class RowReader {
 public:
  // Only a view of the names is kept, so the array passed in must outlive the reader; the constant
  // arrays below do.
  explicit RowReader(std::span<const char* const> names) : names_(names), fields_(names.size(), 0) {}
  void Bind(DATA4 d) {
    // Field handles belong to one table handle. They are looked up on the first row and reused
    // until a different handle arrives.
    if (d == bound_) return;
    for (std::size_t i = 0; i < names_.size(); ++i) fields_[i] = d4field(d, names_[i]);
    bound_ = d;
  }
  // A field that was not found reads as empty text here, as 0 in Number and as date 0 in Date.
  // Call Bind first, or every field counts as not found.
  std::string Text(std::size_t i) const {
    const char* text = fields_[i] == 0 ? nullptr : f4str(fields_[i]);
    return text ? common::Trim(text) : std::string();
  }
  double Number(std::size_t i) const { return fields_[i] == 0 ? 0.0 : f4double(fields_[i]); }
  int Integer(std::size_t i) const {
    const double value = Number(i);
    // Converting a double outside the int range is undefined, so such a value, or a NaN, gives 0.
    // Fractions are cut toward zero: 2.9 gives 2.
    return std::fabs(value) < 2147483647.0 ? static_cast<int>(value) : 0;
  }
  platform::delphi::TDateTime Date(std::size_t i) const {
    const char* text = fields_[i] == 0 ? nullptr : f4str(fields_[i]);
    return text ? dbaccess::DateFromYYYYMMDD(common::TrimView(text)) : 0;
  }

 private:
  std::span<const char* const> names_;
  std::vector<FIELD4> fields_;
  DATA4 bound_ = 0;
};

// Each kind reads only its own fields (a field a table lacks is an engine
// error); the lines' from and through dates and units stand in the same
// places for both.
constexpr const char* kInstitutionalPayerFields[] = {"CP_PAYSEQ", "CP_PAYID",   "CP_PAYLOB",  "CP_TRAUTH", "CP_TRAUTH2",
                                                     "CP_TRAUTH3", "CP_TRAUTP", "CP_TRAUTP2", "CP_TRAUTP3"};
// Its three names stand where the institutional list has them, so FillCaches can read positions 0
// to 2 before asking which kind of claim it has.
constexpr const char* kProfessionalPayerFields[] = {"CP_PAYSEQ", "CP_PAYID", "CP_PAYLOB"};
// FillCaches reads these by position, so inserting or moving a name means changing the indexes
// there. Positions 0 to 5 and 7 to 9 mean the same in both line lists; 6 and 10 upward differ.
constexpr const char* kInstitutionalLineFields[] = {"LINE",    "L_HCPCS",    "L_MOD1",     "L_MOD2",
                                                    "L_MOD3",  "L_MOD4",     "L_REVCD",    "L_SERVDATE",
                                                    "L_SERVTHRU", "L_UNITS", "L_TOTCHGS", "L_NCOVCHGS"};
constexpr const char* kProfessionalLineFields[] = {"LINE",   "L_HCPCS", "L_MOD1",    "L_MOD2",   "L_MOD3",
                                                   "L_MOD4", "L_POS",   "L_FROM",    "L_TO",     "L_UNITS",
                                                   "L_CHARGES", "L_RENDER", "L_RENDSEQ", "L_DIAG"};

// Returns a reference into the settings, so the text is read as it stands at the time of each
// call.
const std::string& ExceptionModifiers(bool institutional) {
  const core::Settings& s = core::settings();
  return institutional ? s.NcciExceptionModifiersUB92 : s.NcciExceptionModifiers1500;
}

// Needs the session's kind, claim number and COB indicator already set. Each Loaded flag tells
// whether the form's table was available; a table no form holds leaves its cache without rows.
void FillCaches(ClaimEditSession& session) {
  const bool inst = session.Institutional;
  const char* p = inst ? "BC" : "BS";
  const int claimNo = session.ClaimNo;
  RowReader payer(inst ? std::span<const char* const>(kInstitutionalPayerFields)
                       : std::span<const char* const>(kProfessionalPayerFields));
  session.PayersLoaded = ForEachClaimRow(std::string(p) + "CPAYER", "CP_CLAIM", "CP_CLAIM", claimNo, [&](DATA4 d) {
    payer.Bind(d);
    const int seq = payer.Integer(0);
    // Sequences 1 to 3 map to slots 0 to 2. The check keeps the index inside the array and also
    // drops blank sequences, which read as 0. If two rows share a sequence, the later one
    // overwrites the slot.
    if (seq < 1 || seq > 3) return;
    TPayerCacheInfo& slot = session.Payers[seq - 1];
    slot.PayerId = payer.Text(1);
    slot.PayerLob = payer.Text(2);
    if (!inst) return;
    static constexpr std::string TPayerCacheInfo::* kAuthorizations[] = {
        &TPayerCacheInfo::TrAuth,     &TPayerCacheInfo::TrAuth2,     &TPayerCacheInfo::TrAuth3,
        &TPayerCacheInfo::TrAuthType, &TPayerCacheInfo::TrAuthType2, &TPayerCacheInfo::TrAuthType3};
    // The member list follows the field order from position 3: i = 0 reads CP_TRAUTH into TrAuth,
    // i = 3 reads CP_TRAUTP into TrAuthType.
    for (std::size_t i = 0; i < std::size(kAuthorizations); ++i) slot.*kAuthorizations[i] = payer.Text(3 + i);
  });
  if (inst) {
    session.CodesLoaded = ForEachClaimRow("BCCCODES", "CD_CLAIM", "CD_CLAIM", claimNo, [&](DATA4 d) {
      TCodesCacheInfo code{FieldTextTrimmed(d, "CD_TYPE"), FieldTextTrimmed(d, "CD_CODE"), FieldNumber(d, "CD_AMOUNT")};
      if (code.Code.empty()) return;
      // Type and code are both trimmed and joined without padding, unlike the keys of the other
      // caches: "BH" and "11" give "BH11".
      std::string key = code.Type + code.Code;
      session.Codes.emplace_back(std::move(key), std::move(code));
    });
  }
  // Read once before the walk, so that all lines are treated alike and LinesNcciModifiersComputed
  // agrees with them even if the loader finishes in the meantime.
  const bool ncciData = ncciLoader().NcciDataLoaded;
  RowReader row(inst ? std::span<const char* const>(kInstitutionalLineFields)
                     : std::span<const char* const>(kProfessionalLineFields));
  // Here the tag and the claim field have different names; for the other tables they are the same.
  session.Lines.Loaded = ForEachClaimRow(std::string(p) + "LINES", "L_CLAIM", "CLAIM", claimNo, [&](DATA4 d) {
    row.Bind(d);
    TLinesCacheInfo line;
    line.Hcpcs = row.Text(1);
    for (std::size_t i = 0; i < 4; ++i) line.Modifiers[i] = row.Text(2 + i);
    line.FromDate = row.Date(7);
    line.ThroughDate = row.Date(8);
    (inst ? line.InstitutionalUnits : line.ProfessionalUnits) = row.Number(9);
    if (inst) {
      line.RevenueCode = row.Text(6);
      line.TotalCharges = row.Number(10);
      line.NonCoveredCharges = row.Number(11);
    } else {
      line.PlaceOfService = row.Text(6);
      line.Charges = row.Number(10);
      line.RenderingProvider = row.Text(11);
      line.RenderingProviderSeq = row.Integer(12);
      line.DiagnosisPointers = SplitDiagnosisPointers(row.Text(13));
    }
    if (ncciData)
      SummarizeLineModifiers(line.Modifiers, ExceptionModifiers(inst), line.ModifierSummary, line.HasExceptionModifier);
    // The key is the trimmed LINE text, not a padded number, so a lookup has to use that form. The
    // line is moved from here, which is why the modifier summary is made before.
    session.Lines.Rows.emplace(row.Text(0), std::move(line));
  });
  session.LinesNcciModifiersComputed = session.Lines.Loaded && ncciData;
  // The service-line adjudication and adjustment tables are read only for an indicator of exactly
  // "Y" after trimming; otherwise both caches stay as the fresh session made them.
  if (session.CobIndicator == "Y") {
    session.SvdLines.Loaded = ForEachClaimRow(std::string(p) + "LINESC", "LC_CLAIM", "LC_CLAIM", claimNo, [&](DATA4 d) {
      TSvdLinesCacheInfo svd = ReadSvdLineRow(d);
      std::string key = Right5(svd.Line) + Right5(svd.SvdLine);
      session.SvdLines.Rows.emplace(std::move(key), std::move(svd));
    });
    session.CasLines.Loaded = ForEachClaimRow(std::string(p) + "COB", "CO_CLAIM", "CO_CLAIM", claimNo, [&](DATA4 d) {
      TCasLinesCacheInfo cas = ReadCasLineRow(d);
      // A type of up to two characters gives a key of 17: two for the type and five for each
      // sequence number.
      std::string key = Padded(cas.Type, 2) + Right5(cas.SeqA) + Right5(cas.SeqB) + Right5(cas.SeqC);
      session.CasLines.Rows.emplace(std::move(key), std::move(cas));
    });
  }
  session.RefIds.Loaded = ForEachClaimRow(std::string(p) + "RECID", "ID_CLAIM", "ID_CLAIM", claimNo, [&](DATA4 d) {
    TRefIDsCacheInfo id = ReadRefIdRow(d);
    // The type takes four places here, so the key is 19 characters long; the name key below has
    // the same start but a single sequence, 9 in all.
    std::string key = Padded(id.Type, 4) + Right5(id.SeqA) + Right5(id.SeqB) + Right5(id.SeqC);
    session.RefIds.Rows.emplace(std::move(key), std::move(id));
  });
  session.RecNames.Loaded = ForEachClaimRow(std::string(p) + "RECNM", "NM_CLAIM", "NM_CLAIM", claimNo, [&](DATA4 d) {
    TRecNamesCacheInfo name = ReadRecNameRow(d);
    std::string key = Padded(name.Type, 4) + Right5(name.SeqB);
    session.RecNames.Rows.emplace(std::move(key), std::move(name));
  });
}

// The type-of-bill lists of the last read, kept while the file is unchanged
// (a batch begins a session per claim).
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t written = 0;  // nanoseconds
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// One look at the file; false when it cannot be read.
bool StampOf(const std::string& path, FileStamp& stamp) {
  struct stat st;
  // An empty path never yields a stamp, which is how a cache that was not filled is kept from
  // matching.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  stamp.size = static_cast<std::uintmax_t>(st.st_size);
  stamp.written = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

struct TobListCache {
  // Empty when there is nothing to reuse: before the first read, or after the file could not be
  // stamped.
  std::string path;
  FileStamp stamp;
  std::string inpatient, outpatient;
};

bool SameFile(const TobListCache& cache) {
  FileStamp now;
  return StampOf(cache.path, now) && now == cache.stamp;
}

// Appends to the session's lists, so they must be empty on entry; BeginClaimEditSession resets the
// session first.
void BuildTobLists(ClaimEditSession& session) {
  static TobListCache cache;
  if (SameFile(cache)) {
    session.InpatientTobList = cache.inpatient;
    session.OutpatientTobList = cache.outpatient;
    return;
  }
  dbaccess::TCBTable* tob = GetEditReferenceTable(kRefTob, "BY_LOBTOB");
  cache.path = tob->GetDataFileName();
  // The stamp is taken before the rows are read. If the file changes during the scan, the next
  // session sees a different stamp and reads again.
  if (!StampOf(cache.path, cache.stamp)) cache.path.clear();
  // Gives the reference table back on leaving the function, also when reading a row throws.
  struct Release {
    dbaccess::TCBTable* t;
    ~Release() { ReleaseEditReferenceTable(t); }
  } release{tob};
  for (tob->GoTop(); !tob->Eof(); tob->Skip(1)) {
    const std::string use = tob->FieldAsString("TOB_USE");
    // Rows with any other use go into neither list.
    std::string* list = use == "IP" ? &session.InpatientTobList : use == "OP" ? &session.OutpatientTobList : nullptr;
    if (list == nullptr) continue;
    *list += tob->FieldAsStringRaw("TOB_LOB") + "|" + tob->FieldAsStringRaw("TOB_TOB") + "|";
  }
  // With the leading bar every value has a bar on both sides, as in "|A|111|B|131|", so a search
  // for a bar-enclosed pair cannot hit part of a longer value. A list without entries stays empty.
  if (!session.InpatientTobList.empty()) session.InpatientTobList.insert(0, "|");
  if (!session.OutpatientTobList.empty()) session.OutpatientTobList.insert(0, "|");
  cache.inpatient = session.InpatientTobList;
  cache.outpatient = session.OutpatientTobList;
}

}  // namespace

// Begin and end assign into this one object, so a reference to it stays valid, but what it refers
// to changes with the claim.
ClaimEditSession& claimEditSession() {
  static ClaimEditSession session;
  return session;
}

void BeginClaimEditSession(bool isInstitutional, int claimNo, const std::string& lob, const std::string& tob,
                           const std::string& payerId, const std::string& cobIndicator,
                           const std::string& npiException, platform::delphi::TDateTime serviceFrom,
                           platform::delphi::TDateTime serviceThru, platform::delphi::TDateTime admissionDate) {
  // Kept outside the session because the reset below would clear it. Counting on from claim to
  // claim lets one session be told from the one before.
  static std::uint32_t serial = 0;
  ClaimEditSession& session = claimEditSession();
  session = ClaimEditSession();
  session.Serial = ++serial;
  session.Institutional = isInstitutional;
  session.ClaimNo = claimNo;
  session.Lob = Padded(lob, 3);
  session.Tob = Padded(tob, 3);
  session.CobIndicator = common::Trim(cobIndicator);
  session.NpiException = common::Trim(npiException);
  session.ServiceFrom = serviceFrom;
  session.ServiceThru = serviceThru;
  BuildTobLists(session);
  // May move the start of service to the admission date. This has to come before the literals,
  // which would otherwise carry the old date. The rule gets the caller's unpadded texts, not the
  // session's padded ones.
  if (isInstitutional && AdmissionDateRuleApplies(lob, payerId, tob, serviceFrom, serviceThru, admissionDate))
    session.ServiceFrom = admissionDate;
  session.LobLiteral = dbaccess::QuoteExprText(session.Lob);
  session.TobLiteral = dbaccess::QuoteExprText(session.Tob);
  session.CobLiteral = dbaccess::QuoteExprText(session.CobIndicator);
  session.NpiLiteral = dbaccess::QuoteExprText(session.NpiException);
  // A quoted YYYYMMDD text; the next literal wraps it in STOD, which turns such a text into a date
  // inside an expression.
  session.FromLiteral = "'" + FormatYYYYMMDD(session.ServiceFrom) + "'";
  session.FromDateLiteral = "STOD(" + session.FromLiteral + ")";
  session.ThruLiteral = "'" + FormatYYYYMMDD(session.ServiceThru) + "'";
  if (core::settings().EnableEditPreClaimSaveOptimization) FillCaches(session);
  // Set last, so an exception from the table reads above leaves before the session is marked
  // active.
  session.Active = true;
}

// Also drops all cached rows, so nothing of the finished claim is left for edits outside a
// session.
void EndClaimEditSession() { claimEditSession() = ClaimEditSession(); }

TSvdLinesCacheInfo ReadSvdLineRow(DATA4 d) {
  using I = TSvdLinesCacheInfo;
  // Pairs each column with the member it fills; a new column needs only an entry here and the
  // member. The table is built on the first call and reused.
  static const RowField<I> kFields[] = {
      {"LC_LINE", &I::Line},           {"LC_SVDLN", &I::SvdLine},
      {"LC_PAYTP", &I::PayerType},     {"LC_REVCD", &I::RevenueCode},
      {"LC_PROCTP", &I::ProcedureType}, {"LC_PROC", &I::Procedure},
      {"LC_PAIDAMT", &I::PaidAmount},  {"LC_PDUNITS", &I::PaidUnits},
      {"LC_LNREF", &I::LineReference}, {"LC_PROCDES", &I::ProcedureDescription},
      {"LC_PAYDT", &I::PaidDate, true}, {"LC_PATOWED", &I::PatientOwed},
  };
  I svd;
  ReadRowFields<I>(d, kFields, svd);
  // LC_MOD1 to LC_MOD4 go to elements 0 to 3. They are read separately because a member pointer
  // cannot name a single array element.
  for (int i = 0; i < 4; ++i) svd.Modifiers[i] = FieldTextTrimmed(d, "LC_MOD" + std::to_string(i + 1));
  return svd;
}

TCasLinesCacheInfo ReadCasLineRow(DATA4 d) {
  using I = TCasLinesCacheInfo;
  static const RowField<I> kFields[] = {
      {"CO_TYPE", &I::Type},        {"CO_LNSEQA", &I::SeqA},       {"CO_LNSEQB", &I::SeqB},
      {"CO_LNSEQC", &I::SeqC},      {"CO_GRPCD", &I::GroupCode},   {"CO_RSNCD", &I::ReasonCode},
      {"CO_AMTCD", &I::AmountCode}, {"CO_AMOUNT", &I::Amount},     {"CO_UNITS", &I::Units},
  };
  I cas;
  ReadRowFields<I>(d, kFields, cas);
  return cas;
}

TRefIDsCacheInfo ReadRefIdRow(DATA4 d) {
  using I = TRefIDsCacheInfo;
  static const RowField<I> kFields[] = {
      {"ID_TYPE", &I::Type}, {"ID_SEQA", &I::SeqA}, {"ID_SEQB", &I::SeqB},
      {"ID_SEQC", &I::SeqC}, {"ID_ID", &I::Id},     {"ID_IDTP", &I::IdType},
  };
  I id;
  ReadRowFields<I>(d, kFields, id);
  return id;
}

TRecNamesCacheInfo ReadRecNameRow(DATA4 d) {
  using I = TRecNamesCacheInfo;
  static const RowField<I> kFields[] = {
      {"NM_TYPE", &I::Type},          {"NM_SEQB", &I::SeqB},          {"NM_LNAME", &I::LastName},
      {"NM_FNAME", &I::FirstName},    {"NM_MI", &I::MiddleInitial},   {"NM_SUFX", &I::Suffix},
  };
  I name;
  ReadRowFields<I>(d, kFields, name);
  return name;
}

// The caller owns the returned handle and has to close it, as ReadOnlyClone does in its
// destructor. Throws rather than return 0.
DATA4 OpenReadOnlyClone(DATA4 handle) {
  if (handle == 0) throw std::runtime_error("The table to read is not open.");
  // The -1 asks for the changed flag without altering it. Pending changes are written out first
  // because the clone reads from the file, not from this handle's record buffer.
  if (d4changed(handle, -1) > 0) d4flush(handle);
  const DATA4 clone = d4openClone(handle);
  if (clone == 0) throw std::runtime_error("A reading copy of the table could not be opened.");
  d4refresh(clone);
  return clone;
}

ReadOnlyClone::~ReadOnlyClone() {
  if (data_ != 0) d4close(data_);
}

void EnsureTableTop(DATA4 handle) {
  // An empty table answers with a positive end-of-file code, so it passes as well; only negative
  // codes are errors.
  if (d4top(handle) >= 0) return;
  // The handle may hold buffers another writer has changed since.
  if (const CODE4 c4 = EditEngineContext(); c4 != 0) code4errorCode(c4, 0);
  // Drops the buffered data so the second attempt reads from the file. There is one retry, then an
  // exception.
  d4refresh(handle);
  if (d4top(handle) < 0) throw std::runtime_error("The table could not be positioned on its first row.");
}

// One comma anywhere selects the list form: "1,12" gives "1" and "12", while "112" gives "1", "1"
// and "2". Blanks are kept, "1,,2" yields an empty middle entry, and a trailing comma adds none.
std::vector<std::string> SplitDiagnosisPointers(std::string_view text) {
  std::vector<std::string> pointers;
  if (text.find(',') != std::string_view::npos) {
    while (!text.empty()) {
      const std::size_t comma = text.find(',');
      pointers.emplace_back(text.substr(0, comma));
      // Needed to end the loop: npos + 1 wraps to 0, so the last piece would never be removed.
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
  } else {
    for (char ch : text) pointers.emplace_back(1, ch);
  }
  return pointers;
}

// Brings cached lines in step with the NCCI data after the session was filled. With loaded false
// the summaries are emptied, so no result of an earlier computation remains.
void RecomputeLineNcciModifiers(ClaimEditSession& session, std::string_view exceptionList, bool loaded) {
  for (auto& [key, line] : session.Lines.Rows) {
    if (loaded) {
      SummarizeLineModifiers(line.Modifiers, exceptionList, line.ModifierSummary, line.HasExceptionModifier);
    } else {
      line.ModifierSummary.clear();
      line.HasExceptionModifier = false;
    }
  }
  session.LinesNcciModifiersComputed = loaded;
}

void SummarizeLineModifiers(const std::string (&modifiers)[4], std::string_view exceptionList, std::string& summary,
                            bool& hasException) {
  // The set sorts and removes duplicates, so the order of entry does not matter: RT, 59, LT, RT
  // with exception list "|59|" gives "|LT|RT|" and hasException true.
  std::set<std::string> kept;
  hasException = false;
  for (const std::string& modifier : modifiers) {
    if (modifier.empty()) continue;
    // The bars make this a whole-value match, so "5" is not found in "|59|". The list must
    // therefore begin and end with a bar, or its outer entries are missed.
    if (exceptionList.find("|" + modifier + "|") != std::string_view::npos) {
      hasException = true;
    } else {
      kept.insert(modifier);
    }
  }
  summary.clear();
  // Without kept modifiers the summary is empty text, not a lone bar.
  if (kept.empty()) return;
  for (const std::string& modifier : kept) summary += "|" + modifier;
  summary += "|";
}

}  // namespace edits
