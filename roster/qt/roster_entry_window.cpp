#include "roster/qt/roster_entry_window.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/lookup_menu.h"
#include "core/gui/form_controls.h"
#include "core/gui/small_windows.h"
#include "reference/codes/facilities/facilities.h"
#include "reference/codes/pickers/forms/picker_dialogs.h"
#include "reference/parties/physicians/physician_forms.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/shared_tables.h"
#include "edits/forms/edit_error_list.h"
#include "reference/parties/hub/window/reference_selection.h"
#include "roster/entry/roster_entry_controls.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/qt/roster_line_grid.h"

namespace rosterbilling::qt {

namespace fw = claims::framework;
namespace fwq = claims::framework::qt;

TfrmRosterBilling1500::TfrmRosterBilling1500(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::fromLatin1(kRosterFormName));
  setWindowTitle(QString::fromLatin1(kRosterFormCaption));
  setProperty("HelpContext", kRosterHelpContext);
  const fw::ControlTable& table = RosterEntryControls();
  fwq::BuiltForm built = fwq::BuildFormWidgets(
      *this, table, {RosterPrefixes(), "BSROSTER", fwq::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<fwq::QtFormView>(*this, std::move(built));
  focus_ = std::make_unique<fwq::FormFocus>(*this);
  if (QWidget* hidden = view_->widget("grpHidden")) hidden->setVisible(false);
  flashPopupTimer_ = new QTimer(this);
  flashPopupTimer_->setObjectName(QStringLiteral("FlashPopupTimer"));
  flashPopupTimer_->setInterval(500);
  flashErrorTimer_ = new QTimer(this);
  flashErrorTimer_->setObjectName(QStringLiteral("FlashErrorTimer"));
  flashErrorTimer_->setInterval(500);
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { blink(); });
  if (QWidget* audit = view_->widget(kBtnAudit)) audit->setToolTip(QStringLiteral("Audit Information"));
  if (core::settings().EnterKeySavesClaim)
    if (auto* save = qobject_cast<QPushButton*>(view_->widget(kBtnSave))) save->setDefault(true);
}

TfrmRosterBilling1500::~TfrmRosterBilling1500() = default;

fw::FormView& TfrmRosterBilling1500::view() { return *view_; }

QWidget* TfrmRosterBilling1500::widgetOf(std::string_view name) const {
  if (QWidget* w = view_->widget(name)) return w;
  return grid_ ? grid_->control(name) : nullptr;
}

QWidget* TfrmRosterBilling1500::control(std::string_view name) const { return widgetOf(name); }

void TfrmRosterBilling1500::AttachForm(RosterEntryForm& form) {
  form_ = &form;
  grid_ = new RosterLineGrid(form, form.LinesTable(), &form.library(), form.settings());
  if (auto* page = view_->widget(kGeneralPage))
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout())) grid->addWidget(grid_, 1, 0);
  form.AttachLines(grid_->lines());
  form.controlRef = [this](std::string_view name) { return edits::EditControl(widgetOf(name)); };
  form.forcedLookup = [this](std::string_view control) { headerLookup(control); };
  form.showErrorList = [this](edits::TEditValidationList& list) {
    showErrors(list);
    startBlinking();
  };
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  if (!core::settings().ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  const QWidget* panel = view_->widget(kButtonPanel);
  for (const fw::ControlSpec& spec : RosterEntryControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if (fw::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { form_->ControlEnter(name); },
                          [this, name, panel] { form_->ControlExit(name, focus_->focusLeavingTo(panel)); });
      w->installEventFilter(this);
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] {
        if (name == kBtnSave || name == kBtnSaveWithErrors) {
          if (form_->Save(name == kBtnSaveWithErrors)) {
            stopBlinking();
            accept();
          }
        } else if (name == kBtnClose) {
          if (form_->Close()) accept();
        } else if (name == kBtnErrorList) {
          showErrors(form_->ErrorList());
        } else if (name == kBtnAudit) {
          dbaccess::TCBTable& h = form_->headerTable();
          h.Go(form_->headerRecNo());
          core::gui::ShowAuditInformation(TrimText(h.FieldAsString("R_CLERK")), h.FieldAsDate("R_ENTERED"),
                                          h.FieldAsDate("R_UPDATED"), this);
        }
      });
    }
  }
}

void TfrmRosterBilling1500::reject() {
  if (!form_ || form_->Close()) QDialog::reject();
}

