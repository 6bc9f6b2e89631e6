// The window of condition, occurrence, span and value codes
// (TfrmCodesList) and its dialogs: the assignment add dialog (TfrmCTOBAdd),
// the delete confirmation (TfrmDeleteCTOB) and the copy prompt
// (TfrmCodesCopyPrompt). The rules are CodesTobList's and the frame's.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "reference/codes/assignments/codes_tob_list.h"
#include "reference/codes/frame/code_list_controller.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace reference::codes::assignments {

// Only declared here, so code that calls the grids through CodesGrid or DynaGrid also needs
// data_grid.h.
class DataGrid;

class TfrmCTOBAdd : public QDialog {
 public:
  explicit TfrmCTOBAdd(QWidget* parent = nullptr);
  void Load(const CtobAddRequest& request);
  // QDialog's accept and reject both end in done, so this override is reached by either and has to
  // tell them apart by result.
  void done(int result) override;
  // Plain line edits in spite of the cbe prefix; only cbeCode offers a list.
  QLineEdit *cbeLOB, *cbeType, *cbeTOB;
  QComboBox* cbeCode;
  QPushButton *BtnOK, *BtnCancel, *BtnAudit;
};

class TfrmDeleteCTOB : public QDialog {
 public:
  explicit TfrmDeleteCTOB(QWidget* parent = nullptr);
  QLabel *lblLOB, *lblType, *lblTOB, *lblCode;
  QPushButton *BtnOK, *BtnCancel;
};

class TfrmCodesCopyPrompt : public QDialog {
 public:
  TfrmCodesCopyPrompt(const std::vector<std::string>& lobs, QWidget* parent = nullptr);
  std::optional<CtobCopySource> Source() const;
  QComboBox *cbCopyLOB, *cbCopyType, *cbCopyTOB;
  QPushButton *BtnCopy, *BtnCancel;

 private:
  void SetCopyButton();
};

class TfrmCodesList : public QDialog, public frame::CodeEditDialog, public CodesTobDialogs {
 public:
  explicit TfrmCodesList(core::Core& core, QWidget* parent = nullptr);
  ~TfrmCodesList() override;

  // Hands out a reference to an object the window owns, as Assignments does; neither may be kept
  // after the window is gone.
  frame::CodeListController& Descriptions() { return *descriptions_; }
  CodesTobList& Assignments() { return *assignments_; }
  // Takes a dialog and gives back its QDialog result code. An empty std::function throws when
  // called, so a replacement must be callable.
  std::function<int(QDialog&)> ExecDialog;

  QTabWidget* PageControl1;
  QWidget *SheetDescriptions, *SheetCodesTOB;
  QComboBox *cbTypeDesc, *cbLOB, *cbType, *cbTOB;
  DataGrid *CodesGrid, *DynaGrid;
  QLabel* lblNotice;
  QPushButton *BtnNewDesc, *BtnDeleteDesc, *BtnUpdateDesc, *BtnCloseDesc;
  QPushButton *BtnNew, *BtnDelete, *BtnDeleteAll, *BtnCopy, *BtnClose;

  bool Execute(frame::EditRequest& request) override;
  bool Add(CtobAddRequest& request) override;
  bool ConfirmDelete(const CtobDeleteRequest& request) override;
  std::optional<CtobCopySource> CopyPrompt(const std::vector<std::string>& lobs) override;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  void ApplyButtonRule();
  void ShowSelection();
  void BindWorkTable();

  // Both lists are destroyed before the QDialog base deletes the child widgets, and assignments_
  // goes first. A child that still reads their datasets has to be released in the destructor body.
  std::unique_ptr<frame::CodeListController> descriptions_;
  std::unique_ptr<CodesTobList> assignments_;
  bool firstActivation_ = true;
};

void ShowCodesList();

}  // namespace reference::codes::assignments
