// The payer list without its widgets: a table view (tag, key range, filter)
// or a query result over PAYER, chosen by the table's size and the
// options; the condition the claim kinds put on it; the typed ID and name
// filters; the sort orders; the start payer. The selection dialog drives it,
// and the hub's payer page reuses it with rules of its own (the virtual
// members).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reference/parties/lookups/party_records.h"

namespace dbaccess {
class TCBDataSet;
class TwwCBQSet;
class TwwCBTSet;
}  // namespace dbaccess

namespace reference::parties::payers {

enum class PayerSort { ID, Description, LOB, State };
enum class PayerFilter { All, ID, Name };

// Tables with fewer rows are always shown as a table view.
inline constexpr std::int32_t kPayerQueryThreshold = 500;
// Acceptable rows counted before a table view is thought worth it.
inline constexpr int kAcceptableRowsForTable = 12;

// The condition of the claim kinds a caller accepts: the LOB codes of the
// wanted kinds (withLobCodes) and the usages they exclude; empty when both
// kinds are wanted and not both-only.
std::string PayerKindCondition(bool institutional, bool professional, bool bothOnly, bool withLobCodes);

// The usage values (trimmed PAYUSAGE) a caller with these flags accepts;
// empty when it accepts every usage.
std::vector<std::string> AcceptedPayerUsages(bool institutional, bool professional, bool bothOnly);

// The Usage column's text.
std::string PayerUsageText(const std::string& usage);

class PayerList {
 public:
  PayerList();
  virtual ~PayerList();
  PayerList(const PayerList&) = delete;
  PayerList& operator=(const PayerList&) = delete;

  // The options of SelectPayer (the trimmed start payer).
  void SetOptions(const TPayerSelectionOptions& options);
  bool Institutional = true, Professional = true, BothOnly = false;
  std::string LobFrom, LobTo, FilterExpression, StartPayerID, StartLOB;

  PayerSort Sort = PayerSort::ID;
  PayerFilter Filter = PayerFilter::All;
  const std::string& IdText() const { return idText_; }
  const std::string& NameText() const { return nameText_; }
  const std::string& NameAllText() const { return nameAllText_; }

  // After the view changed: the grid re-reads its dataset.
  std::function<void()> OnViewChanged;

  // The whole start: source, filter, start payer (cleared afterwards).
  void Start();
  void Close();
  dbaccess::TCBDataSet& DataSet();
  bool QueryMode() const { return queryMode_; }

  // The condition every view carries; "" for none.
  virtual std::string BaseCondition() const;
  // True when the list should be a query result.
  virtual bool ChooseQueryMode();
  void ChooseSource();
  void Refilter(bool rechoose);
  void PositionOnStart();

  // The user's actions.
  void ClickSort(PayerSort sort);
  void ClickFilter(PayerFilter filter);
  void IdTextChanged(const std::string& text);
  void NameTextChanged(const std::string& text);
  // The containing text applies only through ApplySearch.
  void NameAllTextChanged(const std::string& text);
  void ApplySearch();
  // A letter or digit typed in the grid: the filter it starts (chosen again
  // when it already was); the key then goes to that filter's edit.
  PayerFilter StartTypedSearch();
  // F3: description order from ID order, else ID order.
  void SwitchOrder();

  bool CanSelect();
  // The current row into the result (Found and the fields SelectPayer fills).
  void FillSelection(TPayerSelection& payer);

  // What the view applied last (the grid and the tests read them).
  const std::string& TableTag() const { return tableTag_; }
  const std::string& TableFilterText() const { return tableFilter_; }
  const std::string& ScopeLow() const { return scopeLow_; }
  const std::string& ScopeHigh() const { return scopeHigh_; }
  const std::string& QueryExpression() const { return queryExpr_; }
  int QueryRuns() const { return queryRuns_; }

 protected:
  void Changed();
  // The ID filter's range on the table view: the padded ID to the Z-filled
  // ID (9 characters).
  virtual void TableIdRange(const std::string& trimmedId, std::string& low, std::string& high) const;
  // Whether an empty filter text still ranges over the whole key (from
  // blanks to Z), or clears the range.
  virtual bool EmptyTextRanges() const { return true; }
  // The next query runs even when its expression and order did not change.
  void ForgetQueryExpression() { queryExpr_.clear(); }
  // Records in PAYER's data file, deleted ones included.
  static std::int32_t PayerRecordCount();
  // Rows in physical order whose trimmed PAYUSAGE is one of accepted,
  // counted up to limit.
  static int CountPayerRowsWithUsage(const std::vector<std::string>& accepted, int limit);
  std::unique_ptr<dbaccess::TwwCBTSet> tableSet_;
  std::unique_ptr<dbaccess::TwwCBQSet> querySet_;

 private:
  void RefilterTable();
  void RefilterQuery();
  void StartInTable();
  void StartInQuery();

  bool queryMode_ = false;
  bool open_ = false;
  std::string idText_, nameText_, nameAllText_;
  std::string tableTag_, tableFilter_, scopeLow_, scopeHigh_;
  std::string queryExpr_, queryTag_;
  int queryRuns_ = 0;
};

}  // namespace reference::parties::payers
