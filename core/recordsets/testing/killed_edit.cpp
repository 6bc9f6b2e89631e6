/*
 * Runs document edits in forked child processes, kills or pauses them part way, and compares the
 * rows left in the tables with those before and after a full edit. KilledAtEveryStep drives the
 * kill tests: it makes a document, lets KilledAt kill the edit one row change later each time,
 * runs the next reader, and passes the collected states to BeforeThenAfter. DocumentAt reads
 * through an engine session of its own, so the results come from the files and not from the
 * caller's open handles. PausedEdit holds a child at a chosen point by means of two pipes.
 */
#include "core/recordsets/testing/killed_edit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/recordsets/record_set_operations.h"
#include "dbaccess/row_write_hook.h"

namespace core::recordsets::testing_support {

namespace {

const detail::RecordSetKind* kindOf(std::string_view headerTable) {
  if (const auto* k = detail::ClaimSetKindOf(headerTable)) return k;
  return detail::DocumentSetKindOf(headerTable);
}

// Fields count from 1 and the first is left out. Values "AB" and "7" in fields 2 and 3 give
// "AB|7|". Each value is copied into a string at once, because f4str returns a buffer the engine
// uses again.
std::string rowText(DATA4 d) {
  std::string text;
  for (int j = 2; j <= d4numFields(d); ++j) {
    const FIELD4 f = d4fieldJ(d, j);
    text += f4type(f) == 'M' ? std::string(f4memoStr(f), f4memoLen(f)) : std::string(f4str(f));
    text += '|';
  }
  return text;
}

}  // namespace

// dataDir must end in a path separator, since the table name is appended directly.
std::vector<std::string> LiveRowsAt(CODE4 reader, const std::string& dataDir, const char* table, const char* tag,
                                    long number) {
  std::vector<std::string> rows;
  const DATA4 d = d4open(reader, (dataDir + table).c_str());
  if (d == 0) {
    ADD_FAILURE() << table;
    return rows;
  }
  d4tagSelect(d, d4tag(d, tag));
  const std::string key = RecordSetKey(number);
  // The seek functions return 0 on an exact key match, so any other result ends the loop, an
  // absent key included.
  for (int r = d4seek(d, key.c_str()); r == 0; r = d4seekNext(d, key.c_str()))
    if (!d4deleted(d)) rows.push_back(rowText(d));
  d4close(d);
  // Sorted so that comparisons depend on content alone; a restore may leave the same rows in
  // another record order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

DocumentRows DocumentAt(const std::string& dataDir, std::string_view headerTable, long number) {
  DocumentRows out;
  const auto* kind = kindOf(headerTable);
  if (kind == nullptr) {
    ADD_FAILURE() << "no document kind is headed by " << headerTable;
    return out;
  }
  const CODE4 reader = code4initP();
  // Each table gets an entry even when it has no rows, so two results for one kind differ only in
  // their rows.
  for (const auto& t : kind->tables) out[t.TableName] = LiveRowsAt(reader, dataDir, t.TableName, t.TagName, number);
  code4initUndo(reader);
  return out;
}

// An unknown header table also gives true, as DocumentAt returns an empty map, but the failure
// recorded there still fails the test.
bool NothingAt(const std::string& dataDir, std::string_view headerTable, long number) {
  for (const auto& [table, rows] : DocumentAt(dataDir, headerTable, number))
    if (!rows.empty()) return false;
  return true;
}

std::vector<std::string> JournalsIn(const std::string& dataDir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dataDir))
    if (e.path().extension() == ".JNL") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> TemporariesIn(const std::string& dataDir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dataDir))
    if (e.path().extension() == ".tmp") out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

::testing::AssertionResult BeforeThenAfter(const std::vector<DocumentRows>& states, const DocumentRows& before,
                                           const DocumentRows& after) {
  // Set once a state equals after; from then on a return to before is an error. Before, before,
  // after passes, while before, after, before fails at step 3.
  bool saved = false;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const long step = static_cast<long>(i) + 1;
    if (states[i] == after) {
      saved = true;
    } else if (states[i] != before) {
      return ::testing::AssertionFailure() << "killed at " << step << ": neither as before nor as after the edit"
                                           << ::testing::PrintToString(states[i]) << "\nafter: "
                                           << ::testing::PrintToString(after);
    } else if (saved) {
      return ::testing::AssertionFailure() << "killed at " << step << ": as before the edit after a kill had kept it";
    }
  }
  if (states.empty() || states.front() != before) return ::testing::AssertionFailure() << "no kill came before the edit";
  return ::testing::AssertionSuccess();
}

