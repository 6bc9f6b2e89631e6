#include "attachments/plan_of_care/qt/poc_form_qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <exception>
#include <utility>

#include "attachments/plan_of_care/form/poc_entry_points.h"
#include "attachments/plan_of_care/qt/treat_code_list_form.h"
#include "claims/framework/qt/window_host.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/forms/edit_error_list.h"
#include "platform/interaction/interaction.h"
#include "reference/codes/icd/icd_forms.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "reference/parties/physicians/physician_forms.h"

namespace attachments::plan_of_care::qt {

namespace fw = claims::framework;
using form::PocLookupRequest;

namespace {
constexpr int kFlashMs = 500;
}  // namespace

class TfrmPlanOfCareUB92::Logic : public form::PlanOfCareForm {
 public:
  Logic(TfrmPlanOfCareUB92& window, core::Core& core, platform::UserInteraction& ui)
      : PlanOfCareForm(core, ui, *window.view_, *window.panel_), window_(window) {}

 protected:
  void RunModal() override { fw::qt::RunModalInWorkArea(window_); }
  void CloseWindow() override { fw::qt::EndModal(window_, window_.closing_); }

 private:
  TfrmPlanOfCareUB92& window_;
};

TfrmPlanOfCareUB92::TfrmPlanOfCareUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromUtf8(form::kFormName.data(), static_cast<int>(form::kFormName.size())));
  setWindowTitle(QString::fromUtf8(form::kFormCaption));
  setProperty("HelpContext", HelpContext);
  const fw::ControlTable& table = form::PlanOfCareControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table, {form::PlanOfCarePrefixes(), "BCPOC", fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<fw::qt::QtFormView>(*this, std::move(built));
  FrameBoxes();
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), "cbmPocUB92");
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  flashPopupTimer_ = new QTimer(this);
  flashPopupTimer_->setObjectName(QStringLiteral("FlashPopupTimer"));
  flashPopupTimer_->setInterval(kFlashMs);
  flashErrorTimer_ = new QTimer(this);
  flashErrorTimer_->setObjectName(QStringLiteral("FlashErrorTimer"));
  flashErrorTimer_->setInterval(kFlashMs);
  logic_ = std::make_unique<Logic>(*this, core, interaction);
  validation_ = std::make_unique<validation::PocValidation>(*logic_);
  validation_->shouldAutoTab = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    return w && core::gui::ShouldAutoTab(w);
  };
  connect(flashPopupTimer_, &QTimer::timeout, this, [this] { logic_->FlashPopupTimerTimer(); });
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { logic_->FlashErrorTimerTimer(); });
  AttachPopups(core);
  ConnectControls();
  ConnectPorts();
  if (auto* save = qobject_cast<QPushButton*>(view_->widget("BtnSave")); save && core.settings.EnterKeySavesClaim)
    save->setDefault(true);
  if (auto* audit = view_->widget("BtnAudit")) audit->setToolTip(QStringLiteral("Audit Information"));
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  if (!core.settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  resize(1100, 700);
}

TfrmPlanOfCareUB92::~TfrmPlanOfCareUB92() {
  flashPopupTimer_->stop();
  flashErrorTimer_->stop();
  core::gui::FreeLookupPopupMenus(this);
  validation_.reset();
  logic_.reset();
  focus_.reset();
}

form::PlanOfCareForm& TfrmPlanOfCareUB92::logic() { return *logic_; }

// The pages' panels scroll inside their scroll boxes; a captioned panel is a group box.
void TfrmPlanOfCareUB92::FrameBoxes() {
  for (const fw::ControlSpec& spec : form::PlanOfCareControls().controls()) {
    if (spec.cls != fw::ControlClass::Panel) continue;
    QWidget* panel = view_->widget(spec.name);
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    const int index = grid ? grid->indexOf(panel) : -1;
    if (index < 0) continue;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    if (spec.name.rfind("ScrollBox", 0) == 0) {
      auto* area = new QScrollArea;
      area->setObjectName(QString::fromStdString(spec.name) + QStringLiteral("Area"));
      area->setWidgetResizable(true);
      area->setFrameShape(QFrame::NoFrame);
      grid->removeWidget(panel);
      if (auto* inner = qobject_cast<QGridLayout*>(panel->layout())) inner->setRowStretch(inner->rowCount(), 1);
      area->setWidget(panel);
      grid->addWidget(area, row, column, rows, columns);
    } else if (!spec.caption.empty()) {
      auto* box = new QGroupBox(QString::fromStdString(spec.caption));
      box->setObjectName(QString::fromStdString(spec.name) + QStringLiteral("Box"));
      grid->removeWidget(panel);
      auto* inside = new QGridLayout(box);
      inside->setContentsMargins(4, 4, 4, 4);
      inside->addWidget(panel, 0, 0);
      grid->addWidget(box, row, column, rows, columns);
    }
  }
}

void TfrmPlanOfCareUB92::AttachPopups(core::Core& core) {
  auto pick = [this](QWidget* control, const std::string& caption) {
    logic_->LookupListItemClick(control->objectName().toStdString(), caption);
  };
  auto popup = [this](QWidget* control, QMenu* menu, const QPoint& at) {
    if (!logic_->PopupAllowed(control->objectName().toStdString()) || !control->isVisible() || !control->isEnabled())
      return;
    control->setFocus();
    if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
  };
  try {
    core::gui::AttachLookupLists(this, objectName().toStdString(), core::kMainDataBaseName,
                                 core::forms::SharedLookupDatabaseName(core::IsClientInstall(core)), popup, pick);
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  popupEventHook_ = new QMenu(this);
  popupEventHook_->setObjectName(QStringLiteral("PopupEventHook"));
  for (const fw::ControlSpec& spec : form::PlanOfCareControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w || core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) == 0) continue;
    core::gui::SetPopupMenu(w, popupEventHook_);
    const std::string name = spec.name;
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w, name](const QPoint&) {
      if (!w->isVisible() || !w->isEnabled()) return;
      logic_->PopupEventHookPopup(name);
    });
  }
}

