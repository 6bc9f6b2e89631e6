/*
 * Builds the window for the professional claim form from its control table and connects the
 * widgets to the form logic. The constructor makes the widgets and wraps them in a view, then
 * creates the logic on top of that view and fills in the hooks and ports through which the logic
 * reaches Qt. User input travels the other way: focus changes, edits, clicks and keys become
 * events named by control, while menu picks arrive as a control name and a caption. The view lets
 * the logic treat a tab page like any other control when it shows, hides or captions it. Because
 * many closures hold the window's pointer, the order of construction and teardown matters.
 */
#include "claims/professional/form/qt/claim_form_1500_qt.h"

#include "claims/professional/recurring/register_recurring.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <exception>
#include <utility>

#include "claims/error_display/qt/error_list_window.h"
#include "claims/professional/attachments/qt/attachment_widgets_qt.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/qt/form_builder.h"
#include "claims/framework/qt/page_control.h"
#include "claims/framework/qt/window_host.h"
#include "claims/professional/claim_entry_services.h"
#include "claims/professional/keyboard/register_keyboard.h"
#include "claims/payments/qt/payment_history_entry.h"
#include "claims/professional/header/register_header_handlers.h"
#include "claims/professional/lines/line_item_handlers.h"
#include "claims/professional/lookups/qt/reference_lookup_dialogs.h"
#include "claims/professional/attachments/register_attachments.h"
#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/shared_tables.h"
#include "core/table_catalogue.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_datalink.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_master.h"
#include "platform/interaction/interaction.h"

namespace claims::professional::form::qt {

namespace {

// A list's menu opens only on an edit the user can reach, which takes the
// focus first.
void PopupOnEdit(QWidget* control, QMenu* menu, const QPoint& at) {
  // Hidden and disabled edits are turned away before the focus moves. Focus can still be refused
  // after setFocus(), for instance when the window is not active, so it is checked again before
  // the menu opens.
  if (!control->isVisible() || !control->isEnabled()) return;
  control->setFocus();
  if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
}

// QTabWidget keeps its pages inside an internal stack, so a page's tab widget is its grandparent.
// For a control lying directly on a page the grandparent is the stack, the cast fails and the
// result is null. A null page also gives null. Callers still check indexOf() before they treat the
// widget as a page.
QTabWidget* PagesOf(QWidget* page) {
  QWidget* stack = page ? page->parentWidget() : nullptr;
  return qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
}

}  // namespace

// The view.
bool ClaimFormView1500::visible(std::string_view control) const {
  // A page that is not the current one is hidden as a widget although its tab is on offer, so for
  // pages the answer comes from the tab and not from the widget.
  QWidget* w = widget(control);
  if (QTabWidget* pages = PagesOf(w); pages && pages->indexOf(w) >= 0) return pages->isTabVisible(pages->indexOf(w));
  return QtFormView::visible(control);
}

void ClaimFormView1500::setVisible(std::string_view control, bool on) {
  QWidget* w = widget(control);
  if (QTabWidget* pages = PagesOf(w); pages && pages->indexOf(w) >= 0) {
    // The stack decides which page widget is on screen, so a page is offered or withdrawn through
    // its tab.
    pages->setTabVisible(pages->indexOf(w), on);
    return;
  }
  QtFormView::setVisible(control, on);
}

// Routes text by the kind of control: a page gets it as its tab caption, anything else goes to the
// base view. For owner-drawn tabs the text passed in is not stored. The repaint fetches the
// caption from the function given to setDrawTab, so whatever that function reads must be up to
// date before this call.
void ClaimFormView1500::setValue(std::string_view control, std::string_view text) {
  QWidget* w = widget(control);
  if (framework::qt::PageControl* drawn = framework::qt::OwnerDrawnPagesOf(w)) {
    drawn->repaintTabs();  // the line tabs draw the form's captions
    return;
  }
  if (QTabWidget* pages = PagesOf(w); pages && pages->indexOf(w) >= 0) {
    pages->setTabText(pages->indexOf(w), QString::fromStdString(std::string(text)));
    return;
  }
  QtFormView::setValue(control, text);
}

std::string ClaimFormView1500::value(std::string_view control) const {
  QWidget* w = widget(control);
  // Mirrors setValue(): an owner-drawn tab reports the caption it draws, since setValue() never
  // puts one into the tab itself.
  if (framework::qt::PageControl* drawn = framework::qt::OwnerDrawnPagesOf(w))
    return drawn->drawnTabs().drawnCaption(drawn->indexOf(w)).toStdString();
  if (QTabWidget* pages = PagesOf(w); pages && pages->indexOf(w) >= 0)
    return pages->tabText(pages->indexOf(w)).toStdString();
  return QtFormView::value(control);
}

// The logic with a window.
class TfrmClaimEntry1500::Logic : public ProfessionalClaimForm {
 public:
  // Dereferences the window's view_ and panel_, so both must exist before the logic is made.
  Logic(TfrmClaimEntry1500& window, core::Core& core, platform::UserInteraction& ui)
      : ProfessionalClaimForm(core, ui, *window.view_, *window.panel_), window_(window) {}

