#include "claims/institutional/lookups/lookup_registration.h"

#include <string>

namespace claims::institutional::lookups {
namespace {

using framework::ControlEvent;

template <class F>
void OnEach(framework::HandlerBinder& binder, const char* stem, int from, int to, ControlEvent event, F handler) {
  for (int i = from; i <= to; ++i) binder.Attach(stem + std::to_string(i), event, handler);
}

}  // namespace

void RegisterInstitutionalLookups(InstitutionalLookupHandlers& h) {
  form::InstitutionalFormContext& context = h.host.context;
  context.hooks.runFieldLookup = [&h](std::string_view control) { h.lookup.RunFieldLookup(std::string(control)); };
  context.hooks.autoFillUniqueProvider = [&h](int slot) { return h.lookup.AutoFillUniqueProvider(slot + 1); };

  framework::HandlerBinder& b = context.handlers;
  CodeRowHandlers& rows = h.codeRows;
  auto own = [](auto method, auto& object) {
    return [method, &object](std::string_view control) { (object.*method)(std::string(control)); };
  };
  b.Attach("CondCode10", ControlEvent::Exit, own(&CodeRowHandlers::CondCode10Exit, rows));
  b.Attach("OccDate8", ControlEvent::Exit, own(&CodeRowHandlers::OccDate8Exit, rows));
  b.Attach("SpanThru4", ControlEvent::Exit, own(&CodeRowHandlers::SpanThru4Exit, rows));
  for (const char* last : {"CondCode16", "OccDate16", "SpanThru8", "SpanThru9", "SpanThru10"})
    b.Attach(last, ControlEvent::Exit, own(&CodeRowHandlers::AdditionalCOSVLastFieldExit, rows));
  OnEach(b, "ValueAmt", 1, 16, ControlEvent::Enter, own(&CodeRowHandlers::ValueAmtEnter, rows));
  OnEach(b, "ValueAmt", 1, 16, ControlEvent::Exit, own(&CodeRowHandlers::ValueAmtExit, rows));

  DiagnosisHandlers& d = h.diagnoses;
  std::vector<std::string> codes{"PDiag", "AdmitDiag", "PProc"};
  for (int i = 1; i <= 24; ++i) codes.push_back("ODiag" + std::to_string(i));
  for (int i = 1; i <= 24; ++i) codes.push_back("OProc" + std::to_string(i));
  for (int i = 1; i <= 3; ++i) codes.push_back("RVDiag" + std::to_string(i));
  for (int i = 1; i <= 12; ++i) codes.push_back("ECode" + std::to_string(i));
  for (const std::string& c : codes) {
    b.Attach(c, ControlEvent::Enter, own(&DiagnosisHandlers::DiagProcEnter, d));
    b.Attach(c, ControlEvent::Change, own(&DiagnosisHandlers::DiagProcChange, d));
  }
  auto check = own(&DiagnosisHandlers::DiagProcIcdCheckExit, d);
  b.Attach("AdmitDiag", ControlEvent::Exit, check);
  b.Attach("PProc", ControlEvent::Exit, check);
  OnEach(b, "RVDiag", 1, 3, ControlEvent::Exit, check);
  OnEach(b, "OProc", 1, 24, ControlEvent::Exit, check);
  auto cleanup = own(&DiagnosisHandlers::CleanupDiagnosisExit, d);
  b.Attach("PDiag", ControlEvent::Exit, cleanup);
  for (int i = 1; i <= 24; ++i)
    if (i != 17) b.Attach("ODiag" + std::to_string(i), ControlEvent::Exit, cleanup);
  for (int i = 1; i <= 12; ++i)
    if (i != 3) b.Attach("ECode" + std::to_string(i), ControlEvent::Exit, cleanup);
  b.Attach("ODiag17", ControlEvent::Exit, own(&DiagnosisHandlers::ODiag17Exit, d));
  b.Attach("ECode3", ControlEvent::Exit, own(&DiagnosisHandlers::ECode3Exit, d));
  b.Attach("OProcDate5", ControlEvent::Exit, own(&DiagnosisHandlers::OProcDate5Exit, d));
  b.Attach("ScrollBoxDiagnosis", ControlEvent::Click, [&d](std::string_view) { d.ScrollBoxDiagnosisClick(); });
  b.Attach("ScrollBoxDiagnosis2", ControlEvent::Click, [&d](std::string_view) { d.ScrollBoxDiagnosis2Click(); });
}

}  // namespace claims::institutional::lookups
