// The one gate every write of a claim form passes. A claim opened read-only,
// or over a claim list's own table (an archive), takes no write except the
// payment window's paid fields, until the user lifts the protection for the
// session (Ctrl+Alt+F7, modify a transmitted claim).
#pragma once

#include <functional>

namespace claims::framework {

enum class ClaimWrite {
  ClaimData,          // any header or child row field, appends, deletes
  PaymentPaidFields,  // the paid amount and date of the payment window
};

class ClaimWriteGate {
 public:
  // The start of a session: protected when read-only or over a list table.
  void Open(bool readOnly, bool useListTable);
  // Ctrl+Alt+F7: writes allowed for the rest of the session.
  void GrantModifyTransmitted();

  bool Protected() const { return protected_ && !granted_; }
  bool ModifyTransmittedGranted() const { return granted_; }
  bool Allows(ClaimWrite what) const;

  // Runs write when the gate allows it; otherwise counts the refusal and
  // gives false without running it.
  bool Write(ClaimWrite what, const std::function<bool()>& write);
  int Refused() const { return refused_; }

 private:
  bool protected_ = false;
  bool granted_ = false;
  int refused_ = 0;
};

}  // namespace claims::framework
