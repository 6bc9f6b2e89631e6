/*
 * Keeps read-only mappings of data files for the whole process, found by device and inode, so that
 * a file mapped once can be handed out again after its users are gone. mapDataFile() asks the
 * registry first and maps and adds the file only when nothing is kept. The registry holds one
 * reference to each mapping beside those of its users. A second list under the same mutex notes
 * files closed without a mapping.
 */
#include "platform/engine/src/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/engine/mdx/mdx.h"

namespace platform::engine {

namespace {

// Bounds both the idle mappings and the list of noted closes; mappings in use do not count towards
// it.
constexpr std::size_t kKeptIdle = 8;
constexpr auto kIdleLife = std::chrono::seconds(60);

class DataMaps {
 public:
  static DataMaps& instance() {
    static DataMaps* maps = new DataMaps();  // never destroyed: tables may close during exit
    return *maps;
  }

  std::shared_ptr<const DataMapping> find(dev_t device, ino_t inode) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The private trim() expects the mutex to be held: std::mutex is not recursive, so the public
    // one would lock it twice here.
    trim(now);
    for (Entry& e : entries_)
      if (e.device == device && e.inode == inode) {
        e.lastUse = now;
        return e.mapping;
      }
    return nullptr;
  }

  void trim() {
    std::lock_guard<std::mutex> guard(mutex_);
    trim(std::chrono::steady_clock::now());
  }

  void add(dev_t device, ino_t inode, std::shared_ptr<const DataMapping> mapping) {
    std::lock_guard<std::mutex> guard(mutex_);
    entries_.push_back({device, inode, std::move(mapping), std::chrono::steady_clock::now()});
  }

  void noteClosed(dev_t device, ino_t inode) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (Closed& c : closed_)
      if (c.device == device && c.inode == inode) {
        c.at = now;
        return;
      }
    if (closed_.size() >= kKeptIdle) closed_.erase(closed_.begin());
    closed_.push_back({device, inode, now});
  }

  // Answers once per note: the entry goes even when it is too old to count, so a second call gives
  // false until the file is noted again.
  bool takeClosed(dev_t device, ino_t inode) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < closed_.size(); ++i)
      if (closed_[i].device == device && closed_[i].inode == inode) {
        const bool recent = now - closed_[i].at < kIdleLife;
        closed_.erase(closed_.begin() + static_cast<std::ptrdiff_t>(i));
        return recent;
      }
    return false;
  }

 private:
  struct Closed {
    dev_t device;
    ino_t inode;
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Closed> closed_;  // the last few, oldest first

  struct Entry {
    dev_t device;
    ino_t inode;
    std::shared_ptr<const DataMapping> mapping;
    std::chrono::steady_clock::time_point lastUse;
  };

  // Mappings no table uses: gone after a while, the oldest first beyond a few
  // (each keeps its file, even one deleted since, until it goes).
  void trim(std::chrono::steady_clock::time_point now) {
    std::size_t idle = 0;
    // A count of 1 is the registry's own reference, so no user is left.
    for (const Entry& e : entries_) idle += e.mapping.use_count() == 1;
    while (true) {
      Entry* oldest = nullptr;
      for (Entry& e : entries_)
        if (e.mapping.use_count() == 1 && (!oldest || e.lastUse < oldest->lastUse)) oldest = &e;
      // With 10 idle mappings the two oldest go whatever their age; the other 8 go only once
      // unused for 60 seconds.
      if (!oldest || (idle <= kKeptIdle && now - oldest->lastUse < kIdleLife)) return;
      // Erasing shifts the entries, so `oldest` is stale afterwards and each round searches anew.
      entries_.erase(entries_.begin() + (oldest - entries_.data()));
      --idle;
    }
  }

  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

DataMapping::~DataMapping() { ::munmap(const_cast<char*>(base_), length_); }

// No timer runs: idle mappings go only during this call or a lookup.
void trimDataMappings() { DataMaps::instance().trim(); }

void noteClosedUnmapped(dev_t device, ino_t inode) { DataMaps::instance().noteClosed(device, inode); }

bool closedUnmapped(dev_t device, ino_t inode) { return DataMaps::instance().takeClosed(device, inode); }

std::shared_ptr<const DataMapping> keptDataMapping(dev_t device, ino_t inode) {
  return DataMaps::instance().find(device, inode);
}

// A kept mapping comes back with the length it was made with, whatever `length` says; nullptr
// means there is no mapping to use.
std::shared_ptr<const DataMapping> mapDataFile(int fd, dev_t device, ino_t inode, std::uint64_t length) {
  if (auto kept = keptDataMapping(device, inode)) return kept;
  if (fd < 0 || length == 0 || !platform::mdx::mapsCoherently(fd) ||
      !platform::mdx::guardMappedFaults()) return nullptr;
  // Through a description of its own: a mapping keeps its description
  // open, and the table's carries the table's locks, which must go at close.
  char proc[48];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const int own = ::open(proc, O_RDONLY | O_CLOEXEC);
  if (own < 0) return nullptr;
  struct stat st {};
  // The identity is checked on the new descriptor because the registry files the mapping under it.
  // The mapping outlasts the close that follows.
  void* p = ::fstat(own, &st) == 0 && st.st_dev == device && st.st_ino == inode
                ? ::mmap(nullptr, length, PROT_READ, MAP_SHARED, own, 0)
                : MAP_FAILED;
  ::close(own);
  if (p == MAP_FAILED) return nullptr;
  auto mapping = std::make_shared<const DataMapping>(static_cast<const char*>(p), length);
  DataMaps::instance().add(device, inode, mapping);
  return mapping;
}

}  // namespace platform::engine
