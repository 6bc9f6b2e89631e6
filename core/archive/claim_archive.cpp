/*
 * Moves one claim, a header row plus its child rows, between the live tables and the tables of an
 * archive folder, giving it a new number at the destination. The functions at the end pick the
 * claim kind and the context, check the arguments and hand over to a run object that does the
 * work. A journal records the destination number before any claim data is copied, and is switched
 * to its second phase after the last copy and before the first deletion. A rerun reads that
 * journal and continues with the same number, so a stopped move is finished instead of started
 * twice.
 */
#include "core/archive/claim_archive.h"

#include <optional>
#include <string>
#include <vector>

#include "core/archive/archive_support.h"

namespace core::archive {
namespace {

using namespace detail;
using recordsets::RecordSetJournal;
using recordsets::RecordSetKey;
using recordsets::ScopedRecordSetTable;

constexpr const char* kCopying = "PHASE=COPYING";
constexpr const char* kDeleting = "PHASE=DELETING";

// What a journal of a single archive or unarchive holds: the number the
// claim receives and whether its copy is complete.
struct JournalState {
  long number = 0;  // 0: no journal
  bool copied = false;
};

// ReadJournal accepts exactly this shape, so the two must change together. Number 57 with copied
// false gives "NUMBER=57" and "PHASE=COPYING".
std::vector<std::string> JournalLines(long number, bool copied) {
  return {"NUMBER=" + std::to_string(number), copied ? kDeleting : kCopying};
}

// False when a journal exists but does not read as one of ours.
bool ReadJournal(const RecordSetJournal& journal, JournalState& state) {
  // The reset matters for a missing journal: the result is then true with number 0, which both
  // operations take as a fresh start.
  state = {};
  const auto lines = journal.read();
  if (!lines) return true;
  if (lines->size() != 2 || (*lines)[0].rfind("NUMBER=", 0) != 0) return false;
  const std::string digits = (*lines)[0].substr(7);
  // The nine-digit limit keeps std::stol from throwing, since 999999999 still fits a 32-bit long.
  // An empty value, a sign or a space is refused here for the same reason or because JournalLines
  // does not write it.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  state.number = std::stol(digits);
  if (!recordsets::IsRealDocumentNumber(state.number)) return false;
  if ((*lines)[1] == kDeleting) {
    state.copied = true;
  } else if ((*lines)[1] != kCopying) {
    return false;
  }
  return true;
}

// Builds the row in the record buffer first and writes it with d4append at the end. The number
// goes into field 1, the field that CopyFields2ToN leaves alone.
bool AppendKeyedBlankRow(DATA4 d, long number) {
  if (!recordsets::RowChangeAllowed()) return false;
  const FIELD4 key = d4fieldJ(d, 1);
  if (!key || d4appendStart(d, 0) != 0) return false;
  if (d4blank(d) != 0 || f4assignLong(key, number) != 0) {
    // Clears the changed flag, so that the half-built buffer is not written out by a later
    // CodeBase call on this table.
    d4changed(d, 0);
    return false;
  }
  return d4append(d) == 0;
}

// The header row toNumber in `to` takes fields 2..n of the first live row
// fromKey of `from`; a missing target row is appended first (holding only
// its number when `from` has no such row).
bool CopyHeaderRow(RecordSetTable& from, const std::string& fromKey, RecordSetTable& to, long toNumber) {
  // Also positions `from` on the source row, which the field copy below then reads; it has to run
  // before the copy.
  const bool fromFound = recordsets::SeekFirstLiveRow(from.data, fromKey);
  // Set before the first write is tried, so the mark stands even when a later step fails.
  to.changed = true;
  if (!recordsets::SeekFirstLiveRow(to.data, RecordSetKey(toNumber)))
    return fromFound ? AppendCopiedRow(from.data, to.data, "CLAIM", toNumber) : AppendKeyedBlankRow(to.data, toNumber);
  // With no source row there is nothing to take over; the target row stays as it is and this
  // counts as success.
  if (!fromFound) return true;
  const long rec = d4recNo(to.data);
  return recordsets::LockRecordSetRow(to, rec) && recordsets::CopyFields2ToN(from.data, to.data) &&
         d4writeLow(to.data, rec, 0, 1) == 0;
}

// Reads the last helper failure at the moment of the call, so call it before any other helper
// runs. A failure text "x" with number 57 gives "x, archive number 57"; without a failure text
// only the second part remains.
std::string Detail(std::string_view prefix, long number) {
  std::string detail = recordsets::LastHelperFailure();
  if (!detail.empty()) detail += ", ";
  detail += prefix;
  detail += std::to_string(number);
  return detail;
}

// One run for one claim in one direction. It keeps references to the context and the claim kind,
// so both must outlive it.
class ArchiveRun {
 public:
  ArchiveRun(const RecordSetContext& ctx, const ClaimKind& kind, std::string dir)
      : ctx_(ctx), kind_(kind), dir_(std::move(dir)) {
    archiveCtx_ = ctx;
    // Uses the member, because the dir parameter has already been moved from.
    archiveCtx_.dataDir = dir_;
  }

