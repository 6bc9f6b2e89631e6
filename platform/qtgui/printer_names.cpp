/*
 * Gives the printer names as ANSI strings, taken from Qt unless a replacement function is set.
 */
#include "platform/qtgui/printer_names.h"

#include <QPrinterInfo>

#include "platform/qttext/qttext.h"

namespace platform {
namespace {

std::function<std::vector<std::string>()>& standIn() {
  static std::function<std::vector<std::string>()> names;
  return names;
}

}  // namespace

std::vector<std::string> InstalledPrinterNames() {
  // The replacement runs at each call, so its list may differ from one call to the next.
  if (standIn()) return standIn()();
  std::vector<std::string> out;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) out.push_back(toAnsi(name));
  return out;
}

void SetInstalledPrinterNames(std::function<std::vector<std::string>()> names) { standIn() = std::move(names); }

}  // namespace platform
