#include "eligibility/entry/qt/request_form_qt.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <exception>
#include <utility>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "edits/forms/edit_error_list.h"
#include "claims/framework/qt/window_host.h"
#include "eligibility/entry/entry_points.h"
#include "platform/interaction/interaction.h"

namespace eligibility::entry::qt {

namespace fw = claims::framework;

namespace {

constexpr int kFlashMs = 500;

// A menu opens only on an edit the user can reach, which takes the focus first.
void PopupOnEdit(QWidget* control, QMenu* menu, const QPoint& at) {
  if (!control->isVisible() || !control->isEnabled()) return;
  control->setFocus();
  if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
}

}  // namespace

namespace {
QGroupBox* GroupBoxOf(QWidget* w) {
  QWidget* p = w ? w->parentWidget() : nullptr;
  return qobject_cast<QGroupBox*>(p);
}
}  // namespace

void RequestFormView::setValue(std::string_view control, std::string_view text) {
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

// The logic with a window.
class TfrmEligReqEntry::Logic : public RequestForm {
 public:
  Logic(TfrmEligReqEntry& window, const document::RequestKind& kind, core::Core& core,
        platform::UserInteraction& ui)
      : RequestForm(kind, core, ui, *window.view_, *window.panel_), window_(window) {}

 protected:
  void RunModal() override { fw::qt::RunModalInWorkArea(window_); }
  void CloseWindow() override { fw::qt::EndModal(window_, window_.closing_); }

 private:
  TfrmEligReqEntry& window_;
};

TfrmEligReqEntry::TfrmEligReqEntry(const document::RequestKind& kind, core::Core& core,
                                   platform::UserInteraction& interaction, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromStdString(std::string(kFormName)));
  setWindowTitle(QString::fromUtf8(kind.Caption));
  setProperty("HelpContext", HelpContext);
  const fw::ControlTable& table = EligReqEntryControls();
  fw::qt::BuiltForm built = fw::qt::BuildFormWidgets(
      *this, table,
      {EligibilityPrefixes(kind), kind.HeaderTable, fw::qt::DatabaseStructures(core::kMainDataBaseName)});
  view_ = std::make_unique<RequestFormView>(*this, std::move(built));
  FrameGroups();
  // Short codes get edits as wide as they are long, so the inquiry rows fit.
  for (const fw::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w || spec.cls != fw::ControlClass::Edit || spec.length <= 0 || spec.length > 4 || !spec.mask.empty()) continue;
    w->setMaximumWidth(w->fontMetrics().horizontalAdvance(QString(spec.length + 1, QLatin1Char('W'))) + 12);
  }
  panel_ = std::make_unique<fw::qt::MasterHeaderPanel>(*this, view_->built(), "cbmEligReq");
  focus_ = std::make_unique<fw::qt::FormFocus>(*this);
  flashPopupTimer_ = new QTimer(this);
  flashPopupTimer_->setObjectName(QStringLiteral("FlashPopupTimer"));
  flashPopupTimer_->setInterval(kFlashMs);
  flashErrorTimer_ = new QTimer(this);
  flashErrorTimer_->setObjectName(QStringLiteral("FlashErrorTimer"));
  flashErrorTimer_->setInterval(kFlashMs);
  logic_ = std::make_unique<Logic>(*this, kind, core, interaction);
  connect(flashPopupTimer_, &QTimer::timeout, this, [this] { logic_->FlashPopupTimerTimer(); });
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { logic_->FlashErrorTimerTimer(); });
  AttachPopups(core);
  ConnectControls();
  ConnectPorts();
  // The phone and fax keep only the digits of their masked text.
  for (const char* phone : {"InfoRcvrPhone", "InfoRcvrFax"})
    if (auto* e = dynamic_cast<dbaccess::TCBPhoneEdit*>(view_->widget(phone)))
      e->OnGather = [](dbaccess::TCBEdit*, std::string& data) { data = core::forms::ExtractDigits(data); };
  if (auto* save = qobject_cast<QPushButton*>(view_->widget("BtnSave")); save && core.settings.EnterKeySavesClaim)
    save->setDefault(true);
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  if (!core.settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  resize(1100, 680);
}

