/*
 * Holds the wording and the rules of the recovery options, without any window code. The mode
 * decides both: a reversible run demands the run's own user for recovering or skipping, while an
 * unconfirmed run only needs an acknowledgement. The click methods return true when the dialog may
 * close, and they record the choice just before that, so a refused click leaves the earlier choice
 * unchanged.
 */
#include "prepare/recovery/recovery_options.h"

#include <utility>

#include "platform/interaction/interaction.h"

namespace prepare {

using platform::MessageKind;

const char* PrepareRecoveryCaption(bool institutional) {
  return institutional ? "Institutional Claim Prepare Recovery Options" : "Professional Claim Prepare Recovery Options";
}

PrepareRecoveryOptions::PrepareRecoveryOptions(PrepareRecoveryMode mode, std::string userID, std::string details,
                                               PrepareRecoverySignOn& signOn, platform::UserInteraction& interaction)
    : mode_(mode), userID_(std::move(userID)), details_(std::move(details)), signOn_(signOn), ui_(interaction) {}

std::string PrepareRecoveryOptions::TopText() const {
  if (mode_ == kReversibleRun)
    return "The system has determined that a previous claim prepare run terminated abnormally. It is strongly "
           "recommended that the user allow the system to reverse this prepare run and restore affected claims to "
           "their pre-transmit status.";
  return "The system has determined that a previous claim prepare run may have terminated abnormally. The system is "
         "unable to confirm whether claims were affected. Is is recommended that a manual review of relevant claims "
         "be performed.";
}

std::string PrepareRecoveryOptions::BottomText() const {
  if (mode_ == kReversibleRun)
    return "Please select the desired recovery option. If you are unsure, choose the 'Cancel' option and consult your "
           "System Administrator.";
  return "Please click the 'Acknowledged' button to continue normal operation. If you are unsure of what to do, "
         "choose the 'Cancel' option and consult your System Administrator.";
}

// Only the label differs; in either mode the click is recorded as kSkipPrepareRecovery.
std::string PrepareRecoveryOptions::IgnoreButtonCaption() const {
  return mode_ == kReversibleRun ? "&Skip Recovery" : "&Acknowledged";
}

// Repeats the sign-on until the run's user has signed on or the person cancels. For a run by ANN,
// signing on as BOB brings the warning, clears the session and asks again. The IDs must match
// exactly, including case. If the marker names no user, anyone who can sign on is accepted.
bool PrepareRecoveryOptions::SignOnAsRunUser(const char* otherUserWarning) {
  for (;;) {
    // Cleared before each try, so a session that is already open never counts as proof. After a
    // cancelled sign-on the former user is therefore not signed on again.
    signOn_.ClearSignOn();
    if (!signOn_.SignOnUser(userID_)) return false;
    if (userID_.empty() || signOn_.SignedOnUserID() == userID_) return true;
    ui_.message(otherUserWarning, MessageKind::warning);
  }
}

bool PrepareRecoveryOptions::PerformRecoveryClick() {
  // An unconfirmed run has nothing to reverse, so the click is refused even if it arrives without
  // a visible button.
  if (mode_ != kReversibleRun) return false;
  if (!SignOnAsRunUser("Only the user responsible for the original claim prepare run may perform the recovery. "
                       "Please login using the original User ID and password or cancel the recovery operation."))
    return false;
  choice_ = kRecoverPrepareRun;
  return true;
}

bool PrepareRecoveryOptions::IgnoreClick() {
  // Skipping a reversible run can leave claims marked as transmitted, so it takes a confirmation
  // and then the run user's sign-on. Acknowledging an unconfirmed run needs neither.
  if (mode_ == kReversibleRun) {
    const platform::ModalResult sure = ui_.confirm(
        "Skipping the claim prepare recovery process may result in untransmitted claims being flagged incorrectly "
        "with a TR (transmitted) status. Are sure you want to skip the recovery process?",
        MessageKind::warning, platform::kYesNo, platform::Button::yes);
    if (sure != platform::ModalResult::yes) return false;
    if (!SignOnAsRunUser("Only the user responsible for the original claim prepare run may choose to skip the "
                         "recovery process. Please login using the original User ID and password or cancel the "
                         "recovery operation."))
      return false;
  }
  choice_ = kSkipPrepareRecovery;
  return true;
}

// Needs no sign-on, because cancelling changes no data. The marker stays, which is why the same
// choices return at the next start.
bool PrepareRecoveryOptions::CancelClick() {
  ui_.message("The application will now terminate without taking any claim prepare recovery action. You will be "
              "presented with the same choices the next time the application is started.",
              MessageKind::information);
  choice_ = kCancelPrepareRecovery;
  return true;
}

}  // namespace prepare
