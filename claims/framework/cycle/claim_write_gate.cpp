/*
 * Holds a session's write protection as two flags; Open resets the grant and the refusal count.
 */
#include "claims/framework/cycle/claim_write_gate.h"

namespace claims::framework {

void ClaimWriteGate::Open(bool readOnly, bool useListTable) {
  protected_ = readOnly || useListTable;
  granted_ = false;
  refused_ = 0;
}

void ClaimWriteGate::GrantModifyTransmitted() { granted_ = true; }

bool ClaimWriteGate::Allows(ClaimWrite what) const {
  return !Protected() || what == ClaimWrite::PaymentPaidFields;
}

bool ClaimWriteGate::Write(ClaimWrite what, const std::function<bool()>& write) {
  if (!Allows(what)) {
    ++refused_;
    return false;
  }
  // A false from write itself is passed on uncounted, so Refused() tells the two apart.
  return write();
}

}  // namespace claims::framework
