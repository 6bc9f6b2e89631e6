// The codes, tags and row limits both claim kinds' documents use alike. Each
// kind brings them into its document namespace and adds its own.
#pragma once

#include <string_view>

#include "claims/document/claim_keys.h"
#include "claims/document/payer_read_failure.h"

namespace claims::document::codes {

using claims::document::ClaimKeyText;
using claims::document::kPayerReadFailureExitCode;
using claims::document::kPayerSeqs;
using claims::document::kPayerSlots;
using claims::document::TwoDigitSeq;

inline constexpr std::string_view kHeaderByValueTag = "C_CLAIM";  // live claims, sought by value
inline constexpr std::string_view kHeaderAllTag = "CLM_ALL";      // backup copies too, by key text

// A child table the form opens, with its claim key field and tag.
struct ChildTableKey {
  std::string_view table;
  std::string_view claimField;
  std::string_view claimTag;
};

namespace status {
inline constexpr std::string_view kUnprocessed = "UNP";
inline constexpr std::string_view kErrors = "ERR";
inline constexpr std::string_view kFatal = "ERF";
inline constexpr std::string_view kClean = "CLN";
}  // namespace status
namespace location {
inline constexpr std::string_view kClaimList = "CL";
inline constexpr std::string_view kTransmitted = "TR";
inline constexpr std::string_view kPaid = "PD";
}  // namespace location
inline constexpr std::string_view kSourceKeyed = "K";
inline constexpr std::string_view kMediaPaper = "P";
inline constexpr std::string_view kMediaElectronic = "E";
inline constexpr std::string_view kCobOn = "Y";
inline constexpr std::string_view kCobOff = "N";
inline constexpr std::string_view kDeletedLineMarker = "*DEL*";

namespace cob {
inline constexpr std::string_view kPrimaryCas = "CP";
inline constexpr std::string_view kSecondaryCas = "CS";
inline constexpr std::string_view kPrimaryMoa = "MP";
inline constexpr std::string_view kSecondaryMoa = "MS";
inline constexpr std::string_view kLineCas = "CL";
}  // namespace cob
namespace recurring {
inline constexpr std::string_view kClaimPaperwork = "PWC";
inline constexpr std::string_view kLinePaperwork = "PWL";
inline constexpr std::string_view kClaimNote = "NKC";
}  // namespace recurring

// Row limits of the COB and reference-ID rows.
inline constexpr int kMaxPayerCasRows = 30;
inline constexpr int kMaxPayerMoaRows = 50;
inline constexpr int kMaxSvdRows = 25;
inline constexpr int kMaxSvdCasRows = 594;
inline constexpr int kClaimRefIdRows = 7;
inline constexpr int kLineRefIdRows = 21;

}  // namespace claims::document::codes
