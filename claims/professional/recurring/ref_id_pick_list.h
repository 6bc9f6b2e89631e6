// The small list beside a role's ID edit that shows all of the role's
// identifiers: one item per slot that holds a stored identifier, and,
// unless the claim is read-only, an item for the first free slot (drawn
// "[Enter New ID]"). Its size follows from the item count; the roles whose
// edits sit low on their page open it upwards.
#pragma once

#include <string>
#include <vector>

namespace claims::professional::recurring {

inline constexpr const char* kEnterNewId = "[Enter New ID]";
inline constexpr int kPickListRowsShown = 3;

struct PickListItems {
  std::vector<int> entries;  // slot numbers in order; the free slot last when offered
  int freeSlot = -1;       // the first slot without a stored identifier
  bool offersNew = false;
};

// slotStored(i): the slot has a record number and data.
template <class Stored>
PickListItems CollectPickListItems(int slotCount, bool readOnly, const Stored& slotStored) {
  PickListItems items;
  for (int i = 0; i < slotCount; ++i) {
    if (slotStored(i)) items.entries.push_back(i);
    else if (items.freeSlot < 0) items.freeSlot = i;
  }
  if (!readOnly && items.freeSlot >= 0) {
    items.entries.push_back(items.freeSlot);
    items.offersNew = true;
  }
  return items;
}

// Where the list goes, in the coordinates of the ID edit's parent.
struct PickListMetrics {
  int textHeight = 0;  // of "A Test String" on the list's canvas
  int idLeft = 0, idTop = 0;
  int buttonLeft = 0;
  int scrollBarWidth = 0;
  int designedTop = 0;  // the list's place below the edit
};
struct PickListGeometry {
  int itemHeight = 0, height = 0, width = 0, top = 0;
  bool scrollBar = false;
};
PickListGeometry LayOutPickList(int itemCount, bool opensUpward, const PickListMetrics& m);

}  // namespace claims::professional::recurring
