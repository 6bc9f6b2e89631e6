/*
 * Backs a payer pick list with one of two read-only datasets on the PAYER file: a table driven by
 * tags and scopes, or a query driven by a condition and a sort expression. User changes update the
 * filter, sort and text state, and Refilter turns that state into settings for the set in use and
 * then notifies the view. The choice between the sets depends on the file size, the sort, the LOB
 * range and the start payer, and can change on a later Refilter. Start must run after SetOptions,
 * because the start payer influences that choice and is cleared once it has been used.
 */
#include "reference/parties/payers/payer_list.h"

#include <algorithm>
#include <strings.h>

#include "common/lob_lists.h"
#include "common/text_util.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/expr_quote.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_fill.h"

namespace reference::parties::payers {

namespace {

// Parts go in without brackets of their own, so a part containing .OR. must arrive already
// bracketed, as BaseCondition does with FilterExpression.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += ".AND.";
    out += p;
  }
  return out;
}

std::string Combined(const std::string& base, const std::string& extra) {
  if (!base.empty() && !extra.empty()) return "(" + base + ").AND.(" + extra + ")";
  return base.empty() ? extra : base;
}

const char* SortTag(PayerSort sort) {
  switch (sort) {
    case PayerSort::Description: return "BYDESC";
    case PayerSort::LOB: return "BYLOB";
    case PayerSort::State: return "BYPSTATE";
    case PayerSort::ID: break;
  }
  return "BY_IDLOB";
}

// The query's order: the expression of the tag of that name.
const char* SortExpression(PayerSort sort) {
  switch (sort) {
    case PayerSort::Description: return "PAYFULDESC";
    case PayerSort::LOB: return "PAYLOB+PAYFULDESC";
    case PayerSort::State: return "PAYSTATE+PAYFULDESC";
    case PayerSort::ID: break;
  }
  return "PAYID+PAYLOB";
}

// The LOB range part of a condition (stored texts, taken literally).
std::string LobRangeCondition(const std::string& from, const std::string& to) {
  return "(PAYLOB>=" + dbaccess::QuoteExprText(lookups::PadKey(from, 3)) + ").AND.(PAYLOB<=" +
         dbaccess::QuoteExprText(lookups::PadKey(to, 3)) + ")";
}

// Read-only, for counting and for the start payer; closed after each use.
struct WorkPayerTable {
  dbaccess::TCBTable t;
  WorkPayerTable() { lookups::OpenLookupTable(t, "PAYER"); }
};

}  // namespace

// Only the first character counts. Blank and B both mean no restriction and show as nothing.
std::string PayerUsageText(const std::string& usage) {
  const std::string u = common::Trim(usage);
  if (u.empty() || u[0] == 'B') return "";
  if (u[0] == 'H') return "Prof Only";
  if (u[0] == 'U') return "Inst Only";
  return "INVALID";
}

PayerList::PayerList() : tableSet_(std::make_unique<dbaccess::TwwCBTSet>()), querySet_(std::make_unique<dbaccess::TwwCBQSet>()) {
  tableSet_->Name = "PayerTableSet";
  tableSet_->SetDataBaseName(core::kMainDataBaseName);
  tableSet_->SetFileAlias("PAYER");
  tableSet_->SetOpenMode(dbaccess::TOpenMode::omReadOnly);
  querySet_->Name = "PayerQuerySet";
  querySet_->SetDataBaseName(core::kMainDataBaseName);
  querySet_->SetFileAlias("PAYER");
  querySet_->SetOpenMode(dbaccess::TOpenMode::omReadOnly);
}

// An exception leaving a destructor would end the program, so a failing close is swallowed.
PayerList::~PayerList() {
  try {
    Close();
  } catch (...) {
  }
}

void PayerList::SetOptions(const TPayerSelectionOptions& o) {
  Institutional = o.Institutional;
  Professional = o.Professional;
  BothOnly = o.BothOnly;
  Sort = o.SortOrder == 0 ? PayerSort::Description : PayerSort::ID;
  LobFrom = o.LobFrom;
  LobTo = o.LobTo;
  FilterExpression = o.FilterExpression;
  StartPayerID = common::Trim(o.StartPayerID);
  StartLOB = common::Trim(o.StartLOB);
}

void PayerList::Changed() {
  if (OnViewChanged) OnViewChanged();
}

// The reference is good only until the next change of mode; after that the other set is the open
// one.
dbaccess::TCBDataSet& PayerList::DataSet() {
  if (queryMode_) return *querySet_;
  return *tableSet_;
}

void PayerList::Close() {
  if (tableSet_->Active()) tableSet_->Close();
  if (querySet_->Active()) querySet_->Close();
  open_ = false;
}

