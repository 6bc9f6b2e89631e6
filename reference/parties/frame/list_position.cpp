/*
 * Notes where a list stands and puts it back after an action may have changed its rows. The caller
 * takes a ListPosition before the action and hands it, with the record wanted, to a
 * RestoreListPosition afterwards. Both forms reload the list, try the wanted record, and fall back
 * on the noted position when it is not found. A false result still leaves the list moved, unless
 * it was not active.
 */
#include "reference/parties/frame/list_position.h"

#include <algorithm>

#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/datasets/cb_queryset.h"

namespace reference::parties::frame {

ListPosition NoteListPosition(dbaccess::TCBDataSet& list) {
  ListPosition p;
  // The default RecNo of 0 later reads as "go to the first row".
  if (!list.Active() || list.IsEmpty() || !list.IsValidRecord()) return p;
  p.RecNo = list.RecNo();
  p.WasFirst = list.IsFirstInFile();
  p.WasLast = list.IsLastInFile();
  return p;
}

bool RestoreListPosition(dbaccess::TCBDataSet& list, const ListPosition& before, std::int32_t recNo) {
  if (!list.Active()) return false;
  list.Refresh();
  if (recNo > 0) {
    list.GoToRecNo(recNo);
    if (!list.IsEmpty() && list.IsValidRecord() && list.RecNo() == recNo) return true;
  }
  if (before.WasFirst || before.RecNo <= 0) {
    list.First();
  } else if (before.WasLast) {
    list.Last();
  } else {
    list.First();
    list.GoToRecNo(before.RecNo);
    // A deleted or filtered-out row: the row after it in the list's order
    // takes its place, the last row at the end.
    if (list.IsEmpty() || !list.IsValidRecord()) {
      list.Next();
      if (list.Eof() || !list.IsValidRecord()) list.Last();
    }
  }
  return false;
}

namespace {

constexpr int kNearRows = 5;

// RecNo of a query list is a place in its result, so the physical number comes from the
// DataSource.
bool OnRecord(dbaccess::TCBQuerySet& list, std::int32_t recNo) {
  return !list.IsEmpty() && !list.Eof() && list.IsValidRecord() && list.DataSource()->RecNo() == recNo;
}

bool FindNear(dbaccess::TCBQuerySet& list, std::int32_t place, std::int32_t recNo) {
  if (place <= 0) return false;
  list.GoToRecNo(place);
  if (OnRecord(list, recNo)) return true;
  // With place 12 this tries 11 down to 7; the second loop starts from 12 again and tries 13 to
  // 17.
  for (int i = 0; i < kNearRows && !list.Bof(); ++i) {
    list.Prior();
    if (OnRecord(list, recNo)) return true;
  }
  list.GoToRecNo(place);
  for (int i = 0; i < kNearRows && !list.Eof(); ++i) {
    list.Next();
    if (OnRecord(list, recNo)) return true;
  }
  return false;
}

}  // namespace

bool RestoreListPosition(dbaccess::TCBQuerySet& list, const ListPosition& before, std::int32_t recNo) {
  if (!list.Active()) return false;
  list.SetQueryExpr(list.QueryExpr());
  if (recNo > 0) {
    if (FindNear(list, before.RecNo, recNo)) return true;
    for (list.First(); !list.Eof(); list.Next())
      if (OnRecord(list, recNo)) return true;
  }
  if (before.WasFirst || before.RecNo <= 0) {
    list.First();
  } else if (before.WasLast) {
    list.Last();
  } else {
    list.First();
    list.GoToRecNo(before.RecNo);
    // The new result may be shorter than the noted place.
    if (list.Eof() || !list.IsValidRecord()) list.Last();
  }
  return false;
}

// With 10 visible rows and index 3 this gives 5; with index 9 it would be -1 and becomes 0.
int RowsToKeepHeight(int visibleRows, int selectedIndex) { return std::max(0, visibleRows - selectedIndex - 2); }

}  // namespace reference::parties::frame