  // The journal decides where to start. Without one, a number is reserved, then copy and deletion
  // follow; "NUMBER=57" with the copying phase repeats the copy into 57; with the deleting phase
  // only the deletions are left.
  bool archive(long number, DATA4 callerTable) {
    op_ = "Archive";
    number_ = number;
    const std::string key = RecordSetKey(number);
    RecordSetJournal journal(archiveCtx_, kind_.header().TableName, "ARCHIVE", number);
    JournalState state;
    if (!ReadJournal(journal, state)) return fail("journal " + journal.path(), "unreadable");
    // A batch that stopped half way on this claim alone knows its archive
    // number: a rerun in a batch finishes it.
    if (state.number == 0 && BatchJournalHolds(dir_, kind_, number) &&
        recordsets::RecordSetHeaderExists(ctx_, kind_.header().TableName, kind_.header().TagName, key))
      return fail("archive", "an interrupted batch archive of the claim is pending");
    // A completed copy must not be repeated: some live rows may already be gone, and copying again
    // would first empty the archive's child rows and then bring back only what is left.
    if (!state.copied) {
      if (state.number == 0 && !reserveArchiveNumber(journal, state.number)) return false;
      if (!copyIntoArchive(key, state.number)) return false;
      // The turning point of the run. If this write fails, no live row has been deleted yet.
      if (!journal.write(JournalLines(state.number, true)))
        return fail("journal " + journal.path(), Detail("archive number ", state.number));
    }
    // The header goes last, so a deletion that stops among the children still leaves the claim's
    // header row in the live table. A rerun goes through the children again from the first.
    for (const TDatabaseFileIndexInfo& child : kind_.children())
      if (!recordsets::DeleteKeyRows(ctx_, child.TableName, child.TagName, key))
        return fail(std::string("deletion from ") + child.TableName, Detail("archive number ", state.number));
    if (!recordsets::DeleteKeyRows(ctx_, kind_.header().TableName, kind_.header().TagName, key, callerTable))
      return fail(std::string("deletion from ") + kind_.header().TableName, Detail("archive number ", state.number));
    // Removed only after every deletion, because the journal is what lets a rerun find its number
    // and phase. If the removal fails the rows have already moved, although the result is false.
    if (!journal.remove()) return fail("removal of journal " + journal.path(), {});
    return true;
  }

