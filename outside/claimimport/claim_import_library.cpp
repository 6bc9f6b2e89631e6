/*
 * Imports a claim file from the server folder into a claim header table and logs the lines it
 * handles in a process table. ImportClaims makes one Run per call, and Execute takes it through
 * reading, opening the tables on the caller's CodeBase handle, and a loop that judges, numbers,
 * writes and reports each claim. The numbers given out are kept in created_, from which a
 * cancelled or failed run finds its claims and deletes them. CancelImport only raises a flag that
 * the loop reads between lines.
 */
#include "outside/claimimport/claim_import_library.h"

#include <atomic>
#include <sstream>
#include <string>
#include <vector>

#include "common/system_counters.h"
#include "libs/prepcore/prepare_table.h"
#include "outside/claimimport/claim_file_format.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/format_date_time.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace outside::claimimport {
namespace {

enum Result : std::int32_t {
  kDone = 0,
  kCancelled = 1,
  kNoInput = 2,
  kNoTables = 4,
  kBadFormat = 5,
  kEmcVersion = 6,
  kPartial = 7,
  kWriteFailed = 8,
  kUnexpected = 9,
};

// One flag serves the whole process, and the run that reads it first also clears it.
std::atomic<bool> g_cancel{false};

bool assignText(DATA4 d, const char* field, const std::string& value) {
  // A field the table lacks counts as written, so the same code can fill tables with different
  // layouts.
  if (d4fieldNumber(d, field) <= 0) return true;
  return f4assign(d4field(d, field), value.c_str()) >= 0;
}
bool assignNumber(DATA4 d, const char* field, double value) {
  if (d4fieldNumber(d, field) <= 0) return true;
  return f4assignDouble(d4field(d, field), value) >= 0;
}

class Run {
 public:
  Run(const LibraryKind& kind, common::TClaimImportRequest& request, common::TClaimImportStatusCallback callback,
      void* user)
      : kind_(kind), request_(request), callback_{callback, user} {}

  std::int32_t Execute();

 private:
  bool readInput(std::vector<std::string>& lines, std::int32_t& failure);
  bool writeProcessRow(const ClaimLine& claim, long number, const std::string& error);
  bool writeClaim(const ClaimLine& claim, long number);
  void takeBack();
  void report(const std::string& message, int total);
  void setOutputs();

  const LibraryKind& kind_;
  common::TClaimImportRequest& request_;
  common::ClaimImportStatusCallback callback_;
  CODE4 code_ = 0;
  std::string dataDir_, today_;
  prepcore::PrepareTableSet tables_;
  DATA4 header_ = 0, process_ = 0;
  // Claim numbers in the order they were given out; the first and last become the request's claim
  // range.
  std::vector<long> created_;
  int imported_ = 0, rejected_ = 0;
  // Sums in ten-thousandths of a dollar, kept as integers so that adding many amounts gathers no
  // rounding error.
  std::int64_t importedUnits_ = 0, rejectedUnits_ = 0;
};

bool Run::readInput(std::vector<std::string>& lines, std::int32_t& failure) {
  // Stays the answer for every failure to find or read the file; only the format and version
  // checks below replace it.
  failure = kNoInput;
  const std::string name = request_.InputFileName.Get();
  if (!platform::isPlainFileName(name)) return false;
  const std::string folder = platform::folderPath(request_.Head.ServerDir.Get() + kind_.FolderName);
  const auto path = platform::resolveCaseInsensitive(folder, name);
  if (!path) return false;
  // The server folder is shared: a link, a FIFO or a device at the name is
  // refused, and no more is read than a claim file can hold.
  const platform::ReadResult read = platform::ReadRegularFile(*path, platform::kTextFileReadCap);
  if (!read.ok()) return false;
  std::istringstream in(read.bytes);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    // Blank lines and '#' lines are dropped here, so they may also stand before the EMC header.
    if (start == std::string::npos || line[start] == '#') continue;
    lines.push_back(line.substr(start));
  }
  // An EMC file opens with its header; the intermediate file has none.
  const bool emcHeader = !lines.empty() && lines.front().rfind("EMC|", 0) == 0;
  // Method 2 requires the header and every other method forbids it. An empty file is therefore a
  // bad format for method 2, but for the others a run with no claims.
  if ((request_.ImportMethod == 2) != emcHeader) {
    failure = kBadFormat;
    return false;
  }
  if (emcHeader) {
    const std::vector<std::string> header = SplitFields(lines.front());
    const std::string wanted = request_.EmcVersion.Get();
    // An empty wanted version accepts any file. Otherwise the second field must match as text, and
    // a header without one is refused.
    if (!wanted.empty() && (header.size() < 2 || header[1] != wanted)) {
      failure = kEmcVersion;
      return false;
    }
    // Left in place, the header would reach the import loop and be rejected there as an invalid
    // claim record.
    lines.erase(lines.begin());
  }
  return true;
}

