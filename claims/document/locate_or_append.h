// The step every claim row writer shares: go to the row an in-memory element
// names, or append a keyed row for it and lock it.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "claims/framework/child_rows.h"
#include "dbaccess/cb_table.h"

namespace claims::document {

struct ChildRowWording {
  std::string_view append;  // the append failure
  std::string_view lock;    // the lock failure, ending in "rc = "
};

struct LocateOrAppendRequest {
  dbaccess::TCBTable* table = nullptr;
  std::int32_t* recNo = nullptr;  // the element's; above 0 when stored
  bool append = false;
  framework::ChildRowKeys keys;
  ChildRowWording words;
  std::function<void(std::string_view message)> report;
  std::function<void()> beforeAppend;  // the master panel into edit mode
  framework::ChildRowLocker lock;
  // A negative engine error code after going to a stored row.
  std::function<void(int rc)> onReadError;
};

// A stored row: the table goes to it and the result is whether it is a
// valid row. Otherwise, with append, a row with its keys is appended and
// locked; the element keeps its record number only when both worked (a row
// whose lock failed belongs to no claim's element). Failures are reported
// and the engine's error code cleared.
bool LocateOrAppendChildRow(const LocateOrAppendRequest& request);

}  // namespace claims::document
