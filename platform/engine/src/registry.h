// Process-wide map from 32-bit handle values to live engine objects.
// A handle is slot index (low 22 bits) + generation (high 10 bits); a slot
// whose generations are used up is retired, so a freed handle value never
// resolves again. Lookup is two atomic loads and a compare.
#pragma once

#include <cstdint>

namespace platform::engine {

enum class HandleKind : std::uint8_t { Context = 1, Table = 2, Field = 3, Index = 4, Tag = 5, Expr = 6, Relate = 7 };

std::uint32_t registerHandle(HandleKind kind, void* object);
void releaseHandle(std::uint32_t handle);
void* lookupHandle(std::uint32_t handle, HandleKind kind);

template <class T>
T* lookup(std::uint32_t handle, HandleKind kind) {
  return static_cast<T*>(lookupHandle(handle, kind));
}

}  // namespace platform::engine
