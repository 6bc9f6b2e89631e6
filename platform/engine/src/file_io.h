// Whole-buffer pread/pwrite that retry short transfers and EINTR.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::engine {

bool readAll(int fd, void* buffer, std::size_t size, std::uint64_t offset);
bool writeAll(int fd, const void* buffer, std::size_t size, std::uint64_t offset);
// Bytes actually read (short at end of file); -1 on error.
long long readSome(int fd, void* buffer, std::size_t size, std::uint64_t offset);

}  // namespace platform::engine
