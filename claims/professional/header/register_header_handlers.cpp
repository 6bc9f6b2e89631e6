/*
 * Connects the form's control events to the payer area and the header field events. The window
 * seams are completed first, then one shared handler object is built, and the closures attached to
 * the binder and the form hooks each own a share of it. The events therefore work on the same
 * state, such as the relationship flag that both a typed change and the pick list set.
 */
#include "claims/professional/header/register_header_handlers.h"

namespace claims::professional::header {

namespace {
using framework::ControlEvent;
}  // namespace

// Built on the first call and shared by the whole process. The reference is writable, so
// installing or removing a window takes effect for forms already registered.
HeaderWindows& ProgramHeaderWindows() {
  static HeaderWindows windows;
  return windows;
}

std::shared_ptr<HeaderHandlers> RegisterProfessionalHeaderHandlers(form::ProfessionalFormContext& context,
                                                                  const framework::ControlTable& controls,
                                                                  HeaderSeams seams) {
  // The program's windows are looked up when opened: the Qt side may install them later.
  if (!seams.paymentHistoryWindow)
    seams.paymentHistoryWindow = [](const core::recordsets::RecordSetContext& tables, PaymentHistoryInfo& info) {
      // With no window installed the call does nothing and leaves the info as it came.
      if (ProgramHeaderWindows().paymentHistory) ProgramHeaderWindows().paymentHistory(tables, info);
    };
  if (!seams.auditWindow)
    seams.auditWindow = [](const std::string& user, double added, double changed) {
      if (ProgramHeaderWindows().audit) ProgramHeaderWindows().audit(user, added, changed);
    };
  // Takes the seams by move, so the defaults above must be filled in before this line.
  auto h = std::make_shared<HeaderHandlers>(context, controls, std::move(seams));
  framework::HandlerBinder& b = context.handlers;
  // Each handler holds the state it works on.
  auto bind = [&h](auto member, auto method) {
    // The member pointer selects payers or fields inside the shared object, so one helper serves
    // both classes.
    return [h, member, method](std::string_view control) { ((h.get()->*member).*method)(control); };
  };
  const auto p = &HeaderHandlers::payers;
  const auto f = &HeaderHandlers::fields;

  for (int payer = 1; payer <= 3; ++payer) {
    // Payer n has control group 20 + n, and its extended controls have group 23 + n: for payer 2
    // these are 22 and 25.
    for (const std::string& c : h->access.groupControls(20 + payer)) b.Take(c, ControlEvent::Exit, bind(p, &PayerArea::PayerOnExit));
    for (const std::string& c : h->access.groupControls(23 + payer))
      b.Take(c, ControlEvent::Exit, bind(p, &PayerArea::ExtPayerOnExit));
  }
  b.AttachRow("PayerID", ControlEvent::Enter, bind(f, &HeaderFieldEvents::PayerIDEnter));
  b.AttachRow("PayerID", ControlEvent::Change, bind(f, &HeaderFieldEvents::PayerIDChange));
  b.AttachRow("PayerName", ControlEvent::Enter, bind(f, &HeaderFieldEvents::PayerNameEnter));
  b.AttachRow("InsPatRel", ControlEvent::Enter, bind(p, &PayerArea::InsPatRelEnter));
  b.AttachRow("InsPatRel", ControlEvent::Change, bind(p, &PayerArea::InsPatRelChange));
  for (std::string_view c : kPatientControls) {
    b.Attach(c, ControlEvent::Change, bind(p, &PayerArea::PatientInfoChange));
    // PatientInfoExit performs the field exit itself, after the insured has followed the change.
    b.Take(c, ControlEvent::Exit, bind(p, &PayerArea::PatientInfoExit));
  }
  // The click methods take no control name, so they cannot go through bind.
  b.Attach("BtnAudit", ControlEvent::Click, [h](std::string_view) { h->payers.BtnAuditClick(); });
  b.Attach("BtnShowPaymentHistory", ControlEvent::Click,
           [h](std::string_view) { h->payers.BtnShowPaymentHistoryClick(); });

  b.Attach("PCN", ControlEvent::Enter, bind(f, &HeaderFieldEvents::PCNEnter));
  b.Attach("PCN", ControlEvent::Change, bind(f, &HeaderFieldEvents::PCNChange));
  b.Take("PCN", ControlEvent::Exit, bind(f, &HeaderFieldEvents::PCNExit));
  b.Attach("LOB", ControlEvent::Change, bind(f, &HeaderFieldEvents::LOBChange));
  b.Take("LOB", ControlEvent::Exit, bind(f, &HeaderFieldEvents::LOBExit));
  b.AttachRow("ProcCode", ControlEvent::Change, bind(f, &HeaderFieldEvents::ProcCodeChange));
  for (const char* stem : {"Mod1", "Mod2"}) b.AttachRow(stem, ControlEvent::Change, bind(f, &HeaderFieldEvents::ModChange));
  for (const char* c : {"Mod3", "Mod4"}) b.Attach(c, ControlEvent::Change, bind(f, &HeaderFieldEvents::ModChange));
  for (const char* c : {"BtnClearPrimaryPayer", "BtnClearSecondaryPayer", "BtnClearTertiaryPayer"})
    b.Attach(c, ControlEvent::Click, bind(f, &HeaderFieldEvents::BtnClearPayerClick));
  for (const char* c : {"PatDeathInd", "PatLegalInd", "FacilityInfoInd"}) {
    b.Attach(c, ControlEvent::Enter, bind(f, &HeaderFieldEvents::IndicatorEnter));
    b.Attach(c, ControlEvent::Change, bind(f, &HeaderFieldEvents::IndicatorChange));
  }
  b.Take("PatDeathInd", ControlEvent::Exit, bind(f, &HeaderFieldEvents::PatDeathIndExit));
  b.Take("PatLegalInd", ControlEvent::Exit, bind(f, &HeaderFieldEvents::PatLegalIndExit));
  b.Take("FacilityInfoInd", ControlEvent::Exit, bind(f, &HeaderFieldEvents::FacilityInfoIndExit));
  for (const char* c : {"PatDOD", "LegalPhone"}) b.Take(c, ControlEvent::Exit, bind(f, &HeaderFieldEvents::JumpTargetExit));

  form::ProfessionalFormHooks& hooks = context.hooks;
  hooks.applyLobLineLimit = [h](std::string_view lob) { h->fields.ApplyLobLineLimit(lob); };
  hooks.updateProviderPinFields = [h] { h->fields.UpdateProviderPinFields(); };
  // The payer number is dropped because the flag is not kept per payer; the exit that follows
  // names the payer.
  hooks.insuredRelationshipChanged = [h](int) { h->payers.InsPatRelPicked(); };
  return h;
}

}  // namespace claims::professional::header
