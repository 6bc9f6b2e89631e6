// The eleven line attachment kinds of the professional claim form: kind
// number (the page's index in PageControlLines), trigger code, tab page and
// its design caption, BSLINES flag field and flag control, the values the
// line keeps for the kind, and the page's scroll box.
#pragma once

#include <span>
#include <string_view>

namespace claims::professional::attachments {

enum AttachmentKindNumber : int {
  kAmb = 6,
  kCli,
  kPod,
  kChi,
  kMam,
  kEpo,
  kLpt,
  kHsp,
  kCpo,
  kDen,
  kCmn,
};
inline constexpr int kFirstKind = kAmb, kLastKind = kCmn, kKindCount = kLastKind - kFirstKind + 1;

struct AttachmentKind {
  int kind;
  std::string_view code;        // "AMB"
  std::string_view page;        // "tabAttachAMB"
  std::string_view caption;     // "Ambulance (C)"
  std::string_view flagField;   // "L_ATT_AMB"; "" for CPO (never stored)
  std::string_view flagControl; // "AttAmbFlag"; "" for CPO
  int valuesPage;               // the line's attachment page record; -1 none (HSP, CPO, CMN)
  std::string_view scrollBox;   // "ScrollBoxAttachAMB"; "" for HSP, CPO, CMN
  std::string_view flag1Control, flag2Control;  // the hidden trigger flag controls
};

std::span<const AttachmentKind> AttachmentKinds();
// nullptr outside 6..16.
const AttachmentKind* FindAttachmentKind(int kind);
// The kind of a tab page, 0 for none.
int KindOfPage(std::string_view page);
// The place of a kind's flag in the line's flags (AMB 0 .. CMN 10).
inline constexpr int FlagSlot(int kind) { return kind - kFirstKind; }

}  // namespace claims::professional::attachments
