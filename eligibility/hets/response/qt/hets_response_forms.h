// The HETS response handling as the program runs it: messages in boxes,
// the printer check of this machine, the desktop's text viewer.
#pragma once

#include "eligibility/hets/response/hets_response.h"

namespace core {
class Core;
}

namespace eligibility::hets::qt {

HETSResponseServices ProgramHETSResponseServices(const core::Core& core);
// The answer to the last request; false when the user wants to correct the
// request and send it again, true when done.
bool ShowMedicareHETSResponse(TMedicareHETSRequestInfo& Info);

}  // namespace eligibility::hets::qt
