#include "core/gui/printer_selection.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>

#include "core/core_state.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"

namespace core {
namespace {

// Whatever printers this machine has, the check agrees with the print system
// and tells the user only when there is no default printer.
TEST(CoreGuiPrinterCheck, FollowsThePrintSystemsDefault) {
  platform::testing::testApp();
  platform::RecordingInteraction ui;
  platform::ScopedInteraction scope(ui);
  const bool hasDefault = !QPrinterInfo::defaultPrinterName().isEmpty();
  EXPECT_EQ(CheckDefaultPrinter(true), hasDefault || ::core::core().settings.BypassDefaultPrinterAssignmentCheck);
  EXPECT_EQ(ui.texts().empty(), hasDefault || ::core::core().settings.BypassDefaultPrinterAssignmentCheck);

  QtPrinterSelection printers;
  printers.select(QPrinterInfo::availablePrinterNames().size());  // past the last printer
  EXPECT_EQ(printers.selectedDeviceName(), "");
}

}  // namespace
}  // namespace core
