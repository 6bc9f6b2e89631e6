// The professional claims menu the main window opens until the claim list
// is built: a new claim, or a stored one by its number.
#pragma once

namespace claims::professional::form::qt {

void ShowProfessionalClaimMenu();

}  // namespace claims::professional::form::qt
