// The submitter windows: the update form TfrmSubmitter on the update form
// frame with its entry routines ShowSubmitter and AddSubmitter, the list
// TfrmSubmitterList with MaintainSubmitters, and the installation of the
// form behind the core services' submitter call.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "reference/parties/frame/update_form_window.h"
#include "reference/parties/submitters/submitter_form_core.h"
#include "reference/parties/submitters/submitter_list.h"

class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace dbaccess {
class TCBEdit;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace reference::parties::submitters {

void ShowSubmitter(std::int32_t RecNo, bool Institutional, bool CanUpdate);
std::int32_t AddSubmitter(std::int32_t CopyFromRecNo, bool Institutional);
void MaintainSubmitters();
// Puts ShowSubmitter behind the core services (program start).
void InstallSubmitterServices();

// Test stand-in for the list's modal loop; empty: exec().
void SetSubmitterListExec(std::function<int(QDialog&)> exec);

class TfrmSubmitter : public frame::UpdateFormWindow {
 public:
  TfrmSubmitter(SubmitterFormCore& submitter, QWidget* parent = nullptr);

  SubmitterFormCore& Submitter() { return submitter_; }
  QTabWidget* PageControl1;
  // Every edit of both kinds, parallel to SubmitterControls(); the other
  // kind's are detached.
  std::vector<dbaccess::TCBEdit*> AllEdits;
  std::vector<QLabel*> AllLabels;
  // The edit of one of the form's own fields.
  dbaccess::TCBEdit* Edit(const std::string& fieldName) const;
  QWidget* PageWidget(ControlKind kind, SubmitterPage page) const;
  int PageIndexOf(ControlKind kind, SubmitterPage page) const;
  QMenu* PopupEventHook;

  // The payer lookup of the Payer ID edit.
  void PopupEventHookPopup();
  void ShowPages();

 protected:
  void showEvent(QShowEvent* event) override;
  void FocusErrorField(int fieldIndex) override;
  void MemberButtons() override;
  void FieldLeft(int fieldIndex) override;

 private:
  bool SubmitterKeyDown(QKeyEvent& event);
  struct Page {
    ControlKind Kind;
    SubmitterPage Id;
    QWidget* Widget;
  };
  std::vector<Page> pages_;
  SubmitterFormCore& submitter_;
  bool inLookup_ = false;
};

class TfrmSubmitterList : public QDialog {
 public:
  explicit TfrmSubmitterList(QWidget* parent = nullptr);
  ~TfrmSubmitterList() override;

  SubmitterList& List() { return *list_; }

  QWidget* PanelType;
  QRadioButton* rbTypeUB92;
  QRadioButton* rbType1500;
  QTableView* SubmitterGrid;
  QPushButton* BtnNew;
  QPushButton* BtnCopy;
  QPushButton* BtnUpdate;
  QPushButton* BtnDelete;
  QPushButton* BtnClose;

  void ViewChanged(bool keepHeight = false);
  void UpdateButtons();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void MakeModel();
  void Run(const std::function<void()>& action);

  std::unique_ptr<SubmitterList> list_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  class ColumnProxy;
  ColumnProxy* proxy_ = nullptr;
  int selectedHeight_ = 0;  // the selected row's index among the visible rows before an action
  bool activated_ = false;
  bool syncing_ = false;
};

}  // namespace reference::parties::submitters
