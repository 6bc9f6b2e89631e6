// The forms of user maintenance: the user list TfrmSECList, the per-user
// dialog TfrmSecurity and the security level dialog TfrmSECOpt.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "platform/delphi/date_time.h"
#include "shell/security/sec_table.h"
#include "shell/security/user_maintenance_logic.h"

class QAbstractProxyModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class QGroupBox;

namespace core {
class Core;
}

namespace dbaccess {
class TCBTable;
class TCBTableSet;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace shell {

class TfrmSecurity : public QDialog {
 public:
  TfrmSecurity(core::Core& core, QWidget* parent = nullptr);
  ~TfrmSecurity() override;

  // Fills the dialog (the ID box read-only when `existing`).
  void Load(const SecUserValues& values, bool existing, const std::string& changedBy,
            platform::delphi::TDateTime added, platform::delphi::TDateTime changed);
  // What OK hands back (the rights read back as the level says).
  SecUserValues Values() const;
  const PermissionListState& Permissions() const { return *permissions_; }

  QLineEdit* cbeUserID;
  QLineEdit* cbePassWord;
  QLineEdit* cbeName;
  QLineEdit* cbeEmail;
  QPushButton* BtnAudit;
  QPushButton* BtnCheckAll;
  QPushButton* BtnClearAll;
  QListWidget* SecListBox;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void accept() override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshRows();
  void clicked(int row);

  core::Core& core_;
  std::unique_ptr<PermissionListState> permissions_;
  RightSet values_{};
  std::string changedBy_;
  platform::delphi::TDateTime added_ = 0, changed_ = 0;
  bool activated_ = false;
};

class TfrmSECList : public QDialog {
 public:
  TfrmSECList(core::Core& core, std::string dataBaseName, QWidget* parent = nullptr);
  ~TfrmSECList() override;

  void BtnNewClick();
  void BtnUpdateClick();
  void BtnDeleteClick();
  // The per-user dialog is shown through this (tests answer it).
  std::function<int(TfrmSecurity&)> ExecSecurityDialog;

  QTableView* SECGrid;
  QPushButton* BtnUpdate;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;
  QPushButton* BtnClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  // Positions SECCheckTable on the grid's current row; false when none.
  bool seekCurrent();

  core::Core& core_;
  std::string dataBaseName_;
  std::unique_ptr<dbaccess::TCBTableSet> SECTableSet;
  std::unique_ptr<dbaccess::TCBTable> SECCheckTable;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  QAbstractProxyModel* proxy_ = nullptr;
  bool running_ = false;
};

class TfrmSECOpt : public QDialog {
 public:
  TfrmSECOpt(core::Core& core, QWidget* parent = nullptr);

  QGroupBox* rgSecurityOptions;
  QRadioButton* Items[3];
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

 protected:
  void accept() override;

 private:
  core::Core& core_;
};

}  // namespace shell
