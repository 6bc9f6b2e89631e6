// The medical attachment list's commands on BCMEDAT: view, new, copy
// (optionally as a Form 701 update), delete, hold / release and
// reactivate, each on the re-found and re-checked attachment under its lock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "attachments/document_list/document_list_commands.h"
#include "attachments/medical/list/med_list_state.h"

namespace attachments::medical::list {

inline constexpr const char* kMedNotEligible = "The selected attachment is no longer eligible for this operation.";
inline constexpr const char* kMedCheckedSkipped =
    "One or more of the selected attachments could not be processed. These attachments may be locked by another "
    "user or may no longer be eligible for this operation.";
inline constexpr const char* kMedCopyUnable = "Unable to copy the selected attachment.";
inline constexpr const char* kMedLockName = "Institutional Medical Attachment";
inline constexpr const char* kMed701Question =
    "You have chosen to copy an Outpatient Rehabilitation Plan of Treatment (Form 700) attachment. Would you like "
    "the new attachment to be an update (Form 701) to the selected attachment?";

// What the commands call outside the header table; the program's by default.
struct MedListRoutines : document_list::DocumentListRoutines {
  std::function<long(int attachType)> enter;  // the new attachment's number, 0 when cancelled
};
MedListRoutines ProgramMedListRoutines();

using document_list::CommandOutcome;

bool MedStillInView(dbaccess::TCBDataSet& query, long number, const std::string& filter);
bool MedTableStillInView(dbaccess::TCBTable& table, long number, const std::string& filter);

class MedListCommands {
 public:
  // header: BCMEDAT, opened by the caller for the command; set to tag M_MEDNUM.
  MedListCommands(dbaccess::TCBTable& header, platform::UserInteraction& ui, const core::Core& core,
                  MedListRoutines routines, const MedListRights& rights);

  CommandOutcome ViewUpdate(const MedListRow& row, bool shiftDown);
  // attachType: the type selection dialog's choice.
  CommandOutcome New(int attachType);
  CommandOutcome Copy(const MedListRow& row);
  CommandOutcome DeleteSelected(long number);
  CommandOutcome DeleteChecked(const std::vector<long>& numbers, long current);
  CommandOutcome HoldSelected(const MedListRow& row);
  // The new status is decided on the first checked entry.
  CommandOutcome HoldChecked(const std::vector<TSelectionListInfo>& checked, long current);
  CommandOutcome ReactivateSelected(long number);
  CommandOutcome ReactivateChecked(const std::vector<long>& numbers, long current);

 private:
  // Whether the table row may take the new status.
  bool MayHold(dbaccess::TCBTable& t, std::string_view newStatus) const;
  void Hold(std::string_view newStatus);
  void Reactivate();

  platform::UserInteraction& ui_;
  MedListRights rights_;
  std::function<long(int)> enter_;
  document_list::DocumentListCommands c_;
};

}  // namespace attachments::medical::list
