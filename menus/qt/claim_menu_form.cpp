/*
 * Builds the claims menu window and keeps its widgets in step with a ClaimMenuController, which
 * holds the captions and states. Menu entries, buttons and labels are created under component
 * names, and those names are the keys for looking up their states. A click or an Alt shortcut goes
 * to the controller, which works through a ClaimMenuHost given by the caller or created here.
 * ApplyStates carries state the other way, at construction and each time the View menu opens.
 * Closing the window or pressing Escape first asks the controller's CloseQuery.
 */
#include "menus/qt/claim_menu_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/core_state.h"
#include "menus/qt/program_menu_host.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace claims::operations::menus::qt {

namespace {

// A top menu and its entries; an entry with children is a submenu, "-" a
// named separator.
struct MenuEntry {
  // The component name is the key for the controller's item() and also decides the kind of entry:
  // buildMenus makes a separator of a name that contains Separator or Divider.
  std::string name;
  std::vector<std::string> children;
};
struct TopMenu {
  std::string name;
  std::vector<MenuEntry> entries;
};

// Names must be unique across the whole layout, because buildMenus files each action under its
// name and a second one would replace the first in the map. The claim type decides the third menu:
// attachments for institutional claims, roster billing otherwise.
std::vector<TopMenu> menuLayout(const ClaimMenuKind& kind) {
  std::vector<TopMenu> menus;
  menus.push_back({"File1", {{"Close1", {}}}});
  menus.push_back({"View1",
                   {{"LastClaimImportReport1", {"AcceptedClaims1", "RejectedClaims1"}},
                    {"LastEligibilityBenefitRequestReport1", {"RequestedInquiries1", kind.inquiriesWithErrorsItem}},
                    {"LastClaimStatusRequestReport1", {"RequestedClaims1", "ClaimsWithErrors1"}},
                    {"ClaimActivityLog1", {}}}});
  if (kind.institutional) {
    menus.push_back({"Attachments1",
                     {{"NewHHPlanofCare1", {}},
                      {"MaintainHHPlansofCare1", {}},
                      {"MedAttMenuDivider", {}},
                      {"NewMedicalAttachment1", {}},
                      {"MaintainMedicalAttachments1", {}}}});
  } else {
    menus.push_back({"Roster1", {{"NewRosterBilling1", {}}, {"MaintainRosterBillings1", {}}}});
  }
  menus.push_back({"HETS1", {{kind.hetsItem, {}}}});
  menus.push_back({"Maintain1",
                   {{"ReverseClaimImport1", {}},
                    {"TransmissionLog1", {}},
                    {"AcknowledgmentFileLog1", {}},
                    {"ReportManagerMenuSeparator", {}},
                    {"LaunchReportManager1", {}},
                    {"EligibilityRequestMenuSeparator", {}},
                    {"MaintainEligibilityBenefitRequests1", {}},
                    {"PrepareEligibilityBenefitRequestFile1", {}},
                    {"EligibilityBenefitResponseLog1", {}},
                    {"ClaimStatusMenuSeparator", {}},
                    {"PrepareClaimStatusRequestFile1", {}},
                    {"ClaimStatusResponseLog1", {}},
                    {"PurgeMenuSeparator", {}},
                    {"PurgeClaimActivityLog1", {}}}});
  return menus;
}

QStyle::StandardPixmap glyphOf(MenuButton b) {
  switch (b) {
    case MenuButton::Import: return QStyle::SP_ArrowDown;
    case MenuButton::List: return QStyle::SP_FileDialogDetailedView;
    case MenuButton::Entry: return QStyle::SP_FileIcon;
    case MenuButton::Process: return QStyle::SP_BrowserReload;
    case MenuButton::Prepare: return QStyle::SP_DialogSaveButton;
  }
  return QStyle::SP_FileIcon;
}

// The letter of an Alt shortcut, 0 for any other key.
char altLetterOf(const QKeyEvent& key) {
  // The keypad flag is dropped first, so Alt with a keypad digit counts like Alt with the same
  // digit in the main row; any further modifier, such as Ctrl or Shift, gives 0.
  const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::AltModifier) return 0;
  const int code = key.key();
  // Qt's codes for these keys equal the ASCII characters, so the cast is enough: Alt+P has code
  // 0x50 and gives 'P', in upper case whatever the state of Caps Lock.
  if ((code >= Qt::Key_A && code <= Qt::Key_Z) || (code >= Qt::Key_0 && code <= Qt::Key_9))
    return static_cast<char>(code);
  return 0;
}

}  // namespace

