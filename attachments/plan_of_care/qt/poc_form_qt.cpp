/*
 * Builds the plan of care window from its control table and ties it to the form logic in both
 * directions. The constructor makes the widgets, view, header panel and focus helper first, then
 * the logic that works on them, then the validation that works on the logic. User actions reach
 * the logic through AttachPopups and ConnectControls, while its requests for popups, control
 * positions and reference dialogs come back through the ports set in ConnectPorts.
 * MakePlanOfCareForm wraps the window in a host, and InstallPlanOfCareForm registers that maker as
 * the factory.
 */
#include "attachments/plan_of_care/qt/poc_form_qt.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <utility>

#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/qt/treat_code_list_form.h"
#include "claims/framework/qt/window_host.h"
#include "core/core_state.h"
#include "core/gui/lookup_menus.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/physicians/physician_forms.h"

namespace attachments::plan_of_care::qt {

namespace fw = claims::framework;
using form::PocLookupRequest;

TfrmPlanOfCareUB92::TfrmPlanOfCareUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent)
    : DocumentWindow(parent) {
  setObjectName(QString::fromUtf8(form::kFormName.data(), static_cast<int>(form::kFormName.size())));
  setWindowTitle(QString::fromUtf8(form::kFormCaption));
  setProperty("HelpContext", HelpContext);
  const fw::ControlTable& table = form::PlanOfCareControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table, {form::PlanOfCarePrefixes(), "BCPOC", fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  // The view takes the built widgets over by move, so later steps reach them through
  // view_->built() and not through the local.
  view_ = std::make_unique<fw::qt::QtFormView>(*this, std::move(built));
  FramePanels(table, *view_);
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), "cbmPocUB92");
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  // The logic is given the view and the panel by reference, so both must exist before it and
  // outlive it.
  logic_ = std::make_unique<fw::qt::WindowedForm<form::PlanOfCareForm>>(*this, closing_, core, interaction, *view_,
                                                                        *panel_);
  AttachForm(*logic_);
  validation_ = std::make_unique<validation::PocValidation>(*logic_);
  AttachPopups(core);
  ConnectControls();
  ConnectPorts();
  // Copied only after ConnectPorts, so that the validation gets the port as it stands once the
  // ports are filled.
  validation_->shouldAutoTab = logic_->ports().shouldAutoTab;
  if (auto* audit = view_->widget("BtnAudit")) audit->setToolTip(QStringLiteral("Audit Information"));
  FinishWindow(core.settings, *view_);
  resize(1100, 700);
}

// Teardown runs from the users to the used: timers stop first, the lookup menus go while their
// widgets still exist, and the validation goes before the logic it refers to. The panel and the
// view are left to the member destructors, which run after this body.
TfrmPlanOfCareUB92::~TfrmPlanOfCareUB92() {
  StopTimers();
  core::gui::FreeLookupPopupMenus(this);
  validation_.reset();
  logic_.reset();
  focus_.reset();
}

form::PlanOfCareForm& TfrmPlanOfCareUB92::logic() { return *logic_; }

void TfrmPlanOfCareUB92::AttachPopups(core::Core& core) {
  auto pick = [this](QWidget* control, const std::string& caption) {
    logic_->LookupListItemClick(control->objectName().toStdString(), caption);
  };
  auto popup = [this](QWidget* control, QMenu* menu, const QPoint& at) {
    if (logic_->PopupAllowed(control->objectName().toStdString())) fw::qt::PopupOnReachableControl(control, menu, at);
  };
  AttachSiteLookupLists(core, popup, pick);
  // The menu is kept so that the showOwnPopup port can tell this shared hook from a menu of the
  // control's own.
  popupEventHook_ = HookLookupKinds(form::PlanOfCareControls(), *view_, false, [this](QWidget* w, const std::string& name) {
    if (!w->isVisible() || !w->isEnabled()) return;
    logic_->PopupEventHookPopup(name);
  });
}

void TfrmPlanOfCareUB92::ConnectControls() {
  const fw::ControlTable& table = form::PlanOfCareControls();
  ConnectControlEvents(table, *view_, *focus_, false);
  for (const fw::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    const std::string name = spec.name;
    // A name without a widget casts to null and is skipped. The signal is clicked and not toggled,
    // so a check box set by code raises no Click in the logic. The push buttons with "Lines" in
    // their names refuse the focus, so that pressing one leaves it in the field being edited.
    if (auto* c = qobject_cast<QCheckBox*>(w); c && fw::IsDataClass(spec.cls))
      connect(c, &QCheckBox::clicked, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Click); });
    else if (auto* b = qobject_cast<QPushButton*>(w); b && spec.name.find("Lines") != std::string::npos)
      b->setFocusPolicy(Qt::NoFocus);
  }
  ConnectPageClicks(qobject_cast<QTabWidget*>(view_->widget(form::kPageControl)),
                    [this] { logic_->PageControl1Changing(); }, [this] { logic_->PageControl1Change(); });
}

