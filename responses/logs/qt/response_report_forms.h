// The report forms of response texts (TrepAnsi997, TrepAnsi824, TrepAnsi277,
// TrepAnsi271): a title, a few header values, one detail line per text
// line and the page footer; and the display step that shows a report text
// in the desktop's text viewer or in the shared preview window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/reports/data_source.h"
#include "platform/reports/report.h"
#include "responses/reports/qt/report_lines.h"
#include "responses/logs/response_log.h"


namespace responses::logs::qt {

using ReportLines = responses::reports::qt::TextLines;

class TrepResponseText {
 public:
  TrepResponseText(ResponseKind kind, bool institutional);
  virtual ~TrepResponseText() = default;
  TrepResponseText(const TrepResponseText&) = delete;
  TrepResponseText& operator=(const TrepResponseText&) = delete;

  const ResponseKind Kind;
  bool Institutional;
  // Header values; FormCreate sets the defaults the caller replaces.
  std::string FileDateText, SerialText;
  bool HasResponses = false, HasAcknowledgments = false;
  // qrStringsBandDetail: the lines of the text.
  ReportLines& qrStringsBandDetail() { return lines_; }
  platform::reports::Report Report;
  std::string ReportTitle;

  void FormCreate();
  // Title and header labels from the values; an empty text gets one empty
  // line so that the header and footer still print.
  void ReportBeforePrint();

 private:
  void build();
  ReportLines lines_;
};

struct TrepAnsi997 : TrepResponseText {
  explicit TrepAnsi997(bool institutional) : TrepResponseText(ResponseKind::Ack997, institutional) {}
};
struct TrepAnsi824 : TrepResponseText {
  explicit TrepAnsi824(bool institutional) : TrepResponseText(ResponseKind::Ack824, institutional) {}
};
struct TrepAnsi277 : TrepResponseText {
  explicit TrepAnsi277(bool institutional) : TrepResponseText(ResponseKind::ClaimStatus277, institutional) {}
};
struct TrepAnsi271 : TrepResponseText {
  explicit TrepAnsi271(bool institutional) : TrepResponseText(ResponseKind::Eligibility271, institutional) {}
};

// The form of the request's kind with its header values and lines.
std::unique_ptr<TrepResponseText> MakeResponseReport(const ResponseReportRequest& request,
                                                     std::vector<std::string> lines);

// The preview of a prepared response report; tests put their own in its place.
using ResponseReportPreviewFunction = std::function<void(TrepResponseText&)>;
ResponseReportPreviewFunction& ResponseReportPreview();

// The display step after a successful report run: the text through the
// desktop when LaunchNotepadToViewResponseReports is on (not waited for),
// else the kind's report form previewed.
void ShowResponseReport(const ResponseReportRequest& request);

}  // namespace responses::logs::qt
