#include "claims/institutional/form/qt/claim_entry_ub92_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include "claims/error_display/qt/error_list_window.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/lookup_menu.h"
#include "claims/framework/qt/page_control.h"
#include "claims/framework/qt/window_host.h"
#include "claims/institutional/pages/current_rows.h"
#include "claims/institutional/lookups/lookup_registration.h"
#include "claims/institutional/lookups/qt/lookup_triggers.h"
#include "claims/institutional/lookups/qt/qt_lookup_dialogs.h"
#include "claims/institutional/lookups/qt/value_amount_keys.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/recurring/qt/ref_id_list.h"
#include "claims/payments/qt/payment_history_entry.h"
#include "core/recordsets/record_set_helpers.h"
#include <QComboBox>
#include "claims/framework/cycle/claim_kind.h"
#include "core/core_state.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "core/forms/control_tag.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/forms/lookup_tables.h"
#include "core/maintenance/client_sync.h"
#include "core/gui/small_windows.h"
#include "edits/edit_runs.h"
#include "edits/reference_tables.h"
#include "edits/validation_list.h"
#include "platform/engine/include/engine4.h"
#include "platform/interaction/interaction.h"

namespace claims::institutional::form::qt {

namespace {

using framework::ControlClass;
using framework::ControlSpec;

QTabWidget* TabsOf(QWidget* page) {
  QWidget* stack = page ? page->parentWidget() : nullptr;
  auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

}  // namespace

bool ClaimFormView::visible(std::string_view control) const {
  QWidget* w = widget(control);
  if (QTabWidget* tabs = TabsOf(w)) return tabs->isTabVisible(tabs->indexOf(w));
  return QtFormView::visible(control);
}

std::string ClaimFormView::value(std::string_view control) const {
  QWidget* w = widget(control);
  if (framework::qt::PageControl* drawn = framework::qt::OwnerDrawnPagesOf(w))
    return drawn->drawnTabs().drawnCaption(drawn->indexOf(w)).toStdString();
  return QtFormView::value(control);
}

// A page's value is its tab's caption; the tabs the form draws take theirs
// from the form's rule when they are drawn again.
void ClaimFormView::setValue(std::string_view control, std::string_view text) {
  QWidget* w = widget(control);
  if (framework::qt::PageControl* drawn = framework::qt::OwnerDrawnPagesOf(w)) {
    drawn->repaintTabs();
    return;
  }
  if (QTabWidget* tabs = TabsOf(w)) {
    tabs->setTabText(tabs->indexOf(w), QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    return;
  }
  QtFormView::setValue(control, text);
}

void ClaimFormView::setVisible(std::string_view control, bool on) {
  QWidget* w = widget(control);
  if (QTabWidget* tabs = TabsOf(w)) {
    tabs->setTabVisible(tabs->indexOf(w), on);
    return;
  }
  QtFormView::setVisible(control, on);
}

TfrmClaimEntryUB92::TfrmClaimEntryUB92(core::Core& core, platform::UserInteraction& interaction, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::fromUtf8(kFormName.data(), static_cast<int>(kFormName.size())));
  setWindowTitle(QString::fromUtf8(kFormCaption.data(), static_cast<int>(kFormCaption.size())));
  const framework::ControlTable& table = InstitutionalClaimControls();
  // The typed edits take their fields' widths and decimals from the structures.
  const framework::qt::FormBinding binding{framework::InstitutionalPrefixes(), "BCCLAIM",
                                           framework::qt::DatabaseStructures(core::kMainDataBaseName)};
  view_ = std::make_unique<ClaimFormView>(*this, framework::qt::BuildFormWidgets(*this, table, binding));
  framework::qt::SizeNameAndAddressBoxes(view_->built(), table);
  // The pop-up memos float over their page.
  for (const ControlSpec& c : table.controls()) {
    if (c.cls != ControlClass::Memo || !core::forms::ControlTagHas(c.tag, core::forms::tsHideWhenEditEmpty)) continue;
    QWidget* memo = view_->widget(c.name);
    if (memo && memo->parentWidget() && memo->parentWidget()->layout())
      memo->parentWidget()->layout()->removeWidget(memo);
  }
  focus_ = std::make_unique<framework::qt::FormFocus>(*this);
  logic_ = std::make_unique<InstitutionalClaimForm>(core, interaction, *view_);
  if (framework::ErrorPresenter* errors = logic_->context().errors)
    flashTimers_ = std::make_unique<framework::ErrorFlashTimers>(*errors, *this);
  claims::error_display::InstallErrorListWindow();
  logic_->window.box = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (!w) return ControlBox{};
    const QRect r = w->geometry();
    return ControlBox{r.x(), r.y(), r.width(), r.height()};
  };
  const QFontMetrics metrics(font());
  logic_->window.cellWidth = metrics.horizontalAdvance(QLatin1Char('M'));
  logic_->window.cellHeight = metrics.height();
  logic_->window.place = [this](std::string_view control, ControlBox b) {
    QWidget* w = view_->widget(control);
    if (!w) return;
    // A control its panel lays out keeps its place and takes the width.
    if (QLayout* layout = w->parentWidget() ? w->parentWidget()->layout() : nullptr; layout && layout->indexOf(w) >= 0) {
      w->setFixedWidth(b.width);
      return;
    }
    w->setGeometry(b.left, b.top, b.width, b.height);
    w->raise();
  };
  logic_->window.close = [this] { QTimer::singleShot(0, this, [this] { close(); }); };
  logic_->window.processPendingMessages = [] { QApplication::processEvents(); };
  logic_->window.shouldAutoTab = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    return w && core::gui::ShouldAutoTab(w);
  };
  // On along the window's Tab chain from the control, which has the focus.
  logic_->window.focusNext = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (w && w->hasFocus()) focusNextPrevChild(true);
  };
  logic_->window.showAudit = [this](const std::string& user, double added, double changed) {
    core::gui::ShowAuditInformation(user, added, changed, this);
  };
  // The keyboard commands' clipboard (Alt+F3).
  logic_->window.setClipboardText = [](const std::string& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
  };
  // The payment history window over the claim.
  logic_->window.showPaymentHistory = [this](payments::TClaimPaymentHistoryInfo& info) {
    payments::ShowClaimPaymentHistory(core::recordsets::ProgramContext(), info, this);
  };
  // The COB frames are laid out for 96 dots per inch; elsewhere each takes
  // its page's width.
  InstitutionalFormHooks& hooks = logic_->context().hooks;
  hooks.screenDpi = [this] { return screen() ? qRound(screen()->logicalDotsPerInch()) : 96; };
  hooks.fitFrameToPage = [this](std::string_view frame, std::string_view page) {
    QWidget* f = view_->widget(frame);
    QWidget* p = view_->widget(page);
    if (!f || !p || p->width() <= 0) return;
    const QMargins m = p->layout() ? p->layout()->contentsMargins() : QMargins();
    f->setMinimumWidth(std::max(0, p->width() - m.left() - m.right()));
  };
  attachLookupLists();
  bindControls();
  bindPages();
  core::gui::ApplyFieldHints(this);
  if (QWidget* audit = view_->widget("BtnAudit")) audit->setToolTip(QStringLiteral("Audit Information"));
  if (!core.settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  // Enter saves from the Save button only when the site says so; other buttons
  // are no default buttons of the dialog.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  if (auto* save = qobject_cast<QPushButton*>(view_->widget("BtnSave")))
    save->setDefault(core.settings.EnterKeySavesClaim);
  // The pages scroll down when the screen is lower than they are (the
  // diagnosis page is taller than a 1280x800 screen); they keep their whole
  // width, and the buttons stay in view.
  framework::qt::ScrollInPlace(view_->widget(pages::kMain), framework::qt::PagesWidth::whole);
}

