// The printers of this machine as the default-printer check sees them.
#pragma once

#include "core/forms/form_helpers.h"

namespace core {

// Index -1 is the system's default printer, 0.. the installed printers in the
// order the print system lists them.
class QtPrinterSelection : public forms::PrinterSelection {
 public:
  int selectedIndex() const override { return selected_; }
  void select(int index) override { selected_ = index; }
  std::string selectedDeviceName() const override;

 private:
  int selected_ = -1;
};

// The check of the reports and previews on this machine's printers.
bool CheckDefaultPrinter(bool showError);

}  // namespace core
