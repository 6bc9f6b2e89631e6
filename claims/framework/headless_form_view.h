// A FormView without widgets: the state of every control of a control table
// in memory. Posted keys wait until deliverPostedKeys, as they wait for the
// running handler in the Qt form.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/form_view.h"
#include "claims/framework/name_index.h"

namespace claims::framework {

class HeadlessFormView : public FormView {
 public:
  explicit HeadlessFormView(const ControlTable& table);

  bool hasControl(std::string_view control) const override;
  // The text as set, read through the control's mask as the Qt edits read it.
  std::string value(std::string_view control) const override;
  // The text as set: what the Qt edit would show.
  std::string shownText(std::string_view control) const;
  void setValue(std::string_view control, std::string_view text) override;
  void setValueOf(const ControlSpec& control, std::string_view text) override;
  // A control of the table the view was made from is read without a lookup by name.
  std::string valueOf(const ControlSpec& control) const override;
  // The controls of the table the view was made from go to their state
  // without a lookup by name.
  void clearValues(std::span<const ControlSpec* const> controls) override;
  bool visible(std::string_view control) const override;
  void setVisible(std::string_view control, bool on) override;
  bool enabled(std::string_view control) const override;
  void setEnabled(std::string_view control, bool on) override;
  bool readOnly(std::string_view control) const override;
  void setReadOnly(std::string_view control, bool on) override;
  Colour colour(std::string_view control) const override;
  void setColour(std::string_view control, Colour colour) override;
  void setEditMask(std::string_view control, std::string_view mask, int maxLength) override;
  // The mask the control has: the table's until setEditMask gives another
  // (a phone edit's own when the table has none); the most characters
  // setEditMask gave (0 before any call).
  std::string editMask(std::string_view control) const;
  int maxLength(std::string_view control) const;
  void setCaret(std::string_view control, int position) override;
  int caret(std::string_view control) const override;
  // The control whose text was selected last; a new text drops the selection.
  void selectAll(std::string_view control) override { selectedAll_ = std::string(control); }
  const std::string& selectedAll() const { return selectedAll_; }
  bool setFocus(std::string_view control) override;
  std::string activeControl() const override { return active_; }
  bool windowActive() const override { return windowActive_; }
  void activateWindow() override { windowActive_ = true; }
  void postKey(FormKey key) override { posted_.push_back(key); }
  void showPage(std::string_view page) override;
  void selectPage(std::string_view page) override;
  std::string currentPage(std::string_view pageControl) const override;

  // Hands the posted keys, in order, to the form's key handling with the
  // control that has the focus when each is delivered.
  void deliverPostedKeys(const std::function<void(const std::string& control, FormKey key)>& handler);
  const std::deque<FormKey>& postedKeys() const { return posted_; }
  void setWindowActive(bool on) { windowActive_ = on; }

  // Enter and exit handlers under the Qt form's rules: the old control's
  // exit before the new one's enter, and a focus an exit handler pulls back
  // to its own control runs no enter.
  void setHandlers(const std::string& control, std::function<void()> onEnter, std::function<void()> onExit);

 private:
  struct State {
    std::string name;
    std::string value;
    bool visible = true, enabled = true, readOnly = false;
    Colour colour = kClWindow;
    std::string mask;
    int maxLength = 0;
    int caret = 0;
    std::string parent;
    ControlClass cls = ControlClass::Edit;
  };
  State* find(std::string_view name);
  const State* find(std::string_view name) const;
  // A control of the table by its place there (its name checked), else by name.
  State* stateOf(const ControlSpec& control);
  const State* stateOf(const ControlSpec& control) const;
  // The text a state gives through its mask.
  static std::string maskedValue(const State& s);

  static void assign(State& s, std::string_view text) {
    s.value = text;
    s.caret = 0;
  }

  // Looked up by name on every read and write of a claim's controls.
  std::vector<State> controls_;
  NameIndex byName_;
  // Names mostly come from where the callers keep them (the control tables,
  // their lists of names): by that address first, the name compared, so
  // that a control is found without hashing its name.
  struct Recent {
    const char* data = nullptr;
    std::size_t at = 0;
  };
  static constexpr unsigned kRecentBits = 11;
  mutable std::vector<Recent> recent_ = std::vector<Recent>(std::size_t{1} << kRecentBits);
  // The table's controls as made: where they were and the state of each.
  const ControlSpec* firstSpec_ = nullptr;
  std::vector<std::size_t> stateOfSpec_;
  std::map<std::string, std::string, std::less<>> currentPages_;  // page control -> page
  std::string active_;
  std::string selectedAll_;
  std::string entered_, exiting_;
  std::map<std::string, std::pair<std::function<void()>, std::function<void()>>, std::less<>> handlers_;
  bool windowActive_ = true;
  std::deque<FormKey> posted_;
};

}  // namespace claims::framework