// The steps depend on each other: the controller needs a host, buildMenus reads captions from the
// controller, buildButtons puts MainMenu1 into its layout, and ApplyStates needs the finished
// widgets. The size is fixed last, so that it is measured with the final texts. signOn is used
// only when no host is given.
ClaimMenuForm::ClaimMenuForm(const ClaimMenuKind& kind, ClaimMenuHost* host, QWidget* parent,
                             std::function<bool()> signOn)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(kind.institutional ? "frmClaimMenu" : "frmClaimMenu1500"));
  setWindowTitle(QString::fromLatin1(kind.caption));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setProperty("HelpContext", 95);
  setAutoFillBackground(true);
  QPalette navy = palette();
  navy.setColor(QPalette::Window, QColor(0, 0, 128));
  navy.setColor(QPalette::WindowText, Qt::white);
  setPalette(navy);
  if (!host) {
    // ownHost_ is declared before controller_, so it is destroyed after it and the host outlives
    // the controller that refers to it.
    ownHost_ = std::make_unique<ProgramClaimMenuHost>(kind.institutional, this, std::move(signOn));
    host = ownHost_.get();
  }
  controller_ = std::make_unique<ClaimMenuController>(kind, core::core(), platform::currentInteraction(), *host);
  buildMenus();
  buildButtons();
  controller_->FormCreate();
  ApplyStates();
  setFixedSize(sizeHint());
  qApp->installEventFilter(this);
}

ClaimMenuForm::~ClaimMenuForm() { qApp->removeEventFilter(this); }

void ClaimMenuForm::buildButtons() {
  auto* root = new QVBoxLayout(this);
  root->setMenuBar(MainMenu1);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(24);
  grid->setContentsMargins(24, 24, 24, 24);
  root->addLayout(grid);
  int column = 0;
  for (const MenuButton b : kMenuButtons) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(ButtonName(b)));
    button->setIcon(style()->standardIcon(glyphOf(b)));
    button->setIconSize(QSize(48, 48));
    button->setFixedSize(QSize(80, 80));
    button->setAutoRaise(false);
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(ButtonLabelName(b)));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setBuddy(button);
    grid->addWidget(button, 0, column, Qt::AlignHCenter);
    grid->addWidget(label, 1, column, Qt::AlignHCenter);
    ++column;
    buttons_[b] = button;
    labels_[b] = label;
    connect(button, &QToolButton::clicked, this,
            [this, b] { platform::guarded([&] { controller_->ClickButton(b); }); });
  }
}

void ClaimMenuForm::buildMenus() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // The navy is the window's; the menus keep the desktop's colours.
  const QPalette desktop = QApplication::palette();
  QPalette menuColours = desktop;
  // Each colour is written back unchanged, but setting it marks the role as explicit in this
  // palette. A role without that mark would be inherited from the navy window.
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
    menuColours.setColor(role, desktop.color(role));
  MainMenu1->setPalette(menuColours);
  MainMenu1->setAutoFillBackground(true);
  const auto caption = [this](const std::string& name) {
    return platform::fromAnsi(controller_->item(name).caption);
  };
  const auto addItem = [this, &caption](QMenu& menu, const std::string& name) {
    QAction* a = nullptr;
    if (name.find("Separator") != std::string::npos || name.find("Divider") != std::string::npos) {
      a = menu.addSeparator();
    } else {
      a = menu.addAction(caption(name));
      connect(a, &QAction::triggered, this, [this, name] {
        // Close1 does not go to the controller's ClickItem: close() sends a close event, and
        // closeEvent asks CloseQuery.
        if (name == "Close1") {
          close();
          return;
        }
        platform::guarded([&] { controller_->ClickItem(name); });
      });
    }
    a->setObjectName(QString::fromStdString(name));
    actions_[name] = a;
  };
  for (const TopMenu& top : menuLayout(controller_->kind())) {
    QMenu* menu = MainMenu1->addMenu(caption(top.name));
    menu->setObjectName(QString::fromStdString(top.name));
    menu->menuAction()->setObjectName(QString::fromStdString(top.name));
    actions_[top.name] = menu->menuAction();
    // aboutToShow fires before the menu appears, so the states left by ViewMenuOpening are already
    // on the entries when the user sees them.
    if (top.name == "View1") {
      connect(menu, &QMenu::aboutToShow, this, [this] {
        platform::guarded([&] { controller_->ViewMenuOpening(); });
        ApplyStates();
      });
    }
    for (const MenuEntry& entry : top.entries) {
      if (entry.children.empty()) {
        addItem(*menu, entry.name);
        continue;
      }
      QMenu* sub = menu->addMenu(caption(entry.name));
      sub->setObjectName(QString::fromStdString(entry.name));
      sub->menuAction()->setObjectName(QString::fromStdString(entry.name));
      actions_[entry.name] = sub->menuAction();
      for (const std::string& child : entry.children) addItem(*sub, child);
    }
  }
}

