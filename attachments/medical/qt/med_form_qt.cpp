/*
 * Builds the medical attachment window from its control table and joins it to the form logic. The
 * constructor makes the view first, then the header panel, the logic, which is handed both by
 * reference, and the validation, which is handed the logic. User events travel from the widgets
 * into the logic; its requests come back through the view and through the ports, callbacks filled
 * in here. The closing functions put the window in a host for the entry points and register the
 * factory that makes it.
 */
#include "attachments/medical/qt/med_form_qt.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "attachments/medical/forms/med_form_controls.h"
#include "attachments/medical/qt/esrd_grid_widgets.h"
#include "claims/framework/qt/window_host.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/qt/qt_lookup_dialogs.h"
#include "core/core_state.h"
#include "core/gui/lookup_menus.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_master.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical::qt {

namespace fw = claims::framework;

namespace {

const fw::ControlSpec* PageSpec(std::string_view control) {
  const fw::ControlSpec* c = MedicalAttachmentControls().find(control);
  return c && c->cls == fw::ControlClass::Page ? c : nullptr;
}

// The tab widget holding a page and the page's index in it.
std::pair<QTabWidget*, int> TabOf(const fw::qt::QtFormView& view, std::string_view page) {
  // The tab widget is found through the parent named in the control table, since Qt reparents a
  // page into a stack inside the QTabWidget and its parentWidget() would not be the tabs. A null
  // first member or an index of -1 means the control is no tab page.
  QWidget* w = view.widget(page);
  const fw::ControlSpec* spec = PageSpec(page);
  auto* tabs = spec ? qobject_cast<QTabWidget*>(view.widget(spec->parent)) : nullptr;
  return {tabs, tabs && w ? tabs->indexOf(w) : -1};
}

}  // namespace

// A page behind another tab is hidden as a widget although its tab can be chosen, so a page is
// judged by its tab and the other controls by the base view.
bool MedFormView::visible(std::string_view control) const {
  if (const auto [tabs, index] = TabOf(*this, control); tabs && index >= 0) return tabs->isTabVisible(index);
  return QtFormView::visible(control);
}

void MedFormView::setVisible(std::string_view control, bool on) {
  if (const auto [tabs, index] = TabOf(*this, control); tabs && index >= 0) {
    tabs->setTabVisible(index, on);
    return;
  }
  QtFormView::setVisible(control, on);
}

TfrmMedicalAttachUB92::TfrmMedicalAttachUB92(core::Core& core, platform::UserInteraction& interaction,
                                             QWidget* parent)
    : DocumentWindow(parent) {
  setObjectName(QString::fromStdString(std::string(kMedFormName)));
  setWindowTitle(QString::fromStdString(std::string(kMedFormCaption)));
  setProperty("HelpContext", kMedFormHelpContext);
  const fw::ControlTable& table = MedicalAttachmentControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table, {MedicalAttachmentPrefixes(), "BCMEDAT", fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<MedFormView>(*this, std::move(built));
  FrameGroups();
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), kMasterPanel);
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  logic_ = std::make_unique<fw::qt::WindowedForm<MedicalAttachmentForm>>(*this, closing_, core, interaction, *view_,
                                                                         *panel_);
  // The lookup dialogs are fetched through a function at the time of use, so a set installed after
  // this window was built is the one that opens.
  validation_ = std::make_unique<validation::MedValidation>(
      *logic_, []() -> claims::institutional::lookups::LookupDialogs& {
        return claims::institutional::lookups::ProgramLookupDialogs();
      });
  ConnectPorts();
  // Has to follow ConnectPorts, which fills the ports; taken earlier, validation would get the
  // port as it stood before that.
  validation_->shouldAutoTab = logic_->ports().shouldAutoTab;
  AttachForm(*logic_);
  AttachPopups(core);
  ConnectControls();
  if (auto* message = qobject_cast<QLabel*>(view_->widget("lblErrorMessage"))) message->setWordWrap(true);
  SizeEsrdEditsToTheirTexts(*view_, table);
  FinishWindow(core.settings, *view_);
  resize(1000, 640);
}

// Timers and popup menus go first, while the objects their handlers call still exist. Validation
// refers to the logic and is dropped before it; the view and the panel, which the logic refers to,
// go last with the remaining members.
TfrmMedicalAttachUB92::~TfrmMedicalAttachUB92() {
  StopTimers();
  core::gui::FreeLookupPopupMenus(this);
  validation_.reset();
  logic_.reset();
  focus_.reset();
}

MedicalAttachmentForm& TfrmMedicalAttachUB92::logic() { return *logic_; }

