/*
 * Chooses the report printer of a claim type from the settings and runs the shared preview window
 * with it. A name that is unset or not installed becomes "", and the QPrinter then stays on the
 * default printer. The choice is made inside the print callback, so each print looks at the
 * settings and installed printers anew.
 */
#include "responses/reports/qt/report_printer.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/core_state.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "platform/qttext/qttext.h"
#include "platform/reports/report.h"

namespace responses::reports::qt {

std::string ReportPrinterName(const std::string& wanted, const QStringList& installed) {
  if (wanted.empty()) return "";
  for (const QString& name : installed)
    if (platform::toAnsi(name) == wanted) return wanted;
  return "";
}

std::string ClaimTypeReportPrinterName(bool institutional) {
  const core::Settings& s = core::core().settings;
  return ReportPrinterName(institutional ? s.PrepareReportPrinter : s.PrepareReportPrinter1500,
                           QPrinterInfo::availablePrinterNames());
}

void PreviewOnClaimTypePrinter(platform::reports::Report& report, bool institutional) {
  struct Window {
    QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
    // The QPointer turns null if the window has already been destroyed, and deleting null does
    // nothing, so the window is not freed twice.
    ~Window() { delete preview.data(); }
  } window;
  window.preview->printReport = [institutional](platform::reports::Report& r) {
    r.prepare();
    QPrinter printer;
    const std::string name = ClaimTypeReportPrinterName(institutional);
    if (!name.empty()) printer.setPrinterName(platform::fromAnsi(name));
    printer.setDocName(r.title());
    return r.print(printer);
  };
  window.preview->printerReady = [] { return core::ReportPrinter::Ready(true); };
  window.preview->setReport(&report);
  core::gui::RunPreviewUntilClosed(window.preview);
}

}  // namespace responses::reports::qt
