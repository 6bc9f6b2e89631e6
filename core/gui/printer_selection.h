// The printers of this machine as the default-printer check sees them.
#pragma once

#include <functional>
#include <memory>

#include "core/forms/form_helpers.h"

class QDialog;
class QPrinter;
class QWidget;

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

// The printer a report run prints on: the one Printer Setup chose for the
// run, else the system's default. A preview needs no printer (the pages
// are drawn on the screen or written to PDF); only printing does.
class ReportPrinter {
 public:
  // The chosen printer, or a fresh one on the default.
  static std::unique_ptr<QPrinter> Make();
  static bool Chosen();
  // Printer Setup: the print dialog, started from the current choice; an
  // accepted dialog keeps its printer and settings for the run. exec
  // replaces the dialog's modal loop (tests).
  static bool Setup(QWidget* parent, const std::function<int(QDialog&)>& exec = {});
  // The run ended: back to the default printer.
  static void Reset();
  // Whether printing can start: a chosen printer, or the default printer
  // check (its message shown when showError).
  static bool Ready(bool showError);
};

// Resets the report printer when the run ends, however it ends.
struct ReportPrinterRun {
  ReportPrinterRun() = default;
  ReportPrinterRun(const ReportPrinterRun&) = delete;
  ReportPrinterRun& operator=(const ReportPrinterRun&) = delete;
  ~ReportPrinterRun() { ReportPrinter::Reset(); }
};

}  // namespace core
