// The .DBT memo file. dBASE IV blocks: FF FF 08 00, a 32-bit length that
// counts those 8 bytes, the data, zero padding to the block size. dBASE III
// files (read, and written in their own form) end a memo with 0x1A 0x1A.
// Block 0 is the header: the first free block at 0, block size at 20.
// Free blocks form the dBASE IV chain, in block order: each run of free
// blocks starts with the next run's block and its own block count; the last
// names the end of the file, as the header does when nothing is free.
// A memo is never written over one in use: a rewrite goes to free blocks or
// the end, the record follows, and only then are the old blocks freed, so a
// writer stopped anywhere leaves the old text or the new (at worst blocks
// nobody names, which d4memoCompress takes back).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {

class MemoFile {
 public:
  MemoFile() = default;
  ~MemoFile();
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // dbase3: the table's version byte says dBASE III memos. missing (when
  // given): the open failed because no file has that name.
  int open(const std::string& path, bool readOnly, bool dbase3, bool* missing = nullptr);
  // A shared table's open: when the file at path is one an earlier open in
  // this process read sound and it has not changed since (same file, size
  // and change times), its open waits for the first use (a list that shows
  // no memo never opens it); false when it is not, and open() is needed.
  // A use that then finds another file under the name fails with e4memoFile.
  bool openLater(const std::string& path, bool readOnly, bool dbase3);
  // After open() of a shared table that openLater turned down: the file is
  // sound, for the next openLater.
  void noteSound();
  static int create(const std::string& path, std::string_view tableName);
  void close();

  // Memo at block (0: none) into out; e4memo for a reference outside the file.
  int read(std::uint32_t block, std::string& out);
  // Called with true before and false after a use of the free chain and
  // the end of a shared file; false when the lock is not had.
  using LockFn = std::function<bool(bool)>;
  // Writes data to free blocks or past the end; its first block (0 for
  // empty data) in block.
  int write(std::string_view data, std::uint32_t& block, const LockFn& lock);
  // Gives the blocks of the memo at block back to the free chain: only once
  // no record on disk names them. Anything but a memo there is left alone.
  int release(std::uint32_t block, const LockFn& lock);
  // Memos dropped by records still waiting in memory: released once those
  // records are written (exclusive files, or under the file lock).
  void releaseLater(std::uint32_t block) { held_.push_back(block); }
  int releaseHeld();

  // For d4memoCompress (exclusive use): the block past the file's end; the
  // blocks of the memo at block (e4memo when none is there); a raw copy of
  // blocks; forgetting every free run (none is named from then on); the
  // file cut at end, nothing free.
  std::uint32_t endBlock();
  int extent(std::uint32_t block, std::uint32_t& blocks);
  int copyBlocks(std::uint32_t from, std::uint32_t blocks, std::uint32_t to);
  int forgetFreeChain();
  int cutAt(std::uint32_t end);
  bool dbase3() const { return dbase3_; }

  // The table is opened exclusively: the end of the file and the next block
  // are kept in memory and the header is written by flush().
  int setExclusive();
  int flush();
  // A shared file under this process's file lock: nobody else writes it
  // until own(false), so its size and header, once read, are kept (every
  // write still goes out at once).
  void own(bool on);

  std::uint32_t blockSize() const { return blockSize_; }
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  struct FreeRun {
    std::uint32_t block, count, next;
  };
  int readHeader();
  // The open openLater put off, made now; 0 or e4memoFile. Inline: every
  // memo read and write asks.
  int ready() { return deferred_ ? openDeferred() : 0; }
  int openDeferred();
  std::uint64_t fileSize();
  std::uint32_t headerHead_ = 0;  // header bytes 0-3 as open read them
  int readHead(std::uint32_t& head);
  int writeHead(std::uint32_t head, bool now);
  int readChain(std::uint64_t end);
  int linkFrom(const FreeRun* prev, std::uint32_t to);
  int writeRun(std::uint32_t block, std::uint32_t next, std::uint32_t count);
  int claim(std::uint32_t blocks, std::uint32_t& block, bool& pastEnd);
  int releaseLocked(std::uint32_t block);

  int fd_ = -1;
  bool deferred_ = false;  // openLater: fd_ opened at the first use
  bool settled_ = false;   // openLater's stat found the file unchanged lately
  std::uint64_t device_ = 0, inode_ = 0;  // deferred: the file found sound
  std::string path_;
  bool readOnly_ = false;
  bool dbase3_ = false;
  std::uint32_t blockSize_ = 512;
  std::vector<char> scratch_;
  bool exclusive_ = false;
  bool owned_ = false;
  bool sizeKnown_ = false;  // owned: size_ is the file's size
  bool headKnown_ = false;  // owned: head_ is header bytes 0-3
  std::uint64_t size_ = 0;
  std::uint32_t head_ = 0;     // exclusive: header bytes 0-3 as they stand
  bool chainEmpty_ = false;    // exclusive: nothing free, so nothing to read
  bool headerDirty_ = false;
  std::vector<FreeRun> runs_;  // the chain as last read
  std::uint32_t chainHead_ = 0;  // header bytes 0-3 as that read found them
  std::vector<std::uint32_t> held_;
};

// Parses a memo reference of a record (10 characters, blanks: none).
// false when it is neither blank nor a number.
bool parseMemoRef(const char* text, std::size_t len, std::uint32_t& block);
void formatMemoRef(std::uint32_t block, char* out, std::size_t len);

}  // namespace platform::engine
