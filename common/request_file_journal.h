// The journal of a run that writes a request file and then marks, row by
// row, what went into it. It is written before the file is made: it names
// the file and what stood under that name before, and each row's state is
// noted in it before the row changes. The run commits by removing it. A
// journal still there belongs to a run that failed or died half-way: its
// rows are put back as noted and its file removed, so that the file is sent
// only with every row marked, and no row is marked without its file.
//
// The journal is held under a lock for its run's life, so a run still
// going on another workstation is told from one that is gone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// What stands under a name: a file told from a later one made under it.
struct FileIdentity {
  bool exists = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path);

// What a journal holds.
struct RequestFileRun {
  std::string requestFile;
  FileIdentity before;             // under requestFile when the run began
  std::vector<std::string> notes;  // in the order written; a line cut short by a crash is left out
};

// Puts back the rows the notes name; false when that cannot be done now
// (the journal then stays for a later try).
using RowUndo = std::function<bool(const RequestFileRun&)>;

class RequestFileJournal {
 public:
  RequestFileJournal() = default;
  // A journal not committed stays on disk for the recovery.
  ~RequestFileJournal();
  RequestFileJournal(const RequestFileJournal&) = delete;
  RequestFileJournal& operator=(const RequestFileJournal&) = delete;

  // Writes the journal at path, locked, naming the request file as it stands
  // now. False when it cannot be written, or another run's journal is there.
  bool Begin(const std::string& path, const std::string& requestFile);
  // Appended and synced before the change it tells of.
  bool Note(const std::string& line);
  // The run's changes stand: the journal goes.
  bool Commit();
  // The run's own failure: its rows are put back and its file removed, as
  // the recovery of a dead run does. False when the journal stays.
  bool RollBack(const RowUndo& undo);
  bool Active() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

enum class DeadRunRecovery {
  none,       // no journal
  live,       // its run is still going: left alone
  rolledBack, // its rows put back and its file removed
  failed,     // the rows could not all be put back: the journal stays
  damaged,    // not a journal its run can have written: set aside, nothing done
};

// True for a name a run may give its request file: a plain name, not one of
// the program's own tables, journals, settings or logs.
bool IsRequestFileName(std::string_view name);

// Rolls back the run of a journal left at path by a run that is gone. The
// journal must be a regular file, and the request file it names one of a
// request file's names directly in requestFolder (a link there, or a name
// leading elsewhere, is not the run's): otherwise the journal is set aside
// as damaged, no file is removed and no row put back, and *found (when
// given) says what was found and done.
DeadRunRecovery RecoverDeadRequestFileRun(const std::string& path, const std::string& requestFolder,
                                          const RowUndo& undo, std::string* found = nullptr);

// The tab-separated fields of a note, blank ones kept.
std::vector<std::string> NoteFields(const std::string& note);

// A step that leaves something on disk, for the step hook: the journal's own
// writes call it, and so does each row an undo puts back.
void JournalStep();

namespace testing {
// Called with a running count at every JournalStep, and after each note
// (where the caller changes its row). Null: none.
void SetJournalStepHook(void (*hook)(long step));
}  // namespace testing

}  // namespace common
