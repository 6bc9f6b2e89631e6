/*
 * Hands out and takes back handle values, with one mutex serialising every change while lookups
 * read the slots without it. Registering picks a slot, raises its generation and publishes the
 * object, then the tag; releasing clears the tag and queues the slot for reuse. The functions
 * ending in Locked expect the caller to hold the mutex, so the batch calls take it once for n
 * handles.
 */
#include "platform/engine/src/registry.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::engine {

namespace handles {

constinit std::atomic<Slot*> chunks[kChunkCount] = {};

}  // namespace handles

namespace {

using handles::kChunkBits;
using handles::kChunkSize;
using handles::kIndexBits;
using handles::kIndexMask;
using handles::Slot;
using handles::tagOf;

constexpr std::uint32_t kMaxGeneration = (1u << (32 - kIndexBits)) - 1;

struct Registry {
  std::mutex mutex;
  std::deque<std::uint32_t> freeSlots;  // FIFO: a freed slot is reused as late as possible
  std::uint32_t nextIndex = 1;          // index 0 is never used

  Slot* slot(std::uint32_t index) {
    Slot* chunk = handles::chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? &chunk[index & (kChunkSize - 1)] : nullptr;
  }
};

Registry& registry() {
  static Registry* instance = new Registry();  // lives for the whole process
  return *instance;
}

}  // namespace

namespace {

std::uint32_t registerLocked(Registry& r, HandleKind kind, void* object) {
  std::uint32_t index = 0;
  // A freed slot waits until more than 1024 are queued, unless fresh indexes have run out, which
  // spreads generations over many slots.
  if (!r.freeSlots.empty() && (r.freeSlots.size() > 1024 || r.nextIndex > kIndexMask)) {
    index = r.freeSlots.front();
    r.freeSlots.pop_front();
  } else if (r.nextIndex <= kIndexMask) {
    index = r.nextIndex++;
    const std::uint32_t chunk = index >> kChunkBits;
    // Relaxed is enough here because chunks are stored only under the mutex; the release store is
    // for lookups, which do not take it.
    if (!handles::chunks[chunk].load(std::memory_order_relaxed))
      handles::chunks[chunk].store(new Slot[kChunkSize], std::memory_order_release);
  } else {
    return 0;  // every handle value has been used up
  }
  Slot* s = r.slot(index);
  s->generation += 1;
  s->object.store(object, std::memory_order_relaxed);
  // Stored after the object with release order, so a lookup that sees this tag also sees its
  // object.
  s->tag.store(tagOf(s->generation, kind), std::memory_order_release);
  return (s->generation << kIndexBits) | index;
}

void releaseLocked(Registry& r, std::uint32_t handle) {
  if (handle == 0) return;
  const std::uint32_t index = handle & kIndexMask;
  Slot* s = r.slot(index);
  // A handle already released carries a generation of at least 1 while the free slot's tag is 0,
  // so releasing it twice changes nothing.
  if (!s || (s->tag.load(std::memory_order_relaxed) >> 8) != (handle >> kIndexBits)) return;
  s->tag.store(0, std::memory_order_release);
  s->object.store(nullptr, std::memory_order_relaxed);
  // At generation 1023 the slot stays out of the queue: 1024 << 22 would overflow 32 bits to 0.
  if (s->generation < kMaxGeneration) r.freeSlots.push_back(index);
}

}  // namespace

std::uint32_t registerHandle(HandleKind kind, void* object) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  return registerLocked(r, kind, object);
}

bool registerHandles(HandleKind kind, void* const* objects, std::uint32_t* out, std::size_t n) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  for (std::size_t i = 0; i < n; ++i)
    if ((out[i] = registerLocked(r, kind, objects[i])) == 0) return false;
  return true;
}

void releaseHandle(std::uint32_t handle) {
  if (handle == 0) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  releaseLocked(r, handle);
}

void releaseHandles(const std::uint32_t* handles, std::size_t n) {
  Registry& r = registry();
  std::lock_guard<std::mutex> guard(r.mutex);
  for (std::size_t i = 0; i < n; ++i) releaseLocked(r, handles[i]);
}

}  // namespace platform::engine
