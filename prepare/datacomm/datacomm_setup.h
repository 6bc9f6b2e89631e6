// The data communications set-up list, as the reference hub opens it.
#pragma once

namespace prepare {

// "Data Communications Setup", modal; returns when it closes.
void ShowDataCommSetupList();

}  // namespace prepare
