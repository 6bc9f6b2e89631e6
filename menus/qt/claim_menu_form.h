// The claims menus TfrmClaimMenu ("Institutional Claims Menu") and
// TfrmClaimMenu1500 ("Professional Claims Menu"): five large buttons and a
// main menu, wired to ClaimMenuController.
#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "menus/claim_menu_controller.h"

class QAction;
class QLabel;
class QMenuBar;
class QToolButton;

namespace claims::operations::menus::qt {

class ClaimMenuForm : public QDialog {
 public:
  // Without a host the menu works through the program's subsystems, its
  // HETS inquiry signing on through signOn.
  ClaimMenuForm(const ClaimMenuKind& kind, ClaimMenuHost* host, QWidget* parent = nullptr,
                std::function<bool()> signOn = {});
  ~ClaimMenuForm() override;

  ClaimMenuController& controller() { return *controller_; }
  QMenuBar* MainMenu1 = nullptr;
  // The item, submenu or separator of that component name.
  QAction* action(const std::string& name) const;
  QToolButton* button(MenuButton b) const;
  QLabel* label(MenuButton b) const;

  // Puts the controller's item states on the widgets.
  void ApplyStates();
  // Escape: refused while a report shows.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildButtons();
  void buildMenus();

  std::unique_ptr<ClaimMenuHost> ownHost_;
  std::unique_ptr<ClaimMenuController> controller_;
  std::map<std::string, QAction*> actions_;
  std::map<MenuButton, QToolButton*> buttons_;
  std::map<MenuButton, QLabel*> labels_;
};

class TfrmClaimMenu : public ClaimMenuForm {
 public:
  explicit TfrmClaimMenu(ClaimMenuHost* host = nullptr, QWidget* parent = nullptr,
                         std::function<bool()> signOn = {});
};

class TfrmClaimMenu1500 : public ClaimMenuForm {
 public:
  explicit TfrmClaimMenu1500(ClaimMenuHost* host = nullptr, QWidget* parent = nullptr,
                             std::function<bool()> signOn = {});
};

// Shows the claim type's menu modally; signOn is the sign-on of its HETS
// inquiry (normal mode, no default user).
void ShowClaimMenu(bool institutional, std::function<bool()> signOn);

}  // namespace claims::operations::menus::qt
