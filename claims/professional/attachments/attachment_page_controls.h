// The controls of the line attachment pages as control rows: on each page of
// a kind with values a scroll box with the kind's hidden trigger flags and
// its value controls, bound by LinkedField to the BSATTACH fields of the
// line's record; on every page the hidden BSLINES flag control of the kind.
#pragma once

#include <vector>

#include "claims/framework/control_table.h"

namespace claims::professional::attachments {

// Row code of the attachment controls (Tag bits 0-9).
inline constexpr int kAttachmentGroup = 32;

// For the pages tabAttachAMB .. tabAttachCMN, which the form adds itself.
std::vector<framework::ControlSpec> AttachmentPageControls();

}  // namespace claims::professional::attachments
