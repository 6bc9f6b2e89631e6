/*
 * Goes through the day's rows of the transmission log once, for two purposes: to find an earlier
 * run with the same result and to find the highest sequence number in use. A run that passes gets
 * the next number in its log file name, and one that is refused or fails has its output file
 * deleted. The log has to stay locked by the caller from before this check, since otherwise
 * another run could arrive at the same number.
 */
#include "prepare/run/prepare_results_check.h"

#include <charconv>
#include <filesystem>
#include <string>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/date_time.h"
#include "platform/delphi/format.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/paths/paths.h"
#include "prepare/run/prepare_family.h"
#include "prepare/run/prepare_messages.h"
#include "prepare/run/run_file_steps.h"

namespace prepare::run {
namespace {

using platform::MessageKind;
using platform::ModalResult;

// The second section is for negative amounts: 1234.5 gives 1,234.50 and -1234.5 gives (1,234.50).
constexpr const char* kAmountPattern = "#,##0.00;(#,##0.00)";

// Characters 10 to 12 of the name as a number; anything else is the log's fault.
int DaySequence(const std::string& fileName) {
  // Two letters, six date digits and the dot fill offsets 0 to 8, so the number starts at offset
  // 9: BC250107.014 gives 014 and the value 14. A shorter name gives an empty text and throws
  // below.
  const std::string digits = common::Trim(fileName.size() > 9 ? fileName.substr(9, 3) : std::string());
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing end with the end of the text refuses a partly numeric name such as 01A, which
  // from_chars alone would accept as 1. ValidatePrepareResults catches the exception and refuses
  // the run.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw std::runtime_error("Transmission log name without a sequence: " + fileName);
  return value;
}

}  // namespace

bool ValidatePrepareResults(core::Core& core, const PrepareFamily& family, PrepareMessageSink& messages,
                            common::TPrepareClaimsRequest& request, dbaccess::TCBTable& logTable) {
  messages.Log(std::string("Validating ") + family.kindWord + " claim prepare results");
  messages.Status("Validating prepare results ...");
  try {
    // Date and name prefix both come from the start of the run, so a run that passes midnight
    // still belongs to the day it began.
    const double runStart = request.RunDateTime;
    const double runDate = platform::delphi::DateOf(runStart);
    const std::string prefix = family.logPrefix + platform::delphi::FormatDateTime("yymmdd", runStart);
    const int preparedCount = request.PreparedCount;
    // Amounts are compared as formatted text, so differences below the cent do not count: 1250.004
    // and 1250 both read 1,250.00.
    const std::string preparedAmount = platform::delphi::FormatFloat(kAmountPattern, request.PreparedAmount);
    const bool check = core.settings.PerformDuplicatePrepareCheck;

    logTable.SetTag("FILENAME");
    logTable.SetScope(prefix + ".000", prefix + ".999");
    bool overridden = false;
    int highest = 0;
    for (logTable.GoTop(); !logTable.Eof(); logTable.Skip(1)) {
      // Date, claim count and amount must all match. After one override further matches are not
      // asked about, but the loop goes on because it still needs the highest number.
      if (check && !overridden && logTable.FieldAsDate("XLDATE") == runDate &&
          logTable.FieldAsInteger("XLCLAIMS") == preparedCount &&
          platform::delphi::FormatFloat(kAmountPattern, logTable.FieldAsFloat("XLCHARGES")) == preparedAmount) {
        messages.Status("Duplicate prepare run not allowed");
        const std::string identical = std::string("This ") + family.kindWord +
                                      " claim prepare run has yielded identical results to a previous run today. ";
        if (core.settings.AllowDuplicatePrepareCheckOverride) {
          const ModalResult answer = messages.Message(identical + "This indicates a possible duplicate " +
                                                          "transmission. Do you want to ignore this warning and " +
                                                          "proceed with the prepare operation?",
                                                      MessageKind::warning, platform::kYesNo, 0, false);
          // Anything but yes refuses the run, including the none that a run without interaction
          // gets.
          if (answer == ModalResult::yes) {
            overridden = true;
            messages.Status("Duplicate prepare check overridden");
            messages.Log("Duplicate prepare check overridden");
          } else {
            messages.Message("The prepare run has been cancelled ... no EMC file will be generated.",
                             MessageKind::information, platform::Button::ok, 0, false);
          }
        } else {
          messages.Error(identical + "This is considered a duplicate " +
                         "transmission and no EMC file will be generated.");
        }
        if (!overridden) {
          logTable.ClearScope();
          DeleteOutputFile(request);
          return false;
        }
      }
      // The highest number counts, not the number of rows, so a gap never leads to a name in use:
      // 001, 002 and 005 give 006.
      const int sequence = DaySequence(logTable.FieldAsString("XLFILENAME"));
      if (sequence > highest) highest = sequence;
    }
    logTable.ClearScope();

    // With 998 the run still gets .999. With 999 the next name would end in .1000, because %3.3d
    // sets a least number of digits and no limit.
    if (highest >= kLastRunOfADay) {
      // A thousandth name would not fit the log; the day is full.
      messages.Error(std::string("The transmission log already holds ") + std::to_string(kLastRunOfADay) + " " +
                     family.kindWord +
                     " claim prepare runs for today, the most one day can hold. No EMC file will be generated. "
                     "Please prepare these claims again tomorrow.");
      DeleteOutputFile(request);
      return false;
    }
    // The first run of a day finds no rows, so highest is 0 and the name ends in .001.
    request.TransmitLogFileName.Set(prefix + "." + platform::delphi::Format("%3.3d", highest + 1));
    return true;
  } catch (...) {
    messages.Error(PrepareDatabaseFailureText(
                       core, "An unexpected exception error has occurred during prepare process validation. ",
                       kNothingPreparedTail),
                   true);
    DeleteOutputFile(request);
    return false;
  }
}

}  // namespace prepare::run
