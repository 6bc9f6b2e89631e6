// The provider selection list TfrmProviderSelect and its two entry
// routines. A pick returns a number (record number, record sequence or
// association sequence) or a text (provider ID, group label), as the
// options' ReturnKind asks; Cancel, and Close in review mode, return -1 or
// an empty text.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "reference/parties/lookups/party_records.h"
#include "reference/parties/providers/provider_list.h"
#include "reference/parties/providers/provider_pick.h"

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

namespace dbaccess::gridmodel {
class TCBGridModel;
}

namespace reference::parties::providers {

// The institutional list over BCPROV.
ProviderPickResult PickProviderUB92(const TProviderSelectionOptions& options);
// The professional list over BSPROV, with its filters and review mode.
ProviderPickResult PickProvider1500(const TProvider1500SelectionOptions& options);


class TfrmProviderSelect : public QDialog {
 public:
  explicit TfrmProviderSelect(bool professional, QWidget* parent = nullptr);
  ~TfrmProviderSelect() override;

  ProviderList& List() { return list_; }

  QTableView* ProviderSelectionGrid;
  QWidget* PanelNewBtn;
  QPushButton* BtnNew;
  QWidget* PanelSortType;
  QComboBox* cbSortType;
  QPushButton* BtnSelect;
  QPushButton* BtnCancel;

  // Without select mode the list is for looking only.
  void SetReviewMode();
  // Opens the list in its order on its start.
  void OpenList();
  void BtnSelectClick();
  void BtnNewClick();
  void cbSortTypeChange(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Reload();
  class TextProxy;
  ProviderList list_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  TextProxy* proxy_ = nullptr;
  bool activated_ = false;
  bool newBusy_ = false;
  bool syncing_ = false;
};

}  // namespace reference::parties::providers