TfrmClaimEntryUB92::~TfrmClaimEntryUB92() {
  // The focus tracking goes before the widgets it watches.
  focus_.reset();
}

void TfrmClaimEntryUB92::attachLookupLists() {
  try {
    core::gui::AttachLookupLists(
        this, std::string(kLookupFormName), core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
        [](QWidget* control, QMenu* menu, const QPoint& at) {
          // Only on an edit the user can reach, which takes the focus first.
          if (!control->isVisible() || !control->isEnabled()) return;
          control->setFocus();
          if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
        },
        [this](QWidget* control, const std::string& caption) {
          logic_->LookupEntryChosen(control->objectName().toStdString(), caption);
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
}

void TfrmClaimEntryUB92::bindControls() {
  const framework::ControlTable& table = InstitutionalClaimControls();
  for (const ControlSpec& c : table.controls()) {
    QWidget* w = view_->widget(c.name);
    if (!w) continue;
    const std::string name = c.name;
    if (c.cls == ControlClass::Button) {
      if (auto* b = qobject_cast<QAbstractButton*>(w))
        QObject::connect(b, &QAbstractButton::clicked, this, [this, name] { logic_->ButtonClick(name); });
      continue;
    }
    if (!framework::IsDataClass(c.cls) || c.cls == ControlClass::Anchor) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      QObject::connect(edit, &QLineEdit::textChanged, this, [this, name] { logic_->ControlChange(name); });
      // Qt tells the user's edits after every change: the change handling has run.
      QObject::connect(edit, &QLineEdit::textEdited, this, [this, name] { logic_->AutoTabAfterChange(name); });
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
      QObject::connect(memo, &QPlainTextEdit::textChanged, this, [this, name] { logic_->ControlChange(name); });
    if (name == "LOB") {
      // The LOB's own pop-up list of the institutional lines of business.
      w->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, w] { showLobMenu(w); });
    } else if (c.handlers & framework::hrLookup) {
      w->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(w, &QWidget::customContextMenuRequested, this, [this, name] { logic_->ControlLookup(name); });
      lookups::qt::AttachLookupKey(w, [this, name] { logic_->ControlLookup(name); });
    }
    const bool popupMemo =
        c.cls == ControlClass::Memo && core::forms::ControlTagHas(c.tag, core::forms::tsHideWhenEditEmpty);
    focus_->setHandlers(
        w, [this, name] { logic_->ControlEnter(name); },
        [this, name, popupMemo] {
          if (popupMemo) logic_->FormLocatorMemoOnExit(name);
          else logic_->ControlExit(name);
        });
  }
  // F2 on a field without a lookup kind opens its site list or the LOB list.
  InstitutionalFormHooks& hooks = logic_->context().hooks;
  hooks.openListMenu = [this](std::string_view control) {
    QWidget* w = view_->widget(control);
    if (!w || !w->isVisible()) return false;
    if (control == "LOB") return showLobMenu(w);
    QMenu* menu = core::gui::PopupMenuOf(w);
    if (!menu || menu == core::gui::EditPopupMenu() || menu->isEmpty()) return false;
    return framework::qt::PopupLookupMenu(*menu, w);
  };
  // The lookup flash shows every field that opens a lookup or a list.
  if (framework::ErrorPresenter* errors = logic_->context().errors)
    errors->HasLookup = [this](const ControlSpec& c) {
      if (c.name == "LOB") return true;
      if (c.handlers & framework::hrLookup) return !lookups::LookupSwitchedOff(logic_->context(), c.name);
      QMenu* menu = core::gui::PopupMenuOf(view_->widget(c.name));
      return menu && menu != core::gui::EditPopupMenu();
    };
  lookups::qt::AttachValueAmountKeys(*view_, table, logic_->context());
  focus_->events().setKeyPreview(true);
  focus_->events().setOnKeyDown([this](QKeyEvent& e) { return logic_->FormKeyDown(framework::qt::FormKeyOf(e)); });
}

// The page controls' changes reach the page handlers with the page left and
// the page shown; the reference-ID lists open over their group's rows.
void TfrmClaimEntryUB92::bindPages() {
  if (auto* lines = dynamic_cast<framework::qt::PageControl*>(view_->widget(pages::kLines)))
    lines->setDrawTab([this](std::string_view page) { return institutional::pages::LineTabCaption(logic_->context(), page); });
  for (std::string_view control : {pages::kMain, pages::kLines}) {
    auto* tabs = qobject_cast<QTabWidget*>(view_->widget(control));
    if (!tabs) continue;
    auto previous = std::make_shared<std::string>(view_->currentPage(control));
    const std::string name(control);
    QObject::connect(tabs, &QTabWidget::currentChanged, this, [this, tabs, name, previous](int index) {
      QWidget* page = tabs->widget(index);
      const std::string shown = page ? page->objectName().toStdString() : std::string();
      const std::string left = *previous;
      *previous = shown;
      logic_->PageChanged(name, left, shown);
    });
  }
  recurring::qt::AttachRefIdLists(logic_->context(), [this](std::string_view control) { return view_->widget(control); });
}

bool TfrmClaimEntryUB92::showLobMenu(QWidget* lob) {
  if (logic_->document().lobMenu.empty() || !lob->isVisible()) return false;
  // The menu outlives this call: it goes when it closes.
  auto* menu = new QMenu(lob);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const std::string& entry : logic_->document().lobMenu) {
    QAction* a = menu->addAction(QString::fromStdString(entry));
    QObject::connect(a, &QAction::triggered, this, [this, entry] { logic_->LookupEntryChosen("LOB", entry); });
  }
  return framework::qt::PopupLookupMenu(*menu, lob);
}

