// TfrmRosterList: the professional roster list with its filters, grid,
// buttons and menus over the headless RosterList.
#pragma once

#include <QDialog>

#include <memory>

#include "roster/list/roster_list.h"

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace dbaccess::gridmodel {
class TCBGridModel;
}

namespace rosterbilling::qt {

class RosterListModel;

class TfrmRosterList : public QDialog {
 public:
  explicit TfrmRosterList(QWidget* parent = nullptr);
  ~TfrmRosterList() override;

  list::RosterList& list() { return list_; }
  void UpdateActions();
  // Places the window from the stored geometry (at creation).
  void PlaceWindow();
  void StoreGeometry();

  QComboBox *cbLocation = nullptr, *cbStatus = nullptr;
  QRadioButton *rbProvider = nullptr, *rbEntryDate = nullptr, *rbServiceDate = nullptr, *rbType = nullptr,
               *rbGenerateDate = nullptr;
  QTableView* RosterListGrid = nullptr;
  QPushButton *BtnClose = nullptr, *BtnNew = nullptr, *BtnUpdate = nullptr, *BtnDelete = nullptr,
              *BtnCopy = nullptr, *BtnGenerate = nullptr;
  QMenu *Actions1 = nullptr, *GridPopup = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public:
  // Refused while the report is being prepared; stores the geometry.
  void done(int result) override;

 private:
  struct Items {
    QAction *refresh = nullptr, *create = nullptr, *update = nullptr, *copy = nullptr, *remove = nullptr,
            *purge = nullptr, *generate = nullptr, *report = nullptr;
  };
  void BuildWidgets();
  Items BuildItems(QMenu* menu, bool withCreate);
  void FillStatusList();
  void SortByClick();
  void ShowGenerateDateSort();
  void ShowRebuilt(int row);
  void SyncToGridRow(int row);
  void Run(void (list::RosterList::*action)());

  list::RosterList list_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> gridModel_;
  RosterListModel* model_ = nullptr;
  Items menuItems_, popupItems_;
  bool firstActivation_ = true, syncing_ = false;
};

// TfrmRosterList, modal, with the entry form and the generation dialog it
// opens.
void ShowRosterListWindow();

}  // namespace rosterbilling::qt