bool LeaveEditUnfinished(const RecordSetContext& ctx, std::string_view headerTable, long number, const char* field,
                         const char* value) {
  // Follows the order of a real edit: session begun, shadow made, stage set to Editing, and only
  // then the header changed. The session is deliberately left open.
  const auto* kind = kindOf(headerTable);
  if (kind == nullptr || !BeginEditSession(ctx, headerTable, number) ||
      !detail::PreserveSet(ctx, *kind, "PreserveForTest", number) ||
      !MarkEditSession(ctx, headerTable, number, EditStage::Editing))
    return false;
  ScopedRecordSetTable t(ctx, OpenRecordSetTable(ctx, headerTable, kind->tables.front().TagName));
  if (!t || !SeekFirstLiveRow(t->data, RecordSetKey(number))) return false;
  const DATA4 d = t->data;
  // The flush writes the changed row to the file, where a reader with its own session can see it.
  return LockRecordSetRow(t.get(), d4recNoLow(d)) && f4assign(d4field(d, field), value) == 0 && d4flush(d) == 0;
}

bool KilledAt(long step, const std::function<void()>& edit) {
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "fork";
    return false;
  }
  if (child == 0) {
    // The hook sends rows written by a data source through RowChangeAllowed too, so they count
    // towards step like the record-set changes.
    dbaccess::testing::SetRowWriteHook([] { RowChangeAllowed(); });
    testing::KillAfter(step);
    edit();
    // _exit skips the exit handlers and stream buffers inherited from the test process, which
    // would otherwise run or be written twice.
    _exit(0);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    ADD_FAILURE() << "waitpid";
    return false;
  }
  // Only SIGKILL counts as the planned kill. A crash or a non-zero status records a failure and
  // returns false, which also ends the loop in KilledAtEveryStep.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the edit ended with status " << status;
  return false;
}

PausedEdit::PausedEdit(const std::function<void(const std::function<void()>& pause)>& edit) {
  if (pipe(toParent_) != 0 || pipe(toChild_) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  child_ = fork();
  if (child_ < 0) {
    ADD_FAILURE() << "fork";
    return;
  }
  if (child_ == 0) {
    const int up = toParent_[1], down = toChild_[0];
    // The child reports its pause with one byte and then blocks until it receives one. ResumeToEnd
    // sends a single byte, so edit may call pause only once. Status 2 marks a broken pipe
    // exchange.
    edit([up, down] {
      char b = 'E';
      if (write(up, &b, 1) != 1 || read(down, &b, 1) != 1) _exit(2);
    });
    _exit(0);
  }
  // The child's ends: a child that ends before its pause is then seen.
  close(toParent_[1]);
  close(toChild_[0]);
  // -1 marks the ends already closed, so the destructor does not close them again.
  toParent_[1] = toChild_[0] = -1;
  char b = 0;
  paused_ = read(toParent_[0], &b, 1) == 1;
  if (!paused_) ADD_FAILURE() << "the edit ended before its pause";
}

PausedEdit::~PausedEdit() {
  for (int fd : {toParent_[0], toParent_[1], toChild_[0], toChild_[1]})
    if (fd >= 0) close(fd);
  if (child_ > 0) waitpid(child_, nullptr, 0);
}

::testing::AssertionResult PausedEdit::ResumeToEnd() {
  if (child_ <= 0) return ::testing::AssertionFailure() << "no child";
  const char b = 'E';
  if (write(toChild_[1], &b, 1) != 1) return ::testing::AssertionFailure() << "the child was not told to go on";
  int status = 0;
  const pid_t ended = waitpid(child_, &status, 0);
  // The child has been waited for, so its id is dropped: the destructor will not wait again, and a
  // second call returns "no child".
  child_ = -1;
  if (ended <= 0) return ::testing::AssertionFailure() << "waitpid";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << "the edit ended with status " << status;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult KilledAtEveryStep(const KillEveryStep& run) {
  std::vector<DocumentRows> states;
  DocumentRows before, after;
  // With base 100 and an edit of two row changes, documents 101 and 102 are killed at changes 1
  // and 2, and 103 runs to its end and supplies after.
  for (long step = 1;; ++step) {
    const long n = run.base + step;
    run.make(n);
    before = DocumentAt(run.dataDir, run.headerTable, n);
    if (run.closeHandles) run.closeHandles();
    const bool killed = KilledAt(step, [&] { run.edit(n); });
    // Called without a test, so openHandles must be set, whereas closeHandles and afterReader may
    // be empty.
    run.openHandles();
    if (!killed) {
      after = DocumentAt(run.dataDir, run.headerTable, n);
      run.saved(n, before, after);
      break;
    }
    SCOPED_TRACE(step);
    run.nextReader(n);
    states.push_back(DocumentAt(run.dataDir, run.headerTable, n));
    EXPECT_TRUE(NothingAt(run.dataDir, run.headerTable, -n));
    EXPECT_TRUE(JournalsIn(run.dataDir).empty());
    EXPECT_EQ(TemporariesIn(run.dataDir), std::vector<std::string>{});  // a killed writer's go with its document
    if (run.afterReader) run.afterReader(n, before, states.back());
  }
  // before and after come from the last document while the states come from earlier ones, so make
  // and edit must give every number the same values in fields 2 to n.
  return BeforeThenAfter(states, before, after);
}

}  // namespace core::recordsets::testing_support
