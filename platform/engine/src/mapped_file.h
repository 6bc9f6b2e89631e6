// A read-only shared mapping of a data file, for reading a shared table's
// records without a system call. One mapping per file (device and inode),
// kept a while after its last table closes: a table opened again finds the
// pages it touched before still mapped. The bytes are those a read at that
// moment would return; the caller proves them current (the index stamp)
// and keeps within the size it measured under that stamp. A page the file
// no longer reaches (cut by another process during the copy) makes the copy
// fail instead of raising SIGBUS.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/engine/mdx/mdx.h"

namespace platform::engine {

class DataMapping {
 public:
  DataMapping(const char* base, std::uint64_t length) : base_(base), length_(length) {}
  DataMapping(const DataMapping&) = delete;
  DataMapping& operator=(const DataMapping&) = delete;
  ~DataMapping();

  std::uint64_t length() const { return length_; }
  // The file's size as last measured under an index stamp, for the next
  // handle reading under the same stamp (a reopen): every writer moves the
  // stamp, and a cut behind the engine's back is caught by the copy itself.
  bool sizeUnder(std::uint64_t stamp, std::uint64_t& size) const {
    std::lock_guard<std::mutex> guard(sizeMutex_);
    if (stamp == 0 || stamp != sizeStamp_) return false;
    size = size_;
    return true;
  }
  void measuredUnder(std::uint64_t stamp, std::uint64_t size) const {
    std::lock_guard<std::mutex> guard(sizeMutex_);
    sizeStamp_ = stamp;
    size_ = size;
  }
  // size bytes at offset into out; false past the mapping or when the page is gone.
  bool copy(void* out, std::size_t size, std::uint64_t offset) const {
    if (offset > length_ || size > length_ - offset) return false;
    return platform::mdx::guardedCopy(out, base_ + offset, size);
  }
  // Asks the processor to bring size bytes at offset nearer, for a copy
  // soon (its first and last lines: the page walks are the long waits): a
  // hint only, which never faults, whatever the file holds now.
  void prefetch(std::uint64_t offset, std::size_t size) const {
    if (size == 0 || offset > length_ || size > length_ - offset) return;
    __builtin_prefetch(base_ + offset);
    __builtin_prefetch(base_ + offset + size - 1);
  }

 private:
  const char* base_;
  std::uint64_t length_;
  mutable std::mutex sizeMutex_;
  mutable std::uint64_t sizeStamp_ = 0, size_ = 0;
};

// The mapping of the file fd has open (up to `length` bytes, the most the
// file may grow to); null on file systems that do not keep a mapping
// coherent with other processes' writes, or when it cannot be made.
std::shared_ptr<const DataMapping> mapDataFile(int fd, dev_t device, ino_t inode, std::uint64_t length);
// The mapping of that file when one is kept already (no system call); null else.
std::shared_ptr<const DataMapping> keptDataMapping(dev_t device, ino_t inode);

// Lets go of the mappings no table has used for a while.
void trimDataMappings();

// A shared table closed without its file mapped (the mapping not tried):
// noted, so that the next open of the same file within a while maps it
// and reads its header and count from there (a table opened and closed
// around each look-up). closedUnmapped takes the note, when there is one.
void noteClosedUnmapped(dev_t device, ino_t inode);
bool closedUnmapped(dev_t device, ino_t inode);

}  // namespace platform::engine