bool TfrmRosterBilling1500::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && form_) {
    auto* w = qobject_cast<QWidget*>(watched);
    const fw::FormKey key = fwq::FormKeyOf(*static_cast<QKeyEvent*>(event));
    if (w && key.key == fw::vkF2 && key.shift == fw::ssNone) {
      headerLookup(w->objectName().toStdString());
      return true;
    }
    if (key.key == 'Q' && key.shift == fw::ssAlt) {
      reject();
      return true;
    }
    auto* pages = qobject_cast<QTabWidget*>(view_->widget(kMainPages));
    if (pages && key.shift == fw::ssNone && (key.key == fw::vkPrior || key.key == fw::vkNext)) {
      const int step = key.key == fw::vkNext ? 1 : pages->count() - 1;
      pages->setCurrentIndex((pages->currentIndex() + step) % pages->count());
      return true;
    }
    if (key.key == fw::vkF3 && (key.shift == fw::ssAlt || key.shift == (fw::ssCtrl | fw::ssShift)) && w) {
      // The field behind the edit, as a rule names it.
      const std::string name = w->objectName().toStdString();
      std::string text;
      if (const fw::ControlSpec* h = RosterEntryControls().find(name); h && !h->fieldName.empty())
        text = "BSROSTER->" + h->fieldName;
      else if (const int f = LineFieldOfControl(name); f >= 0)
        text = "BSROSTLN->" + std::string(LineFieldOf(f).field);
      QGuiApplication::clipboard()->setText(QString::fromStdString(text));
      return true;
    }
    if (key.key == fw::vkReturn && key.shift == fw::ssNone && !core::settings().EnterKeySavesClaim) {
      focusNextChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmRosterBilling1500::headerLookup(std::string_view control) {
  if (!form_ || form_->readOnly()) return;
  fw::FormView& v = *view_;
  if (control == "RosterPayerID") {
    reference::parties::TPayerSelectionOptions o;
    o.Professional = true;
    if (!form_->settings().allowNonMedicare) o.LobFrom = o.LobTo = "MCB";
    o.StartPayerID = TrimText(v.value("RosterPayerID"));
    o.StartLOB = TrimText(v.value("RosterPayerLOB"));
    TPayerSelection p;
    if (reference::parties::SelectReferencePayer(o, p) && p.Found) {
      form_->ControlEnter("RosterPayerID");
      v.setValue("RosterPayerLOB", TrimText(p.LOB));
      v.setValue("RosterPayerID", TrimText(p.PayerID));
      form_->ControlExit("RosterPayerID", true);
      v.setFocus("RosterProviderID");
    }
  } else if (control == "RosterProviderID") {
    const std::string lob = TrimText(v.value("RosterPayerLOB"));
    if (TrimText(v.value("RosterPayerID")).empty() || lob.empty()) {
      form_->Message("A valid Payer must be specified before performing Provider lookups.");
      return;
    }
    reference::parties::TProvider1500SelectionOptions o;
    o.LOB = lob;
    o.FilterExpression = "((P_TYPE='S').AND.(P_ROLEBILL<>'N')).OR.(P_TYPE='I')";
    o.StartText = TrimText(v.value("RosterProviderID"));
    TProvider1500Selection p;
    if (reference::parties::SelectProvider1500(o, p) && p.Found) {
      form_->ControlEnter("RosterProviderID");
      v.setValue("RosterProviderID", TrimText(p.ProviderID));
      form_->ControlExit("RosterProviderID", true);
      v.setFocus("ServiceDate");
    }
  } else if (control == "PosCode") {
    const std::string lob = TrimText(v.value("RosterPayerLOB"));
    if (lob.empty()) {
      form_->Message("A valid Payer must be specified before performing POS lookups.");
      return;
    }
    reference::codes::pickers::TPosSelectionOptions o;
    o.LOB = lob;
    o.StartCode = TrimText(v.value("PosCode"));
    std::string code;
    reference::codes::pickers::SelectPOSCode(o, code);
    if (!TrimText(code).empty()) pick("PosCode", TrimText(code), "BillType");
  } else if (control == "ReferUPIN" || control == "ReferLastName" || control == "ReferFirstName" ||
             control == "ReferMI") {
    reference::parties::TUPINSelectionOptions o;
    o.SortKind = control == "ReferUPIN" ? 0 : 1;
    o.StartID = TrimText(v.value("ReferUPIN"));
    o.StartIDType = TrimText(v.value("ReferIDType"));
    o.StartLastName = TrimText(v.value("ReferLastName"));
    o.StartFirstName = TrimText(v.value("ReferFirstName"));
    o.StartMI = TrimText(v.value("ReferMI"));
    TUPINSelection p;
    if (reference::parties::physicians::SelectPhysician(o, p) && p.Found)
      pick("ReferUPIN", TrimText(p.UPIN), control == "ReferUPIN" ? "VaccineChg" : "RosterFacilityID");
  } else if (control == "RosterFacilityID" || control == "RosterFacilityName") {
    reference::codes::TFacilitySelectionOptions o;
    o.SortOrder = control == "RosterFacilityID" && !TrimText(v.value("RosterFacilityID")).empty() ? 0 : 1;
    o.StartID = TrimText(v.value("RosterFacilityID"));
    o.StartIDType = TrimText(v.value("RosterFacilityIDType"));
    o.StartName = TrimText(v.value("RosterFacilityName"));
    TFacilitySelection f;
    if (reference::codes::facilities::SelectFacility(o, f) && f.Found)
      pick("RosterFacilityID", TrimText(f.ID), "RosterFacilityAddress1");
  } else if (control == "ProcCode") {
    vaccineMenu();
  } else if (RosterLineGridControls().find(control)) {
    grid_->lines().PatientLookup(control);
  }
}

// A looked-up value goes in as if typed, so its exit fills what it names.
void TfrmRosterBilling1500::pick(std::string_view control, const std::string& value, std::string_view next) {
  form_->ControlEnter(control);
  view_->setValue(control, value);
  form_->ControlExit(control, true);
  view_->setFocus(next);
}

void TfrmRosterBilling1500::vaccineMenu() {
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("PopupMenuVaccine"));
  for (const std::string& item : form_->library().RetrieveHCPCS(core::folders().DataDir, form_->HeaderValues())) {
    QAction* a = menu.addAction(QString::fromStdString(item));
    connect(a, &QAction::triggered, this, [this, item] {
      const std::string code = item.substr(0, item.find(' '));
      pick("ProcCode", code, "PosCode");
    });
  }
  fwq::PopupLookupMenu(menu, view_->widget("ProcCode"));
}

// The controls of the error list alternate with their blink colours every
// 500 ms (field-level and record-level entries apart); with flashing off the
// colours stay on. A save that goes through stops it.
void TfrmRosterBilling1500::startBlinking() {
  blinkOn_ = true;
  blink();
  if (core::settings().FlashEditErrors) flashErrorTimer_->start();
}

void TfrmRosterBilling1500::stopBlinking() {
  flashErrorTimer_->stop();
  for (QWidget* w : blinking_)
    if (w) {
      w->setAutoFillBackground(false);
      w->setPalette(QPalette());
    }
  blinking_.clear();
}

void TfrmRosterBilling1500::blink() {
  if (!form_) return;
  const edits::TEditValidationList& list = form_->ErrorList();
  if (list.empty()) {
    stopBlinking();
    return;
  }
  auto colour = [](int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); };
  const core::Settings& s = core::settings();
  for (QWidget* w : blinking_)
    if (w) w->setPalette(QPalette());
  blinking_.clear();
  for (std::size_t i = 0; i < list.size(); ++i) {
    QWidget* w = edits::EditControlWidget(list[i].Control);
    if (!w) continue;
    blinking_.push_back(w);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, blinkOn_ ? colour(list[i].FieldLevel ? s.EditFieldErrorBlinkColor
                                                                       : s.EditFileErrorBlinkColor)
                                        : QPalette().color(QPalette::Base));
    w->setPalette(p);
  }
  blinkOn_ = !blinkOn_;
}

void TfrmRosterBilling1500::showErrors(edits::TEditValidationList& list) {
  const int chosen = edits::ShowEditErrorList(list, this);
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < list.size())
    if (QWidget* w = edits::EditControlWidget(list[static_cast<std::size_t>(chosen)].Control)) w->setFocus();
}

namespace {

class QtRosterFormUi : public RosterFormUi {
 public:
  QtRosterFormUi() : window_(std::make_unique<TfrmRosterBilling1500>()) {}
  fw::FormView& view() override { return window_->view(); }
  void AttachLines(RosterEntryForm& form) override { window_->AttachForm(form); }
  void ShowModal(RosterEntryForm&) override {
    // Centred on the work area, or filling it but 8 pixels when larger.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      if (window_->width() > area.width() || window_->height() > area.height())
        window_->setGeometry(area.x(), area.y(), area.width() - 8, area.height() - 8);
      else
        window_->move(area.center() - window_->rect().center());
    }
    window_->exec();
  }

 private:
  std::unique_ptr<TfrmRosterBilling1500> window_;
};

}  // namespace

void InstallRosterForm() {
  if (!RosterFormUis()) RosterFormUis() = [] { return std::make_unique<QtRosterFormUi>(); };
}

}  // namespace rosterbilling::qt
