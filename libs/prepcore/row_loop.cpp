/*
 * Drives a prepare run over its process table: creates the output file, locks the table, hands
 * each row to the hooks and writes the outcome back into the row. A row whose value is too large
 * is undone and marked with an error while the run goes on; other exceptions end the run.
 * RunProcessRows turns these into result codes, and unlocks the table and closes the output before
 * it returns.
 */
#include "libs/prepcore/row_loop.h"

#include "common/text_util.h"
#include "libs/prepcore/export_frame.h"

namespace prepcore {

namespace {

// The row's own fields of the write-back, bound once.
struct WriteBackFields {
  FIELD4 totalCharges, subBreaks, batchBreaks, prepared, errorCode, errorText;

  WriteBackFields(const PrepareRunContext& ctx, const PrepareTable& table)
      : totalCharges(ctx.Field(table, "C_TOTCHGS")),
        subBreaks(ctx.Field(table, "SUBBRK")),
        batchBreaks(ctx.Field(table, "PRVBRK")),
        prepared(ctx.Field(table, "PREPARED")),
        errorCode(ctx.Field(table, "ERRCODE")),
        errorText(ctx.Field(table, "ERRTEXT")) {}
};

// Has no handler of its own: the catch-all in RunProcessRows turns it into kPrepareException.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void check(int rc, const char* what) {
  // Only negative codes count as failures. Positive ones pass, so d4top on an empty table is
  // accepted and the loop finds the end of file at once.
  if (rc < 0) throw TableError(std::string(what) + " failed with " + std::to_string(rc));
}

void assignText(FIELD4 field, const std::string& text) {
  // A field the table lacks is skipped, not an error.
  if (field != 0) check(f4assign(field, text.c_str()), "Writing the process row");
}

void assignInt(FIELD4 field, int value) {
  if (field != 0) check(f4assignInt(field, value), "Writing the process row");
}

// What a refused row must find again: the run's totals and the request's numbers.
struct FrameState {
  RunTotals totals;
  std::int32_t fileSequence, serial, firstSerial;

  explicit FrameState(const PrepareRunContext& ctx)
      : totals(ctx.totals),
        fileSequence(ctx.request.FileSequence),
        serial(ctx.request.SerialNumber),
        firstSerial(ctx.request.FirstSerialNumber) {}

  void Restore(PrepareRunContext& ctx) const {
    ctx.totals = totals;
    ctx.request.FileSequence = fileSequence;
    ctx.request.SerialNumber = serial;
    ctx.request.FirstSerialNumber = firstSerial;
  }
};

void processRow(PrepareRunContext& ctx, const PrepareTable& table, const WriteBackFields& fields,
                ProcessRowHooks& hooks) {
  // Taken before the hooks touch anything, since ProcessRow may change totals and numbers before a
  // value is refused.
  const FrameState before(ctx);
  hooks.SaveRowState();
  ctx.output.BeginRow();
  RowOutcome outcome;
  try {
    outcome = hooks.ProcessRow(ctx);
    // Inside the try, so a ValueTooLarge raised while committing is handled like one from
    // ProcessRow.
    ctx.output.CommitRow();
  } catch (const ValueTooLarge& refused) {
    ctx.output.DiscardRow();
    hooks.RestoreRowState();
    before.Restore(ctx);
    ctx.library.SetRuntimeMessage(refused.what());
    // Must follow Restore, which puts the old totals back and would wipe out this addition.
    ctx.totals.Skipped.Add(fields.totalCharges != 0 ? f4double(fields.totalCharges) : 0.0);
    outcome = RowOutcome{true, kPrepareRuntimeMessage};
  } catch (...) {
    // Nothing is restored here, because the exception ends the run.
    ctx.output.DiscardRow();
    throw;
  }
  // An unhandled row is left as it was, with no write-back or flush.
  if (!outcome.handled) return;

  // Read after any rollback, so a refused row is written with the hooks' restored state.
  const BreakCounts breaks = hooks.CurrentBreakCounts();
  assignInt(fields.subBreaks, breaks.sections);
  assignInt(fields.batchBreaks, breaks.batches);
  if (outcome.code == 0) {
    assignText(fields.prepared, "T");
  } else {
    assignInt(fields.errorCode, outcome.code);
    assignText(fields.errorText, common::UpperCase(ctx.library.StatusMessage(outcome.code)));
  }
  const int rc = d4flush(table.data);
  // check lets positive codes through, so an unexpected positive result is passed as -1 to make it
  // throw.
  if (rc != 0 && rc != r4uniqueContinue) check(rc < 0 ? rc : -1, "Flushing the process row");
}

void storeResults(PrepareRunContext& ctx) {
  ctx.request.PreparedCount = ctx.totals.Prepared.count;
  ctx.request.PreparedAmount = ctx.totals.Prepared.amount;
  ctx.request.SkippedCount = ctx.totals.Skipped.count;
  ctx.request.SkippedAmount = ctx.totals.Skipped.amount;
}

}  // namespace

