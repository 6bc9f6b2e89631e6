// In front of a map looked up by name, by where the name's text lies: the
// record writers pass the same literal each time, so the address finds the
// entry without hashing the text. A hit still compares the text, since a
// name built in a reused buffer comes back at one address with other text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace prepcore {

template <class Value, std::size_t Slots>
class LiteralKeyCache {
 public:
  LiteralKeyCache() = default;
  // The keys it holds are another owner's: a copy starts empty.
  LiteralKeyCache(const LiteralKeyCache&) {}
  LiteralKeyCache& operator=(const LiteralKeyCache&) {
    slots_ = {};
    return *this;
  }

  void Clear() { slots_ = {}; }

  // A name is held in its home slot or one of the next: two literals whose
  // addresses meet on one slot (which way they lie depends on the build)
  // do not push each other out name after name.
  const Value* Find(std::string_view name) const {
    const std::size_t home = slotOf(name);
    for (std::size_t way = 0; way < kWays; ++way) {
      const Slot& s = slots_[(home + way) % Slots];
      if (s.at != nullptr && s.at == name.data() && s.key == name) return &s.value;
    }
    return nullptr;
  }
  // `key` is the owner's stored copy of `name`, alive as long as this cache.
  // A name's own or first free slot, else its home slot.
  void Put(std::string_view name, std::string_view key, Value value) {
    const std::size_t home = slotOf(name);
    for (std::size_t way = 0; way < kWays; ++way) {
      Slot& s = slots_[(home + way) % Slots];
      if (s.at == nullptr || s.at == name.data()) {
        s = {name.data(), key, value};
        return;
      }
    }
    slots_[home] = {name.data(), key, value};
  }

 private:
  struct Slot {
    const char* at = nullptr;
    std::string_view key;
    Value value{};
  };
  static std::size_t slotOf(std::string_view name) {
    // Literals lie a few bytes apart: a multiplicative hash spreads every
    // bit of the address over the slots.
    const auto at = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(name.data()));
    return static_cast<std::size_t>((at * 0x9E3779B97F4A7C15ull) >> 40) % Slots;
  }
  static constexpr std::size_t kWays = 4;
  std::array<Slot, Slots> slots_{};
};

}  // namespace prepcore
