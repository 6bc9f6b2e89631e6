// Row work that the plan of care and the medical attachment documents share:
// the engine's error text, the raised lock attempts of an append, a table
// position kept across a walk, the lock of a row the form must hold, and the
// PCN sequence a save writes into its header.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "attachments/document_sequence.h"
#include "dbaccess/cb_table.h"

namespace edits {
class TEditValidationList;
}

namespace attachments {

// The status a save stores: "ERF" with a fatal entry, else "ERR" with any
// entry that is not informational, else "CLN".
std::string_view SavedDocumentStatus(const edits::TEditValidationList& errors);

// The engine's text for an error code ("" for none).
std::string EngineErrorText(CODE4 engine, int code);

// Five times the engine's lock attempts for the scope.
class RaisedLockAttempts {
 public:
  explicit RaisedLockAttempts(CODE4 engine);
  ~RaisedLockAttempts();
  RaisedLockAttempts(const RaisedLockAttempts&) = delete;
  RaisedLockAttempts& operator=(const RaisedLockAttempts&) = delete;

 private:
  CODE4 engine_;
  int saved_;
};

// The table's tag, scope and position, put back at the end.
class KeptPosition {
 public:
  explicit KeptPosition(dbaccess::TCBTable& table) : table_(table) { table_.GetState(state_); }
  ~KeptPosition();
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  dbaccess::TCBTable& table_;
  dbaccess::TStateRecord state_;
};

using RowLocker = std::function<int(DATA4 table, long recNo)>;

// The table's current row locked by this program (already held: true,
// unless relock asks for the lock again, as after an append). A refusal is reported as lockText + " (" + when + ") ... rc = " + code +
// " [" + engine text + "]." and clears the engine's error code.
bool LockDocumentRow(dbaccess::TCBTable& table, const RowLocker& lock, std::string_view lockText,
                     std::string_view when, const std::function<void(std::string_view)>& report,
                     bool relock = false);

// The save's PCN sequence of the header's current row: a document that was
// never saved ("00000") or whose PCN differs from loadedPcn takes the next
// sequence of its PCN under the sequence lock, flushed before the lock goes;
// loadedPcn then becomes the PCN. False, with the reason shown, when none
// could be assigned.
bool StorePcnSequence(dbaccess::TCBTable& header, const PcnSequenceTable& table, std::string_view pcnField,
                      std::string& loadedPcn, const DocumentSequenceLock& lock,
                      const std::function<void(std::string_view)>& showError);

}  // namespace attachments