  // newNumber counts only when there is no journal. If an earlier run recorded 812 and the caller
  // now passes 820, the claim still goes to 812 and liveNumber reports 812.
  bool unarchive(long newNumber, long archivedNumber, DATA4 archiveCallerTable, long* liveNumber) {
    op_ = "Unarchive";
    number_ = archivedNumber;
    RecordSetJournal journal(archiveCtx_, kind_.header().TableName, "UNARCHIVE", archivedNumber);
    JournalState state;
    if (!ReadJournal(journal, state)) return fail("journal " + journal.path(), "unreadable");
    if (state.number == 0) {
      // The live number is the caller's from the claim counter: nobody else
      // uses it, so it is recorded before anything is written.
      state.number = newNumber;
      if (!journal.write(JournalLines(newNumber, false)))
        return fail("journal " + journal.path(), Detail("new number ", newNumber));
    }
    // Filled before the copy, so the caller learns the number even when a later step fails.
    if (liveNumber) *liveNumber = state.number;
    const std::string archivedKey = RecordSetKey(archivedNumber);
    if (!state.copied) {
      if (!copyOutOfArchive(archivedKey, state.number)) return false;
      if (!journal.write(JournalLines(state.number, true)))
        return fail("journal " + journal.path(), Detail("new number ", state.number));
    }
    for (const TDatabaseFileIndexInfo& child : kind_.children()) {
      ScopedRecordSetTable t(ctx_, OpenArchiveChild(ctx_, dir_, child));
      if (!t || !recordsets::DeleteKeyRowsOn(t.get(), archivedKey))
        return fail(std::string("deletion from archive ") + child.TableName, Detail("new number ", state.number));
    }
    {
      const TDatabaseFileIndexInfo& header = kind_.header();
      ScopedRecordSetTable t(ctx_, archiveCallerTable ? CallerTableWithTag(archiveCallerTable, header.TagName)
                                                      : OpenArchiveChild(ctx_, dir_, header));
      if (!t || !recordsets::DeleteKeyRowsOn(t.get(), archivedKey))
        return fail(std::string("deletion from archive ") + header.TableName, Detail("new number ", state.number));
    }
    if (!journal.remove()) return fail("removal of journal " + journal.path(), {});
    return true;
  }

 private:
  // Always returns false, so callers can log and leave in one statement. It relies on op_ and
  // number_ being set first; for an unarchive the logged number is the archived one.
  bool fail(const std::string& what, const std::string& detail) {
    LogFailure(ctx_, kind_, op_, number_, what, detail);
    return false;
  }

  // Appends the archive header row of the next number and records that
  // number before any row is copied; a journal that cannot be written takes
  // the row back.
  bool reserveArchiveNumber(RecordSetJournal& journal, long& archiveNumber) {
    const TDatabaseFileIndexInfo& header = kind_.header();
    ScopedRecordSetTable archive(ctx_, OpenArchiveHeader(ctx_, dir_, header));
    if (!archive) return fail(std::string("opening of archive ") + header.TableName, recordsets::LastHelperFailure());
    // The archive's file lock from the read of the last number to the row
    // that takes the next: the operation lock of the access-lock file keeps
    // two workstations apart only while monitoring is not bypassed.
    if (d4lockFile(archive->data) != 0) return fail("archive numbering", "the archive is locked by another user");
    long next = 0;
    if (!NextNumberAfterLast(archive->data, next)) return fail("archive numbering", {});
    // Checked before the append, so an unusable number leaves no row behind.
    if (!recordsets::IsRealDocumentNumber(next)) return fail("archive numbering", Detail("archive number ", next));
    archive->changed = true;
    // The row goes in before the journal, since the row is what takes the number from other
    // workstations.
    if (!AppendKeyedBlankRow(archive->data, next))
      return fail(std::string("append to archive ") + header.TableName, Detail("archive number ", next));
    if (!journal.write(JournalLines(next, false))) {
      // d4delete only marks the row in the record buffer; the low-level write that follows carries
      // the mark into the file.
      d4delete(archive->data);
      d4writeLow(archive->data, d4recNo(archive->data), 0, 0);
      return fail("journal " + journal.path(), Detail("archive number ", next));
    }
    // Handed out only on full success, so the caller's state keeps number 0 otherwise.
    archiveNumber = next;
    return true;
  }

