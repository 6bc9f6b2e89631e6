// The .DBT memo file. dBASE IV blocks: FF FF 08 00, a 32-bit length that
// counts those 8 bytes, the data, zero padding to the block size. dBASE III
// files (read, and written in their own form) end a memo with 0x1A 0x1A.
// Block 0 is the header: next block for appends at 0, block size at 20.
// A memo rewritten no longer than its old blocks reuses them in place;
// otherwise it goes to the end (header bytes 0-3 always name the end, so
// other dBASE tools append safely). d4memoCompress reclaims the rest.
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

  // dbase3: the table's version byte says dBASE III memos.
  int open(const std::string& path, bool readOnly, bool dbase3);
  static int create(const std::string& path, std::string_view tableName);
  void close();

  // Memo at block (0: none) into out; e4memo for a reference outside the file.
  int read(std::uint32_t block, std::string& out);
  // Writes data, reusing oldBlock's space when it fits; the new block number
  // (0 for empty data) in block. appendLock is called around the end-of-file
  // allocation in shared files (returns false when the lock is not had).
  int write(std::uint32_t oldBlock, std::string_view data, std::uint32_t& block,
            const std::function<bool(bool)>& appendLock);

  // The table is opened exclusively: the end of the file and the next block
  // are kept in memory and the header is written by flush().
  int setExclusive();
  int flush();

  std::uint32_t blockSize() const { return blockSize_; }
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

 private:
  int readHeader();
  std::uint64_t fileSize();

  int fd_ = -1;
  std::string path_;
  bool readOnly_ = false;
  bool dbase3_ = false;
  std::uint32_t blockSize_ = 512;
  std::vector<char> scratch_;
  bool exclusive_ = false;
  std::uint64_t size_ = 0;
  std::uint32_t next_ = 0;
  bool headerDirty_ = false;
};

// Parses a memo reference of a record (10 characters, blanks: none).
// false when it is neither blank nor a number.
bool parseMemoRef(const char* text, std::size_t len, std::uint32_t& block);
void formatMemoRef(std::uint32_t block, char* out, std::size_t len);

}  // namespace platform::engine
