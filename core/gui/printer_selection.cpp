#include "core/gui/printer_selection.h"

#include <QPrinterInfo>

#include "core/core_state.h"
#include "platform/qttext/qttext.h"

namespace core {

std::string QtPrinterSelection::selectedDeviceName() const {
  if (selected_ < 0) return platform::toAnsi(QPrinterInfo::defaultPrinterName());
  const QStringList names = QPrinterInfo::availablePrinterNames();
  return selected_ < names.size() ? platform::toAnsi(names[selected_]) : std::string();
}

bool CheckDefaultPrinter(bool showError) {
  QtPrinterSelection printers;
  return forms::CheckDefaultPrinter(core(), printers, showError);
}

}  // namespace core
