// The 29 session rights, by index into Core::SessionRights. The sign-on
// fills them from the user's flag bits or grants them all, depending on the
// site's security level; every protected function tests one.
#pragma once

#include "core/core_state.h"

namespace core {

// Positions 0 to 7 are the institutional rights and 8 to 15 the professional ones, in the same
// order, so a professional right is its institutional counterpart plus 8: Delete is 3 and 11. The
// numbers are array positions, so a value inserted in the middle would change what every later
// position grants.
inline constexpr int kRightViewInstitutionalClaims = 0;
inline constexpr int kRightEnterInstitutionalClaims = 1;
inline constexpr int kRightModifyInstitutionalClaims = 2;
inline constexpr int kRightDeleteInstitutionalClaims = 3;
inline constexpr int kRightImportInstitutionalClaims = 4;
inline constexpr int kRightProcessInstitutionalClaims = 5;
inline constexpr int kRightPrepareInstitutionalClaims = 6;
inline constexpr int kRightArchiveInstitutionalClaims = 7;
inline constexpr int kRightViewProfessionalClaims = 8;
inline constexpr int kRightEnterProfessionalClaims = 9;
inline constexpr int kRightModifyProfessionalClaims = 10;
inline constexpr int kRightDeleteProfessionalClaims = 11;
inline constexpr int kRightImportProfessionalClaims = 12;
inline constexpr int kRightProcessProfessionalClaims = 13;
inline constexpr int kRightPrepareProfessionalClaims = 14;
inline constexpr int kRightArchiveProfessionalClaims = 15;
inline constexpr int kRightViewReferenceFiles = 16;
inline constexpr int kRightUpdateReferenceFiles = 17;
inline constexpr int kRightRequestMedicareEligibility = 18;
inline constexpr int kRightAccessDataCommunications = 19;
inline constexpr int kRightMaintainDataCommunications = 20;
inline constexpr int kRightScheduleClaimActivities = 21;
inline constexpr int kRightAccessSystemUtilities = 22;
inline constexpr int kRightPerformDatabaseMaintenance = 23;
inline constexpr int kRightPerformSystemRestores = 24;
inline constexpr int kRightMaintainClaimsArchives = 25;
inline constexpr int kRightPerformOnlineSoftwareUpdates = 26;
inline constexpr int kRightAddNewUsers = 27;
inline constexpr int kRightUpdateExistingUsers = 28;
// One more than the last index, 28. A right added at the end must raise it too, or HasSessionRight
// refuses the new index.
inline constexpr int kSessionRightCount = 29;

// The range is tested first and && stops at the first false part, so -1 or 29 answers false and is
// never used as an index.
inline bool HasSessionRight(const Core& c, int right) {
  return right >= 0 && right < kSessionRightCount && c.SessionRights[static_cast<std::size_t>(right)];
}

}  // namespace core
