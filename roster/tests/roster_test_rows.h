// Rows for the tests, each value given as text and stored by its field's
// type (numbers by value, dates as "yyyymmdd").
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"

namespace rosterbilling::testing {

using Values = std::vector<std::pair<const char*, std::string>>;

inline void AddTypedRow(const char* alias, const Values& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  t.AppendStart();
  for (const auto& [field, value] : values) {
    switch (t.FieldType(field)) {
      case 'N':
        t.ReplaceFloat(field, std::stod(value));
        break;
      case 'D':
        t.ReplaceDate(field, platform::delphi::EncodeDate(std::stoi(value.substr(0, 4)), std::stoi(value.substr(4, 2)),
                                                          std::stoi(value.substr(6, 2))));
        break;
      default:
        t.ReplaceString(field, value);
    }
  }
  t.AppendEnd();
  t.Close();
}

}  // namespace rosterbilling::testing
