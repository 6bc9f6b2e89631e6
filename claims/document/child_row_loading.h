// Reading a claim's child rows into a form's working copy under record
// locks: every row the form keeps is locked on its record number through the
// table's own handle, and every refusal goes to the one reporter of the load.
// Shared by both claim kinds; the layouts and texts are the kinds' own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "dbaccess/cb_table.h"

namespace claims::document {

using LoadReport = std::function<void(std::string_view message)>;
// The record lock of a row (d4lock by default; tests put a failing one in).
using RowLocker = std::function<int(DATA4 table, long recNo)>;

class ClaimRowLoader {
 public:
  // After the walk the table's scope is either cleared or left on the
  // claim, as the kind's form expects to find its tables.
  enum class ScopeAfterWalk { Clear, Keep };
  ClaimRowLoader(std::int32_t claim, LoadReport report, RowLocker lock = {},
                 ScopeAfterWalk scopeAfter = ScopeAfterWalk::Clear);

  std::int32_t claim() const { return claim_; }

  // Walks the claim's rows of table on its claim tag (scoped to the claim);
  // visit returns false to stop the load.
  bool ForEachRow(dbaccess::TCBTable& table, const std::string& claimTag,
                  const std::function<bool(dbaccess::TCBTable&)>& visit);

  // Locks the table's current row; a refusal is reported as prefix + "rc = "
  // + result + " [" + engine text + "]." and the engine's error is cleared.
  bool LockCurrent(dbaccess::TCBTable& table, std::string_view prefix);

  // Reports message and gives false.
  bool Refuse(std::string_view message);
  void Report(std::string_view message);

 private:
  std::int32_t claim_;
  LoadReport report_;
  RowLocker lock_;
  ScopeAfterWalk scopeAfter_;
};

// The engine's text of a lock result.
std::string LockFailureText(std::string_view prefix, CODE4 engine, int result);

}  // namespace claims::document
