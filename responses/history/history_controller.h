// The history window of one claim without its widgets: the grid dataset on
// the claim's range of the response table, the buttons, View, Delete, the
// lines of the printed history and the out fields.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "responses/history/history_rows.h"

namespace dbaccess {
class TwwCBTSet;
}

namespace responses::history {

inline constexpr int kHistoryHelpContext = 83;
inline constexpr const char* kHistoryLockLabel = "claim status history";

// What View shows for the current row.
struct DetailsView {
  std::string responsePosted, traceNumber, icnDcn, createdDateTime, controlNumbers, archiveFileName;
  std::array<StatusSet, kStatusSetCount> sets;
  std::vector<DetailPage> pages;
};

enum class ViewOutcome { nothing, attention, details, codeTableError };

class HistoryController {
 public:
  HistoryController(core::Core& core, bool institutional, const TClaimStatusHistoryInfo& info);
  ~HistoryController();
  HistoryController(const HistoryController&) = delete;
  HistoryController& operator=(const HistoryController&) = delete;

  // After rows went: the grid reads again.
  std::function<void()> OnViewChanged;

  bool Institutional() const { return institutional_; }
  const TClaimStatusHistoryInfo& Info() const { return info_; }
  dbaccess::TwwCBTSet& DataSet() { return *dataSet_; }

  // Creation: the table on BY_ORDER; show: the claim's range, at its last row.
  void Open();
  void Show();
  // The first activation; true when this was it.
  bool Activate();

  bool HasRow();
  HistoryRow CurrentRow();
  HistoryButtons Buttons();
  bool Busy() const { return busy_; }
  bool Printing() const { return printing_; }
  bool CanClose() const { return !printing_; }

  // View of the current row: the warning lines of an attention row, or the
  // details (the code table opened and closed for it).
  ViewOutcome View(std::vector<std::string>& attention, DetailsView& details);
  // Asks, takes the row's lock and deletes it; false when nothing went.
  bool Delete();
  // The printed history's lines with the code table open for the print;
  // false when the code table did not open. The caller shows them.
  bool PrintLines(std::vector<std::string>& lines);
  // Around the report while it runs.
  void SetPrinting(bool on) { printing_ = on; }

  // After the window closed: the latest row's kind and date, or none.
  void Finish(TClaimStatusHistoryInfo& info);

 private:
  core::Core& core_;
  bool institutional_;
  TClaimStatusHistoryInfo info_;
  std::unique_ptr<dbaccess::TwwCBTSet> dataSet_;
  bool firstActivation_ = true;
  bool busy_ = false;
  bool printing_ = false;
};

}  // namespace responses::history
