// The master panel's cancel and its edit-state change, as both claim forms
// answer them.
#pragma once

#include <functional>
#include <string>

namespace claims::save {

inline constexpr const char* kAbandonChanges = "Are you sure you wish to abandon these changes?";

struct CancelDecision {
  bool cancel = false;               // abandon: nothing written, the backup restored
  bool withdrawStopRequest = false;  // the user kept editing: a pending run stop goes
};

// A forced close abandons without asking; otherwise the user's Yes does.
CancelDecision DecideCancel(bool forceClose, const std::function<bool()>& userSaysYes);

struct EditStatusInput {
  bool editing = false;           // editing or appending
  bool saveButtonAlways = false;  // EnableSaveButtonAlways
  bool readOnly = false;
  bool modifyGranted = false;
  bool headerOpen = true;
  bool silent = false;
};

struct EditStatusButtons {
  bool saveEnabled = false;
  std::string closeCaption;
  bool endValidationRun = false;  // the list goes, the flash stops, the buttons hide
};

EditStatusButtons DecideEditStatus(const EditStatusInput& in);

}  // namespace claims::save
