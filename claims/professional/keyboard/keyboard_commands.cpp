/*
 * Answers the professional claim form's command keys. Build fills one shortcut table whose
 * conditions and actions are lambdas over this object; FormShortCut notes each key in key_, where
 * the actions read it, and hands it to the table. Commands that depend on a control get the one
 * focused when the action runs, and reach the form through ports, whose optional hooks are tested
 * before the call. Opening a transmitted claim for change also alters what later keys meet:
 * ctx.modifyTransmittedGranted lets the row commands through, and sharedMenu_ takes the lookups of
 * three name edits.
 */
#include "claims/professional/keyboard/keyboard_commands.h"

#include <array>

#include "claims/framework/field_token.h"
#include "claims/professional/form/form_controls.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/session_rights.h"
#include "platform/interaction/interaction.h"

namespace claims::professional::keyboard {

using framework::ControlSpec;
using framework::FormKey;
using framework::Shortcut;
using framework::ShortcutChord;
using namespace framework;  // key codes and shift states

namespace {

constexpr std::string_view kModifyTransmittedPrompt =
    "You have requested access to modify a transmitted claim. If the claim is to be resubmitted electronically, you "
    "should instead reactivate, edit, and re-prepare the claim. The original transmission report may no longer "
    "accurately reflect this claim once it has been modified. Do you still wish to modify this transmitted claim?";

// The controls that stay read-only on a transmitted claim opened for change.
constexpr std::array<std::string_view, 12> kKeptReadOnly = {"LOB",      "BillProviderID", "PCN",    "PhysPinNo",
                                                            "PhysGrpNo", "CobInd",        "PayerID1", "InsID1",
                                                            "PayerID2", "InsID2",         "PayerID3", "InsID3"};

}  // namespace

// ports is declared before copy, remove, tab and arrows, which bind to it, so that member order
// must stay. The table's lambdas capture this object's address; the deleted copy operations keep
// them from pointing at another keyboard.
ProfessionalKeyboard::ProfessionalKeyboard(form::ProfessionalFormContext& context,
                                           const framework::ControlTable& table, form::RowPaging& paging,
                                           core::Core& core, platform::UserInteraction& ui)
    : ports(context, table, paging, core, ui) {
  // The setting is read once here; changing it later does not reach a keyboard that already
  // exists.
  tab.enableTabControlGroups = core.settings.EnableTabControlGroups;
  Build();
}

// The upper bound is exclusive: with kLineRowsShown = n, the codes kLineRowCode to kLineRowCode +
// n - 1 are lines. A control that carries a line's group code but is no edit is turned away by
// isEdit.
bool ProfessionalKeyboard::InLineGrid(std::string_view control) const {
  const int g = ports.rowCode(control);
  return ports.isEdit(control) && g >= form::kLineRowCode && g < form::kLineRowCode + form::kLineRowsShown;
}

// Entry order matters: a new entry that shares a chord with an earlier one runs only when the
// earlier condition fails. Conditions are evaluated at key time, so they follow the current focus,
// page and read-only state.
void ProfessionalKeyboard::Build() {
  table_.beforeEachKey = [this] { ClearPendingTargets(); };
  auto editable = [this] { return ports.editable(); };
  table_.add(Shortcut{.name = "LookupFlash", .chords = LookupFlashChords(), .condition = {}, .action = [this] {
                        if (ports.ctx.errors) ports.ctx.errors->ToggleLookupFlash();
                      }});
  table_.add(Shortcut{.name = "LookupMenu", .chords = {{vkF2, ssNone, ssAlt}}, .condition = {},
                      .action = [this] { LookupMenu(Focused()); }});
  // TabKey finds out only as it runs whether the key was used, so its answer goes into consumed_
  // and overrides the table's. Shift is passed on rather than ruled out, so one entry serves Tab
  // and Shift+Tab.
  table_.add(Shortcut{.name = "Tab", .chords = {{vkTab, ssNone, ssCtrl | ssAlt}}, .condition = {}, .action = [this] {
                        consumed_ = tab.TabKey(Focused(), (key_.shift & ssShift) != 0);
                      }});
  // F4 and F5 share the entry; the flag is true for F5 only. The key is not swallowed after the
  // copy.
  table_.add(Shortcut{.name = "CopyPreviousRow",
                      .chords = {{vkF4, ssNone, ssAlt | ssShift}, {vkF5, ssNone, ssAlt | ssShift}},
                      .condition = [this, editable] { return editable() && ports.isEditOrMemo(Focused()); },
                      .action = [this] { copy.CopyPreviousRow(Focused(), key_.key == vkF5); },
                      .consumed = false});
  table_.add(Shortcut{.name = "DeleteRow", .chords = {{vkF7, ssNone, ssAlt | ssShift}}, .condition = editable,
                      .action = [this] { remove.DeleteFocusedRow(Focused()); }});
  table_.add(Shortcut{.name = "NextServiceLine", .chords = {{vkF8, ssNone, ssAlt | ssShift}}, .condition = editable,
                      .action = [this] { NextServiceLine(Focused()); }});
  table_.add(Shortcut{.name = "FieldReferenceToClipboard", .chords = FieldNameToClipboardChords(), .condition = {},
                      .action = [this] { FieldReferenceToClipboard(Focused()); }});
  // The cancel flag goes up before the form closes, so code run by the close already finds it set.
  table_.add(Shortcut{.name = "StopProcessingRun", .chords = {{'Q', ssAlt, ssCtrl}}, .condition = {}, .action = [this] {
                        ports.core.ProcessingRunCancelled = true;
                        if (ports.form.close) ports.form.close();
                      },
                      .consumed = false});
  table_.add(Shortcut{.name = "PayerIds", .chords = {{'I', ssAlt, ssCtrl}, {'O', ssAlt, ssCtrl}},
                      .condition = [this] {
                        const std::string page = ports.ctx.view.currentPage("PageControl1");
                        return page == form::kPatientPage || page == form::kPayerPage;
                      },
                      .action = [this] { PayerIds(key_.key == 'I'); }});
  table_.add(Shortcut{.name = "LineNote", .chords = {{'N', ssAlt, ssCtrl}},
                      .condition = [this] { return !ports.errorFlashRunning() && InLineGrid(Focused()); },
                      .action = [this] { LineNote(Focused()); }});
  table_.add(Shortcut{.name = "ModifyTransmittedClaim", .chords = ModifyTransmittedClaimChords(),
                      .condition = [this] { return ModifyTransmittedAllowed(); },
                      .action = [this] { ModifyTransmittedClaim(); },
                      .consumed = false});
}

// consumed_ is emptied first so that an earlier Tab's answer cannot decide this key. Example:
// TabKey returns false, consumed_ holds false, and false is returned although the table found a
// match; for F7 consumed_ stays empty and the table's answer stands.
bool ProfessionalKeyboard::FormShortCut(FormKey key) {
  key_ = key;
  consumed_.reset();
  const bool consumed = table_.dispatch(key);
  return consumed_ ? *consumed_ : consumed;
}

// Runs ahead of the matching action, so a target that a command sets for this key survives it and
// lasts until the next key.
void ProfessionalKeyboard::ClearPendingTargets() {
  form::RowPaging& p = ports.paging;
  for (std::string* s : {&p.pendingFocusControl, &p.pendingSvdFocus, &p.pendingSvdCasFocus}) s->clear();
  for (auto* a : {&p.pendingPayerCasFocus, &p.pendingPayerMoaFocus})
    for (std::string& s : *a) s.clear();
  if (ports.recurring.clearPendingFocus) ports.recurring.clearPendingFocus();
}

// Tries in turn the edit's own menu, the menu it carries when its lookup kind is 0, and the field
// lookup. Unknown, hidden and non-edit controls get nothing, and neither does an edit listed in
// sharedMenu_.
void ProfessionalKeyboard::LookupMenu(std::string_view control) {
  const ControlSpec* spec = ports.spec(control);
  if (!spec || !ports.isEdit(control) || !ports.ctx.view.visible(control) || LostLookup(control)) return;
  // An edit with a menu of its own shows it; the pick goes to the menu's owner.
  const AttachmentHooks& a = ports.attachments;
  if (const std::vector<std::string> items = a.ownMenu ? a.ownMenu(control) : std::vector<std::string>{};
      !items.empty()) {
    // An own menu ends the command even when nothing is picked; going on would open a second menu
    // or a lookup.
    const std::string picked = ports.popupMenu ? ports.popupMenu(control, items) : std::string();
    if (!picked.empty() && a.ownMenuPick) a.ownMenuPick(control, picked);
    return;
  }
  // A tag held in ctx.tags outranks the one in the control table, the same rule as in rowCode.
  const auto tag = ports.ctx.tags.find(control);
  const std::uint32_t value = tag != ports.ctx.tags.end() ? tag->second : spec->tag;
  if (core::forms::GetControlTagValue(value, core::forms::tsLookupKind) == 0) {
    if (ports.showEditMenu) ports.showEditMenu(control);
    return;
  }
  if (ports.ctx.hooks.runFieldLookup) ports.ctx.hooks.runFieldLookup(control);
}

// Example: a row code of kLineRowCode + 2 gives 2 + 1 = 3, so RendPhys3. If that edit refuses the
// focus the command stops, since a Tab sent from the old control would not leave the row from its
// end.
void ProfessionalKeyboard::NextServiceLine(std::string_view control) {
  if (!InLineGrid(control)) return;
  const std::string rend = "RendPhys" + std::to_string(ports.rowCode(control) - form::kLineRowCode + 1);
  if (control != rend && !ports.focus(rend)) return;
  // Cleared before the Tab is posted, so the exit it causes finds the flag down. Posting a Tab,
  // rather than moving the focus here, leaves any paging to the Tab command.
  if (ports.clearRendPhysChanged) ports.clearRendPhysChanged();
  ports.ctx.view.postKey({vkTab, ssNone});
}

// A control that is neither edit nor memo gives an empty text, which still replaces the kept text
// and the window's clipboard.
void ProfessionalKeyboard::FieldReferenceToClipboard(std::string_view control) {
  const ControlSpec* spec = ports.spec(control);
  const std::string text = spec && ports.isEditOrMemo(control) ? framework::FieldToken(framework::ProfessionalPrefixes(), *spec) : std::string();
  ports.clipboard = text;
  if (ports.setClipboardText) ports.setClipboardText(text);
}

// The navigation scope comes first because it must cover both the page change and the focus move;
// it ends when the method returns.
void ProfessionalKeyboard::PayerIds(bool primary) {
  framework::NavigationScope navigating(ports.ctx.guards.navigating);
  if (ports.ctx.view.currentPage("PageControl1") != form::kPayerPage) ports.ctx.view.showPage(form::kPayerPage);
  ports.ctx.view.setFocus(primary ? "PayerID1" : "PayerID2");
}

// The return point is saved before the page changes, while control is still where the user stands.
void ProfessionalKeyboard::LineNote(std::string_view control) {
  if (ports.saveReturnTabStop) ports.saveReturnTabStop(form::kLinesPage, "tabLineDetail", control);
  framework::NavigationScope navigating(ports.ctx.guards.navigating);
  ports.ctx.view.showPage("tabLineDetailExt3");
  ports.ctx.view.setFocus("LineNoteType");
}

// An unset useListTable hook counts as no list table. Once the grant is given this turns false for
// the context, so the key does not ask a second time.
bool ProfessionalKeyboard::ModifyTransmittedAllowed() const {
  const bool readOnly = ports.form.readOnly ? ports.form.readOnly() : ports.ctx.readOnly;
  const bool listTable = ports.form.useListTable && ports.form.useListTable();
  return ports.core.settings.Allow1500ForcedClaimUpdates && readOnly && !listTable &&
         core::HasSessionRight(ports.core, core::kRightModifyProfessionalClaims) && !ports.ctx.modifyTransmittedGranted;
}

// Does not test ModifyTransmittedAllowed itself: the table entry does, and a direct caller must.
// Any answer but OK leaves the claim's state as it was.
void ProfessionalKeyboard::ModifyTransmittedClaim() {
  if (ports.ui.confirm(kModifyTransmittedPrompt, platform::MessageKind::warning, platform::kOkCancel,
                       platform::Button::ok) != platform::ModalResult::ok)
    return;
  form::ProfessionalFormContext& ctx = ports.ctx;
  // This flag is what editable() and ModifyTransmittedAllowed read; the document's gate has to be
  // told separately.
  ctx.modifyTransmittedGranted = true;
  ctx.document.gate.GrantModifyTransmitted();
  if (ports.form.setDataControlsReadOnly) ports.form.setDataControlsReadOnly(false);
  if (ports.form.setCobFramesReadOnly) ports.form.setCobFramesReadOnly(false);
  if (ctx.hooks.setDmeFrameReadOnly) ctx.hooks.setDmeFrameReadOnly(false);
  // Must follow the general unlocking above, which could otherwise open these controls again.
  for (std::string_view name : kKeptReadOnly) ctx.view.setReadOnly(name, true);
  if (ctx.view.hasControl("CmnCertType")) ctx.view.setReadOnly("CmnCertType", true);
  // From here LostLookup is true for these edits, so F2 and the wrapped runFieldLookup hook both
  // pass them over.
  for (const char* name : {"PatLName", "PatFName", "PatMI"}) sharedMenu_.insert(name);
  ctx.view.setValue("lblErrorMessage", "Modifying transmitted claim ...");
  ctx.view.setVisible("BtnSave", true);
  ctx.view.setVisible("BtnRecalculate", ports.core.settings.Show1500ClaimLineRecalcButton);
  ctx.view.setVisible("BtnShowPaymentHistory", false);
}

}  // namespace claims::professional::keyboard
