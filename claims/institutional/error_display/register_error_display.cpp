#include "claims/institutional/error_display/register_error_display.h"

#include <map>

#include "claims/cobframes/cob_frame.h"
#include "claims/institutional/cobframes/cob_frames.h"
#include "claims/institutional/error_display/shown_rows.h"
#include "core/core_state.h"

namespace claims::institutional::error_display {

namespace {

// The display of each form's context, while the context keeps it.
std::map<const form::InstitutionalFormContext*, std::weak_ptr<InstitutionalErrorDisplay>>& Registered() {
  static std::map<const form::InstitutionalFormContext*, std::weak_ptr<InstitutionalErrorDisplay>> displays;
  return displays;
}

}  // namespace

std::shared_ptr<InstitutionalErrorDisplay> RegisterInstitutionalErrorDisplay(form::InstitutionalFormContext& context) {
  if (!context.errors || !context.controls || !context.errorList) return nullptr;
  if (std::shared_ptr<InstitutionalErrorDisplay> existing = Registered()[&context].lock()) return existing;
  auto display = std::make_shared<InstitutionalErrorDisplay>(*context.controls, *context.errorList, *context.errors);
  document::InstitutionalDocument& doc = context.document;
  // The paperwork, note and reference-ID rows the document shows.
  ShownRows pages;
  pages.first = [&doc](std::string_view group) { return group == kLinePwk ? doc.linePaperworkTop : 0; };
  pages.current = [&doc](std::string_view group) {
    if (group == kClmPwk) return doc.claimPaperworkTop;
    if (group == kClmNote) return doc.noteTop;
    const auto& roles = document::RefIdRoles();
    for (std::size_t i = 0; i < roles.size(); ++i)
      if (group == claims::error_display::RefIdGroup(roles[i].code)) return doc.refIdTops[i];
    return 0;
  };
  display->hooks.rows = WorkingCopyRows(doc.copy, pages);
  // The COB frames' controls lie in the form's table under their frame's
  // name; their keys and shown rows are the frames'.
  display->hooks.frameOf = [](const framework::ControlSpec& c) {
    switch (cobframes::CobPayerOfControl(c.name)) {
      case 1: return framework::kCobPayerFrame1;
      case 2: return framework::kCobPayerFrame2;
      default: break;
    }
    const std::string_view parent = claims::cobframes::FrameLocalName(c.parent);
    if (parent == cobframes::kLineFrameRoot || parent == "grpLineMspInfoAnsi" || parent == "grpLineMspInfoAnsiMisc")
      return framework::kCobLineFrame;
    return framework::kFormFrame;
  };
  display->hooks.containerOf = [](const framework::ControlSpec& c) {
    const std::string_view parent = claims::cobframes::FrameLocalName(c.parent);
    if (cobframes::CobPayerOfControl(c.name) > 0 || parent == cobframes::kLineFrameRoot ||
        parent == "grpLineMspInfoAnsi" || parent == "grpLineMspInfoAnsiMisc")
      return std::string(parent);
    return InstitutionalContainerOf(c);
  };
  display->hooks.cobActive = [&doc] { return doc.cobActive; };
  display->hooks.cobSeen = [&doc] { return doc.cobUsed; };
  display->Attach();
  context.errors->LoadSettings(doc.core());
  // Whoever records an entry by control alone lands a surrogate's on the
  // control the recurring groups' table names, once that table is there.
  InstitutionalErrorDisplay* d = display.get();
  context.hooks.errorTarget = [d](std::string_view control) {
    ErrorTarget target;
    target.control = std::string(control);
    if (d->mapSurrogate) d->mapSurrogate(target);
    return target.control;
  };
  display->errorListButton.autoDisplay = doc.core().settings.EnableClaimEditErrorAutoDisplay;
  display->errorListButton.reveal = [d, &context](std::size_t entry) -> std::optional<std::string> {
    const edits::TEditValidationRecord& e = (*context.errorList)[entry];
    std::string shown = d->ShowingControl(e, context.errors->Name(e.Control));
    if (shown.empty()) return std::nullopt;
    // Its page to the front, so that it can take the focus.
    if (const framework::ControlSpec* c = context.controls->find(shown); c && !c->parent.empty()) {
      framework::PageSwitchScope switching(context.guards.switchingPage);
      context.view.showPage(c->parent);
    }
    return shown;
  };
  const auto click = [d, &context](bool byUser) {
    claims::error_display::ErrorListButtonClick(d->errorListButton, byUser, *context.errors, context.view,
                                                *context.errorList, context.guards);
  };
  context.hooks.showErrorList = [click] { click(false); };
  context.handlers.Attach("BtnErrorList", framework::ControlEvent::Click, [click](std::string_view) { click(true); });
  // The context keeps the display for its life: its binder never lets a
  // handler go, and no control has the empty name.
  context.handlers.Attach("", framework::ControlEvent::Enter, [display](std::string_view) {});
  Registered()[&context] = display;
  return display;
}

}  // namespace claims::institutional::error_display
