/*
 * Holds the decisions behind the claim print options as plain functions that open no window
 * themselves. Form version numbers and names come from the table catalogue and are translated both
 * ways. The close query checks the dialog state, and the payer codes built from the payer options
 * then steer the progress label and tell complete images from other printing. Nothing is kept
 * between calls.
 */
#include "claims/operations/printing/claim_print_options.h"

#include "core/table_catalogue.h"
#include "platform/delphi/number_text.h"

namespace claims::operations::printing {
namespace {

// Compared as exact text with the form name shown, so it has to match the catalogue's description
// letter for letter, or the two UB-04 rules below no longer apply.
constexpr const char* kUB04Name = "Enhanced CMS-1450 (UB-04) Format";

}  // namespace

std::vector<ClaimPrintFormVersion> ClaimPrintFormVersions(bool institutional) {
  std::vector<ClaimPrintFormVersion> out;
  if (institutional) {
    for (const auto& v : core::kUB92PrintFormVersions) out.push_back({v.Number, v.Description});
  } else {
    for (const auto& v : core::k1500PrintFormVersions) out.push_back({v.Number, v.Description});
  }
  return out;
}

int ClaimPrintFormVersionCode(bool institutional, const std::string& name) {
  // The match is exact, so a name that differs in case or spacing gets the fallback code.
  for (const auto& v : ClaimPrintFormVersions(institutional))
    if (v.name == name) return v.code;
  return institutional ? 1 : 3;
}

int ClaimPrintFormVersionIndex(bool institutional, int code) {
  const auto versions = ClaimPrintFormVersions(institutional);
  for (std::size_t i = 0; i < versions.size(); ++i)
    if (versions[i].code == code) return static_cast<int>(i);
  return 0;
}

std::string SignatureDateCaption(bool institutional, const std::string& formVersionName) {
  if (!institutional) return "Override claim signature date (delete for none)";
  return formVersionName == kUB04Name ? "Override service line 23 creation date" : "Print signature block date on claims";
}

bool LegacyProviderIDsOffered(bool institutional, const std::string& formVersionName) {
  return !institutional || formVersionName == kUB04Name;
}

std::optional<ClaimPrintCloseRefusal> ClaimPrintCloseQuery(TClaimPrintOptionsMode mode,
                                                           const ClaimPrintDialogState& state) {
  using Focus = ClaimPrintCloseRefusal::Focus;
  const bool paper = mode == TClaimPrintOptionsMode::cpomOptionsPaper;
  // An ID without a line of business is refused because the paper run filters on both. An empty ID
  // passes, as it means all payers.
  if (paper && !state.payerID.empty() && state.payerLOB.empty())
    return ClaimPrintCloseRefusal{
        "You must enter or select a valid Payer ID. If this Payer ID is valid for multiple lines of business, "
        "perform a lookup and select the desired Payer record. Clear the Payer ID control to include claims for "
        "all payers.",
        Focus::PayerID};
  // This check also keeps ClaimPrintPayerCodes from returning an empty list, which a print run
  // treats as nothing to do.
  if (!state.payerOptions[0] && !state.payerOptions[1] && !state.payerOptions[2])
    return ClaimPrintCloseRefusal{std::string("You must check at least one Payer Option selection. Check the '") +
                                      kSubmissionCaption + "' option for standard claim printing.",
                                  paper ? Focus::AlternatePayer1 : Focus::Submission};
  return std::nullopt;
}

std::vector<std::uint8_t> ClaimPrintPayerCodes(const std::array<bool, 3>& payerOptions, std::uint8_t methodByte) {
  std::vector<std::uint8_t> codes;
  // Each payer option owns an even and an odd code: options {true, false, true} give 0 and 4, or 1
  // and 5 with method byte 1. The codes of one call therefore share the same parity.
  const std::uint8_t odd = methodByte == 1 ? 1 : 0;
  for (std::uint8_t i = 0; i < 3; ++i)
    if (payerOptions[i]) codes.push_back(static_cast<std::uint8_t>(2 * i + odd));
  return codes;
}

std::string PrintingOpsLabel(std::uint8_t code, bool attachments) {
  // Codes 0 and 1 keep this first text, as the submission payer is not named; code 3 with
  // attachments gives "Currently printing alternate payer 1 claim attachments for ...".
  std::string text = "Currently printing ";
  if (code == 2 || code == 3) text = "Currently printing alternate payer 1 ";
  if (code == 4 || code == 5) text = "Currently printing alternate payer 2 ";
  return text + (attachments ? "claim attachments" : "claim") + " for ...";
}

std::string ClaimPrintSummary(bool institutional, const ClaimSummaryFields& f) {
  const std::string first = institutional ? "    LOB/TOB:  " + f.lob + "/" + f.tob : "    LOB:      " + f.lob;
  // The second section of the format is for negative amounts: 1234.5 gives $1,234.50 and -12.5
  // gives $(12.50).
  return first + "\r\n" + "    PATIENT:  " + f.lastName + ", " + f.firstName + " " + f.initial + "\r\n" +
         "    CHARGES:  " + "$" + platform::delphi::FormatFloat("#,##0.00;(#,##0.00)", f.charges);
}

std::string MinimumReaderVersionText(bool allowVersion301) { return allowVersion301 ? "3.01" : "4.0"; }

std::string ReaderVersionWarning(const std::string& version) {
  return "The Adobe Acrobat Reader specified in the 'Misc' tab of the preferences dialog does not appear to be "
         "version " + version + " or later. The claim print operation may not function correctly. A free update "
         "of the reader is available from Adobe's web site.";
}

std::string ReaderMissingWarning(const std::string& version) {
  return "This feature requires that the Adobe Acrobat Reader (Version " + version +
         " or later) be installed on this system. The reader is available free of charge from Adobe's web site.";
}

}  // namespace claims::operations::printing
