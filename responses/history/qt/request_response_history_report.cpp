/*
 * Lays out the printed claim status history and hands it to a preview. The constructor fills a
 * page header, a title band with the claim's identity, one detail line and a page footer; the
 * detail band is fed by source_, so the given text lines drive its length. HistoryPreview holds
 * the function that receives the finished report, and PreviewHistoryReport is its default, passing
 * the claim type on with the report.
 */
#include "responses/history/qt/request_response_history_report.h"


#include "core/core_state.h"
#include "platform/qttext/qttext.h"
#include "responses/reports/qt/report_design.h"
#include "responses/reports/qt/report_printer.h"

namespace responses::history::qt {
namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

using namespace responses::reports::qt::design;

}  // namespace

TrepRequestResponseHistory::TrepRequestResponseHistory(const HistoryHeading& heading, std::vector<std::string> lines)
    : Heading(heading) {
  source_.Lines = std::move(lines);
  // ReportTitle is the text printed on the page, while setTitle names the report itself.
  ReportTitle = core::core().settings.ProductName + " CLAIM STATUS REQUEST/RESPONSE HISTORY";
  Report.setTitle(QStringLiteral("Claim Status Request/Response History"));
  auto& page = Report.page();
  page.leftMargin = page.rightMargin = page.topMargin = 0.8 * 72;
  page.bottomMargin = 0.5 * 72;
  // Report is given the address of source_ and the detail expression captures this, so the object
  // has to stay where it was built; the header deletes copying.
  Report.setDataSource(&source_);

  auto& header = Report.band(BandType::pageHeader, 40 * kPt);
  header.addLabel(Px(0, 8, kWidth, 24), Q(ReportTitle)).withFont(Courier(14, true)).align(Qt::AlignHCenter | Qt::AlignTop);

  // The heading block, printed once.
  auto& block = Report.band(BandType::title, 176 * kPt);
  // Coordinates count from the corner of the title band. The lambda refers to block, so it serves
  // only inside this constructor.
  const auto label = [&](double x, double y, double w, const std::string& text, bool bold = false) {
    block.addLabel(Px(x, y, w), Q(text)).withFont(Courier(10, bold));
  };
  label(4, 4, 400, "General Claim Information:", true);
  const HistoryHeading& h = Heading;
  label(4, 24, 110, "Patient Name:");
  label(116, 24, 200, h.patientName);
  label(320, 24, 40, "DOB:");
  label(360, 24, 106, h.birthDate);
  label(468, 24, 64, "Gender:");
  label(532, 24, 60, h.gender);
  label(4, 42, 110, "Patient PCN:");
  label(116, 42, 200, h.pcn);
  label(320, 42, 126, "Insured ID/HIC:");
  label(448, 42, 220, h.insuredId);
  label(4, 60, 110, "Trace No:");
  label(116, 60, 200, h.traceNumber);
  label(320, 60, 40, "LOB:");
  label(360, 60, 46, h.lob);
  // The label comes from the heading because it is empty for professional claims, where a fixed
  // "TOB:" would stand without a value.
  label(408, 60, 40, h.tobLabel);
  label(448, 60, 60, h.typeOfBill);
  label(4, 78, 110, "Service Date:");
  label(116, 78, 200, h.serviceDate);
  label(320, 78, 118, "Total Charges:");
  label(440, 78, 200, h.totalCharges);
  label(4, 96, 110, "Payer:");
  label(116, 96, 550, h.payer);
  label(4, 114, 110, "Provider:");
  label(116, 114, 550, h.provider);
  label(4, 150, 400, "Claim Status Request/Response History:", true);

  auto& detail = Report.band(BandType::detail, kLine * kPt);
  // Evaluated while the report runs, so Line() gives the current line of source_.
  detail.addExpression(Px(4, 0, kWidth - 4), [this](const DataSource&) { return Q(source_.Line()); })
      .withFont(Courier());

  auto& footer = Report.band(BandType::pageFooter, 32 * kPt);
  footer.addLabel(Px(4, 8, 72), QStringLiteral("Printed:")).withFont(Courier());
  footer.addSystemData(Px(76, 8, 300), SystemData::dateTime).withFont(Courier());
  footer.addLabel(Px(580, 8, 40), QStringLiteral("Page")).withFont(Courier());
  footer.addSystemData(Px(620, 8, 48), SystemData::pageNumber).withFont(Courier());
}

// Returns a reference, so an assignment lasts for the rest of the process until the default is put
// back.
HistoryPreviewFunction& HistoryPreview() {
  static HistoryPreviewFunction preview = PreviewHistoryReport;
  return preview;
}

void PreviewHistoryReport(TrepRequestResponseHistory& report, bool institutional) {
  reports::qt::PreviewOnClaimTypePrinter(report.Report, institutional);
}

}  // namespace responses::history::qt
