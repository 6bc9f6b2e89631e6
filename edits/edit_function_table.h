// The dispatch table of the edit language: every RWT_ function the
// evaluator knows, by upper-case name. Each function family adds its rows to
// the table in edit_function_table.cpp; a name not listed answers False.
#pragma once

#include <span>

#include "edits/edit_functions.h"

namespace edits {

struct EditFunctionEntry {
  const char* name;
  EditFunction function;
};

std::span<const EditFunctionEntry> BuiltInEditFunctions();

}  // namespace edits
