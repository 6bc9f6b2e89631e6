#include "libs/instprepare/field_table.h"

#include <algorithm>
#include <clocale>
#include <cstring>


namespace instprepare {

namespace {

// The engine converts with strtod, which reads the locale's decimal point.
bool decimalPointIsDot() {
  const std::lconv* conventions = std::localeconv();
  return conventions != nullptr && std::strcmp(conventions->decimal_point, ".") == 0;
}

}  // namespace

const FieldTable::Slot& FieldTable::fill(std::string_view name) const {
  if (slots_ == nullptr) slots_ = std::make_unique<Slot[]>(kSlots);
  if (slotsOf_ != data()) {
    std::fill(slots_.get(), slots_.get() + kSlots, Slot{});
    slotsOf_ = data();
  }
  Slot* target = &spare_;
  if (name.size() <= kName && name.data() != nullptr) {
    std::size_t i = home(name.data());
    for (std::size_t probe = 0; probe < kProbes; ++probe, i = (i + 1) % kSlots)
      if (slots_[i].at == nullptr) {
        target = &slots_[i];
        break;
      }
  }
  Slot s;
  if (target != &spare_) {
    s.at = name.data();
    s.size = static_cast<std::uint32_t>(name.size());
    std::memcpy(s.name, name.data(), name.size());
  }
  s.bound = Bind(name);
  if (const FIELD4 f = s.bound.field(); f != 0) {
    const int type = f4type(f);
    if (type == 'N' || type == 'F' || type == 'C') {
      s.bytes = f4ptr(f);
      s.width = static_cast<std::uint32_t>(f4len(f));
      s.plain = s.bytes != nullptr && decimalPointIsDot();
    }
  }
  *target = s;
  return *target;
}

}  // namespace instprepare
