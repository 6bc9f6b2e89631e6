// The answer of the HETS server shown to the user: a 271 through the report
// program and the viewer (or a reject reason with the resubmit question), an
// acknowledgment through its report, a plain HETS error as a message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "eligibility/medicare_hets.h"

namespace eligibility::hets {

enum MedicareHETSResponseKind : unsigned char {
  HETSResponseUnknown = 0,
  HETSResponse271 = 1,
  HETSResponseAcknowledgment = 2,
  HETSResponseErrorText = 3,
};

inline constexpr const char* kHETSWorkCopyName = "HETS271TMP.DAT";
inline constexpr const char* kHETSReportTextName = "AR271TMP.TXT";
inline constexpr const char* kHETSAckReportTextName = "AR997TMP.TXT";

// Removes a SOH..STX transmission header and every ETX, through the work
// copy in the same folder. A SOH without STX leaves the file untouched and
// fails: the header cannot be told from the answer.
bool StripMedicareHETSHeader(const std::string& FileName);
unsigned char ClassifyMedicareHETSResponse(const std::string& FileName);

// Field n (from 1) of the first line starting with the given fields; empty
// when there is no such line or field.
std::string MedicareHETSReportField(const std::vector<std::string>& lines, const std::vector<std::string>& lead, int n);
// The reject code of the last "|AAA|" line; empty when none.
std::string MedicareHETSRejectCode(const std::vector<std::string>& lines);
// The first line of the viewer's report: the request as sent.
std::string ComposeMedicareHETSRequestLine(const TMedicareHETSRequestInfo& Info, const std::string& userID);
// Code and text of a plain HETS error's first line, trimmed.
void ParseMedicareHETSErrorLine(const std::string& line, std::string& code, std::string& text);

// What the handling needs from outside; tests put fakes here.
struct HETSResponseServices {
  std::string InstallDir;         // ends with '/'
  std::string ProgramDir;         // where HETSVIEW is; empty: the install folder
  std::string ResponseFileName = "HETS271.DAT";
  std::string SignedOnUserID;
  std::string SupportContactText;  // ends the viewer's start failure
  bool LaunchNotepadToViewResponseReports = false;
  // Writes the message to both claim activity logs.
  std::function<void(const std::string&)> Log;
  // Shows an error (OK only) or, with question, asks Yes/No; true for Yes.
  std::function<bool(const std::string& text, bool question)> Show;
  std::function<bool()> CheckDefaultPrinter;  // shows its own error
  std::function<bool(const std::string& responseFile)> ReportMedicareHETSResponseFile;
  std::function<bool(bool institutional, const std::string& responseFile)> ReportAnsi997AcknowledgmentFile;
  std::function<void(const std::string& textFile)> OpenDocument;
  // The acknowledgment report preview: date-time text, serial text, lines.
  std::function<void(const std::string& dateTime, const std::string& serial, const std::vector<std::string>& lines)>
      PreviewAcknowledgment;
  // Starts the viewer; returns its process id, or 0 when it did not start.
  std::function<int(const std::string& program, const std::vector<std::string>& args, const std::string& folder)>
      StartViewer;
};

bool AskMedicareHETSResubmit(const std::string& RejectCode, const std::vector<std::string>& lines,
                             TMedicareHETSRequestInfo& Info, const HETSResponseServices& services);
bool ShowMedicareHETSResponseWith(TMedicareHETSRequestInfo& Info, const HETSResponseServices& services);

// Starts a program by argument vector, not waited for; the pid or 0.
int StartDetachedProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder);

}  // namespace eligibility::hets
