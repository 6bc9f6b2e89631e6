// The hub's payer page on the payer list: its own choice of source (a table
// view below 500 rows, a query for typed filters and for most starts over
// larger files), its usage filter, no LOB range and no caller's expression.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/parties/frame/list_position.h"
#include "reference/parties/payers/payer_list.h"

namespace reference::parties::hub {

// The dBASE condition of the usage flags: the LOB codes of the wanted kinds
// and the usages they exclude; empty when both kinds are wanted and not
// both-only.
std::string BuildPayerUsageFilter(bool institutional, bool professional, bool bothOnly);

class PayerHubList : public payers::PayerList {
 public:
  // SelectReferencePayer's options: the usage flags, the sort (0 by
  // description, 1 by ID) and the start payer (trimmed); the LOB range and
  // the filter expression are not the hub's.
  void SetSelectionOptions(const TPayerSelectionOptions& options);

  // BuildPayerUsageFilter of the flags.
  std::string BaseCondition() const override;
  // ChoosePayerDataSet's rule: below 500 records a table; from 500 a query
  // with a typed filter chosen or without a start payer; with a start
  // payer and a usage restriction, a table when 12 acceptable rows are
  // found in physical order, else a query.
  bool ChooseQueryMode() override;

  void ChoosePayerDataSet() { ChooseSource(); }
  void ApplyPayerFilter(bool chooseAgain) { Refilter(chooseAgain); }
  // Every time the page is shown: source, filter, start payer (used once).
  void ShowPage() { Start(); }
  // After a payer was added to a query list: the query runs again with the
  // same filter, so it holds the new row.
  void RebuildQuery();
  // RestoreListPosition on whichever dataset feeds the grid.
  bool RestorePosition(const frame::ListPosition& before, std::int32_t recNo);

 protected:
  // ID filter of the table view: the ID padded to 9 plus three blanks to
  // the Z-filled ID plus "ZZZ" (the whole BY_IDLOB key).
  void TableIdRange(const std::string& trimmedId, std::string& low, std::string& high) const override;
  // An empty ID or name text is no range at all.
  bool EmptyTextRanges() const override { return false; }
};

}  // namespace reference::parties::hub
