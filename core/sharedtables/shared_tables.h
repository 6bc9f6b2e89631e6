// The table objects that many windows and routines share instead of each
// opening its own copy of the busiest tables, one per slot, on the main
// database. A slot is opened on demand; the caller that opened it (the one
// that got True) closes it, so nested users share one open table.
#pragma once

#include <cstdint>

namespace dbaccess {
class TCBTable;
}

namespace core {

// The main database of the program (the data folder).
inline constexpr const char* kMainDataBaseName = "cdbOrb";

inline constexpr int kSharedTableCount = 13;

enum SharedTableSlot : std::uint8_t {
  kSharedBCClaim = 0,
  kSharedBSClaim = 1,
  kSharedPatient = 2,
  kSharedPayer = 3,
  kSharedBCProv = 4,
  kSharedBSProv = 5,
  kSharedUnusedSlot = 6,  // has no table object
  kSharedBSRoster = 7,
  kSharedSubmit = 8,
  kSharedBCPoc = 9,
  kSharedBCMedAt = 10,
  kSharedBCElgRq = 11,
  kSharedBSElgRq = 12,
};

// Callers may set the high bit (128) of an index; it is ignored.
inline constexpr std::uint8_t kSharedSlotFlag = 0x80;

// The table name of a slot; nullptr for slot 6 and indexes above 12.
const char* SharedTableName(std::uint8_t index);

// Opens the slot's table when it is closed and returns True (the caller closes
// it when done); an open table stays open and gives False. Slot 6 and indexes
// above 12 give False. An open failure throws the data layer's error.
bool OpenSharedTable(std::uint8_t index);

// Closes the slot's table when it is open; for the claim and eligibility
// request slots (0, 1, 11, 12) the edit engine's expressions parsed against
// those handles are freed after. Anything else does nothing.
void CloseSharedTable(std::uint8_t index);

// The slot's table object (open or not), for positioning, reading and locking
// while open; nullptr for slot 6 and indexes above 12.
dbaccess::TCBTable* SharedTable(std::uint8_t index);

// The usage protocol as a scope: opens the slot when it is closed and, at the
// end of the scope, closes it only when this scope opened it.
class SharedTableUse {
 public:
  explicit SharedTableUse(std::uint8_t index) : index_(index), opened_(OpenSharedTable(index)) {}
  ~SharedTableUse() {
    if (opened_) CloseSharedTable(index_);
  }
  SharedTableUse(const SharedTableUse&) = delete;
  SharedTableUse& operator=(const SharedTableUse&) = delete;
  bool Opened() const { return opened_; }

 private:
  std::uint8_t index_;
  bool opened_;
};

// Closes and frees every table object (program end); the next use creates
// them again.
void FreeSharedTables();

}  // namespace core
