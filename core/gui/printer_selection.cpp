/*
 * Connects the default-printer check and the report runs to Qt's printers. Setup stores an
 * accepted printer in one program-wide slot, Make hands out copies of it, and Reset empties the
 * slot so that later runs use the default again.
 */
#include "core/gui/printer_selection.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/core_state.h"
#include "platform/qttext/qttext.h"

namespace core {

std::string QtPrinterSelection::selectedDeviceName() const {
  if (selected_ < 0) return platform::toAnsi(QPrinterInfo::defaultPrinterName());
  const QStringList names = QPrinterInfo::availablePrinterNames();
  // The list is read anew on each call, so an index past its end gives an empty name.
  return selected_ < names.size() ? platform::toAnsi(names[selected_]) : std::string();
}

bool CheckDefaultPrinter(bool showError) {
  QtPrinterSelection printers;
  return forms::CheckDefaultPrinter(core(), printers, showError);
}

namespace {

std::unique_ptr<QPrinter>& ChosenPrinter() {
  static std::unique_ptr<QPrinter> chosen;
  return chosen;
}

// QPrinter cannot be copied, so the settings are carried over one by one to a new object.
std::unique_ptr<QPrinter> CopyOf(const QPrinter& from) {
  auto to = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (from.outputFormat() == QPrinter::NativeFormat) to->setPrinterName(from.printerName());
  to->setOutputFormat(from.outputFormat());
  to->setOutputFileName(from.outputFileName());
  to->setCopyCount(from.copyCount());
  to->setCollateCopies(from.collateCopies());
  to->setDuplex(from.duplex());
  to->setColorMode(from.colorMode());
  to->setPageOrder(from.pageOrder());
  to->setPrintRange(from.printRange());
  to->setFromTo(from.fromPage(), from.toPage());
  return to;
}

}  // namespace

std::unique_ptr<QPrinter> ReportPrinter::Make() {
  if (ChosenPrinter()) return CopyOf(*ChosenPrinter());
  return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

bool ReportPrinter::Chosen() { return ChosenPrinter() != nullptr; }

bool ReportPrinter::Setup(QWidget* parent, const std::function<int(QDialog&)>& exec) {
  // The dialog works on a separate printer, so cancelling leaves the earlier choice untouched.
  std::unique_ptr<QPrinter> printer = Make();
  QPrintDialog dialog(printer.get(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  if ((exec ? exec(dialog) : dialog.exec()) != QDialog::Accepted) return false;
  // Only ownership moves; the printer object the dialog still points to stays alive.
  ChosenPrinter() = std::move(printer);
  return true;
}

void ReportPrinter::Reset() { ChosenPrinter().reset(); }

// A chosen printer skips the default-printer check and its message.
bool ReportPrinter::Ready(bool showError) { return Chosen() || CheckDefaultPrinter(showError); }

}  // namespace core
