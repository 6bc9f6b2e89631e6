/*
 * Holds the constant table of attachment kinds and the look-ups over it. The rows stand in the
 * order of the kind numbers, so a number is turned into its row by subtraction, while a page name
 * is found by walking the rows. The table has static storage, so the span and the row pointers
 * handed out stay valid for the whole run.
 */
#include "claims/professional/attachments/attachment_kinds.h"

#include <array>

namespace claims::professional::attachments {

std::span<const AttachmentKind> AttachmentKinds() {
  // Keep the rows in enum order without a gap, as FindAttachmentKind indexes by position: kDen is
  // 15, so it must be row 15 - 6 = 9. A left-out row still compiles and leaves an empty one at the
  // end.
  static constexpr std::array<AttachmentKind, kKindCount> kinds = {{
      {kAmb, "AMB", "tabAttachAMB", "Ambulance (C)", "L_ATT_AMB", "AttAmbFlag", 0, "ScrollBoxAttachAMB",
       "AttAmbFlag1", "AttAmbFlag2"},
      {kCli, "CLI", "tabAttachCLI", "CLIA (C)", "L_ATT_CLI", "AttCliFlag", 1, "ScrollBoxAttachCLI", "AttCliFlag1",
       "AttCliFlag2"},
      {kPod, "POD", "tabAttachPOD", "Podiatry (C)", "L_ATT_POD", "AttPodFlag", 2, "ScrollBoxAttachPOD",
       "AttPodFlag1", "AttPodFlag2"},
      {kChi, "CHI", "tabAttachCHI", "Chiropractic (C)", "L_ATT_CHI", "AttChiFlag", 3, "ScrollBoxAttachCHI",
       "AttChiFlag1", "AttChiFlag2"},
      {kMam, "MAM", "tabAttachMAM", "Mammography (C)", "L_ATT_MAM", "AttMamFlag", 4, "ScrollBoxAttachMAM",
       "AttMamFlag1", "AttMamFlag2"},
      {kEpo, "EPO", "tabAttachEPO", "EPO (C)", "L_ATT_EPO", "AttEpoFlag", 5, "ScrollBoxAttachEPO", "AttEpoFlag1",
       "AttEpoFlag2"},
      {kLpt, "LPT", "tabAttachLPT", "Physical Therapy (C)", "L_ATT_LPT", "AttLptFlag", 6, "ScrollBoxAttachLPT",
       "AttLptFlag1", "AttLptFlag2"},
      {kHsp, "HSP", "tabAttachHSP", "Hospice (C)", "L_ATT_HSP", "AttHspFlag", -1, "", "", ""},
      {kCpo, "CPO", "tabAttachCPO", "CPO (C)", "", "", -1, "", "", ""},
      {kDen, "DEN", "tabAttachDEN", "Dental (C)", "L_ATT_DEN", "AttDenFlag", 7, "ScrollBoxAttachDEN",
       "AttDenFlag1", "AttDenFlag2"},
      // The CMN flag is kept in the field named after CPO.
      {kCmn, "CMN", "tabAttachCMN", "CMN (C)", "L_ATT_CPO", "AttCmnFlag", -1, "", "AttCmnFlag1", "AttCmnFlag2"},
  }};
  return kinds;
}

const AttachmentKind* FindAttachmentKind(int kind) {
  if (kind < kFirstKind || kind > kLastKind) return nullptr;
  return &AttachmentKinds()[static_cast<std::size_t>(kind - kFirstKind)];
}

int KindOfPage(std::string_view page) {
  for (const AttachmentKind& k : AttachmentKinds())
    if (k.page == page) return k.kind;
  // 0 lies outside the kind range, so FindAttachmentKind answers nullptr for it.
  return 0;
}

}  // namespace claims::professional::attachments
