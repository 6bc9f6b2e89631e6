#include "libs/prepcore/write_behind.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "platform/paths/paths.h"

namespace prepcore {

namespace {
constexpr std::size_t kQueuedAtMost = 2;
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool WriteBehind::startThread() {
  if (thread_.joinable()) return true;
  if (threadFailed_) return false;
  try {
    thread_ = std::thread([this] { run(); });
    return true;
  } catch (const std::system_error&) {
    threadFailed_ = true;
    return false;
  }
}

void WriteBehind::writePiece(std::string_view bytes) {
  if (!platform::writeAll(fd_, bytes)) {
    const int error = errno != 0 ? errno : EIO;
    std::lock_guard lock(mutex_);
    if (error_ == 0) error_ = error;
    return;
  }
  // The piece starts on its way to the disk now, beside the run: the file
  // system would otherwise send the whole file at the rename that puts it
  // in place, and the run would wait for that. Advice only: a file that
  // cannot take it loses nothing.
  ::sync_file_range(fd_, static_cast<off_t>(written_), static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
  written_ += bytes.size();
}

WriteBehind::Buffer WriteBehind::Write(Buffer full, std::size_t size) {
  std::unique_lock lock(mutex_);
  if (!startThread()) {
    lock.unlock();
    if (Error() == 0) writePiece({full.bytes.get(), size});
    return full;
  }
  changed_.wait(lock, [this] { return queue_.size() < kQueuedAtMost; });
  const std::size_t capacity = full.capacity;
  queue_.push_back({std::move(full), size});
  Buffer next;
  while (!spare_.empty() && !next.bytes) {
    if (spare_.back().capacity >= capacity) next = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
  if (!next.bytes) next = {std::make_unique_for_overwrite<char[]>(capacity), capacity};
  return next;
}

void WriteBehind::WriteNow(std::string_view bytes) {
  Drain();
  if (Error() == 0) writePiece(bytes);
}

void WriteBehind::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty(); });
}

int WriteBehind::Error() {
  std::lock_guard lock(mutex_);
  return error_;
}

void WriteBehind::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Piece& piece = queue_.front();
    if (error_ == 0) {
      lock.unlock();
      writePiece({piece.buffer.bytes.get(), piece.size});
      lock.lock();
    }
    spare_.push_back(std::move(piece.buffer));
    queue_.pop_front();
    changed_.notify_all();
  }
}

}  // namespace prepcore
