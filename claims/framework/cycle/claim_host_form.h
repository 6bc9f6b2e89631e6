// The claim form as the edit cycle drives it. Each claim form implements
// ClaimHostForm; the cycle owns the one kept instance, fills a ClaimSession
// before each call and reads the outcome back from it afterwards.
#pragma once

#include <functional>

#include "claims/framework/cycle/claim_write_gate.h"
#include "platform/engine/include/engine4.h"

namespace edits {
class TEditValidationList;
}

namespace claims::framework {

// The header table a session works on: the shared header table or a claim
// list's own one.
struct ClaimHeaderHandle {
  CODE4 code = 0;
  DATA4 data = 0;
  explicit operator bool() const { return data != 0; }
};

// What the form's error list holds after a save.
struct ClaimValidationOutcome {
  bool Fatal = false;   // a fatal entry
  bool Errors = false;  // any entry that is not informational
};

// One edit session. The cycle sets the call flags; the form sets the number
// of a new claim and how the edit ended.
struct ClaimSession {
  // Call flags.
  bool ExistingClaim = false;   // false: initialisation makes a new claim
  bool ReadOnly = false;
  bool UseListTable = false;    // the header is a claim list's table; no backup copy
  bool ValidateOnOpen = false;  // set after initialisation: Save at first activation
  bool ShowCancelRun = false;
  bool Silent = false;          // ProcessClaim: never shown, Save asks nothing
  bool Interactive = false;     // ProcessClaim: the save may talk to the user
  bool AlreadyActivated = false;  // ProcessClaim: no first-activation work
  bool SaveWithErrors = false;    // ProcessClaim: saved whatever its findings
  edits::TEditValidationList* RunList = nullptr;  // a processing run's list for this claim
  ClaimHeaderHandle Header;

  // Set by the form.
  long ClaimNumber = 0;  // initialisation of a new claim: the number, once its header is appended
  bool Saved = false;
  bool Cancelled = false;

  // Set by ForceCloseClaimForm: the cancel handler abandons changes without asking.
  bool ForceClose = false;

  // Set by the cycle while a backup copy waits: once a save has written
  // everything, and before the form says saved or closes as saved, the form
  // calls it, and from then on the edit stands whatever stops the program.
  std::function<void()> KeepSaved;

  // Set by the cycle for a processing run's save: the save calls it with its
  // findings just before it writes the header, which is the last write of
  // the claim; the status the run stores goes into that one write.
  std::function<void(const ClaimValidationOutcome& findings)> BeforeHeaderWrite;

  // Every write of the form passes here.
  ClaimWriteGate Gate;
};

class ClaimHostForm {
 public:
  virtual ~ClaimHostForm() = default;  // frees the form's frames with it

  // Prepares the form for session.ClaimNumber, or a new claim when
  // !session.ExistingClaim (number drawn, header and first rows appended,
  // header locked on session.Header and left its current row). Child
  // tables a processing run kept open are reused. False: the form has
  // reported why.
  virtual bool InitializeForm(ClaimSession& session) = 0;
  // Shows the form modally; returns when it has closed.
  virtual void ShowModal(ClaimSession& session) = 0;
  // The master panel's Save in processing mode (no dialogs).
  virtual void SaveSilently(ClaimSession& session) = 0;
  virtual ClaimValidationOutcome ValidationOutcome() const = 0;
  // Closes the child tables or, with keepTablesOpen, only releases their locks.
  virtual void UnInitializeForm(ClaimSession& session, bool keepTablesOpen) = 0;
  // After a processing run: detaches the master panel, closes the child
  // tables, frees the parsed edit expressions and the edit reference tables.
  virtual void ReleaseRunTables() = 0;

  virtual bool IsVisible() const = 0;
  virtual bool HasUnsavedChanges() const = 0;
  virtual void SetCancelRunVisible(bool visible) = 0;
  // The form's Close: its close query runs and may keep it open.
  virtual void RequestClose() = 0;
};

}  // namespace claims::framework
