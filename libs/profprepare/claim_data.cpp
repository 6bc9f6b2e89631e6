#include "libs/profprepare/claim_data.h"

namespace profprepare {

void TLineInfo::Clear() {
  ClearKeepingNames();
  Names.clear();
}

void TLineInfo::ClearKeepingNames() {
  NamesFilled = 0;
  LineRow = ExtensionRow = AttachmentRow = DmeAttachmentRow = 0;
  ClearTexts(Procedure, TypeOfService, Modifiers, RenderingId);
  RenderingSequence = 0;
  Supervising.Clear();
  Ordering.Clear();
  Referring.Clear();
  PurchasedService.Clear();
  PurchasedServiceCharge = 0;
  Facility.Clear();
  NarrativeFlag.clear();
  for (std::string& flag : AttachmentFlags) flag.clear();
  ClearTexts(PodiatryPhysicianId, TherapyPhysicianId, NarrativeType, Narrative);
  Adjudications.clear();
  References.clear();
}

int PreparedClaim::LastScannedLine() const {
  int last = 0;
  while (last < kMaxClaimLines && HasLine(last + 1)) ++last;
  return last;
}

}  // namespace profprepare
