// The list window of a code-table member: the grid over the lazy grid model,
// the filter panel or the code-type choice, the buttons, and the keys of the
// family through the form's key preview. The rules are the controller's;
// this window only wires them to widgets.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reference/codes/frame/code_list_controller.h"
#include "reference/codes/frame/code_up_dialog.h"

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QIdentityProxyModel;

namespace platform {
class FormEvents;
}
namespace dbaccess {
class TCBDataSet;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace reference::codes::frame {

class CodeListWindow : public QDialog, public CodeEditDialog {
 public:
  CodeListWindow(const CodeMember& member, core::Core& core, QWidget* parent = nullptr);
  ~CodeListWindow() override;

  CodeListController& Controller() { return *controller_; }

  // How the edit dialog and the full-text window are shown (tests answer them).
  std::function<int(CodeUpDialog&)> ExecEditDialog;
  std::function<void(const std::string& caption, const std::string& text)> ShowFullText;

  // The entry routines' use: select mode renames Close to "&Cancel".
  void PrepareMaintenance();
  void PrepareSelect(bool allowMaintenance, const std::string& startCode);

  QTableView* Grid = nullptr;
  QGroupBox* grpSearchOptions = nullptr;
  QRadioButton* rbShowAllCodes = nullptr;
  QRadioButton* rbShowStartingCodes = nullptr;
  QRadioButton* rbShowStartingDesc = nullptr;
  QRadioButton* rbShowContainingDesc = nullptr;
  QLineEdit* txtCode = nullptr;
  QLineEdit* txtDescript = nullptr;
  QLineEdit* txtDescriptAll = nullptr;
  QPushButton* BtnApplySearch = nullptr;
  QWidget* PanelCodeType = nullptr;
  std::vector<QRadioButton*> TypeButtons;
  std::vector<QRadioButton*> SortButtons;  // the member's sort choices, in order
  QPushButton* BtnSelect;
  QPushButton* BtnClose;
  QPushButton* BtnUpdate;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;

  void BtnNewClick();
  void BtnUpdateClick();
  void BtnDeleteClick();
  void BtnSelectClick();
  void GridEnter();
  void ShowFullTextOfRow();

 protected:
  // The member's edit dialog class.
  virtual std::unique_ptr<CodeUpDialog> MakeEditDialog() { return std::make_unique<CodeUpDialog>(member_, this); }
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public:
  // The edit dialog, as the controller reaches it.
  bool Execute(EditRequest& request) override;

 private:
  void BuildFilterPanel(QWidget* parent);
  void BuildTypePanel(QWidget* parent);
  void BuildSortChoice(QHBoxLayout* row);
  void ShowSortChoice();
  void ViewChanged();
  void ShapeColumns();
  void MakeModel();
  int ScreenRows() const;
  void SetButtons();
  void ShowFilterState();
  void RowChosen(int row);
  bool MoveRow(int by);
  bool KeyDown(QKeyEvent& event);
  bool PressAcceleratedButton(const QKeyEvent& event);

  const CodeMember& member_;
  std::unique_ptr<CodeListController> controller_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  QIdentityProxyModel* proxy_ = nullptr;
  platform::FormEvents* events_ = nullptr;
  dbaccess::TCBDataSet* modelSet_ = nullptr;  // the dataset the grid model reads
  bool syncing_ = false;
};

// Process-wide stand-in for showing a list window modally (tests answer it);
// empty: exec().
void SetListWindowExec(std::function<int(CodeListWindow&)> exec);
int ExecListWindow(CodeListWindow& window);

// The entry routines' bodies over a member's window: open the list, show it
// modally, close it, also when an error escapes.
void RunMaintenance(CodeListWindow& window);
// The chosen code without surrounding blanks; "" on cancel or without a row.
std::string RunSelect(CodeListWindow& window, bool allowMaintenance, const std::string& startCode);
// The same for members that hand back a whole row: fill reads the chosen
// row from the dataset before the list is closed; true when there was one.
bool RunSelectRow(CodeListWindow& window, bool allowMaintenance, const std::string& startCode,
                  const std::function<void(dbaccess::TCBDataSet& row)>& fill);

}  // namespace reference::codes::frame