// An empty result means no restriction, which happens when both kinds are wanted and bothOnly is
// off. BaseCondition asks for the LOB codes only when no LOB range is set.
std::string PayerKindCondition(bool institutional, bool professional, bool bothOnly, bool withLobCodes) {
  if (!bothOnly && institutional && professional) return "";
  std::string lobPart;
  if (withLobCodes) {
    std::vector<std::string> codes;
    if (institutional && professional)
      common::GetAllLobCodes(codes, true);
    else if (institutional)
      common::GetInstitutionalLobCodes(codes);
    else if (professional)
      common::GetProfessionalLobCodes(codes, true);
    std::string list;
    for (const std::string& c : codes) list += common::Trim(c) + "|";
    // The bars around both sides make $ match whole codes only. With the codes A and BC the list
    // is |A|BC|, so a payer with LOB B gives |B| and is not found.
    if (!list.empty()) lobPart = "('|'+TRIM(PAYLOB)+'|'$" + dbaccess::QuoteExprText("|" + list) + ")";
  }
  const std::string usagePart = bothOnly         ? "(PAYUSAGE<>\"U\").AND.(PAYUSAGE<>\"H\")"
                                : !institutional ? "(PAYUSAGE<>\"U\")"
                                                 : "(PAYUSAGE<>\"H\")";
  return Joined({lobPart, usagePart});
}

// An empty list means every usage is accepted, not none. The entry "" stands for a blank usage,
// since the count compares trimmed values.
std::vector<std::string> AcceptedPayerUsages(bool institutional, bool professional, bool bothOnly) {
  if (bothOnly) return {"", "B"};
  if (!institutional) return {"", "H", "B"};
  if (!professional) return {"U", "", "B"};
  return {};
}

std::string PayerList::BaseCondition() const {
  return Joined({FilterExpression.empty() ? "" : "(" + FilterExpression + ")",
                 PayerKindCondition(Institutional, Professional, BothOnly, common::Trim(LobFrom).empty())});
}

std::int32_t PayerList::PayerRecordCount() {
  WorkPayerTable work;
  return work.t.RecCount();
}

int PayerList::CountPayerRowsWithUsage(const std::vector<std::string>& accepted, int limit) {
  WorkPayerTable work;
  work.t.SetTag("");
  int found = 0;
  // Counting stops at the limit, so the result says whether the limit was reached, not how many
  // such rows exist.
  for (work.t.GoTop(); !work.t.Eof() && found < limit; work.t.Skip(1)) {
    if (!work.t.ValidRecord()) continue;
    const std::string u = common::Trim(work.t.FieldAsString("PAYUSAGE"));
    if (std::find(accepted.begin(), accepted.end(), u) != accepted.end()) ++found;
  }
  return found;
}

// The order of the tests matters: in a large file the State sort takes the query even with a LOB
// range, and a LOB range takes the table even without a start payer. With a start payer, the table
// is used if all usages are accepted or enough acceptable rows exist. As PositionOnStart clears
// the start payer, a later Refilter can move a large file from table to query.
bool PayerList::ChooseQueryMode() {
  if (PayerRecordCount() < kPayerQueryThreshold) return false;
  if (Sort == PayerSort::State) return true;
  if (!common::Trim(LobFrom).empty()) return false;
  if (StartPayerID.empty()) return true;
  const std::vector<std::string> acceptable = AcceptedPayerUsages(Institutional, Professional, BothOnly);
  if (acceptable.empty()) return false;
  return CountPayerRowsWithUsage(acceptable, kAcceptableRowsForTable) < kAcceptableRowsForTable;
}

void PayerList::ChooseSource() {
  const bool query = ChooseQueryMode();
  // A set is opened only when it is not already the one in use; otherwise the open set keeps its
  // position and its remembered settings.
  if (!query && !(open_ && !queryMode_)) {
    if (querySet_->Active()) querySet_->Close();
    // Forgetting the tag makes RefilterTable set it again on the newly opened set.
    tableTag_.clear();
    tableSet_->Open();
    tableSet_->First();
  } else if (query && !(open_ && queryMode_)) {
    if (tableSet_->Active()) tableSet_->Close();
    queryExpr_.clear();
    // A sort tag is never empty, so clearing this one makes RefilterQuery run even when the new
    // condition is empty too.
    queryTag_.clear();
    querySet_->SetSortExpr(SortExpression(Sort));
    querySet_->Open();
  }
  queryMode_ = query;
  open_ = true;
}

void PayerList::Refilter(bool rechoose) {
  // Typed IDs and names become key ranges, which need the matching order. The sort is settled
  // before ChooseSource because the choice of set looks at it.
  if (Filter == PayerFilter::ID) Sort = PayerSort::ID;
  if (Filter == PayerFilter::Name) Sort = PayerSort::Description;
  if (rechoose || !open_) ChooseSource();
  if (queryMode_)
    RefilterQuery();
  else
    RefilterTable();
  Changed();
}