 protected:
  void RunModal() override { framework::qt::RunModalInWorkArea(window_); }
  // Hands over the same closing_ flag that closeEvent() passes to CloseByForm, so both ways of
  // closing work with one state.
  void CloseWindow() override { framework::qt::EndModal(window_, window_.closing_); }

 private:
  TfrmClaimEntry1500& window_;
};

TfrmClaimEntry1500::TfrmClaimEntry1500(core::Core& core, platform::UserInteraction& interaction, QWidget* parent)
    : QDialog(parent) {
  // The name is more than a label: AttachLookupMenus receives it further down as the key for this
  // form's lookup lists, so it has to be set first.
  setObjectName(QStringLiteral("frmClaimEntry1500"));
  setWindowTitle(QStringLiteral("Professional Claim Form"));
  const framework::ControlTable& table = ClaimForm1500Controls();
  framework::qt::BuiltForm built = framework::qt::BuildFormWidgets(
      *this, table,
      {framework::ProfessionalPrefixes(), "BSCLAIM", framework::qt::DatabaseStructures(core::kMainDataBaseName)});
  // The built widgets are moved into the view here; from now on they are reached through
  // view_->built() or view_->widget().
  view_ = std::make_unique<ClaimFormView1500>(*this, std::move(built));
  framework::qt::SizeNameAndAddressBoxes(view_->built(), table);
  panel_ = std::make_unique<MasterHeaderPanel>(*this, view_->built(), "cbmClaim1500");
  focus_ = std::make_unique<framework::qt::FormFocus>(*this);
  lookups::InstallReferenceLookupDialogs();
  logic_ = std::make_unique<Logic>(*this, core, interaction);
  // The error presenter is optional, and without one no flash timers are made.
  if (framework::ErrorPresenter* errors = logic_->context().errors)
    flashTimers_ = std::make_unique<framework::ErrorFlashTimers>(*errors, *this);
  claims::error_display::InstallErrorListWindow();
  if (recurring::RecurringGroups* groups = recurring::RegisteredRecurringGroups(logic_->context()))
    pickLists_ = std::make_unique<recurring::qt::RefIdPickLists>(*view_, groups->roles());
  // A tab the user clicks changes the main page through the header events.
  if (auto* pages = qobject_cast<QTabWidget*>(view_->widget("PageControl1"))) {
    // currentChanged also fires when code switches the page, so this flag marks a change that
    // began with a click. Both lambdas outlive the constructor, hence the shared ownership.
    auto clicked = std::make_shared<bool>(false);
    connect(pages->tabBar(), &QTabBar::tabBarClicked, this, [this, pages, clicked](int index) {
      header::HeaderHandlers* h = logic_->headerHandlers();
      // Clicking the current tab or a disabled one brings no currentChanged. Were the flag set
      // then, the next page change made by code would be taken for the user's. With page 2
      // current, for example, a click on tab 2 returns here and leaves the flag false.
      if (!h || index < 0 || index == pages->currentIndex() || !pages->isTabEnabled(index)) return;
      h->fields.PageControl1Changing();
      *clicked = true;
    });
    connect(pages, &QTabWidget::currentChanged, this, [this, clicked](int) {
      header::HeaderHandlers* h = logic_->headerHandlers();
      // The exchange comes first so that the flag is cleared even when there are no header
      // handlers.
      if (!std::exchange(*clicked, false) || !h) return;
      h->fields.PageControl1Change();
    });
  }
  // This is a reference to an object shared beyond the window, and the closures stored in it
  // capture this. The destructor empties it for that reason.
  header::HeaderWindows& windows = header::ProgramHeaderWindows();
  windows.paymentHistory = [this, &core](const core::recordsets::RecordSetContext& tables,
                                         header::PaymentHistoryInfo& info) {
    claims::payments::ShowClaimPaymentHistory1500(tables, core.folders.PrivateDir, info, this);
  };
  windows.audit = [this](const std::string& user, double added, double changed) {
    core::gui::ShowAuditInformation(user, added, changed, this);
  };
  // Page captions go through the view's setValue(), which either sets the tab text or repaints the
  // owner-drawn tabs.
  logic_->paging().setPageCaption = [this](std::string_view page, const std::string& caption) {
    view_->setValue(page, caption);
  };
  AttachLookupMenus(this, objectName().toStdString());
  AttachManualAttachmentMenus(core.settings);
  if (QWidget* lob = view_->widget("LOB")) {
    core::gui::AttachLobPopupMenu(
        false, true, [](QWidget* control, QMenu* menu, const QPoint& at) { PopupOnEdit(control, menu, at); },
        [this](QWidget* control, const std::string& caption) {
          logic_->LookupListItemClick(control->objectName().toStdString(), caption);
        },
        lob, false);
  }
  // Connects the controls by name. Table entries without a widget are skipped, and the name is
  // copied into each closure so that it does not depend on the loop variable.
  for (const framework::ControlSpec& spec : table.controls()) {
    QWidget* w = view_->widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if (framework::IsDataClass(spec.cls)) {
      focus_->setHandlers(w, [this, name] { logic_->ControlEvent(name, framework::ControlEvent::Enter); },
                          [this, name] { logic_->ControlEvent(name, framework::ControlEvent::Exit); });
      // textEdited is emitted for the user's typing but not for setText(), so loading a claim into
      // the edits does not by itself raise Change events through this connection.
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this,
                [this, name] { logic_->ControlEvent(name, framework::ControlEvent::Change); });
      // Lets eventFilter() see the keys of this control before the control handles them.
      w->installEventFilter(this);
      if (core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) != 0) {
        // The context menu of a lookup edit: the edit takes the focus, then its lookup runs.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The lookup runs only if ContextPopup() agrees and a lookup hook is set; the hook is read
        // at the time of the click, so it may be installed later.
        connect(w, &QWidget::customContextMenuRequested, this, [this, name](const QPoint&) {
          if (logic_->ContextPopup(name) && logic_->context().hooks.runFieldLookup)
            logic_->context().hooks.runFieldLookup(name);
        });
      }
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      // Push buttons in a QDialog are auto-default, which would let Enter in an edit press one of
      // them.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] { logic_->ControlEvent(name, framework::ControlEvent::Click); });
    }
  }
  // The line attachment pages' and the DME frame's page changes and menu.
  attachments::qt::InstallAttachmentWidgets(*view_, logic_->context());
  // The line tabs are drawn with the captions of the line and attachment pages.
  if (auto* lines = dynamic_cast<framework::qt::PageControl*>(view_->widget(attachments::kLinePageControl)))
    if (attachments::ProfessionalAttachments* a = attachments::RegisteredAttachments(logic_->context()))
      lines->setDrawTab([a](std::string_view page) { return a->tabs.TabCaption(page); });
  if (attachments::ProfessionalAttachments* a = attachments::RegisteredAttachments(logic_->context()))
    a->dmeWindow.attachLookupLists = [this] {
      // The frame is looked up at each call, and nothing is attached while it does not exist.
      if (QWidget* frame = attachments::qt::DmeFrameWidget(*view_))
        AttachLookupMenus(frame, attachments::qt::kDmeFrameWidget);
    };
  if (auto* save = qobject_cast<QPushButton*>(view_->widget("BtnSave")); save && core.settings.EnterKeySavesClaim)
    save->setDefault(true);
  ApplyPostalCodeSetting(core.settings.Enable1500NonZipPostalCodes);
  // A defined local field's edits are as wide as its length asks, never
  // wider than designed; the layout runs again with the widths.
  logic_->context().hooks.sizeLocalFieldEdits = [this](const std::vector<std::string>& edits, int length) {
    QWidget* first = edits.empty() ? nullptr : view_->widget(edits.front());
    if (!first) return;
    // The designed width is measured once and kept as a property on the first edit, so later runs
    // start from the same base and not from an earlier result.
    if (!first->property("designedWidth").isValid()) first->setProperty("designedWidth", first->sizeHint().width());
    const int designed = first->property("designedWidth").toInt();
    const QScreen* screen = first->screen();
    // Adding 0.5 before the cast rounds the resolution to the nearest whole number, so 95.7
    // becomes 96. Without a screen 96 is assumed.
    const int width = core::GetLocalFieldEditWidth(
        length, designed, screen ? static_cast<int>(screen->logicalDotsPerInch() + 0.5) : 96);
    // The edits passed in all get the width worked out from the first one. A length of zero or
    // less still sets the width but leaves the formatting and the maximum length alone.
    for (const std::string& name : edits) {
      QWidget* w = view_->widget(name);
      if (!w) continue;
      w->setFixedWidth(width);
      // The entry's length, not the field's, is what the edit takes.
      if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(w); e && length > 0) {
        e->AutoFormat = false;
        e->setMaxLength(length);
      }
    }
  };
  // The defined local fields follow one another from the top of their group.
  for (const char* group : {"grpLocalFields", "grpLineLocalFields", "tabPayerLocalFields"})
    if (QWidget* w = view_->widget(group))
      if (auto* grid = qobject_cast<QGridLayout*>(w->layout())) grid->setRowStretch(grid->rowCount(), 1);
  if (logic_->context().hooks.layoutLocalFields) logic_->context().hooks.layoutLocalFields();
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  // Runs after the hints are applied and clears the tooltips of all child widgets, whatever set
  // them.
  if (!core.settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
  if (auto* paper = qobject_cast<QLabel*>(view_->widget("lblPaperClaim")))
    paper->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  // The keyboard commands see every key first; the window lends them its
  // clipboard, the widgets' boxes and the auto-tab test of a widget.
  focus_->events().setKeyPreview(true);
  focus_->events().setOnKeyDown([this](QKeyEvent& e) {
    // The hook is read again for each key, so one installed or replaced after construction takes
    // effect. While there is none the key is reported as not handled.
    const auto& shortcut = logic_->context().hooks.formShortCut;
    return shortcut && shortcut(framework::qt::FormKeyOf(e));
  });
  if (keyboard::ProfessionalKeyboard* keys = keyboard::RegisteredKeyboard(logic_->context())) {
    keys->ports.setClipboardText = [](const std::string& text) {
      QApplication::clipboard()->setText(QString::fromStdString(text));
    };
    // The box is relative to the control's own parent, so boxes compare directly only between
    // controls with the same parent. An unknown control gives a default box.
    keys->ports.box = [this](std::string_view control) {
      QWidget* w = view_->widget(control);
      if (!w) return framework::ControlBox{};
      const QRect r = w->geometry();
      return framework::ControlBox{r.x(), r.y(), r.width(), r.height()};
    };
    keys->ports.showEditMenu = [this](std::string_view control) {
      QWidget* w = view_->widget(control);
      QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
      // False tells the caller that the edit has no list of its own: no menu, the shared edit
      // menu, or an empty one.
      if (!menu || menu == core::gui::EditPopupMenu() || menu->isEmpty()) return false;
      // Opens at the middle of the bottom edge: an edit 100 wide and 20 high gives the point (50,
      // 20). popup() returns at once, and a pick arrives later through the menu's own connections.
      menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
      return true;
    };
    keys->ports.shouldAutoTab = [this](std::string_view control) {
      QWidget* w = view_->widget(control);
      return w && core::gui::ShouldAutoTab(w);
    };
    keys->ports.popupMenu = [this](std::string_view control, const std::vector<std::string>& items) {
      QWidget* w = view_->widget(control);
      if (!w) return std::string();
      QMenu menu(w);
      for (const std::string& item : items) menu.addAction(QString::fromStdString(item));
      // exec() waits for the user and returns null when the menu is dismissed, which becomes an
      // empty string. The action belongs to the local menu, so its text is copied out before the
      // menu is destroyed.
      const QAction* picked = menu.exec(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
      return picked ? picked->text().toStdString() : std::string();
    };
  }
  // The pages scroll when the screen is smaller than they are (a claim's
  // pages are taller than a 1280x800 screen); the buttons stay in view.
  framework::qt::ScrollInPlace(view_->widget("PageControl1"));
  // Leaves 100 pixels across and 40 down on a 1280x800 screen for the window's frame.
  resize(1180, 760);
}

ProfessionalClaimForm& TfrmClaimEntry1500::logic() { return *logic_; }

void TfrmClaimEntry1500::AttachLookupMenus(QWidget* owner, const std::string& formName) {
  try {
    core::gui::AttachLookupLists(
        owner, formName, core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())),
        [](QWidget* control, QMenu* menu, const QPoint& at) { PopupOnEdit(control, menu, at); },
        [this](QWidget* control, const std::string& caption) {
          logic_->LookupListItemClick(control->objectName().toStdString(), caption);
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
    return;
  }
  // Takes the list menu off again from edits inside owner that have a lookup kind, because their
  // context menu request runs that lookup. The ancestor test keeps a call for the DME frame from
  // touching the rest of the form.
  for (const framework::ControlSpec& spec : ClaimForm1500Controls().controls()) {
    QWidget* w = view_->widget(spec.name);
    if (w && owner->isAncestorOf(w) && core::forms::GetControlTagValue(spec.tag, core::forms::tsLookupKind) != 0)
      core::gui::SetPopupMenu(w, nullptr);
  }
}

void TfrmClaimEntry1500::AttachManualAttachmentMenus(const core::Settings& settings) {
  const std::vector<std::string> captions = lines::BuildManualAttachmentMenu(settings);
  if (captions.empty()) return;
  for (int row = 1; row <= kManualAttachmentColumns; ++row) {
    const std::string name = "LineAT" + std::to_string(row);
    QWidget* column = view_->widget(name);
    if (!column) continue;
    // The column owns its menu, so the two are destroyed together.
    auto* menu = new QMenu(column);
    // Each action remembers its row's control name, so picking "1 - Ambulance attachment" on
    // LineAT2 sends that caption for LineAT2 and the other rows stay as they are.
    for (const std::string& caption : captions)
      connect(menu->addAction(QString::fromStdString(caption)), &QAction::triggered, this,
              [this, name, caption] { logic_->LookupListItemClick(name, caption); });
    // The menu is registered for the F2 path, where showEditMenu finds it with PopupMenuOf; the
    // context menu connection below serves the mouse.
    core::gui::SetPopupMenu(column, menu);
    column->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(column, &QWidget::customContextMenuRequested, menu, [column, menu](const QPoint& at) {
      PopupOnEdit(column, menu, column->mapToGlobal(at));
    });
  }
}

// Changes the widgets in one direction: false leaves them as built and does not restore earlier
// captions or masks. It is called from the constructor, so a changed setting shows in the next
// form made.
void TfrmClaimEntry1500::ApplyPostalCodeSetting(bool nonZip) {
  if (!nonZip) return;
  const NonZipPostalCodeLayout& layout = NonZipPostalCodes();
  for (const auto& [label, caption] : layout.captions)
    if (view_->hasControl(label)) view_->setValue(label, caption);
  for (const std::string& name : layout.unmasked)
    if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(view_->widget(name))) e->SetEditMask("");
  for (const std::string& name : layout.nineCharacters)
    if (auto* e = dynamic_cast<dbaccess::TCBEdit*>(view_->widget(name))) e->setMaxLength(9);
}