// Gives null for an unknown name, whereas button() and label() throw std::out_of_range for a
// button that was not built.
QAction* ClaimMenuForm::action(const std::string& name) const {
  const auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

QToolButton* ClaimMenuForm::button(MenuButton b) const { return buttons_.at(b); }
QLabel* ClaimMenuForm::label(MenuButton b) const { return labels_.at(b); }

// Needs buildMenus and buildButtons to have run, as it uses the stored widget pointers unchecked.
// A button's visible flag is not applied, only its enabled flag and hint.
void ClaimMenuForm::ApplyStates() {
  for (const auto& [name, a] : actions_) {
    const MenuItemState& state = controller_->item(name);
    a->setVisible(state.visible);
    a->setEnabled(state.enabled);
    if (!a->isSeparator()) a->setText(platform::fromAnsi(state.caption));
  }
  for (const MenuButton b : kMenuButtons) {
    const MenuItemState& button = controller_->item(ButtonName(b));
    buttons_[b]->setEnabled(button.enabled);
    buttons_[b]->setToolTip(platform::fromAnsi(button.hint));
    labels_[b]->setText(platform::fromAnsi(controller_->item(ButtonLabelName(b)).caption));
  }
}

// A matching key comes twice. Accepting the ShortcutOverride makes Qt deliver the key as an
// ordinary KeyPress instead of looking for a menu or label mnemonic; that KeyPress then runs the
// controller's ShortcutKey, so the action happens once. Returning true ends both events here.
bool ClaimMenuForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  QWidget* modal = QApplication::activeModalWidget();
  // Keys count only for widgets in this window and while no other modal dialog is in front. An
  // open drop-down menu is a window of its own, so its keys pass through untouched.
  if (!widget || widget->window() != this || (modal && modal != this)) return QDialog::eventFilter(watched, event);
  const char letter = altLetterOf(*static_cast<QKeyEvent*>(event));
  bool matches = false;
  for (const MenuButton b : kMenuButtons) matches = matches || (letter != 0 && controller_->accelerator(b) == letter);
  if (!matches) return QDialog::eventFilter(watched, event);
  // The buttons' letters go before the main menu's and the labels' own.
  event->accept();
  if (type == QEvent::KeyPress) platform::guarded([&] { controller_->ShortcutKey(true, letter); });
  return true;
}

// Serves the title bar's close button and Close1. QDialog::closeEvent calls reject() while the
// dialog is visible, so CloseQuery can be asked a second time on this path.
void ClaimMenuForm::closeEvent(QCloseEvent* event) {
  if (!controller_->CloseQuery()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void ClaimMenuForm::reject() {
  if (controller_->CloseQuery()) QDialog::reject();
}

TfrmClaimMenu::TfrmClaimMenu(ClaimMenuHost* host, QWidget* parent, std::function<bool()> signOn)
    : ClaimMenuForm(InstitutionalClaimMenu(), host, parent, std::move(signOn)) {}

TfrmClaimMenu1500::TfrmClaimMenu1500(ClaimMenuHost* host, QWidget* parent, std::function<bool()> signOn)
    : ClaimMenuForm(ProfessionalClaimMenu(), host, parent, std::move(signOn)) {}

// The null host makes the form create its own ProgramClaimMenuHost around signOn. exec() blocks
// until the menu closes, and the form is destroyed on return.
void ShowClaimMenu(bool institutional, std::function<bool()> signOn) {
  std::unique_ptr<ClaimMenuForm> menu;
  if (institutional)
    menu = std::make_unique<TfrmClaimMenu>(nullptr, nullptr, std::move(signOn));
  else
    menu = std::make_unique<TfrmClaimMenu1500>(nullptr, nullptr, std::move(signOn));
  menu->exec();
}

}  // namespace claims::operations::menus::qt
