/*
 * Keeps one table object per slot for the life of the process, and reduces each public index to a
 * slot before using it. SharedTable creates the object on first use, OpenSharedTable goes through
 * it, and CloseSharedTable acts only on an object that already exists. The open state lives in the
 * table object and there is no use count, so a True from OpenSharedTable is the only sign of who
 * must close.
 */
#include "core/sharedtables/shared_tables.h"

#include <array>
#include <memory>

#include "core/neighbour_services.h"
#include "dbaccess/cb_table.h"

namespace core {
namespace {

// Positions follow SharedTableSlot; the null at position 6 is what makes slotOf reject that slot.
constexpr std::array<const char*, kSharedTableCount> kSlotTables = {
    "BCCLAIM", "BSCLAIM", "PATIENT", "PAYER",   "BCPROV",  "BSPROV", nullptr,
    "BSROSTER", "SUBMIT", "BCPOC",   "BCMEDAT", "BCELGRQ", "BSELGRQ",
};

using SlotTables = std::array<std::unique_ptr<dbaccess::TCBTable>, kSharedTableCount>;

SlotTables& slotTables() {
  static SlotTables tables;
  return tables;
}

int slotOf(std::uint8_t index) {
  // Clears the high bit first: 131 gives 3, while 134 gives 6 and so ends as -1.
  const int slot = index & ~kSharedSlotFlag;
  return slot < kSharedTableCount && kSlotTables[static_cast<std::size_t>(slot)] ? slot : -1;
}

bool holdsParsedEditExpressions(int slot) {
  return slot == kSharedBCClaim || slot == kSharedBSClaim || slot == kSharedBCElgRq || slot == kSharedBSElgRq;
}

}  // namespace

const char* SharedTableName(std::uint8_t index) {
  const int slot = slotOf(index);
  return slot < 0 ? nullptr : kSlotTables[static_cast<std::size_t>(slot)];
}

dbaccess::TCBTable* SharedTable(std::uint8_t index) {
  const int slot = slotOf(index);
  if (slot < 0) return nullptr;
  auto& table = slotTables()[static_cast<std::size_t>(slot)];
  if (!table) {
    table = std::make_unique<dbaccess::TCBTable>();
    table->DataBaseName = kMainDataBaseName;
    table->SetFileAlias(kSlotTables[static_cast<std::size_t>(slot)]);
  }
  return table.get();
}

bool OpenSharedTable(std::uint8_t index) {
  dbaccess::TCBTable* table = SharedTable(index);
  if (!table || table->IsOpen()) return false;
  table->Open();
  return true;
}

void CloseSharedTable(std::uint8_t index) {
  const int slot = slotOf(index);
  if (slot < 0) return;
  dbaccess::TCBTable* table = slotTables()[static_cast<std::size_t>(slot)].get();
  if (!table || !table->IsOpen()) return;
  table->Close();
  if (holdsParsedEditExpressions(slot)) FreeParsedEditExpressions();
}

void FreeSharedTables() {
  for (int slot = 0; slot < kSharedTableCount; ++slot) {
    // Goes through the normal close so that parsed expressions are freed before the object is
    // destroyed.
    CloseSharedTable(static_cast<std::uint8_t>(slot));
    slotTables()[static_cast<std::size_t>(slot)].reset();
  }
}

}  // namespace core