  // Copies the claim into the archive at archiveNumber, replacing whatever
  // an interrupted copy left there.
  bool copyIntoArchive(const std::string& key, long archiveNumber) {
    const TDatabaseFileIndexInfo& header = kind_.header();
    {
      ScopedRecordSetTable live(ctx_, recordsets::OpenRecordSetTable(ctx_, header.TableName, header.TagName));
      // Skipped when the live table did not open, so no second attempt comes between that failure
      // and the reading of its message.
      ScopedRecordSetTable archive(ctx_, live ? OpenArchiveHeader(ctx_, dir_, header) : RecordSetTable{});
      if (!live || !archive)
        return fail(std::string("opening of ") + header.TableName, recordsets::LastHelperFailure());
      if (!CopyHeaderRow(live.get(), key, archive.get(), archiveNumber))
        return fail(std::string("copy to archive ") + header.TableName, Detail("archive number ", archiveNumber));
    }
    const std::string archiveKey = RecordSetKey(archiveNumber);
    for (const TDatabaseFileIndexInfo& child : kind_.children()) {
      ScopedRecordSetTable live(ctx_, recordsets::OpenRecordSetTable(ctx_, child.TableName, child.TagName));
      ScopedRecordSetTable archive(ctx_, live ? OpenArchiveChild(ctx_, dir_, child) : RecordSetTable{});
      if (!live || !archive) return fail(std::string("opening of ") + child.TableName, recordsets::LastHelperFailure());
      archive->changed = true;
      // Deleting before copying makes the step repeatable: if an earlier run stopped after 3 of 5
      // rows, those 3 go and 5 are copied, instead of ending with 8.
      if (!recordsets::DeleteKeyRowsOn(archive.get(), archiveKey) ||
          !CopyKeyRows(live->data, key, archive->data, child.KeyField, archiveNumber))
        return fail(std::string("copy to archive ") + child.TableName, Detail("archive number ", archiveNumber));
    }
    return true;
  }

  // Copies the archived claim into the live tables at liveNumber, replacing
  // whatever an interrupted copy left there.
  bool copyOutOfArchive(const std::string& archivedKey, long liveNumber) {
    const TDatabaseFileIndexInfo& header = kind_.header();
    {
      ScopedRecordSetTable archive(ctx_, OpenArchiveHeader(ctx_, dir_, header));
      ScopedRecordSetTable live(ctx_, archive ? recordsets::OpenRecordSetTable(ctx_, header.TableName, header.TagName)
                                              : RecordSetTable{});
      if (!live || !archive)
        return fail(std::string("opening of ") + header.TableName, recordsets::LastHelperFailure());
      // No live row was reserved beforehand, so a first run normally appends the header here,
      // while a rerun overwrites the row it finds.
      if (!CopyHeaderRow(archive.get(), archivedKey, live.get(), liveNumber))
        return fail(std::string("copy to ") + header.TableName, Detail("new number ", liveNumber));
    }
    const std::string liveKey = RecordSetKey(liveNumber);
    for (const TDatabaseFileIndexInfo& child : kind_.children()) {
      ScopedRecordSetTable live(ctx_, recordsets::OpenRecordSetTable(ctx_, child.TableName, child.TagName));
      ScopedRecordSetTable archive(ctx_, live ? OpenArchiveChild(ctx_, dir_, child) : RecordSetTable{});
      if (!live || !archive) return fail(std::string("opening of ") + child.TableName, recordsets::LastHelperFailure());
      live->changed = true;
      // Clears the live child rows under liveNumber, which is why that number must belong to this
      // claim alone: rows of another claim using it would be deleted.
      if (!recordsets::DeleteKeyRowsOn(live.get(), liveKey) ||
          !CopyKeyRows(archive->data, archivedKey, live->data, child.KeyField, liveNumber))
        return fail(std::string("copy to ") + child.TableName, Detail("new number ", liveNumber));
    }
    return true;
  }

