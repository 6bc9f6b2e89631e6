/*
 * Keeps a small journal file per document that records how far an edit has got, and settles edits
 * whose program stopped before the end. A session writes the copying stage, moves on through the
 * later stages and finally removes the file. A journal still there when the header row's lock is
 * free belongs to a dead session, and its stage decides whether the shadow copy at the negative
 * number is dropped, restored, or dropped along with the document. The journal goes last, so a
 * roll-back that fails part way can be run again. The folder-wide function applies this to every
 * edit journal it finds and then clears leftover temporaries.
 */
#include "core/recordsets/edit_sessions.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "core/core_state.h"
#include "core/recordsets/record_set_operations.h"

namespace core::recordsets {

namespace {

using detail::RecordSetKind;

// Null means the table heads neither a claim nor a document set; the callers take that as nothing
// to do, not as an error.
const RecordSetKind* kindOf(std::string_view headerTable) {
  if (const RecordSetKind* k = detail::ClaimSetKindOf(headerTable)) return k;
  return detail::DocumentSetKindOf(headerTable);
}

// These words are what stands in the file and what a later run compares. If one is renamed,
// journals already on disk no longer match and are settled as edits under way, whatever stage they
// had reached.
std::string_view stageText(EditStage stage) {
  switch (stage) {
    case EditStage::Copying: return "COPYING";
    case EditStage::Editing: return "EDITING";
    case EditStage::Keeping: return "KEEPING";
    case EditStage::Purging: return "PURGING";
  }
  return "EDITING";
}

// Who edits: for the person reading a journal that was left behind.
std::string sessionLine(const RecordSetContext& ctx) {
  // One byte less is offered than the buffer holds, so the zeroed last byte ends the text even
  // when a long name is cut.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return "by " + (ctx.userId.empty() ? std::string("?") : ctx.userId) + " on " + host + " process " +
         std::to_string(::getpid());
}

// Writes the stage as the first line and the session as the second; the roll-back reads them by
// position. Each call gives the whole content, so a stage change also renews the session line.
bool writeStage(const RecordSetContext& ctx, std::string_view headerTable, long number, EditStage stage,
                std::string_view routine) {
  const RecordSetKind* kind = kindOf(headerTable);
  if (kind == nullptr) return true;  // a kind without a shadow copy keeps no journal
  RecordSetJournal journal(ctx, headerTable, kEditJournal, number);
  if (journal.write({std::string(stageText(stage)), sessionLine(ctx)})) return true;
  detail::LogStepFailure(ctx, *kind, routine, number, "writing the edit journal", "");
  return false;
}

// What writers of number's journals killed before their rename left.
void clearDeadTemporaries(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  const std::string table(headerTable);
  const auto name = [&](std::string_view op, long n) {
    return table + "_" + std::string(op) + "_" + std::to_string(n) + ".JNL";
  };
  // For document 12 the names end in _12.JNL, and in _-12.JNL for the copy journal of the shadow.
  // Comparing whole names keeps the temporaries of documents such as 112 out of it, as their
  // writers may still be running.
  const std::string finals[] = {name(kEditJournal, number), name(kCopyJournal, -number), name(kCopyJournal, number),
                                name(kRestoreJournal, number)};
  ClearDeadJournalTemporaries(ctx.dataDir, [&](std::string_view final) {
    return std::find(std::begin(finals), std::end(finals), final) != std::end(finals);
  });
}

// Makes the start of a log sentence, so a noun "roster" with number 5 gives "Roster 5". The cast
// to unsigned char matters because toupper is undefined for negative values.
std::string document(const RecordSetKind& kind, long number) {
  std::string noun(kind.noun);
  if (!noun.empty()) noun[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(noun[0])));
  return noun + " " + std::to_string(number);
}

// The header row's lock for the roll-back: the caller's handle, or one of
// our own tried once (a refusal: a live session has the document).
class HeaderLock {
 public:
  // Ends in one of three states: not opened, when our own table could not be opened; opened but
  // not held, when another session has the row; or held, with present telling whether there is a
  // header row at all.
  HeaderLock(const RecordSetContext& ctx, const TDatabaseFileIndexInfo& h, long number, DATA4 lockedHeader)
      : own_(ctx, lockedHeader ? RecordSetTable{} : OpenRecordSetTable(ctx, h.TableName, h.TagName)) {
    if (lockedHeader != 0) {
      // The caller's handle is taken at its word: it must already stand on the header row and hold
      // its lock, since neither is checked here.
      data_ = lockedHeader;
      held_ = present_ = true;
      return;
    }
    if (!own_) return;
    data_ = own_->data;
    present_ = SeekFirstLiveRow(data_, RecordSetKey(number));
    if (!present_) {
      held_ = true;  // no row: nobody can hold it
      return;
    }
    // One attempt gets an answer at once instead of waiting for a user who may edit for hours. The
    // former setting is put back straight after, because it belongs to the whole engine session.
    const int saved = code4lockAttempts(ctx.code, 1);
    held_ = d4lock(data_, d4recNoLow(data_)) == 0;
    code4lockAttempts(ctx.code, saved);
    // The engine keeps its last error code and can refuse later calls while one is set, so a
    // failed lock must not leave one behind.
    code4errorCode(ctx.code, 0);
  }
  bool opened() const { return data_ != 0; }
  bool held() const { return held_; }
  bool present() const { return present_; }
  DATA4 data() const { return data_; }

