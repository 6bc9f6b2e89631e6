// TfrmRosterBilling1500: the roster entry form's window. The header edits
// and bottom panel are built from the form's control table, the line grid
// sits on the general page; RosterEntryForm does the work.
#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>
#include <memory>

#include "roster/entry/roster_entry.h"
#include "roster/entry/roster_entry_form.h"
#include "claims/framework/form_view.h"

class QKeyEvent;
class QMenu;
class QTimer;

namespace claims::framework::qt {
class QtFormView;
class FormFocus;
}  // namespace claims::framework::qt

namespace rosterbilling::qt {

class RosterLineGrid;

class TfrmRosterBilling1500 : public QDialog {
 public:
  explicit TfrmRosterBilling1500(QWidget* parent = nullptr);
  ~TfrmRosterBilling1500() override;

  claims::framework::FormView& view();
  void AttachForm(RosterEntryForm& form);
  RosterLineGrid* grid() const { return grid_; }
  QWidget* control(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  bool formKey(QWidget* w, const claims::framework::FormKey& key);
  void headerLookup(std::string_view control);
  void popupOf(QWidget* w);
  void attachMenus();
  void lookupListItem(QWidget* control, const std::string& caption);
  void toggleLookupFlash();
  void stopLookupFlash();
  void flashLookups();
  void showMainPage(int step);
  void showLinePage(int step);
  void pick(std::string_view control, const std::string& value, std::string_view next);
  void vaccineMenu();
  void showErrors(edits::TEditValidationList& list);
  void startBlinking();
  void stopBlinking();
  void blink();
  QWidget* widgetOf(std::string_view name) const;

  std::unique_ptr<claims::framework::qt::QtFormView> view_;
  std::unique_ptr<claims::framework::qt::FormFocus> focus_;
  RosterLineGrid* grid_ = nullptr;
  RosterEntryForm* form_ = nullptr;
  QTimer* flashPopupTimer_ = nullptr;
  QTimer* flashErrorTimer_ = nullptr;
  std::vector<QPointer<QWidget>> blinking_;
  bool blinkOn_ = false;
  QMenu* hookMenu_ = nullptr;
  QMenu* vaccineMenu_ = nullptr;
  std::vector<QPointer<QWidget>> flashing_;
  bool flashOn_ = false;
  bool activatedOnce_ = false;
};

// Installs the window as the form of the entry routines, and the claim
// generation dialog (once is enough).
void InstallRosterForm();

}  // namespace rosterbilling::qt
