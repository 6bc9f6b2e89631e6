// The commands both document lists run on their header table: each re-finds
// its document by number, locks it before writing, and tells the list which
// number to find again afterwards. The texts and the routines outside the
// table are each list's own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBDataSet;
class TCBTable;
}  // namespace dbaccess
namespace platform {
class UserInteraction;
}

namespace attachments::document_list {

struct DocumentListTexts {
  const char* keyField;             // the number field, also the tag the commands seek on
  const char* notEligible;          // a single document gone or no longer allowed
  const char* checkedSkipped;       // a checked run that skipped some
  const char* deleteQuestion;       // "... Ready to permanently delete " (then what, then "?")
  const char* selectedDocument;     // "the selected Plan of Care"
  const char* allChecked;           // "all checked Plans of Care"
  const char* lockName;             // the table name of the lock message
  const char* purgeSelectedFailed;
  const char* purgeCheckedFailed;
  const char* copyQuestion;         // "Ready to copy the selected ...?"
  const char* copyLocked;           // before the support sentence
  const char* copyFailed;
  const char* counterFailed;
};

// What the commands call outside the header table.
struct DocumentListRoutines {
  // option: the list's own copy choice (the plan of care leaves Form 486 out).
  std::function<bool(long source, long target, int seqNo, bool reset, bool option)> duplicate;
  std::function<bool(long number, DATA4 callerTable, bool checkExists)> purge;
  std::function<int(CODE4 engine)> nextNumber;  // -1 when none could be issued
  std::function<bool(long number, bool readOnly, bool purgeOnCancel, bool quickSave)> show;
  std::function<void(const std::string&)> databaseError;  // logs and shows
};

// Which number the list looks for after a command; none: no re-query.
struct CommandOutcome {
  bool requery = false;      // re-query and reposition on target
  bool stillInView = false;  // test whether target still belongs, then refresh or re-query
  long target = 0;
  bool keepChecked = false;  // printing keeps the checked set
};

// Whether document number still belongs to the list's filter: the current
// record is read again, and only when it is that number is the filter
// evaluated on it. The engine's error code is reset always.
bool StillInView(dbaccess::TCBDataSet& query, const char* keyField, long number, const std::string& filter);
bool TableStillInView(dbaccess::TCBTable& table, const char* keyField, long number, const std::string& filter);

// The hourglass for the length of a scope.
class BusyCursor {
 public:
  explicit BusyCursor(platform::UserInteraction& ui);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  platform::UserInteraction& ui_;
};

class DocumentListCommands {
 public:
  // header: opened by the caller for the command.
  DocumentListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                       const DocumentListTexts& texts, DocumentListRoutines routines);

  dbaccess::TCBTable& Table() { return t_; }
  platform::UserInteraction& Ui() { return ui_; }
  const DocumentListTexts& Texts() const { return x_; }
  const DocumentListRoutines& Routines() const { return r_; }

  // On the number's tag (a purge leaves its own selected), from the top.
  bool SeekNumber(long number);
  bool Confirm(const std::string& question);

  // The document found under the hourglass is opened as decide says
  // (readOnly, quickSave) from its table row; gone: the warning.
  struct ViewChoice {
    bool readOnly = true;
    bool quickSave = false;
  };
  CommandOutcome View(long number, const std::function<ViewChoice(dbaccess::TCBTable&)>& decide);

  // From the OK question on: re-find, lock, number, duplicate (a failed one
  // leaves nothing of the copy), unlock, afterDuplicate, then the copy opens
  // with PurgeOnCancel; only a kept copy is looked for again.
  CommandOutcome Copy(long number, bool option, const std::function<void(long copy)>& afterDuplicate = {});

  CommandOutcome DeleteSelected(long number, bool mayDelete);
  // numbers: the checked set in its order; current: the row to come back to.
  CommandOutcome DeleteChecked(const std::vector<long>& numbers, long current, bool mayDelete);

  // A checked run: each number found, passing eligible on its table row and
  // locked without a message gets act (false ends the run); the others are
  // skipped. True when some were skipped, after the warning.
  bool RunChecked(const std::vector<long>& numbers, const std::function<bool(dbaccess::TCBTable&)>& eligible,
                  const std::function<bool(long number)>& act);

 private:
  dbaccess::TCBTable& t_;
  platform::UserInteraction& ui_;
  const core::Core& core_;
  DocumentListTexts x_;
  DocumentListRoutines r_;
};

}  // namespace attachments::document_list
