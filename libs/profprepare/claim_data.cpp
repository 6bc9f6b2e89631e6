#include "libs/profprepare/claim_data.h"

#include "libs/prepcore/line_order.h"

namespace profprepare {

void TLineInfo::Clear() {
  ClearKeepingNames();
  Names.clear();
}

void TLineInfo::ClearKeepingNames() {
  NamesFilled = 0;
  LineRow = ExtensionRow = AttachmentRow = DmeAttachmentRow = 0;
  StoredLine = 0;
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
  // With rows in slots 1, 2 and 4 the result is 2.
  int last = 0;
  while (last < kMaxClaimLines && HasLine(last + 1)) ++last;
  return last;
}

void PreparedClaim::CloseLineGaps() {
  // LinesInUse bounds the move, because lines after a gap still sit at their stored numbers.
  prepcore::CloseLineGaps(*this, LinesInUse, [](const TLineInfo& line) { return line.LineRow != 0; },
                          &TLineInfo::StoredLine);
}

}  // namespace profprepare