// A captioned panel goes into a group box of that caption, in its place.
void TfrmMedicalAttachUB92::FrameGroups() {
  for (const fw::ControlSpec& spec : MedicalAttachmentControls().controls()) {
    if (spec.cls != fw::ControlClass::Panel) continue;
    QWidget* panel = view_->widget(spec.name);
    auto* grid = panel && panel->parentWidget() ? qobject_cast<QGridLayout*>(panel->parentWidget()->layout()) : nullptr;
    // The stretch goes to the row after the last one: with rows 0 to 4, rowCount() is 5 and the
    // empty row 5 takes the spare height, keeping the controls at the top. Panels without a
    // caption get this too.
    if (auto* inner = qobject_cast<QGridLayout*>(panel ? panel->layout() : nullptr))
      inner->setRowStretch(inner->rowCount(), 1);
    const int index = grid ? grid->indexOf(panel) : -1;
    if (index < 0 || spec.caption.empty()) continue;
    int row = 0, column = 0, rows = 1, columns = 1;
    // The cell and its spans are read before removeWidget, after which the index no longer stands
    // for the panel.
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    auto* box = new QGroupBox(QString::fromStdString(spec.caption));
    box->setObjectName(QString::fromStdString(spec.name) + QStringLiteral("Box"));
    grid->removeWidget(panel);
    (new QGridLayout(box))->addWidget(panel, 0, 0);
    grid->addWidget(box, row, column, rows, columns, Qt::AlignTop);
  }
}

void TfrmMedicalAttachUB92::AttachPopups(core::Core& core) {
  auto pick = [this](QWidget* control, const std::string& caption) {
    validation_->LookupListItemClick(control->objectName().toStdString(), caption);
  };
  AttachSiteLookupLists(core, fw::qt::PopupOnReachableControl, pick);
  // An edit whose tag names a lookup kind opens its lookup in place of a menu.
  popupEventHook_ = HookLookupKinds(MedicalAttachmentControls(), *view_, true, {});
}

void TfrmMedicalAttachUB92::ConnectControls() {
  const fw::ControlTable& table = MedicalAttachmentControls();
  ConnectControlEvents(table, *view_, *focus_, false);
  for (const fw::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    const std::string name = spec.name;
    if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && fw::IsDataClass(spec.cls))
      connect(m, &QPlainTextEdit::textChanged, this, [this, name, m] {
        // textChanged also fires when the program sets the text, so a change counts as the user's
        // when the memo has the focus.
        if (m->hasFocus()) logic_->ControlEvent(name, fw::ControlEvent::Change);
      });
    else if (auto* b = qobject_cast<QPushButton*>(w); b && name.find("Lines") != std::string::npos)
      b->setFocusPolicy(Qt::ClickFocus);
  }
  // Qt sends currentChanged after the switch, so both handlers run with the new page already
  // current and the first cannot hold the old one.
  for (const std::string_view pages : {kPageControl, kNarrativePages})
    if (auto* tabs = qobject_cast<QTabWidget*>(view_->widget(pages)))
      connect(tabs, &QTabWidget::currentChanged, this, [this](int) {
        logic_->PageControl1Changing();
        logic_->PageControl1Change();
      });
}

void TfrmMedicalAttachUB92::ConnectPorts() {
  if (!logic_) return;
  MedFormPorts& p = logic_->ports();
  ConnectDocumentPorts(p, *view_);
  // True means the popup request was dealt with here. The shared edit menu and an empty list
  // answer false, while the marker menu kept in popupEventHook_ is never shown: it stands for
  // running the lookup.
  p.showOwnPopup = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
    if (!menu || menu == core::gui::EditPopupMenu()) return false;
    if (menu == popupEventHook_) {
      if (logic_->hooks().runLookup) logic_->hooks().runLookup(control);
      return true;
    }
    if (menu->isEmpty()) return false;
    // Centred under the control: for a control 200 wide and a menu 120 wide, x is 100 - 60 = 40
    // and y is the control's lower edge.
    menu->popup(w->mapToGlobal(QPoint(w->width() / 2 - menu->sizeHint().width() / 2, w->height())));
    return true;
  };
  p.bindControl = [this](std::string_view control, bool bound) {
    if (auto* c = dynamic_cast<dbaccess::TCBControl*>(view_->widget(control)))
      c->SetCBMaster(bound ? &panel_->master() : nullptr);
  };
  p.setCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
  p.box = WidgetBoxes(*view_);
  // The key goes to the control as the user's would, after the running handler.
  p.postKey = [this](std::string_view control, fw::FormKey key) {
    QPointer<QWidget> w = view_->widget(control);
    if (!w || key.key != fw::vkF2) return;
    // The zero timer waits for the event loop, by which time the control may be gone, hence the
    // QPointer; with this as context the call is dropped if the window goes first.
    QTimer::singleShot(0, this, [w] {
      if (!w) return;
      w->setFocus();
      QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    });
  };
  p.lookupListControls = [this] {
    std::vector<std::string> out;
    for (const auto& [name, w] : view_->built().controls)
      if (QMenu* m = core::gui::PopupMenuOf(w); m && m != core::gui::EditPopupMenu() && m != popupEventHook_)
        out.push_back(name);
    return out;
  };
}

MedFormHost MakeMedicalAttachmentForm() {
  auto host = std::make_unique<fw::qt::WindowHost<TfrmMedicalAttachUB92>>(core::core(), platform::currentInteraction());
  MedFormHost made;
  // The pointer stays good after the move below: moving the unique_ptr hands over the host without
  // relocating it or its window.
  made.logic = &host->window().logic();
  made.host = std::move(host);
  return made;
}

void InstallMedicalAttachmentForm() {
  claims::institutional::lookups::qt::InstallQtLookupDialogs();
  SetMedicalAttachmentFormFactory([] { return MakeMedicalAttachmentForm(); });
}

}  // namespace attachments::medical::qt
