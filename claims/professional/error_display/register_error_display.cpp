#include "claims/professional/error_display/register_error_display.h"

#include <map>
#include <set>

#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/error_display/shown_rows.h"
#include "claims/professional/error_display/surrogate_targets.h"
#include "core/core_state.h"
#include "claims/professional/form/row_paging.h"

namespace claims::professional::error_display {

std::string ProfessionalContainerOf(const framework::ControlSpec& control) {
  static const std::pair<std::string_view, std::string_view> kPanels[] = {
      {"tabPatient", "ScrollBoxPatient"},         {"tabPayer", "ScrollBoxPayer"},
      {"tabLineDetailExt", "grpLineDetails"},     {"tabLineDetailExt2", "grpLineExtMiscInfo"},
      {"tabLineDetailExt3", "grpLineExtMiscInfo2"}, {"tabLineLocalFields", "grpLineLocalFields"},
      {"tabAttachAMB", "ScrollBoxAttachAMB"},     {"tabAttachCLI", "ScrollBoxAttachCLI"},
      {"tabAttachPOD", "ScrollBoxAttachPOD"},     {"tabAttachCHI", "ScrollBoxAttachCHI"},
      {"tabAttachMAM", "ScrollBoxAttachMAM"},     {"tabAttachEPO", "ScrollBoxAttachEPO"},
      {"tabAttachLPT", "ScrollBoxAttachLPT"},     {"tabAttachDEN", "ScrollBoxAttachDEN"},
  };
  for (const auto& [page, panel] : kPanels)
    if (control.parent == page) return std::string(panel);
  // A payer frame's panels by their name in the frame.
  return std::string(cobframes::CobFrameLocalName(control.parent));
}

namespace {

void SetUp(ProfessionalErrorDisplay& display, form::ProfessionalFormContext& context) {
  form::ProfessionalFormContext* c = &context;
  display.copy = &context.copy();
  display.hooks.cobActive = [c] { return c->cobActive; };
  display.hooks.cobSeen = [c] { return c->cobEverActive; };
  display.hooks.containerOf = ProfessionalContainerOf;
  // The COB frames' controls belong to their frames: an entry there is
  // painted and gone to while COB entry shows them.
  display.hooks.frameOf = [](const framework::ControlSpec& spec) {
    static const std::set<std::string, std::less<>> lineFrame = [] {
      std::set<std::string, std::less<>> names;
      for (const framework::ControlSpec& c : cobframes::CobLineFrameDesign()) names.insert(c.name);
      return names;
    }();
    switch (cobframes::CobPayerOfControl(spec.name)) {
      case 1:
        return framework::kCobPayerFrame1;
      case 2:
        return framework::kCobPayerFrame2;
      default:
        return lineFrame.count(spec.name) ? framework::kCobLineFrame : framework::kFormFrame;
    }
  };
  // The paged groups the form's row paging keeps; the other groups show
  // their first row until their units answer for them.
  display.hooks.rows.first = [c](std::string_view group) -> int {
    const form::RowPaging* p = c->paging;
    if (!p) return 0;
    if (group == kLines) return p->lineTop();
    if (group == kSvd) return p->svdTop();
    if (group == kSvdCas) return p->svdCasTop();
    for (int payer : {1, 2}) {
      if (group == PayerCasGroup(payer)) return p->payerCasTop(payer);
      if (group == PayerMoaGroup(payer)) return p->payerMoaTop(payer);
    }
    return 0;
  };
  display.hooks.rows.current = [c](std::string_view group) -> int {
    const form::RowPaging* p = c->paging;
    if (group == kLines) return p ? p->currentLine() : c->document.currentLine;
    if (group == kSvd) return p ? p->currentSvd() : c->document.currentSvd;
    if (group == kSvdCas) return p ? p->currentSvdCas() : framework::kNoCurrentRow;
    return 0;
  };
  display.hooks.page = [c](std::string_view group, int top) {
    form::RowPaging* p = c->paging;
    if (!p) return;
    if (group == kLines) return p->ShowLinePage(top);
    if (group == kSvd) return p->ShowLineSvdPage(p->currentLine(), top);
    if (group == kSvdCas) return p->ShowLineSvdCasPage(p->currentLine(), p->currentSvd(), top);
    for (int payer : {1, 2}) {
      if (group == PayerCasGroup(payer)) return p->ShowPayerCasPage(payer, top);
      if (group == PayerMoaGroup(payer)) return p->ShowPayerMoaPage(payer, top);
    }
  };
  display.hooks.select = [c](std::string_view group, int row) {
    form::RowPaging* p = c->paging;
    if (!p) return;
    if (group == kLines) return p->SelectServiceLine(row);
    if (group == kSvd) return p->SelectLineSvdRow(p->currentLine(), row, true);
    if (group == kSvdCas) return p->SelectLineSvdCasRow(p->currentLine(), p->currentSvd(), true, row);
  };
  display.hooks.setLastLineControl = [c](std::string_view control) {
    if (c->paging) c->paging->lastLineControl = std::string(control);
  };
  // The row checks Tab-to-error runs first: the exit handlers the units
  // attached to the control.
  display.hooks.runExit = [c](std::string_view, std::string_view control) {
    c->handlers.Run(control, framework::ControlEvent::Exit);
  };
  display.Attach();
  ProfessionalErrorDisplay* d = &display;
  display.errorListButton.autoDisplay = context.document.core().settings.EnableClaimEditErrorAutoDisplay;
  display.errorListButton.reveal = [d](std::size_t entry) { return d->ShowErrorEntryControl(d->list()[entry]); };
  const auto click = [d, c](bool byUser) {
    claims::error_display::ErrorListButtonClick(d->errorListButton, byUser, d->presenter(), c->view, d->list(),
                                                c->guards);
  };
  // The form's button and the save share the hook; the save's call shows
  // the window only when the site asks for it.
  context.hooks.showErrorList = click;
  // Whoever records an entry by control alone still lands a surrogate's on
  // its group's control.
  context.hooks.errorTarget = [](std::string_view control) {
    const SurrogateSpec* s = FindProfessionalSurrogate(control);
    return std::string(s ? s->target : control);
  };
}

}  // namespace

std::shared_ptr<ProfessionalErrorDisplay> RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                                          const framework::ControlTable& table,
                                                                          edits::TEditValidationList& list) {
  if (!context.errors) return nullptr;
  auto display =
      std::make_shared<ProfessionalErrorDisplay>(context.view, table, list, *context.errors, context.guards);
  SetUp(*display, context);
  // The context keeps the display for its life: its binder never lets a
  // handler go, and no control has the empty name.
  context.handlers.Attach("", framework::ControlEvent::Enter, [display](std::string_view) {});
  return display;
}

