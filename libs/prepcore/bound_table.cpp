#include "libs/prepcore/bound_table.h"

#include <cstring>

#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace prepcore {

namespace {

bool sameName(const char* a, const char* b, std::size_t size) {
  // Field names are a few bytes: a plain loop beats a call.
  for (std::size_t i = 0; i < size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

BoundTable::Bound BoundTable::bound(std::string_view name) const {
  // Literals lie a few bytes apart: every bit of the address counts.
  const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data()));
  const std::size_t home = static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> 54);
  const bool cacheable = name.size() <= kRecentName && name.data() != nullptr;
  Recent* open = nullptr;
  if (cacheable) {
    for (std::size_t probe = 0; probe < kRecentProbes; ++probe) {
      Recent& r = recent_[(home + probe) % kRecentSlots];
      if (r.at == nullptr) {
        open = &r;
        break;
      }
      if (r.at == name.data() && r.size == name.size() && sameName(r.name.data(), name.data(), name.size()))
        return r.bound;
    }
  }
  auto found = fields_.find(name);
  if (found == fields_.end()) {
    std::string key(name);
    Bound b;
    b.field = BindField(session_, data_, key.c_str());
    b.type = b.field != 0 ? f4type(b.field) : 0;
    if (b.field != 0 && b.type != 'M' && b.type != 'I') b.width = static_cast<std::uint32_t>(f4len(b.field));
    found = fields_.emplace(std::move(key), b).first;
  }
  if (open != nullptr) {
    open->at = name.data();
    open->size = static_cast<std::uint32_t>(name.size());
    std::memcpy(open->name.data(), name.data(), name.size());
    open->bound = found->second;
  }
  return found->second;
}

FIELD4 BoundTable::Field(std::string_view name) const { return data_ != 0 ? bound(name).field : 0; }

std::string_view BoundTable::TextView(std::string_view name) const {
  if (data_ == 0) return {};
  const Bound b = bound(name);
  if (b.field == 0) return {};
  if (b.type == 'M') {
    const char* memo = f4memoStr(b.field);
    return memo != nullptr ? common::TrimView(memo) : std::string_view();
  }
  const char* text = f4str(b.field);
  if (text == nullptr) return {};
  // The stored bytes up to the first NUL, as f4str's text reads.
  return common::TrimView(b.width != 0 ? std::string_view(text, ::strnlen(text, b.width)) : std::string_view(text));
}

std::string BoundTable::Text(std::string_view name) const { return std::string(TextView(name)); }

double BoundTable::Number(std::string_view name) const {
  const FIELD4 field = Field(name);
  return field != 0 ? f4double(field) : 0.0;
}

}  // namespace prepcore
