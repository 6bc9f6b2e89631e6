// The decisions of the recovery options dialog (TfrmPrepareRecovery and its
// professional twin): the texts and buttons of its two modes, the sign-on
// loop that lets only the run's user recover or skip, and its choice. The
// dialog presents them and closes when a click says so.
#pragma once

#include <string>

#include "prepare/recovery/prepare_recovery_host.h"

namespace platform {
class UserInteraction;
}

namespace prepare {

inline constexpr int kPrepareRecoveryHelpContext = 32;

const char* PrepareRecoveryCaption(bool institutional);

class PrepareRecoveryOptions {
 public:
  PrepareRecoveryOptions(PrepareRecoveryMode mode, std::string userID, std::string details,
                         PrepareRecoverySignOn& signOn, platform::UserInteraction& interaction);

  PrepareRecoveryMode Mode() const { return mode_; }
  const std::string& Details() const { return details_; }
  std::string TopText() const;
  std::string BottomText() const;
  bool RecoveryButtonVisible() const { return mode_ == kReversibleRun; }
  std::string IgnoreButtonCaption() const;

  // Each returns true when the dialog closes; Choice() is then its result.
  bool PerformRecoveryClick();
  bool IgnoreClick();  // Skip Recovery, or Acknowledged in mode 1
  bool CancelClick();
  // The title bar's close and the keyboard's Escape: refused.
  static bool CloseAllowed() { return false; }

  PrepareRecoveryChoice Choice() const { return choice_; }

 private:
  // False when the person cancelled the sign-on.
  bool SignOnAsRunUser(const char* otherUserWarning);

  PrepareRecoveryMode mode_;
  std::string userID_, details_;
  PrepareRecoverySignOn& signOn_;
  platform::UserInteraction& ui_;
  PrepareRecoveryChoice choice_ = kCancelPrepareRecovery;
};

}  // namespace prepare
