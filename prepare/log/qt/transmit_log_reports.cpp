// The reprint from the transmission log. Until the transmission report forms
// are wired in here, a plain listing of the copied detail table stands in:
// the run's heading and one line per listed row.
#include "prepare/log/transmit_log_reports.h"

#include <QApplication>
#include <QFont>
#include <QPointer>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/report_preview.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/qttext/qttext.h"
#include "platform/reports/report.h"
#include "prepare/log/transmit_log_columns.h"

namespace prepare::log {
namespace {

using platform::reports::BandType;

std::string RowLine(dbaccess::TCBTable& t, bool errors) {
  const auto text = [&t](const char* field) { return common::Trim(t.FieldAsString(field)); };
  std::string line = platform::delphi::Format("%-20.20s", text("C_PCN")) + " " +
                     platform::delphi::Format("%-22.22s", text("C_PATLNAME") + ", " + text("C_PATFNAME")) + " " +
                     platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", t.FieldAsFloat("C_TOTCHGS"));
  if (errors) line += "  " + text("ERRCODE") + " " + text("ERRTEXT");
  return line;
}

}  // namespace

void ShowTransmitLogReport(const TransmitLogReportRequest& request) {
  platform::reports::TableSource rows({"LINE"});
  dbaccess::TCBTable table;
  table.DataBaseName = "cdbPrivate";
  table.SetFileAlias(request.tableName);
  table.OpenMode = dbaccess::TOpenMode::omReadOnly;
  table.Open();
  if (table.TagExists(request.tag)) table.SetTag(request.tag);
  for (table.GoTop(); !table.Eof(); table.Skip(1))
    if (table.FieldAsBoolean("PREPARED") != request.errors) rows.addRow({RowLine(table, request.errors)});
  table.Close();

  platform::reports::Report report;
  const QString title = platform::fromAnsi(core::core().settings.ProductName) +
                        (request.errors ? QStringLiteral(" TRANSMISSION ERRORS DETAIL REPORT")
                                        : QStringLiteral(" TRANSMISSION DETAIL REPORT"));
  report.setTitle(title);
  report.setDataSource(&rows);
  QFont font(QStringLiteral("Courier New"), 10);
  font.setStyleHint(QFont::Monospace);
  QFont bold = font;
  bold.setPointSize(14);
  bold.setBold(true);
  auto& header = report.band(BandType::pageHeader, 48);
  header.addLabel({0, 0, 540, 20}, title).withFont(bold).align(Qt::AlignHCenter | Qt::AlignTop);
  const std::string heading = "Prepare Date: " + platform::delphi::FormatDateTime("mm/dd/yyyy", request.prepareDate) +
                              "   Archive: " + request.archiveFileName +
                              "   Format: " + TransmitLogFormatText(request.outputFormatCode);
  header.addLabel({0, 26, 540, 14}, platform::fromAnsi(heading)).withFont(font);
  auto& detail = report.band(BandType::detail, 14);
  detail.addField({0, 0, 540, 14}, "LINE").withFont(font);

  QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
  preview->setReport(&report);
  preview->show();
  while (preview && preview->isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  delete preview.data();
}

}  // namespace prepare::log
