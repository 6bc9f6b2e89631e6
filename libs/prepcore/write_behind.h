// Committed pieces of an output file written by a thread of their own, in
// the order given, while the run builds the next piece: copying a few
// hundred megabytes into the page cache need not hold the run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace prepcore {

class WriteBehind {
 public:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
  };

  explicit WriteBehind(int fd) : fd_(fd) {}
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // What is still queued is not written: the file is being dropped.
  ~WriteBehind();

  // Queues the first `size` bytes of `full` and hands back a buffer for the
  // next piece, of full's capacity or more. With two pieces queued, waits
  // for the first to go. Without a thread to be had, writes here.
  Buffer Write(Buffer full, std::size_t size);
  // Writes `bytes` here, after every queued piece.
  void WriteNow(std::string_view bytes);
  // Waits until every queued piece is written.
  void Drain();
  // The errno of the first write that failed, 0 while none has; what was
  // queued after it is not written.
  int Error();

 private:
  struct Piece {
    Buffer buffer;
    std::size_t size;
  };
  void run();
  void writePiece(std::string_view bytes);
  bool startThread();

  const int fd_;
  std::size_t written_ = 0;  // by the one thread writing at a time
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> queue_;  // the front is the piece being written
  std::vector<Buffer> spare_;
  int error_ = 0;
  bool stopping_ = false;
  bool threadFailed_ = false;
  std::thread thread_;
};

}  // namespace prepcore
