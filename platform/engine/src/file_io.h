// Whole-buffer pread/pwrite that retry short transfers and EINTR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::engine {

bool readAll(int fd, void* buffer, std::size_t size, std::uint64_t offset);
bool writeAll(int fd, const void* buffer, std::size_t size, std::uint64_t offset);
// Bytes actually read (short at end of file); -1 on error.
long long readSome(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// Opens one of a table's files that is already there (.DBF, .DBT, .MDX). The
// data folder is shared: a FIFO, a device or a folder put at the name, or a
// link to one, is refused without being waited on or read (errno EINVAL),
// while a link the site made to a regular file is followed. writable opens
// it read-write, falling back to read-only (*readOnly set) when writing is
// not allowed and fallBack is set; -1 with errno (ENOENT: nothing there).
int openTableOwnFile(const std::string& path, bool writable, bool fallBack = false, bool* readOnly = nullptr);

}  // namespace platform::engine