 private:
  // The lock lives on this handle, so the table has to stay open as long as this object; data_
  // merely borrows the pointer from here or from the caller.
  ScopedRecordSetTable own_;
  DATA4 data_ = 0;
  bool held_ = false, present_ = false;
};

// The document's rows, children first; the header through the handle that
// holds its lock (another handle of ours would be refused it).
bool purge(const RecordSetContext& ctx, const RecordSetKind& kind, const std::string& routine, long number,
           const HeaderLock& lock) {
  // Can be repeated after a stop at any point: the children go before the header, the journal
  // still says purging, and a second run finds fewer rows to delete.
  const std::string key = RecordSetKey(number);
  for (const auto& c : kind.tables.subspan(1)) {
    if (!DeleteKeyRows(ctx, c.TableName, c.TagName, key)) {
      detail::LogStepFailure(ctx, kind, routine, number, "deleting the rows", c.TableName);
      return false;
    }
  }
  // An earlier run may have deleted the header already, or the document never had one; the purge
  // is then complete.
  if (!lock.present()) return true;
  const TDatabaseFileIndexInfo& h = kind.tables.front();
  const DATA4 d = lock.data();
  // The rows are found by key, so the handle must be on the header's tag; a caller's handle may
  // have had another one selected, and it stays on this one afterwards.
  d4tagSelect(d, d4tag(d, h.TagName));
  RecordSetTable header{d, 0, false, true, false};
  // A flush result of zero or more counts as success; only a negative code is an error.
  const bool ok = DeleteKeyRowsOn(header, key, true) && d4flush(d) >= 0;
  code4errorCode(ctx.code, 0);
  if (!ok) detail::LogStepFailure(ctx, kind, routine, number, "deleting the header", h.TableName);
  return ok;
}

}  // namespace

// Belongs before the shadow copy is made. If the program stops while copying, the journal then
// tells the roll-back to drop the part copy and not restore from it.
bool BeginEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  return writeStage(ctx, headerTable, number, EditStage::Copying, "BeginEditSession");
}

// Editing may be marked only once the shadow copy is complete, since from then on a roll-back
// writes that copy over the document. Keeping or purging must be marked before the shadow is
// discarded, so that an interrupted finish is carried through and not undone.
bool MarkEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number, EditStage stage) {
  return writeStage(ctx, headerTable, number, stage, "MarkEditSession");
}

// Belongs after the shadow copy has been dealt with: without the journal the roll-back returns at
// once and would not look for a copy left behind. On failure the journal stays and the temporaries
// are not touched.
bool EndEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  const RecordSetKind* kind = kindOf(headerTable);
  if (kind == nullptr) return true;
  RecordSetJournal journal(ctx, headerTable, kEditJournal, number);
  if (!journal.remove()) {
    detail::LogStepFailure(ctx, *kind, "EndEditSession", number, "removing the edit journal", "");
    return false;
  }
  clearDeadTemporaries(ctx, headerTable, number);
  return true;
}

// True at any stage, as only the file's existence is tested; its content is not read.
bool EditSessionOpen(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  return kindOf(headerTable) != nullptr && RecordSetJournal(ctx, headerTable, kEditJournal, number).exists();
}

