/*
 * Turns the journal of an update run into lines of text and back, and keeps that text in a file.
 * JournalText and ParseJournal must agree on every word, since a run after a crash knows the
 * interrupted one only through them. WriteJournal replaces the file as a whole, ReadJournal tells
 * an absent journal from a damaged one, and RemoveJournal deletes it.
 */
#include "libs/dbshape/run_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "libs/dbshape/file_sets.h"
#include "platform/safefile/safe_file.h"

namespace dbshape {
namespace {

// The parser compares this line exactly, so a journal that starts with anything else is refused.
constexpr const char* kHeader = "KESTR-UPDATE-JOURNAL 1";

const char* phaseName(RunJournal::Phase p) {
  switch (p) {
    case RunJournal::Phase::steps:
      return "steps";
    case RunJournal::Phase::swap:
      return "swap";
    case RunJournal::Phase::rollback:
      return "rollback";
  }
  return "steps";
}

}  // namespace

// Each line is a word, a blank and a value. The folder and added lines must follow the applied
// line of their step, because the parser attaches them to the latest one.
std::string JournalText(const RunJournal& j) {
  std::string t = std::string(kHeader) + "\n";
  t += std::string("phase ") + phaseName(j.phase) + "\n";
  t += "step " + std::to_string(j.step) + "\n";
  for (const std::string& b : j.backedUp) t += "backed " + b + "\n";
  for (const JournalStep& s : j.applied) {
    t += "applied " + std::to_string(s.number) + "\n";
    for (const JournalFolder& f : s.folders) t += std::string("folder ") + (f.marked ? "1 " : "0 ") + f.entry + "\n";
    for (const std::string& a : s.added) t += "added " + a + "\n";
  }
  // Closes the text, so that a journal cut short can be told from a whole one.
  t += "end\n";
  return t;
}

std::optional<RunJournal> ParseJournal(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return std::nullopt;
  RunJournal j;
  bool ended = false;
  while (std::getline(in, line)) {
    // Only the first blank separates, so an entry with blanks in its name comes back whole.
    const std::size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (word == "phase") {
      if (rest == "steps") j.phase = RunJournal::Phase::steps;
      else if (rest == "swap") j.phase = RunJournal::Phase::swap;
      else if (rest == "rollback") j.phase = RunJournal::Phase::rollback;
      else return std::nullopt;
    } else if (word == "step") {
      j.step = std::atoi(rest.c_str());
    } else if (word == "backed") {
      j.backedUp.push_back(rest);
    } else if (word == "applied") {
      j.applied.push_back(JournalStep{std::atoi(rest.c_str()), {}, {}});
    } else if (word == "folder") {
      // The value needs at least the mark and its blank. "1 " alone is valid: it is the data
      // folder itself, marked, with an empty entry.
      if (j.applied.empty() || rest.size() < 2) return std::nullopt;
      j.applied.back().folders.push_back(JournalFolder{rest.substr(2), rest[0] == '1'});
    } else if (word == "added") {
      if (j.applied.empty()) return std::nullopt;
      j.applied.back().added.push_back(rest);
    } else if (word == "end") {
      // Anything after the end line is ignored.
      ended = true;
      break;
    } else {
      return std::nullopt;
    }
  }
  if (!ended) return std::nullopt;
  return j;
}

bool WriteJournal(const std::string& path, const RunJournal& journal, FolderListings* seen) {
  return WriteFileDurably(path, JournalText(journal), seen);
}

// The result and `damaged` go together: no value with `damaged` false means there is no journal,
// no value with it true means one that cannot be used.
std::optional<RunJournal> ReadJournal(const std::string& path, bool& damaged, std::string* reason) {
  damaged = false;
  // A journal names a few hundred folders and tables at most.
  constexpr std::size_t kMaxJournalBytes = 4u << 20;
  platform::ReadResult read = platform::ReadRegularFile(path, kMaxJournalBytes);
  if (read.status == platform::ReadStatus::missing) {
    struct stat st {};
    // Something can stand at the name although the read found no file, such as a link whose target
    // is gone. That counts as damaged, not as absent, and `reason` is left untouched.
    damaged = ::lstat(path.c_str(), &st) == 0;
    return std::nullopt;
  }
  if (!read.ok()) {
    damaged = true;
    if (reason) *reason = read.reason;
    return std::nullopt;
  }
  auto j = ParseJournal(read.bytes);
  // The file was readable but its text was not a journal; here too `reason` stays as it was.
  if (!j) damaged = true;
  return j;
}

bool RemoveJournal(const std::string& path) {
  BeforeFileOperation("delete", path);
  // A journal that is already gone counts as removed, so the call can be repeated.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace dbshape
