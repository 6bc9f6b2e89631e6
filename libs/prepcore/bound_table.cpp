#include "libs/prepcore/bound_table.h"

#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

const BoundTable::Bound& BoundTable::bound(std::string_view name) const {
  const auto at = reinterpret_cast<std::uintptr_t>(name.data());
  Recent& recent = recent_[((at >> 3) ^ (at >> 13)) % recent_.size()];
  if (recent.at == name.data() && recent.entry->first == name) return recent.entry->second;
  auto found = fields_.find(name);
  if (found == fields_.end()) {
    std::string key(name);
    Bound b;
    b.field = BindField(session_, data_, key.c_str());
    b.type = b.field != 0 ? f4type(b.field) : 0;
    found = fields_.emplace(std::move(key), b).first;
  }
  recent.at = name.data();
  recent.entry = &*found;
  return found->second;
}

FIELD4 BoundTable::Field(std::string_view name) const { return data_ != 0 ? bound(name).field : 0; }

std::string BoundTable::Text(std::string_view name) const {
  if (data_ == 0) return {};
  const Bound& b = bound(name);
  if (b.field == 0) return {};
  if (b.type == 'M') {
    const char* memo = f4memoStr(b.field);
    return memo != nullptr ? common::Trim(memo) : std::string();
  }
  return GetFieldText(b.field);
}

double BoundTable::Number(std::string_view name) const {
  const FIELD4 field = Field(name);
  return field != 0 ? f4double(field) : 0.0;
}

}  // namespace prepcore
