// Test fixture: a scratch installation with its folders set up, whose
// messages go to a recording interaction instead of the screen.
#pragma once

#include "core/test_support.h"
#include "platform/interaction/recording_interaction.h"

namespace shell::configuration::test_support {

class RecordedInstallation : public core::test_support::Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    useFolders();
    previous = platform::setCurrentInteraction(&ui);
  }
  void TearDown() override {
    platform::setCurrentInteraction(previous);
    Installation::TearDown();
  }
  platform::RecordingInteraction ui;
  platform::UserInteraction* previous = nullptr;
};

}  // namespace shell::configuration::test_support
