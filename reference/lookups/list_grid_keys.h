// The keys of the reference list windows' grids, one set for every list:
// Enter chooses, F3 switches the order, a letter or digit typed in the grid
// starts a search in the list's filter edit, Tab and Shift+Tab step through
// the rows, and in a filter edit the moving keys go on to the grid. Button
// accelerators need Alt (Qt's mnemonics), so typing in the grid never
// presses a button.
#pragma once

#include <functional>
#include <vector>

class QAbstractItemView;
class QKeyEvent;
class QLineEdit;

namespace reference::lookups {

struct ListGridKeys {
  QAbstractItemView* Grid = nullptr;
  // Enter in the grid or in a search edit.
  std::function<void()> Enter;
  // F3 in the grid; empty: the list has one order.
  std::function<void()> SwitchOrder;
  // A letter or digit in the grid: the edit the key goes on to (the search
  // has been started); empty: typing does not search.
  std::function<QLineEdit*()> StartTypedSearch;
  // Tab in the grid steps through its rows.
  bool TabMovesRows = true;
  // The "starting with" edits.
  std::vector<QLineEdit*> SearchEdits;
  // The "containing" edit and what Enter in it does.
  QLineEdit* ContainingEdit = nullptr;
  std::function<void()> ApplyContaining;
};

// True when the key was used.
bool ListGridKeyDown(const ListGridKeys& keys, QKeyEvent& event);

// One row down (fetching more) or up; false at the end.
bool MoveGridRow(QAbstractItemView* grid, int by);

}  // namespace reference::lookups
