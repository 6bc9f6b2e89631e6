// The ten detail tables the professional claim form keeps open, on the main
// database, each published for the edit language while it is open.
#pragma once

#include <array>

#include "dbaccess/cb_table.h"

namespace claims::professional::document {

struct ClaimTables {
  dbaccess::TCBTable payers, lines, lineExt, attach, cmn, cob, lineCob, recurring, names, refIds;

  // Opens the tables that are not open and publishes their handles.
  void Open();
  // Withdraws and closes them; keepOpen instead writes and unlocks them.
  void Close(bool keepOpen);
  // Every table, in the order of kFormChildTables.
  std::array<dbaccess::TCBTable*, 10> All();
};

}  // namespace claims::professional::document
