#include "libs/prepcore/bound_table.h"

#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

FIELD4 BoundTable::Field(std::string_view name) const {
  if (data_ == 0) return 0;
  const auto found = fields_.find(name);
  if (found != fields_.end()) return found->second;
  const std::string key(name);
  const FIELD4 field = BindField(session_, data_, key.c_str());
  fields_.emplace(key, field);
  return field;
}

std::string BoundTable::Text(std::string_view name) const {
  const FIELD4 field = Field(name);
  if (field == 0) return {};
  if (f4type(field) == 'M') {
    const char* memo = f4memoStr(field);
    return memo != nullptr ? common::Trim(memo) : std::string();
  }
  return GetFieldText(field);
}

double BoundTable::Number(std::string_view name) const {
  const FIELD4 field = Field(name);
  return field != 0 ? f4double(field) : 0.0;
}

}  // namespace prepcore
