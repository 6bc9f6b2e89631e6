// TfrmCommList, the "Data Communications Setup" list: the claim-type
// choice, the grid of the type's rows and the buttons. The rules are
// CommListController's; the record dialog is TfrmCommUp.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "prepare/datacomm/comm_list_controller.h"

class QPushButton;
class QRadioButton;
class QTableView;
class QIdentityProxyModel;

namespace dbaccess::gridmodel {
class TCBGridModel;
}
namespace platform {
class FormEvents;
}

namespace prepare::datacomm {

class TfrmCommUp;

class TfrmCommList : public QDialog, public CommEditDialog {
 public:
  explicit TfrmCommList(core::Core& core, QWidget* parent = nullptr);
  ~TfrmCommList() override;

  CommListController& Controller() { return *controller_; }

  // How the record dialog is shown (tests answer it); exec() by default.
  std::function<int(TfrmCommUp&)> ExecCommUp;

  QRadioButton* rbTypeUB92;
  QRadioButton* rbType1500;
  QTableView* CommGrid;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;
  QPushButton* BtnUpdate;
  QPushButton* BtnCopy;
  QPushButton* BtnClose;

  void BtnNewClick();
  void BtnCopyClick();
  void BtnUpdateClick();
  void BtnDeleteClick();
  void rbTypeUB92Click();

  bool Execute(CommEditRequest& request) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ViewChanged();
  void UpdateCommButtons();
  void RowChosen(int row);
  bool KeyDown(QKeyEvent& event);

  std::unique_ptr<CommListController> controller_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  QIdentityProxyModel* proxy_ = nullptr;
  platform::FormEvents* events_ = nullptr;
  bool syncing_ = false;
};

}  // namespace prepare::datacomm