void TfrmPlanOfCareUB92::ConnectControls() {
  for (const fw::ControlSpec& spec : form::PlanOfCareControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if (fw::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Enter); },
                          [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Exit); });
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Change); });
      if (auto* c = qobject_cast<QCheckBox*>(w))
        connect(c, &QCheckBox::clicked, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Click); });
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      b->setAutoDefault(false);
      if (spec.name.find("Lines") != std::string::npos) b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QPushButton::clicked, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Click); });
    }
  }
  if (auto* pages = qobject_cast<QTabWidget*>(view_->widget(form::kPageControl))) {
    auto clicked = std::make_shared<bool>(false);
    connect(pages->tabBar(), &QTabBar::tabBarClicked, this, [this, pages, clicked](int index) {
      if (index < 0 || index == pages->currentIndex()) return;
      logic_->PageControl1Changing();
      *clicked = true;
    });
    connect(pages, &QTabWidget::currentChanged, this, [this, clicked](int) {
      if (std::exchange(*clicked, false)) logic_->PageControl1Change();
    });
  }
  focus_->events().setKeyPreview(true);
  focus_->events().setOnKeyDown([this](QKeyEvent& e) { return logic_->FormShortCut(fw::qt::FormKeyOf(e)); });
}

namespace {

// The reference dialogs of each lookup kind; the value the control takes.
// The key of the chosen entry: PCN, provider record sequence, UPIN, or the
// ICD code behind its set's indicator.
std::string RunLookup(const PocLookupRequest& r, bool icd10) {
  namespace parties = reference::parties;
  switch (r.kind) {
    case form::lkPatientPcn:
    case form::lkPatientName: {
      parties::TPatientSelectionOptions o;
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
      if (r.providerRecord == 0) o.StartKey = r.start;
      parties::TProviderSelection p;
      if (!parties::SelectProviderUB92(o, p) || !p.Found) return {};
      return std::to_string(p.RecSeq);
    }
    case form::lkDiagnosis:
    case form::lkProcedure: {
      reference::codes::TICDSelectionOptions o;
      o.Version = !icd10 ? 1 : r.codeSet == 2 ? 2 : 1;
      o.CodeType = r.kind == form::lkProcedure ? 1 : 0;
      o.StartCode = r.start;
      std::uint8_t version = o.Version;
      std::string code;
      reference::codes::SelectICDCode(o, version, code);
      if (code.empty()) return {};
      return (version == 1 ? "9" : "0") + code;
    }
    case form::lkPhysicianId:
    case form::lkPhysicianName: {
      parties::TUPINSelectionOptions o;
      o.SortKind = r.kind == form::lkPhysicianId ? 0 : 1;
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
  p.setClipboardText = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  p.showOwnPopup = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
    if (!menu || menu == core::gui::EditPopupMenu() || menu == popupEventHook_ || menu->isEmpty()) return false;
    menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
    return true;
  };
  p.ownPopupControls = [this] {
    std::vector<std::string> out;
    for (const auto& [name, w] : view_->built().controls)
      if (QMenu* m = core::gui::PopupMenuOf(w); m && m != core::gui::EditPopupMenu()) out.push_back(name);
    return out;
  };
  p.runPopupTimer = [this](bool on) { on ? flashPopupTimer_->start() : flashPopupTimer_->stop(); };
  p.runErrorTimer = [this](bool on) { on ? flashErrorTimer_->start() : flashErrorTimer_->stop(); };
  p.showAudit = [this](const std::string& user, double added, double changed) {
    core::gui::ShowAuditInformation(user, added, changed, this);
  };
  p.postClose = [this] { QTimer::singleShot(0, this, [this] { logic_->Close(); }); };
  p.controlBox = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (!w) return fw::ControlBox{};
    const QPoint at = w->mapTo(this, QPoint(0, 0));
    return fw::ControlBox{at.x(), at.y(), w->width(), w->height()};
  };
  p.lookup = [this](const PocLookupRequest& r) {
    return RunLookup(r, logic_->header() && core::core().settings.EnableIcd10CodeSupport);
  };
  p.selectTreatmentCode = [](const TPocTreatCodeSelectOptions& options) {
    std::string code;
    SelectPocTreatmentCode(options, code);
    return code;
  };
  p.showEditErrorList = [this](edits::TEditValidationList& list) { return edits::ShowEditErrorList(list, this); };
}

void TfrmPlanOfCareUB92::closeEvent(QCloseEvent* event) { fw::qt::CloseByForm(*event, closing_, *logic_); }

void TfrmPlanOfCareUB92::reject() {
  // Escape is the form's key (it stops the flashing), not a close.
}

form::MadePocForm MakePlanOfCareForm() {
  auto host = std::make_unique<fw::qt::WindowHost<TfrmPlanOfCareUB92>>(core::core(), platform::currentInteraction());
  form::PlanOfCareForm* logic = &host->window().logic();
  return {std::move(host), logic};
}

void InstallPlanOfCareForm() { form::SetPlanOfCareFormFactory([] { return MakePlanOfCareForm(); }); }

}  // namespace attachments::plan_of_care::qt
