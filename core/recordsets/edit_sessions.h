// The journal of a document edit: while a claim, plan of care, medical
// attachment or eligibility request is edited, its child rows are written as
// fields are stored and its header only at Save, and the shadow copy at the
// negated number is the only copy of the document as it was. A small synced
// file in the data folder ("BCCLAIM_EDIT_1234.JNL") says so from before the
// first row of the edit is written until the edit has been settled.
//
// A journal left behind means the program stopped during the edit, unless
// the session is still alive: a live session holds the document's header
// row lock (the engine's locks go with the process that took them). The
// document is then rolled back to its shadow copy before anything reads it
// again: at start-up, and before an open, a processing run, a prepare run or
// a print takes it.
#pragma once

#include <string_view>

#include "core/recordsets/record_set_helpers.h"

namespace core::recordsets {

inline constexpr std::string_view kEditJournal = "EDIT";

// How far the edit of a journal got.
enum class EditStage {
  Copying,  // the shadow copy is being made: the document is as it was
  Editing,  // rows may have been written: the shadow copy is the document
  Keeping,  // the edit stands (saved): only the shadow copy is left to drop
  Purging,  // cancelled with purge: shadow copy and document both go
};

// The journal of number's edit (Copying), written and synced before its
// shadow copy is made; moved to Editing once the copy is complete and before
// any row of the edit is written. False: not written (the reason is in the
// activity log).
bool BeginEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number);
// Moves the journal on before the settling of an edit starts.
bool MarkEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number, EditStage stage);
// Removes the journal once the edit has been settled.
bool EndEditSession(const RecordSetContext& ctx, std::string_view headerTable, long number);
// True while number's edit has a journal (it did not end, or ends now).
bool EditSessionOpen(const RecordSetContext& ctx, std::string_view headerTable, long number);

// True while number's edit has not reached its settling: its shadow copy is
// the only copy of the document as it was, and nothing may drop it.
bool EditUnderWay(const RecordSetContext& ctx, std::string_view headerTable, long number);

enum class EditRollBack {
  None,        // no journal: nothing to do
  RolledBack,  // the document was put back from its shadow copy (or settled)
  Live,        // another session holds the document's lock: left to it
  Failed,      // a step failed; the journal stays for the next attempt
};

// Settles number's interrupted edit: rolled back to its shadow copy while
// the edit was under way, or the settling that had begun completed. With
// lockedHeader, the caller's handle already holds the header row's lock;
// without, the lock is tried once with a handle of its own and a refusal
// leaves the document alone. Each document settled is named in the kind's
// activity log.
EditRollBack RollBackInterruptedEdit(const RecordSetContext& ctx, std::string_view headerTable, long number,
                                     DATA4 lockedHeader = 0);

// Every interrupted edit of the data folder, of every kind, settled as
// above; documents whose sessions are alive are left. Returns how many were
// settled.
int RollBackInterruptedEdits(const RecordSetContext& ctx);

}  // namespace core::recordsets

namespace core {
class Core;
// The same on a program state: its session, data folder and user.
int RollBackInterruptedEdits(const Core& core);
}  // namespace core