namespace {

// The reference dialogs of each lookup kind; the value the control takes.
// The key of the chosen entry: PCN, provider record sequence, UPIN, or the
// ICD code behind its set's indicator.
std::string RunLookup(const PocLookupRequest& r, bool icd10) {
  namespace parties = reference::parties;
  // An empty string means that nothing was chosen, for each kind and for an unknown one.
  switch (r.kind) {
    case form::lkPatientPcn:
    case form::lkPatientName: {
      parties::TPatientSelectionOptions o;
      // Both patient kinds return the PCN; the kind only decides the order in which the list is
      // shown.
      o.SortOrder = r.kind == form::lkPatientPcn ? 1 : 0;
      o.StartPCN = r.start;
      parties::TPatientSelection p;
      if (!parties::SelectPatient(true, o, p) || !p.Found) return {};
      return p.PCN;
    }
    case form::lkProvider: {
      parties::TProviderSelectionOptions o;
      o.ReturnKind = 1;
      o.SortOrder = 1;
      o.FilterExpression = form::kProviderLookupFilter;
      o.StartRecSeq = r.providerRecord;
      // A known record sequence fixes the starting place; the typed text is used only when that
      // number is 0.
      if (r.providerRecord == 0) o.StartKey = r.start;
      parties::TProviderSelection p;
      if (!parties::SelectProviderUB92(o, p) || !p.Found) return {};
      return std::to_string(p.RecSeq);
    }
    case form::lkDiagnosis:
    case form::lkProcedure: {
      reference::codes::TICDSelectionOptions o;
      // Version 2 needs both ICD-10 support and code set 2. With support off, code set 2 still
      // opens version 1.
      o.Version = !icd10 ? 1 : r.codeSet == 2 ? 2 : 1;
      o.CodeType = r.kind == form::lkProcedure ? 1 : 0;
      o.StartCode = r.start;
      std::uint8_t version = o.Version;
      std::string code;
      reference::codes::SelectICDCode(o, version, code);
      if (code.empty()) return {};
      // The indicator follows version as it stands after the call, not the one asked for in
      // o.Version. Version 1 with code 4019 gives "94019", and version 2 with I10 gives "0I10".
      return (version == 1 ? "9" : "0") + code;
    }
    case form::lkPhysicianId:
    case form::lkPhysicianName: {
      parties::TUPINSelectionOptions o;
      o.SortKind = r.kind == form::lkPhysicianId ? 0 : 1;
      // The four parts are ID, last name, first name and middle initial, in that order. With
      // another count the dialog starts from its default options.
      if (r.physician.size() == 4) {
        o.StartID = r.physician[0];
        o.StartLastName = r.physician[1];
        o.StartFirstName = r.physician[2];
        o.StartMI = r.physician[3];
      }
      parties::TUPINSelection p;
      if (!parties::physicians::SelectPhysician(o, p) || !p.Found) return {};
      return p.UPIN;
    }
    default:
      return {};
  }
}

}  // namespace

void TfrmPlanOfCareUB92::ConnectPorts() {
  form::PocFormPorts& p = logic_->ports();
  ConnectDocumentPorts(p, *view_);
  p.showOwnPopup = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    // False for an unknown control, and also for one whose menu is the shared hook, which is not
    // its own menu.
    return w && core::gui::PopupMenuOf(w) != popupEventHook_ && fw::qt::PopupOwnLookupMenu(w);
  };
  p.controlBox = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (!w) return fw::ControlBox{};
    // The position is relative to this window, not to the widget's page or scroll box. An unknown
    // control gives a default box.
    const QPoint at = w->mapTo(this, QPoint(0, 0));
    return fw::ControlBox{at.x(), at.y(), w->width(), w->height()};
  };
  p.lookup = [this](const PocLookupRequest& r) {
    // Worked out at each lookup, so a change of the setting or of the header counts from the next
    // one on.
    return RunLookup(r, logic_->header() && core::core().settings.EnableIcd10CodeSupport);
  };
  p.selectTreatmentCode = [](const TPocTreatCodeSelectOptions& options) {
    std::string code;
    SelectPocTreatmentCode(options, code);
    return code;
  };
}

form::MadePocForm MakePlanOfCareForm() {
  auto host = std::make_unique<fw::qt::WindowHost<TfrmPlanOfCareUB92>>(core::core(), platform::currentInteraction());
  // Read before the host is moved into the result. The move hands over ownership without
  // relocating the window, so the pointer stays good as long as the host lives.
  form::PlanOfCareForm* logic = &host->window().logic();
  return {std::move(host), logic};
}

// Only the maker is registered here; a window is built when the factory is called.
void InstallPlanOfCareForm() { form::SetPlanOfCareFormFactory([] { return MakePlanOfCareForm(); }); }

}  // namespace attachments::plan_of_care::qt
