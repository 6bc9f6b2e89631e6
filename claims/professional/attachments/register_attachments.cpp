/*
 * Keeps one set of attachment units per form and wires it into that form. The sets sit in a static
 * map keyed by the form's address, and registration fills the form's hooks, the entry handlers'
 * ports and the save's hook with lambdas that hold a raw pointer to the set. Control then runs
 * from the form through a hook to the triggers, values or tabs, and on to the certificate frame
 * once that has been made. Triggers and tabs share one AttachmentState. Registration looks at
 * form.paging and the entry handlers once, so both must be in place beforehand or their links are
 * left out.
 */
#include "claims/professional/attachments/register_attachments.h"

#include <map>

#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/form/row_paging.h"
#include "claims/professional/lookups/entry_registration.h"
#include "claims/professional/save/professional_save.h"

namespace claims::professional::attachments {

namespace {

// The map is a function-local static, built on first use; a form registering at an address already
// present replaces that entry.
std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalAttachments>>& Registered() {
  static std::map<const form::ProfessionalFormContext*, std::unique_ptr<ProfessionalAttachments>> forms;
  return forms;
}

// Returns the first control in table order that is linked to the field, or the fallback name when
// none is.
std::string ControlBoundTo(const framework::ControlTable& table, std::string_view field, std::string fallback) {
  for (const framework::ControlSpec& c : table.controls())
    if (c.linkedField == field) return c.name;
  return fallback;
}

}  // namespace

// Members are built in the order the struct declares them, so state exists before triggers and
// triggers before values, which take them as arguments.
ProfessionalAttachments::ProfessionalAttachments(form::ProfessionalFormContext& f, const framework::ControlTable& t,
                                                 const core::Settings& s)
    : form(f), table(t), settings(s), triggers(f, s, state), values(f, t, s, triggers), tabs(f, state) {}

dmeframe::TFrameDmepos* ProfessionalAttachments::CreateDmeFrame() {
  if (dme) return dme.get();
  dmeframe::DmeFrameSettings s;
  s.deactivatedForms = settings.Deactivate1500CmnAttachmentList;
  s.nonUniqueForcedLookup = settings.EnableNonUniqueForcedLookup;
  s.showHints = settings.ShowClaimFormControlHints;
  dme = std::make_unique<dmeframe::TFrameDmepos>(form, table, s);
  // The window parts and the entered id go in before InitializeCmnFrame, so the frame's first
  // set-up already has them. The id is a pointer into the entry handlers' state, which must
  // outlive the frame.
  dme->window = dmeWindow;
  if (lookups::ProfessionalEntryHandlers* entry = lookups::RegisteredEntryHandlers(form))
    dme->enteredId = &entry->ports.state.enteredId;
  dme->InitializeCmnFrame(true);
  return dme.get();
}

ProfessionalAttachments* RegisteredAttachments(const form::ProfessionalFormContext& form) {
  const auto it = Registered().find(&form);
  return it == Registered().end() ? nullptr : it->second.get();
}

ProfessionalAttachments& RegisterProfessionalAttachments(form::ProfessionalFormContext& form,
                                                         const framework::ControlTable& table,
                                                         const core::Settings& settings,
                                                         save::ProfessionalClaimSave* save) {
  // The new units are complete before the assignment drops the earlier ones, so the hooks below
  // must be set anew to point at them.
  auto& slot = Registered()[&form];
  slot = std::make_unique<ProfessionalAttachments>(form, table, settings);
  ProfessionalAttachments* a = slot.get();
  form::ProfessionalFormHooks& hooks = form.hooks;

  // The hidden flag controls.
  for (const AttachmentKind& k : AttachmentKinds())
    for (std::string_view c : {k.flagControl, k.flag1Control, k.flag2Control})
      if (!c.empty()) form.view.setVisible(c, false);

  a->triggers.hospiceControl = ControlBoundTo(table, "LA_HOSPICE", "HospiceEmployed");
  a->triggers.dmeFrameExists = [a] { return a->dme != nullptr; };
  // Needs an existing frame; dmeFrameExists is there to be asked first.
  a->triggers.reinitializeDmeFrame = [a] { a->dme->InitializeCmnFrame(false); };
  // The form remembers that its frame exists and calls createDmeFrame.
  a->triggers.createDmeFrame = [&form, a] {
    if (form.document.createDmeFrame) form.document.createDmeFrame();
    // Steps in when the form has no callback or the callback made no frame.
    if (!a->dme) a->CreateDmeFrame();
  };
  a->triggers.repaintTabs = [a] { a->tabs.Repaint(); };
  a->values.dmeFrame = [a] { return a->dme.get(); };
  a->values.createDmeFrame = [a] {
    a->triggers.createDmeFrame();
    return a->dme.get();
  };
  if (form.paging) {
    form::RowPaging* paging = form.paging;
    a->tabs.currentLine = [paging] { return paging->currentLine(); };
    a->tabs.selectServiceLine = [paging](int line) { paging->SelectServiceLine(line); };
  }
  a->tabs.showCmnFirstPage = [a, &form] {
    if (!a->dme) return;
    framework::PageSwitchScope switching(form.guards.switchingPage);
    form.view.showPage(dmeframe::kGeneralPage);
  };

  hooks.evaluateAttachmentTriggers = [a](int line) { a->triggers.EvaluateAttachmentTriggers(line); };
  hooks.showLineAttachments = [a](int line, bool store) { a->values.ShowLineAttachments(line, store); };
  hooks.showLineAttachmentFlags = [a](int line, bool compare) { a->triggers.ShowLineAttachmentFlags(line, compare); };
  hooks.copyLineAttachment = [a](int kind, int from, int to) { a->values.CopyLineAttachment(kind, from, to); };
  hooks.autoFillCertificationNumbers = [a](int line) { a->values.AutoFillCertificationNumbers(line); };
  hooks.isClaimLevelAttachmentTriggered = [a](int kind, int line) {
    return a->values.IsClaimLevelAttachmentTriggered(kind, line);
  };
  // Resets the state in place, because triggers and tabs were built on this same object.
  hooks.forgetAttachmentTabs = [a] { a->state = {}; };
  hooks.linePagesChanging = [a] { a->tabs.PageControlLinesChanging(); };
  hooks.linePagesChange = [a] { a->tabs.PageControlLinesChange(); };
  hooks.createDmeFrame = [a] { a->CreateDmeFrame(); };
  hooks.setDmeFrameReadOnly = [a](bool readOnly) {
    if (a->dme) a->dme->SetDataControlsReadOnly(readOnly);
  };
  hooks.resetDmeFrame = [a] {
    if (a->dme) a->dme->ClearFrameEdits();
  };
  hooks.releaseDmeFrame = [a] {
    if (a->dme) a->dme->ReleaseCmnFrame();
  };

  if (lookups::ProfessionalEntryHandlers* entry = lookups::RegisteredEntryHandlers(form)) {
    lines::EntryPorts& p = entry->ports;
    a->values.retrieveProvider = p.reads.retrieveProvider;
    p.autoFillCertificationNumbers = [a](int line) { a->values.AutoFillCertificationNumbers(line); };
    p.setLineIndicators = [a](int line) {
      a->triggers.SetPurchasedServiceIndicator(line);
      a->triggers.SetHospiceEmployedIndicator(line);
    };
    // A certification lookup on a claim-level page reads for the first line with data it selects.
    entry->lookup.certificationLine = [a, &form](std::string_view control) {
      // Every control name but AttCliCertificationNo counts as mammography.
      const int kind = std::string_view(control) == "AttCliCertificationNo" ? kCli : kMam;
      if (a->state.shown[static_cast<std::size_t>(FlagSlot(kind))].Level != "C") return form.document.currentLine;
      const auto& lines = form.copy().lines;
      // With codes 99213, 99213 and 80053, where only 80053 has a claim-level CLIA trigger, the
      // answer is index 2. If no line qualifies, the current line serves.
      for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (document::LineHasData(lines[static_cast<std::size_t>(i)]) &&
            a->values.IsClaimLevelAttachmentTriggered(kind, i))
          return i;
      return form.document.currentLine;
    };
    entry->lookup.clearCertificationTyped = [a, &form](int line, int kind) {
      // A claim-level number is kept in the first line, so its typed mark is cleared at index 0
      // whichever line asked; a line-level one uses the given line.
      const int target = a->state.shown[static_cast<std::size_t>(FlagSlot(kind))].Level == "C" ? 0 : line;
      auto& lines = form.copy().lines;
      if (target < 0 || target >= static_cast<int>(lines.size())) return;
      (kind == kCli ? lines[static_cast<std::size_t>(target)].cliaTyped
                    : lines[static_cast<std::size_t>(target)].mammographyTyped) = false;
    };
    entry->providers.roles.fillCmnOrderingPhysician = [a](std::string_view control, const dmeframe::TUPINSelection& ph) {
      return a->dme && a->dme->FillOrderingPhysician(control, ph);
    };
  }
  // Asked when the save runs, so a frame made after registration is included; without a frame the
  // list is empty.
  if (save) save->hooks.certificateControls = [a] {
    return a->dme ? a->dme->CertificateControls() : std::vector<framework::ControlSpec>{};
  };
  a->values.Register(form.handlers);
  return *a;
}

}  // namespace claims::professional::attachments
