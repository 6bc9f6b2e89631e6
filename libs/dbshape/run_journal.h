// The journal of a structure update run: what a run after a crash needs to
// finish the interrupted one. It is rewritten whole (temporary file, rename)
// at each phase and removed when the run ends in success or in a complete
// roll back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dbshape {

class FolderListings;

struct JournalFolder {
  std::string entry;  // relative to the data folder ("" the data folder itself, "archub92/X/")
  bool marked = false;
};

struct JournalStep {
  int number = 0;
  std::vector<JournalFolder> folders;
  std::vector<std::string> added;  // entry + table base name of each table the step added
};

struct RunJournal {
  enum class Phase { steps, swap, rollback };
  Phase phase = Phase::steps;
  int step = 0;                        // the step in progress
  std::vector<std::string> backedUp;   // the run's list of backed-up tables
  std::vector<JournalStep> applied;    // the steps whose applied flag is set, in run order
};

std::string JournalText(const RunJournal& journal);
std::optional<RunJournal> ParseJournal(const std::string& text);

bool WriteJournal(const std::string& path, const RunJournal& journal, FolderListings* seen = nullptr);
// nullopt when there is none; an unreadable or damaged journal reads as
// `damaged` so that the run refuses to start over it. It is read as a
// regular file of at most a journal's size, without blocking or following a
// link; *reason (when given) says what was found instead.
std::optional<RunJournal> ReadJournal(const std::string& path, bool& damaged, std::string* reason = nullptr);
bool RemoveJournal(const std::string& path);

}  // namespace dbshape
