#include "claims/operations/processing/process_results_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <type_traits>

#include "core/recordsets/record_set_helpers.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"

namespace claims::operations::processing {

namespace {

namespace dl = platform::delphi;

std::string amount(double value) { return dl::Format("%.2f", value); }
std::string date(TDateTime value) { return dl::FormatDateTime("yyyymmdd", value); }
const char* flag(bool on) { return on ? "1" : "0"; }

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
  const std::string path = privateDir + kind.ResultsFile;
  const std::string temporary = path + ".new";
  const std::string text = ProcessResultsText(info, kind.Institutional);
  const auto failed = [&path](const char* what) {
    return std::runtime_error(std::string("Unable to ") + what + " the processing results file " + path + ": " +
                              std::strerror(errno));
  };
  std::filesystem::create_directories(privateDir);
  // The new file is whole on disk before it takes the old one's name.
  if (!core::recordsets::FileStepAllowed()) throw failed("write");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw failed("write");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      throw failed("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(temporary.c_str());
    throw failed("write");
  }
  if (!core::recordsets::FileStepAllowed() || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    throw failed("replace");
  }
}

}  // namespace claims::operations::processing
