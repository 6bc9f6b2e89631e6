// The controls the error display tests put into their small forms: an edit
// of a container with its Tag group (and header field), and a repeated row
// of edits whose Tag group steps with the row.
#pragma once

#include <initializer_list>

#include "claims/framework/control_table.h"
#include "core/forms/control_tag.h"

namespace claims::error_display::testing {

inline void Edit(framework::ControlTable& t, const char* name, const char* parent, int group = 0,
                 const char* field = "") {
  t.add({.name = name, .cls = framework::ControlClass::Edit, .parent = parent,
         .tabOrder = framework::ControlTable::kNextTabOrder, .tag = core::forms::MakeControlTag(group, 0),
         .fieldName = field});
}

inline void Rows(framework::ControlTable& t, const char* group, const char* parent, int firstGroup,
                 std::initializer_list<const char*> columns, int count) {
  framework::RowStem stem{.group = group, .columns = {}, .count = count};
  for (const char* c : columns)
    stem.columns.push_back({{.name = c, .cls = framework::ControlClass::Edit, .parent = parent, .tabOrder = 0,
                             .tag = core::forms::MakeControlTag(firstGroup, 0)},
                            1});
  t.addRows(stem);
}

}  // namespace claims::error_display::testing
