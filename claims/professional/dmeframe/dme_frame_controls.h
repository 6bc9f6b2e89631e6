// The DME certificate of medical necessity frame as control rows: its page
// control on the CMN attachment page, the general page with the line
// header, the certificate type, the patient and the ordering physician, and
// the question pages of every certificate form.
#pragma once

#include <string_view>
#include <vector>

#include "claims/framework/control_table.h"
#include "dbaccess/mask_text.h"

namespace claims::professional::dmeframe {

// The controls of the frame, for the form's tabAttachCMN page.
std::vector<framework::ControlSpec> DmeFrameControls();

// The general page's 25 value controls in the order a line's values are
// shown (the two hidden trigger flags first).
const std::vector<std::string_view>& CmnGeneralControls();

// The line header labels.
inline constexpr std::string_view kHeaderLabels[] = {"lblCmnClaimLine", "lblCmnHCPCS", "lblCmnModifier", "lblCmnPOS",
                                                     "lblCmnDiagnosis", "lblCmnDOB",   "lblCmnSex"};
// The immunosuppressive drugs page's read-only HCPCS code.
inline constexpr std::string_view kImmDrugsHcpcs = "CmnImmDrugsHCPCS";
// The masks of the zip controls: five digits, a dash and four.
inline constexpr std::string_view kZipMask = dbaccess::kZipEditMask;

// Row code of the frame's controls (a line attachment field).
inline constexpr int kCmnGroup = 32;

}  // namespace claims::professional::dmeframe