  const RecordSetContext& ctx_;
  // The caller's context with the archive folder as its data folder; the journals are opened
  // through it, the tables through ctx_.
  RecordSetContext archiveCtx_;
  const ClaimKind& kind_;
  std::string dir_;
  const char* op_ = "";
  long number_ = 0;
};

// Stops at the first bad number. The list must not be empty, because its first entry is also the
// number logged for a missing folder.
bool CheckArguments(const RecordSetContext& ctx, const ClaimKind& kind, const char* op,
                    std::initializer_list<long> numbers, const std::string& dir) {
  for (long n : numbers)
    if (!recordsets::IsRealDocumentNumber(n)) {
      LogFailure(ctx, kind, op, n, "claim number check", "not a claim number");
      return false;
    }
  if (dir.empty()) {
    LogFailure(ctx, kind, op, *numbers.begin(), "archive folder check", "no folder given");
    return false;
  }
  return true;
}

bool Archive(const RecordSetContext& ctx, const ClaimKind& kind, long number, const std::string& archiveDir,
             DATA4 callerTable) {
  std::string dir = NormalizeArchiveDir(archiveDir);
  if (!CheckArguments(ctx, kind, "Archive", {number}, dir)) return false;
  // A named object, so it lives until the run in the return statement has finished; a temporary
  // would end on this line.
  recordsets::LockAttemptsRaiser raise(ctx.code);
  return ArchiveRun(ctx, kind, std::move(dir)).archive(number, callerTable);
}

bool Unarchive(const RecordSetContext& ctx, const ClaimKind& kind, long newNumber, long archivedNumber,
               const std::string& archiveDir, DATA4 archiveCallerTable, long* liveNumber) {
  std::string dir = NormalizeArchiveDir(archiveDir);
  if (!CheckArguments(ctx, kind, "Unarchive", {archivedNumber, newNumber}, dir)) return false;
  recordsets::LockAttemptsRaiser raise(ctx.code);
  return ArchiveRun(ctx, kind, std::move(dir)).unarchive(newNumber, archivedNumber, archiveCallerTable, liveNumber);
}

}  // namespace

// The form name fixes the claim kind, and through it the header and child tables that the run
// works on.
bool ArchiveClaimUB92(const RecordSetContext& ctx, long number, const std::string& archiveDir, DATA4 callerTable) {
  return Archive(ctx, InstitutionalKind(), number, archiveDir, callerTable);
}
bool ArchiveClaim1500(const RecordSetContext& ctx, long number, const std::string& archiveDir, DATA4 callerTable) {
  return Archive(ctx, ProfessionalKind(), number, archiveDir, callerTable);
}
// Both pointers may be null: without archiveCallerTable the archive header is opened from the
// folder, and without liveNumber the number used is not reported.
bool UnarchiveClaimUB92(const RecordSetContext& ctx, long newNumber, long archivedNumber,
                        const std::string& archiveDir, DATA4 archiveCallerTable, long* liveNumber) {
  return Unarchive(ctx, InstitutionalKind(), newNumber, archivedNumber, archiveDir, archiveCallerTable, liveNumber);
}
bool UnarchiveClaim1500(const RecordSetContext& ctx, long newNumber, long archivedNumber,
                        const std::string& archiveDir, DATA4 archiveCallerTable, long* liveNumber) {
  return Unarchive(ctx, ProfessionalKind(), newNumber, archivedNumber, archiveDir, archiveCallerTable, liveNumber);
}

}  // namespace core::archive

namespace core {

// The functions from here on supply the program's own context to their namesakes in the archive
// namespace and return their result unchanged.
bool ArchiveClaimUB92(long number, const std::string& archiveDir, DATA4 callerTable) {
  return archive::ArchiveClaimUB92(recordsets::ProgramContext(), number, archiveDir, callerTable);
}
bool ArchiveClaim1500(long number, const std::string& archiveDir, DATA4 callerTable) {
  return archive::ArchiveClaim1500(recordsets::ProgramContext(), number, archiveDir, callerTable);
}
bool BatchArchiveClaimsUB92(long number, const std::string& archiveDir, DATA4 callerTable,
                            recordsets::TClaimBatchInfo& batch) {
  return archive::BatchArchiveClaimsUB92(recordsets::ProgramContext(), number, archiveDir, callerTable, batch);
}
bool BatchArchiveClaims1500(long number, const std::string& archiveDir, DATA4 callerTable,
                            recordsets::TClaimBatchInfo& batch) {
  return archive::BatchArchiveClaims1500(recordsets::ProgramContext(), number, archiveDir, callerTable, batch);
}
bool UnarchiveClaimUB92(long newNumber, long archivedNumber, const std::string& archiveDir,
                        DATA4 archiveCallerTable, long* liveNumber) {
  return archive::UnarchiveClaimUB92(recordsets::ProgramContext(), newNumber, archivedNumber, archiveDir,
                                     archiveCallerTable, liveNumber);
}
bool UnarchiveClaim1500(long newNumber, long archivedNumber, const std::string& archiveDir,
                        DATA4 archiveCallerTable, long* liveNumber) {
  return archive::UnarchiveClaim1500(recordsets::ProgramContext(), newNumber, archivedNumber, archiveDir,
                                     archiveCallerTable, liveNumber);
}

}  // namespace core
