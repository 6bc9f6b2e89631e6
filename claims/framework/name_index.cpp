#include "claims/framework/name_index.h"

namespace claims::framework {

std::uint32_t NameIndex::hashOf(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t NameIndex::slotOf(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.entry == kEmpty || (s.hash == hash && entries_[s.entry].name == name)) return i;
  }
}

std::size_t NameIndex::find(std::string_view name) const {
  if (slots_.empty()) return npos;
  const Slot& s = slots_[slotOf(name, hashOf(name))];
  return s.entry == kEmpty ? npos : entries_[s.entry].position;
}

std::size_t NameIndex::add(std::string_view name, std::size_t position) {
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = hashOf(name);
  Slot& s = slots_[slotOf(name, hash)];
  if (s.entry != kEmpty) return entries_[s.entry].position;
  s = {hash, static_cast<std::uint32_t>(entries_.size())};
  entries_.push_back({std::string(name), position});
  return position;
}

void NameIndex::grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
  for (std::size_t e = 0; e < entries_.size(); ++e) {
    const std::uint32_t hash = hashOf(entries_[e].name);
    slots_[slotOf(entries_[e].name, hash)] = {hash, static_cast<std::uint32_t>(e)};
  }
}

}  // namespace claims::framework
