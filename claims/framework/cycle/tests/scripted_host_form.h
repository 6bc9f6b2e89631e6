// A claim form for the edit-cycle tests: it does what the test's script
// tells it and counts what it was asked.
#pragma once

#include <functional>

#include "claims/framework/cycle/claim_host_form.h"

namespace claims::framework::testing_support {

// The test owns the Script and must keep it alive longer than the form, which holds only a
// reference. That lets destroyed be read once the form is gone, and the counters add up when
// several forms share one Script.
struct Script {
  std::function<bool(ClaimSession&)> init;
  std::function<void(ClaimSession&)> show;
  std::function<void(ClaimSession&)> save;
  std::function<void(ClaimSession&)> close;  // none: the close query refuses
  ClaimValidationOutcome outcome;
  bool visible = false, unsaved = false;
  int inits = 0, shows = 0, saves = 0, uninits = 0, keptOpen = 0, releases = 0, closeRequests = 0;
  int destroyed = 0;
  // Set by InitializeForm and used by RequestClose, so a script with a close step needs
  // InitializeForm to have run first.
  ClaimSession* seen = nullptr;
  ClaimSession shown;  // the flags as ShowModal saw them
};

class ScriptedForm : public ClaimHostForm {
 public:
  explicit ScriptedForm(Script& s) : s_(s) {}
  ~ScriptedForm() override { ++s_.destroyed; }
  bool InitializeForm(ClaimSession& x) override {
    ++s_.inits;
    s_.seen = &x;
    return s_.init ? s_.init(x) : true;
  }
  void ShowModal(ClaimSession& x) override {
    ++s_.shows;
    s_.shown.ReadOnly = x.ReadOnly;
    s_.shown.UseListTable = x.UseListTable;
    s_.shown.ValidateOnOpen = x.ValidateOnOpen;
    s_.shown.ShowCancelRun = x.ShowCancelRun;
    s_.shown.RunList = x.RunList;
    s_.shown.Gate = x.Gate;
    // The flags are copied before show runs, so what show changes in the session does not reach
    // shown. This method raises visible only around show.
    s_.visible = true;
    if (s_.show) s_.show(x);
    s_.visible = false;
  }
  void SaveSilently(ClaimSession& x) override {
    ++s_.saves;
    if (s_.save) s_.save(x);
  }
  ClaimValidationOutcome ValidationOutcome() const override { return s_.outcome; }
  void UnInitializeForm(ClaimSession&, bool keepTablesOpen) override {
    ++s_.uninits;
    // Counts a part of uninits: two calls, one of them with keepTablesOpen, leave uninits at 2 and
    // keptOpen at 1.
    s_.keptOpen += keepTablesOpen ? 1 : 0;
  }
  void ReleaseRunTables() override { ++s_.releases; }
  bool IsVisible() const override { return s_.visible; }
  bool HasUnsavedChanges() const override { return s_.unsaved; }
  void SetCancelRunVisible(bool) override {}
  void RequestClose() override {
    ++s_.closeRequests;
    if (s_.close) s_.close(*s_.seen);
  }

 private:
  Script& s_;
};

}  // namespace claims::framework::testing_support
