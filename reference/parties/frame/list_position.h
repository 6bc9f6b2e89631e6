// Putting a table list back on a row after an action opened a form on it,
// added or deleted one: the row itself when the list still shows it, else
// the neighbour the user expects (the first or last row when the action
// started there, otherwise the row that took the old row's place). The
// grid keeps the selected row at the height it had.
#pragma once

#include <cstdint>

namespace dbaccess {
class TCBDataSet;
class TCBQuerySet;
}  // namespace dbaccess

namespace reference::parties::frame {

// Where the list stood before the action.
struct ListPosition {
  std::int32_t RecNo = 0;
  bool WasFirst = false;
  bool WasLast = false;
};

// The current row of an open list.
ListPosition NoteListPosition(dbaccess::TCBDataSet& list);

// Goes to recNo (0: none) when the list shows it, else to the neighbour of
// before; true when recNo was found. Going to the record directly finds the
// row a walk from the top finds, without reading every row before it.
bool RestoreListPosition(dbaccess::TCBDataSet& list, const ListPosition& before, std::int32_t recNo);

// The query form: the query runs again, so row numbers are places in its
// result and recNo is the physical record looked for. It is looked for at
// the place the list stood, up to 5 rows before it and after it, then from
// the top; not found, the list goes to the first or last row when it stood
// there, else back to the place it stood. True when recNo was found.
bool RestoreListPosition(dbaccess::TCBQuerySet& list, const ListPosition& before, std::int32_t recNo);

// How many rows the grid moves forward and back again so that a found row
// stays at selectedIndex among visibleRows (never negative).
int RowsToKeepHeight(int visibleRows, int selectedIndex);

}  // namespace reference::parties::frame
