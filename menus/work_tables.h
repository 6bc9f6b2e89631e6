// The tables the claims menus read and lock themselves: the last runs' work
// tables, and a new roster's header.
#pragma once

#include <optional>
#include <string>

#include "menus/claim_menu_controller.h"

namespace claims::operations::menus {

// The first record's date on the probe's tag; none when the table is
// missing, cannot be opened or has no valid first record.
std::optional<TDateTime> ReadFirstWorkTableDate(const WorkTableProbe& probe);

// A roster's header record locked on the shared roster table, which is
// opened for the lock when it was closed and closed again by Unlock.
class RosterHeaderLock {
 public:
  RosterHeaderLock() = default;
  ~RosterHeaderLock();
  RosterHeaderLock(const RosterHeaderLock&) = delete;
  RosterHeaderLock& operator=(const RosterHeaderLock&) = delete;

  // The roster's R_STATUS when found and locked (a failed lock is reported).
  std::optional<std::string> Lock(int rosterNumber);
  // The engine handle of the table, positioned and locked on the roster.
  int TableHandle() const;
  void Unlock();

 private:
  bool opened_ = false;
  bool locked_ = false;
};

}  // namespace claims::operations::menus
