/*
 * Writes the physician record 80 and, for ANSI output, the provider identifier records 81 behind
 * it. Names come from the claim row; identifiers come from the row's older fields or, failing
 * those, from the identifier table. Both sources go through ClaimProviderIdList, which keeps them
 * sorted by role and sequence without duplicates. The primary IDs must be picked before default
 * qualifiers are filled in, and the filters must run before records 81 are numbered.
 */
#include "libs/instprepare/physician_records.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/legacy_id_filter.h"
#include "libs/instprepare/source_field_set.h"
#include "libs/instprepare/ub92_formatting.h"
#include "libs/prepcore/field_formats.h"

namespace instprepare {

namespace {

// The SSN and legacy-ID filters go through these owner types in turn.
constexpr std::array<std::string_view, 6> kClaimRoles = {"ATTC", "OPRC", "OTHC", "OOPC", "RNDC", "REFC"};

// The role in four positions and the sequence in five digits.
std::string keyOf(std::string_view role, int sequence) {
  // The usual case gives nine positions, so that comparing keys as text sorts by role and then by
  // number: ATTC with 12 becomes "ATTC00012". A shorter role keeps blanks up to position four.
  if (sequence >= 0 && sequence <= 99999) {
    // As "%-4.4s" takes the role: up to a NUL.
    role = role.substr(0, std::min(role.find('\0'), std::size_t{4}));
    std::string key(9, ' ');
    role.copy(key.data(), role.size());
    for (std::size_t at = 9; at-- > 4; sequence /= 10) key[at] = static_cast<char>('0' + sequence % 10);
    return key;
  }
  char key[32];
  // Numbers outside five digits make a longer key, such as ATTC100000 for 100000 or ATTC-00005 for
  // -5.
  std::snprintf(key, sizeof key, "%-4.4s%-5.5d", std::string(role).c_str(), sequence);
  return key;
}

// The names are views of the claim row's texts.
struct Physician {
  std::string id;
  std::string_view last, first, middle;
};

// The claim row's fields of the physician record: the four name fields of
// the attending, operating and two other physicians in turn, then the older
// structure's ID, qualifier, tax ID and its type of the first three.
constexpr auto kFields = std::to_array<std::string_view>({
    "C_ATTENDLN", "C_ATTENDFN", "C_ATTENDMI", "C_ATTENDSX", "C_OPERPLN",  "C_OPERPFN",  "C_OPERPMI",  "C_OPERPSX",
    "C_OTHER1LN", "C_OTHER1FN", "C_OTHER1MI", "C_OTHER1SX", "C_OTHER2LN", "C_OTHER2FN", "C_OTHER2MI", "C_OTHER2SX",
    "C_ATTEND",   "C_ATTENDQ",  "C_ATTENDID", "C_ATTENDTP", "C_OPERPHYS", "C_OPERQ",    "C_OPERPID",  "C_OPERPTP",
    "C_OTHER1",   "C_OTHER1Q",  "C_OTHER1ID", "C_OTHER1TP", "C_OTHER2",   "C_PNUMQUAL",
});
using Fields = SourceFieldSet<kFields>;
enum NamePart : std::size_t { kLast, kFirst, kMiddle, kSuffix };
enum OldPart : std::size_t { kId, kQualifier, kTaxId, kTaxType };
constexpr std::size_t kOld = Fields::SlotOf("C_ATTEND");
// The slot functions compute 4 * physician + part. The fourth physician's suffix must therefore be
// slot 15 (4 * 3 + 3) and the third one's tax type kOld + 11 (4 * 2 + 3). Changing the order of
// kFields breaks this arithmetic, and these checks watch its ends.
static_assert(Fields::SlotOf("C_OTHER2SX") == 15 && Fields::SlotOf("C_OTHER1TP") == kOld + 11);
constexpr std::size_t nameSlot(std::size_t physician, NamePart part) { return 4 * physician + part; }
constexpr std::size_t oldSlot(std::size_t physician, OldPart part) { return kOld + 4 * physician + part; }

// The four name fields of the long names: A(60), A(35), A(25), A(10).
void longName(prepcore::FlatRecord& r, std::string_view last, std::string_view first, std::string_view middle,
              std::string_view suffix) {
  r.Text(last, 60).Text(first, 35).Text(middle, 25).Text(suffix, 10);
}

// IDs with these qualifiers are written with a separator in record 81; others go out as stored.
bool isTaxQualifier(std::string_view q) { return q == "24" || q == "EI" || q == "34" || q == "SY"; }

// Takes a role's SSN, qualifier 34 or SY, out of the list when the role also has an XX, 24 or EI
// entry. Without such a replacement the SSN stays, so the physician is not left without an
// identifier.
void dropMedicarePhysicianSsn(prepcore::RecIdList& ids) {
  for (std::string_view role : kClaimRoles) {
    // Most roles have no identifiers at all.
    if (std::none_of(ids.begin(), ids.end(), [&](const prepcore::TRecIDInfoRecord& e) { return e.OwnerType == role; }))
      continue;
    const bool replaced = prepcore::FindRecIdIndex(ids, role, "XX") >= 0 ||
                          prepcore::FindRecIdIndex(ids, role, "24") >= 0 ||
                          prepcore::FindRecIdIndex(ids, role, "EI") >= 0;
    if (!replaced) continue;
    int at = prepcore::FindRecIdIndex(ids, role, "34");
    if (at < 0) at = prepcore::FindRecIdIndex(ids, role, "SY");
    // One entry at most is dropped for a role, a 34 before an SY. The list keeps its length, so
    // other positions stay valid.
    if (at >= 0) prepcore::DropRecId(ids[static_cast<std::size_t>(at)]);
  }
}

}  // namespace

// keys_ and entries_ run in parallel, the key of an entry at the same index, sorted by key. A
// second entry for the same role and sequence is ignored, so the first one added wins.
void ClaimProviderIdList::Add(prepcore::TRecIDInfoRecord entry) {
  std::string key = keyOf(entry.OwnerType, entry.Sequence);
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (at != keys_.end() && *at == key) return;
  // The entry goes in first because its position is worked out from the iterator, which inserting
  // the key makes invalid. The key was built before the entry is moved from.
  entries_.insert(entries_.begin() + (at - keys_.begin()), std::move(entry));
  keys_.insert(at, std::move(key));
}

void ClaimProviderIdList::AddClaimProviderIds(std::string_view role, std::string_view taxId, std::string_view taxType,
                                              std::string_view qualifier, std::string_view id) {
  // The tax ID takes sequence 1 and pushes the other ID to 2; without a tax ID or its type the
  // other ID is 1. Type S gives qualifier 34, other types 24.
  int sequence = 1;
  if (!taxId.empty() && !taxType.empty()) {
    Add({std::string(role), 1, std::string(taxId), taxType == "S" ? "34" : "24", ""});
    sequence = 2;
  }
  if (!id.empty()) Add({std::string(role), sequence, std::string(id), std::string(qualifier), ""});
}

std::string ClaimProviderIdList::FindPrimaryLegacyId(std::string_view role) const {
  // The role's first entry of the most wanted kind, in one pass: no
  // qualifier, then 1G, then any legacy qualifier, then any at all.
  static constexpr std::string_view kNotLegacy = "|24|EI|34|SY|XX|ZZA|ZZS|";
  const prepcore::TRecIDInfoRecord* best = nullptr;
  int bestRank = 4;
  for (const prepcore::TRecIDInfoRecord& e : entries_) {
    if (e.OwnerType != role) continue;
    const std::string& q = e.Qualifier;
    const int rank = q.empty() ? 0 : q == "1G" ? 1 : !InBarList(kNotLegacy, q) ? 2 : 3;
    // A strictly lower rank is needed, so among equals the entry with the lowest key stays. An XX
    // entry followed by a 1G one gives the 1G; a role without entries gives an empty string.
    if (rank < bestRank) {
      best = &e;
      bestRank = rank;
      if (rank == 0) break;
    }
  }
  return best != nullptr ? best->Id : std::string();
}

// A stored qualifier wins, then come the intermediary's rules, and last the length of the
// attending ID decides: six characters give UP, seven or eight SL, nine or more FI. An empty ID
// has length 0 and gives UP.
std::string_view PhysicianNumberQualifier(std::string_view stored, std::string_view intermediary,
                                          std::string_view attendingId) {
  if (!stored.empty()) return stored;
  if (InList(intermediary, kListL2)) return {};
  if (intermediary == "00370") return "MD";
  const std::size_t length = common::TrimView(attendingId).size();
  if (length >= 9) return "FI";
  return length < 7 ? "UP" : "SL";
}

void WritePhysicianRecord(const ClaimRecordContext& ctx, const PhysicianSources& sources) {
  const InstitutionalRunState& run = ctx.run;
  const Fields& c = FieldsOf<kFields>(*ctx.claim);
  const std::string_view lob = common::TrimView(run.claim.Lob);
  // Returning here leaves out the identifier records 81 as well.
  if (!run.AnsiOutput && lob == "MEA") return;
  const std::string& code = run.m.ClaimIntermediary;

  ClaimProviderIdList list;
  std::array<Physician, 4> p;
  // Most claims name the attending physician alone.
  for (std::size_t n = 0; n < p.size(); ++n) {
    p[n].last = c.SparseTextAt(nameSlot(n, kLast));
    p[n].first = c.SparseTextAt(nameSlot(n, kFirst));
    p[n].middle = c.SparseTextAt(nameSlot(n, kMiddle));
  }
  const std::array<Physician, 4> named = p;
  // The older fields take precedence over the identifier table. With neither source the ID fields
  // stay blank and the list stays empty.
  if (c.Has<"C_ATTEND">()) {
    static constexpr const char* kRoles[] = {"ATTC", "OPRC", "OTHC"};
    for (std::size_t n = 0; n < 3; ++n) {
      p[n].id = c.TextAt(oldSlot(n, kId));
      list.AddClaimProviderIds(kRoles[n], c.TextAt(oldSlot(n, kTaxId)), c.TextAt(oldSlot(n, kTaxType)),
                               c.TextAt(oldSlot(n, kQualifier)), p[n].id);
    }
    // The fourth physician's ID goes into record 80 but not into the list, so it gets no record
    // 81.
    p[3].id = c.TextView<"C_OTHER2">();
  } else if (sources.recIdTableOpen) {
    for (const prepcore::TRecIDInfoRecord& e : sources.claimIds) list.Add(e);
    p[0].id = list.FindPrimaryLegacyId("ATTC");
    p[1].id = list.FindPrimaryLegacyId("OPRC");
    p[2].id = list.FindPrimaryLegacyId("OTHC");
  }
  prepcore::RecIdList& ids = list.Entries();
  // Stands after FindPrimaryLegacyId, which prefers an entry without a qualifier; filling in
  // defaults sooner could change its choice.
  ApplyDefaultIdQualifiers(run, ids);
  const std::string_view qualifier = PhysicianNumberQualifier(c.TextView<"C_PNUMQUAL">(), code, p[0].id);
  // Here the operating physician is left out and the two others move up, leaving the fourth place
  // blank. The copies must go from front to back, or a physician would be overwritten before being
  // moved.
  if (!run.AnsiOutput && InList(code, kListL1)) {
    p[1] = p[2];
    p[2] = p[3];
    p[3] = {};
  }

  prepcore::FlatRecord r("8001");
  r.Text(run.claim.PatientControlNumber, 20).Text(qualifier, 2);
  for (const Physician& ph : p) r.Text(ph.id, 16);
  // BuildThreePartKey's 16, 8 and 1 positions, in place.
  for (const Physician& ph : p) r.Text(ph.last, 16).Text(ph.first, 8).Text(ph.middle, 1);
  r.Blank(2);
  if (run.AnsiOutput) {
    for (std::size_t n = 0; n < 3; ++n)
      longName(r, named[n].last, named[n].first, named[n].middle, c.SparseTextAt(nameSlot(n, kSuffix)));
    // A role without a name gets 130 blanks, the sum of the four name widths 60, 35, 25 and 10.
    for (const char* type : {"OOPC", "RNDC", "REFC"}) {
      prepcore::TRecNameInfoLiteRecord name;
      if (sources.name && sources.name(type, 0, name)) longName(r, name.LastName, name.FirstName, name.MiddleInitial, name.Suffix);
      else r.Blank(130);
    }
  }
  ctx.Write(r, kCount80s);
  WriteClaimProviderIdRecords(ctx, "01", ids);
}

// Changes the caller's list in place: SSNs are dropped first where the switch and a Medicare LOB
// ask for it, then the legacy IDs are filtered role by role.
void WriteClaimProviderIdRecords(const ClaimRecordContext& ctx, std::string_view sequence, prepcore::RecIdList& ids) {
  const InstitutionalRunState& run = ctx.run;
  if (!run.AnsiOutput) return;
  const std::string lob = common::Trim(run.claim.Lob);
  if (run.options.On<"Ignore_Medicare_Physician_SSN_with_NPI_or_EIN">() && (lob == "MCA" || lob == "MEA"))
    dropMedicarePhysicianSsn(ids);
  for (std::string_view role : kClaimRoles) FilterClaimLegacyIds(run, ids, role);
  int n = 0;
  for (const prepcore::TRecIDInfoRecord& e : ids) {
    // Skipped before the counter is raised, so the numbers have no gaps: three entries with the
    // second one empty go out as 00001 and 00002.
    if (e.Id.empty()) continue;
    bool found = false;
    std::string payer;
    run.PayerIds.MapPayerIdFromControlFile(e.PayerId, found, payer);
    prepcore::FlatRecord r("81");
    r.Text(sequence, 2).Text(run.claim.PatientControlNumber, 20);
    // The counter is raised inside the test, so the fallback below writes the same number when the
    // plain digits do not fit.
    if (!prepcore::WriteZeroFilledCount(r, ++n, 5))
      r.Number(common::flatfile::ZeroFillNumericText(std::to_string(n), 5), 5);
    r.Text(e.OwnerType, 4);
    r.Text(isTaxQualifier(e.Qualifier) ? FormatTaxIdWithSeparator(e.Id, e.Qualifier, run.options) : e.Id, 50);
    r.Text(e.Qualifier, 3).Text(payer, 30);
    ctx.Write(r);
  }
}

}  // namespace instprepare