bool Run::writeProcessRow(const ClaimLine& c, long number, const std::string& error) {
  // Blanking clears what the record buffer may still hold from the previous row, so a field that
  // is not assigned stays empty.
  if (d4appendStart(process_, 0) != 0 || d4blank(process_) != 0) return false;
  // Rejected claims get a row too, so their values may be unusable: a date that is no real day is
  // stored blank and unreadable charges as 0. The chain stops at the first assignment that fails,
  // and the row is then not appended.
  const bool ok = assignText(process_, "DT_ENTERED", today_) && assignText(process_, "C_LOB", c.Lob) &&
                  assignText(process_, "C_PAYER_I", c.PayerID) && assignText(process_, "C_BILLPROV", c.BillProv) &&
                  (!kind_.Institutional || assignText(process_, "C_TOB", c.Tob)) &&
                  assignText(process_, "C_PCN", c.Pcn) && assignNumber(process_, "C_CLAIM", number) &&
                  assignText(process_, "C_PATLNAME", c.LastName.substr(0, 20)) &&
                  assignText(process_, "C_PATFNAME", c.FirstName.substr(0, 9)) &&
                  assignText(process_, "C_PATINIT", c.Initial.substr(0, 1)) &&
                  assignText(process_, "C_SERVFROM", IsDateText(c.ServFrom) ? c.ServFrom : "") &&
                  assignText(process_, "C_SERVTHRU", IsDateText(c.ServThru) ? c.ServThru : "") &&
                  assignNumber(process_, "C_TOTCHGS", ParseCharges(c.Charges).value_or(0.0)) &&
                  assignText(process_, "IMPORTED", error.empty() ? "T" : "F") &&
                  assignText(process_, "ERRTEXT", error.substr(0, 128));
  // Written out before the claim itself: a claim on disk is always named here.
  return ok && d4append(process_) == 0 && d4unlock(process_) == 0 && d4flush(process_) == 0;
}

// Expects a claim that RejectReason has passed, so dates go in unchecked. A type of bill is
// written only for the institutional kind.
bool Run::writeClaim(const ClaimLine& c, long number) {
  if (d4appendStart(header_, 0) != 0 || d4blank(header_) != 0) return false;
  const bool ok = assignNumber(header_, "CLAIM", number) && assignText(header_, "STATUS", "UNP") &&
                  assignText(header_, "LOCATION", "CL") && assignText(header_, "CLERK", request_.UserID.Get()) &&
                  assignText(header_, "DT_ENTERED", today_) && assignText(header_, "C_LOB", c.Lob) &&
                  assignText(header_, "C_PAYER_I", c.PayerID) && assignText(header_, "C_BILLPROV", c.BillProv) &&
                  (!kind_.Institutional || assignText(header_, "C_TOB", c.Tob)) &&
                  assignText(header_, "C_PCN", c.Pcn) && assignText(header_, "C_PATLNAME", c.LastName) &&
                  assignText(header_, "C_PATFNAME", c.FirstName) && assignText(header_, "C_PATINIT", c.Initial) &&
                  assignText(header_, "C_SERVFROM", c.ServFrom) && assignText(header_, "C_SERVTHRU", c.ServThru) &&
                  assignNumber(header_, "C_TOTCHGS", ParseCharges(c.Charges).value_or(0.0));
  return ok && d4append(header_) == 0 && d4unlock(header_) == 0;
}

// A run that does not end in 0 or 7 imports nothing: its claims go again.
void Run::takeBack() {
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    // A number whose header record never reached the table is not found and is passed over.
    if (d4seekDouble(header_, static_cast<double>(*it)) != 0) continue;
    if (d4lock(header_, d4recNo(header_)) != 0) continue;
    // d4delete only marks the record as deleted, and it does so under the lock taken just above.
    // Numbers drawn from the counter are not given back.
    d4delete(header_);
    d4unlock(header_);
  }
  created_.clear();
  imported_ = 0;
  importedUnits_ = 0;
}

void Run::report(const std::string& message, int total) {
  common::TClaimImportStatusInfo status{};
  status.Message.Set(message);
  status.TotalClaims = total;
  status.ImportedCount = imported_;
  // Amounts go to the callback in units, so 12.50 is sent as 125000, while setOutputs divides by
  // 10000 for the request.
  status.ImportedAmount = importedUnits_;
  status.RejectedCount = rejected_;
  status.RejectedAmount = rejectedUnits_;
  callback_(&status);
}

void Run::setOutputs() {
  request_.ImportedCount = imported_;
  request_.ImportedAmount = static_cast<double>(importedUnits_) / 10000.0;
  request_.RejectedCount = rejected_;
  request_.RejectedAmount = static_cast<double>(rejectedUnits_) / 10000.0;
  // -1 marks a run that created no claims or took them all back.
  request_.FirstClaimNumber = created_.empty() ? -1 : static_cast<std::int32_t>(created_.front());
  request_.LastClaimNumber = created_.empty() ? -1 : static_cast<std::int32_t>(created_.back());
}

