// Pack and zap without a state between old and new.
//
// Both move records down over others in place. Done straight, a stop in the
// middle leaves records at their new and their old places under the old
// count: rows twice. So the records that move are first written to a
// journal beside the table (<TABLE>.PCK: a header, then the records in their
// new order), the journal is committed (its header written last, in one
// write, after the records are on disk), and only then are they copied over
// the table, the count written and the file cut. The copy reads the journal,
// never the table, so doing it again after a stop gives the same bytes:
//   - a stop before the commit leaves the table untouched; the journal is
//     dropped;
//   - a stop after it is finished by whoever next opens the table for
//     writing (or calls d4packFinish), before the header is read.
// While the pack runs its journal is held under an OFD write lock, so that
// nobody finishes a pack that is still going.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::engine {

struct Code4;

std::string packJournalPath(const std::string& dbfPath);

// What a pack moves: `moved` records, written from record `first` on; the
// table held `countBefore` records.
struct PackPlan {
  std::uint32_t first = 0;
  std::uint32_t moved = 0;
  std::uint32_t countBefore = 0;
  std::uint16_t recordLen = 0;
  std::uint16_t headerLen = 0;
};

class PackJournal {
 public:
  PackJournal() = default;
  PackJournal(const PackJournal&) = delete;
  PackJournal& operator=(const PackJournal&) = delete;
  // Closes it; a journal never committed is removed first.
  ~PackJournal();

  // Creates the journal of the table and takes its lock. 0 or an error code.
  int create(const std::string& dbfPath, int dbfFd);
  // The next records in their new order.
  int append(const char* records, std::size_t bytes);
  // Makes the journal the table's future: from here a stop is finished.
  int commit(const PackPlan& plan);
  // Copies the records over the table, writes the count and the end mark,
  // cuts the file and removes the journal. The caller is alone with the table.
  int finish(int dbfFd);

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  bool committed_ = false;
};

// Finishes or drops the pack a stopped writer left for the table open as
// dbfFd at dbfPath. lockFd: a descriptor of the table on which to take the
// file lock while finishing, -1 when the caller has the table to itself.
// 0: nothing was left; 2: it was dealt with; 1: a pack is running, or
// another user holds the file lock; negative: an error code.
int finishPendingPack(Code4* c4, int dbfFd, const std::string& dbfPath, int lockFd);

// Fault injection for the crash tests: called before every step of a pack
// that a stop could come between (each record staged, the commit, each
// record copied back, the count, the cut, then each step of the tags'
// rebuild). While one is set every record is a write of its own.
using PackStepHook = void (*)(long step);
void setPackStepHook(PackStepHook hook);
PackStepHook packStepHook();
void packStep();

}  // namespace platform::engine
