/*
 * Maps each name to the position it was first added with, by open addressing with linear probing
 * over slots_. Both find and add hash the name and let slotOf walk to its slot or to the first
 * empty one; add then appends the text to names_ and has place fill the slot. Slots are never
 * freed, so an empty one proves the name absent.
 */
#include "claims/framework/name_index.h"

#include <algorithm>
#include <cstring>

namespace claims::framework {

// Eight characters at a time: names are short, and hashed at every lookup.
std::uint32_t NameIndex::hashOf(std::string_view name) {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = name.size() * kMul;
  const char* p = name.data();
  // A name of 10 characters is read as 8 and then 2. The word starts at zero, so the short tail is
  // zero-filled, and the length mixed in at the start tells such tails apart.
  for (std::size_t left = name.size(); left > 0;) {
    std::uint64_t word = 0;
    const std::size_t n = std::min<std::size_t>(left, 8);
    std::memcpy(&word, p, n);
    h = (h ^ word) * kMul;
    h ^= h >> 29;
    p += n;
    left -= n;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool NameIndex::holds(const Slot& s, std::string_view name, std::uint32_t hash) const {
  if (s.hash != hash || s.size != name.size()) return false;
  const std::size_t head = std::min(name.size(), kHead);
  if (head > 0 && std::memcmp(s.head, name.data(), head) != 0) return false;
  // The slot has only the first 16 characters; a longer name must also match the rest of its text
  // in names_.
  return name.size() <= kHead || std::string_view(names_[s.entry]).substr(kHead) == name.substr(kHead);
}

std::size_t NameIndex::slotOf(std::string_view name, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // Ends without a counter because add keeps at least half the slots empty. The mask wraps the
  // walk and needs a power-of-two size.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.entry == kEmpty || holds(s, name, hash)) return i;
  }
}

std::size_t NameIndex::find(std::string_view name) const {
  if (slots_.empty()) return npos;
  const Slot& s = slots_[slotOf(name, hashOf(name))];
  return s.entry == kEmpty ? npos : s.position;
}

void NameIndex::place(std::uint32_t entry, std::uint32_t position) {
  const std::string& name = names_[entry];
  const std::uint32_t hash = hashOf(name);
  Slot& s = slots_[slotOf(name, hash)];
  s.hash = hash;
  s.entry = entry;
  s.position = position;
  s.size = static_cast<std::uint32_t>(name.size());
  std::memcpy(s.head, name.data(), std::min(name.size(), kHead));
}

std::size_t NameIndex::add(std::string_view name, std::size_t position) {
  // With 64 slots the 33rd name gives 66 > 64 and doubles the table. Growing comes before slotOf,
  // which cannot work on an empty table.
  if ((names_.size() + 1) * 2 > slots_.size()) grow();
  const Slot& s = slots_[slotOf(name, hashOf(name))];
  if (s.entry != kEmpty) return s.position;
  names_.emplace_back(name);
  // The text must already be in names_, since place reads it back by its entry.
  place(static_cast<std::uint32_t>(names_.size() - 1), static_cast<std::uint32_t>(position));
  return position;
}

void NameIndex::grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.entry != kEmpty) place(s.entry, s.position);
}

}  // namespace claims::framework
