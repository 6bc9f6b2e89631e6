// The one-request Medicare HETS 270: source CMS, the provider by NPI, the
// subscriber by name and HICN, one EQ for general coverage (and the
// psychiatric types when asked), in 5010.
#include "common/text_util.h"
#include "outside/rwtbxelg/eligibility_library.h"
#include "outside/rwtbxelg/x12_writer.h"
#include "platform/paths/paths.h"

namespace rwtbxelg {
namespace {

// Checks the file name and the values before taking a control number, so a refused request uses
// none up. That number then serves the envelope, the transaction and, behind an H, the trace:
// 60000000 becomes H60000000.
std::int32_t prepare(eligibility::TMedicareHETSPrepareRequest& request) {
  const std::string serverDir = HeadFolder(request.Head.Head.ServerDir);
  const std::string fileName = platform::toSlashes(common::Trim(request.RequestFileName.Get()));
  if (serverDir.empty() || !platform::isPlainFileName(fileName)) return kHetsBadFileName;

  const std::string submitter = common::Trim(request.SubmitterID.Get());
  const std::string npi = common::Trim(request.ProviderNPI.Get());
  std::string providerType = common::Trim(request.ProviderType.Get());
  if (providerType.empty()) providerType = "1P";
  const std::string last = common::Trim(request.SubscriberLastName.Get());
  const std::string first = common::Trim(request.SubscriberFirstName.Get());
  const std::string suffix = common::Trim(request.SubscriberNameSuffix.Get());
  const std::string gender = common::Trim(request.SubscriberGender.Get());
  const std::string hicn = common::Trim(request.SubscriberID.Get());
  if (submitter.empty() || npi.empty() || last.empty() || hicn.empty()) return kHetsMissingValue;
  // A separator inside a value would split its element or segment and shift whatever follows, so
  // the whole request is refused. The views point at the strings above, which outlive the loop.
  for (const std::string_view value : {submitter, npi, providerType, last, first, suffix, gender, hicn})
    if (HoldsSeparator(value)) return kHetsSeparator;

  const double run = request.Head.RunDateTime;
  const std::int32_t control = NextInterchangeControlNumber(serverDir);
  // Zero is the counter's answer for a failure and must not reach the envelope.
  if (control == 0) return kHetsFileNotWritten;
  InterchangeParties parties;
  parties.senderId = submitter;
  parties.receiverId = "CMS";
  parties.groupSender = submitter;
  parties.groupReceiver = "CMS";
  parties.test = request.TestSubmission != 0;
  X12Interchange x(parties, control, X12Date(run), X12Time(run));
  x.BeginTransaction(true, std::to_string(control));
  x.Segment("HL", {"1", "", "20", "1"});
  x.Segment("NM1", {"PR", "2", "CMS", "", "", "", "", "PI", "CMS"});
  x.Segment("HL", {"2", "1", "21", "1"});
  x.Segment("NM1", {providerType, providerType == "1P" ? "1" : "2", "", "", "", "", "", "XX", npi});
  x.Segment("HL", {"3", "2", "22", "0"});
  x.Segment("TRN", {"1", "H" + std::to_string(control), "9999999999"});
  x.Segment("NM1", {"IL", "1", last, first, "", "", suffix, "MI", hicn});
  const double dob = request.SubscriberBirthDate;
  // A birth date of 0 means none was given. X12Date would turn that 0 into today, so qualifier and
  // date are left empty and the gender can go alone.
  if (dob != 0 || !gender.empty()) x.Segment("DMG", {dob != 0 ? "D8" : "", dob != 0 ? X12Date(dob) : "", gender});
  const double from = request.PeriodFrom, thru = request.PeriodThru;
  if (from != 0 || thru != 0) {
    // An open period borrows its missing end from the other one: a from date of 20231001 without a
    // thru date gives 20231001-20231001. The condition above keeps at least one date non-zero, so
    // X12Date does not fall back to today here.
    const std::string f = X12Date(from != 0 ? from : thru), t = X12Date(thru != 0 ? thru : from);
    x.Segment("DTP", {"291", "RD8", f + "-" + t});
  }
  x.Segment("EQ", {"30"});
  if (request.PsychiatricData != 0)
    for (const char* type : {"A7", "A8"}) x.Segment("EQ", {type});
  x.EndTransaction();

  StagedFile staged;
  // A failed Stage skips Commit, and either failure gives the same status.
  if (!staged.Stage(platform::resolvePath(serverDir + fileName), x.Finish()) || !staged.Commit())
    return kHetsFileNotWritten;
  return kHetsDone;
}

}  // namespace

std::int32_t PrepareHetsRequest(eligibility::TMedicareHETSPrepareRequest& request) {
  try {
    return prepare(request);
  } catch (...) {
    return kHetsUnexpected;
  }
}

}  // namespace rwtbxelg
