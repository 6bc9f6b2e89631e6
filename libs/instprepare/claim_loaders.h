// The loaders of the institutional run: a claim (LoadPrepareClaim) or a
// medical attachment (LoadMedicalAttachment) into the run's loaded claim,
// with the row's result code. A claim load writes the process row's IP_OP
// and CP_CERT through the run. StubClaimLoaders, for tests of the run's own
// rules, loads from the process row itself: the LOB entry (6 without one)
// and, for a claim, the type of bill of that entry (7 without one).
// MakeClaimLoaders gives the loaders that read the claim's tables.
#pragma once

#include <memory>

#include "libs/instprepare/institutional_run_state.h"

namespace instprepare {

class ClaimLoaders {
 public:
  virtual ~ClaimLoaders() = default;
  virtual int LoadPrepareClaim(InstitutionalRunState& run) = 0;
  virtual int LoadMedicalAttachment(InstitutionalRunState& run) = 0;
};

class StubClaimLoaders : public ClaimLoaders {
 public:
  int LoadPrepareClaim(InstitutionalRunState& run) override;
  int LoadMedicalAttachment(InstitutionalRunState& run) override;
};

std::unique_ptr<ClaimLoaders> MakeClaimLoaders();

// The type of bill every medical attachment carries.
inline constexpr const char* kAttachmentTypeOfBill = "3M ";

}  // namespace instprepare