bool TfrmClaimEntryUB92::InitializeForm(framework::ClaimSession& session) { return logic_->InitializeForm(session); }

void TfrmClaimEntryUB92::ShowModal(framework::ClaimSession&) {
  logic_->FormShow();
  // The pages whole where the screen has room; a smaller screen is filled.
  resize(sizeHint().expandedTo(minimumSizeHint()));
  if (QScreen* screen = this->screen()) {
    const QRect work = screen->availableGeometry();
    const FormPlacement at = PlaceForm(width(), height(), work.width(), work.height());
    setGeometry(work.x() + at.left, work.y() + at.top, at.width, at.height);
  }
  exec();
}

void TfrmClaimEntryUB92::SaveSilently(framework::ClaimSession& session) {
  SaveRequest request;
  request.silent = true;
  request.interactive = session.Interactive;
  request.saveWithErrors = session.SaveWithErrors;
  request.runList = session.RunList;
  InstitutionalFormHooks& hooks = logic_->context().hooks;
  if (hooks.save && hooks.save(request)) session.Saved = true;
}

framework::ClaimValidationOutcome TfrmClaimEntryUB92::ValidationOutcome() const {
  const edits::TEditValidationList& list = logic_->errorList();
  framework::ClaimValidationOutcome out;
  out.Fatal = edits::EditValidationListHasFatal(list);
  out.Errors = edits::EditValidationListHasErrors(list);
  return out;
}