std::string FileTrailerTooLargeMessage(const ValueTooLarge& refused) {
  std::string text = "Value too large for the file trailer record " + refused.RecordId() + " position " +
                     std::to_string(refused.Position());
  // For record 99, position 4 and value 12345 the text ends "record 99 position 4: 12345.";
  // without a value the colon is left out too.
  if (!refused.Value().empty()) text += ": " + refused.Value();
  return text + ".";
}

std::string LockFailedMessage(int rc) {
  return "Unable to lock prepare process table (rc = " + std::to_string(rc) + ")";
}

int RunProcessRows(PrepareRunContext& ctx, const PrepareTable& table, ProcessRowHooks& hooks) {
  try {
    ctx.output.Create(ctx.serverDir + ctx.request.OutputFileName.Get());
  } catch (const FlatFileError&) {
    // Nothing is locked yet, so there is nothing to undo.
    return kPrepareException;
  }

  int result = kPrepareSuccess;
  const int lockRc = d4lockAll(table.data);
  if (lockRc != 0) {
    // Clears the engine's pending error so that it does not carry over into later calls on this
    // session.
    code4errorCode(ctx.session, 0);
    ctx.library.SetRuntimeMessage(LockFailedMessage(lockRc));
    result = kPrepareRuntimeMessage;
  } else {
    try {
      const WriteBackFields fields(ctx, table);
      hooks.BeforeRows(ctx);
      check(d4top(table.data), "Going to the first process row");
      std::int32_t rowsSeen = 0;
      while (d4eof(table.data) == 0) {
        processRow(ctx, table, fields, hooks);
        check(d4skip(table.data, 1), "Moving to the next process row");
        ++rowsSeen;
        // Progress goes out every fifth row: with 12 rows at 5 and 10, and the status update after
        // the loop gives 12.
        if (rowsSeen % 5 == 0) {
          ctx.UpdatePrepareStatus(rowsSeen);
          ctx.CallPrepareStatusCallback();
        }
        // Tested after the row is written back, so a cancel never leaves one half done. The break
        // still reaches AfterRows and storeResults, so the request receives the totals so far.
        if (ctx.CancelRequested()) {
          result = kPrepareCancelled;
          break;
        }
      }
      hooks.AfterRows(ctx);
      ctx.UpdatePrepareStatus(rowsSeen);
      // Skipped when an exception ends the run; the request then keeps its earlier counts and
      // amounts.
      storeResults(ctx);
    } catch (const RunRefused& refused) {
      code4errorCode(ctx.session, 0);
      ctx.library.SetRuntimeMessage(refused.what());
      result = kPrepareRuntimeMessage;
    } catch (const ValueTooLarge& refused) {
      // A trailer outside any row: the file would be wrong, so there is none.
      code4errorCode(ctx.session, 0);
      ctx.library.SetRuntimeMessage(FileTrailerTooLargeMessage(refused));
      result = kPrepareRuntimeMessage;
    } catch (...) {
      code4errorCode(ctx.session, 0);
      result = kPrepareException;
    }
    // A failed unlock shows again when the run closes its tables (result 3).
    if (d4unlock(table.data) != 0) code4errorCode(ctx.session, 0);
  }
  // Reached after a failed lock too, so the created file is closed either way. A failed close
  // replaces success only; a cancel or an earlier error keeps its own code.
  if (!ctx.output.Close(result != kPrepareSuccess) && result == kPrepareSuccess) result = kPrepareException;
  return result;
}

}  // namespace prepcore
