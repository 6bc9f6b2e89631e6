// The claim print libraries (RWTBCPRN institutional, RWTBSPRN professional):
// loaded from the program folder, else their subfolder, for every single
// call, the export and the message export bound by name, freed again after
// the call. Every failure on this side answers 4.
#pragma once

#include <cstdint>
#include <string>

#include "common/claim_print_records.h"

namespace core {
class Core;
}

namespace claims::operations::printing {

inline constexpr std::int32_t kPrintDone = 0;
inline constexpr std::int32_t kPrintProgramFailure = 4;
// The form was not printed and the library wants no message: the requested
// payer is not on the claim.
inline constexpr std::int32_t kPrintPayerNotOnClaim = 17;

// With showErrors each failure shows its error box. A claim call answering
// 17 stays silent; an attachment call shows every result but 0.
std::int32_t CallUB92PrintLibrary(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors);
std::int32_t Call1500PrintLibrary(const core::Core& core, common::TClaimPrintRequest& request, bool attachments,
                                  bool showErrors);

// The fields every print request begins with: the library head (folders
// and session), the signed-on user, the start of the print command and the
// version label.
void FillPrintRequestHead(const core::Core& core, std::int32_t session, double started,
                          common::TLibraryRequestHead& head, common::ShortString<10>& userID,
                          common::Unaligned<double>& requestDateTime, common::ShortString<20>& productVersion);

// SupportContactText as the error boxes end with it.
std::string PrintSupportContactText(const core::Core& core);

// True when the library answered 0; result, when given, takes the code.
bool PrintUB92ClaimForm(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                        std::int32_t* result = nullptr);
bool Print1500ClaimForm(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                        std::int32_t* result = nullptr);
bool Print1500ClaimAttachmentForms(const core::Core& core, common::TClaimPrintRequest& request, bool showErrors,
                                   std::int32_t* result = nullptr);

}  // namespace claims::operations::printing
