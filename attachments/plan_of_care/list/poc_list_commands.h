// The plan of care list's commands on the header table: each re-finds its
// document by number, locks it before copying or deleting, and tells the
// list which number to find again afterwards.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "attachments/document_list/document_list_commands.h"
#include "attachments/plan_of_care/list/poc_list_state.h"
#include "platform/engine/include/engine4.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBDataSet;
class TCBTable;
}
namespace platform {
class UserInteraction;
}

namespace attachments::plan_of_care::list {

inline constexpr const char* kPocNotEligible = "The selected Plan of Care is no longer eligible for this operation.";
inline constexpr const char* kPocCheckedSkipped =
    "One or more of the selected Plans of Care could not be processed. These Plans of Care may be locked by another "
    "user or may no longer be eligible for this operation.";
inline constexpr const char* kPocCopyUnable = "Unable to copy the selected Plan of Care.";
inline constexpr const char* kPoc486Question =
    "The selected Plan of Care includes a completed Medical Update (Form 486) section. Do you want to include this "
    "Medical Update information in the new Plan of Care?";

// What the commands call outside the header table; the program's by default.
// The duplicate's option leaves the Form 486 data out.
struct PocListRoutines : document_list::DocumentListRoutines {
  std::function<long(const std::string& pcn)> enter;
};
PocListRoutines ProgramPocListRoutines();

using PocCommandOutcome = document_list::CommandOutcome;

bool PocStillInView(dbaccess::TCBDataSet& query, long number, const std::string& filter);
bool PocTableStillInView(dbaccess::TCBTable& table, long number, const std::string& filter);

class PocListCommands {
 public:
  // header: BCPOC, opened by the caller for the command; set to tag T_POCNUM.
  PocListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                  PocListRoutines routines, bool readOnly, const PocListRights& rights);

  PocCommandOutcome ViewUpdate(long number, bool shiftDown);
  PocCommandOutcome New(const std::string& pcnFilter);
  PocCommandOutcome Copy(long number, bool has486);
  PocCommandOutcome DeleteSelected(long number);
  // numbers: the checked set in its order; current: the row to come back to.
  PocCommandOutcome DeleteChecked(const std::vector<long>& numbers, long current);

 private:
  bool MayDelete() const { return !readOnly_ && rights_.del; }

  bool readOnly_;
  PocListRights rights_;
  platform::UserInteraction& ui_;
  std::function<long(const std::string&)> enter_;
  document_list::DocumentListCommands c_;
};

}  // namespace attachments::plan_of_care::list
