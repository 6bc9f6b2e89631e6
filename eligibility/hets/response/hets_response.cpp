/*
 * Turns a received HETS reply file into a report or a message and tells the caller whether to send
 * the request again. ShowMedicareHETSResponseWith strips the transmission header in place,
 * classifies what is left and takes the path for a 271, an acknowledgment or an error text;
 * stripping has to come first because classification looks at the first bytes. On the 271 path a
 * reject code in the report text leads to a question instead of the viewer. Outside actions go
 * through callbacks in one struct, each tested for being set before it is called.
 */
#include "eligibility/hets/response/hets_response.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/x12_reader.h"
#include "platform/delphi/format_date_time.h"
#include "platform/process/process.h"
#include "platform/safefile/safe_file.h"

namespace eligibility::hets {

namespace {
constexpr char SOH = '\x01';
constexpr char STX = '\x02';
constexpr char ETX = '\x03';

// Keeps the slash so a file name can be appended: "a/b.txt" gives "a/", and a bare "b.txt" gives
// an empty string, the current folder.
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The most of a reply or report read: far more than one reply holds.
constexpr std::size_t kReadCap = std::size_t{64} << 20;

// Only the program's own file: never through a link, never waiting on a FIFO.
bool readAll(const std::string& path, std::string& out) {
  // The cap is 64 times 1,048,576 bytes. On failure out keeps what the caller had in it.
  platform::ReadResult read = platform::ReadRegularFile(path, kReadCap);
  if (!read.ok()) return false;
  out = std::move(read.bytes);
  return true;
}

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// An unreadable file gives no lines, just as an empty one does, so callers cannot tell the two
// apart. Carriage returns are dropped here, and the report writer adds them back.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string whole;
  readAll(path, whole);
  std::istringstream in(whole);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Empty fields are kept so that positions hold: "A||C" gives three fields, and an empty line gives
// one empty field.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto bar = line.find('|', start);
    fields.push_back(trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// Drops the time of day from a date held as days: 45823.75 becomes "45823". A date of 0 is written
// as "0", not left empty.
std::string dayNumber(double dt) { return std::to_string(static_cast<long long>(std::trunc(dt))); }

// For plain notices: the false tells Show that no question is asked, and its result is not used.
void logAndShow(const HETSResponseServices& s, const std::string& text) {
  if (s.Log) s.Log(text);
  if (s.Show) s.Show(text, false);
}
}  // namespace

// Rewrites the file without its envelope: SOH, header, STX, body, ETX becomes just the body. A
// file that does not begin with SOH keeps its full text apart from ETX characters, so a second run
// on a stripped reply changes nothing. False means the file could not be read or written, or had
// SOH without STX.
bool StripMedicareHETSHeader(const std::string& FileName) {
  const std::string work = folderOf(FileName) + kHETSWorkCopyName;
  // Clears a work copy left in the same folder; it may well not exist, so the result is ignored.
  std::remove(work.c_str());
  std::string data;
  if (!readAll(FileName, data)) return false;
  std::size_t from = 0;
  if (!data.empty() && data[0] == SOH) {
    const auto stx = data.find(STX);
    if (stx == std::string::npos) return false;
    from = stx + 1;
  }
  std::string body;
  body.reserve(data.size() - from);
  for (std::size_t i = from; i < data.size(); ++i)
    if (data[i] != ETX) body.push_back(data[i]);
  // A fresh temporary renamed over the response in one step: a kill leaves
  // the old or the new, and nothing planted at a name is written through.
  return platform::WriteFileDurably(FileName, body);
}

// Decides by content alone, in a fixed order: plain error text, then TA1, then the first ST
// segment. A file that fits none of these is reported as unknown.
unsigned char ClassifyMedicareHETSResponse(const std::string& FileName) {
  {
    // The inner block frees the whole text before the file is read again as segments.
    std::string whole;
    if (readAll(FileName, whole) && whole.rfind("HETS", 0) == 0) return HETSResponseErrorText;
  }
  std::vector<std::string> segments;
  const bool ok = core::ReadX12SegmentList(FileName, segments, 10);
  if (!ok || segments.empty() || segments.front().size() < 4) return HETSResponseUnknown;
  // In an X12 file the character after "ISA" is the element separator, so "ISA*00" gives "*". The
  // size test above makes index 3 valid.
  const char sep = segments.front()[3];
  const char terminator = segments.front().back();
  // All segments read are searched for TA1 before any ST is looked at, so a TA1 wins even when a
  // 271 is also present.
  for (const auto& seg : segments)
    if (seg.rfind(std::string("TA1") + sep, 0) == 0) return HETSResponseAcknowledgment;
  for (const auto& seg : segments) {
    if (seg.rfind(std::string("ST") + sep, 0) != 0) continue;
    // The transaction set identifier alone decides: a control number may hold 997.
    std::string id = seg.substr(3);
    // From "ST*271*0001~" the part after the first separator is "271*0001~", cut at the next
    // separator to "271". The terminator and line ends also stop it, for an ST without further
    // elements.
    id = trim(id.substr(0, id.find_first_of(std::string(1, sep) + terminator + "\r\n")));
    if (id == "997" || id == "999") return HETSResponseAcknowledgment;
    if (id == "271") return HETSResponse271;
    return HETSResponseUnknown;
  }
  return HETSResponseUnknown;
}

// Finds the first line that starts with the lead fields and returns field n, counted from 1 with
// the lead included: after three lead fields, 4 is the first value. That first match is final, so
// a line too short for n gives an empty string and no later line is tried.
std::string MedicareHETSReportField(const std::vector<std::string>& lines, const std::vector<std::string>& lead, int n) {
  std::string prefix;
  for (const auto& f : lead) prefix += f + "|";
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    const auto fields = splitFields(line);
    return n >= 1 && static_cast<std::size_t>(n) <= fields.size() ? fields[static_cast<std::size_t>(n - 1)]
                                                                   : std::string();
  }
  return {};
}

// The last AAA line wins. In "2100CD|AAA|N|72|C" the text after the marker is "N|72|C", whose
// second field is 72. A last line without that field gives an empty code, which the caller treats
// as no rejection.
std::string MedicareHETSRejectCode(const std::vector<std::string>& lines) {
  bool found = false;
  std::string code;
  for (const auto& line : lines) {
    const auto at = line.find("|AAA|");
    if (at == std::string::npos) continue;
    found = true;
    const auto fields = splitFields(line.substr(at + 5));
    code = fields.size() >= 2 ? fields[1] : std::string();
  }
  return found ? code : std::string();
}

// Fifteen fields joined by fourteen bars. Readers go by position, so an empty value still keeps
// its place, as the second field does; dates go in as day numbers.
std::string ComposeMedicareHETSRequestLine(const TMedicareHETSRequestInfo& i, const std::string& userID) {
  const std::vector<std::string> fields = {"REQUEST",
                                           "",
                                           i.SubmitterID,
                                           i.ProviderNPI,
                                           i.ProviderType,
                                           i.PsychiatricData ? "Y" : "N",
                                           i.SubscriberLastName,
                                           i.SubscriberFirstName,
                                           i.SubscriberNameSuffix,
                                           i.SubscriberGender,
                                           dayNumber(i.SubscriberBirthDate),
                                           i.SubscriberID,
                                           dayNumber(i.PeriodFrom),
                                           dayNumber(i.PeriodThru),
                                           userID};
  std::string line;
  for (std::size_t k = 0; k < fields.size(); ++k) line += (k ? "|" : "") + fields[k];
  return line;
}

// Fixed columns, counted from 0: the code fills 53 to 60 and the text runs from 61 on. The length
// tests matter because substr throws when the start lies past the end, so a short line gives empty
// strings instead.
void ParseMedicareHETSErrorLine(const std::string& line, std::string& code, std::string& text) {
  code = line.size() > 53 ? trim(line.substr(53, 8)) : std::string();
  text = line.size() > 61 ? trim(line.substr(61)) : std::string();
}

// Maps a reject code to a reason and, where the user can act on it, a question. Returns true when
// the matter is closed and false when the user agrees to send the request again.
bool AskMedicareHETSResubmit(const std::string& code, const std::vector<std::string>& lines,
                             TMedicareHETSRequestInfo& Info, const HETSResponseServices& s) {
  // Only a report with this REF line carries the replaced ID; when it is empty, code 72 falls to
  // the general wording further down.
  const std::string prior = MedicareHETSReportField(lines, {"2100CD", "REF", "Q4"}, 4);
  const std::string returned = MedicareHETSReportField(lines, {"2100CD", "NM1", "IL"}, 10);
  const std::string correct = "Do you want to correct and resubmit the request at this time?";
  std::string reason;
  std::string question;
  if (code == "42") {
    reason = "The Medicare HETS system was unable to process the request.";
    question = "Do you want to resubmit the request at this time?";
  } else if (code == "56") {
    reason = "The request contained an invalid eligibility period (From Date exceeds Thru Date).";
    question = correct;
  } else if (code == "58") {
    reason = "The request must contain the Subscriber First Name or Subscriber Birthdate (or both).";
    question = correct;
  } else if (code == "62") {
    reason =
        "The request contained an invalid eligibility period (more than 12 months in the past, or more than 4 months in "
        "the future).";
    question = correct;
  } else if (code == "71") {
    reason = "The specified Subscriber Birthdate does not match the Medicare Beneficiary DOB on the HETS database.";
    question = correct;
  } else if (code == "72" && !prior.empty()) {
    reason = std::string("The specified Subscriber ID (") + prior + ") is an " +
             "inactive HICN that has been cross-referenced to a new, " + "active HICN (" + returned +
             ") for the same Medicare " + "Beneficiary.";
    question = "Do you want to resubmit the request at this time with the corrected Subscriber ID?";
    // Set before the question is asked, so the resubmitted request already carries the returned
    // ID. This branch must stand ahead of the plain 72 test, which would otherwise catch it.
    Info.SubscriberID = returned;
  } else if (code == "72") {
    reason =
        "The specified Subscriber ID is an invalid length, missing, or cannot be matched to any HICN on the HETS "
        "database.";
    question = correct;
  } else if (code == "73") {
    reason =
        "The specified Subscriber Last Name or First Name does not satisfy the matching algorithm of the Medicare "
        "Beneficiary in the HETS database.";
    question = "Do you want to modify and resubmit the request at this time?";
  } else if (code == "04") {
    reason = "The inquiry contains multiple ST/SE transaction sets or multiple Medicare Beneficiaries.";
  } else if (code == "41") {
    reason =
        "The specified Provider NPI is valid but has not been registered for use with this Submitter ID. Contact your "
        "software distributor to register this Provider NPI for HETS submissions.";
  } else if (code == "43") {
    reason =
        "The specified Provider NPI is not a valid FFS Medicare provider or supplier. If you believe that the NPI is a "
        "valid FFS Medicare provider or supplier, contact your Medicare Administrative Contractor (MAC) for "
        "verification.";
  } else if (code == "50") {
    reason =
        "The specified Provider NPI is valid, but is not currently eligible to verify Medicare eligibility in HETS. "
        "Contact your Medicare Administrative Contractor (MAC) for further information.";
  } else if (code == "51") {
    reason =
        "The specified Provider NPI is not on file with HETS. Verify that the NPI is valid for Medicare, then contact "
        "your software distributor to register the Provider NPI for HETS submissions.";
  } else if (code == "79") {
    reason = "The request contains an Information Source identifier other than \"CMS\".";
  } else {
    reason = "An unknown HETS error code (" + code + ") has been returned.";
  }
  // Codes 04, 41, 43, 50, 51, 79 and unknown ones set no question, so they end with a notice.
  if (question.empty()) {
    logAndShow(s, reason);
    return true;
  }
  const std::string text = reason + " " + question;
  if (s.Log) s.Log(text);
  // Without a Show callback nobody can agree, so the result is true and no resubmission follows.
  return !(s.Show && s.Show(text, true));
}

namespace {
std::string modificationStamp(const std::string& path) {
  struct stat st {};
  // If the file cannot be examined, the current time is used instead.
  const std::time_t t = ::stat(path.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  using namespace platform::delphi;
  // The C fields count years from 1900 and months from 0, so 125 and 5 become 2025 and 6. A leap
  // second of 60 is held to 59 to stay within a valid time.
  const TDateTime when = EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                        std::min(tm.tm_sec, 59), 0);
  return DateToStr(when) + FormatDateTime(" hh:nn:ss", when);
}

// Has the report text made, then either asks about a rejection or opens the viewer. Every way out
// returns true except a rejection the user wants to resubmit.
bool show271(TMedicareHETSRequestInfo& Info, const HETSResponseServices& s, const std::string& response) {
  if (s.CheckDefaultPrinter && !s.CheckDefaultPrinter()) return true;
  // An unset printer check is passed over, but an unset report callback ends the work, since there
  // would be no text to read.
  if (!s.ReportMedicareHETSResponseFile || !s.ReportMedicareHETSResponseFile(response)) return true;
  // InstallDir is joined as it stands and must end in a slash, unlike the viewer's folder below,
  // which gets one when it is missing.
  const std::string report = s.InstallDir + "private/" + kHETSReportTextName;
  std::vector<std::string> lines = readLines(report);
  const std::string code = MedicareHETSRejectCode(lines);
  if (!code.empty()) return AskMedicareHETSResubmit(code, lines, Info, s);
  // The request line goes on top only after the search for a reject code, so that search sees the
  // report's own lines alone. The viewer then receives both request and reply in one file.
  lines.insert(lines.begin(), ComposeMedicareHETSRequestLine(Info, s.SignedOnUserID));
  {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    platform::WriteFileDurably(report, text);
  }
  std::string folder = s.ProgramDir.empty() ? s.InstallDir : s.ProgramDir;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // A missing callback counts as a failed start: pid 0 leads to the message, and only a positive
  // pid is registered.
  const int pid = s.StartViewer ? s.StartViewer(folder + "HETSVIEW", {report, response}, folder) : 0;
  if (pid > 0) {
    RegisterMedicareHETSReportViewer(pid);
  } else {
    logAndShow(s, "Unable to launch the Medicare HETS Eligibility Report previewer. " + s.SupportContactText);
  }
  return true;
}

// The notice comes before the printer check, so the user learns of the error even if no report can
// be made.
void showAcknowledgment(const HETSResponseServices& s, const std::string& response) {
  logAndShow(s,
             "An error response has been returned from the Medicare HETS system. Click the 'OK' button to view the "
             "error details.");
  if (s.CheckDefaultPrinter && !s.CheckDefaultPrinter()) return;
  if (!s.ReportAnsi997AcknowledgmentFile || !s.ReportAnsi997AcknowledgmentFile(true, response)) return;
  const std::string text = s.InstallDir + "private/" + kHETSAckReportTextName;
  // The setting picks one of two displays, and this branch returns even if no OpenDocument
  // callback is set; the built-in preview is not a fallback for it.
  if (s.LaunchNotepadToViewResponseReports) {
    if (s.OpenDocument) s.OpenDocument(text);
    return;
  }
  // The stamp is taken from the reply file, not from the report text that was just written.
  if (s.PreviewAcknowledgment) s.PreviewAcknowledgment(modificationStamp(response), "N/A", readLines(text));
}
}  // namespace

// Returns false only when the user chose to resubmit after a rejected 271; Info may then hold a
// corrected Subscriber ID. Missing files and failures return true, so the caller does not loop on
// them.
bool ShowMedicareHETSResponseWith(TMedicareHETSRequestInfo& Info, const HETSResponseServices& s) {
  if (s.Log) s.Log("Processing the Medicare HETS response file for display.");
  const std::string response = s.InstallDir + "private/" + s.ResponseFileName;
  struct stat st {};
  // Without a reply file there is nothing to show, and the call ends without a message.
  if (::stat(response.c_str(), &st) != 0) return true;
  if (!StripMedicareHETSHeader(response)) {
    logAndShow(s,
               "Unable to strip the response file's transmission header. No eligibility response is available.");
    return true;
  }
  switch (ClassifyMedicareHETSResponse(response)) {
    case HETSResponse271:
      return show271(Info, s, response);
    case HETSResponseAcknowledgment:
      showAcknowledgment(s, response);
      return true;
    case HETSResponseErrorText: {
      const auto lines = readLines(response);
      std::string code, text;
      // Only the first line is parsed. The file is read again here, so an empty result is still
      // handled and leads to the unknown error text.
      ParseMedicareHETSErrorLine(lines.empty() ? std::string() : lines.front(), code, text);
      // The code alone decides the wording: a line with text but a blank code is reported as
      // unknown.
      logAndShow(s, code.empty() ? "An unknown error has been returned from the Medicare HETS system. No eligibility "
                                   "response is available."
                                 : "The following error has been returned from the Medicare HETS system [" + code +
                                       " - " + text + "]. No eligibility response is available.");
      return true;
    }
    default:
      logAndShow(s,
                 "An unknown response type has been returned from the Medicare HETS system. No eligibility response "
                 "is available.");
      return true;
  }
}

// Returns the new process's pid, or 0 if it did not start, which matches the test for a positive
// pid on the viewer call.
int StartDetachedProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
  platform::SpawnOptions o;
  o.program = program;
  o.arguments = args;
  o.workingFolder = folder;
  platform::SpawnResult r = platform::spawnProcess(o);
  return r.started() ? r.child.pid() : 0;
}

}  // namespace eligibility::hets
