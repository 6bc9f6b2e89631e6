// The security maintenance dialogs: the user list (TfrmSECList, with the
// per-user dialog TfrmSecurity) and the security level dialog (TfrmSECOpt).
// Both are modal, created for one use and freed.
#pragma once

class QWidget;

namespace shell {

// Security > Add/Update User (the caller has checked right 28).
void ShowUserList(QWidget* parent);

// Security > Set Security Options (the caller has signed the administrator on).
void ShowSecurityOptions(QWidget* parent);

}  // namespace shell
