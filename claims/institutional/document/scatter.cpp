/*
 * Writes the claim's working copy onto the form and answers for controls the user changes.
 * ScatterClaim raises the scattering flag, then shows the payer frames, the lines and last the
 * linked controls. ControlChanged does nothing while that flag or the load guard is up, so filling
 * the form neither starts an edit nor pages.
 */
#include <array>
#include <string>

#include "claims/institutional/document/institutional_document.h"

#include "claims/cobframes/cob_frame.h"

namespace claims::institutional::document {

namespace {

// substr cuts at the end of the text, so a control name shorter than the start compares unequal.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// The last controls of the row groups that page on Tab.
constexpr std::array<std::string_view, 15> kGroupEnds = {
    "ClmPwkDesc",           "ClmNoteNarrative",        "AttPhysIDType",         "OperPhysIDType",
    "OtherPhysIDType",      "OtherOperPhysIDType",     "RenderPhysIDType",      "ReferPhysIDType",
    "LineOperPhysIDPayerID", "LineOtherOperPhysIDPayerID", "LineRenderPhysIDPayerID", "LineReferPhysIDPayerID",
    "LinePwkACN1",          "LinePwkACN2",             "LinePwkACN3"};

}  // namespace

void InstitutionalDocument::ScatterClaim() {
  framework::FlagScope busy(scattering);
  framework::FormView& v = *view;
  if (cobActive) {
    for (int p = 0; p < kCobPayerSlots; ++p) {
      PayerSlot& slot = copy.payers[static_cast<std::size_t>(p)];
      // Each list's current top is passed back in, so it is shown again from the same row.
      slot.cas.show(v, guards.load, slot.cas.top());
      slot.moa.show(v, guards.load, slot.moa.top());
    }
  }
  copy.lines.show(v, guards.load, copy.lines.top());
  lineTextsFresh = false;
  if (scatterLinkedControls) {
    framework::LoadScope loading(guards.load);
    scatterLinkedControls();
  }
}

bool InstitutionalDocument::ControlChanged(std::string_view control, bool controlReadOnly) {
  if (guards.load.loading() || scattering) return false;
  if (refreshControlEntry) refreshControlEntry(control);
  // A read-only control starts no edit, but its entry is still refreshed and it may still page.
  if (!controlReadOnly) StartMasterEdit();
  return TabsToItselfAfterChange(control);
}

bool InstitutionalDocument::TabsToItselfAfterChange(std::string_view control) const {
  if (StartsWith(control, "NonCovChgs")) return true;
  if (cobActive) {
    // The payer frames' controls are named by their frame.
    const std::string_view local = claims::cobframes::FrameLocalName(control);
    for (std::string_view stem : {"ExtMspCasUnits", "ExtMspMoaAmtAmount", "LineSvdLineRef", "LineSvdCasUnits"})
      if (StartsWith(local, stem)) return true;
  }
  // These names must match in full, unlike the stems above, which accept any suffix.
  for (std::string_view end : kGroupEnds)
    if (control == end) return true;
  return false;
}

}  // namespace claims::institutional::document
