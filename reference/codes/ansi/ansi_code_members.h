// The ANSI code sets kept through the code-table frame: claim adjustment
// reason codes (CAREASON), remittance remark codes (REMITREM), eligibility
// service types (ELSRVTP) and claim status response codes (RESPCODE).
#pragma once

#include "reference/codes/frame/code_member.h"

namespace reference::codes::ansi {

const frame::CodeMember& CasReasonMember();
const frame::CodeMember& RemitRemarkMember();
const frame::CodeMember& EligServTypeMember();
const frame::CodeMember& StatusResponseMember();

}  // namespace reference::codes::ansi
