/*
 * Builds the request form's window from the control table and joins its widgets to the form logic.
 * The constructor makes the view, then the header panel and focus tracker, then the logic that
 * works on them, and only then attaches popups, events and ports, whose callbacks reach the logic
 * through logic_. User actions go from the widgets to RequestForm, which reads and writes controls
 * by name through RequestFormView. Lookup controls call the logic's runLookup hook instead of
 * opening a menu. InstallEligibilityRequestForm registers the dialogs and the factory that the
 * entry points use to make the window.
 */
#include "eligibility/entry/qt/request_form_qt.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <utility>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "core/gui/lookup_menus.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "eligibility/entry/entry_points.h"
#include "eligibility/entry/qt/request_dialogs_qt.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry::qt {

namespace fw = claims::framework;

namespace {

// Looks at the direct parent only, so a control nested deeper inside a group is not taken for the
// group itself. A null widget gives null, as qobject_cast accepts null.
QGroupBox* GroupBoxOf(QWidget* w) {
  QWidget* p = w ? w->parentWidget() : nullptr;
  return qobject_cast<QGroupBox*>(p);
}
}  // namespace

void RequestFormView::setValue(std::string_view control, std::string_view text) {
  // A group has no text of its own, so its caption goes to the box title; all other controls keep
  // the base behaviour. value() below must make the same test, or a caption would be written in
  // one place and read from another.
  if (QGroupBox* box = GroupBoxOf(widget(control))) {
    box->setTitle(QString::fromStdString(std::string(text)));
    return;
  }
  QtFormView::setValue(control, text);
}

std::string RequestFormView::value(std::string_view control) const {
  if (QGroupBox* box = GroupBoxOf(widget(control))) return box->title().toStdString();
  return QtFormView::value(control);
}

TfrmEligReqEntry::TfrmEligReqEntry(const document::RequestKind& kind, core::Core& core,
                                   platform::UserInteraction& interaction, QWidget* parent)
    : DocumentWindow(parent) {
  setObjectName(QString::fromStdString(std::string(kFormName)));
  setWindowTitle(QString::fromUtf8(kind.Caption));
  setProperty("HelpContext", HelpContext);
  const fw::ControlTable& table = EligReqEntryControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table,
      {EligibilityPrefixes(kind), kind.HeaderTable, fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<RequestFormView>(*this, std::move(built));
  FramePanels(table, *view_);
  // Short codes get edits as wide as they are long, so the inquiry rows fit.
  for (const fw::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    // Only unmasked edits of 1 to 4 characters are narrowed. A length of 0 or less gives no width
    // to work from.
    if (!w || spec.cls != fw::ControlClass::Edit || spec.length <= 0 || spec.length > 4 || !spec.mask.empty()) continue;
    // One W more than the length, plus 12 pixels: a 2-character code gets the width of three Ws
    // and 12 pixels.
    w->setMaximumWidth(w->fontMetrics().horizontalAdvance(QString(spec.length + 1, QLatin1Char('W'))) + 12);
  }
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), "cbmEligReq");
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  // The logic takes the view and panel by reference, so both must exist before it and outlive it.
  logic_ = std::make_unique<fw::qt::WindowedForm<RequestForm>>(*this, closing_, kind, core, interaction, *view_,
                                                                *panel_);
  AttachForm(*logic_);
  AttachPopups(core);
  ConnectControls();
  ConnectPorts();
  // The phone and fax keep only the digits of their masked text.
  for (const char* phone : {"InfoRcvrPhone", "InfoRcvrFax"})
    if (auto* e = dynamic_cast<dbaccess::TCBPhoneEdit*>(view_->widget(phone)))
      e->OnGather = [](dbaccess::TCBEdit*, std::string& data) { data = core::forms::ExtractDigits(data); };
  FinishWindow(core.settings, *view_);
  resize(1100, 680);
}

TfrmEligReqEntry::~TfrmEligReqEntry() {
  // Timers and popup menus go first, while logic_ still exists, because the menu callbacks
  // dereference it. The logic is then dropped before the focus tracker, and the panel and view it
  // was built on go last, with the members.
  StopTimers();
  core::gui::FreeLookupPopupMenus(this);
  logic_.reset();
  focus_.reset();
}

RequestForm& TfrmEligReqEntry::logic() { return *logic_; }

void TfrmEligReqEntry::AttachPopups(core::Core& core) {
  auto pick = [this](QWidget* control, const std::string& caption) {
    logic_->LookupListItemClick(control->objectName().toStdString(), caption);
  };
  auto popup = [this](QWidget* control, QMenu* menu, const QPoint& at) {
    // Permission is asked each time a menu is about to open, so it follows the form's present
    // state.
    if (logic_->PopupAllowed(control->objectName().toStdString())) fw::qt::PopupOnReachableControl(control, menu, at);
  };
  AttachSiteLookupLists(core, popup, pick);
  if (QWidget* lob = view_->widget("InfoSrcLOB"))
    core::gui::AttachLobPopupMenu(logic_->kind().Institutional, !logic_->kind().Institutional, popup, pick, lob,
                                  false);
  // A control whose tag names a lookup kind opens the lookup in place of a menu.
  popupEventHook_ = HookLookupKinds(EligReqEntryControls(), *view_, false, [this](QWidget* w, const std::string& name) {
    if (!logic_->PopupAllowed(name) || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    // Runs the lookup only if the control really got the focus; when the focus ends up elsewhere
    // after setFocus, nothing opens.
    if (QApplication::focusWidget() == w && logic_->hooks().runLookup) logic_->hooks().runLookup(name);
  });
}

void TfrmEligReqEntry::ConnectControls() {
  ConnectControlEvents(EligReqEntryControls(), *view_, *focus_, false);
  ConnectPageClicks(qobject_cast<QTabWidget*>(view_->widget(kPageControl)), [this] { logic_->PageControl1Changing(); },
                    [this] { logic_->PageControl1Change(); });
}

void TfrmEligReqEntry::ConnectPorts() {
  FormPorts& p = logic_->ports();
  ConnectDocumentPorts(p, *view_);
  p.showOwnPopup = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    // A control carrying the shared hook menu has no menu of its own to show. It counts as handled
    // even when no runLookup hook is set.
    if (w && popupEventHook_ && core::gui::PopupMenuOf(w) == popupEventHook_) {
      if (logic_->hooks().runLookup) logic_->hooks().runLookup(control);
      return true;
    }
    return fw::qt::PopupOwnLookupMenu(w);
  };
}

std::unique_ptr<fw::ClaimHostForm> MakeRequestForm(const document::RequestKind& kind) {
  return std::make_unique<fw::qt::WindowHost<TfrmEligReqEntry>>(kind, core::core(), platform::currentInteraction());
}

void InstallEligibilityRequestForm() {
  // The dialogs are set before the factory, so a form made through it finds them in place.
  InstallQtRequestDialogs();
  SetRequestFormFactory([](const document::RequestKind& k) { return MakeRequestForm(k); });
}

}  // namespace eligibility::entry::qt