void PayerList::TableIdRange(const std::string& id, std::string& low, std::string& high) const {
  low = lookups::PadKey(id, 9);
  high = lookups::ZFillKey(id, 9);
}

void PayerList::RefilterTable() {
  std::string low, high, extra;
  const std::string id = common::Trim(idText_), name = common::Trim(nameText_);
  if (Filter == PayerFilter::ID) {
    TableIdRange(id, low, high);
  } else if (Filter == PayerFilter::Name) {
    if (!nameAllText_.empty()) {
      extra = "(" + dbaccess::QuoteExprText(nameAllText_) + "$PAYFULDESC)";
    } else {
      low = lookups::PadKey(name, 16);
      high = lookups::ZFillKey(name, 16);
    }
  }
  // This has to come before the LOB is put in front of the bounds, since the low bound would no
  // longer be blank afterwards. With no low bound the scope is dropped and the whole list shows.
  if (!EmptyTextRanges() && common::Trim(low).empty()) low.clear();
  std::string tag;
  if (!common::Trim(LobFrom).empty()) {
    // The BYPSTATE key does not begin with the LOB, so here the LOB range works as a filter
    // instead of a scope.
    if (Sort == PayerSort::State) {
      tag = "BYPSTATE";
      const std::string range = LobRangeCondition(LobFrom, LobTo);
      extra = extra.empty() ? range : "(" + extra + ").AND." + range;
    } else {
      tag = Sort == PayerSort::ID ? "BY_LOBID" : "BYLOB";
      // Both tags used here begin with the LOB, so the three-character LOB goes in front of the ID
      // or name bound. LobFrom A with the ID 12 gives a low key of A padded to 3, then 12 padded
      // to 9.
      low = lookups::PadKey(LobFrom, 3) + low;
      high = lookups::PadKey(LobTo, 3) + high;
    }
  } else {
    tag = SortTag(Sort);
  }
  if (strcasecmp(tag.c_str(), tableTag_.c_str()) != 0) {
    tableSet_->SetTag(tag);
    tableTag_ = tag;
  }
  if (!low.empty()) {
    tableSet_->SetScope(low, high);
    scopeLow_ = low, scopeHigh_ = high;
  } else {
    tableSet_->ClearScope();
    scopeLow_.clear(), scopeHigh_.clear();
  }
  const std::string filter = Combined(BaseCondition(), extra);
  // The second test is true when the set's filter switch disagrees with the wanted filter, for
  // example an empty filter while Filtered() is still true. The filter is then set again even
  // though its text is unchanged.
  if (filter != tableFilter_ || filter.empty() != !tableSet_->Filtered()) {
    if (filter.empty()) {
      tableSet_->SetFiltered(false);
      tableSet_->SetFilter("");
    } else {
      tableSet_->SetFilter(filter);
      tableSet_->SetFiltered(true);
    }
    tableFilter_ = filter;
  }
  tableSet_->Refresh();
  tableSet_->First();
}

void PayerList::RefilterQuery() {
  std::string typed;
  const std::string id = common::Trim(idText_), name = common::Trim(nameText_), all = nameAllText_;
  if (Filter == PayerFilter::ID && !id.empty())
    typed = "(PAYID>=" + dbaccess::QuoteExprText(id) + ").AND.(PAYID<=" + dbaccess::QuoteExprText(lookups::ZFillKey(id, 9)) + ")";
  else if (Filter == PayerFilter::Name && !name.empty())
    typed = "(PAYFULDESC>=" + dbaccess::QuoteExprText(name) + ").AND.(PAYFULDESC<=" +
            dbaccess::QuoteExprText(lookups::ZFillKey(name, 16)) + ")";
  // A containing text of blanks searches as typed, as in the table view.
  else if (Filter == PayerFilter::Name && !all.empty())
    typed = "(" + dbaccess::QuoteExprText(all) + "$PAYFULDESC)";
  if (!common::Trim(LobFrom).empty()) typed = Joined({typed, LobRangeCondition(LobFrom, LobTo)});
  const std::string expr = Combined(BaseCondition(), typed);
  const std::string tag = SortTag(Sort);
  // With the same condition and order nothing is run again, and the current row stays where it is.
  if (expr == queryExpr_ && tag == queryTag_) return;
  querySet_->SetSortExpr(SortExpression(Sort));
  // .T. holds for every row, so an empty condition lists all payers.
  querySet_->SetQueryExpr(expr.empty() ? ".T." : expr);
  queryExpr_ = expr;
  queryTag_ = tag;
  ++queryRuns_;
  querySet_->First();
}

// ChooseSource runs while the start payer is still set, and Refilter(false) keeps that choice
// without counting the rows a second time.
void PayerList::Start() {
  ChooseSource();
  Refilter(false);
  PositionOnStart();
}

