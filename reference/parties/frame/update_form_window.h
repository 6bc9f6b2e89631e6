// The Qt base of the party update forms: the button panel, the two flash
// timers, the keys, the close query and the wiring of the bound edits to
// the frame's rules (update_form_core.h). A member form builds its edits,
// binds each to its field and adds its own buttons and hooks.
#pragma once

#include <QDialog>

#include <functional>
#include <vector>

#include "reference/parties/frame/update_form_core.h"

class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;

namespace dbaccess {
class TCBEdit;
}
namespace platform {
class FormEvents;
}

namespace reference::parties::frame {

class UpdateFormWindow : public QDialog {
 public:
  UpdateFormWindow(UpdateFormCore& core, QWidget* parent = nullptr);
  ~UpdateFormWindow() override;

  UpdateFormCore& Core() { return core_; }

  QWidget* PanelButton;
  QPushButton* BtnSave;
  QPushButton* BtnClose;
  QPushButton* BtnSaveWithErrors;
  QToolButton* BtnAudit;
  QTimer* FlashPopupTimer;
  QTimer* FlashErrorTimer;

  // Binds an edit to the frame's field of that name (LinkedField and
  // FieldName are set from it); the edit's changes and exits go through the
  // frame from now on.
  void BindEdit(dbaccess::TCBEdit* edit, const std::string& fieldName);
  dbaccess::TCBEdit* EditOf(int fieldIndex) const;
  // The lookup-list menus of the bound edits from the lookup tables, and the
  // field hints when the user wants them. A lookup table that cannot be read
  // leaves the edits without menus.
  void AttachLookupsAndHints(const std::string& formName);

  void BtnSaveClick();
  void BtnSaveWithErrorsClick();
  void BtnAuditClick();
  // Shows the texts and colours of the frame in the edits.
  void ShowTexts();
  void UpdateButtons();
  // The modal loop: tests replace it to drive a shown form.
  static void SetExec(std::function<int(UpdateFormWindow&)> exec);
  int Exec();

 protected:
  // The member's buttons besides Save, Close and Save With Errors that a
  // field may be left for without its check.
  virtual std::vector<QWidget*> ExitButtons() const;
  // The save through the member (the payer form adds its extras).
  virtual SaveOutcome RunSave(bool withErrors) { return core_.Save(withErrors); }
  // After a refused save: bring the field forward and focus it.
  virtual void FocusErrorField(int fieldIndex);
  // After each change of the edit state or the error list.
  virtual void MemberButtons() {}
  virtual void FieldLeft(int /*fieldIndex*/) {}
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A kept form activates again at its next showing.
  void hideEvent(QHideEvent* event) override;
  void reject() override;
  bool KeyDown(QKeyEvent& event);

  platform::FormEvents* Events() const { return events_; }

 private:
  bool LeaveEditFor(QWidget* button);
  void Save(bool withErrors);
  void FieldExit(int index);
  void ApplyColour(QWidget* edit, Colour colour);

  UpdateFormCore& core_;
  platform::FormEvents* events_;
  std::vector<dbaccess::TCBEdit*> edits_;  // by field index
  bool showing_ = false;
  bool inCloseEvent_ = false;
};

}  // namespace reference::parties::frame
