/*
 * Keeps one opener for the whole process in a function-local static, built on first use, which
 * callers swap or invoke.
 */
#include "core/gui/desktop_documents.h"

#include <utility>

namespace core::gui {

namespace {
DocumentOpener& Installed() {
  static DocumentOpener opener;
  return opener;
}
}  // namespace

DocumentOpener SetDocumentOpener(DocumentOpener opener) { return std::exchange(Installed(), std::move(opener)); }

bool OpenDocument(const std::string& target) { return Installed() && Installed()(target); }

}  // namespace core::gui
