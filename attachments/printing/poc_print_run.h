// The plan of care list's print command: the reader check, the request, the
// options window, then the selected plan of care or the checked ones in the
// list's sort order, each tested for a lock held elsewhere and printed
// through the print library with the progress window up, Cancel taken
// between documents, and the closing warnings.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attachments/plan_of_care/list/poc_list_commands.h"
#include "attachments/printing/poc_print_request.h"
#include "common/poc_print_records.h"

namespace dbaccess {
class TCBTable;
}

namespace attachments::printing {

enum class PocPrintEntry { Selected, Checked };

inline constexpr const char* kPocLockRefused =
    "Unable to lock the selected POC record for printing. This record may be locked by another user. ";
inline constexpr const char* kPocPrintCancelled =
    "The Plan of Care print operation has been cancelled at the user's request. Not all Plans of Care were printed.";

// What the options window keeps besides the request.
struct PocPrintOptionsState {
  bool include485 = true, include486 = false;
};

// The progress window of a running print.
class PocPrintProgress {
 public:
  virtual ~PocPrintProgress() = default;
  virtual void SetProgressText(const std::string& text) = 0;
  virtual void EnableCancel(bool enabled) = 0;
  virtual bool CancelRequested() const = 0;
  virtual void ClearCancel() = 0;
  virtual void ProcessMessages() = 0;
  // Hidden, and the program's other windows enabled again.
  virtual void Close() = 0;
};

// The window in its two uses: the options shown modally (true on Print or
// Preview, the request and state then hold the choices), and the progress
// window shown with every other window of the program disabled.
class PocPrintForms {
 public:
  virtual ~PocPrintForms() = default;
  virtual bool ShowOptions(common::TPocPrintRequest& request, PocPrintOptionsState& state) = 0;
  virtual std::unique_ptr<PocPrintProgress> ShowProgress(TPocPrintOptionsMode mode) = 0;
};

// The list's current row as the list shows it.
struct PocPrintRow {
  long number = 0;  // 0: none
  std::string lastName, firstName;
  double soc = 0, certFrom = 0, certTo = 0;
};

struct PocPrintListView {
  plan_of_care::list::PocListSort sort = plan_of_care::list::PocListSort::Pcn;
  PocPrintRow current;
  std::vector<long> checked;  // the checked set in its order
};

// The checked numbers that the table still holds, in the order of the list's
// sort button (keys read from the table).
std::vector<long> PocPrintOrder(dbaccess::TCBTable& table, plan_of_care::list::PocListSort sort,
                                const std::vector<long>& checked);

class PocPrintRun {
 public:
  // table: BCPOC, opened by the caller for the run.
  PocPrintRun(const core::Core& core, platform::UserInteraction& ui, PocPrintForms& forms, dbaccess::TCBTable& table);

  // The number the list finds again afterwards (checked set kept); nothing
  // when the run never started.
  plan_of_care::list::PocCommandOutcome Run(PocPrintEntry entry, const PocPrintListView& view);

  // One plan of care to the library; the program's binding by default.
  std::function<bool(common::TPocPrintRequest&)> print;

 private:
  enum class Ready { Yes, Gone, Locked };
  Ready ReadyToPrint(long number);
  std::string ProgressTextOfTable();

  const core::Core& core_;
  platform::UserInteraction& ui_;
  PocPrintForms& forms_;
  dbaccess::TCBTable& t_;
};

}  // namespace attachments::printing