// The shared header closures are emptied while the window still exists, so none is left holding a
// dangling pointer. The logic goes after its helpers and before the view and panel it refers to,
// which are destroyed later as members.
TfrmClaimEntry1500::~TfrmClaimEntry1500() {
  pickLists_.reset();
  header::ProgramHeaderWindows() = {};
  flashTimers_.reset();
  logic_.reset();
  focus_.reset();
}

void TfrmClaimEntry1500::closeEvent(QCloseEvent* event) { framework::qt::CloseByForm(*event, closing_, *logic_); }

// QDialog calls this for Escape, and the base version would hide the window without going through
// closeEvent().
void TfrmClaimEntry1500::reject() {
  // Escape is the form's key (it stops the flashing), not a close.
}

// Sees the events of the data controls it was installed on in the constructor. Returning true
// swallows the key, so neither the edit nor the dialog gets it.
bool TfrmClaimEntry1500::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const framework::FormKey k = framework::qt::FormKeyOf(*key);
    if (logic_->FormKeyDown(k)) return true;
    // Escape and Return without modifiers get a second chance as a key press after FormKeyDown()
    // has declined them. A Return accepted here never reaches the dialog's default button, which
    // matters when Enter is set to save the claim.
    if ((k.key == framework::vkEscape || k.key == framework::vkReturn) && k.shift == framework::ssNone &&
        logic_->FormKeyPress(k.key))
      return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The host the cycle keeps.
std::unique_ptr<framework::ClaimHostForm> MakeProfessionalClaimForm() {
  return std::make_unique<framework::qt::WindowHost<TfrmClaimEntry1500>>(core::core(), platform::currentInteraction());
}

void InstallProfessionalClaimForm() {
  claims::professional::ClaimEntry::SetClaimFormFactory([] { return MakeProfessionalClaimForm(); });
}

}  // namespace claims::professional::form::qt
