// The master panel of a form (cbmClaim1500, cbmEligReq) as the form logic
// drives it: bound to the header table, it shows the header row in the
// registered controls and keeps the edit mode. The Qt form gives the data
// layer's master panel; tests and runs without widgets use the headless one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace dbaccess {
class TCBTable;
}

namespace claims::framework {

class ControlTable;
class FormView;
struct ControlSpec;

class HeaderPanel {
 public:
  virtual ~HeaderPanel() = default;
  virtual void Bind(dbaccess::TCBTable* header) = 0;
  virtual void Activate() = 0;  // shows the header row in the bound controls
  virtual void StartEdit() = 0;
  virtual bool Editing() const = 0;
  // The panel's Cancel; false when the user keeps editing.
  virtual bool CancelButtonClick() = 0;
  virtual void EndEdit() = 0;
  // Runs after the panel has shown the header row.
  std::function<void()> onScatter;
  // Runs when the panel enters or leaves edit mode.
  std::function<void(bool editing)> onEditStatusChange;
};

// Without widgets: the header shown through the typed store, edit mode a flag.
class HeadlessHeaderPanel : public HeaderPanel {
 public:
  HeadlessHeaderPanel(FormView& view, const ControlTable& table) : view_(view), table_(table) {}
  void Bind(dbaccess::TCBTable* header) override { header_ = header; }
  void Activate() override;
  void StartEdit() override { SetEditing(true); }
  bool Editing() const override { return editing_; }
  bool CancelButtonClick() override;
  void EndEdit() override { SetEditing(false); }
  // What Cancel answers (a test's user keeping the edit).
  bool allowCancel = true;

 private:
  void SetEditing(bool on) {
    if (editing_ == on) return;
    editing_ = on;
    if (onEditStatusChange) onEditStatusChange(on);
  }
  FormView& view_;
  const ControlTable& table_;
  dbaccess::TCBTable* header_ = nullptr;
  bool editing_ = false;
  // The controls bound to header fields, with the fields of the open table
  // they were found in (0: none of that name). A table handle is never
  // reused, so the fields stay right while the handle is the same.
  struct Shown {
    const ControlSpec* control;
    FIELD4 field;
  };
  std::vector<Shown> shown_;
  DATA4 shownRecord_ = 0;
};

}  // namespace claims::framework
