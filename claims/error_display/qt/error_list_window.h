// The edit error list window as the claim forms' error list button shows
// it, installed once by the program before a claim form opens.
#pragma once

namespace claims::error_display {

void InstallErrorListWindow();

}  // namespace claims::error_display
