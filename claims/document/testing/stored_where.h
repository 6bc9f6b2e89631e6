// A stored field as another workstation reads it: the first live row of a
// table in folder whose keyField holds n, read by handle.
#pragma once

#include <string>

#include "platform/engine/include/engine4.h"

namespace claims::document::testing_support {

// The trimmed value of field, blank when no live row holds n.
inline std::string StoredWhere(CODE4 handle, const std::string& folder, const char* alias, const char* keyField,
                               long n, const char* field) {
  const DATA4 d = d4open(handle, (folder + alias).c_str());
  std::string value;
  for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
    if (!d4deleted(d) && f4long(d4field(d, keyField)) == n) {
      value = f4str(d4field(d, field));
      break;
    }
  d4close(d);
  value.erase(value.find_last_not_of(' ') + 1);
  value.erase(0, value.find_first_not_of(' '));
  return value;
}

}  // namespace claims::document::testing_support
