// What the recovery of an interrupted prepare run takes from the program
// above it: the shell's sign-on, which the options dialog runs so that only
// the user of the run may choose, and the options dialog itself.
#pragma once

#include <string>

namespace prepare {

// The dialog's results.
enum PrepareRecoveryChoice : int { kRecoverPrepareRun = 0, kSkipPrepareRecovery = 1, kCancelPrepareRecovery = 2 };

// The dialog's modes: the run can be reversed, or the system cannot tell
// whether claims were affected.
enum PrepareRecoveryMode : int { kReversibleRun = 0, kUnconfirmedRun = 1 };

class PrepareRecoverySignOn {
 public:
  virtual ~PrepareRecoverySignOn() = default;
  // Every session right off, the session user emptied.
  virtual void ClearSignOn() = 0;
  // The sign-on dialog in normal mode with the user ID preset; false when
  // the person cancelled it.
  virtual bool SignOnUser(const std::string& defaultUserID) = 0;
  // Empty when nobody is signed on.
  virtual std::string SignedOnUserID() const = 0;
};

class PrepareRecoveryHost : public PrepareRecoverySignOn {
 public:
  // The options dialog of the claim kind, shown modally.
  virtual PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool institutional, PrepareRecoveryMode mode,
                                                           const std::string& userID, const std::string& details) = 0;
};

}  // namespace prepare
