// TfrmRosterList without widgets: the query over BSROSTER built from the
// filter choices, the action states of the current row, and the actions,
// each re-reading the stored roster on a table of its own before it acts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/ww_sets.h"

namespace rosterbilling::list {

inline constexpr const char* kRosterListCaption = "Professional Roster Billing List";
inline constexpr const char* kRosterListAlias = "BSRLIST";
inline constexpr const char* kAllChoice = "<< All >>";
inline constexpr const char* kLocationRLChoice = "RL -- to be generated";
inline constexpr const char* kNoLongerEligibleText = "The selected roster is no longer eligible for this operation.";

std::vector<std::string> RosterLocationChoices();
// The status list of a location choice.
std::vector<std::string> RosterStatusChoices(std::string_view location);

enum class RosterSort { None, Provider, EntryDate, ServiceDate, Type, GenerateDate };
// "Generate Date" is offered only off "RL".
bool GenerateDateSortShown(std::string_view location);

std::string RosterListFilterExpression(std::string_view location, std::string_view status);
std::string RosterListSortExpression(RosterSort sort);

// The grid's columns in order, the filler last (no field).
enum class RosterCell { Text, Centred, Date, Count, Money, Filler };
struct RosterListColumn {
  const char* title;
  const char* field;
  int width;  // in characters
  RosterCell kind;
};
const std::vector<RosterListColumn>& RosterListColumns();
// A stored value as its column shows it (dates stored "yyyymmdd").
std::string RosterListCellText(RosterCell kind, std::string_view stored);

struct RosterRights {
  bool enter = false;   // 9
  bool remove = false;  // 11
};
RosterRights SignedOnRosterRights();

// What the tests read of one roster row.
struct RosterRowState {
  bool valid = false;
  std::int32_t number = 0;
  std::string location, status;
};

struct RosterTests {
  bool notDeleted = false, mayUpdate = false, mayDelete = false, mayUndelete = false, mayPurge = false,
       mayGenerate = false, mayViewReport = false;
};
RosterTests TestRoster(const RosterRowState& row, RosterRights rights);

struct RosterActionStates {
  bool create = false, copy = false, update = false, remove = false, purge = false, generate = false, report = false;
  std::string updateCaption = "&View", updateItem = "View Selected Roster";
  std::string deleteCaption = "&Delete", deleteItem = "Delete Selected Roster";
};
RosterActionStates RosterActionStatesOf(const RosterRowState& row, RosterRights rights);

// The row to show after a rebuild: the roster's when listed, else the first
// (the old row was first), the last (it was last) or the old line, each
// within the rows there are.
int RepositionRow(int foundRow, int rowCount, int oldRow, bool wasFirst, bool wasLast);

class RosterList {
 public:
  RosterList();
  ~RosterList();
  RosterList(const RosterList&) = delete;
  RosterList& operator=(const RosterList&) = delete;

  // Services, the program's unless replaced (tests, the window).
  std::function<int()> enterNewRoster;
  std::function<bool(int number, bool readOnly, bool discardOnCancel)> showRoster;
  // The generation dialog over the request (roster number, table handle).
  std::function<bool(std::int32_t number, std::int32_t tableHandle)> generateClaims;
  std::function<bool()> checkPrinter;
  std::function<void(std::int32_t number)> showReport;
  std::function<RosterRights()> rights;
  // After a rebuild: the grid shows the query again on this row (-1: none).
  std::function<void(int row)> rebuilt;
  // The grid's row of the query's current record, and the row count known.
  std::function<int()> currentRow;
  std::function<int()> rowCount;

  std::string location = kLocationRLChoice;
  std::string status = kAllChoice;
  RosterSort sort = RosterSort::ServiceDate;

  dbaccess::TwwCBQSet& query() { return query_; }
  const std::string& queryExpression() const { return lastExpression_; }
  bool loading() const { return loading_; }
  bool reportRunning() const { return reportRunning_; }
  bool busy() const { return busy_; }

  // Opens the query under "BSRLIST" and builds it.
  void Open();
  void Close();
  // Gives the filter when it changed (or force) and the sort, and runs it.
  void ApplyFilter(bool force);
  // The location change: the status back to all, the hidden sort replaced.
  void SetLocation(const std::string& choice);

  RosterRowState CurrentRowState();
  RosterActionStates ActionStates();

  void New();
  void ViewUpdate();
  void Copy();
  void DeleteOrUndelete();
  void Purge();
  void Generate();
  void ViewReport();
  void Refresh();
  bool CanClose() const { return !reportRunning_; }

  // Rebuilds the query and puts the cursor on the roster (step 5).
  void RebuildOn(std::int32_t number, int oldRow, bool wasFirst, bool wasLast);

 private:
  struct Selected {
    RosterRowState row;
    int gridRow = -1;
    bool first = false, last = false;
  };
  Selected select();
  void rebuildOn(const Selected& s, std::int32_t number);
  // Opens the action table on the roster; false (with the warning) when it
  // is gone or fails the test.
  bool recheck(dbaccess::TCBTable& table, std::int32_t number, bool (*test)(const RosterTests&),
               RosterTests* tests = nullptr);
  bool confirm(std::string_view text);

  dbaccess::TwwCBQSet query_;
  std::string lastExpression_;
  bool opened_ = false, loading_ = false, reportRunning_ = false, busy_ = false;
};

}  // namespace rosterbilling::list
