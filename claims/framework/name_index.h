// Names to positions in one flat table of slots. The forms look their
// controls and bindings up by name on every pass over a claim: a lookup
// hashes the name once and mostly reads a single slot, which holds the
// start of the name and its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace claims::framework {

// A slot of 2^bits for where a name is kept: the callers' names sit in
// arrays of like objects, whose even strides a plain mask would fold onto
// a few slots.
inline std::size_t AddressSlot(const char* data, unsigned bits) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(data) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

class NameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position added with name; npos when it never was.
  std::size_t find(std::string_view name) const;
  // Adds name at position. A name already there keeps its first position,
  // which is returned.
  std::size_t add(std::string_view name, std::size_t position);
  std::size_t size() const { return names_.size(); }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static constexpr std::size_t kHead = 16;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t entry = kEmpty;  // into names_
    std::uint32_t position = 0;
    std::uint32_t size = 0;
    char head[kHead] = {};  // the name's first characters
  };
  static std::uint32_t hashOf(std::string_view name);
  bool holds(const Slot& slot, std::string_view name, std::uint32_t hash) const;
  // The slot holding name, or the empty slot where it would go.
  std::size_t slotOf(std::string_view name, std::uint32_t hash) const;
  void place(std::uint32_t entry, std::uint32_t position);
  void grow();

  std::vector<Slot> slots_;  // a power of two, at most half full
  std::vector<std::string> names_;
};

}  // namespace claims::framework
