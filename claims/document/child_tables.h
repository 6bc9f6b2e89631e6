// Opening and closing the child tables a claim form keeps, on the main
// database; the tables the edit language reads are published while open.
#pragma once

#include <span>
#include <string_view>

#include "dbaccess/cb_table.h"

namespace claims::document {

struct ChildTableSlot {
  dbaccess::TCBTable* table;
  std::string_view alias;
  bool published;
};

// Opens the tables that are not open and publishes the handles of those marked.
void OpenChildTables(std::span<const ChildTableSlot> slots);
// Withdraws and closes them; keepOpen instead writes and unlocks them.
void CloseChildTables(std::span<const ChildTableSlot> slots, bool keepOpen);

}  // namespace claims::document
