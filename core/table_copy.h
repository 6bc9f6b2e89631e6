// An empty table with the fields and index tags of an open one (work
// tables that take rows of a live table).
#pragma once

#include <string>

#include "platform/engine/include/engine4.h"

namespace core {

// Deletes any .dbf, .dbt and .mdx of fileName's base name (the name up to
// its first '.'), then creates fileName with the fields of table and the
// tags of its open index files, and closes it. False on any failure, with
// the engine's error cleared. The data layer's table calls this with its
// engine handles.
bool CreateEmptyTableCopy(CODE4 engine, DATA4 table, const std::string& fileName);

}  // namespace core
