// Process-wide map from 32-bit handle values to live engine objects.
// A handle is slot index (low 22 bits) + generation (high 10 bits); a slot
// whose generations are used up is retired, so a freed handle value never
// resolves again. Lookup is inline (every C call makes one): two atomic
// loads and a compare on a table that needs no start-up.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform::engine {

enum class HandleKind : std::uint8_t { Context = 1, Table = 2, Field = 3, Index = 4, Tag = 5, Expr = 6, Relate = 7 };

namespace handles {

inline constexpr unsigned kIndexBits = 22;
inline constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
inline constexpr unsigned kChunkBits = 12;
inline constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
inline constexpr std::uint32_t kChunkCount = (kIndexMask + 1) / kChunkSize;

struct Slot {
  // (generation << 8) | kind while in use; 0 while free.
  std::atomic<std::uint32_t> tag{0};
  std::atomic<void*> object{nullptr};
  std::uint32_t generation = 0;  // last generation handed out (guarded by the registry's mutex)
};

// Chunks of slots, allocated as handles are handed out and never freed.
extern std::atomic<Slot*> chunks[kChunkCount] __attribute__((visibility("hidden")));

inline std::uint32_t tagOf(std::uint32_t generation, HandleKind kind) {
  return (generation << 8) | static_cast<std::uint32_t>(kind);
}

}  // namespace handles

std::uint32_t registerHandle(HandleKind kind, void* object);
// n handles under one hold of the registry (a table's fields); false when
// the values ran out (those before keep theirs, the rest are 0).
bool registerHandles(HandleKind kind, void* const* objects, std::uint32_t* out, std::size_t n);
void releaseHandle(std::uint32_t handle);
void releaseHandles(const std::uint32_t* handles, std::size_t n);

inline void* lookupHandle(std::uint32_t handle, HandleKind kind) {
  const std::uint32_t index = handle & handles::kIndexMask;
  const std::uint32_t generation = handle >> handles::kIndexBits;
  if (index == 0 || generation == 0) return nullptr;
  handles::Slot* chunk = handles::chunks[index >> handles::kChunkBits].load(std::memory_order_acquire);
  if (!chunk) return nullptr;
  handles::Slot& s = chunk[index & (handles::kChunkSize - 1)];
  if (s.tag.load(std::memory_order_acquire) != handles::tagOf(generation, kind)) return nullptr;
  return s.object.load(std::memory_order_relaxed);
}

template <class T>
T* lookup(std::uint32_t handle, HandleKind kind) {
  return static_cast<T*>(lookupHandle(handle, kind));
}

}  // namespace platform::engine
