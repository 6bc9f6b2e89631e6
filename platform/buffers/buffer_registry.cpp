/*
 * Hands out 32-bit handles for registered memory and resolves them under one process-wide mutex.
 * Registering fills a recycled or new slot; releasing advances the slot's generation, so older
 * handles stop matching. Only addresses are stored, so the caller's memory must outlive its
 * registration.
 */
#include "platform/buffers/buffer_registry.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {

// A handle is the slot index (low 22 bits) plus its generation (high 10
// bits); a slot whose generations are used up is retired.
constexpr std::uint32_t kIndexBits = 22;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerations = 1u << (32 - kIndexBits);

struct Slot {
  RegisteredBuffer buffer;
  // Starting at 1 keeps slot 0's first handle at 0x400000 instead of the null value 0.
  std::uint32_t generation = 1;
  bool used = false;
};

struct Registry {
  std::mutex mutex;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::uint32_t registerBuffer(void* data, std::size_t size) {
  if (!data) return 0;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::uint32_t index;
  if (!r.free.empty()) {
    index = r.free.back();
    r.free.pop_back();
  } else {
    // Stops one short of the index range, so index 0x3FFFFF is never issued.
    if (r.slots.size() >= kIndexMask) return 0;
    index = static_cast<std::uint32_t>(r.slots.size());
    r.slots.emplace_back();
  }
  Slot& s = r.slots[index];
  s.buffer = RegisteredBuffer{static_cast<char*>(data), size};
  s.used = true;
  return (s.generation << kIndexBits) | index;
}

void releaseBuffer(std::uint32_t handle) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const std::uint32_t index = handle & kIndexMask;
  if (handle == 0 || index >= r.slots.size()) return;
  Slot& s = r.slots[index];
  // A stale or repeated release stops here, before it can free the slot's newer owner.
  if (!s.used || s.generation != handle >> kIndexBits) return;
  s.used = false;
  s.buffer = {};
  // At generation 1024 the slot stays off the free list.
  if (++s.generation < kGenerations) r.free.push_back(index);
}

RegisteredBuffer lookupBuffer(std::uint32_t handle) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  const std::uint32_t index = handle & kIndexMask;
  if (handle == 0 || index >= r.slots.size()) return {};
  const Slot& s = r.slots[index];
  if (!s.used || s.generation != handle >> kIndexBits) return {};
  return s.buffer;
}

}  // namespace platform
