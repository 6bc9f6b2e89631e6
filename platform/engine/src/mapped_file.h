// A read-only shared mapping of a data file, for reading records without a
// system call on file systems that keep it coherent with other processes'
// writes. It shows the bytes a pread at that moment would return; a page
// the file no longer reaches (cut by another process) makes the copy fail
// instead of raising SIGBUS, and the caller reads the file instead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::engine {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps fd up to `length` bytes (the largest the file may grow to) when its
  // file system allows; false otherwise, and every copy() fails.
  bool map(int fd, std::uint64_t length);
  bool mapped() const { return base_ != nullptr; }
  // size bytes at offset into out; false when not mapped, past the mapping,
  // past the file's end, or the page is gone.
  bool copy(void* out, std::size_t size, std::uint64_t offset);

 private:
  int fd_ = -1;
  const char* base_ = nullptr;
  std::uint64_t length_ = 0;
  std::uint64_t known_ = 0;  // file size last seen: reads below it need no check
};

}  // namespace platform::engine