std::int32_t Run::Execute() {
  code_ = static_cast<CODE4>(static_cast<std::int32_t>(request_.Head.CodeBaseHandle));
  dataDir_ = platform::folderPath(request_.Head.DataDir.Get());
  today_ = platform::delphi::FormatDateTime("yyyymmdd", platform::delphi::Date());
  std::vector<std::string> lines;
  std::int32_t failure = kNoInput;
  if (!readInput(lines, failure)) return failure;
  // The caller names the process table it will read afterwards, so a name other than this kind's
  // ends the run before any table is opened.
  if (request_.ProcessTableName.Get() != kind_.ProcessTable) return kNoTables;
  try {
    header_ = prepcore::OpenPrepareTable(code_, dataDir_, kind_.HeaderTable, "C_CLAIM", tables_).data;
    process_ = prepcore::OpenPrepareTable(code_, dataDir_, kind_.ProcessTable, "C_CLAIM", tables_).data;
  } catch (const prepcore::PrepareAbort&) {
    return kNoTables;
  }
  int total = 0;
  for (const std::string& line : lines)
    if (line.rfind("CLM|", 0) == 0) ++total;
  report("Importing claims ...", total);
  std::int32_t result = kDone;
  for (const std::string& line : lines) {
    if (line.rfind("FAIL", 0) == 0) {
      // Claims already created are kept as a partial import. If every line so far was rejected,
      // nothing is worth keeping and the file counts as badly formed.
      result = created_.empty() ? kBadFormat : kPartial;
      break;
    }
    const auto claim = ParseClaimLine(line);
    // Stands in for a line that does not parse, so that line still gets a process row, with empty
    // fields and charges of 0.
    const ClaimLine blank;
    const std::string reason = claim ? RejectReason(*claim, kind_.Institutional) : "Invalid claim record";
    const ClaimLine& c = claim ? *claim : blank;
    const std::int64_t units = common::CurrencyUnits(ParseCharges(c.Charges).value_or(0.0));
    if (!reason.empty()) {
      if (!writeProcessRow(c, 0, reason)) {
        result = kWriteFailed;
        break;
      }
      ++rejected_;
      rejectedUnits_ += units;
    } else {
      // Only accepted claims draw a number; a rejected one is logged with claim number 0.
      const int number = common::GetNextID(code_, dataDir_, kind_.ClaimCounter);
      if (number <= 0 || !writeProcessRow(c, number, "")) {
        result = kWriteFailed;
        break;
      }
      // Noted before the claim is written, so that takeBack also looks for a claim whose writing
      // failed part way.
      created_.push_back(number);
      if (!writeClaim(c, number)) {
        result = kWriteFailed;
        break;
      }
      ++imported_;
      importedUnits_ += units;
    }
    report("Importing claim " + c.Pcn, total);
    // Read after a line is finished, so no claim is left half written. A cancel that arrives
    // during the last line still takes the whole run back.
    if (g_cancel.exchange(false)) {
      result = kCancelled;
      break;
    }
  }
  // Has to come before setOutputs, which reports the counts and claim range that takeBack resets,
  // and before CloseAll, because the deletions need the header table open.
  if (result != kDone && result != kPartial) takeBack();
  setOutputs();
  tables_.CloseAll();
  // The CODE4 belongs to the caller, and an error code left on it would make later CodeBase calls
  // fail.
  code4errorCode(code_, 0);
  return result;
}

}  // namespace

std::int32_t ImportClaims(const LibraryKind& kind, common::TClaimImportRequest* request,
                          common::TClaimImportStatusCallback callback, void* user) noexcept {
  if (request == nullptr) return kUnexpected;
  // Drops a cancel left from before this call, so a cancel counts only once the run has begun.
  g_cancel = false;
  try {
    return Run(kind, *request, callback, user).Execute();
  } catch (...) {
    return kUnexpected;
  }
}

void CancelImport() noexcept { g_cancel = true; }

// Returns string literals, which the caller must not free; kUnexpected and unknown codes share the
// default text.
const char* ImportStatusMessage(std::int32_t code) noexcept {
  switch (code) {
    case kDone: return "Claim import complete";
    case kCancelled: return "Claim import cancelled";
    case kNoInput: return "The claim import file could not be read";
    case kNoTables: return "The claim tables or the import process table could not be opened";
    case kBadFormat: return "The claim import file is not in the expected format";
    case kEmcVersion: return "The EMC file is of another version";
    case kPartial: return "A failing record ended the claim import";
    case kWriteFailed: return "A claim could not be written";
    default: return "Unexpected error in the claim import library";
  }
}

}  // namespace outside::claimimport
