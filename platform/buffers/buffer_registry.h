// Caller-owned memory that crosses a library boundary in a record whose
// address fields are 32 bits wide. The owner registers each buffer with its
// size and puts the handle in the record; the library resolves the handle
// and never reaches past the registered size. Handles follow the rules of
// the engine's handles: 0 is null, a released handle never resolves again.
// One registry per process (this is a shared library), thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct RegisteredBuffer {
  char* data = nullptr;
  std::size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
};

// 0 when data is null or the registry is full.
std::uint32_t registerBuffer(void* data, std::size_t size);
void releaseBuffer(std::uint32_t handle);
// An empty RegisteredBuffer for 0, a released or an unknown handle.
RegisteredBuffer lookupBuffer(std::uint32_t handle);

// Registers a buffer for the life of the object.
class BufferHandle {
 public:
  BufferHandle(void* data, std::size_t size) : handle_(registerBuffer(data, size)) {}
  ~BufferHandle() { releaseBuffer(handle_); }
  BufferHandle(const BufferHandle&) = delete;
  BufferHandle& operator=(const BufferHandle&) = delete;
  std::uint32_t handle() const { return handle_; }

 private:
  std::uint32_t handle_;
};

}  // namespace platform
