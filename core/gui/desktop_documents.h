// Opening a file or an address through the desktop, for the subsystems
// below the shell: the shell installs its opener at start; tests install
// one that records.
#pragma once

#include <functional>
#include <string>

namespace core::gui {

using DocumentOpener = std::function<bool(const std::string& target)>;

// Installs the opener (empty: none) and returns the one before.
DocumentOpener SetDocumentOpener(DocumentOpener opener);
// Hands the target to the installed opener and returns at once; false when
// none is installed or it refused.
bool OpenDocument(const std::string& target);

}  // namespace core::gui
