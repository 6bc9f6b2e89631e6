// The printed claim status history: a heading block with the claim's
// identity once, then one monospaced line per text line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/reports/data_source.h"
#include "platform/reports/report.h"
#include "responses/reports/qt/report_lines.h"
#include "responses/history/history_rows.h"

namespace responses::history::qt {

using HistoryLinesSource = responses::reports::qt::TextLines;

class TrepRequestResponseHistory {
 public:
  TrepRequestResponseHistory(const HistoryHeading& heading, std::vector<std::string> lines);
  TrepRequestResponseHistory(const TrepRequestResponseHistory&) = delete;
  TrepRequestResponseHistory& operator=(const TrepRequestResponseHistory&) = delete;

  HistoryHeading Heading;
  std::string ReportTitle;
  platform::reports::Report Report;

 private:
  HistoryLinesSource source_;
};

// The preview of a prepared report; tests put their own in its place.
using HistoryPreviewFunction = std::function<void(TrepRequestResponseHistory&, bool institutional)>;
HistoryPreviewFunction& HistoryPreview();
void PreviewHistoryReport(TrepRequestResponseHistory& report, bool institutional);

}  // namespace responses::history::qt
