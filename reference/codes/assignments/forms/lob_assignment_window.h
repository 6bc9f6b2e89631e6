// The two-page window of places of service and modifiers (TfrmPosList,
// TfrmModList), its add and flag dialog (TfrmPosLAdd, TfrmModLAdd); the
// description dialog is the code-table frame's edit dialog. The rules are
// those of LobAssignmentList and the frame's list controller.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "reference/codes/assignments/lob_assignment_list.h"
#include "reference/codes/frame/code_list_controller.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;

namespace reference::codes::frame {
class CodeUpDialog;
}

namespace reference::codes::assignments {

class DataGrid;

class TfrmLobAssignmentAdd : public QDialog {
 public:
  TfrmLobAssignmentAdd(const LobAssignmentMember& member, QWidget* parent = nullptr);
  void Load(const AssignmentRequest& request);
  void Store(AssignmentRequest& request) const;
  void done(int result) override;

  QComboBox* cbeLOB;
  QComboBox* cbeCode;
  QCheckBox* chkValidUB92 = nullptr;
  QCheckBox* chkValid1500 = nullptr;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnAudit;

 private:
  bool existing_ = false;
};

class LobAssignmentWindow : public QDialog, public frame::CodeEditDialog, public AssignmentDialog {
 public:
  LobAssignmentWindow(const LobAssignmentMember& member, core::Core& core, QWidget* parent = nullptr);
  ~LobAssignmentWindow() override;

  frame::CodeListController& Descriptions() { return *descriptions_; }
  LobAssignmentList& Assignments() { return *assignments_; }
  // How the dialogs are shown (tests answer them); default exec().
  std::function<int(QDialog&)> ExecDialog;

  QTabWidget* PageControl1;
  QWidget* tabDescription;
  QWidget* tabAssign;
  DataGrid* DescGrid;
  DataGrid* AssignGrid;
  QComboBox* cbLOB;
  QPushButton *BtnNewDesc, *BtnDeleteDesc, *BtnUpdateDesc, *BtnCloseDesc;
  QPushButton *BtnNew, *BtnDelete, *BtnUpdate = nullptr, *BtnClose;

  bool Execute(frame::EditRequest& request) override;
  bool Execute(AssignmentRequest& request) override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyButtonRule();
  void AfterAction(DataGrid* grid);

  const LobAssignmentMember& member_;
  std::unique_ptr<frame::CodeListController> descriptions_;
  std::unique_ptr<LobAssignmentList> assignments_;
  bool firstActivation_ = true;
};

// The hub's entries: create, show modally, free.
void ShowPosList();
void ShowModList();

}  // namespace reference::codes::assignments
