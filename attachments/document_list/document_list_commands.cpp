/*
 * Runs view, copy and delete against a header table the caller has opened. A command finds its
 * record by number, checks that it may act, locks the record before copying or purging, and
 * unlocks it afterwards. The result is a CommandOutcome, from which the list decides whether to
 * query again and which number to look for. Every command moves the same table object, so the
 * current record has to be sought again before each use.
 */
#include "attachments/document_list/document_list_commands.h"

#include "claims/operations/list/claim_filter_test.h"
#include "core/core_state.h"
#include "core/record_lock.h"
#include "core/settings.h"
#include "dbaccess/cb_table.h"
#include "platform/interaction/interaction.h"

namespace attachments::document_list {

namespace {

using platform::Button;
using platform::MessageKind;
using platform::ModalResult;

}  // namespace

bool StillInView(dbaccess::TCBDataSet& query, const char* keyField, long number, const std::string& filter) {
  return claims::operations::list::DocumentPassesListFilter(query, keyField, static_cast<std::int32_t>(number),
                                                            filter);
}

bool TableStillInView(dbaccess::TCBTable& table, const char* keyField, long number, const std::string& filter) {
  return claims::operations::list::TableDocumentPassesListFilter(table, keyField, static_cast<std::int32_t>(number),
                                                                 filter);
}

// Tied to the scope so that early returns and exceptions end the busy state too.
BusyCursor::BusyCursor(platform::UserInteraction& ui) : ui_(ui) { ui_.beginBusy(); }
BusyCursor::~BusyCursor() { ui_.endBusy(); }

// The texts are copied as pointers only, so the strings behind them must outlive this object.
DocumentListCommands::DocumentListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui,
                                           const core::Core& core, const DocumentListTexts& texts,
                                           DocumentListRoutines routines)
    : t_(header), ui_(ui), core_(core), x_(texts), r_(std::move(routines)) {
  t_.SetTag(x_.keyField);
}

bool DocumentListCommands::SeekNumber(long number) {
  t_.SetTag(x_.keyField);
  t_.GoTop();
  return t_.Seek(std::to_string(number));
}

bool DocumentListCommands::Confirm(const std::string& question) {
  return ui_.confirm(question, MessageKind::confirmation, Button::ok | Button::cancel, Button::ok) ==
         ModalResult::ok;
}

// A missing document still returns its number with stillInView, so the list tests the row and
// queries again if it is gone.
CommandOutcome DocumentListCommands::View(long number, const std::function<ViewChoice(dbaccess::TCBTable&)>& decide) {
  bool found = false;
  ViewChoice choice;
  {
    BusyCursor busy(ui_);
    found = SeekNumber(number);
    // decide reads the current record, so it runs only after a successful seek; otherwise choice
    // keeps its read-only default.
    if (found) choice = decide(t_);
  }
  // The inner scope has ended the hourglass by now, so neither the form nor the warning opens
  // under it.
  if (found)
    r_.show(number, choice.readOnly, false, choice.quickSave);
  else
    ui_.message(x_.notEligible, MessageKind::warning);
  return CommandOutcome{false, true, number};
}

// An empty outcome means the list stays as it is: after a refused question, a failed lock, number
// or duplicate, or a copy that was not kept. A source that is gone asks for a re-query instead.
CommandOutcome DocumentListCommands::Copy(long number, bool option, const std::function<void(long)>& afterDuplicate) {
  if (!Confirm(x_.copyQuestion)) return {};
  if (!SeekNumber(number)) {
    ui_.message(x_.notEligible, MessageKind::warning);
    return CommandOutcome{true, false, number};
  }
  if (!SeekNumber(number) || !core::LockTableRecord(t_, "")) {
    ui_.message(std::string(x_.copyLocked) + core::ComposeSupportContactText(core_.settings), MessageKind::error);
    return {};
  }
  const int copy = r_.nextNumber(t_.EngineHandle());
  if (copy == -1) {
    // Each failure path unlocks before reporting, so the source record is not held while a message
    // waits for the user.
    t_.Unlock();
    r_.databaseError(x_.counterFailed);
    return {};
  }
  if (!r_.duplicate(number, copy, 0, true, option)) {
    // Whatever part of the copy was written would list as a document.
    r_.purge(copy, 0, true);
    t_.Unlock();
    r_.databaseError(x_.copyFailed);
    return {};
  }
  // The source is released before the copy's form opens, which may stay open for long.
  t_.Unlock();
  if (afterDuplicate) afterDuplicate(copy);
  if (!r_.show(copy, false, true, false)) return {};
  return CommandOutcome{false, true, copy};
}

// Once confirmed, the list is queried again whatever happened, so a document that is gone drops
// out of view.
CommandOutcome DocumentListCommands::DeleteSelected(long number, bool mayDelete) {
  if (!Confirm(std::string(x_.deleteQuestion) + x_.selectedDocument + "?")) return {};
  BusyCursor busy(ui_);
  if (!SeekNumber(number) || !mayDelete) {
    ui_.message(x_.notEligible, MessageKind::warning);
  } else if (core::LockTableRecord(t_, x_.lockName)) {
    if (!r_.purge(number, t_.DataHandle(), false)) r_.databaseError(x_.purgeSelectedFailed);
    t_.Unlock();
  }
  return CommandOutcome{true, false, number};
}

CommandOutcome DocumentListCommands::DeleteChecked(const std::vector<long>& numbers, long current, bool mayDelete) {
  if (numbers.empty() || !Confirm(std::string(x_.deleteQuestion) + x_.allChecked + "?")) return {};
  BusyCursor busy(ui_);
  // mayDelete is one answer for the whole run, so the row itself is not consulted. A failed purge
  // returns false and ends the run.
  RunChecked(
      numbers, [mayDelete](dbaccess::TCBTable&) { return mayDelete; },
      [this](long number) {
        const bool purged = r_.purge(number, t_.DataHandle(), false);
        if (!purged) r_.databaseError(x_.purgeCheckedFailed);
        return purged;
      });
  // current may itself have been deleted; the list then falls back to another row.
  return CommandOutcome{true, false, current};
}

bool DocumentListCommands::RunChecked(const std::vector<long>& numbers,
                                      const std::function<bool(dbaccess::TCBTable&)>& eligible,
                                      const std::function<bool(long)>& act) {
  bool incomplete = false;
  for (const long number : numbers) {
    // The order matters: eligible reads the record the seek found, and the lock comes last so that
    // a skipped record is never left locked.
    if (!SeekNumber(number) || !eligible(t_) || !core::LockTableRecord(t_, "")) {
      incomplete = true;
      continue;
    }
    const bool goOn = act(number);
    t_.Unlock();
    // Numbers after a break are not counted as skipped. For 5, 8, 9 with 8 gone, 5 and 9 are acted
    // on and one warning follows; if act fails on 5, no warning comes.
    if (!goOn) break;
  }
  if (incomplete) ui_.message(x_.checkedSkipped, MessageKind::warning);
  return incomplete;
}

}  // namespace attachments::document_list
