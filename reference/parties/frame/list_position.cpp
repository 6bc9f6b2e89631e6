#include "reference/parties/frame/list_position.h"

#include <algorithm>

#include "dbaccess/datasets/cb_dataset.h"

namespace reference::parties::frame {

ListPosition NoteListPosition(dbaccess::TCBDataSet& list) {
  ListPosition p;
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

int RowsToKeepHeight(int visibleRows, int selectedIndex) { return std::max(0, visibleRows - selectedIndex - 2); }

}  // namespace reference::parties::frame
