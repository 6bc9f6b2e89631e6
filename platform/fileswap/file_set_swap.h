// Crash-safe replacement of a table's set of files (.DBF, .DBT, .MDX) by a
// new set built beside it.
//
// Every routine that rewrites a table into fresh files (the structure
// dictionary's update and rebuild, the structure update library) stages the
// complete new files under temporary names in the folders of the live ones
// and then calls SwapFileSet. The swap
//   1. flushes every staged file to disk,
//   2. records the swap in a journal beside the live data file
//      (<TABLE>.SWP, written to a temporary file and renamed into place),
//   3. renames each staged file over its live file, in the given order,
//   4. removes the journal.
// A crash (power loss, SIGKILL) at any point leaves either no journal, and
// the old set untouched apart from stray staged files, or a journal from
// which FinishFileSetSwap completes the swap. Whoever opens the table next
// calls FinishFileSetSwap first: the data layer does it at every open and
// at the start of every dictionary operation, so no reader ever sees a new
// data file paired with an old memo or index file.
//
// While a swap runs, its journal is held under an OFD write lock; another
// process (or another open in this one) that finds the lock taken leaves the
// journal alone and reports the swap as in progress.
//
// Staged and live files of one entry must lie on the same file system
// (rename is atomic only there); the journal names files relative to its own
// folder, so a data folder reached under another mount point on a second
// workstation is recovered there as well.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

struct FileSwapEntry {
  std::string staged;  // the new file, complete
  std::string live;    // the file it replaces (need not exist yet)
};

// A swap that could not be carried out or finished. The live files are then
// either all old (nothing was renamed) or the journal is still in place for
// the next FinishFileSetSwap.
class FileSetSwapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The journal of the table whose live data file is dataFile:
// its folder + the upper-cased base name + ".SWP".
std::string FileSetSwapJournalPath(const std::string& dataFile);

// Whether the swap must flush the staged files (step 1) or the caller
// already forced each of them to disk when it wrote it.
enum class StagedFiles { toFlush, flushed };

// Replaces every live file by its staged file as one set (see above).
// Throws FileSetSwapError; an unfinished journal is then left for recovery.
void SwapFileSet(const std::string& journal, const std::vector<FileSwapEntry>& entries,
                 StagedFiles staged = StagedFiles::toFlush);

enum class SwapRecovery {
  NoJournal,   // nothing was pending
  Finished,    // an interrupted swap was completed: the new set is live
  Undone,      // a swap that had not begun renaming was abandoned: the old set stays
  InProgress,  // another open holds the journal: a swap is running now
};

// Completes or abandons the swap the journal records, then removes the
// journal. Cheap when there is none (one stat of the journal's path).
// Throws FileSetSwapError when the journal cannot be read or a recorded file
// is missing so that neither the old nor the new set can be made whole.
//
// The journal is outside input: it must be a regular file (a link, a FIFO or
// anything too large is refused), and each entry's staged and live files
// plain names, no ".." or link on the way, the staged one a regular file (or
// missing), in the journal's folder or below it (or below one of `folders`). A journal naming anything
// else is set aside as damaged ("<journal>.DAMAGED"), no file is moved, and
// FileSetSwapError says what was found; the next call finds no journal.
SwapRecovery FinishFileSetSwap(const std::string& journal);
SwapRecovery FinishFileSetSwap(const std::string& journal, const std::vector<std::string>& folders);

// True when the journal's path exists (a swap is pending or running).
bool FileSetSwapPending(const std::string& journal);

// Fault injection for tests: called with the number of the rename about to
// happen (0, 1, ...) and once more with the count of entries after the last
// rename, before the journal is removed. Empty: none.
void SetFileSetSwapStepHook(std::function<void(int step)> hook);

}  // namespace platform