// Narrower than the test for an open session: a journal that says copying, keeping or purging
// gives false. An empty file counts as editing, the same reading the roll-back gives it.
bool EditUnderWay(const RecordSetContext& ctx, std::string_view headerTable, long number) {
  if (kindOf(headerTable) == nullptr) return false;
  const auto lines = RecordSetJournal(ctx, headerTable, kEditJournal, number).read();
  return lines && (lines->empty() || lines->front() == stageText(EditStage::Editing));
}

// None means there was no journal to settle, Live that another session holds the header, and
// Failed that a step went wrong and the journal is kept for another try. RolledBack is returned
// for every settled journal, even where no row had to change.
EditRollBack RollBackInterruptedEdit(const RecordSetContext& ctx, std::string_view headerTable, long number,
                                     DATA4 lockedHeader) {
  const RecordSetKind* kind = kindOf(headerTable);
  if (kind == nullptr || !IsRealDocumentNumber(number)) return EditRollBack::None;
  RecordSetJournal journal(ctx, headerTable, kEditJournal, number);
  const auto lines = journal.read();
  if (!lines) return EditRollBack::None;
  const std::string stage = lines->empty() ? std::string(stageText(EditStage::Editing)) : lines->front();
  // The leading space lets the text be left out without a trace in the log sentence when the
  // journal has no second line.
  const std::string by = lines->size() > 1 ? " " + (*lines)[1] : "";
  const std::string routine = "RollBackInterruptedEdit" + std::string(kind->suffix);
  const TDatabaseFileIndexInfo& h = kind->tables.front();

  // The lock is taken before any row is touched, and it is what tells a dead session's journal
  // from that of a user still editing.
  HeaderLock lock(ctx, h, number, lockedHeader);
  if (!lock.opened()) {
    detail::LogStepFailure(ctx, *kind, routine, number, "opening the header", h.TableName);
    return EditRollBack::Failed;
  }
  if (!lock.held()) return EditRollBack::Live;

  // Raised only now, after the single try for the header has settled whether the document is in
  // use; the steps below may meet short-lived locks and should wait for them.
  LockAttemptsRaiser raise(ctx.code);
  const std::string subject = document(*kind, number);
  std::string done;
  if (stage == stageText(EditStage::Copying)) {
    // The edit had not begun: only a copy, perhaps a part one, to drop.
    if (!detail::DiscardSet(ctx, *kind, routine, number)) return EditRollBack::Failed;
    done = ": the shadow copy of an edit" + by + " that never began was removed.";
  } else if (stage == stageText(EditStage::Keeping)) {
    // The edit was already saved, so the document's rows are the wanted ones and restoring the
    // shadow would undo the user's work.
    if (!detail::DiscardSet(ctx, *kind, routine, number)) return EditRollBack::Failed;
    done = ": the shadow copy its saved edit" + by + " left behind was removed.";
  } else if (stage == stageText(EditStage::Purging)) {
    // The shadow goes first, and the document is purged only if that worked; after a failure of
    // either step the journal still says purging and both are tried again.
    if (!detail::DiscardSet(ctx, *kind, routine, number) || !purge(ctx, *kind, routine, number, lock))
      return EditRollBack::Failed;
    done = ": its cancelled edit" + by + " was completed and the document purged.";
  } else {
    // Either sign is enough. A restore that was cut short must be finished even if the shadow's
    // header row can no longer be found.
    const bool shadow = RestorePending(ctx, h.TableName, number) ||
                        RecordSetHeaderExists(ctx, h.TableName, h.TagName, RecordSetKey(-number));
    // What the journal held, for the log: an edit under way, or something
    // no edit writes (an empty or foreign file is settled as an edit under
    // way, its shadow copy, if any, being the only copy of the document).
    const bool known = !lines->empty() && stage == stageText(EditStage::Editing);
    std::string found = "its edit" + by + " did not end (the program was stopped during it)";
    if (lines->empty()) {
      found = "its edit journal was empty";
    } else if (!known) {
      std::string shown;
      // The text may be anything, so at most 40 bytes are logged and control characters become
      // question marks: a tab between A and B is shown as A?B. The cast keeps bytes above 127 from
      // counting as negative and being replaced too.
      for (const char c : stage.substr(0, 40)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
      found = "its edit journal holds no stage an edit writes (\"" + shown + "\")";
    }
    if (shadow) {
      if (!lock.present()) {
        // Without its header row there is nothing to put the copy back onto.
        LogRecordSetFailure(ctx, kind->institutional,
                            routine + ": " + std::string(kind->noun) + " " + std::to_string(number) +
                                " stopped: its header is missing; the shadow copy at " + std::to_string(-number) +
                                " is kept.");
        return EditRollBack::Failed;
      }
      // The restore works through the handle that holds the header's lock, as a second handle
      // would be refused the row.
      if (!detail::RestoreSet(ctx, *kind, routine, number, lock.data())) return EditRollBack::Failed;
    }
    // No copy and no restore under way: a roll-back had finished, or there
    // never was a copy; either way the document stands as it is.
    if (shadow)
      done = ": " + found + "; its unsaved changes were rolled back to the document as it was before the edit.";
    else if (!lock.present())
      done = ": " + found + "; the document is no longer there and there was no shadow copy, so nothing was "
             "rolled back. The journal was removed.";
    else
      done = ": " + found + "; there was no shadow copy to roll back from, so the document was left as it "
             "stands. The journal was removed.";
  }
  // Removed only after the rows are settled. A stop just before this line leaves the journal, and
  // the next run repeats the stage's work on a document that is already in order.
  if (!journal.remove()) {
    detail::LogStepFailure(ctx, *kind, routine, number, "removing the edit journal", "");
    return EditRollBack::Failed;
  }
  clearDeadTemporaries(ctx, headerTable, number);
  // The same log serves for failures and for this success notice, so users can find out why
  // unsaved changes are gone.
  LogRecordSetFailure(ctx, kind->institutional, subject + done);
  return EditRollBack::RolledBack;
}

// Returns how many journals were settled. Those of live sessions and those that failed are not
// counted and keep their files.
int RollBackInterruptedEdits(const RecordSetContext& ctx) {
  if (ctx.code == 0) return 0;  // no engine session yet: nothing can be read either
  // The names first: the roll-backs write files into the same folder.
  std::vector<std::pair<std::string, long>> found;
  if (DIR* dir = ::opendir(ctx.dataDir.empty() ? "." : ctx.dataDir.c_str())) {
    const std::string marker = "_" + std::string(kEditJournal) + "_";
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      const auto at = name.find(marker);
      if (at == std::string::npos || name.size() < 4 || name.compare(name.size() - 4, 4, ".JNL") != 0) continue;
      // The part between marker and extension: a name that ends in the marker followed by 12.JNL
      // gives "12".
      const std::string digits = name.substr(at + marker.size(), name.size() - 4 - at - marker.size());
      // Nine digits are at most 999999999, which fits a 32-bit long, so the conversion below
      // cannot overflow and throw. A minus sign is refused as well, so a negative number is never
      // taken for a document.
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        continue;
      std::string table = name.substr(0, at);
      if (kindOf(table) == nullptr) continue;
      found.emplace_back(std::move(table), std::stol(digits));
    }
    ::closedir(dir);
  }
  int settled = 0;
  for (const auto& [table, number] : found)
    if (RollBackInterruptedEdit(ctx, table, number) == EditRollBack::RolledBack) ++settled;
  // What writers killed before their rename left: the temporaries of the
  // documents' journals and of the tables' pack journals.
  ClearDeadJournalTemporaries(ctx.dataDir, [](std::string_view final) {
    // The name must be longer than the ending, so a file called just ".JNL" does not match.
    const auto endsWith = [&](std::string_view tail) {
      return final.size() > tail.size() && final.substr(final.size() - tail.size()) == tail;
    };
    if (endsWith(".PCK")) return true;
    // The table name is taken up to the first underscore and must head a known set, so journals of
    // unrelated tables are left alone. Unlike the clearing after a single edit, the document
    // number does not matter here.
    const auto at = final.find('_');
    return endsWith(".JNL") && at != std::string_view::npos && kindOf(final.substr(0, at)) != nullptr;
  });
  return settled;
}

}  // namespace core::recordsets

namespace core {

// The qualified name calls the version that takes a context. That context is a temporary that
// lasts until the call returns, so nothing may hold on to it.
int RollBackInterruptedEdits(const Core& core) {
  return recordsets::RollBackInterruptedEdits(
      recordsets::RecordSetContext{core.CodeBaseSession, core.folders.DataDir, core.SessionUserID, &core});
}

}  // namespace core
