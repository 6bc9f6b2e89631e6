// The record of one claim processing run, its claim records, and what tells
// the institutional run from the professional one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "edits/validation_list.h"
#include "platform/delphi/date_time.h"

namespace claims::operations::processing {

using platform::delphi::TDateTime;

// One claim handed to validation, as the reports and the results file show it.
struct TProcessClaimRecord {
  long ClaimNumber = 0;
  std::string Lob, PayerID, PayerDescription, BillingProvider, TypeOfBill, PatientControlNumber;
  std::string PatientLastName, PatientFirstName, PatientInitial;
  TDateTime ServiceFrom = 0, ServiceThrough = 0;  // 0 when blank
  double TotalCharges = 0;
  std::uint8_t Outcome = 3;  // ProcessClaim's result; 3 until it returns
  // Kept only when the run collects error details.
  bool HasErrorList = false;
  std::vector<edits::TEditValidationRecord> Errors;
};
using TProcessUB92ClaimRecord = TProcessClaimRecord;
using TProcess1500ClaimRecord = TProcessClaimRecord;

struct TProcessClaimsInfo {
  TDateTime RunTime = 0;
  std::string LobFilter, TobFilter, ProviderFilter, UserIDFilter;  // trimmed; empty = any
  bool ReprocessErrorClaims = false;
  int SelectedCount = 0;
  std::vector<TProcessClaimRecord> Claims;  // in processing order
  int CleanCount = 0, NonFatalCount = 0, FatalCount = 0, UnprocessedCount = 0;
  double CleanCharges = 0, NonFatalCharges = 0, FatalCharges = 0, UnprocessedCharges = 0;
};
using TProcessUB92ClaimsInfo = TProcessClaimsInfo;
using TProcess1500ClaimsInfo = TProcessClaimsInfo;

// The twin differences of the run, its results file and its reports.
struct ProcessingKind {
  bool Institutional = true;
  const char* Word = "";           // "Institutional", "Professional"
  std::uint8_t SharedSlot = 0;     // the claim header's shared table slot
  const char* ActivityLog = "";
  const char* ResultsFile = "";    // in the private folder
  const char* ReportCaption = "";
  const char* MedicareLob = "";    // "MCA", "MCB"
  const char* BluesLob = "";       // "BC", "BS": the second category and the LOB box truncation
  const char* BluesRow = "";       // "BLUE CROSS CLAIMS", "BLUE SHIELD CLAIMS"
  bool core::Settings::*IncludeDetails = nullptr;
  bool core::Settings::*DumpResults = nullptr;
  bool core::Settings::*AutoPrint = nullptr;
  bool core::Settings::*PrintErrorReport = nullptr;
  std::string core::Settings::*ReportPrinter = nullptr;
  int core::Settings::*MaxErrorsReported = nullptr;
};

const ProcessingKind& InstitutionalProcessing();
const ProcessingKind& ProfessionalProcessing();

// Outcome codes of ProcessClaim as the run counts them.
inline constexpr std::uint8_t kOutcomeClean = 0;
inline constexpr std::uint8_t kOutcomeNonFatal = 1;
inline constexpr std::uint8_t kOutcomeFatal = 2;

// The reason entry text of an outcome that left the claim unprocessed
// (empty for 0 to 2).
std::string UnprocessedReasonText(std::uint8_t outcome, long claimNumber);

}  // namespace claims::operations::processing
