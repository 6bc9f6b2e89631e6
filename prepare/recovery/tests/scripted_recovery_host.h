// Test support: a sign-on that answers from a script, and a recovery host
// whose options dialog is the real decision class pressed by a script of
// clicks, recording each mode it was shown in.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/interaction/interaction.h"
#include "prepare/recovery/prepare_recovery_host.h"
#include "prepare/recovery/recovery_options.h"

namespace prepare::testing {

class ScriptedSignOn : public PrepareRecoverySignOn {
 public:
  void ClearSignOn() override {
    ++cleared;
    user.clear();
  }
  // The next user of the script signs on; nullopt, or an empty script, cancels.
  bool SignOnUser(const std::string& defaultUserID) override {
    presets.push_back(defaultUserID);
    if (users.empty() || !users.front()) {
      if (!users.empty()) users.pop_front();
      return false;
    }
    user = *users.front();
    users.pop_front();
    return true;
  }
  std::string SignedOnUserID() const override { return user; }

  std::deque<std::optional<std::string>> users;
  std::vector<std::string> presets;
  std::string user;
  int cleared = 0;
};

enum class Click { recovery, ignore, cancel };

class ScriptedRecoveryHost : public PrepareRecoveryHost {
 public:
  explicit ScriptedRecoveryHost(platform::UserInteraction& interaction) : ui_(interaction) {}

  void ClearSignOn() override { signOn.ClearSignOn(); }
  bool SignOnUser(const std::string& id) override { return signOn.SignOnUser(id); }
  std::string SignedOnUserID() const override { return signOn.SignedOnUserID(); }

  // Presses the clicks in turn until one closes the dialog; a script that
  // runs out cancels.
  PrepareRecoveryChoice ShowPrepareRecoveryOptions(bool institutional, PrepareRecoveryMode mode,
                                                   const std::string& userID, const std::string& details) override {
    shown.push_back({institutional, mode, userID, details});
    PrepareRecoveryOptions options(mode, userID, details, signOn, ui_);
    for (;;) {
      const Click click = clicks.empty() ? Click::cancel : clicks.front();
      if (!clicks.empty()) clicks.pop_front();
      const bool closed = click == Click::recovery ? options.PerformRecoveryClick()
                          : click == Click::ignore ? options.IgnoreClick()
                                                   : options.CancelClick();
      if (closed) return options.Choice();
    }
  }

  struct Shown {
    bool institutional;
    PrepareRecoveryMode mode;
    std::string userID, details;
  };
  std::vector<Shown> shown;
  std::deque<Click> clicks;
  ScriptedSignOn signOn;

 private:
  platform::UserInteraction& ui_;
};

}  // namespace prepare::testing