namespace {

// What a form without a presenter gets: the presenter and the display,
// over the form's list and references or over their own.
struct OwnedDisplay {
  OwnedDisplay(form::ProfessionalFormContext& context, const framework::ControlTable& table,
               edits::TEditValidationList* formList, framework::ControlRefs* formRefs)
      : presenter(context.view, table, formRefs ? *formRefs : refs, formList ? *formList : list),
        display(context.view, table, formList ? *formList : list, presenter, context.guards) {}
  framework::ControlRefs refs;
  edits::TEditValidationList list;
  framework::ErrorPresenter presenter;
  ProfessionalErrorDisplay display;
};

// The display each form's context keeps, while it keeps it.
std::map<const form::ProfessionalFormContext*, std::weak_ptr<OwnedDisplay>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::weak_ptr<OwnedDisplay>> displays;
  return displays;
}

ProfessionalErrorDisplay* Own(form::ProfessionalFormContext& context, const framework::ControlTable& table,
                              edits::TEditValidationList* list, framework::ControlRefs* refs) {
  if (std::shared_ptr<OwnedDisplay> existing = Registered()[&context].lock()) return &existing->display;
  auto owned = std::make_shared<OwnedDisplay>(context, table, list, refs);
  Registered()[&context] = owned;
  context.errors = &owned->presenter;
  SetUp(owned->display, context);
  owned->presenter.LoadSettings(context.document.core());
  // The context keeps them for its life: its binder holds every handler
  // attached and never lets one go; no control has the empty name.
  context.handlers.Attach("", framework::ControlEvent::Enter, [owned](std::string_view) {});
  return &owned->display;
}

}  // namespace

ProfessionalErrorDisplay* RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                          const framework::ControlTable& table) {
  return Own(context, table, nullptr, nullptr);
}

ProfessionalErrorDisplay* RegisterProfessionalErrorDisplay(form::ProfessionalFormContext& context,
                                                          const framework::ControlTable& table,
                                                          edits::TEditValidationList& list,
                                                          framework::ControlRefs& refs) {
  return Own(context, table, &list, &refs);
}

}  // namespace claims::professional::error_display