TfrmEligReqEntry::~TfrmEligReqEntry() {
  flashPopupTimer_->stop();
  flashErrorTimer_->stop();
  core::gui::FreeLookupPopupMenus(this);
  logic_.reset();
  focus_.reset();
}

RequestForm& TfrmEligReqEntry::logic() { return *logic_; }

void TfrmEligReqEntry::FrameGroups() {
  for (const fw::ControlSpec& spec : EligReqEntryControls().controls()) {
    if (spec.cls != fw::ControlClass::Panel) continue;
    QWidget* panel = view_->widget(spec.name);
    QWidget* parent = panel ? panel->parentWidget() : nullptr;
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    if (!grid) continue;
    int index = grid->indexOf(panel), row = 0, column = 0, rows = 1, columns = 1;
    if (index < 0) continue;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    if (spec.name.rfind("ScrollBox", 0) == 0) {
      // The tab's scroll box: the panel scrolls inside it, top-aligned.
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

void TfrmEligReqEntry::AttachPopups(core::Core& core) {
  auto pick = [this](QWidget* control, const std::string& caption) {
    logic_->LookupListItemClick(control->objectName().toStdString(), caption);
  };
  auto popup = [this](QWidget* control, QMenu* menu, const QPoint& at) {
    if (logic_->PopupAllowed(control->objectName().toStdString())) PopupOnEdit(control, menu, at);
  };
  try {
    core::gui::AttachLookupLists(this, objectName().toStdString(), core::kMainDataBaseName,
                                 core::forms::SharedLookupDatabaseName(core::IsClientInstall(core)), popup, pick);
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  if (QWidget* lob = view_->widget("InfoSrcLOB"))
    core::gui::AttachLobPopupMenu(logic_->kind().Institutional, !logic_->kind().Institutional, popup, pick, lob,
                                  false);
  // A control whose tag names a lookup kind opens the lookup in place of a menu.
  popupEventHook_ = new QMenu(this);
  popupEventHook_->setObjectName(QStringLiteral("PopupEventHook"));
  for (const fw::ControlSpec& spec : EligReqEntryControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w || core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) == 0) continue;
    core::gui::SetPopupMenu(w, popupEventHook_);
    const std::string name = spec.name;
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this, [this, w, name](const QPoint&) {
      if (!logic_->PopupAllowed(name) || !w->isVisible() || !w->isEnabled()) return;
      w->setFocus();
      if (QApplication::focusWidget() == w && logic_->hooks().runLookup) logic_->hooks().runLookup(name);
    });
  }
}

void TfrmEligReqEntry::ConnectControls() {
  for (const fw::ControlSpec& spec : EligReqEntryControls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if (fw::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Enter); },
                          [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Exit); });
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Change); });
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] { logic_->ControlEvent(name, fw::ControlEvent::Click); });
    }
  }
  if (auto* pages = qobject_cast<QTabWidget*>(view_->widget(kPageControl))) {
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

void TfrmEligReqEntry::ConnectPorts() {
  FormPorts& p = logic_->ports();
  p.setClipboardText = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  p.showOwnPopup = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
    if (!menu || menu == core::gui::EditPopupMenu()) return false;
    if (menu == popupEventHook_) {
      if (logic_->hooks().runLookup) logic_->hooks().runLookup(control);
      return true;
    }
    if (menu->isEmpty()) return false;
    menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
    return true;
  };
  p.shouldAutoTab = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    return w && core::gui::ShouldAutoTab(w);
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
  p.showEditErrorList = [this](const edits::TEditValidationList& list) { return edits::ShowEditErrorList(list, this); };
}

void TfrmEligReqEntry::closeEvent(QCloseEvent* event) { fw::qt::CloseByForm(*event, closing_, *logic_); }

void TfrmEligReqEntry::reject() {
  // Escape is the form's key (it stops the flashing), not a close.
}

std::unique_ptr<fw::ClaimHostForm> MakeRequestForm(const document::RequestKind& kind) {
  return std::make_unique<fw::qt::WindowHost<TfrmEligReqEntry>>(kind, core::core(), platform::currentInteraction());
}

void InstallEligibilityRequestForm() { SetRequestFormFactory([](const document::RequestKind& k) { return MakeRequestForm(k); }); }

}  // namespace eligibility::entry::qt
