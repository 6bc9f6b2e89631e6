// Kill tests of document edits: an edit run in a child process that is
// killed at its n-th row change (a record-set step, a journal write or a row
// a data source writes), and what a document holds, read by a session of
// its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace core::recordsets {
struct RecordSetContext;
}

namespace core::recordsets::testing_support {

// One text per live row (fields 2..n joined), sorted; by table name.
using DocumentRows = std::map<std::string, std::vector<std::string>>;

// The live rows of table at number, by its tag, one text a row (fields
// 2..n joined), sorted; read through reader.
std::vector<std::string> LiveRowsAt(CODE4 reader, const std::string& dataDir, const char* table, const char* tag,
                                    long number);

// Every table of the document kind that headerTable heads, at number.
DocumentRows DocumentAt(const std::string& dataDir, std::string_view headerTable, long number);
// True when no table of the kind holds a row at number.
bool NothingAt(const std::string& dataDir, std::string_view headerTable, long number);
// The journal files (*.JNL) of the folder.
std::vector<std::string> JournalsIn(const std::string& dataDir);
// The temporary files (*.tmp) of the folder.
std::vector<std::string> TemporariesIn(const std::string& dataDir);

// What the kills left, one state a step, runs as before the edit up to the
// save and as after it from there on, and never anything else.
::testing::AssertionResult BeforeThenAfter(const std::vector<DocumentRows>& states, const DocumentRows& before,
                                           const DocumentRows& after);

// What a program stopped during an edit leaves: the edit's journal, the
// shadow copy, and field of the header changed to value. False when a step
// failed.
bool LeaveEditUnfinished(const RecordSetContext& ctx, std::string_view headerTable, long number, const char* field,
                         const char* value);

// Runs edit in a forked child that is killed at its step-th row change.
// True when the kill came; false when the edit ran to its end first. The
// child must use table handles it opened itself: a lock taken through a
// descriptor it shares with this process would outlive it.
bool KilledAt(long step, const std::function<void()>& edit);

// An edit in a forked child held half-way, at the pause it is given, as a
// live session on another workstation holds it. The child must use table
// handles it opened itself; it ends with status 0 after edit, unless edit
// ends it first.
class PausedEdit {
 public:
  // Returns once the child is at its pause.
  explicit PausedEdit(const std::function<void(const std::function<void()>& pause)>& edit);
  // A child still held is let go (its pause fails) and waited for.
  ~PausedEdit();
  PausedEdit(const PausedEdit&) = delete;
  PausedEdit& operator=(const PausedEdit&) = delete;

  bool paused() const { return paused_; }
  // Lets the child go on and waits for it: a success when it ended with
  // status 0.
  ::testing::AssertionResult ResumeToEnd();

 private:
  int toParent_[2] = {-1, -1}, toChild_[2] = {-1, -1};
  int child_ = -1;
  bool paused_ = false;
};

// An edit killed at each of its row changes in turn, each step on a fresh
// document numbered base + step, until the edit runs to its end.
struct KillEveryStep {
  std::string dataDir;
  std::string headerTable;
  long base = 0;
  std::function<void(long n)> make;  // the document before the edit
  // This process's table handles, shut before the fork (when any need it)
  // and opened after it.
  std::function<void()> closeHandles, openHandles;
  std::function<void(long n)> edit;  // in the child, through handles of its own
  // The edit that ran to its end; after is what it saved.
  std::function<void(long n, const DocumentRows& before, const DocumentRows& after)> saved;
  std::function<void(long n)> nextReader;  // after a kill
  // What the next reader left (no backup copy nor journal remain), and any
  // further checks of that step.
  std::function<void(long n, const DocumentRows& before, const DocumentRows& state)> afterReader;
};

// Runs the steps; what each next reader left runs as before the edit, then
// as saved.
::testing::AssertionResult KilledAtEveryStep(const KillEveryStep& run);

}  // namespace core::recordsets::testing_support
