// The medical attachment form without widgets: a HeadlessFormView and a
// master panel that shows only the controls bound in the session, for
// tests and runs without a screen.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "attachments/medical/forms/med_form.h"
#include "attachments/medical/forms/med_form_controls.h"
#include "claims/framework/document_form/headless_document_form.h"
#include "claims/framework/headless_form_view.h"
#include "claims/framework/typed_store.h"
#include "dbaccess/cb_table.h"

namespace attachments::medical {

// The headless master: scatters the header into its bound controls.
class HeadlessMedPanel : public claims::framework::HeaderPanel {
 public:
  // The view and the control table are kept by reference, so both have to outlive the panel.
  HeadlessMedPanel(claims::framework::FormView& view, const claims::framework::ControlTable& table)
      : view_(view), table_(table) {}
  void Bind(dbaccess::TCBTable* header) override { header_ = header; }
  // Writes the header's current row into the view, leaving alone controls without a field and
  // those in unbound. With no open header bound it does nothing, so the view keeps its values.
  void Activate() override {
    if (!header_ || !header_->IsOpen()) return;
    for (const auto& c : table_.controls())
      if (!c.fieldName.empty() && claims::framework::IsDataClass(c.cls) && !unbound.contains(c.name))
        view_.setValue(c.name, claims::framework::FieldDisplayText(header_->DataHandle(), c.fieldName));
    // Runs after the header fields; the form hangs the line grids' Scatter on it.
    if (onScatter) onScatter();
  }
  void StartEdit() override { set(true); }
  bool Editing() const override { return editing_; }
  // Asks nothing and drops no row edits; it only ends the edit status.
  bool CancelButtonClick() override {
    set(false);
    return true;
  }
  void EndEdit() override { set(false); }
  // Filled through the form's bindControl port, so it follows the group copy that BindGroups
  // picks.
  std::set<std::string, std::less<>> unbound;

 private:
  // Reports only real changes: a second StartEdit stays silent. The flag is set before the call,
  // so a listener that asks Editing() gets the new state.
  void set(bool on) {
    if (editing_ == on) return;
    editing_ = on;
    if (onEditStatusChange) onEditStatusChange(on);
  }
  claims::framework::FormView& view_;
  const claims::framework::ControlTable& table_;
  dbaccess::TCBTable* header_ = nullptr;
  bool editing_ = false;
};

class HeadlessMedicalAttachmentForm
    : public claims::framework::HeadlessDocumentForm<MedicalAttachmentForm, HeadlessMedPanel> {
 public:
  static bool TakesEvents(const claims::framework::ControlSpec& s) { return claims::framework::IsDataClass(s.cls); }
  HeadlessMedicalAttachmentForm(core::Core& core, platform::UserInteraction& ui)
      : HeadlessDocumentForm(MedicalAttachmentControls(), TakesEvents, core, ui) {
    // BindGroups calls this for each data control with a field, so a control bound again in a
    // later session leaves the set.
    ports().bindControl = [this](std::string_view control, bool on) {
      if (on) headlessPanel().unbound.erase(std::string(control));
      else headlessPanel().unbound.insert(std::string(control));
    };
    ports().postClose = [this] { posted.push_back(true); };
    ports().postKey = [this](std::string_view control, claims::framework::FormKey key) {
      postedKeys.emplace_back(std::string(control), key);
    };
  }

  // The posted keys and closes run, as the window's message loop would run them.
  void processMessages() {
    // The queue is emptied first; keys posted while these run wait for the next call.
    const auto keys = std::exchange(postedKeys, {});
    for (const auto& [control, key] : keys) {
      headlessView().setFocus(control);
      // A key is dropped when its control does not take the focus.
      if (headlessView().activeControl() == control) FormShortCut(key);
    }
    // Counted after the keys have run, so a close that a key posts still happens in this call,
    // while one posted by Close waits.
    const std::size_t n = posted.size();
    posted.clear();
    for (std::size_t i = 0; i < n; ++i) Close();
  }
  std::vector<bool> posted;
  std::vector<std::pair<std::string, claims::framework::FormKey>> postedKeys;
};

}  // namespace attachments::medical