void TfrmClaimEntryUB92::UnInitializeForm(framework::ClaimSession& session, bool keepTablesOpen) {
  logic_->UnInitializeForm(session, keepTablesOpen);
}

void TfrmClaimEntryUB92::ReleaseRunTables() {
  document::InstitutionalDocument& doc = logic_->document();
  doc.tables.Close(false);
  edits::FreeParsedEditExpressions();
  // A run keeps the rules' reference tables open from claim to claim.
  edits::CloseEditReferenceTables(true);
  if (doc.header) code4optSuspend(doc.header->EngineHandle());
  doc.header = nullptr;
}

void TfrmClaimEntryUB92::SetCancelRunVisible(bool visible) { view_->setVisible("BtnCancelRun", visible); }

void TfrmClaimEntryUB92::reject() { close(); }

void TfrmClaimEntryUB92::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first activation's focus moves need the window shown.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && logic_->firstActivationPending()) logic_->FormActivate();
  });
}

void TfrmClaimEntryUB92::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && logic_->firstActivationPending())
    logic_->FormActivate();
}

void TfrmClaimEntryUB92::closeEvent(QCloseEvent* event) {
  if (!logic_->FormCloseQuery()) {
    event->ignore();
    return;
  }
  logic_->FormClose();
  QDialog::closeEvent(event);
  done(logic_->session() && logic_->session()->Saved ? QDialog::Accepted : QDialog::Rejected);
}

dbaccess::TCBTable* ProgramHeaderSource(const framework::ClaimSession& session) {
  // The entry points hand over the engine handle; the form works on the
  // table object that owns it.
  const framework::ClaimKindDescription& kind = framework::InstitutionalClaimKind();
  dbaccess::TCBTable* list = core::core().*kind.ListTableSlot;
  if (session.UseListTable && list && list->DataHandle() == session.Header.data) return list;
  dbaccess::TCBTable* shared = core::SharedTable(kind.SharedSlot);
  return shared && shared->DataHandle() == session.Header.data ? shared : nullptr;
}

void InstallInstitutionalClaimForm() {
  lookups::qt::InstallQtLookupDialogs();
  ClaimEntry::SetClaimFormFactory([]() -> std::unique_ptr<framework::ClaimHostForm> {
    auto form = std::make_unique<TfrmClaimEntryUB92>(core::core(), platform::currentInteraction());
    form->logic().headerSource = ProgramHeaderSource;
    return form;
  });
}

}  // namespace claims::institutional::form::qt
