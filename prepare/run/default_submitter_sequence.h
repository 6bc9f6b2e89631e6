// The default submitter's serial and file sequence: the SUBMIT row of the
// claim type with no LOB and no payer. A run reads them before it starts and
// writes them back, as the library moved them on, once its file is accepted.
#pragma once

namespace core {
class Core;
}
namespace common {
struct TPrepareClaimsRequest;
}

namespace prepare::run {

struct PrepareFamily;

// False when the table does not open or the row is missing. The serial is 1
// when S_SERIAL is no number; the professional kind's file sequence is 0.
bool ReadDefaultSubmitterSequence(core::Core& core, const PrepareFamily& family,
                                  common::TPrepareClaimsRequest& request);
// False, without a message, when the table does not open, the row is
// missing or its lock is refused.
bool SaveDefaultSubmitterSequence(core::Core& core, const PrepareFamily& family,
                                  const common::TPrepareClaimsRequest& request);

}  // namespace prepare::run