void PayerList::PositionOnStart() {
  if (!StartPayerID.empty()) {
    if (queryMode_)
      StartInQuery();
    else
      StartInTable();
  }
  // Once cleared, later changes neither jump back to the start payer nor let it affect the choice
  // of set.
  StartPayerID.clear();
  StartLOB.clear();
  Changed();
}

// A work table does the seeking, so the tag and scope of the displayed set stay untouched. The
// exact ID and LOB are tried first, then a soft seek on the ID alone, then the last or first
// record in ID order.
void PayerList::StartInTable() {
  std::int32_t row = 0;
  {
    WorkPayerTable work;
    work.t.SetTag("BY_IDLOB");
    if (work.t.Seek(lookups::PadKey(StartPayerID, 9) + lookups::PadKey(StartLOB, 3)) || work.t.SoftSeek(lookups::PadKey(StartPayerID, 9))) {
      row = work.t.RecNo();
    } else {
      if (Sort == PayerSort::ID)
        work.t.GoBottom();
      else
        work.t.GoTop();
      if (work.t.ValidRecord()) row = work.t.RecNo();
    }
  }
  if (row > 0) tableSet_->GoToRecNo(row);
}

// Scans from the current row, relying on RefilterQuery having moved to the first one. An exact
// match ends the scan on its row; otherwise the first row with the same ID wins, then the first
// sharing five leading characters. Without either, the cursor stays where the scan ended.
void PayerList::StartInQuery() {
  dbaccess::TCBDataSet& q = *querySet_;
  std::int32_t sameId = 0, sameFive = 0;
  const std::string five = StartPayerID.substr(0, 5);
  for (; !q.Eof(); q.Next()) {
    if (!q.IsValidRecord()) continue;
    const std::string id = common::Trim(q.FieldAsString("PAYID"));
    if (id == StartPayerID && (StartLOB.empty() || common::Trim(q.FieldAsString("PAYLOB")) == StartLOB)) return;
    const std::int32_t mark = q.GetActiveRecNo();
    if (id == StartPayerID && !sameId) sameId = mark;
    if (!sameFive && id.substr(0, 5) == five) sameFive = mark;
    // In ID order no match can follow a larger ID. The test comes after the marks, so for the
    // start ID 12345 a row 1234567 is still noted as a five-character match before the loop ends.
    if (Sort == PayerSort::ID && lookups::PadKey(id, 9) > lookups::PadKey(StartPayerID, 9)) break;
  }
  if (sameId)
    q.GoToRecNo(sameId);
  else if (sameFive)
    q.GoToRecNo(sameFive);
}

void PayerList::ClickSort(PayerSort sort) {
  // The filter is reset first, because an ID or Name filter would make Refilter override the
  // clicked sort.
  Filter = PayerFilter::All;
  idText_.clear(), nameText_.clear(), nameAllText_.clear();
  Sort = sort;
  Refilter(true);
}

void PayerList::ClickFilter(PayerFilter filter) {
  Filter = filter;
  idText_.clear(), nameText_.clear(), nameAllText_.clear();
  Refilter(true);
}

void PayerList::IdTextChanged(const std::string& text) {
  idText_ = text;
  Refilter(true);
}

void PayerList::NameTextChanged(const std::string& text) {
  nameText_ = text;
  // Only a non-empty text clears the other one, so blanking one name text cannot wipe the other.
  // At most one of them is therefore filled, and both views search alike.
  if (!text.empty()) nameAllText_.clear();
  Refilter(true);
}

// Unlike the other texts this one does not refilter; the list changes at ApplySearch or the next
// other change.
void PayerList::NameAllTextChanged(const std::string& text) {
  nameAllText_ = text;
  if (!text.empty()) nameText_.clear();
}

void PayerList::ApplySearch() { Refilter(true); }

// From the LOB or State order the search goes by ID, and ClickFilter then changes the sort to ID
// as well. The filter is returned so that the caller knows which text to fill.
PayerFilter PayerList::StartTypedSearch() {
  const PayerFilter f = Sort == PayerSort::Description ? PayerFilter::Name : PayerFilter::ID;
  ClickFilter(f);
  return f;
}

// The LOB and State orders both switch to ID. Going through ClickSort also drops the filter and
// the typed texts.
void PayerList::SwitchOrder() { ClickSort(Sort == PayerSort::ID ? PayerSort::Description : PayerSort::ID); }

bool PayerList::CanSelect() { return open_ && DataSet().Active() && !DataSet().IsEmpty() && DataSet().IsValidRecord(); }

// Reads the current row without checking that there is one, so CanSelect should hold before the
// call.
void PayerList::FillSelection(TPayerSelection& p) {
  // No caller reads the usage of a selection: it stays as the caller set it.
  const std::string usage = p.Usage;
  FillPayerSelection(DataSet(), p, true);
  p.Usage = usage;
}

}  // namespace reference::parties::payers
