// The edit dialog of a code-table member (the "Up" dialog): one control per
// field of the member's description, unbound, filled from and copied back to
// an EditRequest; OK runs the close query in the member's field order.
#pragma once

#include <QDialog>

#include <vector>

#include "reference/codes/frame/code_list_controller.h"

class QPushButton;

namespace reference::codes::frame {

class CodeUpDialog : public QDialog {
 public:
  CodeUpDialog(const CodeMember& member, QWidget* parent = nullptr);

  void Load(const EditRequest& request);
  void Store(EditRequest& request) const;
  // The control of field i of the member's description.
  QWidget* Control(int i) const { return controls_[static_cast<std::size_t>(i)]; }
  const CodeMember& Member() const { return member_; }

  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QPushButton* BtnAudit = nullptr;

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* MakeControl(int field);
  std::vector<FieldValue> Values() const;
  void AutoTabAtMaxLength(int field);

  const CodeMember& member_;
  std::vector<QWidget*> controls_;
  bool creating_ = true;  // until the first activation
  bool closing_ = false;
  bool autoTabbing_ = false;
  std::string auditUser_;
  platform::delphi::TDateTime auditAdded_ = 0, auditChanged_ = 0;
};

// Every data control of the dialog read-only (or back).
void SetDialogControlsReadOnly(CodeUpDialog& dialog, bool readOnly);
// The form's minimum size scaled for the screen's dots per inch.
void ScaleMinimumSize(QWidget& form, int minWidth, int minHeight);

}  // namespace reference::codes::frame
