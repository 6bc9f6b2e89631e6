/*
 * Turns the text of a response file into a paged report and shows it. ShowResponseReport either
 * hands the file to the desktop or reads its lines, has MakeResponseReport build the form for the
 * request's kind, and passes that form to the preview hook. The constructor sets default header
 * values and lays out the bands before the caller's values exist. This works because the bands
 * hold expressions that capture the form and read its fields when evaluated, not when laid out.
 */
#include "responses/logs/qt/response_report_forms.h"

#include <sstream>

#include "core/core_state.h"
#include "core/gui/desktop_documents.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/qttext/qttext.h"
#include "platform/safefile/followed_read.h"
#include "responses/reports/qt/report_design.h"
#include "responses/reports/qt/report_printer.h"

namespace responses::logs::qt {
namespace {

using platform::reports::BandType;
using platform::reports::DataSource;
using platform::reports::SystemData;

using namespace responses::reports::qt::design;

// A provisional title for the layout; ReportBeforePrint replaces it with the product name and the
// request's title. The eligibility case breaks out to the final return, so a value outside the
// enum gets that title too.
const char* FormTitle(ResponseKind kind) {
  switch (kind) {
    case ResponseKind::Ack997: return "ANSI-997/999 Acknowledgment Report";
    case ResponseKind::Ack824: return "ANSI-824 Acknowledgment Report";
    case ResponseKind::ClaimStatus277: return "ANSI-277 Claim Status Response Report";
    case ResponseKind::Eligibility271: break;
  }
  return "ANSI-271 Eligibility Benefit Report";
}

// The report text lies in the shared private folder: a link, a FIFO or a
// device planted at its name is refused (an empty report), never waited on
// or read without end.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  const platform::ReadResult read = platform::ReadRegularFile(path, platform::kTextFileReadCap);
  // A failed read looks like an empty text to the caller: no lines, no message, and later one
  // blank detail line.
  if (!read.ok()) return lines;
  std::istringstream in(read.bytes);
  std::string line;
  while (std::getline(in, line)) {
    // getline cuts at the line feed only, so "AB\r\n" arrives as "AB\r" and loses its last
    // character here. Blank lines are kept, as they are part of the text's spacing.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TrepResponseText::TrepResponseText(ResponseKind kind, bool institutional) : Kind(kind), Institutional(institutional) {
  FormCreate();
  build();
}

void TrepResponseText::FormCreate() {
  // The eligibility form has no header values, and build leaves out their labels under the same
  // condition.
  if (Kind == ResponseKind::Eligibility271) return;
  // In this format "mm" is the month and "nn" the minutes. The current time stands until
  // MakeResponseReport finds a date in the request.
  FileDateText = platform::delphi::FormatDateTime("mm/dd/yyyy hh:nn:ss", platform::delphi::Now());
  if (Kind != ResponseKind::ClaimStatus277) SerialText = "<< Unknown >>";
}

// Needs the flags and the lines in place, since the title depends on the former and the blank-line
// rule on the latter.
void TrepResponseText::ReportBeforePrint() {
  ResponseReportRequest r;
  r.kind = Kind;
  r.hasResponses = HasResponses;
  r.hasAcknowledgments = HasAcknowledgments;
  ReportTitle = core::core().settings.ProductName + ResponseReportTitle(r);
  Report.setTitle(Q(ReportTitle));
  if (lines_.Lines.empty()) lines_.Lines.emplace_back();
}

void TrepResponseText::build() {
  Report.setTitle(QString::fromLatin1(FormTitle(Kind)));
  auto& page = Report.page();
  page.leftMargin = page.rightMargin = page.topMargin = 0.8 * 72;
  page.bottomMargin = 0.5 * 72;
  // The report keeps the address of lines_, so later code may replace the lines inside it but not
  // the object; the deleted copy operations protect this.
  Report.setDataSource(&lines_);
  const bool headerValues = Kind != ResponseKind::Eligibility271;
  // The value row starts at 40, so a header without it ends exactly there.
  auto& header = Report.band(BandType::pageHeader, (headerValues ? 64 : 40) * kPt);
  // qrlblReportTitle
  header.addExpression(Px(0, 8, kWidth, 24), [this](const DataSource&) { return Q(ReportTitle); })
      .withFont(Courier(14, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  if (headerValues) {
    header.addLabel(Px(4, 40, 130), QStringLiteral("File Date/Time:")).withFont(Courier());
    // qrlblFileDate
    header.addExpression(Px(136, 40, 200), [this](const DataSource&) { return Q(FileDateText); }).withFont(Courier());
    if (Kind != ResponseKind::ClaimStatus277) {
      header.addLabel(Px(420, 40, 90), QStringLiteral("Serial No:")).withFont(Courier());
      // qrlblSerialNo
      header.addExpression(Px(512, 40, 160), [this](const DataSource&) { return Q(SerialText); })
          .withFont(Courier());
    }
  }
  // qrStringsBandDetail: one line, left-aligned, not wrapped.
  auto& detail = Report.band(BandType::detail, kLine * kPt);
  detail.addExpression(Px(4, 0, kWidth - 4), [this](const DataSource&) { return Q(lines_.Line()); })
      .withFont(Courier());

  auto& footer = Report.band(BandType::pageFooter, 32 * kPt);
  footer.addLabel(Px(4, 8, 72), QStringLiteral("Printed:")).withFont(Courier());
  footer.addSystemData(Px(76, 8, 300), SystemData::dateTime).withFont(Courier());
  footer.addLabel(Px(580, 8, 40), QStringLiteral("Page")).withFont(Courier());
  footer.addSystemData(Px(620, 8, 48), SystemData::pageNumber).withFont(Courier());
}

std::unique_ptr<TrepResponseText> MakeResponseReport(const ResponseReportRequest& r, std::vector<std::string> lines) {
  std::unique_ptr<TrepResponseText> form;
  switch (r.kind) {
    case ResponseKind::Ack997: form = std::make_unique<TrepAnsi997>(r.institutional); break;
    case ResponseKind::Ack824: form = std::make_unique<TrepAnsi824>(r.institutional); break;
    case ResponseKind::ClaimStatus277: form = std::make_unique<TrepAnsi277>(r.institutional); break;
    case ResponseKind::Eligibility271: form = std::make_unique<TrepAnsi271>(r.institutional); break;
  }
  // Empty request values leave the defaults alone: a 997 without a serial number prints "<<
  // Unknown >>".
  if (!r.fileDateTime.empty()) form->FileDateText = r.fileDateTime;
  if (!r.serialNumber.empty()) form->SerialText = r.serialNumber;
  form->HasResponses = r.hasResponses;
  form->HasAcknowledgments = r.hasAcknowledgments;
  form->qrStringsBandDetail().Lines = std::move(lines);
  form->ReportBeforePrint();
  return form;
}

// One function object for the whole process, returned by reference so that assigning to it swaps
// the preview. A replacement stays until it is assigned again.
ResponseReportPreviewFunction& ResponseReportPreview() {
  static ResponseReportPreviewFunction preview = [](TrepResponseText& form) {
    reports::qt::PreviewOnClaimTypePrinter(form.Report, form.Institutional);
  };
  return preview;
}

void ShowResponseReport(const ResponseReportRequest& request) {
  if (core::core().settings.LaunchNotepadToViewResponseReports) {
    core::gui::OpenDocument(request.reportFile);
    return;
  }
  const std::unique_ptr<TrepResponseText> form = MakeResponseReport(request, ReadLines(request.reportFile));
  // The form dies when this function returns, so a preview must not keep the reference.
  ResponseReportPreview()(*form);
}

}  // namespace responses::logs::qt
