// The physician windows: the list TfrmUPINList ("Physician Setup") in its
// maintenance and selection modes, the dialog TfrmUPIN ("Physician
// Information"), and the entry routines MaintainPhysicians and
// SelectPhysician.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "reference/parties/lookups/party_records.h"
#include "reference/parties/physicians/physician_list.h"

// Both windows hold these widgets by pointer, so declaring the names is enough and their headers
// need not be included here.
class QGroupBox;
class QMenu;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;

namespace dbaccess {
class TCBEdit;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace reference::parties::physicians {

void MaintainPhysicians();
bool SelectPhysician(const TUPINSelectionOptions& Options, TUPINSelection& Physician);

// Test stand-in for the modal loops of both windows; empty: exec().
void SetPhysicianDialogExec(std::function<int(QDialog&)> exec);

class TfrmUPIN : public QDialog {
 public:
  explicit TfrmUPIN(QWidget* parent = nullptr);

  // These pointers have no initialiser, so they hold no usable value until the constructor has set
  // them.
  dbaccess::TCBEdit *CBLN, *CBFN, *CBMI, *CBSuffix, *CBUPIN, *CBIDType, *CBAddress1, *CBAddress2, *CBCity, *CBState,
      *CBZip, *CBPHONE, *CBTaxID, *CBTaxType, *CBNPI, *CBTaxonomy;
  QPushButton* BtnSave;
  QPushButton* BtnCancel;
  QToolButton* BtnAudit;
  QMenu* PopupEventHook;

  void Load(const PhysicianEntry& entry);
  // Returned by value, so the caller gets a copy that does not follow later edits.
  PhysicianEntry Values() const;
  // The taxonomy lookup of CBTaxonomy.
  void PopupEventHookPopup();
  bool KeyDown(QKeyEvent& event);

 protected:
  void showEvent(QShowEvent* event) override;
  // QDialog routes accept() and reject() through done(), so this one override sees a close by
  // either of them.
  void done(int result) override;

 private:
  PhysicianEntry audit_;
  bool activated_ = false;
  bool closing_ = false;
  bool inLookup_ = false;
};

class TfrmUPINList : public QDialog {
 public:
  explicit TfrmUPINList(QWidget* parent = nullptr);
  // Needs a definition where TCBGridModel is complete: the type is only declared here, and the
  // unique_ptr in model_ has to delete it.
  ~TfrmUPINList() override;

  // The reference is to the member itself and stays valid as long as the window exists.
  PhysicianList& List() { return list_; }

  QRadioButton* rbSortByUPIN;
  QRadioButton* rbSortByName;
  QGroupBox* grpFilter;
  QRadioButton* rbShowAllPhysicians;
  QRadioButton* rbShowPhysicianUPIN;
  QRadioButton* rbShowPhysicianName;
  QLineEdit* txtPhysicianUPIN;
  QLineEdit* txtPhysicianName;
  QTableView* UPINGrid;
  QPushButton* BtnUpdate;
  QPushButton* BtnNew;
  QPushButton* BtnDelete;
  QPushButton* BtnClose;
  QPushButton* BtnSelect;

  void ViewChanged();
  void UpdateButtons();
  bool KeyDown(QKeyEvent& event);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void GridEnter();
  void ShowFilterState();
  void MakeModel();

  PhysicianList list_;
  // Declared after list_, and members are destroyed in reverse order, so the model goes before the
  // data set that list_ owns.
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  class NameProxy;
  NameProxy* proxy_ = nullptr;
  bool activated_ = false;
  bool syncing_ = false;
};

}  // namespace reference::parties::physicians
