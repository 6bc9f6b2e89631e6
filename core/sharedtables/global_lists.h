// The program-wide lists and texts of the shared state: the twelve dated rule
// lists (one per rule-string key of section Claim), the two queues of claim
// status requests waiting to be prepared, the two claim list captions and the
// advice sentences the main window composes at start. The flag telling that
// the NPI rule lists changed is Settings::MandateNPIRulesChanged.
#pragma once

#include <string>
#include <vector>

#include "common/dated_rules.h"

namespace core {

struct Settings;

inline constexpr const char* kInstitutionalClaimListCaption = "Institutional Claim List";
inline constexpr const char* kProfessionalClaimListCaption = "Professional Claim List";

struct GlobalLists {
  // Named like the keys that feed them.
  common::TMandatedNPIControlList MasterUB92MandateNPIControlList;
  common::TMandatedNPIControlList MasterUB92MandateNPIControlList270;
  common::TMandatedNPIControlList Master1500MandateNPIControlList;
  common::TMandatedNPIControlList Master1500MandateNPIControlList270;
  common::TPrepare5010ControlList MasterUB92Prepare5010ControlList;
  common::TPrepare5010ControlList MasterUB92Prepare5010ControlList270;
  common::TPrepare5010ControlList MasterUB92Prepare5010ControlList276;
  common::TPrepare5010ControlList Master1500Prepare5010ControlList;
  common::TPrepare5010ControlList Master1500Prepare5010ControlList270;
  common::TPrepare5010ControlList Master1500Prepare5010ControlList276;
  common::TIcdVersionControlList MasterUB92IcdVersionControlList;
  common::TIcdVersionControlList Master1500IcdVersionControlList;

  // Claim status requests queued but not yet prepared (unsorted).
  std::vector<std::string> UB92ClaimStatusRequestQueue;
  std::vector<std::string> P1500ClaimStatusRequestQueue;

  // Read and changed by the claim list windows and the main window.
  std::string UB92ClaimListCaption = kInstitutionalClaimListCaption;
  std::string P1500ClaimListCaption = kProfessionalClaimListCaption;

  // Empty until the main window fills them (FillAdviceTexts).
  std::string SupportContactText;
  std::string SupportPersistText;
  std::string DatabaseConsistencyText;
  std::string DatabaseErrorAdviceText;

  // The inpatient type-of-bill list, kept once it is not empty.
  std::string InpatientTobList;

  // The submitters that force a separate prepare run (BuildSeparatePrepareSubmitterList),
  // built at start and again after a submitter was saved or deleted.
  std::string UB92SeparatePrepareSubmitterList;
  std::string P1500SeparatePrepareSubmitterList;
};

// The process's lists.
GlobalLists& globalLists();

// Empties every list and puts the start values back (program end, tests).
void ResetGlobalLists();

// Composes the four advice sentences from the contact settings.
void FillAdviceTexts(GlobalLists& lists, const Settings& settings);

// True when either claim status request queue holds a request.
bool ClaimStatusRequestsQueued(const GlobalLists& lists);

}  // namespace core
