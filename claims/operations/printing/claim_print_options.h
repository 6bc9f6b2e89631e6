// The choices of a claim print action and the rules the print options dialog
// applies to them: modes, form versions, which options are offered, the
// close-query checks, the payer codes the choices make, and the progress
// texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace claims::operations::printing {

enum class TClaimPrintOptionsMode { cpomOptions, cpomOptionsPaper, cpomProgressSingle, cpomProgressMultiple };

inline constexpr const char* kDefaultPrinterItem = "<< Use Windows Default Printer >>";
inline constexpr const char* kSubmissionCaption = "Submission (standard)";

// What the dialog keeps besides the request: the caller sets it before and
// reads it back after OK.
struct ClaimPrintDialogState {
  bool institutional = true;
  bool includeAttachments = false;
  std::string payerID, payerLOB;
  bool includeNonFatalErrors = false;
  // Submission, alternate payer 1, alternate payer 2.
  std::array<bool, 3> payerOptions{true, false, false};
};

struct ClaimPrintFormVersion {
  int code;
  std::string name;
};
std::vector<ClaimPrintFormVersion> ClaimPrintFormVersions(bool institutional);
// The code of the selected name; 1 institutional, 3 professional when none matches.
int ClaimPrintFormVersionCode(bool institutional, const std::string& name);
// The entry to select for a code: its index, else 0.
int ClaimPrintFormVersionIndex(bool institutional, int code);

// The signature option's caption for the form version shown.
std::string SignatureDateCaption(bool institutional, const std::string& formVersionName);
// "Always print legacy provider identifiers": professional, or the UB-04 form.
bool LegacyProviderIDsOffered(bool institutional, const std::string& formVersionName);

// Why OK may not close an option mode; nullopt when it may.
struct ClaimPrintCloseRefusal {
  enum class Focus { PayerID, Submission, AlternatePayer1 };
  std::string text;
  Focus focus;
};
std::optional<ClaimPrintCloseRefusal> ClaimPrintCloseQuery(TClaimPrintOptionsMode mode,
                                                           const ClaimPrintDialogState& state);

// The payer codes the payer options make, in the order submission,
// alternate 1, alternate 2; odd for the complete image (method byte 1).
std::vector<std::uint8_t> ClaimPrintPayerCodes(const std::array<bool, 3>& payerOptions, std::uint8_t methodByte);
inline bool IsCompleteImageCode(std::uint8_t code) { return code % 2 == 1; }

// "Currently printing [alternate payer n ]claim[ attachments] for ...".
std::string PrintingOpsLabel(std::uint8_t code, bool attachments);
inline constexpr const char* kCancellationPendingText = "Cancellation pending completion of claim for ...";

// The three lines naming the claim in the progress window.
struct ClaimSummaryFields {
  std::string lob, tob, lastName, firstName, initial;
  double charges = 0;
};
std::string ClaimPrintSummary(bool institutional, const ClaimSummaryFields& fields);

// The minimum reader version the complete image method names.
std::string MinimumReaderVersionText(bool allowVersion301);
std::string ReaderVersionWarning(const std::string& version);
std::string ReaderMissingWarning(const std::string& version);

}  // namespace claims::operations::printing
