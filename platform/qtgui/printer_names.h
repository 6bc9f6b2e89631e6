// The names of the machine's printers, as the print option windows list
// them; tests put a list of their own in place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

std::vector<std::string> InstalledPrinterNames();
// Empty: the machine's printers again.
void SetInstalledPrinterNames(std::function<std::vector<std::string>()> names);

}  // namespace platform
