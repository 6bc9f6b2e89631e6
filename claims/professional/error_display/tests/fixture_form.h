// A small professional form: the pages, the containers and the row groups
// the error display reads, with their anchors, on a headless view.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/framework/error_presenter.h"
#include "claims/framework/form_guards.h"
#include "claims/framework/headless_form_view.h"
#include "claims/professional/error_display/professional_error_display.h"
#include "edits/validation_list.h"

namespace claims::professional::error_display::testing {

framework::ControlTable FixtureForm();

// The rows the form shows, kept as the paging calls leave them.
struct FakeRows {
  std::map<std::string, int, std::less<>> first, current;
  std::vector<std::string> calls;
  std::string lastLineControl;
  bool cobActive = false;
  void Wire(ProfessionalErrorHooks& hooks);
};

// An entry and the rows the form shows when it is looked at.
struct Place {
  const char* control;
  int a, b, c;
  std::vector<std::pair<std::string, int>> first, current;
  bool cob;
};

struct Form {
  framework::ControlTable table = FixtureForm();
  framework::HeadlessFormView view{table};
  framework::ControlRefs refs;
  edits::TEditValidationList list;
  framework::ErrorPresenter presenter{view, table, refs, list};
  framework::FormGuards guards;
  ProfessionalErrorDisplay display{view, table, list, presenter, guards};
  FakeRows rows;
  Form();

  // An entry on a control with its rows A, B, C.
  void Entry(const std::string& control, int a, int b = 0, int c = 0, bool fieldLevel = true, int result = 2,
             const std::string& linked = "");
  // The list holding only the place's entry, the rows showing as it says.
  void Enter(const Place& place);
};

}  // namespace claims::professional::error_display::testing
