/*
 * Supplies the steps around a document's rows when it is saved: choosing the status to store,
 * locking the row and giving the header its sequence number. A refused lock or sequence reaches
 * the user through the caller's callback, together with a false result. Two scope guards put back
 * the engine's lock attempts and a table's state when they are destroyed.
 */
#include "attachments/document_rows.h"

#include <exception>

#include "common/text_util.h"
#include "edits/validation_list.h"

namespace attachments {

std::string_view SavedDocumentStatus(const edits::TEditValidationList& errors) {
  if (edits::EditValidationListHasFatal(errors)) return "ERF";
  if (edits::EditValidationListHasErrors(errors)) return "ERR";
  return "CLN";
}

std::string EngineErrorText(CODE4 engine, int code) {
  const char* text = code != 0 ? error4text(engine, code) : nullptr;
  return text ? text : "";
}

RaisedLockAttempts::RaisedLockAttempts(CODE4 engine) : engine_(engine), saved_(code4lockAttempts(engine, -5)) {
  // saved_ holds the value from before the raise: 3 attempts become 15 here and 3 again in the
  // destructor.
  if (saved_ > 0) code4lockAttempts(engine_, saved_ * 5);
}

RaisedLockAttempts::~RaisedLockAttempts() { code4lockAttempts(engine_, saved_); }

KeptPosition::~KeptPosition() {
  try {
    // An exception leaving a destructor would end the program, so a failed restore stops here.
    table_.SetState(state_);
  } catch (const std::exception&) {
    // The rows are written; only the position is lost.
  }
}

bool LockDocumentRow(dbaccess::TCBTable& table, const RowLocker& lock, std::string_view lockText,
                     std::string_view when, const std::function<void(std::string_view)>& report, bool relock) {
  const long recNo = table.RecNo();
  if (!relock && d4lockTest(table.DataHandle(), recNo) == 1) return true;
  const int rc = lock ? lock(table.DataHandle(), recNo) : d4lock(table.DataHandle(), recNo);
  if (rc >= 0) return true;
  const CODE4 engine = table.EngineHandle();
  const std::string text = EngineErrorText(engine, rc);
  code4errorCode(engine, 0);
  report(std::string(lockText) + " (" + std::string(when) + ") ... rc = " + std::to_string(rc) + " [" + text + "].");
  return false;
}

bool StorePcnSequence(dbaccess::TCBTable& header, const PcnSequenceTable& table, std::string_view pcnField,
                      std::string& loadedPcn, const DocumentSequenceLock& lock,
                      const std::function<void(std::string_view)>& showError) {
  const std::string pcn = common::Trim(header.FieldAsString(std::string(pcnField)));
  // A header at 00012 whose trimmed PCN equals loadedPcn keeps its number, and the sequence lock
  // is not even tried.
  if (header.FieldAsString(table.sequenceField) != "00000" && pcn == loadedPcn) return true;
  PcnSequenceResult result = PcnSequenceResult::StoreFailed;
  try {
    result = AssignNextPcnSequence(table, pcn, lock, [&](const std::string& seq) {
      header.ReplaceString(table.sequenceField, seq);
      // On disk before the lock goes: the next workstation reads it.
      header.FlushRecord();
      return true;
    });
  } catch (const std::exception&) {
    result = PcnSequenceResult::StoreFailed;
  }
  if (result != PcnSequenceResult::Assigned) {
    showError(PcnSequenceFailureText(result));
    return false;
  }
  // Changed only on success: after a failed change of PCN the next save still sees a difference
  // and asks again.
  loadedPcn = pcn;
  return true;
}

}  // namespace attachments
