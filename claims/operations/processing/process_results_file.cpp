/*
 * Writes the outcome of a run as text records and puts them on disk in one step.
 * ProcessResultsText builds the whole text in memory first, using a short-lived Line per record.
 * DumpProcessResults then writes it to a temporary file and commits that over the old one, so a
 * failure before the commit leaves the old file alone.
 */
#include "claims/operations/processing/process_results_file.h"

#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/safefile/safe_file.h"

namespace claims::operations::processing {

namespace {

namespace dl = platform::delphi;

std::string amount(double value) { return dl::Format("%.2f", value); }
std::string date(TDateTime value) { return dl::FormatDateTime("yyyymmdd", value); }
const char* flag(bool on) { return on ? "1" : "0"; }

// One record under construction. The constructor writes the kind, each << writes a "|" and a
// field, and the destructor ends the line. As an unnamed temporary it dies at the semicolon, which
// is when the CR LF is added. A double given directly would get the six decimals of
// std::to_string, so charges go through amount first.
class Line {
 public:
  explicit Line(std::string& out, const char* kind) : out_(out) { out_ += kind; }
  ~Line() { out_ += "\r\n"; }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  template <class T>
  Line& operator<<(const T& field) {
    out_ += '|';
    if constexpr (std::is_arithmetic_v<T>) {
      out_ += std::to_string(field);
    } else {
      out_ += field;
    }
    return *this;
  }

 private:
  std::string& out_;
};

}  // namespace

std::string ProcessResultsText(const TProcessClaimsInfo& info, bool institutional) {
  std::string out;
  // The type of bill filter is written empty for professional runs, not left out, so later fields
  // keep their positions in both kinds.
  Line(out, "1") << date(info.RunTime) << info.LobFilter << (institutional ? info.TobFilter : std::string())
                 << info.ProviderFilter << flag(info.ReprocessErrorClaims) << info.SelectedCount << info.CleanCount
                 << amount(info.CleanCharges) << info.NonFatalCount << amount(info.NonFatalCharges)
                 << info.FatalCount << amount(info.FatalCharges) << info.UnprocessedCount
                 << amount(info.UnprocessedCharges);
  for (const TProcessClaimRecord& claim : info.Claims) {
    Line(out, "2") << claim.ClaimNumber << claim.Lob << claim.PayerID << claim.PayerDescription
                   << claim.BillingProvider << (institutional ? claim.TypeOfBill : std::string())
                   << claim.PatientControlNumber << claim.PatientLastName << claim.PatientFirstName
                   << claim.PatientInitial << date(claim.ServiceFrom) << date(claim.ServiceThrough)
                   << amount(claim.TotalCharges) << static_cast<int>(claim.Outcome);
    for (const edits::TEditValidationRecord& e : claim.Errors) {
      if (e.IsInfo) continue;
      Line(out, "3") << claim.ClaimNumber << flag(e.FieldLevel) << flag(e.IsFatal) << e.LinkedName << e.Messages
                     << e.RowKeyA << e.RowKeyB << e.RowKeyC;
    }
  }
  return out;
}

void DumpProcessResults(const TProcessClaimsInfo& info, const ProcessingKind& kind, const std::string& privateDir) {
  // The two parts are joined as they stand, so privateDir has to end with its separator.
  const std::string path = privateDir + kind.ResultsFile;
  const std::string text = ProcessResultsText(info, kind.Institutional);
  // Keeps what follows the last ": " of a reason, so "x: y: denied" becomes "denied". A reason
  // without one, such as the stop text below, is used whole.
  const auto failed = [&path](const std::string& reason) {
    // The reason's own cause, after the name it quotes.
    const std::size_t cause = reason.rfind(": ");
    return std::runtime_error("Unable to write the processing results file " + path + ": " +
                              (cause == std::string::npos ? reason : reason.substr(cause + 2)));
  };
  std::error_code ec;
  // An error here is not looked at; a folder that is still missing shows up when the temporary
  // file cannot be created.
  std::filesystem::create_directories(privateDir, ec);
  // The private folder is the workstation's, but anything may stand there:
  // the new file is made under a fresh name of its own (never through a
  // link planted at a name) and is whole on disk before it takes the old
  // one's name. What a killed run left goes first.
  platform::ClearDeadTemporaries(path);
  if (!core::recordsets::FileStepAllowed()) throw failed("the run was stopped.");
  platform::SafeTemporary temporary;
  if (!temporary.Create(path, 0666) || !temporary.Write(text)) throw failed(temporary.reason());
  // Asked again after the write, so a stop that came meanwhile still keeps the new text from
  // replacing the old file.
  if (!core::recordsets::FileStepAllowed()) throw failed("the run was stopped.");
  if (!temporary.Commit()) throw failed(temporary.reason());
}

}  // namespace claims::operations::processing
